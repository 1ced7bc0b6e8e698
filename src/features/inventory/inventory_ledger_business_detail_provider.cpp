#include "features/inventory/inventory_ledger_business_detail_provider.h"

#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/inventory/inventory_flow_detail_presentation.h"

namespace {

// The two tone lists name the same colour classes in the same order.
BusinessDetailTone toneOf(InventoryDetailTone tone)
{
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

InventoryLedgerBusinessDetailDataSource::InventoryLedgerBusinessDetailDataSource(TodoApi api)
    : m_api(std::move(api))
{}

QCoro::Task<InventoryLedgerVo> InventoryLedgerBusinessDetailDataSource::fetch(QString businessId) const
{
    return run(m_api, std::move(businessId));
}

QCoro::Task<InventoryLedgerVo> InventoryLedgerBusinessDetailDataSource::run(TodoApi api, QString businessId)
{
    const Json map = co_await api.getMaterialFlowDetail(std::move(businessId));
    co_return InventoryLedgerVo::fromJson(map);
}

std::shared_ptr<const InventoryLedgerBusinessDetailPresenter> InventoryLedgerBusinessDetailPresenter::shared()
{
    static const auto presenter = std::make_shared<const InventoryLedgerBusinessDetailPresenter>();
    return presenter;
}

BusinessDetailPresentation
InventoryLedgerBusinessDetailPresenter::present(const InventoryLedgerVo &entry) const
{
    const InventoryFlowDetailPresentation flow = InventoryFlowDetailPresentation::resolve(entry);
    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("库存详情");
    presentation.subtitle = flow.headerTitle;
    presentation.statusLabel = flow.status.label;
    presentation.statusTone = toneOf(flow.status.tone);
    for (const InventoryDetailHeaderMetaPresentation &meta : flow.headerMeta) {
        presentation.metadata.append({meta.label, meta.value});
    }
    for (const InventoryDetailSectionPresentation &section : flow.sections) {
        BusinessDetailSectionPresentation mapped{section.title, {}};
        for (const InventoryDetailInfoItemPresentation &item : section.items) {
            mapped.fields.append(
                {item.label, item.value, kindOf(item.valueType), toneOf(item.tone), item.fullWidth});
        }
        presentation.sections.append(mapped);
    }
    return presentation;
}

InventoryLedgerBusinessDetailProvider::InventoryLedgerBusinessDetailProvider(TodoApi api)
    : m_provider(std::make_shared<const InventoryLedgerBusinessDetailDataSource>(std::move(api)),
                 InventoryLedgerBusinessDetailPresenter::shared())
{}

QCoro::Task<BusinessDetailPresentation> InventoryLedgerBusinessDetailProvider::load(QString businessId) const
{
    return m_provider.load(std::move(businessId));
}

namespace {

// Attached to the approvals' business directory when the library loads.
const TodoBusinessDetailRegistration inventoryLedgerDetailRegistration(
    {AppBusinessType::inventoryLedger}, [](TodoApi api, BusinessDetailDictionaryReader) {
        return std::make_shared<const InventoryLedgerBusinessDetailProvider>(std::move(api));
    });

} // namespace
