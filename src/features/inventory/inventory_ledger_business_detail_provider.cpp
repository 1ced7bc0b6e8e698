/*
 * Feeds the inventory's ledger detail into the approvals' business detail view. Fetch reads one
 * row by its business id and parses it, then present lets InventoryFlowDetailPresentation make
 * every wording and tone decision and only translates the result into the approvals' types. A
 * registration object at namespace scope ties the pair to the inventoryLedger type during static
 * initialisation, so no call in this code sets it up.
 */
#include "features/inventory/inventory_ledger_business_detail_provider.h"

#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/inventory/inventory_flow_detail_presentation.h"

namespace {

// The two tone lists name the same colour classes in the same order.
BusinessDetailTone toneOf(InventoryDetailTone tone)
{
    // There is no default case, so a compiler with switch warnings on can point at a tone added to
    // the enum but not mapped here. The return after the switch covers values outside the enum.
    switch (tone) {
    case InventoryDetailTone::normal:
        return BusinessDetailTone::normal;
    case InventoryDetailTone::primary:
        return BusinessDetailTone::primary;
    case InventoryDetailTone::success:
        return BusinessDetailTone::success;
    case InventoryDetailTone::warning:
        return BusinessDetailTone::warning;
    case InventoryDetailTone::danger:
        return BusinessDetailTone::danger;
    case InventoryDetailTone::muted:
        return BusinessDetailTone::muted;
    }
    return BusinessDetailTone::normal;
}

BusinessDetailValueKind kindOf(InventoryDetailInfoValueType type)
{
    switch (type) {
    case InventoryDetailInfoValueType::plain:
        return BusinessDetailValueKind::plain;
    case InventoryDetailInfoValueType::amount:
        return BusinessDetailValueKind::amount;
    case InventoryDetailInfoValueType::status:
        return BusinessDetailValueKind::status;
    }
    return BusinessDetailValueKind::plain;
}

} // namespace

// The dictionary reader is left unnamed because the ledger needs no dictionary. Arguments are
// taken by value, so they live in the coroutine frame while the request is pending.
QCoro::Task<InventoryLedgerVo>
InventoryLedgerBusinessDetail::fetch(TodoApi api, BusinessDetailDictionaryReader, QString businessId)
{
    const Json map = co_await api.getMaterialFlowDetail(std::move(businessId));
    // A row with a wrongly typed text throws here, and the exception reaches whoever awaits the
    // task.
    co_return InventoryLedgerVo::fromJson(map);
}

BusinessDetailPresentation InventoryLedgerBusinessDetail::present(const Data &entry)
{
    const InventoryFlowDetailPresentation flow = InventoryFlowDetailPresentation::resolve(entry);
    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("库存详情");
    presentation.subtitle = flow.headerTitle;
    presentation.statusLabel = flow.status.label;
    presentation.statusTone = toneOf(flow.status.tone);
    // Order is kept for the metadata, sections and fields, so the approvals show them in the
    // sequence that resolve chose.
    for (const InventoryDetailHeaderMetaPresentation &meta : flow.headerMeta) {
        presentation.metadata.append({meta.label, meta.value});
    }
    for (const InventoryDetailSectionPresentation &section : flow.sections) {
        BusinessDetailSectionPresentation mapped{section.title, {}};
        for (const InventoryDetailInfoItemPresentation &item : section.items) {
            // Emphasis has no counterpart in this list and is not carried over; value kind, tone
            // and full width are.
            mapped.fields.append(
                {item.label, item.value, kindOf(item.valueType), toneOf(item.tone), item.fullWidth});
        }
        presentation.sections.append(mapped);
    }
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto inventoryLedgerDetailRegistration =
    TodoBusinessDetailRegistration::of<InventoryLedgerBusinessDetail>({AppBusinessType::inventoryLedger});

} // namespace
