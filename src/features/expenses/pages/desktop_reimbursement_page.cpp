/*
 * Describes the reimbursement list to the shared list page as data: one definition, built from the
 * shell's inputs, holds the labels, filters, columns, detail dialog, delete texts and export, and
 * the page class adds hardly any behaviour of its own. The base constructor receives a static unit
 * whose define function builds that definition and whose built hook watches the approval
 * controller. The callbacks in the definition run later, so they keep the controllers through weak
 * pointers and read the rows through the binding. The detail joins two sources, the loaded record
 * and the list row it was opened from, and an approval action there reloads both.
 */
#include "features/expenses/pages/desktop_reimbursement_page.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/dict/invoice_status_vocabulary.h"
#include "core/money_amount.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_visibility.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/expenses/desktop_reimbursement_controller.h"
#include "features/expenses/desktop_reimbursement_list_columns.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "kit/list_page/desktop_list_detail_content.h"
#include "kit/list_page/desktop_list_total_card.h"

namespace {

using Controller = DesktopReimbursementController;
using ReimbursementRow = DesktopReimbursementRow;
using Page = DesktopReimbursementPageBase;
using Bound = Page::Bound;

const QString reimbursementBusinessKey = QStringLiteral("reimbursement");
// Used for the approval select and again for its visibility rule; the two must name the same
// filter.
const QString reimbursementApproveKey = QStringLiteral("approveStatus");

// After an approval or a rejection from the detail: the list shows the record's new status, and the
// detail still open shows it too, its settled task no longer offered.
QCoro::Task<void> reloadReimbursements(QPointer<Controller> controller)
{
    // The pointer is a by-value parameter, so it lives in the coroutine frame and turns null if
    // the controller is destroyed during an await.
    if (!controller) {
        co_return;
    }
    // Copied before the load, so the id to fetch again does not depend on what the controller
    // holds afterwards.
    const std::optional<ReimbursementRow> shown = controller->shownRow();
    co_await controller->load();
    // Tested a second time because the controller may have gone while the load was suspended. With
    // no row shown, or a row without an id, only the list is reloaded.
    if (controller && shown && !shown->reimbursementId.isEmpty()) {
        co_await controller->loadDetail(shown->reimbursementId);
    }
}

// Returns the filters and also passes the definition to the approval visibility helper, which is
// why it takes the definition by non-const reference.
DesktopListFilterSpec reimbursementFiltersOf(const DesktopReimbursementPageInputs &inputs,
                                             DesktopListPageDefinition &definition)
{
    DesktopListFilterSpec filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("报销日期");
    scope.objectName = QStringLiteral("reimbursement-date-filter");
    scope.focusKey = QStringLiteral("reimbursement-date");
    scope.modes = {QStringLiteral("all"), QStringLiteral("month"), QStringLiteral("quarter"),
                   QStringLiteral("year"), QStringLiteral("custom")};
    filters.timeScope = scope;
    const QString &user = DesktopReimbursementPage::userFocusKey;
    filters.texts = {{QStringLiteral("reimbursementUserName"), QStringLiteral("报销人"),
                      QStringLiteral("desktop-reimbursement-user"), user, 240, 68,
                      QStringLiteral("请输入报销人")}};
    DesktopListFilterSpec::Select invoice = DesktopListFilterSpec::Select::of(
        QStringLiteral("invoiceStatus"), QStringLiteral("发票情况"),
        QStringLiteral("reimbursement-invoice-filter"), InvoiceStatusVocabulary::filterOptions(), 160);
    // The policy supplies the in-approval code for the options below; when the shell gives none,
    // the factory policy stands in.
    const DesktopProjectManagementReadPolicy &policy =
        inputs.readPolicy ? *inputs.readPolicy : DesktopProjectManagementReadPolicy::factory();
    QList<DesktopListFilterSpec::Option> statuses;
    for (const auto &[code, label] : ApprovalStatusVocabulary::filterOptions(policy.approvingStatusCode)) {
        statuses.append({code, label});
    }
    DesktopListFilterSpec::Select approval =
        DesktopListFilterSpec::Select::of(reimbursementApproveKey, QStringLiteral("审批状态"),
                                          QStringLiteral("reimbursement-approve-filter"), statuses, 160);
    // Copied by value into the rule, so the rule keeps the flag as it was when the definition was
    // built and holds no reference to the inputs.
    const bool visible = inputs.approvalsVisible;
    DesktopListApprovalVisibility::define(definition, approval, reimbursementApproveKey,
                                          [visible] { return visible; });
    filters.selects = {invoice, approval};
    return filters;
}

// Builds the three sections of the detail dialog. The project fields, reimbursee, date, invoice
// status and approval status pass the list row's value as a fallback for the loaded detail; the
// amounts, invoice type, tax rate, payment status and remark come from the detail alone.
QList<DesktopListDetailSection> reimbursementDetailSections(const Json &detail, const ReimbursementRow &row)
{
    // Every value shows "-" when the record has none.
    const auto shown = [](const QString &value) {
        // Trimming serves the test only: a value of two spaces becomes "-", while " A " is
        // returned with its spaces.
        return value.trimmed().isEmpty() ? QStringLiteral("-") : value;
    };
    const auto code = [&detail](const char *key, const QString &fallback = {}) {
        return JsonText::memberTextOr(detail, key, fallback);
    };
    // The fallback is applied before the dash, so "-" appears only when the text left after the
    // fallback is blank.
    const auto text = [&code, &shown](const char *key, const QString &fallback = {}) {
        return shown(code(key, fallback));
    };
    // The amount is formatted first and the dash is decided on the formatted text.
    const auto money = [&code, &shown](const char *key) {
        return shown(MoneyAmount::displayText(code(key)));
    };
    // Trimmed for display as well as for the test, unlike the values that go through shown.
    const QString remark = code("remark").trimmed();
    return {
        {QStringLiteral("项目基础信息"),
         {{QStringLiteral("项目名称"), text("projectNameSnapshot", row.projectNameSnapshot), true},
          {QStringLiteral("客户名称"), text("clientNameSnapshot", row.clientNameSnapshot)},
          {QStringLiteral("客户负责人"), text("clientPrincipalSnapshot", row.clientPrincipalSnapshot)},
          {QStringLiteral("项目负责人"),
           text("projectManagerNameSnapshot", row.projectManagerNameSnapshot)}}},
        {QStringLiteral("报销信息"),
         {{QStringLiteral("报销人"), text("reimbursementUserName", row.reimbursementUserName)},
          {QStringLiteral("借款金额"), money("loanAmount")},
          {QStringLiteral("实际支出"), money("actualExpense")},
          {QStringLiteral("报销金额"), money("reimbursementAmount")},
          {QStringLiteral("发票情况"),
           desktopReimbursementInvoiceStatusLabel(code("invoiceStatus", row.invoiceStatus))},
          {QStringLiteral("发票类型"), desktopInvoiceTypeLabel(code("invoiceType"))},
          {QStringLiteral("税点"), desktopTaxRateLabel(code("taxRate"))},
          {QStringLiteral("报销日期"), text("reimbursementDate", row.reimbursementDate)},
          {QStringLiteral("审批状态"),
           desktopReimbursementApproveStatusLabel(code("approveStatus", row.approveStatus))},
          {QStringLiteral("付款状态"), desktopPaymentStatusLabel(code("paymentStatus"))}}},
        {QStringLiteral("附件与备注"),
         {DesktopListDetailField::attachmentsField(QStringLiteral("附件"), QStringLiteral("重试报销附件")),
          {QStringLiteral("备注"), remark.isEmpty() ? QStringLiteral("-") : remark, true}}},
    };
}

// Builds the definition from the inputs bound at this moment. Flags and the exporter are copied
// from them, while the rows are fetched through the binding on each call, so the table follows the
// rows the binding currently gives.
DesktopListPageDefinition reimbursementDefinition(const Bound &binding)
{
    const DesktopReimbursementPageInputs &inputs = binding->inputs;
    QPointer<Controller> controller = inputs.controller;
    QPointer<DesktopApprovalDetailController> approvalDetail = inputs.approvalDetail;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("reimbursement-list");
    definition.listTitle = QStringLiteral("报销申请");
    definition.refreshLabel = QStringLiteral("刷新报销列表");
    definition.exportLabel = QStringLiteral("导出报销申请");
    definition.emptyLabel = QStringLiteral("暂无报销申请");
    definition.loadingMaskLabel = QStringLiteral("正在加载报销列表");
    definition.rowNumberWidth = 70;
    // Must equal the key of the reimbursee text filter in reimbursementFiltersOf; renaming one
    // alone would break the link.
    definition.findTextKey = QStringLiteral("reimbursementUserName");
    definition.summaryBeforeFilters = false;
    definition.summary = [controller](DesktopListPage &) -> QWidget * {
        DesktopListTotalCard::Texts texts;
        texts.title = QStringLiteral("报销合计");
        texts.loading = QStringLiteral("正在加载报销合计");
        texts.failure = QStringLiteral("报销合计加载失败");
        texts.name = QStringLiteral("reimbursement-summary");
        return new DesktopListTotalCard(controller, std::move(texts), false);
    };
    definition.filters = reimbursementFiltersOf(inputs, definition);
    // The same column table answers columnKeys(), so the columns shown and the keys reported
    // cannot drift apart.
    DesktopReimbursementListColumns::columnTable().define(
        definition, [binding] { return binding->rows(); }, &ReimbursementRow::reimbursementId,
        &ReimbursementRow::projectNameSnapshot);
    definition.actionsWidth = 160;
    // Rows are ticked one by one: the header has no box for the whole page.
    definition.pageCheckbox = false;
    definition.actionsTooltip = QStringLiteral("查看报销申请");

    // The task id is taken from the loaded detail and the id passed in is ignored. If the
    // controller is gone or holds no detail, the task id is empty.
    DesktopListApproval approval{
        approvalDetail, reimbursementBusinessKey, QStringLiteral("审批流程"), [controller](const QString &) {
            return controller && controller->detail() ? desktopReimbursementTaskIdOf(*controller->detail())
                                                      : QString();
        }};
    approval.noApprovalText = QStringLiteral("暂无审批上下文");
    approval.opinionOnly = true;
    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("报销申请详情");
    detail.objectName = QStringLiteral("reimbursement-detail-dialog");
    detail.width = 920;
    detail.height = 720;
    // Precondition: the controller is alive and its detail is loaded, as both are dereferenced
    // here. The approval is captured by copy, so its texts and flags have to be set above this
    // point; a later change would not reach the dialog's content. Without a shown row an empty one
    // is used, and the row fallbacks then end in "-".
    detail.content = [controller, approval](DesktopListPage &page) -> QWidget * {
        const ReimbursementRow row = controller->shownRow().value_or(ReimbursementRow{});
        // The lambda is not a coroutine itself: it passes the pointer by value to one, so a
        // running reload does not depend on the lambda's captures staying alive.
        QWidget *flow = approval.sectionWithActions(
            page, QStringLiteral("报销申请"), [controller] { return reloadReimbursements(controller); });
        return buildDesktopListDetailContent(QStringLiteral("reimbursement-detail"),
                                             reimbursementDetailSections(*controller->detail(), row),
                                             controller, flow);
    };
    detail.shownName = [controller] {
        const std::optional<ReimbursementRow> row = controller ? controller->shownRow() : std::nullopt;
        return row ? row->projectNameSnapshot : QString();
    };
    approval.attach(detail);
    // An id that is empty or only spaces counts as no record, and the detail is then not
    // changeable.
    detail.changeable = [](const QString &id) { return !id.trimmed().isEmpty(); };
    detail.editLabel = QStringLiteral("编辑报销");
    detail.editName = QStringLiteral("reimbursement-detail-edit");
    detail.deleteLabel = QStringLiteral("删除报销");
    detail.deleteName = QStringLiteral("reimbursement-detail-delete");
    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("reimbursement-delete-dialog"), QStringLiteral("报销申请"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::beforeNoun);
    // A count of 3 gives "删除 3 条".
    definition.remove.batchButtonText = [](int count) { return QStringLiteral("删除 %1 条").arg(count); };

    const bool withApproval = inputs.approvalsVisible;
    // The flag is captured by value, so the export includes or leaves out the approval according
    // to the same input that governs the approval filter.
    definition.runExport = DesktopListPageDefinition::exportOver(
        controller, inputs.exporter,
        [withApproval](DesktopReimbursementExport exporter, Controller &list,
                       QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                       DesktopSaveLocationChooser chooser) {
            // The query is read when the export runs, not when the definition is built, so the
            // file follows the filters in force at that time.
            return saveDesktopReimbursementExport(exporter.withApproval(withApproval), list.query(),
                                                  std::move(run), std::move(mayExport), std::move(chooser));
        });
    definition.exportName = DesktopReimbursementExport::listName();
    return definition;
}

// One unit, created on first use, serves all instances of the page. It must hold no state of a
// single page; what differs reaches it through the binding and the page argument.
const Page::Unit &reimbursementUnit()
{
    static const Page::Unit unit{
        .define = &reimbursementDefinition,
        .built = [](Page &page) { page.watch(page.inputs().approvalDetail); },
    };
    return unit;
}

} // namespace

DesktopReimbursementPage::DesktopReimbursementPage(DesktopReimbursementPageInputs inputs, QWidget *parent)
    : DesktopReimbursementPageBase(reimbursementUnit(), std::move(inputs), parent)
{}

DesktopReimbursementPage::~DesktopReimbursementPage() = default;

QStringList DesktopReimbursementPage::columnKeys()
{
    return DesktopReimbursementListColumns::columnTable().keys();
}
