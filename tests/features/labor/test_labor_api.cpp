/*
 * Runs the labour report calls against a local HTTP service and checks both sides: what the caller
 * gets back, and which method, target and body the service received. Tests build a fresh signed-in
 * world from a seed; canned replies must be put into that seed before the world is built, because
 * the constructor installs the routes from it. The table-driven tests name an operation as text,
 * and one coroutine turns that name into the call, so a single table can cover several operations.
 * The last test goes through create, update and read in order, using what the service stored.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/labor/labor_api.h"
#include "features/labor/labor_repository.h"

#include "labor_report_seed.h"
#include "service/fault.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/envelope_fallback_check.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Without an id this is the body of a new report; with one it is the body of an update. The single
// line is worth 1050: 2 shifts at 420 make 840, and half an overtime shift at 420 makes 210.
// Changing these figures means changing the totals checked in the save test.
LaborReportSubmitBo apiReport(const QString &reportId = {})
{
    LaborReportSubmitBo report;
    report.reportId = reportId;
    report.projectId = QStringLiteral("1001");
    report.reportDate = QStringLiteral("2026-12-03 00:00:00");
    report.sceneType = QStringLiteral("team_report");
    LaborReportItemBo item;
    item.userName = QStringLiteral("赵敏");
    item.workType = QStringLiteral("fitter");
    item.employmentType = QStringLiteral("daily");
    item.skillLevel = QStringLiteral("junior");
    item.normalShiftCount = QStringLiteral("2.00");
    item.normalUnitPrice = QStringLiteral("420.00");
    item.overtimeHours = QStringLiteral("3.00");
    item.overtimeShiftCount = 0.5;
    item.overtimeUnitPrice = 420.0;
    report.items = {item};
    return report;
}

// The fixture is declared before the routes because the constructor installs them on its service.
// The routes handle stays shared with the service, so a test can read the recorded reads, creates
// and updates after its call.
struct LaborApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborReportRouteState> routes;

    explicit LaborApiWorld(LaborReportRoutesSeed seed = smallLaborReportSeed())
    {
        routes = installLaborReportRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // The api speaks through the fixture's client, so the world has to outlive every call made
    // with it.
    LaborApi api() { return LaborApi(ApiOperations::of(*fixture.client)); }
    // Reads the latest request, so it is meaningful only after the call under test has been
    // awaited.
    QString lastTarget() const { return QString::fromStdString(fixture.service.requests().back().target); }
};

// One API operation by name; gives how many records it read.
QCoro::Task<int> runLaborApi(LaborApi api, QString operation)
{
    // The parameters are taken by value on purpose of lifetime: a coroutine keeps its own copies
    // across each co_await, where references to a caller's temporaries would dangle.
    if (operation == QLatin1String("dict")) {
        co_return int((co_await api.getDict(QStringLiteral("erp_price_work_type"))).size());
    }
    if (operation == QLatin1String("projects")) {
        co_return int((co_await api.listProjectOptions(QString(), 50)).size());
    }
    if (operation == QLatin1String("detail")) {
        co_await api.getForEdit(QStringLiteral("42"));
    } else if (operation == QLatin1String("submit")) {
        co_await api.submit(apiReport());
    } else if (operation == QLatin1String("update")) {
        co_await api.update(apiReport(QStringLiteral("42")));
    }
    // Operations that return no list count as 1. An unknown name also ends here without sending a
    // request, so table rows must spell the operation exactly.
    co_return 1;
}

} // namespace

// The factory routes of the labour report form, against the local service.
class TestLaborApi final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs that test once
    // for each row.
    void readsOptionsThroughTheRepository();
    void projectKeyword_data();
    void projectKeyword();
    void listShapes_data();
    void listShapes();
    void fallbacks_data();
    void fallbacks();
    void getForEdit_data();
    void getForEdit();
    void savesTheReportAsItsBody();
};

void TestLaborApi::readsOptionsThroughTheRepository()
{
    LaborApiWorld world;
    LaborRepository repository(*world.fixture.client);
    const auto types = awaitOutcome(repository.loadDict(QStringLiteral("erp_price_work_type")));
    QVERIFY2(types.value, qPrintable(failureOf(types.error)));
    QCOMPARE(*types.value, (QList<DictItemVo>{{QStringLiteral("焊工"), QStringLiteral("welder")},
                                              {QStringLiteral("安装工"), QStringLiteral("fitter")}}));
    // The repository always asks for the first page, whatever page it is given.
    const auto projects = awaitOutcome(repository.loadProjectOptions(QString(), 3, 20));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    QCOMPARE(projects.value->size(), 2);
    const LaborProjectOptionVo &first = projects.value->front();
    QCOMPARE(first.projectId, QStringLiteral("1001"));
    QCOMPARE(first.projectManagerId, QStringLiteral("3"));
    // A date the service does not give arrives as nullopt, not as an empty string; the second
    // project shows the same for its entry date.
    QCOMPARE(first.establishDate, std::optional<QString>(QStringLiteral("2026-01-05 09:00:00")));
    QCOMPARE(first.exitDate, std::nullopt);
    QCOMPARE(projects.value->at(1).entryDate, std::nullopt);
    // The whole list is compared, so an additional read or a different order fails too. The
    // requested page size of 20 does reach the query, unlike the requested page 3.
    QCOMPARE(
        world.routes->reads(),
        (std::vector<std::string>{"/system/dict/data/type/erp_price_work_type",
                                  "/erp/selector/project/options?pageNum=1&pageSize=20&selectable=true"}));
}

void TestLaborApi::projectKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("count");
    const QString base =
        QStringLiteral("/erp/selector/project/options?pageNum=1&pageSize=50&selectable=true");
    QTest::newRow("no keyword") << "" << base << 2;
    QTest::newRow("blanks only: no projectName") << "   " << base << 2;
    // The keyword is trimmed first and then percent-encoded as UTF-8, three bytes for each of the
    // two characters. Only one of the two seeded projects matches it.
    QTest::newRow("surrounding blanks dropped") << "  展厅 " << base + "&projectName=%E5%B1%95%E5%8E%85" << 1;
}

void TestLaborApi::projectKeyword()
{
    QFETCH(QString, keyword);
    LaborApiWorld world;
    const auto projects = awaitOutcome(world.api().listProjectOptions(keyword, 50));
    QVERIFY2(projects.value, qPrintable(failureOf(projects.error)));
    // QTEST compares with the named column of the current row, which is why count and query are
    // not fetched above.
    QTEST(int(projects.value->size()), "count");
    QTEST(world.lastTarget(), "query");
}

void TestLaborApi::listShapes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("failure");
    const QString dict = QStringLiteral("/system/dict/data/type/erp_price_work_type");
    const QString projects = QStringLiteral("/erp/selector/project/options");
    // Elements that are not objects are skipped without an error: of the object, the 7 and the
    // "b", one record remains.
    QTest::newRow("dictionary: objects only")
        << "dict" << dict << R"([{"dictValue":"a"},7,"b"])" << 1 << "none";
    QTest::newRow("dictionary: data no list reads empty") << "dict" << dict << R"("welder")" << 0 << "none";
    QTest::newRow("dictionary: a numeric sort is fine")
        << "dict" << dict << R"([{"dictValue":"a","dictSort":1,"dictCode":"x"}])" << 1 << "none";
    // Unlike a stray element, a wrongly typed sort inside an object is an error for the whole
    // read: 1 passes in the row above, the string "1" does not.
    QTest::newRow("dictionary: a sort that is no number fails the read")
        << "dict" << dict << R"([{"dictValue":"a","dictSort":"1"}])" << 0
        << "format: 字典项 dictSort 不是数字";
    QTest::newRow("projects: null data reads empty") << "projects" << projects << "null" << 0 << "none";
    // Here data is the list itself; the two objects are kept and the 3 is dropped, which gives 2.
    QTest::newRow("projects: a bare list")
        << "projects" << projects << R"([{"projectId":1},{"projectId":2},3])" << 2 << "none";
}

void TestLaborApi::listShapes()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, data);
    QFETCH(int, count);
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    // The key is the method, a blank and the path without its query, so the canned reply also
    // answers the project request with its paging parameters.
    seed.replies["GET " + path.toStdString()] = ServiceBody::ok(ServiceBody::parse(data.toStdString()));
    LaborApiWorld world(std::move(seed));
    const auto read = awaitOutcome(runLaborApi(world.api(), operation));
    // A call that failed is done as well; this only establishes that it came to an end before its
    // result is judged.
    QVERIFY(read.done);
    QTEST(failureOf(read.error), "failure");
    // A failed read has no value and counts as 0, which is what its table row expects.
    QCOMPARE(read.value.value_or(0), count);
}

void TestLaborApi::fallbacks_data()
{
    // With an empty message each operation reports its own fixed text; the last row shows that a
    // message from the server takes precedence over it.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("dictionary") << "dict"
                                << "GET"
                                << "/system/dict/data/type/erp_price_work_type"
                                << ""
                                << "api: 获取字典失败";
    QTest::newRow("projects") << "projects"
                              << "GET"
                              << "/erp/selector/project/options"
                              << ""
                              << "api: 获取项目列表失败";
    QTest::newRow("detail") << "detail"
                            << "GET"
                            << "/erp/production/report/42"
                            << ""
                            << "api: 获取用工核算失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/production/report"
                            << ""
                            << "api: 提交失败";
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/production/report"
                            << ""
                            << "api: 保存用工核算失败";
    QTest::newRow("server text kept") << "submit"
                                      << "POST"
                                      << "/erp/production/report"
                                      << "项目已结算"
                                      << "api: 项目已结算";
}

void TestLaborApi::fallbacks()
{
    // The test fetches no columns itself, so the column names of the table are a contract with the
    // checker. The callback adds creates and updates, giving it one figure for all recorded saves.
    checkEnvelopeFallback<LaborApiWorld>(runLaborApi, [](const LaborApiWorld &world) {
        return world.routes->created().size() + world.routes->updated().size();
    });
}

void TestLaborApi::getForEdit_data()
{
    // An empty reply leaves the seeded report to answer. The code column matters only in failing
    // rows: -1 stands for an error that carries no body code, and the 0 of the successful rows is
    // never compared.
    QTest::addColumn<QString>("reportId");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    const QString mismatch = QStringLiteral("api: 用工核算详情与当前业务单据不一致");
    QTest::newRow("stored report") << "42"
                                   << ""
                                   << "/erp/production/report/42"
                                   << "none" << 0;
    // The id goes into the path untrimmed, each blank as %20, while the comparison with the reply
    // ignores blanks and accepts the number 12 for the text.
    QTest::newRow("the id 12 with blanks around, a JSON number in the reply")
        << " 12 "
        << R"({"code":200,"data":{"reportId":12}})"
        << "/erp/production/report/%2012%20"
        << "none" << 0;
    // Left unencoded, the slash would split the id into two path segments and address another
    // route.
    QTest::newRow("the id encoded as one segment") << "a/b"
                                                   << R"({"code":200,"data":{"reportId":"a/b"}})"
                                                   << "/erp/production/report/a%2Fb"
                                                   << "none" << 0;
    // The envelope is a success, but report 13 is not the requested 12. The refusal comes from the
    // client's own comparison, hence no code.
    QTest::newRow("another report: refused without a code") << "12"
                                                            << R"({"code":200,"data":{"reportId":13}})"
                                                            << "/erp/production/report/12" << mismatch << -1;
    QTest::newRow("data no object, the reply's own message") << "42"
                                                             << R"({"code":200,"msg":"记录已删除","data":[]})"
                                                             << "/erp/production/report/42"
                                                             << "api: 记录已删除" << 200;
    // A message of blanks counts as no message, so the fixed text is used. The code is still 200,
    // since the envelope itself reported success.
    QTest::newRow("data absent, the fallback") << "42"
                                               << R"({"code":200,"msg":" "})"
                                               << "/erp/production/report/42"
                                               << "api: 获取用工核算失败" << 200;
    QTest::newRow("failed envelope") << "42"
                                     << R"({"code":601,"msg":"无权查看"})"
                                     << "/erp/production/report/42"
                                     << "api: 无权查看" << 601;
}

void TestLaborApi::getForEdit()
{
    QFETCH(QString, reportId);
    QFETCH(QString, reply);
    QFETCH(int, code);
    LaborReportRoutesSeed seed = smallLaborReportSeed();
    if (!reply.isEmpty()) {
        // The key holds the id as written, blanks and slash included, although the request target
        // is percent-encoded: the service looks replies up by the decoded path.
        seed.replies["GET /erp/production/report/" + reportId.toStdString()] =
            ServiceBody::parse(reply.toStdString());
    }
    LaborApiWorld world(std::move(seed));
    const auto outcome = awaitOutcome(world.api().getForEdit(reportId));
    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QTEST(world.lastTarget(), "target");
    // A failed outcome has no report to look at, so these rows end after the code check: 601 is
    // expected as 601, and -1 as nullopt.
    if (outcome.error) {
        QCOMPARE(bodyCodeOf(outcome.error), code < 0 ? std::nullopt : std::optional<int>(code));
        return;
    }
    // Both sides are trimmed because the request may say " 12 " where the reply says 12.
    QCOMPARE(outcome.value->reportId.trimmed(), reportId.trimmed());
    // Read without the rule snapshot, as the factory form knows none.
    QVERIFY(!outcome.value->calculationRule);
}

void TestLaborApi::savesTheReportAsItsBody()
{
    LaborApiWorld world;
    const LaborApi api = world.api();
    const auto created = awaitOutcome(api.submit(apiReport()));
    QVERIFY2(created.done && !created.error, qPrintable(failureOf(created.error)));
    QCOMPARE(world.fixture.service.requests().back().method, std::string("POST"));
    QCOMPARE(world.lastTarget(), QStringLiteral("/erp/production/report"));
    QCOMPARE(world.routes->created().size(), std::size_t(1));
    // Comparing the dumped JSON shows that the body arrives exactly as the report serializes
    // itself, with nothing added or left out.
    QCOMPARE(world.routes->created().front().dump(), apiReport().toJson().dump());
    // The service works the line out again: 2 shifts, 3 hours (half a shift) at 420.
    const auto stored = world.routes->seed().reports.front();
    // 2 normal shifts plus 0.5 overtime shift make 2.5, times 420 is 1050.00. The hours below are
    // 16 for the two shifts plus 3 overtime, 19.00. The inner quotes belong to the expected value:
    // both figures are stored as JSON strings.
    QCOMPARE(stored["totalSalaryAmount"].dump(), std::string(R"("1050.00")"));
    QCOMPARE(stored["items"][0]["workHours"].dump(), std::string(R"("19.00")"));

    // An update names its report in the body, not in the path, so the recorded body is checked for
    // the id.
    const auto updated = awaitOutcome(api.update(apiReport(QStringLiteral("42"))));
    QVERIFY2(updated.done && !updated.error, qPrintable(failureOf(updated.error)));
    QCOMPARE(world.fixture.service.requests().back().method, std::string("PUT"));
    QCOMPARE(world.routes->updated().front()["reportId"].dump(), std::string(R"("42")"));
    // Reading the report back proves that the update reached the stored record and was not merely
    // accepted.
    const auto edited = awaitOutcome(api.getForEdit(QStringLiteral("42")));
    QVERIFY2(edited.value, qPrintable(failureOf(edited.error)));
    QCOMPARE(edited.value->items.front().userName, QStringLiteral("赵敏"));
    // The update sent no bill number, so this one comes from the service's side.
    QCOMPARE(edited.value->billNo, std::optional<QString>(QStringLiteral("BG-42")));
}

APP_TEST_MAIN(TestLaborApi)
#include "test_labor_api.moc"
