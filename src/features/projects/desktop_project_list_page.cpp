/*
 * Describes the project list page to the shared list page: its filters, columns, rows, detail
 * dialog, delete and export. The shared page gets one static unit, whose define step builds this
 * description from the page's binding. Most entries are callbacks that read the controller when
 * they are called, so labels, rows and the open detail show their current state without a new
 * definition. Whether party kinds show is the exception: it is read once when the definition is
 * built, and the adopt step keeps later inputs in line with it.
 */
#include "features/projects/desktop_project_list_page.h"

#include "core/async/ignoring_failure.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/pages/desktop_approval_section.h"
#include "features/approvals/pages/desktop_list_approval_section.h"
#include "features/approvals/shared/approval_status_vocabulary.h"
#include "features/project_management/desktop_project_management_read_policy.h"
#include "features/projects/desktop_project_detail_content.h"
#include "features/projects/desktop_project_list_columns.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_export.h"

namespace {

namespace Columns = DesktopProjectListColumns;
using Bound = DesktopProjectListPageBase::Bound;

const QString projectBusinessKey = QStringLiteral("project");

// Without a policy the page shows no party kinds, the same as with a policy that has them off.
bool partyKindsOf(const DesktopProjectListPageInputs &inputs)
{
    return inputs.readPolicy && inputs.readPolicy->partyKinds;
}

DesktopListFilterSpec filtersOf(const DesktopProjectListPageInputs &inputs)
{
    // The callbacks below hold this QPointer by value; once the controller is gone they answer
    // with empty labels, an unavailable select or a hidden note instead of reaching into a deleted
    // object.
    QPointer<DesktopProjectListController> controller = inputs.controller;
    DesktopListFilterSpec filters;
    filters.timeScope = DesktopListFilterSpec::TimeScope{
        QStringLiteral("立项时间"), QStringLiteral("自定义范围"),
        QStringLiteral("desktop-project-list-establish-date"), DesktopProjectListPage::establishDateFocusKey};
    // The keys of the texts and of the selects below are spelled as in the filter table of
    // DesktopProjectListQuery; a key that is not listed there has no field to read or set.
    filters.texts = {
        {QStringLiteral("projectName"), QStringLiteral("项目名称"),
         QStringLiteral("desktop-project-list-project-name"), DesktopProjectListPage::projectNameFocusKey},
        {QStringLiteral("clientName"), QStringLiteral("客户名称"),
         QStringLiteral("desktop-project-list-client-name"), DesktopProjectListPage::clientNameFocusKey},
    };
    // The approving status code differs by policy and is fixed when the filters are built; with no
    // policy the factory's code is used.
    const QString approving = inputs.readPolicy
                                  ? inputs.readPolicy->approvingStatusCode
                                  : DesktopProjectManagementReadPolicy::factory().approvingStatusCode;
    DesktopListFilterSpec::Select approve{QStringLiteral("approveStatus"), QStringLiteral("审批状态"),
                                          QStringLiteral("desktop-project-list-approve-status"),
                                          ApprovalStatusVocabulary::filterOptions(approving)};
    DesktopListFilterSpec::Select invoice;
    invoice.key = QStringLiteral("invoiceStatus");
    invoice.label = QStringLiteral("发票状态");
    invoice.objectName = QStringLiteral("desktop-project-list-invoice-status");
    // The options are read at each call, since the dictionary may arrive only after the filters
    // were built.
    invoice.dynamicOptions = [controller] {
        return controller ? controller->invoiceStatusLabels() : DesktopStatusLabels();
    };
    // A select is usable when its dictionary is neither loading nor failed. Being loaded is not
    // required, so before the first load it is available with whatever labels the controller has.
    invoice.available = [controller] {
        return controller && !controller->isInvoiceStatusLoading() && !controller->invoiceStatusError();
    };
    DesktopListFilterSpec::Select receipt;
    receipt.key = QStringLiteral("receiptStatus");
    receipt.label = QStringLiteral("回款状态");
    receipt.objectName = QStringLiteral("desktop-project-list-receipt-status");
    receipt.dynamicOptions = [controller] {
        return controller ? controller->receiptStatusLabels() : DesktopStatusLabels();
    };
    receipt.available = [controller] {
        return controller && !controller->isReceiptStatusLoading() && !controller->receiptStatusError();
    };
    filters.selects = {approve, invoice, receipt};

    // The order of the lines is the page's own: both loading texts, then the receipt and the invoice links.
    filters.notes = {
        {QStringLiteral("正在加载发票状态"), QStringLiteral("desktop-project-list-invoice-status-loading"),
         [controller] { return controller && controller->isInvoiceStatusLoading(); }},
        {QStringLiteral("正在加载回款状态"), QStringLiteral("desktop-project-list-receipt-status-loading"),
         [controller] { return controller && controller->isReceiptStatusLoading(); }},
        {QStringLiteral("回款状态加载失败，重试"),
         QStringLiteral("desktop-project-list-receipt-status-retry"),
         [controller] { return controller && controller->receiptStatusError().has_value(); },
         [controller] {
             // The retry passes force so that it asks for the dictionary again in any case. Nobody
             // awaits the task here; the outcome reaches the page through the controller's loading
             // and error state, which the notes above read.
             if (controller) {
                 ignoringFailure(controller->loadReceiptStatusLabels(true));
             }
         }},
        {QStringLiteral("发票状态加载失败，重试"),
         QStringLiteral("desktop-project-list-invoice-status-retry"),
         [controller] { return controller && controller->invoiceStatusError().has_value(); },
         [controller] {
             // As for the receipt statuses: the two dictionaries fail and are retried
             // independently, so one link leaves the other's labels alone.
             if (controller) {
                 ignoringFailure(controller->loadInvoiceStatusLabels(true));
             }
         }},
    };
    return filters;
}

DesktopListPageDefinition projectListDefinition(const Bound &binding)
{
    // The shell hands one policy per domain and one domain per page: the first one's columns stay.
    const bool partyKinds = partyKindsOf(binding->inputs);
    const DesktopListApproval approval{binding->inputs.approvalDetail, projectBusinessKey};
    // Builds the map anew at each call, so the table and the detail dialog pick up a dictionary
    // that loads or reloads later.
    const auto invoiceLabels = [binding] {
        return binding->controller ? desktopLabelMapOf(binding->controller->invoiceStatusLabels())
                                   : DesktopLabelMap();
    };

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-project-list");
    definition.listTitle = QStringLiteral("项目列表");
    definition.refreshLabel = QStringLiteral("刷新项目列表");
    definition.filters = filtersOf(binding->inputs);
    // The specs need no invoice labels, as those change only the text of cells, not the set of
    // columns. The party kinds flag must be the one used for the rows, or the cells would not
    // match the columns.
    definition.columns = [partyKinds] { return Columns::columnTable(partyKinds).specs(); };
    definition.rows = [binding, partyKinds, invoiceLabels] {
        return Columns::columnTable(partyKinds, invoiceLabels())
            .rowsOf(binding->rows(), &DesktopProjectListRow::projectId, &DesktopProjectListRow::projectName);
    };
    definition.actionsKey = Columns::actionsKey;
    definition.actionsTitle = Columns::actionsTitle;
    definition.actionsWidth = Columns::actionsWidth;

    DesktopListPageDefinition::Detail &detail = definition.detail;
    detail.title = QStringLiteral("项目详情");
    detail.objectName = QStringLiteral("desktop-project-detail-dialog");
    // The dialog gets the same party kinds flag and label source as the table, so a project reads
    // alike in both.
    detail.content = [binding, approval, partyKinds, invoiceLabels](DesktopListPage &page) -> QWidget * {
        return buildDesktopProjectDetailContent(binding->controller->detail()->row, partyKinds,
                                                invoiceLabels(), approval.section(page));
    };
    // Gives an empty name while no detail is loaded or the controller is gone.
    detail.shownName = [binding] {
        const DesktopProjectListController *controller = binding->controller;
        return controller && controller->detail() ? controller->detail()->row.projectName : QString();
    };
    approval.attach(detail);
    detail.editLabel = QStringLiteral("编辑项目");
    detail.editName = QStringLiteral("desktop-project-detail-edit");
    detail.deleteLabel = QStringLiteral("删除项目");
    detail.deleteName = QStringLiteral("desktop-project-detail-delete");

    definition.remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("desktop-project-delete-dialog"), QStringLiteral("项目"), QStringLiteral("个"),
        DesktopListPageDefinition::Delete::Name::afterNoun);

    // The controller is read from the binding when an export starts, not when the definition is
    // built.
    definition.runExport = [binding](QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
                                     DesktopSaveLocationChooser chooser) {
        return runDesktopProjectListExport(binding->controller, std::move(run), std::move(mayExport),
                                           std::move(chooser));
    };
    definition.exportName = DesktopProjectListExport::listName();
    return definition;
}

// The unit is a function-local static, built on first use and shared by every page instance, so it
// must hold no state of a single page; its functions get the page or the binding handed in.
const DesktopProjectListPageBase::Unit &projectListUnit()
{
    static const DesktopProjectListPageBase::Unit unit{
        .define = &projectListDefinition,
        .built = [](DesktopProjectListPageBase &page) { page.watch(page.inputs().approvalDetail); },
        // The shell hands one policy per domain and one domain per page: the first one's stays, and
        // the page shows again only when the actions change.
        .adopt =
            [](DesktopProjectListPageBase &page, const DesktopProjectListPageInputs &before) {
                // The columns were fixed from the first policy, so a pushed policy with the other
                // party kinds setting is replaced by the constant that fits the old one. For
                // example, a page built with party kinds on that is handed a policy with them off
                // goes back to av(); one built without a policy counts as off and gets factory().
                // When the setting is equal, the new policy stays.
                const bool partyKindsBefore = partyKindsOf(before);
                if (partyKindsBefore != partyKindsOf(page.inputs())) {
                    page.binding()->inputs.readPolicy = partyKindsBefore
                                                            ? &DesktopProjectManagementReadPolicy::av()
                                                            : &DesktopProjectManagementReadPolicy::factory();
                }
            },
    };
    return unit;
}

} // namespace

DesktopProjectListPage::DesktopProjectListPage(DesktopProjectListPageInputs inputs, QWidget *parent)
    : DesktopProjectListPageBase(projectListUnit(), std::move(inputs), parent)
{}

DesktopProjectListPage::~DesktopProjectListPage() = default;
