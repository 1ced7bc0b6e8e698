/*
 * Describes project payments to the shared list page: which filters, columns, detail sections,
 * actions and export it has. The constructor passes definitionOf to the base as a function, and
 * definitionOf reads the inputs and the page state from the binding it is given. It starts from
 * the definition common to the payment kinds and then puts the project's own parts over it. The
 * approval policy is one shared object, used by the approval filter, the common definition and the
 * detail sections.
 */
#include "features/payments/pages/desktop_project_payment_list_page.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/payments/desktop_payment_list_columns.h"
#include "features/payments/desktop_project_payment_list_controller.h"

// The header declares this instantiation and the next one extern, so their definitions have to be
// emitted here, where the controller that the header only forward declares is included.
template class DesktopListPageOf<DesktopProjectPaymentListPageInputs, DesktopProjectPaymentListController,
                                 DesktopPaymentListPageState>;
template class DesktopPaymentListPageOf<DesktopProjectPaymentListPageInputs,
                                        DesktopProjectPaymentListController>;

namespace {

using Kind = DesktopPaymentListKind;
using ProjectPaymentRow = DesktopProjectPaymentListRow;
using Option = DesktopListFilterSpec::Option;

// The time scope, the text filters and three of the selects are the same for every policy; only
// the approval select is built from it.
DesktopListFilterSpec projectFiltersOf(const std::shared_ptr<DesktopPaymentListPolicy> &policy)
{
    DesktopListFilterSpec filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("付款提交时间");
    scope.customLabel = QStringLiteral("自定义范围");
    scope.objectName = QStringLiteral("project-payment-time-filter");
    scope.focusKey = QStringLiteral("project-payment-time");
    scope.labelWidth = 96;
    filters.timeScope = scope;

    // Each focus key is also the stem of its filter's second id: "project-payment-project" gives
    // "project-payment-project-filter". Changing a key in the header therefore changes both
    // strings.
    const QString &project = DesktopProjectPaymentListPage::projectFocusKey;
    const QString &payee = DesktopProjectPaymentListPage::payeeFocusKey;
    filters.texts = {
        {QStringLiteral("projectName"), QStringLiteral("项目名称"), project + QStringLiteral("-filter"),
         project, 240, 68, QStringLiteral("请输入项目名称")},
        {QStringLiteral("payeeName"), QStringLiteral("收款人"), payee + QStringLiteral("-filter"), payee, 240,
         68, QStringLiteral("请输入收款人")},
    };

    // The stage options are fixed here, while the payment form takes its own from the controller,
    // so a new stage code needs an entry here before it can be filtered on.
    filters.selects = {
        Kind::project().methodSelect(),
        // The final instalment is "final" here as in every label of it.
        DesktopListFilterSpec::Select::of(QStringLiteral("paymentStage"), QStringLiteral("付款类型"),
                                          QStringLiteral("project-payment-stage-filter"),
                                          {{QStringLiteral("advance"), QStringLiteral("预付款")},
                                           {QStringLiteral("middle"), QStringLiteral("中期款")},
                                           {QStringLiteral("final"), QStringLiteral("尾款")},
                                           {QStringLiteral("all_issued"), QStringLiteral("全款")}},
                                          140),
        Kind::project().invoiceSelect(),
        Kind::approvalSelect(policy, QStringLiteral("project-payment-approve-filter")),
    };
    return filters;
}

} // namespace

QList<DesktopListDetailSection> desktopProjectPaymentDetailSections(const Json &detail,
                                                                    const DesktopProjectPaymentListRow &row,
                                                                    bool showsApprovalStatus)
{
    // Fields the row does not supply, such as the client's name or the bank account, pass no
    // fallback and so fall back to an empty text. The closure holds the detail by reference and is
    // used only within this call.
    const auto text = [&detail](const char *key, const QString &fallback = {}) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    DesktopListDetailSection project{
        QStringLiteral("项目基础信息"),
        {
            {QStringLiteral("项目名称"), text("projectNameSnapshot", row.projectNameSnapshot), true},
            {QStringLiteral("客户名称"), text("clientNameSnapshot")},
            {QStringLiteral("客户负责人"), text("clientPrincipalSnapshot")},
            {QStringLiteral("项目负责人"),
             text("projectManagerNameSnapshot", row.projectManagerNameSnapshot)},
        }};
    // For the method and the stage the code is settled first, from the detail or else the row, and
    // only then turned into a label, so both sources are worded alike.
    DesktopListDetailSection payment{
        QStringLiteral("付款与收款信息"),
        {
            {QStringLiteral("所属部门"), text("deptName")},
            {QStringLiteral("付款金额"), text("paymentAmount", row.paymentAmount)},
            {QStringLiteral("付款方式"), desktopPaymentMethodLabel(text("paymentMethod", row.paymentMethod))},
            {QStringLiteral("付款类型"), desktopPaymentStageLabel(text("paymentStage", row.paymentStage))},
            {QStringLiteral("集采供应商"), text("supplierName")},
            {QStringLiteral("收款人"), text("payeeName", row.payeeName)},
            {QStringLiteral("开户行"), text("bankName")},
            {QStringLiteral("银行账号"), text("bankAccount")},
            {QStringLiteral("提交日期"), text("submitDate", row.submitDate)},
            {QStringLiteral("申请人"), text("createByName", row.createByName)},
        }};
    // Appended before the payment status, which thus stays last in either case: the section has
    // twelve fields with the approval status and eleven without it.
    if (showsApprovalStatus) {
        payment.fields.append({QStringLiteral("审批状态"),
                               desktopApproveStatusLabel(text("approveStatus", row.approveStatus))});
    }
    payment.fields.append({QStringLiteral("付款状态"), desktopPaymentStatusLabel(text("paymentStatus"))});
    return {project, payment,
            Kind::invoiceSection(QStringLiteral("票据与附件信息"), detail, row.invoiceStatus),
            Kind::remarkSection(detail)};
}

const QStringList &DesktopProjectPaymentListPage::columnKeys()
{
    // Built on the first call and kept for the life of the program, which is what makes returning
    // a reference valid.
    static const QStringList keys = DesktopPaymentListColumns::projectColumnTable().keys();
    return keys;
}

// The common definition has to come first, since the assignments after it replace or complete its
// members.
DesktopListPageDefinition DesktopProjectPaymentListPage::definitionOf(const Bound &binding)
{
    const DesktopProjectPaymentListPageInputs &inputs = binding->inputs;
    // A copy of the shared pointer, because the detail closure below outlives this call and must
    // keep the policy alive.
    const std::shared_ptr<DesktopPaymentListPolicy> policy = binding->state.policy;
    // Guarded pointers turn null when their object is destroyed, so closures holding them can tell
    // that a controller has gone.
    QPointer<DesktopProjectPaymentListController> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approval = inputs.approvalDetail;

    const Kind &kind = Kind::project();
    DesktopListPageDefinition definition = kind.definition(policy, controller, approval);
    definition.findTextKey = QStringLiteral("projectName");
    definition.summaryBeforeFilters = true;
    definition.filters = projectFiltersOf(policy);

    defineTable(definition, binding, DesktopPaymentListColumns::projectColumnTable(),
                &ProjectPaymentRow::projectNameSnapshot);
    definition.actionsWidth = 160;
    definition.actionsTooltip = QStringLiteral("查看项目付款");

    // A reference into the definition, so the settings below land in the object that is returned.
    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("项目付款申请详情");
    detail.width = 920;
    defineDetail(
        detail, kind, controller, approval,
        [policy](const Json &loaded, const DesktopProjectPaymentListRow &row) {
            // The flag is read each time the sections are built, not when the page is defined, so
            // a later change in the policy shows in the next detail built.
            return desktopProjectPaymentDetailSections(loaded, row, policy->showsApprovalStatus);
        },
        [](const DesktopProjectPaymentListRow &row) { return row.projectNameSnapshot; });

    definition.runExport = DesktopListPageDefinition::exportOver(controller, inputs.exporter);
    definition.exportName = DesktopProjectPaymentExport::listName();
    return definition;
}

// definitionOf is static, so it can be handed to the base before any part of this object exists.
DesktopProjectPaymentListPage::DesktopProjectPaymentListPage(DesktopProjectPaymentListPageInputs inputs,
                                                             QWidget *parent)
    : DesktopProjectPaymentListPageBase(&definitionOf, std::move(inputs), parent)
{}

DesktopProjectPaymentListPage::~DesktopProjectPaymentListPage() = default;
