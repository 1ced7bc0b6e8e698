#include "features/payments/pages/desktop_general_payment_list_page.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/pages/desktop_payment_list_page_parts.h"

#include <algorithm>

namespace {

using Page = DesktopGeneralPaymentListPage;
using Option = DesktopListFilterSpec::Option;
namespace Parts = DesktopPaymentListPageParts;

const QString businessKey = QStringLiteral("admin_payment");
const QString feeTypeKey = QStringLiteral("feeType");

using ColumnSpec = Parts::Column;

DesktopTagTone feeTypeTone(const QString &label)
{
    return label == QStringLiteral("招待费") || label == QStringLiteral("日常开销") ? DesktopTagTone::Success
                                                                                    : DesktopTagTone::Primary;
}

const QList<ColumnSpec> &columnSpecs()
{
    static const QList<ColumnSpec> specs{
        {"feeType", "费用类型", 120, true, &feeTypeTone},
        {"paymentAmount", "付款金额", 120, true, nullptr},
        {"paymentMethod", "付款方式", 120, true, &Parts::methodTone},
        {"payeeName", "收款人", 150, true, nullptr},
        {"invoiceStatus", "发票情况", 120, true, &Parts::invoiceTone},
        {"createTime", "提交时间", 180, true, nullptr},
        {"createByName", "申请人", 120, false, nullptr},
        {"approveStatus", "审批状态", 120, true, &Parts::approveStatusTone},
    };
    return specs;
}

QString cellOf(const DesktopGeneralPaymentListRow &row, const QString &key, const DesktopLabelMap &labels)
{
    if (key == QLatin1String("feeType")) {
        return desktopAdminFeeTypeLabel(row.feeType, labels);
    }
    if (key == QLatin1String("paymentAmount")) {
        return row.paymentAmount;
    }
    if (key == QLatin1String("paymentMethod")) {
        return desktopPaymentMethodLabel(row.paymentMethod);
    }
    if (key == QLatin1String("payeeName")) {
        return row.payeeName;
    }
    if (key == QLatin1String("invoiceStatus")) {
        return desktopInvoiceStatusLabel(row.invoiceStatus);
    }
    if (key == QLatin1String("createTime")) {
        return row.createTime;
    }
    if (key == QLatin1String("createByName")) {
        return row.createByName;
    }
    return desktopApproveStatusLabel(row.approveStatus);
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

    filters.texts = {
        Parts::text(QStringLiteral("supplierName"), QStringLiteral("供应商"), Page::supplierFocusKey,
                    QStringLiteral("请输入供应商名称"), 200),
        Parts::text(QStringLiteral("payeeName"), QStringLiteral("收款人"), Page::payeeFocusKey,
                    QStringLiteral("请输入收款人"), 200),
    };

    DesktopListFilterSpec::Select feeType = Parts::select(
        feeTypeKey, QStringLiteral("费用类型"), QStringLiteral("general-payment-fee-type-filter"), {});
    feeType.draftOptions = [controller](const DesktopListPage &page) {
        return desktopGeneralPaymentFeeTypeOptions(controller ? controller->feeTypeLabels()
                                                              : DesktopGeneralPaymentFeeTypeLabels(),
                                                   page.selectDraft(feeTypeKey));
    };
    filters.selects = {
        feeType,
        Parts::select(QStringLiteral("paymentMethod"), QStringLiteral("付款方式"),
                      QStringLiteral("general-payment-method-filter"),
                      {{QStringLiteral("bank_transfer"), QStringLiteral("电汇")},
                       {QStringLiteral("cash"), QStringLiteral("现金")},
                       {QStringLiteral("credit"), QStringLiteral("供应商挂账")}}),
        Parts::select(QStringLiteral("invoiceStatus"), QStringLiteral("发票情况"),
                      QStringLiteral("general-payment-invoice-filter"),
                      {{QStringLiteral("unissued"), QStringLiteral("未开")},
                       {QStringLiteral("issued"), QStringLiteral("已开")},
                       {QStringLiteral("not_required"), QStringLiteral("无需")}}),
        Parts::approvalSelect(policy, QStringLiteral("general-payment-approve-filter")),
    };
    filters.order = {feeTypeKey,
                     QStringLiteral("paymentMethod"),
                     QStringLiteral("supplierName"),
                     QStringLiteral("payeeName"),
                     QStringLiteral("invoiceStatus"),
                     QStringLiteral("approveStatus")};

    DesktopListFilterSpec::Note labelsFailed;
    labelsFailed.text = QStringLiteral("费用类型加载失败，重试");
    labelsFailed.objectName = QStringLiteral("general-payment-fee-type-retry");
    labelsFailed.shown = [controller] { return controller && controller->feeTypeLabelsError().has_value(); };
    labelsFailed.action = [controller] {
        if (controller) {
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
    QList<Option> options{{QStringLiteral("office"), QStringLiteral("办公")},
                          {QStringLiteral("daily"), QStringLiteral("日常")},
                          {QStringLiteral("rent"), QStringLiteral("租赁")}};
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
    const QString code = draft.trimmed();
    const bool known = std::any_of(options.cbegin(), options.cend(),
                                   [&code](const Option &option) { return option.first == code; });
    if (!code.isEmpty() && !known) {
        options.append({code, desktopAdminFeeTypeLabel(code, loaded.labelMap())});
    }
    return options;
}

QList<DesktopPaymentDetailSection>
desktopGeneralPaymentDetailSections(const Json &detail, const DesktopGeneralPaymentListRow &row,
                                    const DesktopGeneralPaymentFeeTypeLabels &labels)
{
    const auto text = [&detail](const char *key, const QString &fallback = {}) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    DesktopPaymentDetailSection payment{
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
    DesktopPaymentDetailSection invoice{
        QStringLiteral("票据信息"),
        {
            {QStringLiteral("发票情况"), desktopInvoiceStatusLabel(text("invoiceStatus", row.invoiceStatus))},
            {QStringLiteral("发票类型"), desktopInvoiceTypeLabel(text("invoiceType"))},
            {QStringLiteral("税点"), desktopTaxRateLabel(text("taxRate"))},
            DesktopPaymentDetailField::attachmentsField(),
        }};
    DesktopPaymentDetailSection remark{QStringLiteral("备注信息"),
                                       {{QStringLiteral("备注"), text("remark"), true}}};
    return {payment, invoice, remark};
}

const QStringList &DesktopGeneralPaymentListPage::columnKeys()
{
    static const QStringList keys = Parts::keysOf(columnSpecs());
    return keys;
}

DesktopListPageDefinition
DesktopGeneralPaymentListPage::definitionOf(const DesktopGeneralPaymentListPageInputs &inputs,
                                            const std::shared_ptr<DesktopPaymentListPolicy> &policy)
{
    QPointer<DesktopGeneralPaymentListController> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;
    // The table's columns stay those of the policy the page was built with: every row holds one cell
    // per column.
    const bool approvalColumn = policy->showsApprovalStatus;

    DesktopListPageDefinition definition =
        Parts::definitionFor({QStringLiteral("general-payment"), QStringLiteral("综合付款"),
                              QStringLiteral("createTime"), businessKey},
                             policy, controller, approval);
    definition.findTextKey = QStringLiteral("supplierName");
    definition.summaryBeforeFilters = false;
    definition.filters = filtersOf(controller, policy);

    definition.columns = [approvalColumn] { return Parts::columnSpecsOf(columnSpecs(), approvalColumn); };
    definition.rows = [controller, approvalColumn] {
        if (!controller) {
            return QList<DesktopTableRowData>();
        }
        const DesktopLabelMap labels = controller->feeTypeLabels().labelMap();
        return Parts::tableRowsOf(
            controller->rows(), Parts::shownColumns(columnSpecs(), approvalColumn),
            [&labels](const DesktopGeneralPaymentListRow &row, const QString &key) {
                return cellOf(row, key, labels);
            },
            [&labels](const DesktopGeneralPaymentListRow &row) {
                return desktopAdminFeeTypeLabel(row.feeType, labels);
            });
    };
    definition.actionsWidth = 90;
    definition.actionsTooltip = QStringLiteral("查看综合付款");

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("综合付款详情");
    detail.width = 760;
    defineDetail(
        detail, QStringLiteral("general-payment-detail"), businessKey, controller, approval,
        [controller](const Json &loaded, const DesktopGeneralPaymentListRow &row) {
            return desktopGeneralPaymentDetailSections(loaded, row, controller->feeTypeLabels());
        },
        [](const DesktopGeneralPaymentListRow &row) { return row.payeeName; });

    const std::optional<DesktopGeneralPaymentExport> given = inputs.exporter;
    definition.runExport = [controller, given](QPointer<DesktopListExportRun> run,
                                               std::function<bool()> mayExport,
                                               DesktopSaveLocationChooser chooser) {
        DesktopGeneralPaymentExport exporter =
            given ? *given : DesktopGeneralPaymentExport(controller ? controller->repository() : nullptr);
        return runDesktopGeneralPaymentExport(controller, std::move(exporter), std::move(run),
                                              std::move(mayExport), std::move(chooser));
    };
    definition.exportName = DesktopGeneralPaymentExport::listName();
    return definition;
}

DesktopGeneralPaymentListPage::DesktopGeneralPaymentListPage(DesktopGeneralPaymentListPageInputs inputs,
                                                             QWidget *parent)
    : DesktopGeneralPaymentListPage(inputs, std::make_shared<DesktopPaymentListPolicy>(inputs.policy), parent)
{}

DesktopGeneralPaymentListPage::DesktopGeneralPaymentListPage(DesktopGeneralPaymentListPageInputs inputs,
                                                             std::shared_ptr<DesktopPaymentListPolicy> policy,
                                                             QWidget *parent)
    : DesktopGeneralPaymentListPageBase(definitionOf(inputs, policy), inputs, policy, parent)
{}

DesktopGeneralPaymentListPage::~DesktopGeneralPaymentListPage() = default;
