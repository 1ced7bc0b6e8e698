/*
 * Drives a demo tenant, factory or av, through the client's own repositories, form controllers and
 * APIs, and checks that what one action writes is what the other lists, boards and logs then
 * report. DemoFlowWorld chooses the reader or form of the domain from its av flag; the free
 * helpers enter, edit and find records through it and answer with an empty value or a "failed: "
 * text, leaving the assertions to the test slots. A test builds its own world at its start, and
 * the signed-in session in that world is shared by everything called on it. Order therefore
 * matters: figures to compare are read before the write, and before another account signs in.
 */
#include "core/auth/auth_api.h"
#include "core/decimal.h"
#include "core/net/api_operations.h"
#include "core/number_rule.h"
#include "core/profile/user_api.h"
#include "core/tenant/desktop_menu_api.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/av/av_form_transport.h"
#include "features/cost_entries/av_cost_entry_list_repository.h"
#include "features/cost_entries/av_project_cost_entry_repository.h"
#include "features/cost_entries/desktop_project_cost_entry_list_api.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/cost_entries/project_cost_entry_repository.h"
#include "features/dashboards/av_customer_ranking_repository.h"
#include "features/dashboards/offset/av_offset_dashboard_repository.h"
#include "features/inventory/inventory_api.h"
#include "features/inventory/inventory_consume_submit_bo.h"
#include "features/inventory/inventory_repository.h"
#include "features/invoices/av_desktop_invoice_apply_controller.h"
#include "features/invoices/av_invoice_apply_list_repository.h"
#include "features/invoices/av_invoice_apply_repository.h"
#include "features/invoices/desktop_invoice_apply_controller.h"
#include "features/invoices/desktop_invoice_apply_list_api.h"
#include "features/invoices/desktop_invoice_apply_list_record.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/invoices/invoice_apply_controller.h"
#include "features/invoices/invoice_apply_repository.h"
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "features/labor/desktop_labor_accounting_list_api.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/desktop_labor_rule_api.h"
#include "features/labor/labor_repository.h"
#include "features/material_issues/av_material_issue_form.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_api.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_issue_repository.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/messages/work_notice_api.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/av_project_list_repository.h"
#include "features/projects/desktop_project_list_repository.h"
#include "features/projects/project_selector.h"
#include "features/system_records/desktop_system_access_api.h"
#include "features/system_records/system_access_forms.h"
#include "features/workers/av_worker_roster_api.h"
#include "features/workers/desktop_worker_clock_site_api.h"
#include "features/workers/worker_management_api.h"
#include "shell/navigation/desktop_feature_catalog.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_receivable_board.h"
#include "support/demo_tenant_world.h"
#include "support/demo_waiting_settlement.h"
#include "support/failure_text.h"
#include "support/flow_history_check.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QRegularExpression>
#include <QtTest/QtTest>

#include <algorithm>
#include <map>

namespace {

// A demo tenant with the readers and forms of the shell's own building, each of its domain.
struct DemoFlowWorld : DemoTenantWorld
{
    using DemoTenantWorld::DemoTenantWorld;

    TodoApi todo() const { return TodoApi::of(*fixture.client, fixture.scope()); }

    // Made at the first call and kept, so the av project, invoice and cost entry readers share one
    // adapter. It is built with the scope of that first call; a test that changes the account
    // later resets projectAdapter so that the next call builds it again.
    AvProjectManagementRepositories &avProjects()
    {
        if (!projectAdapter) {
            // The adapter takes its rights as callables, and all five answer yes here. What the
            // tests see then comes from the service's replies and not from the rights the client
            // would hold for the signed-in user.
            const auto yes = [] { return true; };
            // The scope is dereferenced while the adapter is built, so there must be one by now.
            // The tests check world.signedIn before they reach for a reader or a form.
            projectAdapter = std::make_unique<AvProjectManagementRepositories>(
                AvProjectManagementRights{yes, yes, yes, yes, yes}, *fixture.scope(), *fixture.registry,
                fixture.client.get());
        }
        // The reference points into projectAdapter and ends with it: after projectAdapter.reset()
        // call avProjects() again instead of keeping an earlier result.
        return *projectAdapter;
    }

    // Same pattern as avProjects(): built on first use, with every right granted, then kept in
    // laborAdapter. It serves both the report list and the report form of the av tenant, and it
    // too is tied to the scope it was built with.
    AvLaborAccountingRepositories &avLabor()
    {
        if (!laborAdapter) {
            // One callable serves for all three rights; it captures nothing, so copies of it can
            // outlive this function.
            const auto yes = [] { return true; };
            laborAdapter = std::make_unique<AvLaborAccountingRepositories>(
                yes, yes, yes, *fixture.scope(), *fixture.registry, fixture.client.get());
        }
        return *laborAdapter;
    }

    // Both domains are returned under the factory repository's type. Callers load pages, read
    // details and remove reports without knowing the tenant, and the row fields they read have the
    // same names in both.
    std::shared_ptr<DesktopLaborAccountingListRepository> laborReports()
    {
        // The av branch goes through the kept adapter; the factory branch below builds a
        // repository at each call over operations(), so it follows a change of session without a
        // reset.
        if (av) {
            return avLabor().reports();
        }
        return std::make_shared<DesktopLaborAccountingListRepository>(
            DesktopLaborAccountingListApi(operations()));
    }

    // Built on first use and kept in issueAdapter, with all three rights granted. The test that
    // signs in a second account and then returns to the administrator resets it together with
    // projectAdapter, so that the list is read under the current session.
    AvMaterialIssueRepositories &avMaterialIssues()
    {
        if (!issueAdapter) {
            const auto yes = [] { return true; };
            issueAdapter = std::make_unique<AvMaterialIssueRepositories>(
                yes, yes, yes, *fixture.scope(), *fixture.registry, fixture.client.get());
        }
        return *issueAdapter;
    }

    // The list of warehouse applications for the tenant, outbound and inbound alike: the factory's
    // warehouse-in record 6203 is looked up here too. Both branches give the same repository type,
    // so page loading and removal look alike to the callers.
    std::shared_ptr<DesktopMaterialIssueListRepository> materialIssues()
    {
        if (av) {
            return avMaterialIssues().issues();
        }
        return std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(operations()));
    }

    // The project list many tests use as their reference for amounts and states. For the av tenant
    // it hangs on the shared adapter, for the factory it is made anew over the current operations.
    std::shared_ptr<DesktopProjectListRepository> projectList()
    {
        if (av) {
            return avProjectListRepository(avProjects());
        }
        return std::make_shared<DesktopProjectListRepository>(DesktopProjectListApi(operations()));
    }

    // Invoice applications of the tenant. The av variant shares avProjects() with the project
    // list, so resetting projectAdapter renews both at once.
    std::shared_ptr<DesktopInvoiceApplyListRepository> invoiceApplications()
    {
        if (av) {
            return avInvoiceApplyListRepository(avProjects());
        }
        // The local variable has the name of the member function, and the name is already taken
        // inside its own initializer; the explicit this-> is what reaches the function.
        const ApiOperations operations = this->operations();
        // The list needs two operations, the raw read and the delete, and is handed just these.
        return std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(operations.rawGet, operations.del));
    }

    // The cost entry form's gateway of the domain, with every right.
    std::shared_ptr<ProjectCostEntryGateway> costEntryForm()
    {
        // The av form shares the adapter of the av lists and gets two further rights, both
        // granted. The factory form needs nothing but the client, so a new one is made at each
        // call.
        if (av) {
            const auto yes = [] { return true; };
            return std::make_shared<AvProjectCostEntryRepository>(avProjects(), yes, yes);
        }
        return std::make_shared<ProjectCostEntryRepository>(*fixture.client);
    }

    // The invoice application form of the domain as the shell makes it for a new application or for
    // editing a stored one.
    std::unique_ptr<DesktopInvoiceApplyController> invoiceForm(bool editing)
    {
        // The factory form is the same for a new and a stored application, so the editing flag
        // plays no part in this branch. It matters below, where the av transport is built with
        // different rights.
        if (!av) {
            return std::make_unique<DesktopInvoiceApplyController>(
                new InvoiceApplyController(std::make_shared<InvoiceApplyRepository>(*fixture.client)));
        }
        const auto yes = [] { return true; };
        // The session binds the requester, the tenant's scope and the registry. It is moved into
        // the transport, and since one branch of the conditional runs, it is moved once although
        // the text names the move twice.
        AvFormTransportSession session = AvFormTransportSession::over(
            std::make_shared<ApiClientAvFormRequester>(*fixture.client), *fixture.scope(), fixture.registry);
        // The rights follow the mode: for editing the first right answers no and the edit right
        // yes, for a new application the first right alone is given. A test that opened a form in
        // the wrong mode would therefore meet the client's own refusal instead of passing by
        // accident.
        auto transport =
            editing ? std::make_shared<AvProjectFormTransport>(
                          std::move(session), [] { return false; }, AvProjectFormTransport::RightCheck(yes))
                    : std::make_shared<AvProjectFormTransport>(std::move(session), yes);
        return std::make_unique<AvDesktopInvoiceApplyController>(
            std::make_shared<AvInvoiceApplyRepository>(std::move(transport), [] { return false; }));
    }

    // Cost entries of the tenant, shared with the helpers that enter an entry and then take its id
    // from the first row. Callers depend on both domains listing the newest entry first.
    std::shared_ptr<DesktopProjectCostEntryListRepository> costEntries()
    {
        if (av) {
            return avCostEntryListRepository(avProjects());
        }
        return std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(operations()));
    }

    // The labour form's gateway of the domain.
    std::shared_ptr<LaborGateway> laborForm()
    {
        // The av form takes two rights of its own beyond those of the adapter. Declared before the
        // branch, the callable is simply unused for the factory.
        const auto yes = [] { return true; };
        // The tests ask for another form when they want to read back what was saved: for the
        // factory that is a new repository, which cannot answer from anything the saving form
        // remembered.
        if (av) {
            return avLabor().form(yes, yes);
        }
        return std::make_shared<LaborRepository>(*fixture.client);
    }

    // Reads and writes the factory's stock: summary page, ledger page and the direct consumption
    // that a test uses to run the stock low. The API object is shared as const, so a repository
    // cannot change it.
    std::shared_ptr<InventoryRepository> factoryInventory() const
    {
        return std::make_shared<InventoryRepository>(std::make_shared<const InventoryApi>(operations()));
    }

    // Looks the material up in the first summary page. Nothing comes back both when the page fails
    // to load and when the material is not on it, so callers check the result before they
    // dereference it.
    std::optional<InventorySummaryVo> stockOf(const QString &materialId) const
    {
        InventorySummaryQuery query;
        // One page of 100 is searched and no further page is asked for. A demo stock with more
        // materials than that would need paging here.
        query.pageSize = 100;
        const auto page = awaitOutcome(factoryInventory()->loadSummaryPage(query));
        // A failed page is replaced by an empty list, so the loop runs zero times and the function
        // falls through to nullopt. The conditional yields a temporary list, which the range-for
        // keeps alive until the loop ends.
        for (const InventorySummaryVo &row : page.value ? page.value->items : QList<InventorySummaryVo>()) {
            if (row.materialId == materialId) {
                return row;
            }
        }
        return std::nullopt;
    }

    // The approval status the record's own list shows for it; the failure's text when the list
    // does not load, empty when the list lacks the record.
    QString listedApproveStatus(const QString &kind, const QString &id)
    {
        // The three lists name their id differently (reportId, costEntryId, issueId) but agree on
        // approveStatus. Taking the id as a pointer to member lets one lambda search all of them;
        // the page type is deduced from each call.
        const auto find = [&id](const auto &page, auto rowId) -> QString {
            if (!page.value) {
                // A failed load is returned as a text and not as an empty one. The empty text
                // means "not listed", and the tests accept it as proof of a deletion; the prefix
                // also puts the cause into the output of a failed QCOMPARE.
                return QStringLiteral("failed: ") + failureOf(page.error);
            }
            for (const auto &row : page.value->rows) {
                if (row.*rowId == id) {
                    return row.approveStatus;
                }
            }
            // The page loaded and no row has the id. Tests compare with this empty text after they
            // remove a record.
            return QString();
        };
        // Each branch asks for one page of 100 rows and searches only that page, which is enough
        // as long as a tenant's list stays within it.
        if (kind == QLatin1String("labor")) {
            DesktopLaborAccountingListQuery query;
            query.pageSize = 100;
            return find(awaitOutcome(laborReports()->loadPage(query)),
                        &DesktopLaborAccountingListRow::reportId);
        }
        if (kind == QLatin1String("cost")) {
            DesktopProjectCostEntryListQuery query;
            query.pageSize = 100;
            return find(awaitOutcome(costEntries()->loadPage(query)),
                        &DesktopProjectCostEntryListRow::costEntryId);
        }
        // Whatever is neither "labor" nor "cost" is looked up among the warehouse applications. A
        // new kind needs its own branch above, or it would be searched for here and reported as
        // not listed.
        DesktopMaterialIssueListQuery query;
        query.pageSize = 100;
        return find(awaitOutcome(materialIssues()->loadPage(query)), &DesktopMaterialIssueListRow::issueId);
    }

    // Empty until the matching accessor is first called. They are members of the derived struct
    // and so are destroyed before the base with its fixture, whose client the adapters hold by
    // pointer.
    std::unique_ptr<AvProjectManagementRepositories> projectAdapter;
    std::unique_ptr<AvMaterialIssueRepositories> issueAdapter;
    std::unique_ptr<AvLaborAccountingRepositories> laborAdapter;
};

// The attendance records a report may be made from, as 工人打卡记录 offers them for ticking.
WorkerManagementAttendanceQuery readyForReport()
{
    // The query serves as a probe in both directions: the rows it returns can go into a report,
    // and once a report holds them they no longer appear under "ready". The attendance tests run
    // the same query again to see whether records were linked.
    WorkerManagementAttendanceQuery query;
    query.pageSize = 50;
    // The status the tests filter by; a record that an accepted report has taken up is expected to
    // have left it.
    query.reportStatus = QStringLiteral("ready");
    return query;
}

// The ids of the labour list's reports.
QStringList laborReportIds(DemoFlowWorld &world)
{
    // Tests take this list before and after a save and remove the earlier ids from the later ones;
    // what is left is the new report. A page that fails to load gives an empty list, which such a
    // comparison then shows as a wrong number of added ids.
    DesktopLaborAccountingListQuery query;
    query.pageSize = 100;
    const auto page = awaitOutcome(world.laborReports()->loadPage(query));
    QStringList ids;
    // An empty list stands in for a page that did not load, so the loop needs no separate check.
    for (const DesktopLaborAccountingListRow &row :
         page.value ? page.value->rows : QList<DesktopLaborAccountingListRow>()) {
        ids.append(row.reportId);
    }
    return ids;
}

// A new report of one line on the form's first project, worked out under the rule the av form read.
// What the form page reads before the user picks anything: the four dictionaries it checks the
// choices against.
bool dictionariesLoaded(LaborGateway &form)
{
    // The four loads go one after another on the same form object and stop at the first that
    // fails. They must be made on the very form that saves later, as the choices are checked
    // against what that form has loaded.
    for (const QString &type :
         {QStringLiteral("erp_report_scene_type"), QStringLiteral("erp_price_work_type"),
          QStringLiteral("erp_employment_type"), QStringLiteral("erp_skill_level")}) {
        // Only the presence of a value counts here; what the dictionary contains is not looked at.
        // An empty dictionary would pass this step.
        if (!awaitOutcome(form.loadDict(type)).value) {
            return false;
        }
    }
    return true;
}

// Fills the form in the order the page does: the calculation rule for av, the dictionaries, then
// the projects. If one of them cannot be had the result is nullopt, and the caller stops before it
// sends anything. The report is returned unsent; the test submits it through the same form.
std::optional<LaborReportSubmitBo> newLaborReport(LaborGateway &form)
{
    LaborReportSubmitBo report;
    // The cast tells the two domains apart by the form itself. The av report carries the rule it
    // was worked out under and needs it read first; for the factory form the cast gives null and
    // the report goes out without one.
    if (auto *avForm = dynamic_cast<AvLaborAccountingFormRepository *>(&form)) {
        const auto rule = awaitOutcome(avForm->loadCurrentRule());
        if (!rule.value) {
            return std::nullopt;
        }
        report.calculationRule = rule.value;
    }
    if (!dictionariesLoaded(form)) {
        return std::nullopt;
    }
    const auto options = awaitOutcome(form.loadProjectOptions());
    // No projects at all is treated like a failed load, since front() below needs at least one.
    if (!options.value || options.value->isEmpty()) {
        return std::nullopt;
    }
    // A reference into the loaded options, valid while the local options object lives. Taking the
    // first project keeps the test free of a fixed project id.
    const LaborProjectOptionVo &project = options.value->front();
    report.projectId = project.projectId;
    report.projectNameSnapshot = project.projectName;
    // The zeros and colons are no format letters, so they are copied as they stand: the result is
    // today's date followed by midnight.
    report.reportDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    report.sceneType = QStringLiteral("site_install");
    LaborReportItemBo item;
    item.userName = QStringLiteral("王磊");
    item.workType = QStringLiteral("welder");
    item.employmentType = QStringLiteral("daily");
    item.skillLevel = QStringLiteral("middle");
    // Quantities and the normal price go as texts with two decimals, the two overtime values below
    // as JSON numbers, matching the types of the fields.
    item.normalShiftCount = QStringLiteral("1.00");
    item.overtimeHours = QStringLiteral("2.00");
    item.normalUnitPrice = QStringLiteral("350.00");
    // Two overtime hours are 120 minutes; against an overtime shift of 360 minutes, the length the
    // factory's attendance preview reports, that is 120 / 360, rounded to 0.33. With one normal
    // shift at 350.00 the line comes to 1.33 × 350.00 = 465.50.
    item.overtimeShiftCount = Json(0.33);
    item.overtimeUnitPrice = Json(350.0);
    report.items = {item};
    return report;
}

// A cost entry of the form's first project and type, paid in cash, through the form's gateway of the
// domain; its id once the list shows it.
QString enterCost(DemoFlowWorld &world, bool onCredit = false)
{
    // One form object does the whole entry: it loads the types and projects, then the suppliers if
    // the entry is on credit, then creates. An empty text comes back when any of these steps
    // fails, so callers need a single check on the id.
    const std::shared_ptr<ProjectCostEntryGateway> form = world.costEntryForm();
    const auto types = awaitOutcome(form->loadCostTypes(CostEntryType::projectPayment));
    const auto projects = awaitOutcome(form->loadProjects());
    // Both lists are needed non-empty, since the first type and the first project are used.
    // Testing the value before isEmpty() keeps a failed load from being dereferenced.
    if (!types.value || types.value->isEmpty() || !projects.value || projects.value->isEmpty()) {
        return QString();
    }
    const CostEntryProjectOption &project = projects.value->front();
    ProjectCostEntrySubmitBo entry;
    entry.costType = types.value->front().id;
    // Two tests count on this amount: the credit entry's expected debt and the operation log's
    // record of the sent parameters both look for 1280.50. Change it in all three places.
    entry.costAmount = QStringLiteral("1280.50");
    entry.costDate = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    // Cash is the default for an entry; the credit branch further down replaces the method and the
    // payee together.
    entry.paymentMethod = CostPaymentMethod::cash;
    entry.payeeName = QStringLiteral("王磊");
    entry.projectId = project.id;
    // As the forms send it: the av form names the chosen project's snapshot, the factory form sends a
    // new entry's project id alone and the service records the rest.
    if (world.av) {
        entry.projectNo = project.projectNo;
        entry.projectNameSnapshot = project.projectName;
        entry.clientNameSnapshot = project.clientName;
        entry.clientPrincipalSnapshot = project.clientPrincipal;
        entry.projectManagerNameSnapshot = project.projectManagerName;
    }
    if (onCredit) {
        // Bought on credit from the first supplier the form offers.
        const auto suppliers = awaitOutcome(form->loadSuppliers(QString()));
        // Without a supplier a credit entry cannot be made up, so the helper gives up before it
        // creates anything.
        if (!suppliers.value || suppliers.value->isEmpty()) {
            return QString();
        }
        const CostEntrySupplierOption &supplier = suppliers.value->front();
        entry.paymentMethod = CostPaymentMethod::credit;
        entry.supplierId = supplier.id;
        entry.supplierName = supplier.partnerName;
        // For a purchase on credit the supplier is also the payee, so the name set for the cash
        // case is overwritten and the supplier's bank details go along.
        entry.payeeName = supplier.partnerName;
        entry.bankName = supplier.bankName;
        entry.bankAccount = supplier.bankAccount;
    }
    // The helper does not take the id from the reply to create; it looks for the record in the
    // list afterwards, as a user would see it.
    if (awaitOutcome(form->create(entry)).error) {
        return QString();
    }
    DesktopProjectCostEntryListQuery query;
    // One row is enough because the newest entry is expected on top. That makes the helper depend
    // on the list's order: with another sort the id of some other entry would be returned.
    query.pageSize = 1;
    const auto page = awaitOutcome(world.costEntries()->loadPage(query));
    // An empty list and a failed page both end as an empty id, which the callers' QVERIFY catches.
    return page.value && !page.value->rows.isEmpty() ? page.value->rows.front().costEntryId : QString();
}

// The stored entry opened for edit with a new amount, saved, and the amount it then opens with.
QString editCost(DemoFlowWorld &world, const QString &id, const QString &amount)
{
    // Loads, changes and saves through one form, then loads again. The answer is the amount the
    // service kept or a "failed: " text, so a caller can compare it directly with the amount it
    // asked for.
    const std::shared_ptr<ProjectCostEntryGateway> form = world.costEntryForm();
    auto stored = awaitOutcome(form->loadForEdit(id));
    if (!stored.value) {
        return QStringLiteral("failed: ") + failureOf(stored.error);
    }
    // The stored entry is copied whole and one field is changed. Everything else goes back as it
    // came, so the save cannot fail for a field the test forgot to fill.
    ProjectCostEntrySubmitBo entry = *stored.value;
    entry.costAmount = amount;
    const auto saved = awaitOutcome(form->update(entry));
    if (saved.error) {
        return QStringLiteral("failed: ") + failureOf(saved.error);
    }
    // Reading again is the point of the helper: the local copy already has the new amount, and
    // only a second load shows whether the service took it.
    const auto again = awaitOutcome(form->loadForEdit(id));
    return again.value ? again.value->costAmount : QStringLiteral("failed: ") + failureOf(again.error);
}

// Handed to the av warehouse-out form as its callback for materials below their safety stock. It
// completes at once with true, so a submit is not left waiting for an answer nobody gives in a
// test.
QCoro::Task<bool> goOnBelowSafetyStock(QList<MaterialStockPreviewItemVo>)
{
    co_return true;
}

// The warehouse-out form of the domain as its tab opens it, for a new application or a stored one.
struct WarehouseOutForm
{
    // With no id the form is opened for a new application, with an id for the stored one. After
    // the constructor exactly one pair of backing objects exists: av for the av tenant, or factory
    // and user for the factory; controller is set in both cases and is what the tests talk to.
    WarehouseOutForm(DemoFlowWorld &world, std::optional<QString> editId)
    {
        if (world.av) {
            const auto yes = [] { return true; };
            const auto none = [] { return false; };
            // Read before editId is moved from in the call below. Function arguments are evaluated
            // in no fixed order, so asking editId there could look at an optional that has already
            // been moved.
            const bool editing = editId.has_value();
            // The first right is for creating, the second for editing, and just one of them is
            // granted. The registry and scope come from the world, so the world must outlive the
            // form.
            av = AvMaterialIssueForm::create(
                editing ? none : yes, editing ? yes : none,
                std::make_shared<ApiClientAvFormRequester>(*world.fixture.client), &goOnBelowSafetyStock,
                std::move(editId), *world.fixture.scope(), *world.fixture.registry);
            // The desktop controller gets plain pointers to the controller and user of the av
            // form. The av member keeps that form alive for as long as the desktop controller uses
            // them.
            controller =
                std::make_unique<DesktopWarehouseOutController>(&av->controller(), &av->user(), true);
            // The av form is complete here; factory and user stay null, and nothing below may run
            // for this tenant.
            return;
        }
        const ApiOperations operations = world.operations();
        // Material applications and project options share one copy of the operations, so both
        // speak for the session that was current when the form was opened.
        factory = std::make_unique<WarehouseInController>(
            std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
            std::make_shared<ProjectOptionSource>(operations));
        user = std::make_unique<UserWarehouseProfileLoader>(nullptr, world.fixture.client.get());
        // The raw pointers lend the two objects to the desktop controller; this struct keeps
        // owning them.
        controller = std::make_unique<DesktopWarehouseOutController>(factory.get(), user.get());
    }
    ~WarehouseOutForm()
    {
        // The desktop controller is shut down first because it works on the controller and user
        // inside the av form; disposing those first would leave it with objects already shut down.
        controller->dispose();
        if (av) {
            av->dispose();
        }
    }
    // A copy would dispose the same objects twice, and the destructor runs dispose for each
    // instance. The helpers therefore create the form in place and let the scope end it.
    Q_DISABLE_COPY_MOVE(WarehouseOutForm)

    // The draft of one line of the material to the form's first project; none when the form did not
    // load or lacks the material.
    std::optional<DesktopWarehouseDraft> draft(const QString &materialId, const QString &quantity,
                                               const std::optional<MaterialIssueBo> &original)
    {
        // The controller knows its projects and materials only after initialize(), so it has to be
        // awaited before either list is read. An empty project list ends the draft as well, since
        // first() needs an element.
        if (!awaitOutcome(controller->initialize()).done || controller->projects().isEmpty()) {
            return std::nullopt;
        }
        DesktopWarehouseProject project = controller->projects().first();
        // An edit stays on the project the application was stored with. If that project is not
        // among those offered, the first one remains chosen from the line above.
        if (original) {
            for (const DesktopWarehouseProject &each : controller->projects()) {
                if (each.projectId == original->projectId) {
                    project = each;
                }
            }
        }
        // The line is built from the material as the controller offers it, not from the id alone,
        // so stock and unit come along from the service's own data.
        for (const DesktopOutboundMaterial &material : controller->materials()) {
            if (material.materialId == materialId) {
                // A draft of one line. Passing the original makes it an edit of that application,
                // nullopt a new one; the quantity text is turned into a Decimal here, so callers
                // write plain "2" or "3".
                return controller->buildDraft({{material, Decimal::fromText(quantity), std::nullopt}},
                                              original, project, QString());
            }
        }
        // The material is not offered by this form. Callers report that as a form that did not
        // load, without submitting.
        return std::nullopt;
    }

    // The order of these members matters: they are destroyed from the last to the first, so
    // controller goes before the objects its raw pointers refer to. Add new backing objects above
    // controller.
    std::shared_ptr<AvMaterialIssueForm> av;
    std::unique_ptr<WarehouseInController> factory;
    std::unique_ptr<UserWarehouseProfileLoader> user;
    std::unique_ptr<DesktopWarehouseOutController> controller;
};

// The stocked material each tenant issues from.
QString issuedMaterial(const DemoFlowWorld &world)
{
    // Used by both issueMaterial and editIssue, so an edit finds the line's material again. An id
    // that the tenant's form does not offer makes draft() return nothing.
    return world.av ? QStringLiteral("16001") : QStringLiteral("15002");
}

// A warehouse-out of 2 of the tenant's stocked material to the form's first project through the form's
// own pre-check; its id once the list shows it.
QString issueMaterial(DemoFlowWorld &world)
{
    // The form lives until the function returns, so the list below is read while it is still open.
    // An empty text is returned if the draft, the submit or the list fails.
    WarehouseOutForm form(world, std::nullopt);
    const std::optional<DesktopWarehouseDraft> draft =
        form.draft(issuedMaterial(world), QStringLiteral("2"), {});
    if (!draft) {
        return QString();
    }
    const auto saved = awaitOutcome(form.controller->submit(*draft));
    // A reply can arrive and still say no: without value the call failed, with success false the
    // service or the pre-check refused. Both end the helper.
    if (!saved.value || !saved.value->success) {
        return QString();
    }
    DesktopMaterialIssueListQuery query;
    // The newest application is taken from the top of the list, as enterCost does for cost
    // entries.
    query.pageSize = 1;
    const auto page = awaitOutcome(world.materialIssues()->loadPage(query));
    return page.value && !page.value->rows.isEmpty() ? page.value->rows.front().issueId : QString();
}

// The stored application opened for edit with a new quantity on its line, saved, and the quantity it
// then opens with.
QString editIssue(DemoFlowWorld &world, const QString &id, const QString &quantity)
{
    // Declared outside the block so that the first form can end before the second one opens; the
    // stored application must be held while the draft is made from it.
    std::optional<MaterialIssueBo> original;
    {
        // The braces close the editing form, with its dispose(), before the application is read
        // again. The quantity returned at the end then comes from a form that never saw the edit.
        WarehouseOutForm form(world, id);
        const auto stored = awaitOutcome(form.controller->loadForEdit(id));
        if (!stored.value) {
            return QStringLiteral("failed: ") + failureOf(stored.error);
        }
        // The draft needs the stored application: from it come the project to keep and the
        // identity of the record being changed.
        original = *stored.value;
        const std::optional<DesktopWarehouseDraft> draft =
            form.draft(issuedMaterial(world), quantity, original);
        if (!draft) {
            return QStringLiteral("failed: the form did not load");
        }
        const auto saved = awaitOutcome(form.controller->update(*draft));
        // Two kinds of failure are told apart for the report: a refusal with the service's message
        // and a call that failed altogether.
        if (!saved.value || !saved.value->success) {
            return QStringLiteral("failed: ") + (saved.value ? saved.value->message : failureOf(saved.error));
        }
    }
    WarehouseOutForm form(world, id);
    const auto again = awaitOutcome(form.controller->loadForEdit(id));
    // The application was made with one line, so one line must come back. A save that added the
    // edited line beside the old one would give two and be caught here.
    if (!again.value || again.value->items.size() != 1) {
        return QStringLiteral("failed: ") + failureOf(again.error);
    }
    // The stored quantity is brought to the form in which quantities are displayed, so that it
    // compares equal to the typed "3" whatever number of decimals it was kept with.
    return NumberRule::displayQuantity(again.value->items.front().quantity.toString());
}

// The status the invoice list shows for the application, empty when the list lacks it.
// A value of a reply as text, whether the service sent a text or a number.
QString jsonText(const Json &value)
{
    // Ids and amounts can be compared regardless of how they were sent: the text "6901" and the
    // number 6901 both give 6901. JSON null becomes the four letters null, not an empty text, and
    // a missing key read with a Json() default ends up the same way; callers that can meet it test
    // for it.
    return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// Searches the first 100 applications. A failed page and a missing application both give nullopt,
// and the two readers below turn either into an empty text.
std::optional<DesktopInvoiceApplyListRow> listedInvoice(DemoFlowWorld &world, const QString &id)
{
    DesktopInvoiceApplyListQuery query;
    query.pageSize = 100;
    const auto page = awaitOutcome(world.invoiceApplications()->loadPage(query));
    if (page.value) {
        for (const DesktopInvoiceApplyListRow &row : page.value->rows) {
            if (row.invoiceApplyId == id) {
                return row;
            }
        }
    }
    return std::nullopt;
}

QString listedInvoiceStatus(DemoFlowWorld &world, const QString &id)
{
    const std::optional<DesktopInvoiceApplyListRow> row = listedInvoice(world, id);
    return row ? row->approveStatus : QString();
}

// The amount text of the application as 发票申请 lists it; empty when it is not listed.
QString listedInvoiceAmount(DemoFlowWorld &world, const QString &id)
{
    const std::optional<DesktopInvoiceApplyListRow> row = listedInvoice(world, id);
    return row ? row->invoiceAmount : QString();
}

// A sign-in of the account as the sign-in page makes it, the captcha answered; its tokens, none when
// refused.
std::optional<LoginResultModel> signInTo(DemoTenantWorld &world, const QString &account,
                                         const QString &password)
{
    // Gets tokens without touching the world's own session. To act as the account, a caller still
    // has to hand the access token to fixture.signIn; the tests that merely check whether a
    // password works leave the session as it is.
    AuthApi auth(AuthApiOperations::of(*world.fixture.client));
    const auto captcha = awaitOutcome(auth.getCaptcha());
    if (!captcha.value) {
        return std::nullopt;
    }
    // The answer is taken from the demo service itself under the uuid of the captcha just fetched,
    // in place of a person reading the picture. The same uuid goes into the login below, because
    // the service checks the answer of that one captcha.
    const std::string answer =
        world.demo.auth->captchaAnswer(captcha.value->uuid.toStdString()).value_or(std::string());
    // Only the value is passed on: a refused sign-in and a failed call both come back as nullopt.
    return awaitOutcome(auth.login(QString::fromStdString(answer), password, account, captcha.value->uuid))
        .value;
}

// A user the signed-in administrator adds in 用户管理 with one role and a password; its id as the
// user list gives it, empty when it was not saved.
QString addTenantUser(DemoTenantWorld &world, const QString &userName, const QString &nickName,
                      const QString &password, const QString &roleId)
{
    // The access API asks its rights per kind of record and action. All are granted here, so a
    // refusal in a test is the service's.
    const auto yes = [](SystemAccessKind, SystemAccessAction) { return true; };
    // Built over the current client and scope, so the user is created in the tenant of whoever is
    // signed in; the callers use it while the administrator's session is active.
    const DesktopSystemAccessApi access =
        DesktopSystemAccessApi::scoped(*world.fixture.client, *world.fixture.scope(), yes);
    SystemUserForm form({}, {}, userName, nickName, password);
    // One role decides what the new user may do. Role "2" is the project manager's, and the tests
    // that widen a role change that same role.
    form.roleIds = {roleId};
    const auto saved = awaitOutcome(access.saveUser(form, QString()));
    if (!saved.done || saved.error) {
        return QString();
    }
    // The save gives no id the helper uses, so the user is looked up by name in a page of ten.
    const auto listed = awaitOutcome(access.list(
        SystemAccessKind::users, SystemAccessQuery(1, 10, {{QStringLiteral("userName"), userName}})));
    for (const SystemAccessRecordPtr &record :
         listed.value ? listed.value->rows : QList<SystemAccessRecordPtr>()) {
        // The exact comparison picks the right user even if the filter also lets through names
        // that merely contain the text.
        if (record->text("userName") == userName) {
            return record->id();
        }
    }
    return QString();
}

// The world's client signed in as a user added with the role: its session, not the demo account's.
bool signInAsAddedUser(DemoTenantWorld &world, const QString &userName, const QString &nickName,
                       const QString &roleId)
{
    // All users added through this helper share the password, which is why the messages test can
    // sign such a user in again later. A change here has to be repeated there.
    const QString password = QStringLiteral("Clerk@2026");
    const QString userId = addTenantUser(world, userName, nickName, password, roleId);
    const std::optional<LoginResultModel> tokens = signInTo(world, userName, password);
    return !userId.isEmpty() && tokens &&
           world.fixture.signIn(tokens->accessToken,
                                world.av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory,
                                userId);
}

} // namespace

// The demo as one world per tenant, checked as a user works through it: an approval settles the
// record its module keeps (and an approved warehouse-out draws the stock down), a saved labour report
// opens again, a report made from attendance is one of the labour list's, each tenant has one labour
// rule, and a roster restriction keeps the worker's remark.
class TestDemoWorldFlows final : public QObject
{
    Q_OBJECT

private slots:
    // A slot with a _data twin runs once per row of that table, mostly a factory row and an av
    // row; a slot without one builds its world for a fixed tenant. Since each run makes its own
    // world, a slot may approve, delete or publish seeded records without disturbing the next.
    void aNewRecordIsAmongMyApplications_data();
    void aNewRecordIsAmongMyApplications();
    void anApprovalSettlesTheRecordItsModuleKeeps_data();
    void anApprovalSettlesTheRecordItsModuleKeeps();
    void aResubmittedRecordIsInApprovalAgain_data();
    void aResubmittedRecordIsInApprovalAgain();
    void anApprovedWarehouseOutDrawsTheStockDown_data();
    void anApprovedWarehouseOutDrawsTheStockDown();
    void everyApprovedApplicationTellsItsApproval_data();
    void everyApprovedApplicationTellsItsApproval();
    void aSavedLaborReportOpensAgain_data();
    void aSavedLaborReportOpensAgain();
    void aReportFromAttendanceIsOneOfTheLaborList();
    void aReportFromAttendanceRefusesFiguresItCannotRead_data();
    void aReportFromAttendanceRefusesFiguresItCannotRead();
    void attendanceNamesASiteOfItsProject();
    void attendanceTimesAgreeWithTheirHours_data();
    void attendanceTimesAgreeWithTheirHours();
    void warningsTellTheWorldsFigures_data();
    void warningsTellTheWorldsFigures();
    void aPublishedNoticeReachesTheMessages_data();
    void aPublishedNoticeReachesTheMessages();
    void theCaptchaFollowsTheTenantsParameter_data();
    void theCaptchaFollowsTheTenantsParameter();
    void invoiceNoticesTellTheInvoices();
    void anAdmittedWorkersPriceIsMoney();
    void noRegistrationIsStillToCome_data();
    void noRegistrationIsStillToCome();
    void noClockInIsStillToCome_data();
    void noClockInIsStillToCome();
    void theRegistrationNoticeNamesAWaitingWorker_data();
    void theRegistrationNoticeNamesAWaitingWorker();
    void eachTenantHasOneLaborRule_data();
    void eachTenantHasOneLaborRule();
    void overlappingRulePeriodsAreRefused_data();
    void overlappingRulePeriodsAreRefused();
    void aRestrictionKeepsTheWorkersRemark_data();
    void aRestrictionKeepsTheWorkersRemark();
    void theAvRankingNamesTheListedClients();
    void anInvoiceApplicationRunsItsWholeFlow_data();
    void anInvoiceApplicationRunsItsWholeFlow();
    void signInsAreInTheTenantsLoginLog_data();
    void signInsAreInTheTenantsLoginLog();
    void aUserAddedSignsInWithItsRolesMenu_data();
    void aUserAddedSignsInWithItsRolesMenu();
    void payablesAreTheWorldsRecords_data();
    void payablesAreTheWorldsRecords();
    void settlementFiguresAreTheProjectsRecords_data();
    void settlementFiguresAreTheProjectsRecords();
    void theProjectListAgreesWithTheSettlement_data();
    void theProjectListAgreesWithTheSettlement();
    void anApprovedSettlementSettlesItsProject_data();
    void anApprovedSettlementSettlesItsProject();
    void invoicesStayWithinTheirProjects_data();
    void invoicesStayWithinTheirProjects();
    void projectInvoiceStatesAreTheirApprovedInvoices_data();
    void projectInvoiceStatesAreTheirApprovedInvoices();
    void theDashboardSumsTheInvoicesAndReceipts_data();
    void theDashboardSumsTheInvoicesAndReceipts();
    void theOffsetBoardIsTheTenantsWorld();
    void writesAreInTheTenantsOperationLog_data();
    void writesAreInTheTenantsOperationLog();
    void anAddedUsersRecordIsItsOwn_data();
    void anAddedUsersRecordIsItsOwn();
    void pagesCarryTheWriteRightsTheyAskFor_data();
    void pagesCarryTheWriteRightsTheyAskFor();
    void anAddedUsersMessagesAndTasksAreItsOwn_data();
    void anAddedUsersMessagesAndTasksAreItsOwn();
};

// Two kinds of record in two tenants. The title is how the approval card of that kind begins;
// edited is the value written in the later edit, an amount for a cost entry and a quantity for a
// warehouse-out.
void TestDemoWorldFlows::aNewRecordIsAmongMyApplications_data()
{
    QTest::addColumn<bool>("av");
    // "cost" or "material".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    // Compared as text with what the edit helpers return, so it must be written as the service or
    // the display form gives it: "1300.00" for money, "3" for a quantity. Both differ from what
    // was first entered, 1280.50 and 2.
    QTest::addColumn<QString>("edited");
    QTest::newRow("factory cost entry") << false << "cost"
                                        << "成本录入-"
                                        << "1300.00";
    QTest::newRow("factory warehouse-out") << false << "material"
                                           << "出库申请-"
                                           << "3";
    QTest::newRow("av cost entry") << true << "cost"
                                   << "成本录入-"
                                   << "1300.00";
    QTest::newRow("av warehouse-out") << true << "material"
                                      << "出库申请-"
                                      << "3";
}

// A new record is listed in approval and is the user's newest application (我发起的), made now;
// withdrawn there, its list shows it not submitted, it opens for edit with what was stored and keeps
// the edit, and it can be deleted.
void TestDemoWorldFlows::aNewRecordIsAmongMyApplications()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    QFETCH(QString, title);
    QFETCH(QString, edited);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const bool cost = kind == QLatin1String("cost");
    // The list tells start times in whole seconds, so a flow started at 10.9 s reads 10 and would
    // seem older than a moment taken at 10.5 s. Two seconds of slack absorb that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QString id = cost ? enterCost(world) : issueMaterial(world);
    QVERIFY(!id.isEmpty());
    const QString listed = world.listedApproveStatus(kind, id);
    // The modules name the waiting state differently: in the factory a labour report reads
    // "approving" and a warehouse application "pending". Either counts as in approval.
    QVERIFY2(listed == QLatin1String("approving") || listed == QLatin1String("pending"), qPrintable(listed));

    const auto mine = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureOf(mine.error)));
    // The user's applications are expected newest first, so the one just made is on top. The
    // reference stays valid because mine is kept to the end of the test.
    const ApprovalTask &newest = mine.value->items.front();
    QCOMPARE(newest.businessId, std::optional<QString>(id));
    QVERIFY2(newest.cardTitle && newest.cardTitle->startsWith(title),
             qPrintable(newest.cardTitle.value_or(QString())));
    if (cost) {
        // The entry names its project in the list and in its approval, in both domains.
        const auto projects = awaitOutcome(world.costEntryForm()->loadProjects());
        QVERIFY(projects.value && !projects.value->isEmpty());
        const QString projectName = projects.value->front().projectName;
        DesktopProjectCostEntryListQuery query;
        query.pageSize = 1;
        const auto page = awaitOutcome(world.costEntries()->loadPage(query));
        QVERIFY(page.value && !page.value->rows.isEmpty());
        QCOMPARE(page.value->rows.front().projectNameSnapshot, projectName);
        // Beyond the beginning checked above, the whole title is fixed for a cost entry: the
        // prefix followed by the project's name and nothing more.
        QCOMPARE(newest.cardTitle.value_or(QString()), title + projectName);
    }
    QCOMPARE(newest.flowStatus, std::optional<QString>(QStringLiteral("waiting")));
    const QDateTime started =
        QDateTime::fromString(newest.startTime.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A missing start time becomes an empty text, which parses to an invalid moment and fails here
    // rather than in the comparison.
    QVERIFY2(started.isValid() && started >= before, qPrintable(newest.startTime.value_or(QString())));

    // The withdrawal is addressed by the record's id, not by that of the approval task. It has to
    // come before the edit and the delete below, which need a record that is no longer in
    // approval.
    QVERIFY(!awaitOutcome(world.todo().cancelProcessApply(id)).error);
    QCOMPARE(world.listedApproveStatus(kind, id), QStringLiteral("not_submitted"));
    // Started and withdrawn within moments: its history says so, the node it waited at closed.
    const auto history = awaitOutcome(world.todo().getFlowHistory(id));
    QVERIFY2(history.value, qPrintable(failureOf(history.error)));
    // flowHistoryFault describes what is wrong with a history and is empty for a sound one; it is
    // called again for the message of a failure. The second argument is the way this flow is
    // expected to have ended.
    QVERIFY2(flowHistoryFault(*history.value, QStringLiteral("cancel")).isEmpty(),
             qPrintable(flowHistoryFault(*history.value, QStringLiteral("cancel"))));
    // The last entry is the node the flow was waiting at. Withdrawn before anyone decided, it
    // reads "skip".
    const FlowHistoryVo &waited = history.value->list.back();
    QCOMPARE(waited.flowStatus, QStringLiteral("skip"));
    // The flow lasted moments, so its duration must end in the unit for seconds. A duration
    // counted from some fixed seeded time would end in a longer unit.
    QVERIFY2(waited.runDuration.value_or(QString()).endsWith(QStringLiteral("秒")),
             qPrintable(waited.runDuration.value_or(QString())));
    // Both helpers answer with the value the record opens with after the save, or with a "failed:
    // " text, so one comparison covers loading, saving and reading again.
    QCOMPARE(cost ? editCost(world, id, edited) : editIssue(world, id, edited), edited);
    const auto removed = cost ? awaitOutcome(world.costEntries()->remove(id))
                              : awaitOutcome(world.materialIssues()->remove(id));
    QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
    // The empty text means the list loaded and lacks the record. A list that failed to load
    // answers with "failed: " and cannot pass for a deletion.
    QCOMPARE(world.listedApproveStatus(kind, id), QString());
}

// Each row names a seeded record that waits for the demo user: the id under which its module lists
// it and the id of its approval task. The two must belong together, as the test completes the task
// and then looks at the record.
void TestDemoWorldFlows::anApprovalSettlesTheRecordItsModuleKeeps_data()
{
    QTest::addColumn<bool>("av");
    // "material", "labor" or "cost".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("taskId");
    QTest::newRow("factory warehouse-out") << false << "material"
                                           << "6201"
                                           << "1861100000000006201";
    QTest::newRow("factory labour report") << false << "labor"
                                           << "6803"
                                           << "1861100000000006803";
    QTest::newRow("av labour report") << true << "labor"
                                      << "8702"
                                      << "286110000008702";
    QTest::newRow("av cost entry") << true << "cost"
                                   << "8201"
                                   << "286110000008201";
}

// Approving a task in 我的待办: the record's own list shows it approved afterwards, and the task is
// done.
void TestDemoWorldFlows::anApprovalSettlesTheRecordItsModuleKeeps()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, taskId);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const QString before = world.listedApproveStatus(kind, id);
    // Makes sure the record really waits; one that was approved from the start would let the check
    // after the approval pass without the approval having done anything.
    QVERIFY2(before == QLatin1String("approving") || before == QLatin1String("pending"), qPrintable(before));
    const auto approved = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    // The task and the record live in different modules. This is where the test sees that
    // completing the one has changed the other.
    QCOMPARE(world.listedApproveStatus(kind, id), QStringLiteral("approved"));
    // Completing the same task a second time must be refused. Otherwise a repeated click could
    // settle a record twice, for instance draw stock a second time.
    const auto again = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
    QVERIFY(again.error);
}

void TestDemoWorldFlows::aResubmittedRecordIsInApprovalAgain_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("taskId");
    // The state a sent record returns to depends on its module, so the row gives the exact word
    // here instead of accepting either.
    QTest::addColumn<QString>("inApproval");
    QTest::newRow("factory labour report") << "labor"
                                           << "6802"
                                           << "1861100000000006802"
                                           << "approving";
    QTest::newRow("factory warehouse-in") << "material"
                                          << "6203"
                                          << "1861100000000006203"
                                          << "pending";
}

// A returned application sent again from 我发起的 is in approval again in its own list.
void TestDemoWorldFlows::aResubmittedRecordIsInApprovalAgain()
{
    QFETCH(QString, kind);
    QFETCH(QString, id);
    QFETCH(QString, taskId);
    QFETCH(QString, inApproval);
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    // The seeded record must stand as returned before it can be sent again; this also proves that
    // id and list fit together.
    QCOMPARE(world.listedApproveStatus(kind, id), QStringLiteral("rejected"));
    // Resubmitting takes the id of the task, unlike the withdrawal, which takes the record's id.
    const auto resubmitted = awaitOutcome(world.todo().resubmitTask(taskId));
    QVERIFY2(resubmitted.done && !resubmitted.error, qPrintable(failureOf(resubmitted.error)));
    QCOMPARE(world.listedApproveStatus(kind, id), inApproval);
}

void TestDemoWorldFlows::anApprovedWarehouseOutDrawsTheStockDown_data()
{
    // The second row first takes 300 m of angle steel from the 360 held. The 60 left are fewer
    // than the 120 the application needs, so its approval has to be refused.
    QTest::addColumn<QString>("consumedFirst");
    QTest::addColumn<bool>("approves");
    // 6201 issues 120 m of angle steel (360 held) and 300 anchor bolts (1500 held).
    QTest::newRow("within the stock") << "0" << true;
    QTest::newRow("beyond the stock") << "300" << false;
}

// The factory's warehouse-out waiting for the user: approved, it draws its lines from the stock the
// pre-check and 库存管理 read, and the ledger records the issue; beyond the stock it is refused as the
// service refuses it and nothing moves.
void TestDemoWorldFlows::anApprovedWarehouseOutDrawsTheStockDown()
{
    QFETCH(QString, consumedFirst);
    QFETCH(bool, approves);
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    // Not const, because it is read again after the extra consumption. The bolts are not touched
    // by that and keep their first reading.
    std::optional<InventorySummaryVo> steel = world.stockOf(QStringLiteral("15010"));
    const std::optional<InventorySummaryVo> bolts = world.stockOf(QStringLiteral("15011"));
    QVERIFY(steel && bolts);
    // Fixes the starting stock on which the figures further down rest: without it a change of the
    // seeded stock would show up as a wrong result of the approval.
    QCOMPARE(steel->currentStock.toFixed(2), QStringLiteral("360.00"));
    if (consumedFirst != QLatin1String("0")) {
        // Draws the stock down as the inventory page would, with name, unit and price copied from
        // the summary row so that the entry fits the material.
        InventoryConsumeSubmitBo bo;
        bo.materialId = steel->materialId;
        bo.materialName = steel->materialName;
        bo.unitName = steel->unitName;
        bo.operationType = QStringLiteral("outbound");
        bo.quantity = Decimal::fromText(consumedFirst);
        bo.unitPrice = steel->unitPrice;
        // The total is derived from the quantity set two lines above, so quantity and price must
        // be filled in first.
        bo.totalAmount = bo.quantity * bo.unitPrice;
        QVERIFY(!awaitOutcome(world.factoryInventory()->submit(bo)).error);
        // The comparison after the refusal needs the stock as it is now, 60, not the 360 read at
        // the beginning.
        steel = world.stockOf(QStringLiteral("15010"));
    }
    const auto approved =
        awaitOutcome(world.todo().completeApprovalTask(QStringLiteral("1861100000000006201"), {}));
    // The outcome of the same approval call is judged by the row: refused for lack of stock, or
    // done with the stock moved.
    if (!approves) {
        QVERIFY(approved.error);
        QVERIFY2(failureOf(approved.error).contains(QStringLiteral("库存不足")),
                 qPrintable(failureOf(approved.error)));
        QCOMPARE(world.stockOf(QStringLiteral("15010"))->currentStock, steel->currentStock);
        // There are enough bolts, 1500 for the 300 wanted, and still none may have moved. The
        // application is drawn whole or not at all, so a shortage in one line must leave the other
        // line's material untouched.
        QCOMPARE(world.stockOf(QStringLiteral("15011"))->currentStock, bolts->currentStock);
        // A refused approval leaves the application waiting, so it can be approved once there is
        // stock again.
        QCOMPARE(world.listedApproveStatus(QStringLiteral("material"), QStringLiteral("6201")),
                 QStringLiteral("pending"));
        return;
    }
    QVERIFY2(!approved.error, qPrintable(failureOf(approved.error)));
    // The steel goes from 360 to 240, less the 120 issued, and the bolts below from 1500 to 1200,
    // less 300.
    QCOMPARE(world.stockOf(QStringLiteral("15010"))->currentStock.toFixed(2), QStringLiteral("240.00"));
    QCOMPARE(world.stockOf(QStringLiteral("15011"))->currentStock.toFixed(2), QStringLiteral("1200.00"));
    InventoryLedgerQuery query;
    query.pageSize = 20;
    const auto ledger = awaitOutcome(world.factoryInventory()->loadLedgerPage(query));
    // At least the two lines of the issue must be there, since the first two rows are examined
    // next.
    QVERIFY2(ledger.value && ledger.value->items.size() >= 2, qPrintable(failureOf(ledger.error)));
    QStringList issued;
    // The application has two lines, and the ledger is expected to show its newest movements
    // first, so these two rows must both come from it. They share the bill number and the
    // applicant.
    for (const InventoryLedgerVo &row : ledger.value->items.mid(0, 2)) {
        QCOMPARE(row.operationType, QStringLiteral("outbound"));
        QCOMPARE(row.approveStatus, QStringLiteral("approved"));
        QCOMPARE(row.refBillNo, std::optional<QString>(QStringLiteral("CK202612-0015")));
        QCOMPARE(row.createByName, QStringLiteral("陈杰"));
        issued.append(row.materialId);
    }
    // The order of the two lines within the ledger is not part of what is tested; sorting makes
    // the comparison independent of it.
    issued.sort();
    QCOMPARE(issued, (QStringList{QStringLiteral("15010"), QStringLiteral("15011")}));
}

void TestDemoWorldFlows::everyApprovedApplicationTellsItsApproval_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// An approved warehouse application went through its approval: its detail's history shows the
// applicant's submission first and the consent last, for every one the list holds.
void TestDemoWorldFlows::everyApprovedApplicationTellsItsApproval()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    DesktopMaterialIssueListQuery query;
    // One page has to hold the whole list, as the check is meant for every approved application
    // the tenant shows.
    query.pageSize = 100;
    const auto page = awaitOutcome(world.materialIssues()->loadPage(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    int approved = 0;
    for (const DesktopMaterialIssueListRow &row : page.value->rows) {
        // Waiting, returned and withdrawn applications have an unfinished history and are left
        // out.
        if (row.approveStatus != QLatin1String("approved")) {
            continue;
        }
        ++approved;
        const auto history = awaitOutcome(world.todo().getFlowHistory(row.issueId));
        // A complete approval has at least two entries, the submission and a decision. This also
        // guards front() and back() below.
        QVERIFY2(history.value && history.value->list.size() >= 2,
                 qPrintable(row.issueId + QLatin1Char(' ') + failureOf(history.error)));
        QCOMPARE(history.value->list.front().nodeName, QStringLiteral("发起申请"));
        // The history must name the same applicant as the list does for that record.
        QCOMPARE(history.value->list.front().createByName.value_or(QString()), row.createByName);
        QVERIFY2(history.value->list.back().flowStatus == QLatin1String("pass"), qPrintable(row.issueId));
        // The person who decided last has to be somebody other than the applicant; a history in
        // which people consent to their own application would fail here.
        QVERIFY2(history.value->list.back().approveName != row.createByName,
                 qPrintable(row.issueId + QLatin1Char(' ') + row.createByName));
    }
    // Without a lower bound the test would pass on a list with no approved application at all, as
    // the loop would then check nothing.
    QVERIFY(approved >= 3);
}

void TestDemoWorldFlows::aSavedLaborReportOpensAgain_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A report saved, withdrawn from its approval in 我发起的, opens for edit with the service's line ids,
// saves again keeping them, and is deleted.
void TestDemoWorldFlows::aSavedLaborReportOpensAgain()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const std::shared_ptr<LaborGateway> form = world.laborForm();
    // Taken before anything is saved. The new report is found by comparing the list with this one,
    // because submit is not asked for an id.
    const QStringList before = laborReportIds(world);
    // The same form loads the rule, dictionaries and projects and then submits, since it checks
    // the report against what it has loaded itself.
    const std::optional<LaborReportSubmitBo> report = newLaborReport(*form);
    QVERIFY(report);
    const auto saved = awaitOutcome(form->submit(*report));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    QStringList added = laborReportIds(world);
    for (const QString &id : before) {
        added.removeAll(id);
    }
    // Exactly one id may be new: none would mean the report is not listed, two that it was saved
    // twice.
    QCOMPARE(added.size(), 1);
    const QString id = added.front();

    // In approval the service keeps it as it is; withdrawn, it is the user's to change.
    const auto held = awaitOutcome(world.laborForm()->loadForEdit(id));
    if (!held.error) {
        LaborReportSubmitBo changed = *held.value;
        QVERIFY(awaitOutcome(world.laborForm()->update(changed)).error);
    }
    QVERIFY(!awaitOutcome(world.todo().cancelProcessApply(id)).error);

    // An editor of its own, with dictionaries and projects loaded before the report is opened, in
    // the order the page goes through. Skipping these loads would leave the update without
    // anything to check the choices against.
    const std::shared_ptr<LaborGateway> editor = world.laborForm();
    QVERIFY(dictionariesLoaded(*editor));
    QVERIFY(awaitOutcome(editor->loadProjectOptions()).value);
    const auto opened = awaitOutcome(editor->loadForEdit(id));
    QVERIFY2(opened.value, qPrintable(failureOf(opened.error)));
    QCOMPARE(opened.value->items.size(), 1);
    const QString itemId = opened.value->items.front().itemId.value_or(QString());
    // The line must carry an id given by the service: digits without a leading zero. An empty or
    // made-up id would not let the later save recognise the line.
    QVERIFY2(QRegularExpression(QStringLiteral("^[1-9]\\d*$")).match(itemId).hasMatch(), qPrintable(itemId));
    // The opened report is copied whole, line ids included, and just the remark is changed, so the
    // save is an update of the existing line.
    LaborReportSubmitBo changed = *opened.value;
    changed.items.front().remark = QStringLiteral("改为夜班");
    const auto updated = awaitOutcome(editor->update(changed));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));

    // Read through another form, so the remark comes from the service and not from the editor's
    // memory.
    const auto reopened = awaitOutcome(world.laborForm()->loadForEdit(id));
    QVERIFY2(reopened.value, qPrintable(failureOf(reopened.error)));
    // The same id after the save shows that the line was updated in place and not deleted and
    // inserted again.
    QCOMPARE(reopened.value->items.front().itemId, std::optional<QString>(itemId));
    QCOMPARE(reopened.value->items.front().remark, QStringLiteral("改为夜班"));
    // Deleting works because the report was withdrawn earlier and not sent into approval again by
    // the update's check here; the list must then lack it.
    QVERIFY(!awaitOutcome(world.laborReports()->remove(id)).error);
    QVERIFY(!laborReportIds(world).contains(id));
}

// The report the attendance page proposes prices overtime as a labour report does (its shifts at the
// worker's one unit price, under the published rule), and once submitted it is one of 用工核算's
// reports and the user's newest application.
void TestDemoWorldFlows::aReportFromAttendanceIsOneOfTheLaborList()
{
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    const WorkerManagementAttendanceQuery query = readyForReport();
    const auto page = awaitOutcome(api.getAttendancePage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    // All records on the page go into one report. That is why the same query can be expected to
    // come back empty after the submit.
    QStringList ids;
    for (const WorkerManagementAttendance &record : page.value->rows) {
        ids.append(record.attendanceId);
    }
    const auto preview = awaitOutcome(api.previewLaborReport(WorkerManagementLaborReportPreviewRequest(ids)));
    QVERIFY2(preview.value, qPrintable(failureOf(preview.error)));
    // The rule in force for the factory: a normal shift of 480 minutes, an overtime shift of 360,
    // published as version 3. A change of the seeded rule shows up in these three lines first.
    QCOMPARE(preview.value->normalShiftMinutes, std::optional<qint64>(480));
    QCOMPARE(preview.value->overtimeShiftMinutes, std::optional<qint64>(360));
    QCOMPARE(preview.value->calculationRuleVersion, std::optional<qint64>(3));
    // Remembers whether any line had overtime at all. If none had, the price comparison in the
    // loop would say nothing about how overtime is paid.
    bool overtime = false;
    for (const WorkerManagementLaborReportItem &item : preview.value->items) {
        const Decimal price = Decimal::fromText(item.normalUnitPrice.value_or(QString()));
        // Overtime is paid per overtime shift at the same unit price as a normal shift, so the two
        // prices of a line must be equal.
        QCOMPARE(Decimal::fromText(item.overtimeUnitPrice.value_or(QString())), price);
        const Decimal shifts = Decimal::fromText(item.normalShiftCount.value_or(QString())) +
                               Decimal::fromText(item.overtimeShiftCount.value_or(QString()));
        // A line's wages are its normal and overtime shifts together times the price, rounded to
        // cents. One normal shift and 0.33 overtime shifts at 350.00 would give 1.33 × 350.00 =
        // 465.50.
        QCOMPARE(Decimal::fromText(item.salaryAmount.value_or(QString())).toFixed(2),
                 (shifts * price).round(2).toFixed(2));
        overtime =
            overtime || Decimal::fromText(item.overtimeHours.value_or(QStringLiteral("0"))) > Decimal();
    }
    QVERIFY(overtime);

    // Taken after the preview and before the submit, so a report that the preview itself had filed
    // would already be in it and would not be counted as added.
    const QStringList before = laborReportIds(world);
    const auto submitted =
        awaitOutcome(api.submitLaborReport(WorkerManagementLaborReportSubmitRequest(ids, *preview.value)));
    QVERIFY2(submitted.done && !submitted.error, qPrintable(failureOf(submitted.error)));
    QStringList added = laborReportIds(world);
    for (const QString &id : before) {
        added.removeAll(id);
    }
    QCOMPARE(added.size(), 1);
    QCOMPARE(world.listedApproveStatus(QStringLiteral("labor"), added.front()), QStringLiteral("approving"));
    // The list's own detail is read, so the wages agreed in the preview are checked against what
    // the labour module stored.
    const auto detail = awaitOutcome(world.laborReports()->loadDetail(added.front()));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->totalSalaryAmount, preview.value->totalSalaryAmount);
    // The attendance records name the report the list shows.
    const auto linked = awaitOutcome(api.getAttendancePage(query));
    QVERIFY(linked.value);
    // Every record of the first query was reported, so none may be offered for a second report.
    QVERIFY(linked.value->rows.isEmpty());
    const auto mine = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureOf(mine.error)));
    // Ties the three places together: the id found by comparing the labour lists is also the
    // business id of the user's newest application.
    QCOMPARE(mine.value->items.front().businessId, std::optional<QString>(added.front()));
}

void TestDemoWorldFlows::aReportFromAttendanceRefusesFiguresItCannotRead_data()
{
    // The key names the field of the report's first line that gets the bad text; one row each for
    // a text that is no number, a negative number and an empty text.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typed");
    QTest::newRow("shifts not a number") << "normalShiftCount"
                                         << "abc";
    QTest::newRow("negative price") << "normalUnitPrice"
                                    << "-1";
    QTest::newRow("empty overtime") << "overtimeHours"
                                    << "";
}

// The page sends the typed texts untested; the service refuses a shift count, overtime or price that is
// no non-negative number, files nothing and links no attendance; the report it does file is worked
// out from the figures it took, not from the preview's amounts.
void TestDemoWorldFlows::aReportFromAttendanceRefusesFiguresItCannotRead()
{
    QFETCH(QString, key);
    QFETCH(QString, typed);
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    const WorkerManagementAttendanceQuery query = readyForReport();
    const auto page = awaitOutcome(api.getAttendancePage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    // One record is enough here, and with a report of a single line the line's wages are also the
    // report's total, which the last comparisons use.
    const QStringList ids{page.value->rows.front().attendanceId};
    const auto preview = awaitOutcome(api.previewLaborReport(WorkerManagementLaborReportPreviewRequest(ids)));
    QVERIFY2(preview.value && !preview.value->items.isEmpty(), qPrintable(failureOf(preview.error)));
    // Read once and used twice: to show that the refused report added nothing, and later to find
    // the accepted one.
    const QStringList before = laborReportIds(world);

    WorkerManagementLaborReport nonsense = *preview.value;
    // The statement below chooses one field of this line by the row's key and writes the typed
    // text into it; any key other than the first two means the overtime hours. The other fields
    // keep the preview's values, so the refusal can only concern the changed one.
    WorkerManagementLaborReportItem &line = nonsense.items.first();
    (key == QLatin1String("normalShiftCount")  ? line.normalShiftCount
     : key == QLatin1String("normalUnitPrice") ? line.normalUnitPrice
                                               : line.overtimeHours) = typed;
    const auto refused =
        awaitOutcome(api.submitLaborReport(WorkerManagementLaborReportSubmitRequest(ids, nonsense)));
    QVERIFY(refused.error);
    QVERIFY2(
        failureOf(refused.error).contains(QStringLiteral("第 1 条明细：班数、工时及单价必须为有效非负数")),
        qPrintable(failureOf(refused.error)));
    // The lists are compared whole, in content and order: a refused submit must leave no trace in
    // the labour list.
    QCOMPARE(laborReportIds(world), before);
    const auto unlinked = awaitOutcome(api.getAttendancePage(query));
    QVERIFY(unlinked.value);
    // The record is still offered as ready, and still first. Had the service linked it before it
    // checked the figures, the user could not report it again.
    QCOMPARE(unlinked.value->rows.front().attendanceId, ids.front());

    // Edited to figures it reads, the report is filed at what they come to.
    WorkerManagementLaborReport edited = *preview.value;
    // The preview's amounts are left as they were while shifts and price change, so the sent
    // report contradicts itself on purpose. The service has to work the wages out again.
    edited.items.first().normalShiftCount = QStringLiteral("2");
    edited.items.first().normalUnitPrice = QStringLiteral("300");
    const auto filed =
        awaitOutcome(api.submitLaborReport(WorkerManagementLaborReportSubmitRequest(ids, edited)));
    QVERIFY2(filed.done && !filed.error, qPrintable(failureOf(filed.error)));
    QStringList added = laborReportIds(world);
    for (const QString &id : before) {
        added.removeAll(id);
    }
    // Compared with the list taken before the refused attempt, so a report that attempt had left
    // behind would make this two.
    QCOMPARE(added.size(), 1);
    const auto detail = awaitOutcome(world.laborReports()->loadDetail(added.front()));
    QVERIFY2(detail.value && !detail.value->items.isEmpty(), qPrintable(failureOf(detail.error)));
    // The overtime shifts were not edited and still come from the preview; a line without any
    // counts as zero.
    const Decimal overtimeShifts =
        Decimal::fromText(preview.value->items.first().overtimeShiftCount.value_or(QStringLiteral("0")));
    // Two shifts and the overtime shifts at a price of 300: with 0.33 overtime shifts, for
    // example, 2.33 × 300 = 699.00.
    const QString expected =
        ((Decimal::fromText(u"2") + overtimeShifts) * Decimal::fromText(u"300")).round(2).toFixed(2);
    QCOMPARE(Decimal::fromText(detail.value->items.first().salaryAmount).toFixed(2), expected);
    QCOMPARE(Decimal::fromText(detail.value->totalSalaryAmount).toFixed(2), expected);
    // The expected wages must differ from the preview's total, otherwise the comparisons above
    // could not tell a newly worked out amount from one simply taken over.
    QVERIFY(expected != preview.value->totalSalaryAmount.value_or(QString()));
}

// A worker clocks in at one of the project's sites in use: 工人打卡记录 names that site, as
// 打卡规则 / 打卡点 lists it.
void TestDemoWorldFlows::attendanceNamesASiteOfItsProject()
{
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    DesktopWorkerClockSiteQuery sitesQuery;
    // All clock sites are loaded once and matched in memory, so the page must be large enough to
    // hold the sites of each project.
    sitesQuery.pageSize = 100;
    const auto sites = awaitOutcome(DesktopWorkerClockSiteApi(world.operations()).list(sitesQuery));
    QVERIFY2(sites.value && !sites.value->rows.isEmpty(), qPrintable(failureOf(sites.error)));
    WorkerManagementAttendanceQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(WorkerManagementApi(world.operations()).getAttendancePage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    for (const WorkerManagementAttendance &record : page.value->rows) {
        QStringList names;
        for (const DesktopWorkerClockSite &site : sites.value->rows) {
            // A site counts if it belongs to the record's project and has status "0", in use. A
            // record that names a closed site or one of another project fails, even though the
            // site exists.
            if (site.projectId == record.projectId.value_or(QString()) && site.status == QLatin1String("0")) {
                names.append(site.siteName);
            }
        }
        QVERIFY2(
            names.contains(record.clockInAddress.value_or(QString())),
            qPrintable(record.attendanceId + QLatin1Char(' ') + record.clockInAddress.value_or(QString())));
    }
}

void TestDemoWorldFlows::attendanceTimesAgreeWithTheirHours_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 工人打卡记录 tells one story per record: from 上班时间 to 下班时间 lie the hours of 总工时 and the hour of
// the midday break, and a worker clocks in at one project a day (every record read 07:58:12 to
// 18:02:40 whatever its hours, and one worker was clocked in at two projects at once).
void TestDemoWorldFlows::attendanceTimesAgreeWithTheirHours()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    WorkerManagementAttendanceQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(WorkerManagementApi(world.operations()).getAttendancePage(query));
    // At least three records are required, so that the checks for one project a day and for
    // differing times have something to compare.
    QVERIFY2(page.value && page.value->rows.size() >= 3, qPrintable(failureOf(page.error)));
    // Two sets with different aims: workerDays may not see a key twice, whereas clockIns must end
    // up with more than one time.
    QSet<QString> workerDays;
    QSet<QString> clockIns;
    int completed = 0;
    for (const WorkerManagementAttendance &record : page.value->rows) {
        const QString label = record.attendanceId + QLatin1Char(' ') + record.clockInTime.value_or(QString());
        // Worker and day together form the key, with the phone number standing for the worker. A
        // second record with the same key means the worker was clocked in twice on one day.
        const QString workerDay =
            record.phoneSnapshot.value_or(QString()) + QLatin1Char('@') + record.workDate.value_or(QString());
        QVERIFY2(!workerDays.contains(workerDay), qPrintable(label));
        workerDays.insert(workerDay);
        // The first eleven characters are the date and the space after it, so what remains is the
        // time of day. Different days with the same time therefore count as one.
        clockIns.insert(record.clockInTime.value_or(QString()).mid(11));
        // A record still open has no clock-out to measure; it has already taken part in the two
        // checks above.
        if (record.attendanceStatus != QLatin1String("completed")) {
            continue;
        }
        ++completed;
        const QDateTime in = QDateTime::fromString(record.clockInTime.value_or(QString()),
                                                   QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const QDateTime out = QDateTime::fromString(record.clockOutTime.value_or(QString()),
                                                    QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(in.isValid() && out.isValid(), qPrintable(label));
        const Decimal hours = Decimal::fromText(record.totalWorkHours.value_or(QString()));
        // The hour of the midday break is taken off before comparing. In at 08:00:00 and out at
        // 17:00:30 are 32430 seconds, less 3600 makes 28830.
        const Decimal elapsed = Decimal::fromText(QString::number(in.secsTo(out) - 3600));
        const Decimal expected = hours * Decimal::fromText(QStringLiteral("3600"));
        // The elapsed time may exceed the stated hours by less than a minute and may not fall
        // short. For 8 hours that is 28800 up to but not including 28860 seconds, so the 28830 of
        // the example pass.
        QVERIFY2(elapsed >= expected && elapsed < expected + Decimal::fromText(QStringLiteral("60")),
                 qPrintable(label + QStringLiteral(" → ") + record.clockOutTime.value_or(QString()) +
                            QStringLiteral(", 总工时 ") + record.totalWorkHours.value_or(QString())));
    }
    QVERIFY(completed >= 2);
    // More than one time of day must occur, which rules out a list where every worker came in at
    // the same second.
    QVERIFY(clockIns.size() > 1);
}

void TestDemoWorldFlows::warningsTellTheWorldsFigures_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A warning of 预警通知 names figures the tenant's pages show: a stock warning the material's stock and
// safe stock of 库存管理 (the factory's read 80 of 镀锌角钢, which holds 360 over a safe stock of 100), an
// overdue receivable the project's 最终应收 (the av one read 10,002.00 of a project worth 81,000.00).
void TestDemoWorldFlows::warningsTellTheWorldsFigures()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const WorkNoticeApi notices(world.operations());
    SystemMessagePageQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(notices.systemMessagePage(query));
    QVERIFY2(page.value && !page.value->items.isEmpty(), qPrintable(failureOf(page.error)));
    // Takes a stock warning apart into material, stock, unit and safe stock. Warnings with another
    // wording do not match and are passed over.
    const QRegularExpression stock(
        QStringLiteral("^(.+) 当前库存 ([0-9.]+) (\\S+)，低于安全库存 ([0-9.]+) "));
    // Finds the project's name and the overdue amount, which may contain commas between thousands.
    // It is not anchored, as the text has more before and after.
    const QRegularExpression receivable(QStringLiteral("的(.+)应收款 ([0-9,.]+) 元"));
    // Counts the warnings whose figures were really compared; the test rests on it at the end.
    int checked = 0;
    for (const WorkNoticeItem &warning : page.value->items) {
        const QRegularExpressionMatch low = stock.match(warning.content);
        // The stock is compared for the factory only, since factoryInventory() is the reader used
        // for it.
        if (low.hasMatch() && !av) {
            InventorySummaryQuery materials;
            materials.pageSize = 100;
            const auto rows = awaitOutcome(world.factoryInventory()->loadSummaryPage(materials));
            QVERIFY2(rows.value, qPrintable(failureOf(rows.error)));
            // The warning gives no material id, so the summary row is found by the name in the
            // text.
            const auto material = std::find_if(
                rows.value->items.begin(), rows.value->items.end(),
                [&low](const InventorySummaryVo &row) { return row.materialName == low.captured(1); });
            QVERIFY2(material != rows.value->items.end(), qPrintable(warning.content));
            QCOMPARE(material->currentStock, Decimal::fromText(low.captured(2)));
            QCOMPARE(material->unitName, low.captured(3));
            QCOMPARE(material->safeStock, Decimal::fromText(low.captured(4)));
            // Equal figures are not enough: a warning is justified only while the stock is below
            // the safe stock.
            QVERIFY(material->currentStock < material->safeStock);
            ++checked;
        }
        const QRegularExpressionMatch overdue = receivable.match(warning.content);
        if (overdue.hasMatch()) {
            DesktopProjectListQuery projects;
            projects.pageSize = 100;
            const auto listed = awaitOutcome(world.projectList()->loadPage(projects));
            QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
            const auto project = std::find_if(listed.value->rows.begin(), listed.value->rows.end(),
                                              [&overdue](const DesktopProjectListRow &row) {
                                                  return row.projectName == overdue.captured(1);
                                              });
            QVERIFY2(project != listed.value->rows.end(), qPrintable(warning.content));
            // The commas are removed before the amount is read, so "81,000.00" becomes 81000.00;
            // then the numbers are compared, and the number of decimals does not matter.
            QCOMPARE(Decimal::fromText(overdue.captured(2).remove(QLatin1Char(','))),
                     Decimal::fromText(project->finalReceivableAmount));
            ++checked;
        }
    }
    // If the wording of the warnings changed, neither expression would match and the loop would
    // verify nothing. The test then fails here instead of passing empty.
    QVERIFY(checked >= 1);
}

void TestDemoWorldFlows::aPublishedNoticeReachesTheMessages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The announcements of 消息 are the tenant's published notices of 通知公告 (they were seeded apart, so a
// notice published there never reached the users): a notice published shows, unread and counted, with
// its text unformatted; read, it stays; closed or deleted, it is gone.
void TestDemoWorldFlows::aPublishedNoticeReachesTheMessages()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const WorkNoticeApi messages(operations);
    const QString title = QStringLiteral("年会安排通知");
    // Looks for the test's notice on the first page of messages, where a newly published one
    // belongs. Called after each step, it always reads the service again; a page that does not
    // load gives nullopt too.
    const auto announced = [&]() -> std::optional<WorkNoticeItem> {
        const auto page = awaitOutcome(messages.page(1));
        if (!page.value) {
            return std::nullopt;
        }
        for (const WorkNoticeItem &item : page.value->items) {
            if (item.title == title) {
                return item;
            }
        }
        return std::nullopt;
    };
    // -1 stands for a summary that could not be read, so that it cannot be confused with a count
    // of zero; the first reading is checked against it.
    const auto unread = [&]() -> qint64 {
        const auto summary = awaitOutcome(messages.summary());
        return summary.value ? summary.value->unreadCount : -1;
    };

    // The seeded published notices are there already, read; the closed one is not.
    const auto first = awaitOutcome(messages.page(1));
    QVERIFY2(first.value, qPrintable(failureOf(first.error)));
    // Each tenant has its own seeded notice. Finding it already read matters for the count that
    // follows, which then does not include it.
    const QString seeded =
        av ? QStringLiteral("演出季设备盘点安排") : QStringLiteral("关于 2027 年元旦放假安排的通知");
    QVERIFY(std::any_of(
        first.value->items.begin(), first.value->items.end(),
        [&seeded](const WorkNoticeItem &item) { return item.title == seeded && !item.isUnread(); }));
    QVERIFY(
        std::none_of(first.value->items.begin(), first.value->items.end(), [](const WorkNoticeItem &item) {
            return item.title == QStringLiteral("旧版付款流程停用");
        }));
    // The base for the three later counts: one more after publishing, the same again after
    // reading, and the same after the notice is deleted.
    const qint64 before = unread();
    QVERIFY(before >= 0);

    // The content is sent as markup on purpose, to see it arrive as plain text. Status "0"
    // publishes the notice at once; "1" is used further down to close it.
    Json notice = Json::object();
    notice["noticeTitle"] = title.toStdString();
    notice["noticeType"] = "2";
    notice["noticeContent"] = "<p>年会于 <b>1 月 8 日</b>举行。</p>";
    notice["status"] = "0";
    const auto saved = awaitOutcome(operations.post(QStringLiteral("/system/notice"), notice));
    QVERIFY2(!saved.error, qPrintable(failureOf(saved.error)));
    // The notice is looked up by its title to get the stored record with the id the service gave
    // it.
    const auto listed = awaitOutcome(
        operations.rawGet(QStringLiteral("/system/notice/list"), {{QStringLiteral("noticeTitle"), title}}));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    const Json rows = listed.value->value("rows", Json::array());
    QCOMPARE(rows.size(), std::size_t(1));
    // A copy of the whole record. The updates below change its status and send all of it back, so
    // title and content stay as stored.
    Json stored = rows[0];

    std::optional<WorkNoticeItem> shown = announced();
    QVERIFY(shown);
    QVERIFY(shown->isUnread());
    // The tags are gone while the text between them, with its spaces, is kept.
    QCOMPARE(shown->content, QStringLiteral("年会于 1 月 8 日举行。"));
    QCOMPARE(unread(), before + 1);
    QVERIFY(!awaitOutcome(messages.markRead(shown->noticeId)).error);
    // Asked again, because the item held in shown is the state before it was marked.
    shown = announced();
    QVERIFY(shown && !shown->isUnread());
    QCOMPARE(unread(), before);

    // Closed, it leaves the messages; published again, it is back.
    stored["status"] = "1";
    QVERIFY(!awaitOutcome(operations.put(QStringLiteral("/system/notice"), stored)).error);
    // A closed notice must leave the users' messages, although the administrator's list still has
    // it.
    QVERIFY(!announced());
    stored["status"] = "0";
    QVERIFY(!awaitOutcome(operations.put(QStringLiteral("/system/notice"), stored)).error);
    QVERIFY(announced());
    // For a number dump() gives bare digits, fit for the path. A text would come with its
    // quotation marks, so this depends on noticeId being sent as a number.
    const QString id = QString::fromStdString(stored["noticeId"].dump());
    QVERIFY(!awaitOutcome(operations.del(QStringLiteral("/system/notice/") + id)).error);
    QVERIFY(!announced());
    // Deleted, the notice no longer plays a part in the count, which is back where it began.
    QCOMPARE(unread(), before);
}

void TestDemoWorldFlows::theCaptchaFollowsTheTenantsParameter_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 参数设置's captcha switch is what the sign-in does (turned off, the captcha was still checked): off in
// the tenant, its account signs in whatever answer is typed while the other tenant's still needs the
// right one; "/auth/code" still asks for one as long as a tenant does; on again, the answer counts.
void TestDemoWorldFlows::theCaptchaFollowsTheTenantsParameter()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const auto listed = awaitOutcome(
        operations.rawGet(QStringLiteral("/system/config/list"),
                          {{QStringLiteral("configKey"), QStringLiteral("sys.account.captchaEnabled")}}));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    const Json rows = listed.value->value("rows", Json::array());
    // The switch must exist exactly once in the tenant; with two records it would be unclear which
    // one the sign-in obeys.
    QCOMPARE(rows.size(), std::size_t(1));
    // Kept and changed by turn(), which sends the whole record each time, so the key and the id of
    // the parameter go along with the new value.
    Json parameter = rows[0];
    const auto turn = [&](const char *value) {
        parameter["configValue"] = value;
        return !awaitOutcome(operations.put(QStringLiteral("/system/config"), parameter)).error;
    };

    AuthApi auth(AuthApiOperations::of(*world.fixture.client));
    const QString own = av ? QStringLiteral("demo-av") : QStringLiteral("demo");
    const QString other = av ? QStringLiteral("demo") : QStringLiteral("demo-av");
    // Fetches a captcha and signs in with an answer known to be wrong. An empty text means the
    // sign-in went through all the same; otherwise the service's refusal is returned, so the
    // caller can see that the captcha was the reason.
    const auto signInWithAWrongAnswer = [&](const QString &account) -> QString {
        const auto captcha = awaitOutcome(auth.getCaptcha());
        if (!captcha.value) {
            return QStringLiteral("no captcha");
        }
        const std::string right =
            world.demo.auth->captchaAnswer(captcha.value->uuid.toStdString()).value_or(std::string());
        // "0000" is taken as the wrong answer unless it happens to be the right one, in which case
        // "1111" is typed. The answer is thus wrong in every case and the test does not depend on
        // chance.
        const QString wrong = right == "0000" ? QStringLiteral("1111") : QStringLiteral("0000");
        const auto outcome =
            awaitOutcome(auth.login(wrong, QStringLiteral("Demo@2026"), account, captcha.value->uuid));
        return outcome.value ? QString() : failureOf(outcome.error);
    };
    const auto captchaAsked = [&]() {
        const auto code = awaitOutcome(operations.rawGet(QStringLiteral("/auth/code"), {}));
        // A reply without the data or without the flag counts as no captcha asked for.
        return code.value && code.value->value("data", Json::object()).value("captchaEnabled", false);
    };

    // The order gives the test its meaning: first the wrong answer is refused with the switch on,
    // then accepted with it off. The same call with the same kind of answer shows that the switch
    // alone made the difference.
    QVERIFY(signInWithAWrongAnswer(own).contains(QStringLiteral("验证码错误")));
    QVERIFY(turn("false"));
    QCOMPARE(signInWithAWrongAnswer(own), QString());
    // The other tenant's switch was not touched, so its account is still held to the right answer.
    // One switch for the whole service would fail here.
    QVERIFY(signInWithAWrongAnswer(other).contains(QStringLiteral("验证码错误")));
    // Before anybody has typed an account the service cannot know the tenant, so it keeps asking
    // for a captcha while one tenant still wants it.
    QVERIFY(captchaAsked());
    // Switching it on again shows that the parameter is read at each sign-in and that turning it
    // off is not final.
    QVERIFY(turn("true"));
    QVERIFY(signInWithAWrongAnswer(own).contains(QStringLiteral("验证码错误")));
}

// The copy notice of invoice application 6901 and the over-invoicing warning tell the invoices of
// 发票申请 (they read 45000.00 for an application of 18800.00, and 45,000.00 invoiced over 42,000.00).
void TestDemoWorldFlows::invoiceNoticesTellTheInvoices()
{
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const auto invoices = awaitOutcome(operations.rawGet(
        QStringLiteral("/erp/finance/invoice/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(invoices.value, qPrintable(failureOf(invoices.error)));
    // Approved invoice amounts added up per project id; the over-invoicing warning is checked
    // against these sums.
    std::map<std::string, Decimal> invoiced;
    Json copied;
    for (const Json &row : invoices.value->value("rows", Json::array())) {
        // Searching the dumped id finds application 6901 whether the id was sent as a number or as
        // a text in quotation marks.
        if (row.value("invoiceApplyId", Json()).dump().find("6901") != std::string::npos) {
            copied = row;
        }
        const Json project = row.value("projectId", Json());
        // Invoices without a project and those not approved are left out, as the warning is about
        // what has been invoiced for a project.
        if (!project.is_null() && row.value("approveStatus", std::string()) == "approved") {
            // The id is brought to plain text, so that number and text ids of one project fall
            // into the same sum and can be looked up with the id of a list row.
            const std::string id = project.is_string() ? project.get<std::string>() : project.dump();
            invoiced[id] =
                invoiced[id] +
                Decimal::fromText(QString::fromStdString(row.value("invoiceAmount", std::string("0"))));
        }
    }
    // Still null if the list lacks the application; the comparisons with the notice need it.
    QVERIFY(copied.is_object());

    const auto notice = awaitOutcome(
        operations.rawGet(QStringLiteral("/mobile/message/work-notice/3100000000000000106"), {}));
    QVERIFY2(notice.value, qPrintable(failureOf(notice.error)));
    const Json data = notice.value->value("data", Json::object());
    QCOMPARE(data.value("initiatorName", std::string()), copied.value("createByName", std::string()));
    // Set once the notice's amount field has been seen. A notice without that field would
    // otherwise pass, because the loop would compare nothing.
    bool amountTold = false;
    for (const Json &field : data.value("fields", Json::array())) {
        if (field.value("label", std::string()) == "开票金额") {
            // Both sides are read as numbers, so the notice may write the amount with other
            // decimals than the list.
            QCOMPARE(Decimal::fromText(QString::fromStdString(field.value("value", std::string()))),
                     Decimal::fromText(QString::fromStdString(copied.value("invoiceAmount", std::string()))));
            amountTold = true;
        }
    }
    QVERIFY(amountTold);

    // The warning names a project whose approved invoices exceed its 初始立项金额, or there is none.
    DesktopProjectListQuery query;
    query.pageSize = 100;
    const auto projects = awaitOutcome(world.projectList()->loadPage(query));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    const WorkNoticeApi messages(operations);
    SystemMessagePageQuery warnings;
    warnings.pageSize = 50;
    const auto page = awaitOutcome(messages.systemMessagePage(warnings));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    const auto over =
        std::find_if(page.value->items.begin(), page.value->items.end(), [](const WorkNoticeItem &item) {
            return item.title == QStringLiteral("开票金额超出合同额");
        });
    // A project that does not occur among the sums has been invoiced nothing and counts as zero.
    const auto invoicedOf = [&invoiced](const DesktopProjectListRow &row) {
        const auto found = invoiced.find(row.projectId.toStdString());
        return found == invoiced.end() ? Decimal::fromText(QStringLiteral("0")) : found->second;
    };
    // With no such warning among the messages the test turns round: then no project may have been
    // invoiced beyond its initial amount. A project invoiced for exactly that amount is still
    // within it.
    if (over == page.value->items.end()) {
        for (const DesktopProjectListRow &row : projects.value->rows) {
            QVERIFY2(!(Decimal::fromText(row.initialProjectAmount) < invoicedOf(row)),
                     qPrintable(row.projectName));
        }
        return;
    }
    // Picks the client, the invoiced total and the contract amount out of the warning. The
    // expression covers the whole text from start to end, so a change of wording is noticed.
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("^(.+)的累计开票金额 ([0-9,.]+) 元已超过合同金额 ([0-9,.]+) 元。$"))
            .match(over->content);
    QVERIFY2(told.hasMatch(), qPrintable(over->content));
    const Decimal total = Decimal::fromText(told.captured(2).remove(QLatin1Char(',')));
    const Decimal amount = Decimal::fromText(told.captured(3).remove(QLatin1Char(',')));
    // The warning has to be true in itself: the total it names must exceed the contract amount it
    // names.
    QVERIFY(amount < total);
    // One and the same project must fit all three facts, the client, the sum of its approved
    // invoices and its initial amount. Three figures taken from different projects would not do.
    QVERIFY2(std::any_of(projects.value->rows.begin(), projects.value->rows.end(),
                         [&](const DesktopProjectListRow &row) {
                             return row.clientName == told.captured(1) && invoicedOf(row) == total &&
                                    Decimal::fromText(row.initialProjectAmount) == amount;
                         }),
             qPrintable(over->content));
}

void TestDemoWorldFlows::noRegistrationIsStillToCome_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 工人进场审核 as the demo starts: the workers waiting for their audit registered this morning, before
// now, also when the demo starts before the working day does.
void TestDemoWorldFlows::noRegistrationIsStillToCome()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    WorkerManagementMemberQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(api.getMemberPage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    // Taken after the page has loaded, with two seconds added for rounding and for the time
    // between the service's clock reading and this one.
    const QDateTime now = QDateTime::currentDateTime().addSecs(2);
    int pending = 0;
    for (const WorkerManagementMember &member : page.value->rows) {
        const QString registered = member.createTime.value_or(QString());
        const QDateTime moment = QDateTime::fromString(registered, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // An unreadable time fails as well, since an invalid moment would make the comparison
        // meaningless.
        QVERIFY2(moment.isValid() && moment <= now,
                 qPrintable(member.memberId + QLatin1Char(' ') + registered));
        pending += member.auditStatus == QLatin1String("pending") ? 1 : 0;
    }
    // Two workers waiting for their audit are the least expected of the seeded list; without them
    // nothing would be said about this morning's registrations.
    QVERIFY(pending >= 2);
}

void TestDemoWorldFlows::noClockInIsStillToCome_data()
{
    // The same table, one row per tenant, is all that is needed, so it is taken over from the
    // registration test. A row added there also runs here.
    noRegistrationIsStillToCome_data();
}

// 工人打卡记录 as the demo starts: today's worker still at work clocked in before now (the factory's
// 张建国 was listed in at 07:49:31 at four in the morning), every clock-out follows its clock-in, and the
// newest work day comes first.
void TestDemoWorldFlows::noClockInIsStillToCome()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    WorkerManagementAttendanceQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(api.getAttendancePage(query));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    const QDateTime now = QDateTime::currentDateTime().addSecs(2);
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Counts records of today without a clock-out. An open record of an earlier day is not
    // counted.
    int open = 0;
    QString previousDay;
    for (const WorkerManagementAttendance &record : page.value->rows) {
        // Newest work day first, as the service lists them (av listed today's record last).
        const QString day = record.workDate.value_or(QString());
        // Days are written year first, so comparing the texts compares the days. Equal days are
        // allowed, since several workers clock in on one day.
        QVERIFY2(previousDay.isEmpty() || day <= previousDay,
                 qPrintable(day + QStringLiteral(" after ") + previousDay));
        previousDay = day;
        const QString in = record.clockInTime.value_or(QString());
        const QDateTime clockedIn = QDateTime::fromString(in, format);
        QVERIFY2(clockedIn.isValid() && clockedIn <= now,
                 qPrintable(record.attendanceId + QLatin1Char(' ') + in));
        if (record.clockOutTime && !record.clockOutTime->isEmpty()) {
            // Strictly later: a record whose two times are the same fails too.
            QVERIFY2(QDateTime::fromString(*record.clockOutTime, format) > clockedIn,
                     qPrintable(record.attendanceId));
        } else if (in.startsWith(today)) {
            ++open;
        }
    }
    // The worker still at work today is listed.
    QVERIFY(open >= 1);
}

void TestDemoWorldFlows::theRegistrationNoticeNamesAWaitingWorker_data()
{
    // Shares the one row per tenant of the registration test.
    noRegistrationIsStillToCome_data();
}

// 消息's "工人入职待审核" names a worker 工人进场审核 lists as waiting, the one it leads to, at the moment
// the worker registered (the av notice named 马超, whom no list of the tenant knows), and stands among
// the notices by that time.
void TestDemoWorldFlows::theRegistrationNoticeNamesAWaitingWorker()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const WorkNoticeApi messages(world.operations());
    std::optional<WorkNoticeItem> notice;
    // Carried on from page to page, so the order is also checked between the last notice of one
    // page and the first of the next.
    QString previous;
    // Goes through at most three pages and stops after the page on which the notice was found. How
    // far down it stands depends on how many newer messages the tenant has.
    for (int page = 1; page <= 3 && !notice; ++page) {
        const auto listed = awaitOutcome(messages.page(page));
        QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
        for (const WorkNoticeItem &item : listed.value->items) {
            // Newest first, as the service lists them: this morning's notice before the seeded days.
            QVERIFY2(previous.isEmpty() || item.createTime <= previous,
                     qPrintable(item.createTime + QStringLiteral(" after ") + previous));
            previous = item.createTime;
            if (item.scene == QLatin1String("worker_member_audit")) {
                notice = item;
            }
        }
    }
    // The three conditions are read in order: the notice exists, it has target parameters, and
    // these name a member. The id is dereferenced below on the strength of this check.
    QVERIFY(notice && notice->targetParams && notice->targetParams->memberId);
    const WorkerManagementApi api(world.operations());
    WorkerManagementMemberQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(api.getMemberPage(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    const auto member = std::find_if(page.value->rows.begin(), page.value->rows.end(),
                                     [&notice](const WorkerManagementMember &row) {
                                         // The worker is found by the id the notice leads to, not
                                         // by the name in its text, so link and text are checked
                                         // against the same person.
                                         return row.memberId == *notice->targetParams->memberId;
                                     });
    QVERIFY2(member != page.value->rows.end(), qPrintable(*notice->targetParams->memberId));
    QCOMPARE(member->auditStatus, QStringLiteral("pending"));
    QVERIFY2(notice->content.contains(member->workerNameSnapshot), qPrintable(notice->content));
    // Both times are compared as texts and must agree to the second: the notice arose from the
    // registration itself.
    QCOMPARE(notice->createTime, member->createTime.value_or(QString()));
}

// A worker admitted at a price typed as "320" is listed at 320.00, as the seeded workers are.
void TestDemoWorldFlows::anAdmittedWorkersPriceIsMoney()
{
    DemoFlowWorld world(false);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    // Admits member 3021 with work type, employment type, skill level and a price typed without
    // decimals. The remaining arguments give the range of projects as "all", with no list of its
    // own and no remark.
    const auto audited = awaitOutcome(api.auditMember(WorkerManagementMemberAuditRequest(
        QStringLiteral("3021"), QStringLiteral("approved"), QStringLiteral("welder"), QStringLiteral("daily"),
        QStringLiteral("junior"), QStringLiteral("320"), QStringLiteral("all"), {}, QString())));
    QVERIFY2(audited.done && !audited.error, qPrintable(failureOf(audited.error)));
    WorkerManagementMemberQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(api.getMemberPage(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    const auto admitted = std::find_if(
        page.value->rows.begin(), page.value->rows.end(),
        [](const WorkerManagementMember &member) { return member.memberId == QLatin1String("3021"); });
    QVERIFY(admitted != page.value->rows.end());
    // The price is compared as text because its form is what is being tested: the typed "320" has
    // to be kept as money.
    QCOMPARE(admitted->normalUnitPrice, std::optional<QString>(QStringLiteral("320.00")));
}

void TestDemoWorldFlows::eachTenantHasOneLaborRule_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// What 用工核算规则 publishes is the rule new reports are worked out with: the av report form's and
// the factory attendance preview's.
void TestDemoWorldFlows::eachTenantHasOneLaborRule()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };
    // The rule page's API, with reading and publishing both allowed, works for either tenant
    // through the world's scope.
    const DesktopLaborRuleApi rules =
        DesktopLaborRuleApi::scoped(yes, yes, *world.fixture.scope(), world.fixture.client.get());
    const auto current = awaitOutcome(rules.current());
    QVERIFY2(current.value, qPrintable(failureOf(current.error)));
    QVERIFY(current.value->configured);
    // The draft starts from the rule in force, so everything but the two shift lengths stays valid
    // and a refusal could only come from these.
    DesktopLaborRuleDraft draft = current.value->draft;
    // 420 and 300 minutes are chosen to differ from the 480 and 360 the factory starts with; had
    // the old rule been used afterwards, it would show.
    draft.normalShiftMinutes = 420;
    draft.overtimeShiftMinutes = 300;
    const auto published = awaitOutcome(rules.publish(draft));
    QVERIFY2(!published.error, qPrintable(failureOf(published.error)));
    const auto next = awaitOutcome(rules.current());
    QVERIFY(next.value);
    // Publishing makes a new version, one higher than the last, instead of changing the current
    // one.
    QCOMPARE(next.value->ruleVersion, current.value->ruleVersion + 1);
    if (av) {
        // The av report form reads the rule by itself before a report is entered; it must now get
        // the version just published.
        const auto rule = awaitOutcome(world.avLabor().form(yes, yes)->loadCurrentRule());
        QVERIFY2(rule.value, qPrintable(failureOf(rule.error)));
        QCOMPARE(rule.value->calculationRuleVersion, next.value->ruleVersion);
        QCOMPARE(rule.value->normalShiftMinutes, 420);
        QCOMPARE(rule.value->overtimeShiftMinutes, 300);
        return;
    }
    const WorkerManagementApi api(world.operations());
    // The factory's form has no such call, so the rule is observed where it is applied, in the
    // preview made from attendance. One record suffices, as the rule is named once for the whole
    // preview.
    const WorkerManagementAttendanceQuery query = readyForReport();
    const auto page = awaitOutcome(api.getAttendancePage(query));
    QVERIFY(page.value && !page.value->rows.isEmpty());
    const auto preview = awaitOutcome(api.previewLaborReport(
        WorkerManagementLaborReportPreviewRequest({page.value->rows.front().attendanceId})));
    QVERIFY2(preview.value, qPrintable(failureOf(preview.error)));
    // The version is compared as well as the lengths, which rules out that the preview used
    // another rule that happens to have the same minutes.
    QCOMPARE(preview.value->calculationRuleVersion, std::optional<qint64>(next.value->ruleVersion));
    QCOMPARE(preview.value->normalShiftMinutes, std::optional<qint64>(420));
    QCOMPARE(preview.value->overtimeShiftMinutes, std::optional<qint64>(300));
}

void TestDemoWorldFlows::overlappingRulePeriodsAreRefused_data()
{
    QTest::addColumn<bool>("av");
    // A period is written as type, start and end with bars between them and is split up in the
    // test.
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QString>("refusal");
    const QString overlap = QStringLiteral("时段之间不能重叠");
    // The overtime begins at 11:30, half an hour before the normal period ends at 12:00.
    QTest::newRow("factory overlap") << false << QStringList{"normal|08:00|12:00", "overtime|11:30|14:00"}
                                     << overlap;
    // The period from 22:00 to 02:00 runs past midnight and meets the one from 01:00 to 03:00
    // between 01:00 and 02:00. Comparing start and end as plain times of one day would miss this.
    QTest::newRow("av overlap past midnight")
        << true << QStringList{"normal|09:00|18:00", "overtime|22:00|02:00", "overtime|01:00|03:00"}
        << overlap;
    // A period that begins at 12:00, when the other ends, shares no time with it. An empty refusal
    // marks the row that must be accepted.
    QTest::newRow("av touching periods")
        << true << QStringList{"normal|08:00|12:00", "overtime|12:00|14:00"} << QString();
}

// The editor's note says periods must not overlap; the service refuses such a rule with that text.
void TestDemoWorldFlows::overlappingRulePeriodsAreRefused()
{
    QFETCH(bool, av);
    QFETCH(QStringList, periods);
    QFETCH(QString, refusal);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };
    const DesktopLaborRuleApi rules =
        DesktopLaborRuleApi::scoped(yes, yes, *world.fixture.scope(), world.fixture.client.get());
    const auto current = awaitOutcome(rules.current());
    QVERIFY(current.value);
    // Everything except the periods comes from the rule in force, so the periods are the only
    // thing the service can object to.
    DesktopLaborRuleDraft draft = current.value->draft;
    QList<DesktopLaborRulePeriod> list;
    for (const QString &period : periods) {
        const QStringList parts = period.split(QLatin1Char('|'));
        list.append(DesktopLaborRulePeriod{parts.at(0), parts.at(1), parts.at(2)});
    }
    draft.periods = list;
    const auto published = awaitOutcome(rules.publish(draft));
    // Read in both cases, since the version shows whether the draft was taken: one higher after an
    // accepted rule, unchanged after a refused one.
    const auto after = awaitOutcome(rules.current());
    QVERIFY(after.value);
    if (refusal.isEmpty()) {
        QVERIFY2(!published.error, qPrintable(failureOf(published.error)));
        QCOMPARE(after.value->ruleVersion, current.value->ruleVersion + 1);
        return;
    }
    QVERIFY(published.error);
    QVERIFY2(failureOf(published.error).contains(refusal), qPrintable(failureOf(published.error)));
    QCOMPARE(after.value->ruleVersion, current.value->ruleVersion);
}

void TestDemoWorldFlows::aRestrictionKeepsTheWorkersRemark_data()
{
    // The reason given for a restriction is a different matter from the worker's remark. The
    // second row shows that leaving it empty does not clear the remark either.
    QTest::addColumn<QString>("reason");
    QTest::newRow("with a reason") << "多次迟到";
    QTest::newRow("without a reason") << "";
}

// 工人预录: restricting and lifting a worker leaves the remark the form keeps.
void TestDemoWorldFlows::aRestrictionKeepsTheWorkersRemark()
{
    QFETCH(QString, reason);
    DemoFlowWorld world(true);
    QVERIFY(world.signedIn);
    const AvWorkerRosterApi roster(world.operations());
    const auto before = awaitOutcome(roster.detail(QStringLiteral("6015")));
    QVERIFY2(before.value, qPrintable(failureOf(before.error)));
    const std::optional<QString> remark = before.value->member.auditRemark;
    // The remark has to be there and not empty at the start; otherwise keeping it would prove
    // nothing.
    QVERIFY(remark && !remark->isEmpty());
    QCOMPARE(before.value->member.auditStatus, QStringLiteral("blacklisted"));
    // The worker begins restricted, so the restriction is lifted first, with false, and set again
    // further down with true. The remark is compared after each of the two steps.
    QVERIFY(!awaitOutcome(roster.restriction(QStringLiteral("6015"), false, reason)).error);
    const auto lifted = awaitOutcome(roster.detail(QStringLiteral("6015")));
    QVERIFY(lifted.value);
    QCOMPARE(lifted.value->member.auditStatus, QStringLiteral("approved"));
    QCOMPARE(lifted.value->member.auditRemark, remark);
    QVERIFY(!awaitOutcome(roster.restriction(QStringLiteral("6015"), true, reason)).error);
    const auto restricted = awaitOutcome(roster.detail(QStringLiteral("6015")));
    QVERIFY(restricted.value);
    QCOMPARE(restricted.value->member.auditStatus, QStringLiteral("blacklisted"));
    QCOMPARE(restricted.value->member.auditRemark, remark);
}

// 客户排名 of the av tenant ranks the clients its project list holds, by the amounts of those projects.
void TestDemoWorldFlows::theAvRankingNamesTheListedClients()
{
    DemoFlowWorld world(true);
    QVERIFY(world.signedIn);
    // Needs the right to see the ranking, which is granted, and the tenant's scope, registry and
    // client like the other av repositories.
    const auto ranking = AvCustomerRankingRepository::scoped(
        [] { return true; }, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
    // The query covers the period that is current at this moment, so the set of ranked clients can
    // depend on the day the test runs. The check below holds for any such set.
    const auto rows =
        awaitOutcome(ranking->list(DesktopCustomerRankingQuery::current(QDateTime::currentDateTime())));
    QVERIFY2(rows.value && !rows.value->isEmpty(), qPrintable(failureOf(rows.error)));
    QSet<QString> clients;
    DesktopProjectListQuery query;
    query.pageSize = 100;
    const auto projects = awaitOutcome(avProjectListRepository(world.avProjects())->loadPage(query));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    for (const DesktopProjectListRow &project : projects.value->rows) {
        // A project taken on through a peer is counted for the peer; without one its client is the
        // name to expect.
        clients.insert(project.peerName.isEmpty() ? project.clientName : project.peerName);
    }
    for (const DesktopCustomerRankingRow &row : *rows.value) {
        // The check goes one way: whoever is ranked must be in the project list. A listed client
        // without a place in the ranking is no error.
        QVERIFY2(clients.contains(row.clientName()), qPrintable(row.clientName()));
    }
}

void TestDemoWorldFlows::anInvoiceApplicationRunsItsWholeFlow_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 发票申请 as the form screen of each domain runs it: the form's options load, an application of the
// form's first profile, issuer, item and project goes into approval, is listed and is the user's
// newest application; withdrawn, it opens for edit with what was stored, saves its new amount and is
// deleted.
void TestDemoWorldFlows::anInvoiceApplicationRunsItsWholeFlow()
{
    using namespace invoiceform;
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const std::unique_ptr<DesktopInvoiceApplyController> form = world.invoiceForm(false);
    // The outcome is not looked at here because the form keeps a failure itself; optionsError() on
    // the next line tells it.
    awaitOutcome(form->loadOptions());
    QVERIFY2(!form->optionsError(), qPrintable(form->optionsError().value_or(QString())));
    QVERIFY(!form->profiles().isEmpty() && !form->invoiceItems().isEmpty() &&
            !form->invoiceStages().isEmpty());
    DesktopInvoiceApplyFormState state;
    // The defaults come first and the test's choices are laid over them. The issuer may already be
    // set by the defaults, which is why it is filled in only if it is missing.
    form->applyDefaults(state);
    state.profile = form->profiles().front();
    if (!state.issuer && !form->issuers().isEmpty()) {
        state.issuer = form->issuers().front();
    }
    // In the av tenant the customer of 华影颁奖盛典扩声, a project seeded applications relate already.
    for (const auto &profile : form->profiles()) {
        if (av && profile.profileId == QLatin1String("5001")) {
            state.profile = profile;
        }
    }
    state.item = form->invoiceItems().front();
    state.stage = form->invoiceStages().front();
    // Typed without its last zero: the service keeps it as money, "3210.50".
    state.amount = QStringLiteral("3210.5");
    // The av service takes only a rate its dictionary holds.
    QVERIFY(!form->taxRates().isEmpty());
    state.taxRate = form->taxRates().front();
    // The projects offered depend on the chosen profile, so the search has to wait until the
    // profile is settled.
    const auto projects = awaitOutcome(form->searchProjects(state.profile->profileId, QString()));
    QVERIFY2(projects.value && !projects.value->isEmpty(), qPrintable(failureOf(projects.error)));
    DesktopInvoiceRelationRow row;
    row.key = 1;
    // The first project is the fallback; the loop then prefers one that still has stages to
    // invoice, and for av the particular project the base figure is checked with.
    row.project = projects.value->front();
    for (const DesktopInvoiceProject &project : *projects.value) {
        // The av form offers a project only the stages it may still be invoiced for.
        if (!form->projectStages(project).isEmpty() &&
            (!av || project.projectName == QLatin1String("华影颁奖盛典扩声"))) {
            row.project = project;
            break;
        }
    }
    // The project's first open stage, or the stage of the whole application if the project lists
    // none.
    row.invoiceCategory = form->projectStages(row.project).value(0, *state.stage);
    state.rows = {row};
    // The form's own check is run before submitting, so an incomplete state is reported with the
    // form's message and not as a refusal by the service.
    const auto refused = form->validation(state);
    QVERIFY2(refused.isEmpty(), qPrintable(refused.firstMessage().value_or(QString())));
    // 项目开票基数: what the related projects are to receive as they stand, whichever application
    // relates them.
    const auto projectBase = [&world, av] {
        // Read straight from the summary behind the invoice page. It is called before and after
        // the submit, and a failed read gives an unusable text that is turned into a number as it
        // is.
        const auto body =
            awaitOutcome(world.operations().rawGet(av ? QStringLiteral("/av/finance/invoice/summary")
                                                      : QStringLiteral("/erp/finance/invoice/summary"),
                                                   {}));
        const Json data = body.value ? body.value->value("data", Json::object()) : Json::object();
        return Decimal::fromText(
            QString::fromStdString(data.value("projectReceivableAmount", std::string())));
    };
    const Decimal baseBefore = projectBase();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    // nullopt says there is no stored application behind the values. The edit further down passes
    // the stored draft in the same place, which is how the two cases are told apart.
    const auto submitted = awaitOutcome(
        form->submit(form->buildDraft(DesktopInvoiceApplyController::formValues(state, std::nullopt))));
    QVERIFY2(submitted.value && submitted.value->ok,
             qPrintable(submitted.value ? submitted.value->message : failureOf(submitted.error)));
    // The form is closed as its page would be; everything from here on is checked through the
    // lists and a second form.
    form->dispose();
    // A new application adds its project when none related it yet, and never lowers the base.
    const Decimal baseAfter = projectBase();
    QVERIFY2(baseAfter >= baseBefore,
             qPrintable(baseBefore.toFixed2() + QStringLiteral(" → ") + baseAfter.toFixed2()));
    if (av) {
        // The av project was already related to a seeded application and so was already in the
        // base. Relating it once more must not count its amount twice.
        QCOMPARE(baseAfter.toFixed2(), baseBefore.toFixed2());
    }

    const auto mine = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(mine.value && !mine.value->items.isEmpty(), qPrintable(failureOf(mine.error)));
    const ApprovalTask &newest = mine.value->items.front();
    QVERIFY2(newest.cardTitle && newest.cardTitle->startsWith(QStringLiteral("发票申请")),
             qPrintable(newest.cardTitle.value_or(QString())));
    const QDateTime started =
        QDateTime::fromString(newest.startTime.value_or(QString()), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(started.isValid() && started >= before, qPrintable(newest.startTime.value_or(QString())));
    // The id of the new application is taken from the user's own list and then used for the
    // invoice list, so the test also proves that both speak of the same record.
    const QString id = newest.businessId.value_or(QString());
    QVERIFY(!id.isEmpty());
    const QString listed = listedInvoiceStatus(world, id);
    QVERIFY2(listed == QLatin1String("approving") || listed == QLatin1String("pending"), qPrintable(listed));
    // The list and the approval card show the amount as the service keeps money, as the seeded
    // applications have it (a new one read "1200" beside "3600.00").
    QCOMPARE(listedInvoiceAmount(world, id), QStringLiteral("3210.50"));
    QVERIFY2(newest.cardFields.contains(
                 ApprovalTaskInfoItem{QStringLiteral("开票金额"), QStringLiteral("3210.50")}),
             qPrintable(newest.cardTitle.value_or(QString())));
    // Its detail names the related project as a seeded application's does, snapshot and stage.
    const auto detail = awaitOutcome(world.invoiceApplications()->loadDetail(id));
    // The detail is read before the withdrawal and the edit; the related projects found in it
    // serve as the reference after the edit.
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    const QList<DesktopInvoiceApplyDetailProject> related =
        DesktopInvoiceApplyDetailProject::fromDetail(*detail.value);
    QCOMPARE(related.size(), qsizetype(1));
    QCOMPARE(related.front().projectNameSnapshot, row.project->projectName);
    // The stage chosen in the form's row must be the one stored with the relation.
    QCOMPARE(related.front().invoiceStatus, row.invoiceCategory->value);
    QVERIFY(!related.front().clientNameSnapshot.isEmpty());
    // Checks that the stored amount can be read as a number, whatever it is; a snapshot without it
    // would give an empty text and fail.
    QVERIFY(Decimal::parse(related.front().finalReceivableAmount));
    // The relation needs an id from the service, as the seeded ones have.
    QVERIFY(!detail.value->at("relationItems").front().value("relationId", std::string()).empty());

    QVERIFY(!awaitOutcome(world.todo().cancelProcessApply(id)).error);
    QCOMPARE(listedInvoiceStatus(world, id), QStringLiteral("not_submitted"));
    // Another form, opened for editing. In the av tenant it differs from the first one in its
    // rights, so the edit cannot be done through the form that created the application.
    const std::unique_ptr<DesktopInvoiceApplyController> edit = world.invoiceForm(true);
    awaitOutcome(edit->loadOptions());
    QVERIFY2(!edit->optionsError(), qPrintable(edit->optionsError().value_or(QString())));
    const auto stored = awaitOutcome(edit->loadForEdit(id));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(Decimal::fromText(stored.value->draft.request.invoiceAmount), Decimal::fromText(u"3210.50"));
    int lastKey = 0;
    // Turns the stored application back into the state the form shows. lastKey is handed over as a
    // variable for the row keys and is not needed afterwards.
    DesktopInvoiceApplyFormState editing = edit->editState(*stored.value, lastKey);
    editing.amount = QStringLiteral("3300.00");
    // The stored draft goes along with the edited values, so the service gets an update of this
    // application with its relations.
    const auto updated = awaitOutcome(edit->update(
        edit->buildDraft(DesktopInvoiceApplyController::formValues(editing, stored.value->draft))));
    QVERIFY2(updated.value && updated.value->ok,
             qPrintable(updated.value ? updated.value->message : failureOf(updated.error)));
    const auto again = awaitOutcome(edit->loadForEdit(id));
    QVERIFY2(again.value, qPrintable(failureOf(again.error)));
    QCOMPARE(Decimal::fromText(again.value->draft.request.invoiceAmount), Decimal::fromText(u"3300.00"));
    edit->dispose();
    const auto edited = awaitOutcome(world.invoiceApplications()->loadDetail(id));
    QVERIFY2(edited.value, qPrintable(failureOf(edited.error)));
    // Changing the amount must leave the related projects exactly as they were: the same relation,
    // stage and snapshots as before the edit.
    QCOMPARE(DesktopInvoiceApplyDetailProject::fromDetail(*edited.value), related);

    const auto removed = awaitOutcome(world.invoiceApplications()->remove(id));
    QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
    // Empty because the list no longer has the application; the delete was possible because it had
    // been withdrawn.
    QCOMPARE(listedInvoiceStatus(world, id), QString());
}

void TestDemoWorldFlows::signInsAreInTheTenantsLoginLog_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("account");
    QTest::newRow("factory") << false << QStringLiteral("demo");
    QTest::newRow("av") << true << QStringLiteral("demo-av");
}

// 登录日志: a refused and an accepted sign-in through the client's own sign-in call are the newest
// rows of the account's tenant's log, with the service's answer; the other tenant's log has neither.
void TestDemoWorldFlows::signInsAreInTheTenantsLoginLog()
{
    QFETCH(bool, av);
    QFETCH(QString, account);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    AuthApi auth(AuthApiOperations::of(*world.fixture.client));
    // Tells whether the sign-in was accepted. The captcha is answered rightly in both calls, so
    // the password is the only thing that can be refused.
    const auto signIn = [&](const QString &password) {
        const auto captcha = awaitOutcome(auth.getCaptcha());
        if (!captcha.value) {
            return false;
        }
        const std::optional<std::string> answer =
            world.demo.auth->captchaAnswer(captcha.value->uuid.toStdString());
        const auto outcome = awaitOutcome(auth.login(QString::fromStdString(answer.value_or(std::string())),
                                                     password, account, captcha.value->uuid));
        return outcome.value.has_value();
    };
    // The refused attempt is made first and the accepted one second. With the newest row on top,
    // the accepted one is therefore rows[0] and the refused one rows[1].
    QVERIFY(!signIn(QStringLiteral("wrong-password")));
    QVERIFY(signIn(QStringLiteral("Demo@2026")));

    // The log answers a page: its rows beside the code.
    const auto log = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/monitor/logininfor/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                     {QStringLiteral("pageSize"), QStringLiteral("10")}}));
    QVERIFY2(log.value, qPrintable(failureOf(log.error)));
    const Json rows = log.value->value("rows", Json::array());
    QVERIFY(rows.is_array() && rows.size() >= 2);
    QCOMPARE(QString::fromStdString(rows[0].value("userName", std::string())), account);
    // Status "0" goes with the accepted sign-in and "1" with the refused one below, each with the
    // text the service answered.
    QCOMPARE(QString::fromStdString(rows[0].value("status", std::string())), QStringLiteral("0"));
    QCOMPARE(QString::fromStdString(rows[0].value("msg", std::string())), QStringLiteral("登录成功"));
    QCOMPARE(QString::fromStdString(rows[1].value("userName", std::string())), account);
    QCOMPARE(QString::fromStdString(rows[1].value("status", std::string())), QStringLiteral("1"));
    QCOMPARE(QString::fromStdString(rows[1].value("msg", std::string())),
             QStringLiteral("用户不存在/密码错误"));
    // The moment of the sign-in, newer than every seeded row.
    QVERIFY(rows[0].value("loginTime", std::string()) > rows[2].value("loginTime", std::string()));
}

void TestDemoWorldFlows::aUserAddedSignsInWithItsRolesMenu_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A user added in 用户管理 with the project manager's role signs in with the password given there (it
// was refused "用户不存在/密码错误": the sign-in knew the two demo accounts only), is its own user in
// the session's information, and is sent the menu 角色管理 gave the role (项目立项 and 项目结算), in
// its tenant, with its own 个人中心; after 重置密码 the old password is refused and the new one lets it
// in. A seeded user with no password of its own is refused.
void TestDemoWorldFlows::aUserAddedSignsInWithItsRolesMenu()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto yes = [](SystemAccessKind, SystemAccessAction) { return true; };
    // Added while the administrator's session is active, with role "2". The id is needed twice
    // later: to sign the fixture in as this user and to reset the password.
    const QString userId = addTenantUser(world, QStringLiteral("walker1"), QStringLiteral("巡检员"),
                                         QStringLiteral("Walk@2026"), QStringLiteral("2"));
    QVERIFY(!userId.isEmpty());
    const auto signIn = [&world](const QString &account, const QString &password) {
        return signInTo(world, account, password);
    };
    // A seeded user without a password of its own must not get in with the one of the demo
    // accounts.
    QVERIFY(!signIn(QStringLiteral("zhangwei"), QStringLiteral("Demo@2026")));
    const std::optional<LoginResultModel> tokens =
        signIn(QStringLiteral("walker1"), QStringLiteral("Walk@2026"));
    QVERIFY(tokens && !tokens->accessToken.isEmpty());

    // The session is the new user's, in its tenant, and stays so once refreshed.
    const ManagementBusinessDomain domain =
        av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory;
    // The session is renewed before it is used, with the refresh token and client id of the
    // sign-in. The new access token has to stand for the same user, which the checks below
    // establish.
    const auto refreshed = awaitOutcome(world.operations().rawPost(
        QStringLiteral("/auth/refresh"), Json{{"refresh_token", tokens->refreshToken.toStdString()},
                                              {"client_id", tokens->clientId.toStdString()}}));
    QVERIFY2(refreshed.value, qPrintable(failureOf(refreshed.error)));
    const std::string token =
        refreshed.value->value("data", Json::object()).value("access_token", std::string());
    QVERIFY(!token.empty());
    // From here the world's client works as the new user, until the administrator signs in again
    // further down.
    QVERIFY(world.fixture.signIn(QString::fromStdString(token), domain, userId));
    const ApiOperations operations = world.operations();
    const auto info = awaitOutcome(operations.rawGet(QStringLiteral("/system/user/getInfo"), {}));
    QVERIFY2(info.value, qPrintable(failureOf(info.error)));
    const Json data = info.value->value("data", Json::object());
    QCOMPARE(QString::fromStdString(data["user"].value("userName", std::string())),
             QStringLiteral("walker1"));
    QCOMPARE(QString::fromStdString(data["user"].value("nickName", std::string())), QStringLiteral("巡检员"));
    QCOMPARE(data.value("roles", Json::array()), Json::array({"project_manager"}));
    // The role must not have brought the all-embracing permission with it, since the menu of a
    // user with all rights would say nothing about the role.
    QVERIFY(data.value("permissions", Json::array()) != Json::array({"*:*:*"}));

    // The titles of the pages a session's menu sends, in order.
    const auto pageTitles = [](const ApiOperations &session) {
        // The menu comes as sections with pages as their children; the section titles are left
        // out. A menu that fails to load gives an empty list. The session is a parameter because
        // the function is used again for the same user's later session.
        QStringList titles;
        const auto menu = awaitOutcome(session.rawGet(QStringLiteral("/system/menu/getRouters"), {}));
        for (const Json &section : menu.value ? menu.value->value("data", Json::array()) : Json::array()) {
            for (const Json &page : section.value("children", Json::array())) {
                titles << QString::fromStdString(
                    page.value("meta", Json::object()).value("title", std::string()));
            }
        }
        return titles;
    };
    const QStringList titles = pageTitles(operations);
    QCOMPARE(titles, QStringList({QStringLiteral("项目立项"), QStringLiteral("项目结算")}));
    const ApiOperations::Get get = operations.get;
    // The client's menu API expects a getter that takes a path alone, so the general one is
    // wrapped with empty parameters. This runs the reply through the client's own parsing, next to
    // the raw reading above.
    const auto routes =
        awaitOutcome(DesktopMenuApi([get](QString path) { return get(std::move(path), {}); }).getRouters());
    QVERIFY2(routes.value, qPrintable(failureOf(routes.error)));
    // Both pages belong to one section, so the parsed menu has a single entry with two children.
    QCOMPARE(routes.value->size(), 1);
    QCOMPARE(routes.value->front().children().size(), 2);

    // 个人中心 is the new user's own (it was the demo administrator's), and its edit is the user's record.
    const UserApi profiles(*world.fixture.client);
    const auto profile = awaitOutcome(profiles.getUserProfile());
    QVERIFY2(profile.value && profile.value->user, qPrintable(failureOf(profile.error)));
    QCOMPARE(profile.value->user->userName, QStringLiteral("walker1"));
    QCOMPARE(profile.value->roleGroup, QStringLiteral("项目经理"));
    // The user edits its own profile. The nickname is then looked for in the session's
    // information, to show that profile and account are one record.
    UserProfileUpdateBo update;
    update.nickName = QStringLiteral("巡检员甲");
    update.phonenumber = QStringLiteral("13900000001");
    update.email = QStringLiteral("walker1@corvane.example");
    const auto updated = awaitOutcome(profiles.updateUserProfile(update));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    const auto after = awaitOutcome(operations.rawGet(QStringLiteral("/system/user/getInfo"), {}));
    QVERIFY2(after.value, qPrintable(failureOf(after.error)));
    QCOMPARE(QString::fromStdString(
                 after.value->value("data", Json::object())["user"].value("nickName", std::string())),
             QStringLiteral("巡检员甲"));

    // Back as the administrator, who resets the password: the old one is refused, the new one lets in.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-1"), domain));
    // Made after the administrator has signed in again, so that it carries the administrator's
    // scope; one built earlier would have been bound to the user's.
    const DesktopSystemAccessApi again =
        DesktopSystemAccessApi::scoped(*world.fixture.client, *world.fixture.scope(), yes);
    const auto reset = awaitOutcome(again.resetPassword(userId, QStringLiteral("Walk@2027")));
    QVERIFY2(reset.done && !reset.error, qPrintable(failureOf(reset.error)));
    // Both directions count: the old password must have stopped working and the new one must work.
    QVERIFY(!signIn(QStringLiteral("walker1"), QStringLiteral("Walk@2026")));
    QVERIFY(signIn(QStringLiteral("walker1"), QStringLiteral("Walk@2027")));

    // 角色管理 gives the role 供应商 too: the user's next session lists it under 基础设置 and holds the
    // right the page asks for ("erp:supplier:list"; the demo named it "erp:base:supplier:list", so the
    // page stayed out of the menu).
    const ApiOperations admin = world.operations();
    const auto suppliers = awaitOutcome(admin.rawGet(
        QStringLiteral("/system/menu/list"), {{QStringLiteral("menuName"), QStringLiteral("供应商")}}));
    QVERIFY2(suppliers.value, qPrintable(failureOf(suppliers.error)));
    const Json supplierRows = suppliers.value->value("data", Json::array());
    QVERIFY(!supplierRows.empty());
    const auto role = awaitOutcome(admin.rawGet(QStringLiteral("/system/role/2"), {}));
    QVERIFY2(role.value, qPrintable(failureOf(role.error)));
    // The role's present pages are read and sent back with one id added, so the pages it already
    // has are named again in the update.
    Json menuIds = role.value->value("data", Json::object()).value("menuIds", Json::array());
    menuIds.push_back(supplierRows.front().at("menuId"));
    const auto granted =
        awaitOutcome(admin.put(QStringLiteral("/system/role"), Json{{"roleId", 2}, {"menuIds", menuIds}}));
    QVERIFY2(!granted.error, qPrintable(failureOf(granted.error)));
    // The wider role is looked for in a session made after the change, hence a new sign-in with
    // the password set by the reset.
    const std::optional<LoginResultModel> widened =
        signIn(QStringLiteral("walker1"), QStringLiteral("Walk@2027"));
    QVERIFY(widened);
    QVERIFY(world.fixture.signIn(widened->accessToken, domain, userId));
    const ApiOperations wider = world.operations();
    const auto widerInfo = awaitOutcome(wider.rawGet(QStringLiteral("/system/user/getInfo"), {}));
    QVERIFY2(widerInfo.value, qPrintable(failureOf(widerInfo.error)));
    const Json rights = widerInfo.value->value("data", Json::object()).value("permissions", Json::array());
    // The menu alone would not open the page: the session must also hold the permission the page
    // asks for.
    QVERIFY(std::find(rights.begin(), rights.end(), Json("erp:supplier:list")) != rights.end());
    const QStringList widerTitles = pageTitles(wider);
    QVERIFY2(widerTitles.contains(QStringLiteral("供应商")), qPrintable(widerTitles.join(u'|')));
}

void TestDemoWorldFlows::payablesAreTheWorldsRecords_data()
{
    QTest::addColumn<bool>("av");
    // The task of a cost entry bought on credit waiting for the user's approval; none: one is entered.
    QTest::addColumn<QString>("taskId");
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("owed");
    QTest::newRow("factory, entered on credit") << false << QString() << QString() << "1280.50";
    QTest::newRow("av, approved") << true << "286110000008201"
                                  << "8201"
                                  << "6800.00";
}

// Every payable of 挂账明细 and every ledger row of 支出看板 names a project 项目立项 lists and a
// supplier 供应商 lists (a payable owed to a peer, the peer's name); a cost entry bought on credit is no
// payable while in approval, and a payable of its project and supplier once approved, unpaid, and on the
// board.
void TestDemoWorldFlows::payablesAreTheWorldsRecords()
{
    QFETCH(bool, av);
    QFETCH(QString, taskId);
    QFETCH(QString, entryId);
    QFETCH(QString, owed);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // One large page stands for the whole list in each of the reads below.
    const QueryParameters everything = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                        {QStringLiteral("pageSize"), QStringLiteral("500")}};
    // Collects one text field of a whole list. A list that fails gives an empty set, which the
    // check after the three calls notices for projects and suppliers.
    const auto namesOf = [&](const QString &path, const char *key) {
        QSet<QString> names;
        const auto listed = awaitOutcome(operations.rawGet(path, everything));
        for (const Json &row : listed.value ? listed.value->value("rows", Json::array()) : Json::array()) {
            names.insert(QString::fromStdString(row.value(key, std::string())));
        }
        return names;
    };
    const QSet<QString> projects = namesOf(root + QStringLiteral("/project/list"), "projectName");
    const QSet<QString> suppliers = namesOf(QStringLiteral("/erp/base/supplier/list"), "partnerName");
    // Only the av tenant has debts to peers; for the factory the set is empty and every payable
    // has to name a supplier.
    const QSet<QString> peers =
        av ? namesOf(QStringLiteral("/erp/base/invoice-profile/list"), "customerShortName") : QSet<QString>();
    QVERIFY(!projects.isEmpty() && !suppliers.isEmpty());
    const QString payableList = root + QStringLiteral("/purchase/payable/list");
    // Run once on the seeded records and once more after the approval. A failing check inside ends
    // only this lambda, so the caller has to look at currentTestFailed() to stop the test itself.
    const auto checkLedger = [&]() {
        const auto ledger = awaitOutcome(operations.rawGet(payableList, everything));
        QVERIFY2(ledger.value, qPrintable(failureOf(ledger.error)));
        const Json rows = ledger.value->value("rows", Json::array());
        QVERIFY(rows.size() >= 4);
        for (const Json &payable : rows) {
            const QString supplier = QString::fromStdString(payable.value("supplierName", std::string()));
            // What is owed to a peer (a cost entry paid through it) names the peer.
            QVERIFY2(suppliers.contains(supplier) || peers.contains(supplier), qPrintable(supplier));
            // Payables of another type belong to no project and are not asked for one.
            if (payable.value("payableType", std::string()) == "project") {
                const QString project =
                    QString::fromStdString(payable.value("projectNameSnapshot", std::string()));
                QVERIFY2(projects.contains(project), qPrintable(project));
            }
        }
        const auto board =
            awaitOutcome(operations.rawGet(root + QStringLiteral("/finance/query/payable/list"), everything));
        QVERIFY2(board.value, qPrintable(failureOf(board.error)));
        int ledgerRows = 0;
        for (const Json &row : board.value->value("rows", Json::array())) {
            const std::string source = row.value("sourceType", std::string());
            // The board mixes several sources; only the rows that come from payables and cost
            // entries are compared with the ledger's names.
            if (source != "payable" && source != "project_cost_entry") {
                continue;
            }
            ++ledgerRows;
            QVERIFY2(suppliers.contains(QString::fromStdString(row.value("supplierName", std::string()))),
                     qPrintable(QString::fromStdString(row.dump())));
            const QString project = QString::fromStdString(row.value("projectNames", std::string()));
            // An empty project is allowed on the board, but a name that is given must be a listed
            // one.
            QVERIFY2(project.isEmpty() || projects.contains(project), qPrintable(project));
        }
        QVERIFY(ledgerRows >= 2);
    };
    checkLedger();
    // Stops here if the seeded records were already inconsistent; going on would only add failures
    // that follow from the first.
    if (QTest::currentTestFailed()) {
        return;
    }

    // Either the entry made just now on credit or the seeded one whose task is about to be
    // approved.
    const QString id = taskId.isEmpty() ? enterCost(world, true) : entryId;
    QVERIFY(!id.isEmpty());
    if (!taskId.isEmpty()) {
        const auto approved = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
        QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    }
    const auto ledger = awaitOutcome(operations.rawGet(payableList, everything));
    QVERIFY2(ledger.value, qPrintable(failureOf(ledger.error)));
    std::optional<Json> payable;
    for (const Json &row : ledger.value->value("rows", Json::array())) {
        // The source id is compared as a JSON text, so a row where it is a number or missing does
        // not match and is passed over.
        if (row.value("sourceId", Json()) == Json(id.toStdString())) {
            payable = row;
        }
    }
    // The heart of the test: the payable is there exactly when the entry was approved. For the
    // factory row, whose entry still waits, finding one would be the error.
    QCOMPARE(payable.has_value(), !taskId.isEmpty());
    if (!payable) {
        return;
    }
    // Nothing has been paid yet, so the unpaid amount is the whole amount of the entry.
    QCOMPARE(Decimal::fromText(QString::fromStdString(payable->value("unpaidAmount", std::string()))),
             Decimal::fromText(owed));
    QCOMPARE(QString::fromStdString(payable->value("paymentStatus", std::string())),
             QStringLiteral("unpaid"));
    // With the new payable in the ledger its names have to hold as well.
    checkLedger();
    const auto board =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/finance/query/payable/list"), everything));
    QVERIFY2(board.value, qPrintable(failureOf(board.error)));
    int onBoard = 0;
    for (const Json &row : board.value->value("rows", Json::array())) {
        // The board forms its row key from the kind of record and the id, for example
        // cost-entry-8201.
        if (row.value("rowKey", std::string()) == "cost-entry-" + id.toStdString()) {
            ++onBoard;
            QCOMPARE(QString::fromStdString(row.value("paymentStatus", std::string())),
                     QStringLiteral("unpaid"));
        }
    }
    // Exactly one row: the entry must not appear a second time beside the payable made from it.
    QCOMPARE(onBoard, 1);
}

void TestDemoWorldFlows::settlementFiguresAreTheProjectsRecords_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A project's 人工成本, 材料成本, 付款金额, 报销金额 and cost entry figure in the settlement form are the
// sums of the project's approved records that 用工核算, 出库, 项目付款, 报销申请 and 成本录入 list (a
// warehouse-in returning material less), one cost detail line each; a project without such records
// settles none of them.
void TestDemoWorldFlows::settlementFiguresAreTheProjectsRecords()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // By project id, the approved records' sum and count of each list.
    QMap<QString, QMap<QString, QPair<Decimal, int>>> expected;
    // Path of the list, the settlement's name for the figure and the field of the record that is
    // added up. The figure names must be the keys of the project detail, where they are used
    // again.
    const std::vector<std::tuple<QString, QString, const char *>> lists = {
        {QStringLiteral("/production/report/list"), QStringLiteral("laborCost"), "totalSalaryAmount"},
        {QStringLiteral("/production/material-issue/list"), QStringLiteral("materialCost"), "totalAmount"},
        {QStringLiteral("/project/payment/list"), QStringLiteral("paymentAmount"), "paymentAmount"},
        {QStringLiteral("/reimbursement/list"), QStringLiteral("reimbursementAmount"), "reimbursementAmount"},
        {QStringLiteral("/project/cost-entry/list"), QStringLiteral("costEntryAmount"), "costAmount"}};
    for (const auto &[path, figure, amountKey] : lists) {
        const auto listed = awaitOutcome(
            operations.rawGet(root + path, {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                            {QStringLiteral("pageSize"), QStringLiteral("500")}}));
        QVERIFY2(listed.value, qPrintable(path + failureOf(listed.error)));
        // Some of the lists answer with rows and others with data; whichever is there is taken.
        const Json rows = listed.value->contains("rows") ? listed.value->value("rows", Json::array())
                                                         : listed.value->value("data", Json::array());
        QVERIFY2(rows.is_array() && !rows.empty(), qPrintable(path));
        for (const Json &row : rows) {
            // Cost entries are filtered by their type, since only project payments are project
            // costs. For the other four lists the condition holds without looking at a type.
            const bool projectCost = !path.contains(QLatin1String("cost-entry")) ||
                                     row.value("entryType", std::string()) == "project_payment";
            // A record without a project gives the text null here, which is excluded below along
            // with the empty text.
            const QString project = jsonText(row.value("projectId", Json()));
            if (row.value("approveStatus", std::string()) == "approved" && projectCost &&
                !project.isEmpty() && project != QLatin1String("null")) {
                QPair<Decimal, int> &kept = expected[project][figure];
                const Decimal amount = Decimal::fromText(jsonText(row.value(amountKey, Json())));
                // Material brought back lowers the cost: issues of 500 and a return of 120 make a
                // material cost of 380 from two records.
                kept.first += row.value("operationType", std::string()) == "inbound" ? -amount : amount;
                ++kept.second;
            }
        }
    }
    const auto options =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/selector/project/data-scope/options"), {}));
    QVERIFY2(options.value, qPrintable(failureOf(options.error)));
    const Json projects = options.value->value("data", Json::array());
    QVERIFY(projects.is_array() && !projects.empty());
    QSet<QString> figuresSeen;
    for (const Json &option : projects) {
        // The id comes from the options and is compared as text with the keys collected above,
        // whether the service sends numbers or texts.
        const QString id = jsonText(option.value("projectId", Json()));
        const auto detail =
            awaitOutcome(operations.rawGet(root + QStringLiteral("/selector/project/data-scope/") + id, {}));
        QVERIFY2(detail.value, qPrintable(id + failureOf(detail.error)));
        const Json project = detail.value->value("data", Json::object());
        // The same five figures with the name the cost detail uses for each. The order is free,
        // but the figure names must match those of the first table.
        const std::vector<std::pair<QString, QString>> kinds = {
            {QStringLiteral("laborCost"), QStringLiteral("labor")},
            {QStringLiteral("materialCost"), QStringLiteral("material")},
            {QStringLiteral("paymentAmount"), QStringLiteral("payment")},
            {QStringLiteral("reimbursementAmount"), QStringLiteral("reimbursement")},
            {QStringLiteral("costEntryAmount"), QStringLiteral("cost_entry")}};
        for (const auto &[figure, costType] : kinds) {
            // A project without records of a kind gets the default, a sum of zero and no lines,
            // and is checked against that like any other.
            const QPair<Decimal, int> want = expected.value(id).value(figure);
            QCOMPARE(Decimal::fromText(jsonText(project.value(figure.toStdString(), Json()))), want.first);
            if (want.second > 0) {
                figuresSeen.insert(figure);
            }
            const auto lines = awaitOutcome(operations.rawGet(
                root + QStringLiteral("/project/settlement/project/") + id + QStringLiteral("/cost-detail"),
                {{QStringLiteral("costType"), costType}}));
            QVERIFY2(lines.value, qPrintable(id + failureOf(lines.error)));
            // The av service sends the detail lines as rows, the factory's as data.
            const Json rows = lines.value->value(av ? "rows" : "data", Json::array());
            QCOMPARE(int(rows.size()), want.second);
            Decimal lineSum;
            for (const Json &line : rows) {
                lineSum += Decimal::fromText(jsonText(line.value("amount", Json())));
            }
            // The lines must add up to the figure they explain, with returned material counted as
            // a negative amount.
            QCOMPARE(lineSum, want.first);
        }
    }
    // Every kind of record is on some project's settlement.
    QCOMPARE(figuresSeen.size(), 5);
}

void TestDemoWorldFlows::theProjectListAgreesWithTheSettlement_data()
{
    QTest::addColumn<bool>("av");
    // A labour report of the project waiting for the demo user's approval, and its task.
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("taskId");
    QTest::newRow("factory") << false << "6803"
                             << "1861100000000006803";
    QTest::newRow("av") << true << "8702"
                        << "286110000008702";
}

// 项目立项 lists each project with the figures the settlement form gives it (人工成本, 材料成本, 付款金额,
// 报销金额), its 总成本 their sum with the cost entries and its 利润 what it is to receive less that;
// a project with an approved settlement shows that settlement's figures instead (its 最终应收, and a
// 总成本 with the 其他费用 and 待摊费用, as 项目结算 lists it); approving a labour report raises the
// project's 人工成本 and 总成本 by the report's wages in both.
void TestDemoWorldFlows::theProjectListAgreesWithTheSettlement()
{
    QFETCH(bool, av);
    QFETCH(QString, reportId);
    QFETCH(QString, taskId);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // Reads the project list again at each call and indexes it by project id. It is used before
    // and after the approval; a failed page gives an empty map.
    const auto listed = [&world]() {
        DesktopProjectListQuery query;
        query.pageSize = 100;
        QMap<QString, DesktopProjectListRow> byId;
        const auto page = awaitOutcome(world.projectList()->loadPage(query));
        if (page.value) {
            for (const DesktopProjectListRow &row : page.value->rows) {
                byId.insert(row.projectId, row);
            }
        }
        return byId;
    };
    // The project's figures as the settlement form gets them; an empty object if they cannot be
    // read, which the caller detects by the missing projectId.
    const auto settled = [&](const QString &id) {
        const auto detail =
            awaitOutcome(operations.rawGet(root + QStringLiteral("/selector/project/data-scope/") + id, {}));
        return detail.value ? detail.value->value("data", Json::object()) : Json::object();
    };
    const QMap<QString, DesktopProjectListRow> before = listed();
    QVERIFY(!before.isEmpty());
    // Each project's approved settlement, the latest where there are several, as 项目结算 lists and
    // reads it.
    const auto settlements =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/project/settlement/list"),
                                       {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                        {QStringLiteral("pageSize"), QStringLiteral("100")},
                                        {QStringLiteral("approveStatus"), QStringLiteral("approved")}}));
    QVERIFY2(settlements.value, qPrintable(failureOf(settlements.error)));
    QMap<QString, Json> approvedSettlement;
    for (const Json &settlement : settlements.value->value("rows", Json::array())) {
        const QString projectId = jsonText(settlement.value("projectId", Json()));
        // Keeps the latest settlement of a project. The dates are compared as texts, which follows
        // the calendar as long as they are written year first and in one format.
        if (!approvedSettlement.contains(projectId) ||
            jsonText(approvedSettlement[projectId].value("settlementDate", Json())) <
                jsonText(settlement.value("settlementDate", Json()))) {
            approvedSettlement.insert(projectId, settlement);
        }
    }
    int settledListed = 0;
    // Counts the settlements with other or allocated costs, so that the longer sum below is known
    // to have been tested with something in it.
    int withOtherCosts = 0;
    int withCosts = 0;
    for (const DesktopProjectListRow &row : before) {
        if (approvedSettlement.contains(row.projectId)) {
            const Json &listedSettlement = approvedSettlement[row.projectId];
            // The single settlement is read in addition to its list row, for the parts of the
            // total that are compared with it: labour, material, cost entries, other and allocated
            // costs.
            const auto read =
                awaitOutcome(operations.rawGet(root + QStringLiteral("/project/settlement/") +
                                                   jsonText(listedSettlement.value("settlementId", Json())),
                                               {}));
            QVERIFY2(read.value, qPrintable(failureOf(read.error)));
            const Json stored = read.value->value("data", Json::object());
            const std::vector<std::pair<QString, const char *>> shown = {
                {row.finalReceivableAmount, "finalReceivableAmount"},
                {row.totalCostAmount, "totalCostAmount"},
                {row.profitAmount, "profitAmount"},
                {row.paymentAmount, "paymentAmount"},
                {row.reimbursementAmount, "reimbursementAmount"}};
            for (const auto &[text, key] : shown) {
                // The project list must repeat the figures of the settlement's own list row, not
                // those the project's records would add up to today.
                QVERIFY2(Decimal::fromText(text) ==
                             Decimal::fromText(jsonText(listedSettlement.value(key, Json()))),
                         qPrintable(row.projectId + QLatin1Char(' ') + QLatin1String(key) + QLatin1Char(' ') +
                                    text));
            }
            QCOMPARE(Decimal::fromText(row.laborCost),
                     Decimal::fromText(jsonText(stored.value("laborCost", Json()))));
            QCOMPARE(Decimal::fromText(row.materialCost),
                     Decimal::fromText(jsonText(stored.value("materialCost", Json()))));
            // These two costs exist only in a settlement, so they are the difference between a
            // settled project's total and that of one still running.
            const Decimal others = Decimal::fromText(jsonText(stored.value("otherCost", Json()))) +
                                   Decimal::fromText(jsonText(stored.value("allocatedCost", Json())));
            // The total is made up of labour, material, payments, reimbursements, cost entries and
            // the two costs above. The stored total is checked against its parts, not merely
            // copied.
            QCOMPARE(Decimal::fromText(row.totalCostAmount),
                     Decimal::fromText(row.laborCost) + Decimal::fromText(row.materialCost) +
                         Decimal::fromText(row.paymentAmount) + Decimal::fromText(row.reimbursementAmount) +
                         Decimal::fromText(jsonText(stored.value("costEntryAmount", Json()))) + others);
            QCOMPARE(Decimal::fromText(row.profitAmount),
                     Decimal::fromText(row.finalReceivableAmount) - Decimal::fromText(row.totalCostAmount));
            QVERIFY2(row.projectStatus == QLatin1String("settled") ||
                         row.projectStatus == QLatin1String("closed"),
                     qPrintable(row.projectId + QLatin1Char(' ') + row.projectStatus));
            ++settledListed;
            withOtherCosts += others.isZero() ? 0 : 1;
            // The rest of the loop is for projects that have no approved settlement.
            continue;
        }
        const Json project = settled(row.projectId);
        QVERIFY2(project.contains("projectId"), qPrintable(row.projectId));
        const std::vector<std::pair<QString, const char *>> figures = {
            {row.laborCost, "laborCost"},
            {row.materialCost, "materialCost"},
            {row.paymentAmount, "paymentAmount"},
            {row.reimbursementAmount, "reimbursementAmount"}};
        // The sum starts with the cost entries, which the project row does not show on its own,
        // and the four figures it does show are added in the loop.
        Decimal total = Decimal::fromText(jsonText(project.value("costEntryAmount", Json())));
        for (const auto &[shown, key] : figures) {
            QCOMPARE(Decimal::fromText(shown), Decimal::fromText(jsonText(project.value(key, Json()))));
            total += Decimal::fromText(shown);
        }
        QCOMPARE(Decimal::fromText(row.totalCostAmount), total);
        // The profit is what remains of the receivable amount after the total; with costs above
        // the receivable it is negative.
        QCOMPARE(Decimal::fromText(row.profitAmount), Decimal::fromText(row.finalReceivableAmount) - total);
        withCosts += total.isZero() ? 0 : 1;
    }
    // The three bounds make sure that both branches ran and that the sums were not all zero.
    QVERIFY(withCosts > 0);
    QVERIFY(settledListed > 0);
    QVERIFY(withOtherCosts > 0);

    // The report's wages as its list shows them, and its project.
    const auto reports =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/production/report/list"),
                                       {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                        {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(reports.value, qPrintable(failureOf(reports.error)));
    QString projectId;
    Decimal wages;
    for (const Json &report : reports.value->value("rows", Json::array())) {
        if (jsonText(report.value("reportId", Json())) == reportId) {
            projectId = jsonText(report.value("projectId", Json()));
            wages = Decimal::fromText(jsonText(report.value("totalSalaryAmount", Json())));
        }
    }
    QVERIFY(before.contains(projectId));
    // The report's project may not be settled yet: for a settled one the list shows the
    // settlement's figures, which an approval would not move.
    QVERIFY(!approvedSettlement.contains(projectId));
    // With wages of zero the figures before and after would be equal and the approval could not be
    // seen.
    QVERIFY(!wages.isZero());
    const auto approved = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    const DesktopProjectListRow after = listed().value(projectId);
    // The rise must be exactly the report's wages. The total below rises by the same amount, as
    // nothing else about the project has changed.
    QCOMPARE(Decimal::fromText(after.laborCost), Decimal::fromText(before[projectId].laborCost) + wages);
    QCOMPARE(Decimal::fromText(after.totalCostAmount),
             Decimal::fromText(before[projectId].totalCostAmount) + wages);
    // The settlement form is asked again after the approval, so the two places agree at both
    // times.
    QCOMPARE(Decimal::fromText(jsonText(settled(projectId).value("laborCost", Json()))),
             Decimal::fromText(after.laborCost));
}

void TestDemoWorldFlows::anApprovedSettlementSettlesItsProject_data()
{
    // The table comes from a shared helper; its rows give the tenant, a settlement waiting for the
    // demo user and the approval task that belongs to it.
    addWaitingSettlementRows();
}

// Approving a settlement in 我的待办 settles its project: 项目立项 shows it settled (or closed) with the
// settlement's 总成本 and 利润, where it showed its records' figures while the settlement waited.
void TestDemoWorldFlows::anApprovedSettlementSettlesItsProject()
{
    QFETCH(bool, av);
    QFETCH(QString, settlementId);
    QFETCH(QString, taskId);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // The two returns name the same optional type explicitly, because the lambda's return type is
    // deduced and would otherwise differ between row and nothing.
    const auto listed = [&world](const QString &projectId) {
        DesktopProjectListQuery query;
        query.pageSize = 100;
        const auto page = awaitOutcome(world.projectList()->loadPage(query));
        if (page.value) {
            for (const DesktopProjectListRow &row : page.value->rows) {
                if (row.projectId == projectId) {
                    return std::optional<DesktopProjectListRow>(row);
                }
            }
        }
        return std::optional<DesktopProjectListRow>();
    };
    const auto settlements =
        awaitOutcome(world.operations().rawGet(root + QStringLiteral("/project/settlement/list"),
                                               {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(settlements.value, qPrintable(failureOf(settlements.error)));
    Json settlement;
    for (const Json &row : settlements.value->value("rows", Json::array())) {
        if (jsonText(row.value("settlementId", Json())) == settlementId) {
            settlement = row;
        }
    }
    // A default Json is null, so this fails if no row had the wanted id.
    QVERIFY(settlement.is_object());
    const QString projectId = jsonText(settlement.value("projectId", Json()));
    const Decimal total = Decimal::fromText(jsonText(settlement.value("totalCostAmount", Json())));
    const std::optional<DesktopProjectListRow> before = listed(projectId);
    QVERIFY(before);
    // While the settlement waits the project shows its records' costs. They must differ from the
    // settlement's total, or the comparison after the approval could pass without any change.
    QVERIFY(Decimal::fromText(before->totalCostAmount) != total);

    const auto approved = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    const std::optional<DesktopProjectListRow> after = listed(projectId);
    QVERIFY(after);
    QVERIFY2(after->projectStatus == QLatin1String("settled") ||
                 after->projectStatus == QLatin1String("closed"),
             qPrintable(after->projectStatus));
    // The expected figures were read before the approval, so the project has to take over what was
    // approved.
    QCOMPARE(Decimal::fromText(after->totalCostAmount), total);
    QCOMPARE(Decimal::fromText(after->profitAmount),
             Decimal::fromText(jsonText(settlement.value("profitAmount", Json()))));
}

void TestDemoWorldFlows::invoicesStayWithinTheirProjects_data()
{
    QTest::addColumn<bool>("av");
    // The batch whose receipt mark waits for the demo user, the mark's task and the receipt state
    // its invoice stage gives the project.
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("taskId");
    // The state the project must show after the mark is approved; it is that of the stage the
    // batch was invoiced at, hence different for the two tenants.
    QTest::addColumn<QString>("received");
    QTest::newRow("factory") << false << "6901"
                             << "1861100000000006401"
                             << "middle";
    QTest::newRow("av") << true << "8808"
                        << "286110000008831"
                        << "final";
}

// 应收看板: what a project was invoiced over its batches is within what it is to receive (the batch's
// 项目应收总金额 too), a project reads received only once a batch of it is marked received, and
// 项目立项 shows each project as received as its batches are; approving the waiting mark marks the
// project received there too.
void TestDemoWorldFlows::invoicesStayWithinTheirProjects()
{
    QFETCH(bool, av);
    QFETCH(QString, batch);
    QFETCH(QString, taskId);
    QFETCH(QString, received);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    // Indexed by the project's name, because the items of a batch carry the name the project had
    // and the board is compared through it.
    const auto listedProjects = [&world]() {
        DesktopProjectListQuery query;
        query.pageSize = 100;
        QMap<QString, DesktopProjectListRow> byName;
        const auto page = awaitOutcome(world.projectList()->loadPage(query));
        if (page.value) {
            for (const DesktopProjectListRow &row : page.value->rows) {
                byName.insert(row.projectName, row);
            }
        }
        return byName;
    };
    const QMap<QString, DesktopProjectListRow> projects = listedProjects();
    QVERIFY(!projects.isEmpty());
    const auto page = awaitOutcome(board.repository->loadPage(everyDemoReceivable()));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    // A running sum per project over all batches, checked after each addition. For a project to
    // receive 45000, batches of 30000 and 20000 would pass the first time and fail at the second.
    QMap<QString, Decimal> invoiced;
    QString batchProject;
    for (const DesktopReceivableRow &row : page.value->rows) {
        const auto detail = awaitOutcome(board.repository->loadDetail(row.invoiceApplyId));
        QVERIFY2(detail.value, qPrintable(row.invoiceApplyId + failureOf(detail.error)));
        // Whether the batch as a whole is marked received; each of its projects must say the same.
        const bool marked = detail.value->receiptStatus == QLatin1String("all_received");
        // A batch that names no project has nothing to compare and is left out.
        if (detail.value->relationItems.isEmpty()) {
            continue;
        }
        const Decimal amount = Decimal::fromText(detail.value->invoiceAmount);
        // What the batch's projects are to receive must at least cover what the batch invoices.
        QVERIFY2(Decimal::fromText(detail.value->totalProjectReceivableAmount().value_or(QString())) >=
                     amount,
                 qPrintable(row.invoiceApplyId));
        for (const DesktopReceivableProjectItem &item : detail.value->relationItems) {
            const QString name = item.projectNameSnapshot;
            QVERIFY2(projects.contains(name), qPrintable(name));
            // Every demo batch covers one project, so all it invoiced is that project's.
            invoiced[name] += amount;
            QVERIFY2(invoiced[name] <= Decimal::fromText(projects[name].finalReceivableAmount),
                     qPrintable(row.invoiceApplyId + QLatin1Char(' ') + name));
            // Two yes-or-no answers are compared: the item reads something other than "unreceived"
            // exactly when the batch is marked. Either one without the other fails.
            QVERIFY2((item.receiptStatus != QLatin1String("unreceived")) == marked,
                     qPrintable(row.invoiceApplyId + QLatin1Char(' ') + item.receiptStatus));
            QCOMPARE(projects[name].receiptStatus, item.receiptStatus);
            if (row.invoiceApplyId == batch) {
                batchProject = name;
            }
        }
    }
    QVERIFY(!batchProject.isEmpty());
    // The waiting mark has had no effect so far, which makes the change after the approval
    // visible.
    QCOMPARE(projects[batchProject].receiptStatus, QStringLiteral("unreceived"));
    const auto approved = awaitOutcome(world.todo().completeApprovalTask(taskId, {}));
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    // The project list is loaded again here, since the map read at the beginning still holds the
    // old state.
    QCOMPARE(listedProjects().value(batchProject).receiptStatus, received);
    // The invoice form's picker lists the project as received at once, as 项目立项 does.
    const auto picker = awaitOutcome(world.operations().rawGet(
        (av ? QStringLiteral("/av") : QStringLiteral("/erp")) + QStringLiteral("/selector/project/options"),
        {{QStringLiteral("pageNum"), QStringLiteral("1")},
         {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(picker.value, qPrintable(failureOf(picker.error)));
    QString picked;
    for (const Json &row : picker.value->value("data", Json::array())) {
        if (QString::fromStdString(row.value("projectName", std::string())) == batchProject) {
            picked = QString::fromStdString(row.value("receiptStatus", std::string()));
        }
    }
    // An empty text is left if the picker lacks the project, so this also checks that a received
    // project is still listed.
    QCOMPARE(picked, received);
}

void TestDemoWorldFlows::projectInvoiceStatesAreTheirApprovedInvoices_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 项目立项's 发票状态 is what the tenant's approved invoices of the project give it, the furthest stage
// any of them was invoiced at ("unissued", or "not_required" for a project that needs none, when none
// was); the invoice form's picker lists every project with the invoice and receipt states 项目立项
// shows.
void TestDemoWorldFlows::projectInvoiceStatesAreTheirApprovedInvoices()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const ApiOperations operations = world.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // The position in this list is the rank of a stage. The empty text stands first, for a project
    // with nothing invoiced yet, and a stage not in the list gets -1 and never wins.
    const QStringList stages = {QString(), QStringLiteral("advance"), QStringLiteral("middle"),
                                QStringLiteral("final"), QStringLiteral("all_issued")};
    DesktopInvoiceApplyListQuery invoiceQuery;
    invoiceQuery.pageSize = 100;
    const auto invoices = awaitOutcome(world.invoiceApplications()->loadPage(invoiceQuery));
    QVERIFY2(invoices.value, qPrintable(failureOf(invoices.error)));
    QMap<QString, QString> furthest;
    for (const DesktopInvoiceApplyListRow &row : invoices.value->rows) {
        if (row.approveStatus != QLatin1String("approved")) {
            continue;
        }
        const auto detail = awaitOutcome(
            operations.rawGet(root + QStringLiteral("/finance/invoice/") + row.invoiceApplyId, {}));
        QVERIFY2(detail.value, qPrintable(row.invoiceApplyId + failureOf(detail.error)));
        const Json data = detail.value->value("data", Json::object());
        for (const Json &relation : data.value("relationItems", Json::array())) {
            const QString project = jsonText(relation.value("projectId", Json()));
            const QString stage = jsonText(relation.value("invoiceStatus", Json()));
            // Keeps the highest rank seen so far, in whatever order the invoices come: "advance",
            // then "final", then "middle" leaves "final".
            if (stages.indexOf(stage) > stages.indexOf(furthest.value(project))) {
                furthest[project] = stage;
            }
        }
    }
    // Three projects with approved invoices are the least that makes the comparison below worth
    // something.
    QVERIFY(furthest.size() >= 3);

    DesktopProjectListQuery projectQuery;
    projectQuery.pageSize = 100;
    const auto projects = awaitOutcome(world.projectList()->loadPage(projectQuery));
    QVERIFY2(projects.value && !projects.value->rows.isEmpty(), qPrintable(failureOf(projects.error)));
    const auto picker =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/selector/project/options"),
                                       {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                        {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(picker.value, qPrintable(failureOf(picker.error)));
    QMap<QString, Json> picked;
    for (const Json &row : picker.value->value("data", Json::array())) {
        picked.insert(jsonText(row.value("projectId", Json())), row);
    }
    QSet<QString> states;
    for (const DesktopProjectListRow &row : projects.value->rows) {
        const QString expected = furthest.value(row.projectId);
        // Nothing approved was found for the project; the two words then differ in whether it
        // needs an invoice at all, and either is accepted.
        if (expected.isEmpty()) {
            QVERIFY2(row.invoiceStatus == QLatin1String("unissued") ||
                         row.invoiceStatus == QLatin1String("not_required"),
                     qPrintable(row.projectId + QLatin1Char(' ') + row.invoiceStatus));
        } else {
            QVERIFY2(row.invoiceStatus == expected,
                     qPrintable(row.projectId + QLatin1Char(' ') + row.invoiceStatus));
        }
        // Gathered to show at the end that several states really occurred.
        states.insert(row.invoiceStatus);
        QVERIFY2(picked.contains(row.projectId), qPrintable(row.projectId));
        // The picker is compared by project id, as text, with the state the project list shows,
        // for both the invoice and the receipt.
        QCOMPARE(jsonText(picked[row.projectId].value("invoiceStatus", Json())), row.invoiceStatus);
        QCOMPARE(jsonText(picked[row.projectId].value("receiptStatus", Json())), row.receiptStatus);
    }
    QVERIFY(states.size() >= 3);
}

void TestDemoWorldFlows::theDashboardSumsTheInvoicesAndReceipts_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// 经营数据 over the whole period: 已开票 is what the approved invoices of the projects invoiced and
// 已回款 what 应收看板 shows received against them; 已回款 + 未回款 (and 已开票 + 未开票 where the service
// knows it) make the projects' receivable; the payables and payments are 挂账明细's.
void TestDemoWorldFlows::theDashboardSumsTheInvoicesAndReceipts()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    DemoReceivableBoard board(world);
    const auto page = awaitOutcome(board.repository->loadPage(everyDemoReceivable()));
    QVERIFY2(page.value && !page.value->rows.isEmpty(), qPrintable(failureOf(page.error)));
    Decimal issued;
    Decimal received;
    for (const DesktopReceivableRow &row : page.value->rows) {
        const auto detail = awaitOutcome(board.repository->loadDetail(row.invoiceApplyId));
        QVERIFY2(detail.value, qPrintable(row.invoiceApplyId + failureOf(detail.error)));
        // A batch without a related project is no part of the projects' figures on the dashboard,
        // so it is left out of the sums as well.
        if (detail.value->relationItems.isEmpty()) {
            continue;
        }
        issued += Decimal::fromText(row.invoiceAmount);
        received += Decimal::fromText(row.receivedAmount);
    }
    // Part of the money has come in and part is still open. With nothing or everything received, a
    // dashboard that mixed up the two sums could pass.
    QVERIFY(!received.isZero() && received < issued);
    const auto summary = awaitOutcome(world.operations().rawGet(
        (av ? QStringLiteral("/av") : QStringLiteral("/erp")) + QStringLiteral("/dashboard/summary"), {}));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    const Json data = summary.value->value("data", Json::object());
    // Reads one figure of the summary as a number, whether it was sent as a text or a number.
    const auto figure = [&data](const char *key) {
        return Decimal::fromText(jsonText(data.value(key, Json())));
    };
    QCOMPARE(figure("totalIssuedAmount"), issued);
    QCOMPARE(figure("totalReceivedAmount"), received);
    // Received and unreceived must make up the whole receivable amount; an invoice counted on one
    // side only would break the balance.
    QCOMPARE(figure("totalReceivedAmount") + figure("totalUnreceivedAmount"),
             figure("totalReceivableAmount"));
    // Checked only if the summary has this figure at all; the other equations hold for both
    // tenants.
    if (data.contains("totalUnissuedAmount")) {
        QCOMPARE(figure("totalIssuedAmount") + figure("totalUnissuedAmount"),
                 figure("totalReceivableAmount"));
    }

    // 挂账与付款 are 挂账明细's payables: 项目挂账 and 综合挂账 by their type, paid and unpaid.
    const auto ledger = awaitOutcome(world.operations().rawGet(
        (av ? QStringLiteral("/av") : QStringLiteral("/erp")) + QStringLiteral("/purchase/payable/list"),
        {{QStringLiteral("pageNum"), QStringLiteral("1")},
         {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    QVERIFY2(ledger.value, qPrintable(failureOf(ledger.error)));
    Decimal projectPayable;
    Decimal purchasePayable;
    Decimal paid;
    Decimal unpaid;
    for (const Json &payable : ledger.value->value("rows", Json::array())) {
        // The statement below adds the amount to one of two sums: the conditional selects the
        // variable itself, project payables by their type and everything else as purchase
        // payables.
        const Decimal owed = Decimal::fromText(jsonText(payable.value("paymentAmount", Json())));
        (payable.value("payableType", std::string()) == "project" ? projectPayable : purchasePayable) += owed;
        paid += Decimal::fromText(jsonText(payable.value("paidAmount", Json())));
        unpaid += Decimal::fromText(jsonText(payable.value("unpaidAmount", Json())));
    }
    // Makes sure the ledger has project payables and payments, so the comparisons are not between
    // zeros.
    QVERIFY(!projectPayable.isZero() && !paid.isZero());
    QCOMPARE(figure("projectPayableAmount"), projectPayable);
    QCOMPARE(figure("purchasePayableAmount"), purchasePayable);
    QCOMPARE(figure("totalPayableAmount"), projectPayable + purchasePayable);
    QCOMPARE(figure("totalPaidAmount"), paid);
    QCOMPARE(figure("totalUnpaidAmount"), unpaid);
}

// 同行看板 (av) sets the tenant's own records against each other: its projects are the settled projects
// 项目立项 lists for a peer, at what each is to receive; its payables are the approved cost entries paid
// through a peer (成本录入), at their amounts; the totals add up the rows, and every recorded offset
// names rows of the board.
void TestDemoWorldFlows::theOffsetBoardIsTheTenantsWorld()
{
    DemoFlowWorld world(true);
    QVERIFY(world.signedIn);
    const AvOffsetDashboardRepository board =
        AvOffsetDashboardRepository::scoped([] { return true; }, [] { return true; }, *world.fixture.scope(),
                                            *world.fixture.registry, world.fixture.client.get());
    DesktopProjectListQuery query;
    query.pageSize = 100;
    const auto listed = awaitOutcome(world.projectList()->loadPage(query));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    // The board gives project ids, so the listed projects are indexed by id to be compared with
    // it.
    QMap<QString, DesktopProjectListRow> projectsById;
    for (const DesktopProjectListRow &row : listed.value->rows) {
        projectsById.insert(row.projectId, row);
    }
    const auto entries =
        awaitOutcome(world.operations().rawGet(QStringLiteral("/av/project/cost-entry/list"),
                                               {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    QVERIFY2(entries.value, qPrintable(failureOf(entries.error)));
    // The expected payables: approved cost entries paid through a peer. The key is put together as
    // the board writes its record keys, so the entry 8201 would be project_cost_entry-8201.
    QMap<QString, Json> peerPayables;
    for (const Json &entry : entries.value->value("rows", Json::array())) {
        if (entry.value("paymentMethod", std::string()) == "peer_company" &&
            entry.value("approveStatus", std::string()) == "approved") {
            peerPayables.insert(QStringLiteral("project_cost_entry-") +
                                    QString::fromStdString(entry.value("costEntryId", std::string())),
                                entry);
        }
    }

    const auto projects = awaitOutcome(board.projects({}));
    QVERIFY2(projects.value && !projects.value->isEmpty(), qPrintable(failureOf(projects.error)));
    // Holds the ids of the board's projects and the record keys of its payables together. The
    // recorded offsets further down refer to either kind, and both are looked up here.
    QSet<QString> boardRows;
    Decimal projectTotal;
    for (const AvOffsetProject &project : *projects.value) {
        QVERIFY2(projectsById.contains(project.projectId), qPrintable(project.projectId));
        const DesktopProjectListRow &listedProject = projectsById[project.projectId];
        QCOMPARE(project.projectName, listedProject.projectName);
        QCOMPARE(project.peerName, listedProject.peerName);
        QVERIFY(!project.peerProfileId.isEmpty());
        QVERIFY(listedProject.projectStatus == QLatin1String("settled") ||
                listedProject.projectStatus == QLatin1String("closed"));
        QCOMPARE(Decimal::fromText(project.projectAmount.value_or(QString())),
                 Decimal::fromText(listedProject.finalReceivableAmount));
        // A project can be chosen for an offset only while it has none; the two fields must not
        // contradict each other.
        QCOMPARE(project.selectable, project.offsetStatus == QLatin1String("unoffset"));
        projectTotal += Decimal::fromText(project.projectAmount.value_or(QString()));
        boardRows.insert(project.projectId);
    }
    // Every settled peer project of the list is on the board.
    for (const DesktopProjectListRow &row : listed.value->rows) {
        // The way back: the loop above showed that what is on the board is a settled project, this
        // one that no settled project with a peer is missing.
        if (!row.peerName.isEmpty() &&
            (row.projectStatus == QLatin1String("settled") || row.projectStatus == QLatin1String("closed"))) {
            QVERIFY2(boardRows.contains(row.projectId), qPrintable(row.projectId));
        }
    }
    const auto payables = awaitOutcome(board.payables({}));
    QVERIFY2(payables.value, qPrintable(failureOf(payables.error)));
    // The same number on both sides, together with the check that each payable is an expected one,
    // shows that none is left out.
    QCOMPARE(payables.value->size(), peerPayables.size());
    Decimal payableTotal;
    QSet<QString> peersOnBothSides;
    for (const AvOffsetPayable &payable : *payables.value) {
        QVERIFY2(peerPayables.contains(payable.recordKey), qPrintable(payable.recordKey));
        const Json &entry = peerPayables[payable.recordKey];
        QCOMPARE(payable.peerName, QString::fromStdString(entry.value("peerName", std::string())));
        QCOMPARE(payable.projectName,
                 QString::fromStdString(entry.value("projectNameSnapshot", std::string())));
        QCOMPARE(Decimal::fromText(payable.payableAmount.value_or(QString())),
                 Decimal::fromText(QString::fromStdString(entry.value("costAmount", std::string()))));
        payableTotal += Decimal::fromText(payable.payableAmount.value_or(QString()));
        boardRows.insert(payable.recordKey);
        // Looks for a peer that also owes something on the project side, since an offset needs
        // amounts in both directions.
        for (const AvOffsetProject &project : *projects.value) {
            if (project.peerProfileId == payable.peerProfileId) {
                peersOnBothSides.insert(payable.peerProfileId);
            }
        }
    }
    // Kept as a set, so a peer with several payables counts once; two different peers must have
    // both sides.
    QVERIFY(peersOnBothSides.size() >= 2);

    const auto summary = awaitOutcome(board.summary({}));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    QCOMPARE(summary.value->projectCount, std::optional<qint64>(projects.value->size()));
    QCOMPARE(summary.value->payableCount, std::optional<qint64>(payables.value->size()));
    QCOMPARE(Decimal::fromText(summary.value->projectTotalAmount.value_or(QString())), projectTotal);
    QCOMPARE(Decimal::fromText(summary.value->payableTotalAmount.value_or(QString())), payableTotal);
    // The difference is the projects' total less the payables' total, so it is negative if more is
    // owed to the peers than they owe.
    QCOMPARE(Decimal::fromText(summary.value->diffAmount.value_or(QString())), projectTotal - payableTotal);

    const auto records = awaitOutcome(board.records(1));
    QVERIFY2(records.value && !records.value->rows.isEmpty(), qPrintable(failureOf(records.error)));
    QSet<QString> settledByOffsets;
    for (const AvOffsetRecord &record : records.value->rows) {
        for (const AvOffsetRecordItem &item : record.items) {
            // A project item is found by its source id, a payable by its record key, the same two
            // forms in which boardRows was filled.
            const QString key = item.sideType == QLatin1String("project") ? item.sourceId : item.recordKey;
            QVERIFY2(boardRows.contains(key), qPrintable(record.offsetId + QLatin1Char(' ') + key));
            // Only an approved offset settles anything, and only its payables are collected: the
            // ledger below is compared for those.
            if (record.approveStatus == QLatin1String("approved") &&
                item.sideType != QLatin1String("project")) {
                settledByOffsets.insert(key);
            }
        }
    }
    QVERIFY(!settledByOffsets.isEmpty());

    // 挂账明细 owes each peer what the board sets against it; a payable to a peer is paid off (已付清,
    // nothing unpaid) exactly when an approved offset of the board holds it, and no payable reads a
    // status the ledger has no words for.
    const auto ledger = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/av/purchase/payable/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                      {QStringLiteral("pageSize"), QStringLiteral("500")}}));
    QVERIFY2(ledger.value, qPrintable(failureOf(ledger.error)));
    QSet<QString> onLedger;
    for (const Json &payable : ledger.value->value("rows", Json::array())) {
        const QString key = QString::fromStdString(payable.value("recordKey", std::string()));
        onLedger.insert(key);
        const std::string status = payable.value("paymentStatus", std::string());
        QVERIFY2(status == "paid" || status == "unpaid",
                 qPrintable(key + QLatin1Char(' ') + QString::fromStdString(status)));
        if (peerPayables.contains(key)) {
            const Json unpaid = payable.value("unpaidAmount", Json());
            // Paid off means both the status and an unpaid amount of zero. The amount may be a
            // text or a number and is read accordingly.
            const bool paidOff =
                status == "paid" &&
                Decimal::fromText(QString::fromStdString(unpaid.is_string() ? unpaid.get<std::string>()
                                                                            : unpaid.dump())) == Decimal();
            // Holds in both directions: a payable in an approved offset must be paid off, and one
            // that is paid off must be in such an offset.
            QVERIFY2(paidOff == settledByOffsets.contains(key), qPrintable(key));
            QCOMPARE(QString::fromStdString(payable.value("supplierName", std::string())),
                     QString::fromStdString(peerPayables[key].value("peerName", std::string())));
        }
    }
    for (const QString &key : peerPayables.keys()) {
        // The loop over the ledger could not notice a payable that is missing there; this one
        // does.
        QVERIFY2(onLedger.contains(key), qPrintable(key));
    }
}

void TestDemoWorldFlows::writesAreInTheTenantsOperationLog_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("account");
    // An entry in approval or approved, whose delete the service refuses.
    QTest::addColumn<QString>("heldEntry");
    QTest::newRow("factory") << false << "demo"
                             << "7101";
    QTest::newRow("av") << true << "demo-av"
                        << "8201";
}

// Every write of the signed-in user lands in the tenant's operation log, the newest first: a cost
// entry entered, withdrawn and deleted, a refused delete with the service's text, and a refused
// password reset whose password the log never keeps.
void TestDemoWorldFlows::writesAreInTheTenantsOperationLog()
{
    QFETCH(bool, av);
    QFETCH(QString, account);
    QFETCH(QString, heldEntry);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    // Written in the format of the log, so that the two can be compared as texts. The two seconds
    // allow for the log's whole seconds.
    const QString before =
        QDateTime::currentDateTime().addSecs(-2).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Three writes in a row, each a log entry of its own: the entry, its withdrawal and its
    // deletion. The withdrawal has to come before the deletion, which is refused for a record in
    // approval.
    const QString id = enterCost(world);
    QVERIFY(!id.isEmpty());
    QVERIFY(!awaitOutcome(world.todo().cancelProcessApply(id)).error);
    QVERIFY(!awaitOutcome(world.costEntries()->remove(id)).error);
    // A delete that must be refused; its error is kept, because the log is expected to hold the
    // same text.
    const auto refused = awaitOutcome(world.costEntries()->remove(heldEntry));
    QVERIFY(refused.error);
    const ApiOperations operations = world.operations();
    // Sent in the clear, the service cannot decrypt it and refuses.
    awaitOutcome(operations.put(QStringLiteral("/system/user/resetPwd"),
                                Json{{"userId", 1}, {"password", "Secret@2027"}}));

    const auto log = awaitOutcome(operations.rawGet(QStringLiteral("/monitor/operlog/list"),
                                                    {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                     {QStringLiteral("pageSize"), QStringLiteral("10")}}));
    QVERIFY2(log.value, qPrintable(failureOf(log.error)));
    const Json rows = log.value->value("rows", Json::array());
    // Five writes are checked, and the last of them is compared with the row after it, so a sixth
    // row must exist.
    QVERIFY(rows.is_array() && rows.size() >= 6);
    // A value as text for one row and field; a missing one gives null. Expected texts are
    // therefore compared with what the log really contains.
    const auto text = [&rows](std::size_t row, const char *key) {
        const Json value = rows[row].value(key, Json());
        return QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
    };
    // Newest first: the reset, the refused delete, the delete, the withdrawal, the entry.
    const QStringList expected = {QStringLiteral("用户管理|2|1"), QStringLiteral("成本录入|3|1"),
                                  QStringLiteral("成本录入|3|0"), QStringLiteral("我发起的|0|0"),
                                  QStringLiteral("成本录入|1|0")};
    for (std::size_t row = 0; row < std::size_t(expected.size()); ++row) {
        // The three fields are joined with bars, title, kind of operation and status, so that one
        // text describes a row. The refused delete and the accepted one differ only in the last
        // part.
        QCOMPARE(text(row, "title") + QLatin1Char('|') + text(row, "businessType") + QLatin1Char('|') +
                     text(row, "status"),
                 expected.at(qsizetype(row)));
        QCOMPARE(text(row, "operName"), account);
        QVERIFY2(text(row, "operTime") >= before, qPrintable(text(row, "operTime")));
        // The ids fall strictly from row to row, which fixes the order even for writes made within
        // the same second.
        QVERIFY(text(row, "operId").toLongLong() > text(row + 1, "operId").toLongLong());
    }
    // The parameters are logged, but the password sent with them must not be among them.
    QVERIFY2(!text(0, "operParam").contains(QStringLiteral("Secret@2027")), qPrintable(text(0, "operParam")));
    QCOMPARE(text(0, "errorMsg"), QStringLiteral("解密失败"));
    QVERIFY(text(1, "operUrl").endsWith(heldEntry));
    const QString refusal = failureOf(refused.error);
    // The client puts something before the service's text, ending in a colon and a space. What
    // follows the first of these is the part the log has.
    QCOMPARE(text(1, "errorMsg"), refusal.mid(refusal.indexOf(QStringLiteral(": ")) + 2));
    QCOMPARE(text(1, "jsonResult"), QString());
    // The amount shows that row 4, the oldest of the five, is the entry made at the start and that
    // its parameters were kept.
    QVERIFY2(text(4, "operParam").contains(QStringLiteral("1280.50")), qPrintable(text(4, "operParam")));
    QCOMPARE(text(4, "requestMethod"), QStringLiteral("POST"));
}

void TestDemoWorldFlows::anAddedUsersRecordIsItsOwn_data()
{
    QTest::addColumn<bool>("av");
    // "cost" or "material".
    QTest::addColumn<QString>("kind");
    QTest::newRow("factory cost entry") << false << "cost";
    QTest::newRow("factory warehouse-out") << false << "material";
    QTest::newRow("av cost entry") << true << "cost";
    QTest::newRow("av warehouse-out") << true << "material";
}

// A user added in 用户管理 with a role signs in and creates a record: the record's list names that
// user as applicant, the flow it started is among that user's own applications (我发起的) with that
// user as initiator, the operation log names that user as operator; the administrator's own
// applications do not gain it. (Every module named the demo administrator, whoever signed in.)
void TestDemoWorldFlows::anAddedUsersRecordIsItsOwn()
{
    QFETCH(bool, av);
    QFETCH(QString, kind);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    const bool cost = kind == QLatin1String("cost");
    // The administrator's applications are counted before anybody else signs in, for the
    // comparison at the end.
    const auto adminsOwn = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(adminsOwn.value, qPrintable(failureOf(adminsOwn.error)));
    const QString clerk = QStringLiteral("录入员");
    QVERIFY(signInAsAddedUser(world, QStringLiteral("clerk1"), clerk, QStringLiteral("2")));

    const QString id = cost ? enterCost(world) : issueMaterial(world);
    QVERIFY(!id.isEmpty());
    // The record's list names the user who entered it.
    const auto listedBy = [&world, cost, &id]() -> QString {
        if (cost) {
            DesktopProjectCostEntryListQuery query;
            query.pageSize = 100;
            const auto page = awaitOutcome(world.costEntries()->loadPage(query));
            for (const auto &row : page.value ? page.value->rows : QList<DesktopProjectCostEntryListRow>()) {
                if (row.costEntryId == id) {
                    return row.createByName;
                }
            }
            return QString();
        }
        DesktopMaterialIssueListQuery query;
        query.pageSize = 100;
        const auto page = awaitOutcome(world.materialIssues()->loadPage(query));
        for (const auto &row : page.value ? page.value->rows : QList<DesktopMaterialIssueListRow>()) {
            if (row.issueId == id) {
                return row.createByName;
            }
        }
        return QString();
    };
    QCOMPARE(listedBy(), clerk);
    const auto own = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(own.value && !own.value->items.isEmpty(), qPrintable(failureOf(own.error)));
    // A user that has just been added has no other applications, so the total is exactly one.
    QCOMPARE(own.value->total, 1);
    const ApprovalTask &mine = own.value->items.front();
    QCOMPARE(mine.businessId, std::optional<QString>(id));
    QCOMPARE(mine.initiatorName, std::optional<QString>(clerk));
    QCOMPARE(mine.applicantName, clerk);
    const auto history = awaitOutcome(world.todo().getFlowHistory(id));
    QVERIFY2(history.value && !history.value->list.isEmpty(), qPrintable(failureOf(history.error)));
    // The first entry of the history is the submission, and it has to name the person who made it.
    QCOMPARE(history.value->list.front().approveName, clerk);

    // The administrator signs in again (a session of its own; the av pages' adapters start anew).
    const std::optional<LoginResultModel> admin =
        signInTo(world, av ? QStringLiteral("demo-av") : QStringLiteral("demo"), QStringLiteral("Demo@2026"));
    QVERIFY(admin);
    QVERIFY(world.fixture.signIn(admin->accessToken,
                                 av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory));
    // Both adapters were built for the added user. Emptied here, they are built again for the
    // administrator at the next call, so listedBy() below reads under the session that is current
    // now.
    world.projectAdapter.reset();
    world.issueAdapter.reset();
    QCOMPARE(listedBy(), clerk);
    const auto adminsAfter = awaitOutcome(world.todo().pageByCurrent({}, 1, 10));
    QVERIFY2(adminsAfter.value, qPrintable(failureOf(adminsAfter.error)));
    // The total is compared and not just the first page, so an application further down would be
    // noticed too.
    QCOMPARE(adminsAfter.value->total, adminsOwn.value->total);
    for (const ApprovalTask &task : adminsAfter.value->items) {
        QVERIFY(task.businessId != std::optional<QString>(id));
    }
    const auto log = awaitOutcome(world.operations().rawGet(
        QStringLiteral("/monitor/operlog/list"), {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                  {QStringLiteral("pageSize"), QStringLiteral("10")}}));
    QVERIFY2(log.value, qPrintable(failureOf(log.error)));
    const Json rows = log.value->value("rows", Json::array());
    // The newest POST that does not concern the users. Adding the user was a POST as well, made by
    // the administrator, and must not be taken for it.
    const auto entered = std::find_if(rows.begin(), rows.end(), [](const Json &row) {
        return row.value("requestMethod", std::string()) == "POST" &&
               row.value("title", std::string()) != "用户管理";
    });
    QVERIFY(entered != rows.end());
    // The log names the account, clerk1, while the lists and the flow name the person's nickname.
    QCOMPARE(QString::fromStdString(entered->value("operName", std::string())), QStringLiteral("clerk1"));
}

void TestDemoWorldFlows::pagesCarryTheWriteRightsTheyAskFor_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("right");
    QTest::newRow("factory") << false << "成本录入"
                             << "erp:projectCostEntry:add";
    QTest::newRow("av") << true << "成本录入"
                        << "av:projectCostEntry:add";
}

// Each page of the tenant's menu table holds, as its buttons, every write right the desktop asks of
// that page (新增, 修改, 删除, 导出 …), so 角色管理 can give them: a role given the cost entry page with
// its 新增 reaches its user's next session, which then holds the right. (The table had buttons for
// three system pages only, so a tenant user's business pages were read-only.)
void TestDemoWorldFlows::pagesCarryTheWriteRightsTheyAskFor()
{
    QFETCH(bool, av);
    QFETCH(QString, page);
    QFETCH(QString, right);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    // Taken while the administrator is signed in. It reads the menu table and later changes the
    // role.
    const ApiOperations admin = world.operations();
    const auto table = awaitOutcome(admin.rawGet(QStringLiteral("/system/menu/list"), {}));
    QVERIFY2(table.value, qPrintable(failureOf(table.error)));
    const Json records = table.value->value("data", Json::array());
    QVERIFY(records.is_array() && !records.empty());
    const auto text = [](const Json &record, const char *key) { return jsonText(record.value(key, Json())); };
    // All missing rights are collected and reported at once, so a single run shows every page that
    // lacks a button.
    QStringList missing;
    // Filled with the ids of the page and the button the row asks for, and given to the role
    // afterwards.
    Json grantedIds = Json::array();
    for (const Json &record : records) {
        // "C" marks the pages of the table; "F", further down, marks the buttons that belong to a
        // page.
        if (text(record, "menuType") != QLatin1String("C")) {
            continue;
        }
        const QString feature = DesktopMenuResolver::featureOfComponent(text(record, "component"));
        const std::optional<DesktopFeatureSpec> spec = DesktopFeatureCatalog::find(feature);
        // Pages for which the desktop has no feature ask for no rights and are passed over.
        if (!spec) {
            continue;
        }
        QStringList buttons;
        for (const Json &button : records) {
            // The buttons of a page are found through their parent id, by going through the whole
            // table again for each page.
            if (text(button, "menuType") == QLatin1String("F") &&
                text(button, "parentId") == text(record, "menuId")) {
                buttons << text(button, "perms");
                if (text(record, "menuName") == page && text(button, "perms") == right) {
                    grantedIds.push_back(record.at("menuId"));
                    grantedIds.push_back(button.at("menuId"));
                }
            }
        }
        for (const auto &[action, permission] : spec->actionPermissions) {
            // A right needs no button if the page itself carries it or if it is one of those that
            // open the page. Any other right must be there as a button, or no role could be given
            // it.
            if (permission != text(record, "perms") && !spec->permissions.contains(permission) &&
                !buttons.contains(permission)) {
                missing << text(record, "menuName") + QLatin1Char(' ') + permission;
            }
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral("; "))));
    // One page and one button, so two ids. Fewer would mean that the row names something the table
    // lacks, more that the pair occurs twice.
    QCOMPARE(grantedIds.size(), std::size_t(2));

    // 角色管理 gives 项目经理 the page with its 新增; a user of that role then holds the right.
    const auto role = awaitOutcome(admin.rawGet(QStringLiteral("/system/role/2"), {}));
    QVERIFY2(role.value, qPrintable(failureOf(role.error)));
    Json menuIds = role.value->value("data", Json::object()).value("menuIds", Json::array());
    // Added to the ids the role already has, so that the update names those again and the role
    // does not lose its pages.
    for (const Json &id : grantedIds) {
        menuIds.push_back(id);
    }
    const auto granted =
        awaitOutcome(admin.put(QStringLiteral("/system/role"), Json{{"roleId", 2}, {"menuIds", menuIds}}));
    QVERIFY2(!granted.error, qPrintable(failureOf(granted.error)));
    // The user is added after the role has been changed, so its first session already has the
    // wider rights.
    QVERIFY(
        signInAsAddedUser(world, QStringLiteral("clerk2"), QStringLiteral("录入员乙"), QStringLiteral("2")));
    const auto info = awaitOutcome(world.operations().rawGet(QStringLiteral("/system/user/getInfo"), {}));
    QVERIFY2(info.value, qPrintable(failureOf(info.error)));
    const Json rights = info.value->value("data", Json::object()).value("permissions", Json::array());
    QVERIFY2(std::find(rights.begin(), rights.end(), Json(right.toStdString())) != rights.end(),
             qPrintable(QString::fromStdString(rights.dump())));
    // The other write rights of the page stay the administrator's to give.
    QString edit = right;
    // The matching right to edit is made from the right to add by replacing the ending. The role
    // was given one button, so the user must not hold the neighbouring one.
    edit.replace(QStringLiteral(":add"), QStringLiteral(":edit"));
    QVERIFY(std::find(rights.begin(), rights.end(), Json(edit.toStdString())) == rights.end());
}

void TestDemoWorldFlows::anAddedUsersMessagesAndTasksAreItsOwn_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A user added in 用户管理 meets its own messages and tasks, not the administrator's: 消息 holds the
// announcements to everyone (a new one unread, on the badge) and none of the administrator's work
// notices; 我的待办 and 首页's counts hold no task, as none is assigned to the user. The administrator's
// stay as they were. (A tenant user's session was answered the administrator's.)
void TestDemoWorldFlows::anAddedUsersMessagesAndTasksAreItsOwn()
{
    QFETCH(bool, av);
    DemoFlowWorld world(av);
    QVERIFY(world.signedIn);
    // Like the four lambdas after it, this asks through the world's current session at each call,
    // so the same lambda serves the administrator and the added user. A failed read gives -1,
    // which none of the expected values is.
    const auto unread = [&world]() -> qint64 {
        const auto summary = awaitOutcome(WorkNoticeApi(world.operations()).summary());
        return summary.value ? summary.value->unreadCount : -1;
    };
    const auto titles = [&world]() {
        QStringList shown;
        const auto page = awaitOutcome(WorkNoticeApi(world.operations()).page(1));
        for (const WorkNoticeItem &item : page.value ? page.value->items : QList<WorkNoticeItem>()) {
            shown << item.title;
        }
        return shown;
    };
    // The total over all pages is returned, not the number of tasks on the first one.
    const auto waiting = [&world]() -> qint64 {
        const auto page = awaitOutcome(world.todo().pageByTaskWait({}, 1, 10));
        return page.value ? page.value->total : -1;
    };
    const auto workbenchTodo = [&world]() -> qint64 {
        const auto bench = awaitOutcome(world.operations().rawGet(QStringLiteral("/mobile/workbench"), {}));
        // The default is -1 as well, so a workbench without the count cannot pass for one that
        // says zero.
        return bench.value ? bench.value->value("data", Json::object()).value("todoCount", -1LL) : -1;
    };
    // The to-dos the month's calendar counts (个人待办).
    const auto monthsTodos = [&world]() -> qint64 {
        const auto month = awaitOutcome(world.operations().rawGet(
            world.av ? QStringLiteral("/av/dashboard/project-schedule/calendar")
                     : QStringLiteral("/erp/dashboard/project-schedule/calendar"),
            {{QStringLiteral("month"), QDate::currentDate().toString(QStringLiteral("yyyy-MM"))}}));
        if (!month.value) {
            return -1;
        }
        qint64 todos = 0;
        for (const Json &day : month.value->value("data", Json::array())) {
            // The month's days are added up; a day without the field counts as zero.
            todos += jsonText(day.value("todoCount", Json(0))).toLongLong();
        }
        return todos;
    };
    // The administrator's figures are taken before the new user signs in. They must be above zero,
    // or the zeros expected for that user would not show any difference.
    const qint64 adminsTodos = monthsTodos();
    QVERIFY(adminsTodos > 0);
    const QStringList adminsTitles = titles();
    const qint64 adminsUnread = unread();
    const qint64 adminsWaiting = waiting();
    QVERIFY(adminsUnread > 0 && adminsWaiting > 0);
    // The home page's count and the list of waiting tasks are two ways to the same number.
    QCOMPARE(workbenchTodo(), adminsWaiting);

    QVERIFY(
        signInAsAddedUser(world, QStringLiteral("clerk3"), QStringLiteral("录入员丙"), QStringLiteral("2")));
    const QStringList own = titles();
    QVERIFY(!own.isEmpty());
    for (const QString &title : own) {
        // What the new user sees is part of what the administrator sees: the announcements to
        // everyone. Any other title would be a message from elsewhere.
        QVERIFY2(adminsTitles.contains(title), qPrintable(title));
    }
    // Strictly fewer, because the administrator's page also has work notices addressed to that
    // account.
    QVERIFY(own.size() < adminsTitles.size());
    // The announcements that were there before the user was added do not count as unread for it.
    QCOMPARE(unread(), 0);
    QCOMPARE(waiting(), 0);
    QCOMPARE(workbenchTodo(), 0);
    QCOMPARE(monthsTodos(), 0);
    // Its own tasks and applications are its to see (我的任务).
    const auto info = awaitOutcome(world.operations().rawGet(QStringLiteral("/system/user/getInfo"), {}));
    QVERIFY2(info.value, qPrintable(failureOf(info.error)));
    const Json rights = info.value->value("data", Json::object()).value("permissions", Json::array());
    // Having no tasks must not come from having no right to look at them.
    QVERIFY(std::find(rights.begin(), rights.end(), Json("workflow:instance:currentList")) != rights.end());

    // The administrator publishes a notice: it reaches the user unread.
    const std::optional<LoginResultModel> admin =
        signInTo(world, av ? QStringLiteral("demo-av") : QStringLiteral("demo"), QStringLiteral("Demo@2026"));
    QVERIFY(admin);
    const ManagementBusinessDomain domain =
        av ? ManagementBusinessDomain::av : ManagementBusinessDomain::factory;
    QVERIFY(world.fixture.signIn(admin->accessToken, domain));
    // A notice with status "0" is published at once. It is the only new message after the user was
    // added, which the count at the end relies on.
    Json notice = Json::object();
    notice["noticeTitle"] = "盘点安排";
    notice["noticeType"] = "2";
    notice["noticeContent"] = "<p>周五盘点。</p>";
    notice["status"] = "0";
    QVERIFY(!awaitOutcome(world.operations().post(QStringLiteral("/system/notice"), notice)).error);
    // The administrator's tasks and to-dos are as they were, although another user has been signed
    // in meanwhile.
    QCOMPARE(waiting(), adminsWaiting);
    QCOMPARE(monthsTodos(), adminsTodos);
    // The user's session was replaced when the administrator signed in, so it signs in again with
    // the password all added users share.
    const std::optional<LoginResultModel> again =
        signInTo(world, QStringLiteral("clerk3"), QStringLiteral("Clerk@2026"));
    QVERIFY(again);
    QVERIFY(world.fixture.signIn(again->accessToken, domain));
    QVERIFY(titles().contains(QStringLiteral("盘点安排")));
    // Exactly the notice just published: the count was zero before, and the earlier announcements
    // stay out of it.
    QCOMPARE(unread(), 1);
}

APP_TEST_MAIN(TestDemoWorldFlows)
#include "test_demo_world_flows.moc"
