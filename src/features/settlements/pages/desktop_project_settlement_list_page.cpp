/*
 * Defines the settlement list page as data for the shared list page: filters, columns, detail
 * dialog, delete and export. settlementListDefinition() builds that definition over a binding, and
 * its callbacks read the binding's inputs and controller whenever they are called, so a column
 * policy handed over later takes effect without a new definition. The detail dialog merges the
 * loaded detail with the list row behind it. The page class itself only passes the shared unit and
 * its inputs to the base.
 */
#include "features/settlements/pages/desktop_project_settlement_list_page.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/json_fields.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/settlements/desktop_project_settlement_list_columns.h"
#include "features/settlements/desktop_project_settlement_list_controller.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/detail/desktop_detail_section.h"

#include <QtWidgets/QVBoxLayout>

namespace {

namespace Columns = DesktopProjectSettlementListColumns;
using Controller = DesktopProjectSettlementListController;
using Row = DesktopProjectSettlementListRow;
using Bound = DesktopProjectSettlementListPageBase::Bound;

const QString settlementBusinessKey = QStringLiteral("project_settlement");

// Writes the policy as three digits in the order payment, reimbursement, bonus: payment and bonus
// on with reimbursement off gives "101". The definition's columnsFollow returns this text, so a
// flag added to the policy must be added here too, or a change of it would leave the text the
// same.
QString policyText(const DesktopProjectSettlementColumnPolicy &policy)
{
    return QString::number(int(policy.showPaymentAmount)) +
           QString::number(int(policy.showReimbursementAmount)) +
           QString::number(int(policy.showBonusAmount));
}

// A detail's value by its key as text, else the row's; "-" for nothing.
QString detailValue(const Json &detail, const char *key, const QString &fallback = {})
{
    // Trimmed before the test, so a value of blanks falls back to the row just as a missing one
    // does.
    QString value = JsonFields(detail).text(key).trimmed();
    if (value.isEmpty()) {
        value = fallback.trimmed();
    }
    return value.isEmpty() ? QStringLiteral("-") : value;
}

// Builds one titled section of label and value pairs. The field whose label equals
// `fullWidthLabel` is flagged as full width; the default empty label matches none of the labels
// used here. The section comes back without a parent, so the caller has to put it in a layout.
QWidget *detailSection(const QString &title, const QString &name,
                       const QList<QPair<QString, QString>> &fields, const QString &fullWidthLabel = {})
{
    QList<DesktopDetailField *> shown;
    for (const auto &[label, value] : fields) {
        shown.append(new DesktopDetailField(label, value, label == fullWidthLabel));
    }
    auto *grid = new DesktopDetailFields(shown);
    grid->setObjectName(name + QStringLiteral("-fields"));
    auto *section = new DesktopDetailSection(title, grid);
    section->setObjectName(name);
    return section;
}

// The detail's values win and the row fills gaps for the fields it also carries. Without a row a
// default one stands in, so those fields end as "-" when the detail lacks them as well. The layout
// belongs to `content`, which thereby becomes the parent of each section added.
QWidget *settlementDetailContent(const Json &detail, const std::optional<Row> &row, QWidget *approval)
{
    const Row shownRow = row.value_or(Row());
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("project-settlement-detail-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Falls back to the row's code, and may already be the "-" placeholder; the status field below
    // shows that as it is instead of looking up a label for it.
    const QString statusCode = detailValue(detail, "approveStatus", shownRow.approveStatus);
    layout->addWidget(detailSection(
        QStringLiteral("项目基础信息"), QStringLiteral("project-settlement-detail-project"),
        {{QStringLiteral("项目名称"), detailValue(detail, "projectNameSnapshot", shownRow.projectName)},
         {QStringLiteral("客户名称"), detailValue(detail, "clientNameSnapshot")},
         {QStringLiteral("客户负责人"), detailValue(detail, "clientPrincipalSnapshot")},
         {QStringLiteral("项目负责人"), detailValue(detail, "projectManagerNameSnapshot")},
         {QStringLiteral("结算日期"), detailValue(detail, "settlementDate", shownRow.settlementDate)}}));
    layout->addWidget(detailSection(
        QStringLiteral("结算与成本信息"), QStringLiteral("project-settlement-detail-costs"),
        {{QStringLiteral("最终应收"),
          detailValue(detail, "finalReceivableAmount", shownRow.finalReceivableAmount)},
         {QStringLiteral("总成本"), detailValue(detail, "totalCostAmount", shownRow.totalCostAmount)},
         {QStringLiteral("人工成本"), detailValue(detail, "laborCost")},
         {QStringLiteral("材料成本"), detailValue(detail, "materialCost")},
         {QStringLiteral("付款金额"), detailValue(detail, "paymentAmount", shownRow.paymentAmount)},
         {QStringLiteral("报销金额"),
          detailValue(detail, "reimbursementAmount", shownRow.reimbursementAmount)},
         {QStringLiteral("其他费用"), detailValue(detail, "otherCost")},
         {QStringLiteral("成本录入金额"), detailValue(detail, "costEntryAmount")},
         {QStringLiteral("待摊成本"), detailValue(detail, "allocatedCost")},
         {QStringLiteral("利润"), detailValue(detail, "profitAmount", shownRow.profitAmount)},
         {QStringLiteral("利润率"), detailValue(detail, "profitRate")},
         {QStringLiteral("审批状态"),
          statusCode == QLatin1String("-") ? statusCode : desktopApproveStatusLabel(statusCode)}}));
    layout->addWidget(detailSection(
        QStringLiteral("奖金分配"), QStringLiteral("project-settlement-detail-bonus"),
        {{QStringLiteral("奖金比例"), detailValue(detail, "bonusRate")},
         {QStringLiteral("奖金总额"), detailValue(detail, "bonusAmount", shownRow.bonusAmount)}}));
    layout->addWidget(
        detailSection(QStringLiteral("备注信息"), QStringLiteral("project-settlement-detail-remark"),
                      {{QStringLiteral("备注"), detailValue(detail, "remark")}}, QStringLiteral("备注")));
    // The approval section is optional; a null one simply leaves the remark section last.
    if (approval) {
        layout->addWidget(approval);
    }
    // Takes up the spare height, so the sections stay together at the top when the dialog is
    // taller than they are.
    layout->addStretch(1);
    return content;
}

// Runs once per binding, while its lambdas run later and repeatedly. They capture `binding` and
// `approval` by value because both names are gone once this function returns. Whatever is read
// directly here, such as the approval controller and the read policy, is fixed from then on.
DesktopListPageDefinition settlementListDefinition(const Bound &binding)
{
    const DesktopListApproval approval{binding->inputs.approvalDetail, settlementBusinessKey,
                                       QStringLiteral("审批流程")};
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("project-settlement-list");
    definition.listTitle = QStringLiteral("项目结算");
    definition.refreshLabel = QStringLiteral("刷新项目结算列表");
    definition.exportLabel = QStringLiteral("下载项目结算");
    definition.emptyLabel = Columns::emptyText;
    definition.loadingLabel = Columns::loadingText;
    definition.kept.filtersShown = true;

    DesktopListFilterSpec &filters = definition.filters;
    DesktopListFilterSpec::TimeScope scope;
    scope.label = QStringLiteral("结算时间");
    scope.objectName = QStringLiteral("project-settlement-date-filter");
    scope.focusKey = DesktopProjectSettlementListPage::dateFocusKey;
    scope.startsAtCurrentYear = true;
    filters.timeScope = scope;
    // A chosen period searches with the other drafts at once.
    filters.rangeApplies = DesktopListFilterSpec::RangeApplies::withDrafts;
    DesktopListFilterSpec::Text project;
    project.key = QStringLiteral("projectName");
    project.label = QStringLiteral("项目名称");
    project.objectName = QStringLiteral("project-settlement-project-filter");
    project.focusKey = DesktopProjectSettlementListPage::projectFocusKey;
    filters.texts = {project};
    // The in-approval code comes from the read policy when there is one, with "approving" as the
    // fallback. It is read while the definition is built, so a later change of the policy pointer
    // does not reach the filter options.
    const QString inApproval = binding->inputs.readPolicy ? binding->inputs.readPolicy->approvingStatusCode
                                                          : QStringLiteral("approving");
    filters.selects = {DesktopListFilterSpec::Select::of(
        QStringLiteral("approveStatus"), QStringLiteral("审批状态"),
        QStringLiteral("project-settlement-approve-status-filter"),
        DesktopListFilterSpec::withoutAll(ApprovalStatusVocabulary::filterOptions(inApproval)))};

    // The columns follow the tenant's policy as the shell hands it over.
    definition.columns = [binding] { return Columns::columnTable(binding->inputs.columnPolicy).specs(); };
    definition.columnsFollow = [binding] { return policyText(binding->inputs.columnPolicy); };
    // Uses the same policy as `columns`, so the cells of a row match the headers; changing the
    // source of one means changing the other.
    definition.rows = [binding] {
        return Columns::columnTable(binding->inputs.columnPolicy)
            .rowsOf(binding->rows(), &Row::settlementId, &Row::projectName);
    };
    definition.actionsKey = QStringLiteral("actions");
    definition.actionsWidth = 80;
    // The whole table, its pinned 操作 included, is at least that wide: the part that scrolls beside it
    // is narrower by the pinned column, so a 1600-wide window shows every column without a sideways
    // scroll.
    definition.minimumTableWidth = Columns::minimumTableWidth;
    definition.actionsTooltip = QStringLiteral("查看项目结算");

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("项目结算详情");
    detail.objectName = QStringLiteral("project-settlement-detail-dialog");
    detail.width = 960;
    detail.height = 720;
    // Dereferences the controller's detail without a test, so it may run only while a detail is
    // held. The row may be missing and is passed on as an optional.
    detail.content = [binding, approval](DesktopListPage &page) -> QWidget * {
        return settlementDetailContent(*binding->controller->detail(), binding->shownRow(),
                                       approval.section(page));
    };
    detail.shownName = [binding] {
        // The shown row can be gone, for example after the list has changed; the name is then
        // empty.
        const std::optional<Row> row = binding->shownRow();
        return row ? row->projectName : QString();
    };
    approval.attach(detail);
    detail.editLabel = QStringLiteral("编辑结算");
    detail.editName = QStringLiteral("project-settlement-detail-edit");
    detail.deleteLabel = QStringLiteral("删除结算");
    detail.deleteName = QStringLiteral("project-settlement-detail-delete");

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("project-settlement-delete-dialog"), QStringLiteral("结算"), QStringLiteral("条"),
        DesktopListPageDefinition::Delete::Name::afterNoun);

    // The policy of the moment the export starts is kept for the whole run; a change of it stops it.
    definition.runExport = DesktopListPageDefinition::exportWith(
        binding->controller, [binding](Controller &list, QPointer<DesktopListExportRun> run,
                                       std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
            // A copy, not a reference: the inputs can be replaced while the export runs, and both
            // the exporter and the check below need the policy as it was at the start.
            const DesktopProjectSettlementColumnPolicy kept = binding->inputs.columnPolicy;
            // The shell's exporter is preferred but rebound to the kept policy; without one, an
            // exporter is made over the list's own repository.
            const DesktopProjectSettlementListExport exporter =
                binding->inputs.exporter ? binding->inputs.exporter->withPolicy(kept)
                                         : DesktopProjectSettlementListExport(kept, list.repository());
            // Joins the caller's condition with the policy check. If the run started with the
            // bonus column shown and the policy now hides it, the comparison fails and the answer
            // turns false, so a file cannot mix two sets of columns.
            std::function<bool()> allowed = [binding, kept, mayExport = std::move(mayExport)] {
                return mayExport() && binding->inputs.columnPolicy == kept;
            };
            return exporter.run(list.query(), std::move(run), std::move(allowed), std::move(chooser));
        });
    definition.exportName = DesktopProjectSettlementListExport::listName();
    return definition;
}

// One unit serves all pages of this type. As a function static it is made on the first call and
// lives on to the end of the program, so the reference given to the base stays valid. Nothing in
// it may depend on a particular page; `built` therefore receives the page as an argument and has
// it watch its own approval controller.
const DesktopProjectSettlementListPageBase::Unit &settlementListUnit()
{
    static const DesktopProjectSettlementListPageBase::Unit unit{
        .define = &settlementListDefinition,
        .built = [](DesktopProjectSettlementListPageBase &page) { page.watch(page.inputs().approvalDetail); },
    };
    return unit;
}

} // namespace

DesktopProjectSettlementListPage::DesktopProjectSettlementListPage(
    DesktopProjectSettlementListPageInputs inputs, QWidget *parent)
    : DesktopProjectSettlementListPageBase(settlementListUnit(), std::move(inputs), parent)
{}

DesktopProjectSettlementListPage::~DesktopProjectSettlementListPage() = default;
