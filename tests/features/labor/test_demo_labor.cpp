#include "core/decimal.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/models/approval_detail_entry.h"
#include "features/approvals/todo/models/approval_resubmit_target.h"
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_export.h"
#include "features/labor/desktop_labor_rule_api.h"
#include "features/labor/desktop_labor_rule_repository.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_repository.h"
#include "features/labor/production_report_vo.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>

// The demo service gives the factory tenant the labour form's choices and a report returned to its
// applicant, and serves the reports the approvals of both tenants name, with figures that add up.
class TestDemoLabor final : public QObject
{
    Q_OBJECT

private slots:
    void theFormHasItsChoices();
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row. Renaming one of the pair without the other cuts the rows off from their test.
    void theReportsTheApprovalsNameAddUp_data();
    void theReportsTheApprovalsNameAddUp();
    void theReturnedReportOpensForResubmission();
    void eachTenantsMenuLeadsToItsLaborPages_data();
    void eachTenantsMenuLeadsToItsLaborPages();
    void eachTenantListsReportsInEveryState_data();
    void eachTenantListsReportsInEveryState();
    void eachTenantHasItsRule_data();
    void eachTenantHasItsRule();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
    void theAvFormEditsAStoredReportUnderItsRule();
    void theReportsUnderApprovalWaitForTheUser_data();
    void theReportsUnderApprovalWaitForTheUser();
};

namespace {

// Text that parsePlain rejects counts as -1 rather than zero, so an unreadable amount shifts a sum
// instead of dropping out of it unnoticed.
Decimal demoLaborAmount(const QString &text)
{
    return Decimal::parsePlain(text).value_or(Decimal(-1));
}

// A fixed clock for the list controller, passed as a function pointer. It keeps the default date
// range, and with it the expected report counts, from moving with the day the tests run.
QDateTime demoLaborToday()
{
    return QDateTime(QDate(2026, 12, 16), QTime(9, 0));
}

// The list of the tenant's reports: the factory routes, or the av ones through the labour adapter.
struct DemoLaborList
{
    // Stays null for the factory tenant. Members are destroyed in reverse order, so the controller
    // goes first and the adapter that supplied the repository goes last; keep this order.
    std::unique_ptr<AvLaborAccountingRepositories> adapter;
    // Shared because the controller holds it too, and the workbook test hands the same repository
    // to its exporter.
    std::shared_ptr<DesktopLaborAccountingListRepository> repository;
    std::unique_ptr<DesktopLaborAccountingListController> controller;

    // Declare the world before the list, as the tests do: the av adapter is given a bare pointer
    // to the world's client, which the list does not own.
    explicit DemoLaborList(DemoTenantWorld &world)
    {
        if (world.av) {
            // Answers true to each of the three conditions the adapter takes, so none of them
            // holds a call back here.
            const auto yes = [] { return true; };
            adapter = std::make_unique<AvLaborAccountingRepositories>(
                yes, yes, yes, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = adapter->reports();
        } else {
            repository = std::make_shared<DesktopLaborAccountingListRepository>(
                DesktopLaborAccountingListApi(world.operations()));
        }
        controller = std::make_unique<DesktopLaborAccountingListController>(repository, &demoLaborToday);
    }
};

} // namespace

// Loads the options once and checks the lists the form offers, then searches the projects by name
// through the same controller.
void TestDemoLabor::theFormHasItsChoices()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    // Checked apart from completion, because loadOptions reports its failure through optionsError.
    // The value_or gives the message a string to print when there is no error.
    QVERIFY2(!form.optionsError(), qPrintable(form.optionsError().value_or(QString())));
    QStringList scenes;
    for (const DesktopLaborOption &scene : form.scenes()) {
        scenes.append(scene.value);
    }
    QVERIFY(scenes.contains(QStringLiteral("worker_clock")));
    // These are lower bounds, not exact counts, so the demo data can gain entries without breaking
    // the test. The project bound also guarantees an element for the front() call below, since a
    // failed QVERIFY leaves the test.
    QVERIFY(form.workTypes().size() >= 4);
    QVERIFY(form.employmentTypes().size() >= 2);
    QVERIFY(form.skillLevels().size() >= 3);
    QVERIFY(form.projects().size() >= 20);
    // The picker's projects carry what the form shows of them.
    const DesktopLaborProject first = form.projects().front();
    QVERIFY(!first.clientName.isEmpty());
    QVERIFY(!first.projectManagerName.isEmpty());
    // The establishing date must be present and have text, while the entry date below is checked
    // for presence alone.
    QVERIFY(first.establishDate && !first.establishDate->isEmpty());
    QVERIFY(first.entryDate);
    // At least twenty projects were loaded above, so a single match shows that the name narrowed
    // the result. Project 1004 is also the one the returned report 6802 belongs to.
    const auto found = awaitOutcome(form.loadProjectPage(QStringLiteral("金桥厂区污水站改造"), 50));
    QVERIFY2(found.value, qPrintable(failureOf(found.error)));
    QCOMPARE(found.value->size(), 1);
    QCOMPARE(found.value->front().projectId, QStringLiteral("1004"));
}

// The totals are text with two decimals because the test compares them as text first: a service
// answering 1560 instead of 1560.00 would fail.
void TestDemoLabor::theReportsTheApprovalsNameAddUp_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("total");
    QTest::newRow("factory, finished") << false << "6801"
                                       << "1560.00";
    QTest::newRow("factory, returned") << false << "6802"
                                       << "1065.50";
    QTest::newRow("av, finished") << true << "8701"
                                  << "880.00";
}

// Reads the report the way an approval does, then works each line out again with the form's
// calculator and adds up the results. This ties three figures together: the line's stored amount,
// the calculated one and the report's total. The calculator is used here without loading the
// form's options.
void TestDemoLabor::theReportsTheApprovalsNameAddUp()
{
    QFETCH(bool, av);
    QFETCH(QString, reportId);
    QFETCH(QString, total);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto read = awaitOutcome(api.getProductionReport(reportId));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    const ProductionReportVo report = ProductionReportVo::fromJson(*read.value);
    QCOMPARE(report.reportId, reportId);
    QCOMPARE(report.totalSalaryAmount, total);
    QVERIFY(!report.items.isEmpty());
    // Each line's amount is its calculation's, and the lines add up to the report's total.
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    Decimal sum;
    for (const ProductionReportItem &item : report.items) {
        // The inputs are the line's own shifts, hours and unit price, so a stored amount that does
        // not follow from them fails here, before the sum is looked at.
        const QString amount =
            form.calculate(item.normalShiftCount, item.overtimeHours, item.normalUnitPrice).amountText;
        QCOMPARE(item.salaryAmount, amount);
        const QString overtimeShifts =
            form.calculate(item.normalShiftCount, item.overtimeHours, item.normalUnitPrice)
                .overtimeShiftCountText;
        // Overtime shifts are compared after parsing, unlike the amounts above, which have to
        // match as text.
        QCOMPARE(Decimal::parse(item.overtimeShiftCount), Decimal::parse(overtimeShifts));
        sum += demoLaborAmount(amount);
    }
    QCOMPARE(demoLaborAmount(report.totalSalaryAmount), sum);
    // The stored av report must carry the rule it was worked out with. 8701 is the one av row in
    // the data, so the path can be written out.
    if (av) {
        const auto stored =
            awaitOutcome(world.operations().get(QStringLiteral("/av/production/report/8701"), {}));
        QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
        QVERIFY(LaborReportSubmitBo::fromJson(stored.value->data, true).calculationRule);
    }
}

// Follows a returned report from the applicant's task list to the form and back: find the task,
// check that it leads to a form the desktop can open, edit one line, save, and read the new total
// from the service.
void TestDemoLabor::theReturnedReportOpensForResubmission()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto mine = awaitOutcome(api.pageByCurrent({}, 1, 50));
    QVERIFY2(mine.value, qPrintable(failureMessage(mine.error)));
    // Found by business id, so the order of the tasks on the page does not matter.
    const auto returned =
        std::find_if(mine.value->items.begin(), mine.value->items.end(),
                     [](const ApprovalTask &task) { return task.businessId == QStringLiteral("6802"); });
    QVERIFY(returned != mine.value->items.end());
    const ApprovalDetailEntry entry = ApprovalDetailEntry::fromTask(*returned);
    QCOMPARE(entry.appBusinessType(), AppBusinessType::productionReport);
    // The approval flow calls this state "back", while the report's own approveStatus, checked
    // further down, says "rejected". The two words belong to different fields and are not
    // interchangeable.
    QCOMPARE(entry.flowStatus(), std::optional<QString>(QStringLiteral("back")));
    const std::optional<QString> route =
        ApprovalResubmitTargetRegistry::routeFor(AppBusinessType::productionReport, {});
    QCOMPARE(route, std::optional<QString>(QStringLiteral("/labor/accounting")));
    // Having a route is not enough: the approval page must also accept it as a resubmit target in
    // the factory domain.
    QVERIFY(
        DesktopApprovalDetailController::supportsResubmitTarget(route, ManagementBusinessDomain::factory));
    // Task details are read by task id, not by the report's business id; this id is written out
    // rather than taken from the task found above.
    const auto task = awaitOutcome(api.getTaskDetail(QStringLiteral("1861100000000006802")));
    QVERIFY2(task.value, qPrintable(failureMessage(task.error)));
    QVERIFY(task.value->resubmitTask);

    // The form loads it for editing, and a resubmitted edit is stored with the service's figures.
    DesktopLaborAccountingController form(
        new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    const auto stored = awaitOutcome(form.loadForEdit(QStringLiteral("6802")));
    QVERIFY2(stored.value, qPrintable(failureOf(stored.error)));
    QCOMPARE(stored.value->approveStatus, std::optional<QString>(QStringLiteral("rejected")));
    // Turns the stored values into what the form shows: a project, a date, a scene and rows whose
    // work type is an option with a label.
    const DesktopLaborStoredForm shown = form.storedForm(*stored.value);
    QCOMPARE(shown.project.projectId, QStringLiteral("1004"));
    QCOMPARE(shown.rows.size(), 2);
    QCOMPARE(shown.rows.front().workType->label, QStringLiteral("焊工"));
    QList<DesktopLaborLine> lines;
    // Each displayed row is turned back into a line, the shape buildDraft takes, so lines left
    // alone go back as they were loaded.
    for (const DesktopLaborFormRow &row : shown.rows) {
        lines.append(row.line());
    }
    // The total was 1065.50 with 600.00 on the other line, which left 465.50 here, or 1.33 shifts
    // at 350. Three overtime hours bring it to 1.5 shifts, so the saved total has to change.
    lines[0].overtimeHours = QStringLiteral("3");
    // The date and scene are optionals dereferenced here, so the stored report must have both.
    // Designated initializers must follow the order in which the struct declares its members.
    const DesktopLaborAccountingDraft draft = form.buildDraft({.stored = *stored.value,
                                                               .project = shown.project,
                                                               .workDate = *shown.workDate,
                                                               .scene = *shown.scene,
                                                               .remark = shown.remark,
                                                               .lines = lines});
    const auto saved = awaitOutcome(form.updateForResubmit(draft));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    // Read again through the approval's API instead of from the form, so the total compared is the
    // one the service stored.
    const auto reread = awaitOutcome(api.getProductionReport(QStringLiteral("6802")));
    QVERIFY2(reread.value, qPrintable(failureOf(reread.error)));
    // 王磊: 1.5 shifts at 350 (525.00), 陈静 unchanged (600.00).
    QCOMPARE(ProductionReportVo::fromJson(*reread.value).totalSalaryAmount, QStringLiteral("1125.00"));
}

// The second feature is the other tenant's page, which must be missing from the resolved menu.
void TestDemoLabor::eachTenantsMenuLeadsToItsLaborPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("otherFeature");
    QTest::newRow("factory") << false << "labor_accounting"
                             << "av_labor_accounting";
    QTest::newRow("av") << true << "av_labor_accounting"
                        << "labor_accounting";
}

// One menu serves both tenants; the av session's names the av list. Both have the rule editor.
void TestDemoLabor::eachTenantsMenuLeadsToItsLaborPages()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    QFETCH(QString, otherFeature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // The raw router reply goes through the same parser and resolver types the desktop shell
    // provides, so the service's menu and its mapping to features are checked together.
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
    // Without this check, a menu offering both tenants' pages would pass.
    QVERIFY(!features.contains(otherFeature));
    QVERIFY(features.contains(QStringLiteral("base_labor_calculation_rule")));
}

// The tenants use different words for a report under approval, so the word travels with the row.
// The total counts the reports inside the list's default date range.
void TestDemoLabor::eachTenantListsReportsInEveryState_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("inApproval");
    QTest::addColumn<int>("total");
    // The factory tenant has one more report of the year before, outside the default range.
    QTest::newRow("factory") << false << "approving" << 13;
    QTest::newRow("av") << true << "pending" << 7;
}

// Starts with the controller's default query, widens the page to see every report, then changes
// one copied query step by step. Each applyQuery therefore carries whatever the earlier steps left
// in it.
void TestDemoLabor::eachTenantListsReportsInEveryState()
{
    QFETCH(bool, av);
    QFETCH(QString, inApproval);
    QFETCH(int, total);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoLaborList list(world);
    DesktopLaborAccountingListController &controller = *list.controller;
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    QCOMPARE(controller.total(), qint64(total));
    // The first page holds at most ten rows: 13 factory reports give 10, and 7 av reports give 7.
    QCOMPARE(controller.rows().size(), std::min(total, 10));
    // The latest day first.
    QVERIFY(controller.rows().front().reportDate >= controller.rows().back().reportDate);

    // A page of 100 takes in all 13 or 7 reports, so the states and sums below cover the whole
    // range and not just the first page.
    QVERIFY(awaitOutcome(controller.changePage(1, 100)).done);
    QSet<QString> states;
    for (const DesktopLaborAccountingListRow &row : controller.rows()) {
        states.insert(row.approveStatus);
        // Each report's total is its lines' amounts added up.
        QVERIFY(awaitOutcome(controller.loadDetail(row.reportId)).done);
        // The controller keeps one current detail, so each load has to finish and be checked
        // before the next row is asked for.
        QVERIFY2(controller.detail(), qPrintable(controller.detailError().value_or(QString())));
        Decimal sum;
        for (const ProductionReportItem &item : controller.detail()->items) {
            sum += demoLaborAmount(item.salaryAmount);
        }
        QCOMPARE(demoLaborAmount(row.totalSalaryAmount), sum);
        // A report with a zero total and no lines would pass the sum check, hence the separate
        // check for lines.
        QVERIFY(!controller.detail()->items.isEmpty());
    }
    // Comparing sets demands exactly these four states: a missing one fails, and so does an
    // unknown one. The outer parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    QCOMPARE(states, (QSet<QString>{QStringLiteral("not_submitted"), inApproval, QStringLiteral("approved"),
                                    QStringLiteral("rejected")}));

    // The filters and sorts are the service's.
    DesktopLaborAccountingListQuery query = controller.query();
    // The query is a copy of the controller's current one, so the default date range stays in
    // force beside the status filter.
    query.approveStatus = inApproval;
    QVERIFY(awaitOutcome(controller.applyQuery(query)).done);
    // Requires some rows, as the loop below would pass on an empty result.
    QVERIFY(controller.total() >= 2);
    for (const DesktopLaborAccountingListRow &row : controller.rows()) {
        QCOMPARE(row.approveStatus, inApproval);
    }
    // The status is cleared before sorting so that the order is tested across all states and not
    // within one.
    query.approveStatus.clear();
    query.orderByColumn = QStringLiteral("totalSalaryAmount");
    query.isAsc = QStringLiteral("ascending");
    QVERIFY(awaitOutcome(controller.applyQuery(query)).done);
    const QList<DesktopLaborAccountingListRow> rows = controller.rows();
    for (qsizetype i = 1; i < rows.size(); ++i) {
        // Compared as decimals because text would order 1560.00 before 880.00. Equal neighbours
        // are allowed.
        QVERIFY(demoLaborAmount(rows[i - 1].totalSalaryAmount) <= demoLaborAmount(rows[i].totalSalaryAmount));
    }
    // Removing both ends of the range brings in the factory's older report, so 13 becomes 14,
    // while the av total stays at 7.
    query.beginTime.reset();
    query.endTime.reset();
    QVERIFY(awaitOutcome(controller.applyQuery(query)).done);
    QCOMPARE(controller.total(), qint64(av ? total : total + 1));
}

void TestDemoLabor::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the report date as sent, a blank scene as "-".
    QTest::addColumn<QStringList>("ownCells");
    const QStringList own{QStringLiteral("reportDate"), QStringLiteral("sceneType")};
    QTest::newRow("factory") << false << own;
    QTest::newRow("av") << true << own;
}

// Loads the rows the table would show, then has the exporter and the column table render them for
// comparison. ownCells names the columns the workbook words in its own way.
void TestDemoLabor::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    QList<DesktopLaborOption> scenes;
    // The factory's scene options come from the labour form. For av the list stays empty, and the
    // table and the exporter are both given that same list, so their labels have one source.
    if (!av) {
        DesktopLaborAccountingController form(
            new LaborAccountingController(std::make_shared<LaborRepository>(*world.fixture.client)));
        QVERIFY(awaitOutcome(form.loadOptions()).done);
        scenes = form.scenes();
        QVERIFY(!scenes.isEmpty());
    }
    DemoLaborList list(world);
    // Asks for the large page straight away, without a load() before it, so the comparison covers
    // more than the first ten rows.
    QVERIFY(awaitOutcome(list.controller->changePage(1, 100)).done);
    QVERIFY(!list.controller->rows().isEmpty());
    const DesktopLaborAccountingListExport exporter(DesktopLaborAccountingListExport::sceneLabelsOf(scenes),
                                                    list.repository);
    compareExportWithTable(DesktopLaborAccountingListColumns::columnTable(scenes), exporter,
                           list.controller->rows(), ownCells);
}

void TestDemoLabor::eachTenantHasItsRule_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory: published") << false;
    // The one the av reports are worked out with.
    QTest::newRow("av: published") << true;
}

// Reads the rule in force through the rule editor's repository and checks that it is a configured
// one outside compatibility mode.
void TestDemoLabor::eachTenantHasItsRule()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };
    const DesktopLaborRuleRepository repository(
        DesktopLaborRuleApi::scoped(yes, yes, *world.fixture.scope(), world.fixture.client.get()));
    const auto rule = awaitOutcome(repository.current());
    QVERIFY2(rule.value, qPrintable(failureOf(rule.error)));
    QCOMPARE(rule.value->configured, true);
    QCOMPARE(rule.value->compatibilityMode, false);
    // Version and period count are separate facts that happen to share numbers: 2 and 2 for av, 3
    // and 3 for the factory.
    QCOMPARE(rule.value->ruleVersion, qint64(av ? 2 : 3));
    QCOMPARE(rule.value->draft.periods.size(), av ? 2 : 3);
    // validate() returns something when the draft has a problem, so an empty answer is the passing
    // case.
    QVERIFY(!rule.value->draft.validate());
}

// The av form reads the tenant's current rule, which the stored reports were worked out with, so an
// edited report saves under its own snapshot.
void TestDemoLabor::theAvFormEditsAStoredReportUnderItsRule()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };
    AvLaborAccountingRepositories adapter(yes, yes, yes, *world.fixture.scope(), *world.fixture.registry,
                                          world.fixture.client.get());
    const auto form = adapter.form(yes, yes);
    // Loaded first because the rule is used twice below: to compare with the stored report's
    // snapshot and to fill in the new report.
    const auto rule = awaitOutcome(form->loadCurrentRule());
    QVERIFY2(rule.value, qPrintable(failureOf(rule.error)));
    // The four choice lists of the form, each loaded by its type name; one that yields no value
    // fails the test.
    for (const QString &type :
         {QStringLiteral("erp_report_scene_type"), QStringLiteral("erp_price_work_type"),
          QStringLiteral("erp_employment_type"), QStringLiteral("erp_skill_level")}) {
        QVERIFY(awaitOutcome(form->loadDict(type)).value);
    }
    const auto projects = awaitOutcome(form->loadProjectOptions());
    // The list must not be empty, since the new report takes its project from the front of it.
    QVERIFY2(projects.value && !projects.value->isEmpty(), qPrintable(failureOf(projects.error)));
    // A returned report: one in approval stays as its approval saw it.
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("8704")));
    QVERIFY2(loaded.value, qPrintable(failureOf(loaded.error)));
    // The current rule is known to be present by now, so equality also proves that the stored
    // report has a rule of its own.
    QCOMPARE(loaded.value->calculationRule, rule.value);
    LaborReportSubmitBo edited = *loaded.value;
    // Changes the remark alone, leaving the lines and the rule snapshot as loaded, so the save is
    // tested without new figures.
    edited.remark = QStringLiteral("补录夜班");
    const auto saved = awaitOutcome(form->update(edited));
    QVERIFY2(saved.done && !saved.error, qPrintable(failureOf(saved.error)));
    // A new report under the current rule.
    LaborReportSubmitBo created;
    created.calculationRule = rule.value;
    created.projectId = projects.value->front().projectId;
    // The same day as demoLaborToday, at midnight, which places the new report on the fixed
    // clock's current day when the list is loaded below.
    created.reportDate = QStringLiteral("2026-12-16 00:00:00");
    created.sceneType = QStringLiteral("site_install");
    LaborReportItemBo item;
    item.userName = QStringLiteral("马超");
    item.workType = QStringLiteral("tuner");
    item.employmentType = QStringLiteral("daily");
    item.skillLevel = QStringLiteral("senior");
    // One shift, no overtime and a unit price are the inputs sent; no amount is filled in on the
    // line.
    item.normalShiftCount = QStringLiteral("1");
    item.overtimeHours = QStringLiteral("0");
    item.normalUnitPrice = QStringLiteral("800");
    created.items = {item};
    const auto submitted = awaitOutcome(form->submit(created));
    QVERIFY2(submitted.done && !submitted.error, qPrintable(failureOf(submitted.error)));
    DemoLaborList list(world);
    QVERIFY(awaitOutcome(list.controller->load()).done);
    // Seven reports were listed before and one was submitted, which makes eight. Updating 8704
    // changes an existing report and adds none.
    QCOMPARE(list.controller->total(), qint64(8));
    // The list shows the latest day first, so a report dated on the fixed clock's day is expected
    // at the top, already under approval after its submit.
    QCOMPARE(list.controller->rows().front().approveStatus, QStringLiteral("pending"));
}

void TestDemoLabor::theReportsUnderApprovalWaitForTheUser_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("reportId");
    QTest::newRow("factory") << false << "6803";
    QTest::newRow("av") << true << "8702";
}

// Checks both sides of one approval: the signed-in user's waiting tasks must include the report,
// and the report itself must say it is under approval.
void TestDemoLabor::theReportsUnderApprovalWaitForTheUser()
{
    QFETCH(bool, av);
    QFETCH(QString, reportId);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    const TodoApi api = TodoApi::of(*world.fixture.client, world.fixture.scope());
    const auto waiting = awaitOutcome(api.pageByTaskWait({}, 1, 50));
    QVERIFY2(waiting.value, qPrintable(failureMessage(waiting.error)));
    const auto task =
        std::find_if(waiting.value->items.begin(), waiting.value->items.end(),
                     [&reportId](const ApprovalTask &item) { return item.businessId == reportId; });
    // Must hold before the iterator is dereferenced on the next line; a failed check leaves the
    // test.
    QVERIFY(task != waiting.value->items.end());
    QCOMPARE(ApprovalDetailEntry::fromTask(*task).appBusinessType(), AppBusinessType::productionReport);
    const auto read = awaitOutcome(api.getProductionReport(reportId));
    QVERIFY2(read.value, qPrintable(failureOf(read.error)));
    // The same tenant-specific words the list test expects: "pending" for av and "approving" for
    // the factory.
    QCOMPARE(ProductionReportVo::fromJson(*read.value).approveStatus,
             av ? QStringLiteral("pending") : QStringLiteral("approving"));
}

// The Q_OBJECT class is defined in this .cpp and not in a header, so its generated moc code is
// included right after this line.
APP_TEST_GUILESS_MAIN(TestDemoLabor)
#include "test_demo_labor.moc"
