/*
 * Exercises the labour adapters of an av session against a local service and compares failures as
 * short texts made of a kind and a message. Each test builds its own AvLaborWorld, which installs
 * the routes, signs in and makes the adapter; the test then calls the list operations, the filters
 * or the form repository and inspects the requests and saves the service recorded. Request counts
 * matter as much as results, because many refusals must come before anything is sent. Saves depend
 * on an order: rule, dictionaries and projects first, and for an update the stored report as well.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/labor/av_labor_accounting_form_repository.h"
#include "features/labor/av_labor_accounting_repositories.h"
#include "features/labor/av_labor_filters.h"
#include "features/labor/desktop_labor_accounting_list_controller.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"
#include "features/labor/labor_av_routes.h"

#include "labor_report_seed.h"
#include "service/fault.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The av tenant's stored report 8701 with its rule snapshot and two lines.
OrderedJson avStoredReport()
{
    // Ids come in mixed forms, 91 as a number and "92" as text, and the second line has neither a
    // user id nor a report id. Overtime of 0.60 hours is 36 minutes, 0.1 of a 360 minute shift.
    return laborReportWithFigures({{"reportId", "8701"},
                                   {"calculationRuleId", "3"},
                                   {"calculationRuleVersion", 2},
                                   {"normalShiftMinutes", 480},
                                   {"overtimeShiftMinutes", 360},
                                   {"billNo", "AVBG-8701"},
                                   {"projectId", 1001},
                                   {"reportDate", "2026-12-03 00:00:00"},
                                   {"sceneType", "team_report"},
                                   {"remark", nullptr},
                                   {"items", OrderedJson::array({{{"itemId", 91},
                                                                  {"reportId", "8701"},
                                                                  {"userId", "501"},
                                                                  {"userName", "马超"},
                                                                  {"workType", "welder"},
                                                                  {"employmentType", "daily"},
                                                                  {"skillLevel", "senior"},
                                                                  {"normalShiftCount", "1.00"},
                                                                  {"normalUnitPrice", "800.00"},
                                                                  {"overtimeHours", "0.60"},
                                                                  {"overtimeShiftCount", 0.1},
                                                                  {"overtimeUnitPrice", 800.0}},
                                                                 {{"itemId", "92"},
                                                                  {"userId", ""},
                                                                  {"userName", "赵敏"},
                                                                  {"workType", "fitter"},
                                                                  {"employmentType", "contract"},
                                                                  {"skillLevel", "junior"},
                                                                  {"normalShiftCount", "2"},
                                                                  {"normalUnitPrice", "420"},
                                                                  {"overtimeHours", "0"},
                                                                  {"overtimeShiftCount", 0},
                                                                  {"overtimeUnitPrice", 420}}})},
                                   {"projectNo", "XM1001"},
                                   {"projectNameSnapshot", "华东展厅"},
                                   {"clientNameSnapshot", "星河文化"},
                                   {"clientPrincipalSnapshot", "林志华"},
                                   {"projectManagerId", "3"},
                                   {"projectManagerNameSnapshot", "郑家乐"},
                                   {"status", "submitted"},
                                   {"approveStatus", "back"}});
}

LaborReportRoutesSeed avLaborSeed()
{
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    // 8701 is complete, while 8702 has no lines and no rule snapshot; it serves as the second list
    // row and as the report to delete.
    seed.avReports = {avStoredReport(), laborReportWithFigures({{"reportId", "8702"},
                                                                {"projectNameSnapshot", "西区仓库"},
                                                                {"reportDate", "2026-11-20 00:00:00"},
                                                                {"sceneType", "worker_clock"},
                                                                {"approveStatus", "pending"}})};
    // The same rule as in the snapshot of 8701, id 3 in version 2, except that the id is a number
    // here and text there.
    seed.avRule = {
        {"ruleId", 3}, {"ruleVersion", 2}, {"normalShiftMinutes", 480}, {"overtimeShiftMinutes", 360}};
    return seed;
}

using Flag = std::shared_ptr<std::atomic<bool>>;

Flag laborFlag()
{
    // Rights start out granted; a test takes one away by storing false.
    return std::make_shared<std::atomic<bool>>(true);
}

std::function<bool()> laborCheck(const Flag &flag)
{
    // Captures a copy of the shared pointer and loads it per call, so a later store is seen by
    // adapters already built.
    return [flag] { return flag->load(); };
}

// A signed-in av session over the labour routes of both domains with switchable rights; the rights
// named in `withdrawnDuring` go while the service answers a request of that path.
struct AvLaborWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborReportRouteState> routes;
    Flag mayRead = laborFlag();
    Flag mayDelete = laborFlag();
    Flag mayExport = laborFlag();
    Flag mayCreate = laborFlag();
    Flag mayEdit = laborFlag();
    // Stays null in a world for another domain, where operations, filters and form cannot be used.
    std::unique_ptr<AvLaborAccountingRepositories> adapter;

    explicit AvLaborWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::av)
    {
        routes = installLaborReportRoutes(fixture.service, avLaborSeed());
        fixture.signIn(QStringLiteral("access-1"), domain);
        // Building the adapter throws outside an av session, so for a factory session it is left
        // to the test that expects the error.
        if (domain == ManagementBusinessDomain::av) {
            adapter = build();
        }
    }

    std::unique_ptr<AvLaborAccountingRepositories> build()
    {
        // The checks go in as delete, export, read. They share one type, so the compiler would not
        // notice a wrong order. The scope is that of the current session, which binds the adapter
        // to this sign-in.
        return std::make_unique<AvLaborAccountingRepositories>(laborCheck(mayDelete), laborCheck(mayExport),
                                                               laborCheck(mayRead), *fixture.scope(),
                                                               *fixture.registry, fixture.client.get());
    }

    std::shared_ptr<AvLaborAccountingFormRepository> form()
    {
        // Create and edit rights are handed over here and not in build, as the list side does
        // without them.
        return adapter->form(laborCheck(mayCreate), laborCheck(mayEdit));
    }

    // Every right goes while the service answers the next request of the method and path.
    void withdrawRightsDuring(const std::string &method, const std::string &path)
    {
        // The flags fall inside the handler, when the request is already under way: a check before
        // sending still passes and one after the reply fails. The handler shares ownership of
        // flags and route state through its captures.
        fixture.service.on(
            method, path,
            [state = routes, flags = std::vector{mayRead, mayDelete, mayExport, mayCreate, mayEdit},
             method](const ServiceRequest &request) {
                for (const Flag &flag : flags) {
                    flag->store(false);
                }
                // Still gives a regular answer, so the refusal seen by the caller cannot come from
                // the service. The delete branch is fixed to 8702, the id its test uses.
                return method == "DELETE" ? state->remove(true, "8702") : state->list(true, request);
            });
    }

    std::size_t avRequests() const
    {
        std::size_t count = 0;
        for (const ServiceRequest &request : fixture.service.requests()) {
            // rfind with start 0 can match at the very beginning alone, which makes it a prefix
            // test.
            count += request.path.rfind("/av/", 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

// A new report of project 1001 under the av rule, with one line.
LaborReportSubmitBo avNewReport(const std::optional<LaborCalculationRule> &rule)
{
    LaborReportSubmitBo report;
    // Callers pass the form's current rule, because a save refuses a report whose rule differs
    // from the loaded one.
    report.calculationRule = rule;
    report.projectId = QStringLiteral("1001");
    report.reportDate = QStringLiteral("2026-12-05 00:00:00");
    report.sceneType = QStringLiteral("team_report");
    report.remark = QStringLiteral("夜间布展");
    LaborReportItemBo item;
    item.userName = QStringLiteral("刘强");
    item.workType = QStringLiteral("welder");
    item.employmentType = QStringLiteral("daily");
    item.skillLevel = QStringLiteral("senior");
    // Quantities are text as typed into the form; the save turns them into numbers. 3 hours over
    // 360 minutes become 0.5 overtime shifts.
    item.normalShiftCount = QStringLiteral("1.5");
    item.overtimeHours = QStringLiteral("3");
    item.normalUnitPrice = QStringLiteral("350");
    report.items = {item};
    return report;
}

// The form as a new report's form finds it: the rule, the four dictionaries and the projects loaded.
QString readyForCreate(AvLaborAccountingFormRepository &form)
{
    // An empty result means ready; otherwise it is the failure text of the first step that failed,
    // and later steps are not tried.
    if (const auto rule = awaitOutcome(form.loadCurrentRule()); !rule.value) {
        return failureOf(rule.error);
    }
    for (const QString &type :
         {QStringLiteral("erp_report_scene_type"), QStringLiteral("erp_price_work_type"),
          QStringLiteral("erp_employment_type"), QStringLiteral("erp_skill_level")}) {
        if (const auto dict = awaitOutcome(form.loadDict(type)); !dict.value) {
            return failureOf(dict.error);
        }
    }
    // Needed by the save too, which looks the project up among the loaded options and takes its
    // snapshot fields from there.
    const auto projects = awaitOutcome(form.loadProjectOptions());
    return projects.value ? QString() : failureOf(projects.error);
}

// One change of a report, by name, for the tables of save refusals.
void changeAvReport(LaborReportSubmitBo &report, const QString &change)
{
    // Refers to the first line, so the report must have one. Branches that clear or append do not
    // use the reference afterwards, since either may invalidate it. A name without a branch, such
    // as "right", leaves the report as it is.
    LaborReportItemBo &item = report.items.first();
    if (change == QLatin1String("reportId")) {
        report.reportId = QStringLiteral("8701");
    } else if (change == QLatin1String("no rule")) {
        report.calculationRule.reset();
    } else if (change == QLatin1String("other rule")) {
        // The seeded rule has version 2, so id and minutes still agree and the version alone
        // differs. The report must carry a rule.
        report.calculationRule->calculationRuleVersion = 1;
    } else if (change == QLatin1String("date")) {
        // Well formed, but February has no 30th day.
        report.reportDate = QStringLiteral("2026-02-30 00:00:00");
    } else if (change == QLatin1String("project id")) {
        // The digits of an offered project behind a leading zero: the form refuses the id's form
        // before it matters whether the project exists.
        report.projectId = QStringLiteral("01001");
    } else if (change == QLatin1String("project")) {
        // Stored in the seed but not selectable, hence not among the offered projects.
        report.projectId = QStringLiteral("1003");
    } else if (change == QLatin1String("scene")) {
        report.sceneType = QStringLiteral("night_shift");
    } else if (change == QLatin1String("no lines")) {
        report.items.clear();
    } else if (change == QLatin1String("blank name")) {
        item.userName = QStringLiteral("  ");
    } else if (change == QLatin1String("same name")) {
        LaborReportItemBo twin = item;
        // Equal to the first line's name once the blanks are trimmed.
        twin.userName = QStringLiteral(" 刘强 ");
        report.items.append(twin);
    } else if (change == QLatin1String("work type")) {
        item.workType = QStringLiteral("driver");
    } else if (change == QLatin1String("negative")) {
        item.overtimeHours = QStringLiteral("-1");
    } else if (change == QLatin1String("no work")) {
        // Both quantities go to zero, one as "0" and one as "0.00"; a line with either shifts or
        // hours would still count as work.
        item.normalShiftCount = QStringLiteral("0");
        item.overtimeHours = QStringLiteral("0.00");
    } else if (change == QLatin1String("no price")) {
        item.normalUnitPrice = QStringLiteral("0");
    } else if (change == QLatin1String("item id")) {
        // 91 is a line id of the stored report 8701, which a new report cannot refer to.
        item.itemId = QStringLiteral("91");
    } else if (change == QLatin1String("user id")) {
        // Names a person on a line without an item id.
        item.userId = QStringLiteral("501");
    } else if (change == QLatin1String("other user")) {
        // The stored first line belongs to user 501.
        item.userId = QStringLiteral("502");
    } else if (change == QLatin1String("twice")) {
        LaborReportItemBo twin = item;
        // The copy keeps item id 91 but takes another name, so the repeated line is what gets
        // refused and not a repeated name.
        twin.userName = QStringLiteral("马超二");
        report.items.append(twin);
    } else if (change == QLatin1String("unknown line")) {
        item.itemId = QStringLiteral("93");
    } else if (change == QLatin1String("other report")) {
        // 8702 exists in the store, but it is not the report that was loaded.
        report.reportId = QStringLiteral("8702");
    }
}

} // namespace

// The av domain's labour adapters: the list's mapped reads, export reads and deletes under the scope
// and the rights, the options gateway, and the form repository's rule, edit load and checked saves,
// against the local service.
class TestAvLaborAccounting final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots one by one; a slot ending in _data fills the table for the
    // slot it is named after.
    void refusesOutsideAnAvSession();
    void readMap_data();
    void readMap();
    void deleteMap_data();
    void deleteMap();
    void rightsWithdrawnMeanwhileFailAfterTheRequest_data();
    void rightsWithdrawnMeanwhileFailAfterTheRequest();
    void scopeChangeRefusesEveryRequest();
    void theListReadsAndDeletesTheAvReports();
    void filters_data();
    void filters();
    void filtersRefuseTheSaves();
    void theRuleIsReadOnce();
    void editLoad_data();
    void editLoad();
    void createChecksInOrder_data();
    void createChecksInOrder();
    void createSendsTheAvPayload();
    void updateChecksTheStoredRecord();
    void updateChecksIdentities_data();
    void updateChecksIdentities();
};

void TestAvLaborAccounting::refusesOutsideAnAvSession()
{
    AvLaborWorld world(ManagementBusinessDomain::factory);
    try {
        world.build();
        // QFAIL also returns, so the request count below is reached only when the constructor
        // threw.
        QFAIL("built for a factory session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("用工核算 AV 适配需要 AV 管理会话"));
    }
    // The refusal comes at construction, before a request could go out.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvLaborAccounting::readMap_data()
{
    // Paths are given in factory form, and sent holds the av path the service should see. An empty
    // sent means that no request may leave the client; withheld names the one right taken away.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("failure");
    QTest::newRow("list") << "read"
                          << "/erp/production/report/list"
                          << ""
                          << "/av/production/report/list"
                          << "none";
    QTest::newRow("detail") << "read"
                            << "/erp/production/report/8701"
                            << ""
                            << "/av/production/report/8701"
                            << "none";
    // Leading zeros pass here; the form's own checks are stricter.
    QTest::newRow("leading zeros") << "read"
                                   << "/erp/production/report/0012"
                                   << ""
                                   << "/av/production/report/0012"
                                   << "api: 用工核算不存在";
    QTest::newRow("not all digits") << "read"
                                    << "/erp/production/report/87a1"
                                    << ""
                                    << ""
                                    << "argument: 未适配的 AV 用工读取操作";
    // A read takes a single id, unlike a delete, which accepts a comma list.
    QTest::newRow("two ids") << "read"
                             << "/erp/production/report/12,34"
                             << ""
                             << ""
                             << "argument: 未适配的 AV 用工读取操作";
    // Paths outside the labour reports are not passed through unchanged but refused.
    QTest::newRow("another area") << "read"
                                  << "/erp/project/list"
                                  << ""
                                  << ""
                                  << "argument: 未适配的 AV 用工读取操作";
    QTest::newRow("without the read right") << "read"
                                            << "/erp/production/report/list"
                                            << "read"
                                            << ""
                                            << "state: 当前无此操作权限";
    QTest::newRow("export read") << "export"
                                 << "/erp/production/report/list"
                                 << ""
                                 << "/av/production/report/list"
                                 << "none";
    QTest::newRow("export without its right") << "export"
                                              << "/erp/production/report/list"
                                              << "export"
                                              << ""
                                              << "state: 当前无此操作权限";
    // Export needs the read right in addition to its own, so withholding either one refuses it.
    QTest::newRow("export without the read right") << "export"
                                                   << "/erp/production/report/list"
                                                   << "read"
                                                   << ""
                                                   << "state: 当前无此操作权限";
}

void TestAvLaborAccounting::readMap()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, withheld);
    QFETCH(QString, sent);
    QFETCH(QString, failure);
    AvLaborWorld world;
    // Both flags are set from the same column, so a row can withhold one right at most.
    world.mayRead->store(withheld != QLatin1String("read"));
    world.mayExport->store(withheld != QLatin1String("export"));
    // An empty argument asks for the ordinary operations; the export right's name adds the export
    // check to the reads.
    const ApiOperations operations = world.adapter->operations(
        operation == QLatin1String("export") ? LaborAvRights::exportList : QString());
    const auto outcome = awaitOutcome(operations.get(path, {}));
    // Three outcomes are told apart: an exception, a successful reply, and a reply that arrived
    // but reports a failure. The last gets the prefix "api: " here, as with the unknown report
    // 0012.
    const QString result = outcome.error            ? failureOf(outcome.error)
                           : outcome.value->success ? QStringLiteral("none")
                                                    : QStringLiteral("api: ") + outcome.value->message;
    QCOMPARE(result, failure);
    // Holds for replies that report a failure as well: report 0012 is asked for once although it
    // does not exist.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(sent.isEmpty() ? 0 : 1));
    if (!sent.isEmpty()) {
        QCOMPARE(world.fixture.service.requests().front().path, sent.toStdString());
    }
}

void TestAvLaborAccounting::deleteMap_data()
{
    // Same layout as the read table without the operation; a filled sent marks the row whose
    // delete reaches the service.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("failure");
    QTest::newRow("two ids") << "/erp/production/report/8701,8702"
                             << ""
                             << "/av/production/report/8701,8702"
                             << "none";
    QTest::newRow("semicolon") << "/erp/production/report/8701;8702"
                               << ""
                               << ""
                               << "argument: 用工核算身份无效";
    // An empty last id makes the whole list invalid; the leading 8701 is not deleted on its own.
    QTest::newRow("trailing comma") << "/erp/production/report/8701,"
                                    << ""
                                    << ""
                                    << "argument: 用工核算身份无效";
    QTest::newRow("without the delete right") << "/erp/production/report/8701"
                                              << "delete"
                                              << ""
                                              << "state: 当前无此操作权限";
    // Deleting needs the read right as well as the delete right.
    QTest::newRow("without the read right") << "/erp/production/report/8701"
                                            << "read"
                                            << ""
                                            << "state: 当前无此操作权限";
}

void TestAvLaborAccounting::deleteMap()
{
    QFETCH(QString, path);
    QFETCH(QString, withheld);
    QFETCH(QString, sent);
    QFETCH(QString, failure);
    AvLaborWorld world;
    world.mayRead->store(withheld != QLatin1String("read"));
    world.mayDelete->store(withheld != QLatin1String("delete"));
    const auto outcome = awaitOutcome(world.adapter->operations().del(path));
    QCOMPARE(failureOf(outcome.error), failure);
    // The service records the id list of one request as a single text. The expected value is fixed
    // to the one row that sends, so a new sending row with other ids needs its own value here.
    QCOMPARE(world.routes->deletes(true),
             sent.isEmpty() ? std::vector<std::string>{} : std::vector<std::string>{"8701,8702"});
    // The seed has two av reports: both are gone after the delete, and both remain after a
    // refusal.
    QVERIFY(world.routes->seed().avReports.size() == (sent.isEmpty() ? 2u : 0u));
}

void TestAvLaborAccounting::rightsWithdrawnMeanwhileFailAfterTheRequest_data()
{
    // These three operations check their rights twice, before sending and again once the reply is
    // in.
    QTest::addColumn<QString>("operation");
    QTest::newRow("list read") << "read";
    QTest::newRow("export read") << "export";
    QTest::newRow("delete") << "delete";
}

void TestAvLaborAccounting::rightsWithdrawnMeanwhileFailAfterTheRequest()
{
    QFETCH(QString, operation);
    AvLaborWorld world;
    const bool remove = operation == QLatin1String("delete");
    // Matched against what the service receives, hence the av paths; the calls below use the
    // factory paths.
    world.withdrawRightsDuring(remove ? "DELETE" : "GET",
                               remove ? "/av/production/report/8702" : "/av/production/report/list");
    const ApiOperations operations = world.adapter->operations(
        operation == QLatin1String("export") ? LaborAvRights::exportList : QString());
    const auto error =
        remove ? awaitOutcome(operations.del(QStringLiteral("/erp/production/report/8702"))).error
               : awaitOutcome(operations.rawGet(QStringLiteral("/erp/production/report/list"), {})).error;
    // The service answered normally, yet the caller gets the refusal and not the data. For the
    // delete this means that the report is already removed when the error appears.
    QCOMPARE(failureOf(error), QStringLiteral("state: 当前无此操作权限"));
    // Exactly one request shows that the first check passed; a refusal up front would leave none.
    QCOMPARE(world.avRequests(), std::size_t(1));
}

void TestAvLaborAccounting::scopeChangeRefusesEveryRequest()
{
    AvLaborWorld world;
    // Taken under the first session, so that the form too is bound to a scope that ends below.
    const auto form = world.form();
    // The new session is again an av one with the rights still granted. What differs is the
    // session itself, and that alone has to refuse the old adapter.
    QVERIFY(world.fixture.signOut());
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    const QString changed = QStringLiteral("state: 登录状态已变化，请重新进入用工核算");
    QCOMPARE(failureOf(awaitOutcome(world.adapter->operations().rawGet(
                                        QStringLiteral("/erp/production/report/list"), {}))
                           .error),
             changed);
    QCOMPARE(
        failureOf(awaitOutcome(world.adapter->operations().del(QStringLiteral("/erp/production/report/8701")))
                      .error),
        changed);
    // The filters are fetched after the change and still refuse, because the adapter keeps the
    // scope it was built with.
    QCOMPARE(
        failureOf(awaitOutcome(world.adapter->filters()->loadDict(QStringLiteral("erp_skill_level"))).error),
        changed);
    QCOMPARE(failureOf(awaitOutcome(form->loadCurrentRule()).error), changed);
    QCOMPARE(failureOf(awaitOutcome(form->loadForEdit(QStringLiteral("8701"))).error), changed);
    // A request sent here would read or delete with the new session's credentials on behalf of the
    // old page.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvLaborAccounting::theListReadsAndDeletesTheAvReports()
{
    AvLaborWorld world;
    // The factory list controller runs unchanged on the av repository; its clock is fixed at a day
    // after both seeded reports.
    DesktopLaborAccountingListController controller(
        world.adapter->reports(), [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
    // The adapter hands out the same repository again instead of a new one.
    QCOMPARE(world.adapter->reports(), controller.repository());
    QVERIFY(awaitOutcome(controller.load()).done);
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    QCOMPARE(controller.rowIds(), (QStringList{"8701", "8702"}));
    QVERIFY(awaitOutcome(controller.loadDetail(QStringLiteral("8701"))).done);
    QVERIFY(controller.detail());
    // Both lines arrive, including the one whose item id is stored as text.
    QCOMPARE(controller.detail()->items.size(), 2);
    QVERIFY(!awaitOutcome(controller.removeMany({QStringLiteral("8702")})).error);
    QCOMPARE(world.routes->deletes(true), std::vector<std::string>{"8702"});
    // The controller's rows follow the delete without another load by the test.
    QCOMPARE(controller.rowIds(), QStringList{"8701"});
    // The export reads the same list under the export right.
    world.mayExport->store(false);
    // The read right is still granted, so the refusal comes from the export right alone.
    const auto exported = awaitOutcome(world.adapter->exporter({}).build(controller.query(), {}, {}));
    QCOMPARE(failureOf(exported.error), QStringLiteral("state: 当前无此操作权限"));
}

void TestAvLaborAccounting::filters_data()
{
    // The operation is a dictionary type or one of the words "projects" and "no right". A filled
    // reply replaces the service's own answer for erp_skill_level.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("sent");
    QTest::newRow("dictionary") << "erp_skill_level"
                                << ""
                                << "none"
                                << "/system/dict/data/type/erp_skill_level";
    // Not one of the labour dictionaries, so it is refused before a request.
    QTest::newRow("unregistered dictionary") << "erp_bill_status"
                                             << ""
                                             << "argument: 未登记的用工字典"
                                             << "";
    QTest::newRow("refused with a message") << "erp_skill_level"
                                            << R"({"code":403,"msg":"无权访问"})"
                                            << "state: 无权访问"
                                            << "/system/dict/data/type/erp_skill_level";
    // The code arrives as text and no message is given, so the fixed message stands in.
    QTest::newRow("refused") << "erp_skill_level"
                             << R"({"code":"500"})"
                             << "state: 获取筛选项失败"
                             << "/system/dict/data/type/erp_skill_level";
    QTest::newRow("data no list") << "erp_skill_level"
                                  << R"({"code":200,"data":{}})"
                                  << "format: 筛选项响应格式异常"
                                  << "/system/dict/data/type/erp_skill_level";
    // One element that is no object spoils the whole list; it is not skipped.
    QTest::newRow("element no object") << "erp_skill_level"
                                       << R"({"code":200,"data":[{},1]})"
                                       << "format: 筛选项响应格式异常"
                                       << "/system/dict/data/type/erp_skill_level";
    // Rows may also come wrapped in a page object, in which case they are taken from its rows.
    QTest::newRow("paged data") << "erp_skill_level"
                                << R"({"code":200,"data":{"rows":[{"dictValue":"a"}],"total":1}})"
                                << "none"
                                << "/system/dict/data/type/erp_skill_level";
    QTest::newRow("paged data without rows") << "erp_skill_level"
                                             << R"({"code":200,"data":{"total":1}})"
                                             << "format: 筛选项响应格式异常"
                                             << "/system/dict/data/type/erp_skill_level";
    // Always the first page, whatever page is asked for; the keyword trimmed.
    QTest::newRow("projects") << "projects"
                              << ""
                              << "none"
                              << "/av/selector/project/options";
    QTest::newRow("without the read right") << "no right"
                                            << ""
                                            << "state: 当前无此操作权限"
                                            << "";
}

void TestAvLaborAccounting::filters()
{
    QFETCH(QString, operation);
    QFETCH(QString, reply);
    QFETCH(QString, failure);
    QFETCH(QString, sent);
    AvLaborWorld world;
    if (!reply.isEmpty()) {
        // The body is parsed from the table's text and served in place of the dictionary reply.
        world.fixture.service.fault("GET", "/system/dict/data/type/erp_skill_level",
                                    Fault::reply(ServiceReply(OrderedJson::parse(reply.toStdString()))));
    }
    const std::shared_ptr<AvLaborFilters> filters = world.adapter->filters();
    // Repeated calls return the same object.
    QCOMPARE(world.adapter->filters(), filters);
    std::exception_ptr error;
    int read = 0;
    if (operation == QLatin1String("projects")) {
        const auto projects = awaitOutcome(filters->loadProjectOptions(QStringLiteral(" 华东 "), 3, 20));
        error = projects.error;
        read = projects.value ? int(projects.value->size()) : 0;
    } else {
        // For a dictionary row the operation itself is the type; "no right" has to be replaced by
        // a real one, so that the missing right is the sole reason to refuse.
        world.mayRead->store(operation != QLatin1String("no right"));
        const auto items = awaitOutcome(filters->loadDict(
            operation == QLatin1String("no right") ? QStringLiteral("erp_skill_level") : operation));
        error = items.error;
        read = items.value ? int(items.value->size()) : 0;
    }
    QCOMPARE(failureOf(error), failure);
    if (!error) {
        // A successful read must yield entries, so rows that were silently dropped would show
        // here.
        QVERIFY(read > 0);
    }
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(sent.isEmpty() ? 0 : 1));
    if (sent.isEmpty()) {
        // Without a request there is no front element to look at.
        return;
    }
    const ServiceRequest request = world.fixture.service.requests().front();
    QCOMPARE(QString::fromStdString(request.path), sent);
    if (operation == QLatin1String("projects")) {
        QStringList query;
        for (const auto &[name, value] : request.query) {
            query.append(QString::fromStdString(name + "=" + value));
        }
        // Page 3 was asked for, but pageNum stays 1, while the size of 20 is passed on. The
        // keyword " 华东 " arrives trimmed, and selectable=true is added by the adapter.
        QCOMPARE(query, (QStringList{"pageNum=1", "pageSize=20", "selectable=true", "projectName=华东"}));
    }
}

void TestAvLaborAccounting::filtersRefuseTheSaves()
{
    AvLaborWorld world;
    // The filters share their interface with the form side but serve reading alone; saves go
    // through the repository returned by form().
    const std::shared_ptr<AvLaborFilters> filters = world.adapter->filters();
    QCOMPARE(failureOf(awaitOutcome(filters->submit({})).error),
             QStringLiteral("state: AV 用工核算新增尚未接入"));
    QCOMPARE(failureOf(awaitOutcome(filters->update({})).error),
             QStringLiteral("state: AV 用工核算编辑尚未接入"));
    // Loading for an edit refuses with the edit message, even though 8701 exists and the read
    // right is granted.
    QCOMPARE(failureOf(awaitOutcome(filters->loadForEdit(QStringLiteral("8701"))).error),
             QStringLiteral("state: AV 用工核算编辑尚未接入"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvLaborAccounting::theRuleIsReadOnce()
{
    AvLaborWorld world;
    const auto form = world.form();
    // Fails the first read with an empty message, which brings up the fixed text expected below.
    world.fixture.service.fault("GET", "/av/production/report/calculation-rule",
                                Fault::envelopeCode(500, ""));
    QCOMPARE(failureOf(awaitOutcome(form->loadCurrentRule()).error),
             QStringLiteral("state: 用工核算请求失败"));
    // A failed read leaves no rule behind that a save could pick up.
    QVERIFY(!form->rule());
    // After a failed read the next one asks again; after a successful one nothing more is sent.
    const auto rule = awaitOutcome(form->loadCurrentRule());
    QVERIFY2(rule.value, qPrintable(failureOf(rule.error)));
    // The seed holds the id as the number 3; the form keeps ids as text.
    QCOMPARE(rule.value->calculationRuleId, QStringLiteral("3"));
    QCOMPARE(rule.value->calculationRuleVersion, qint64(2));
    QVERIFY(awaitOutcome(form->loadCurrentRule()).value);
    // Three calls after the fault was set made two requests: the failed one and the first good
    // one. The third was answered from the form.
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/production/report/calculation-rule"),
             std::size_t(2));
    // The rule is read under the create right.
    const auto other = world.form();
    // The read right stays granted, so the refusal rests on the create right.
    world.mayCreate->store(false);
    QCOMPARE(failureOf(awaitOutcome(other->loadCurrentRule()).error),
             QStringLiteral("state: 当前无此操作权限"));
}

void TestAvLaborAccounting::editLoad_data()
{
    // The change is a JSON object laid over the stored record; keys it does not name keep their
    // stored values.
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::newRow("the report") << "8701"
                                << ""
                                << "none";
    // Stricter than the list's reads, which let leading zeros through.
    QTest::newRow("id with a leading zero") << "08701"
                                            << ""
                                            << "state: 用工核算身份无效";
    // The reply to a request for 8701 claims to be 8702, so the id in the body is compared with
    // the one asked for.
    QTest::newRow("another report") << "8701"
                                    << R"({"reportId":"8702"})"
                                    << "state: 用工核算原单身份不一致";
    QTest::newRow("no snapshot") << "8701"
                                 << R"({"calculationRuleId":null})"
                                 << "state: 计算规则快照缺失，请核实原单规则后重试";
    QTest::newRow("no lines") << "8701"
                              << R"({"items":[]})"
                              << "state: 原单明细不完整";
    QTest::newRow("line no object") << "8701"
                                    << R"({"items":[1]})"
                                    << "state: 原单明细格式异常";
    QTest::newRow("line without id") << "8701"
                                     << R"({"items":[{"userName":"a"}]})"
                                     << "state: 用工核算身份无效";
    // 5 and "5" count as the same id. The first line carries valid figures, so the repeated id is
    // what gets refused.
    QTest::newRow("line ids repeated")
        << "8701"
        << R"({"items":[{"itemId":5,"overtimeHours":"0","normalShiftCount":"1",)"
           R"("normalUnitPrice":"1"},{"itemId":"5"}]})"
        << "state: 原单明细身份不一致";
    QTest::newRow("line of another report") << "8701"
                                            << R"({"items":[{"itemId":5,"reportId":8702}]})"
                                            << "state: 原单明细身份不一致";
    // The hours are absent, so they would have to be derived from the overtime shifts, and -1
    // cannot give any.
    QTest::newRow("negative overtime shifts")
        << "8701"
        << R"({"items":[{"itemId":5,"overtimeShiftCount":-1,"normalShiftCount":"1","normalUnitPrice":"1"}]})"
        << "state: 原单加班数据异常";
    QTest::newRow("negative price") << "8701"
                                    << R"({"items":[{"itemId":5,"overtimeHours":"1","normalShiftCount":"1",)"
                                       R"("normalUnitPrice":"-2"}]})"
                                    << "state: 班数、工时及单价必须为有效非负数";
    QTest::newRow("no day") << "8701"
                            << R"({"reportDate":"2026-02-30 00:00:00"})"
                            << "state: 用工日期无效，请重新加载";
    // 0 is not accepted as an id.
    QTest::newRow("no project") << "8701"
                                << R"({"projectId":0})"
                                << "state: 用工核算身份无效";
}

void TestAvLaborAccounting::editLoad()
{
    QFETCH(QString, reportId);
    QFETCH(QString, change);
    QFETCH(QString, failure);
    AvLaborWorld world;
    // Answers the detail request with a prepared record in place of the stored 8701.
    world.routes->change([&change](LaborReportRoutesSeed &seed) {
        OrderedJson record = avStoredReport();
        // Stored lines from before the hours were kept, and with a price of 0.
        OrderedJson &first = record["items"][0];
        // With the hours gone the loader has to work them out: 1.5 shifts of 360 minutes are 540
        // minutes, the "9.00" hours expected below. The zero price is filled from the overtime
        // price of 220.
        first.erase("overtimeHours");
        first["overtimeShiftCount"] = 1.5;
        first["normalUnitPrice"] = 0;
        first["overtimeUnitPrice"] = 220;
        if (!change.isEmpty()) {
            // update replaces whole top-level values, so a row that gives items drops the two
            // stored lines along with the edits just made.
            record.update(OrderedJson::parse(change.toStdString()));
        }
        seed.replies["GET /av/production/report/8701"] = ServiceBody::ok(record);
    });
    const auto form = world.form();
    // Read beforehand so that the failure branch can show that a failed load clears it too.
    QVERIFY(awaitOutcome(form->loadCurrentRule()).value);
    const auto loaded = awaitOutcome(form->loadForEdit(reportId));
    QCOMPARE(failureOf(loaded.error), failure);
    if (loaded.error) {
        // A failed load holds nothing: not even the rule read before.
        QVERIFY(!form->rule() && !form->loadedReport() && !form->loadedRecord());
        return;
    }
    QCOMPARE(world.fixture.service.requests().back().path, std::string("/av/production/report/8701"));
    const LaborReportItemBo &first = loaded.value->items.front();
    QCOMPARE(first.overtimeHours, QStringLiteral("9.00"));
    QCOMPARE(first.normalUnitPrice, QStringLiteral("220"));
    QCOMPARE(loaded.value->calculationRule->calculationRuleVersion, qint64(2));
    // After an edit load the form's rule is the report's own snapshot.
    QCOMPARE(form->rule(), loaded.value->calculationRule);
    QCOMPARE(form->loadedReport(), loaded.value);
    // The record is kept as it was received, before its lines were normalised.
    QVERIFY(!form->loadedRecord()->at("items")[0].contains("overtimeHours"));
}

void TestAvLaborAccounting::createChecksInOrder_data()
{
    // Each row breaks one point of an otherwise valid new report; the expected text leaves out the
    // kind, which is "state" throughout.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::newRow("an id") << "reportId"
                           << "新增不能携带原单身份";
    QTest::newRow("no rule") << "no rule"
                             << "计算规则尚未就绪或已被替换，请重新加载";
    // A rule that differs from the loaded one is treated like a missing one.
    QTest::newRow("another rule") << "other rule"
                                  << "计算规则尚未就绪或已被替换，请重新加载";
    QTest::newRow("no such day") << "date"
                                 << "用工日期无效，请重新加载";
    QTest::newRow("project id") << "project id"
                                << "用工核算身份无效";
    QTest::newRow("project not offered") << "project"
                                         << "请选择有效项目";
    QTest::newRow("scene") << "scene"
                           << "分类选项已失效，请重新选择";
    QTest::newRow("no lines") << "no lines"
                              << "至少需要一条用工明细";
    QTest::newRow("blank name") << "blank name"
                                << "人员名称不能为空或重复";
    QTest::newRow("names differing by blanks") << "same name"
                                               << "人员名称不能为空或重复";
    QTest::newRow("work type") << "work type"
                               << "分类选项已失效，请重新选择";
    QTest::newRow("negative hours") << "negative"
                                    << "班数、工时及单价必须为有效非负数";
    QTest::newRow("no work") << "no work"
                             << "工时和单价必须大于 0";
    QTest::newRow("no price") << "no price"
                              << "工时和单价必须大于 0";
    // Item ids belong to stored lines, so their presence in a new report is refused.
    QTest::newRow("stored line in a create") << "item id"
                                             << "人员明细身份不一致";
    QTest::newRow("new line with a person") << "user id"
                                            << "新增人员明细不能冒用人员身份";
    QTest::newRow("without the create right") << "right"
                                              << "当前无此操作权限";
}

void TestAvLaborAccounting::createChecksInOrder()
{
    QFETCH(QString, change);
    QFETCH(QString, failure);
    AvLaborWorld world;
    const auto form = world.form();
    QCOMPARE(readyForCreate(*form), QString());
    LaborReportSubmitBo report = avNewReport(form->rule());
    changeAvReport(report, change);
    // Withdrawn only now, because reading the rule needs the create right too.
    if (change == QLatin1String("right")) {
        world.mayCreate->store(false);
    }
    // The preparation has sent requests of its own, so the count is compared with this value and
    // not with zero.
    const std::size_t before = world.fixture.service.requestCount();
    QCOMPARE(failureOf(awaitOutcome(form->submit(report)).error), QStringLiteral("state: ") + failure);
    // Nothing is sent on a refusal.
    QCOMPARE(world.fixture.service.requestCount(), before);
    QVERIFY(world.routes->avSaves().empty());
}

void TestAvLaborAccounting::createSendsTheAvPayload()
{
    AvLaborWorld world;
    const auto form = world.form();
    QCOMPARE(readyForCreate(*form), QString());
    LaborReportSubmitBo report = avNewReport(form->rule());
    // Bill number and status are set on purpose: neither shows up in the payload below.
    report.billNo = QStringLiteral("AVBG-1");
    report.status = QStringLiteral("draft");
    QVERIFY(!awaitOutcome(form->submit(report)).error);
    QCOMPARE(world.fixture.service.requests().back().method, std::string("POST"));
    const OrderedJson sent = world.routes->avSaves().front();
    // Compared as text, so key order and number form count as well. Typed quantities turn into
    // numbers, "350" into 350.0, which also fills the overtime price. 3 hours times 60 over 360
    // give 0.5 overtime shifts, and the project fields come from the loaded option.
    QCOMPARE(QString::fromStdString(sent.dump()),
             QStringLiteral(
                 R"({"calculationRuleId":"3","calculationRuleVersion":2,"normalShiftMinutes":480,)"
                 R"("overtimeShiftMinutes":360,"projectId":"1001","reportDate":"2026-12-05 00:00:00",)"
                 R"("sceneType":"team_report","remark":"夜间布展","items":[{"userId":"","userName":"刘强",)"
                 R"("workType":"welder","employmentType":"daily","skillLevel":"senior",)"
                 R"("normalShiftCount":1.5,"normalUnitPrice":350.0,"overtimeHours":3.0,)"
                 R"("overtimeShiftCount":0.5,"overtimeUnitPrice":350.0,"remark":""}],"projectNo":"XM1001",)"
                 R"("projectNameSnapshot":"华东展厅","clientNameSnapshot":"上海浦江置业有限公司",)"
                 R"("clientPrincipalSnapshot":"黄志明","projectManagerId":"3",)"
                 R"("projectManagerNameSnapshot":"刘志军"})"));
    // A project option without its number leaves the snapshot incomplete.
    LaborReportSubmitBo other = avNewReport(form->rule());
    // Project 1002 is the second seeded project, projects[1], whose number is erased next.
    other.projectId = QStringLiteral("1002");
    world.routes->change([](LaborReportRoutesSeed &seed) { seed.projects[1].erase("projectNo"); });
    // Loaded again because the form checks against its own copy of the options.
    QVERIFY(awaitOutcome(form->loadProjectOptions()).value);
    QCOMPARE(failureOf(awaitOutcome(form->submit(other)).error), QStringLiteral("state: 项目快照不完整"));
    // The count is still that of the first save, so the second report did not reach the service.
    QCOMPARE(world.routes->avSaves().size(), std::size_t(1));
}

void TestAvLaborAccounting::updateChecksTheStoredRecord()
{
    AvLaborWorld world;
    const auto form = world.form();
    // An update is checked against dictionaries and projects like a create, so they have to be
    // loaded as well.
    QCOMPARE(readyForCreate(*form), QString());
    auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("8701")));
    QVERIFY2(loaded.value, qPrintable(failureOf(loaded.error)));
    // Any change of the stored record, even one the form does not show, refuses the update.
    world.routes->change([](LaborReportRoutesSeed &seed) { seed.avReports.front()["createTime"] = "later"; });
    // The report goes back exactly as loaded. The refusal comes from comparing the record kept at
    // load time with the one the service holds now.
    QCOMPARE(failureOf(awaitOutcome(form->update(*loaded.value)).error),
             QStringLiteral("state: 原单已变化，请重新加载后修改"));
    QVERIFY(world.routes->avSaves().empty());

    // A new load takes in the changed record and makes it the base of the next comparison.
    loaded = awaitOutcome(form->loadForEdit(QStringLiteral("8701")));
    QVERIFY(loaded.value);
    LaborReportSubmitBo edited = *loaded.value;
    edited.items.first().normalShiftCount = QStringLiteral("2");
    QVERIFY(!awaitOutcome(form->update(edited)).error);
    // The front element is the first save of this test, as the refused update left none.
    const OrderedJson sent = world.routes->avSaves().front();
    QCOMPARE(world.fixture.service.requests().back().method, std::string("PUT"));
    // Unlike a create, an update sends the report's id and carries over its status and approval
    // status.
    QCOMPARE(sent.at("reportId"), OrderedJson("8701"));
    QCOMPARE(sent.at("status"), OrderedJson("submitted"));
    QCOMPARE(sent.at("approveStatus"), OrderedJson("back"));
    // The stored report has a bill number, but the payload leaves it out.
    QVERIFY(!sent.contains("billNo"));
    // Stored as the number 91 and sent as text.
    QCOMPARE(sent.at("items")[0].at("itemId"), OrderedJson("91"));
    QCOMPARE(sent.at("items")[0].at("normalShiftCount"), OrderedJson(2.0));
    // The update forgot the loaded report: another one needs a new load.
    QVERIFY(!form->loadedReport() && !form->loadedRecord());
    // The edited report is unchanged and was accepted a moment ago; it fails because there is no
    // loaded record left to compare it with.
    QCOMPARE(failureOf(awaitOutcome(form->update(edited)).error),
             QStringLiteral("state: 请先完整加载原单据"));
    QCOMPARE(world.routes->avSaves().size(), std::size_t(1));
}

void TestAvLaborAccounting::updateChecksIdentities_data()
{
    // Every row starts from the loaded 8701 and breaks the link between the edited report and the
    // stored one, except the last, which takes the right away.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    QTest::newRow("another person on a stored line") << "other user"
                                                     << "人员明细身份不一致";
    QTest::newRow("a stored line twice") << "twice"
                                         << "人员明细身份不一致";
    QTest::newRow("a line not stored") << "unknown line"
                                       << "人员明细身份不一致";
    // Refused with the same text as an update without a load: a report other than the loaded one
    // counts as not loaded.
    QTest::newRow("another report") << "other report"
                                    << "请先完整加载原单据";
    QTest::newRow("without the edit right") << "right"
                                            << "当前无此操作权限";
}

void TestAvLaborAccounting::updateChecksIdentities()
{
    QFETCH(QString, change);
    QFETCH(QString, failure);
    AvLaborWorld world;
    const auto form = world.form();
    QCOMPARE(readyForCreate(*form), QString());
    const auto loaded = awaitOutcome(form->loadForEdit(QStringLiteral("8701")));
    QVERIFY(loaded.value);
    LaborReportSubmitBo edited = *loaded.value;
    changeAvReport(edited, change);
    // Set after the load, so the refusal belongs to the update and not to loading.
    world.mayEdit->store(change != QLatin1String("right"));
    const std::size_t before = world.fixture.service.requestCount();
    QCOMPARE(failureOf(awaitOutcome(form->update(edited)).error), QStringLiteral("state: ") + failure);
    // Not even the stored record is read again for the comparison: identities and rights are
    // checked before the first request.
    QCOMPARE(world.fixture.service.requestCount(), before);
}

// The class with Q_OBJECT is defined in this source file, so its generated meta-object code has to
// be included after it; without that the program would not link.
APP_TEST_MAIN(TestAvLaborAccounting)
#include "test_av_labor_accounting.moc"
