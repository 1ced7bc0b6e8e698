/*
 * Describes the general payment list to the shared list page. definitionOf starts from the
 * definition common to payment lists and adds the filters, columns, detail dialog and export; the
 * base class receives it as a function. Fee type labels are read from the controller when a
 * callback runs and not captured, so labels that load later reach the filter, the cells and the
 * detail alike. The option and section builders work on plain values and need no page.
 */
#include "features/payments/pages/desktop_general_payment_list_page.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/desktop_payment_list_columns.h"

// The header declares these instantiations extern, so they must be defined once, here, after the
// includes that complete the controller type.
template class DesktopListPageOf<DesktopGeneralPaymentListPageInputs, DesktopGeneralPaymentListController,
                                 DesktopPaymentListPageState>;
template class DesktopPaymentListPageOf<DesktopGeneralPaymentListPageInputs,
                                        DesktopGeneralPaymentListController>;

#include <algorithm>

namespace {

using Page = DesktopGeneralPaymentListPage;
using Option = DesktopListFilterSpec::Option;
using Kind = DesktopPaymentListKind;
using GeneralPaymentRow = DesktopGeneralPaymentListRow;

// Names the filter, its draft, its place in the order and the table column, so these uses have to
// stay equal.
const QString feeTypeKey = QStringLiteral("feeType");

// The fee types' labels as the controller loaded them by the time a cell is read.
std::function<DesktopLabelMap()> feeTypeLabelsOf(QPointer<DesktopGeneralPaymentListController> controller)
{
    // The QPointer turns null when the controller is destroyed; a cell read after that gets an
    // empty map instead of a dangling access.
    return [controller] { return controller ? controller->feeTypeLabels().labelMap() : DesktopLabelMap(); };
}

DesktopListFilterSpec filtersOf(const QPointer<DesktopGeneralPaymentListController> &controller,
                                const std::shared_ptr<DesktopPaymentListPolicy> &policy)
{
    DesktopListFilterSpec filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("提交时间");
    scope.objectName = QStringLiteral("general-payment-time-filter");
    scope.focusKey = QStringLiteral("general-payment-time");
    filters.timeScope = scope;

    // Each second name is the focus key plus "-filter": the supplier filter has
    // "general-payment-supplier" and "general-payment-supplier-filter". Changing a key in the
    // header therefore changes both.
    filters.texts = {
        {QStringLiteral("supplierName"), QStringLiteral("供应商"),
         Page::supplierFocusKey + QStringLiteral("-filter"), Page::supplierFocusKey, 200, 68,
         QStringLiteral("请输入供应商名称")},
        {QStringLiteral("payeeName"), QStringLiteral("收款人"),
         Page::payeeFocusKey + QStringLiteral("-filter"), Page::payeeFocusKey, 200, 68,
         QStringLiteral("请输入收款人")},
    };

    // The fixed option list stays empty because draftOptions below works the choices out from the
    // labels loaded so far.
    DesktopListFilterSpec::Select feeType = DesktopListFilterSpec::Select::of(
        feeTypeKey, QStringLiteral("费用类型"), QStringLiteral("general-payment-fee-type-filter"), {}, 140);
    // Passing the page's current draft keeps a selected code among the choices even when neither
    // the built-in nor the loaded labels have it.
    feeType.draftOptions = [controller](const DesktopListPage &page) {
        return desktopGeneralPaymentFeeTypeOptions(controller ? controller->feeTypeLabels()
                                                              : DesktopGeneralPaymentFeeTypeLabels(),
                                                   page.selectDraft(feeTypeKey));
    };
    filters.selects = {
        feeType,
        Kind::general().methodSelect(),
        Kind::general().invoiceSelect(),
        Kind::approvalSelect(policy, QStringLiteral("general-payment-approve-filter")),
    };
    // Text and select filters are declared in separate lists above, so this list of keys is what
    // interleaves them. A filter added above needs its key here as well.
    filters.order = {feeTypeKey,
                     QStringLiteral("paymentMethod"),
                     QStringLiteral("supplierName"),
                     QStringLiteral("payeeName"),
                     QStringLiteral("invoiceStatus"),
                     QStringLiteral("approveStatus")};

    DesktopListFilterSpec::Note labelsFailed;
    labelsFailed.text = QStringLiteral("费用类型加载失败，重试");
    labelsFailed.objectName = QStringLiteral("general-payment-fee-type-retry");
    // Read from the controller's stored error, so the note goes away once that error is cleared.
    labelsFailed.shown = [controller] { return controller && controller->feeTypeLabelsError().has_value(); };
    labelsFailed.action = [controller] {
        if (controller) {
            // A failure of the retry can be dropped here, since the note takes its state from the
            // controller and not from this call.
            ignoringFailure(controller->loadFeeTypeLabels(true));
        }
    };
    filters.notes = {labelsFailed};
    return filters;
}

} // namespace

QList<QPair<QString, QString>>
desktopGeneralPaymentFeeTypeOptions(const DesktopGeneralPaymentFeeTypeLabels &loaded, const QString &draft)
{
    // With "rent" relabelled and "travel" added by the loaded entries, and a draft of "gift", the
    // result is office, daily, rent with its new label, travel, gift.
    QList<Option> options{{QStringLiteral("office"), QStringLiteral("办公")},
                          {QStringLiteral("daily"), QStringLiteral("日常")},
                          {QStringLiteral("rent"), QStringLiteral("租赁")}};
    // Overwrites the label in place, so a known code keeps its position and no code appears twice,
    // even if the loaded entries repeat one; the last label wins.
    const auto put = [&options](const QString &code, const QString &label) {
        for (Option &option : options) {
            if (option.first == code) {
                option.second = label;
                return;
            }
        }
        options.append({code, label});
    };
    for (const DesktopGeneralPaymentFeeTypeLabels::Entry &entry : loaded.entries) {
        put(entry.first, entry.second);
    }
    // Trimming makes a draft of blanks count as no choice, and lets a padded code match its
    // option.
    const QString code = draft.trimmed();
    const bool known = std::any_of(options.cbegin(), options.cend(),
                                   [&code](const Option &option) { return option.first == code; });
    if (!code.isEmpty() && !known) {
        options.append({code, desktopAdminFeeTypeLabel(code, loaded.labelMap())});
    }
    return options;
}

QList<DesktopListDetailSection>
desktopGeneralPaymentDetailSections(const Json &detail, const DesktopGeneralPaymentListRow &row,
                                    const DesktopGeneralPaymentFeeTypeLabels &labels)
{
    // The fallback is the list row's value where the row has one. Bank name and account are given
    // none, so they fall back to an empty text.
    const auto text = [&detail](const char *key, const QString &fallback = {}) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    DesktopListDetailSection payment{
        QStringLiteral("付款信息"),
        {
            {QStringLiteral("费用类型"),
             desktopAdminFeeTypeLabel(text("feeType", row.feeType), labels.labelMap())},
            {QStringLiteral("付款金额"), text("paymentAmount", row.paymentAmount)},
            {QStringLiteral("付款方式"), desktopPaymentMethodLabel(text("paymentMethod", row.paymentMethod))},
            {QStringLiteral("供应商"), text("supplierName", row.supplierName)},
            {QStringLiteral("收款人"), text("payeeName", row.payeeName)},
            {QStringLiteral("开户行"), text("bankName")},
            {QStringLiteral("银行账号"), text("bankAccount")},
        }};
    return {payment, Kind::invoiceSection(QStringLiteral("票据信息"), detail, row.invoiceStatus),
            Kind::remarkSection(detail)};
}

const QStringList &DesktopGeneralPaymentListPage::columnKeys()
{
    // Only the keys are read from this table, never a cell, so it can do without a label source.
    // It is built on the first call and the reference stays valid afterwards.
    static const QStringList keys = DesktopPaymentListColumns::generalColumnTable({}).keys();
    return keys;
}

DesktopListPageDefinition DesktopGeneralPaymentListPage::definitionOf(const Bound &binding)
{
    // Refers into the binding, so only this function uses it; what the callbacks need is copied
    // into the locals below.
    const DesktopGeneralPaymentListPageInputs &inputs = binding->inputs;
    const std::shared_ptr<DesktopPaymentListPolicy> policy = binding->state.policy;
    QPointer<DesktopGeneralPaymentListController> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;

    const Kind &kind = Kind::general();
    DesktopListPageDefinition definition = kind.definition(policy, controller, approval);
    definition.findTextKey = QStringLiteral("supplierName");
    definition.summaryBeforeFilters = false;
    definition.filters = filtersOf(controller, policy);

    // The table gets the label function and not a map, because the labels may still be loading
    // when the definition is made.
    const DesktopListColumnTable<GeneralPaymentRow> columns =
        DesktopPaymentListColumns::generalColumnTable(feeTypeLabelsOf(controller));
    // The table is captured by value, as the local one ends with this function while the callback
    // may be kept.
    defineTable(definition, binding, columns,
                [columns](const GeneralPaymentRow &row) { return columns.cellOf(row, feeTypeKey); });
    definition.actionsWidth = 90;
    definition.actionsTooltip = QStringLiteral("查看综合付款");

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("综合付款详情");
    detail.width = 760;
    defineDetail(
        detail, kind, controller, approval,
        [controller](const Json &loaded, const DesktopGeneralPaymentListRow &row) {
            return desktopGeneralPaymentDetailSections(loaded, row, controller->feeTypeLabels());
        },
        [](const DesktopGeneralPaymentListRow &row) { return row.payeeName; });

    // The callback is handed the list by reference and passes its address on; the other arguments
    // arrive by value and are moved into the export run.
    definition.runExport = DesktopListPageDefinition::exportOver(
        controller, inputs.exporter,
        [](DesktopGeneralPaymentExport exporter, DesktopGeneralPaymentListController &list,
           QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
           DesktopSaveLocationChooser chooser) {
            return runDesktopGeneralPaymentExport(&list, std::move(exporter), std::move(run),
                                                  std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopGeneralPaymentExport::listName();
    return definition;
}

// definitionOf is static, so it can be handed to the base before this object is constructed.
DesktopGeneralPaymentListPage::DesktopGeneralPaymentListPage(DesktopGeneralPaymentListPageInputs inputs,
                                                             QWidget *parent)
    : DesktopGeneralPaymentListPageBase(&definitionOf, std::move(inputs), parent)
{}

// Defined here, where the controller that the header only forward declares is a complete type.
DesktopGeneralPaymentListPage::~DesktopGeneralPaymentListPage() = default;
