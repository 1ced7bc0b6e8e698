/*
 * Exercises WorkerManagementApi against a test service that records requests and can be told to
 * answer with a fault, and checks the query text built by three query types. Several tests take an
 * operation name from a table row, run it through runWorkerOperation, wait with awaitOutcome, and
 * compare the error text, value or recorded request with the row. A test that needs the service
 * builds its own WorkerServiceWorld, so no row sees what another row left behind. Order counts
 * inside a body: faults are set, or recorded requests cleared, after the world is built and before
 * the call. One longer test runs preview, submit and a repeated submit in a single world, because
 * the later steps depend on the state left by the earlier ones.
 */
#include "core/errors.h"
#include "features/workers/desktop_worker_clock_site.h"
#include "features/workers/worker_management_api.h"

#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Gives the smallest report the submit operation uses: three header fields and one item with only
// its attendanceId. Fields left out here still reach the wire as empty strings, as the "submit"
// row of routesAndRequests_data shows with "userId":"" and "remark":"".
WorkerManagementLaborReport sampleReport()
{
    return WorkerManagementLaborReport::fromJson(JsonText::parse(
        R"({"projectId":"11","reportDate":"2026-05-06","sceneType":"daily_work","items":[{"attendanceId":"501"}]})"));
}

// The ids the operations send, made outside the coroutine (GCC 12 refuses a list of literals inside one).
const QStringList eastProjectIds{QStringLiteral("11")};
// Two records, so that the preview result shows a sum over items and not a single amount.
const QStringList previewIds{QStringLiteral("501"), QStringLiteral("502")};
const QStringList submitIds{QStringLiteral("501")};

// Runs one operation by name and gives a short text of its result.
QCoro::Task<QString> runWorkerOperation(WorkerManagementApi api, QString operation)
{
    // Both parameters are taken by value because the coroutine can suspend at co_await; a
    // reference could then outlive the caller's temporary, such as the result of world.api().
    if (operation == QLatin1String("projects")) {
        // The blanks around the name are there to be trimmed: the request must carry
        // projectName=城东. The 2 goes out as pageNum=2, while the page size of 50 and
        // selectable=true are added by the call itself.
        const auto options = co_await api.getProjectOptions(QStringLiteral(" 城东 "), 2);
        co_return QString::number(options.size());
    }
    if (operation == QLatin1String("dict")) {
        // The type becomes the last segment of the path, so the blanks must be gone by then; the
        // expected path ends in erp_skill_level.
        const auto options = co_await api.getDictOptions(QStringLiteral(" erp_skill_level "));
        co_return QString::number(options.size());
    }
    if (operation == QLatin1String("members")) {
        // Only the audit status is set, which leaves the page number and size to the query's
        // defaults, 1 and 10 in the expected request.
        WorkerManagementMemberQuery query;
        query.auditStatus = QStringLiteral("approved");
        const auto page = co_await api.getMemberPage(query);
        // Rows on this page, then the total the service reports, so "2/2" fails if either one is
        // read wrongly.
        co_return QStringLiteral("%1/%2").arg(page.rows.size()).arg(page.total);
    }
    if (operation == QLatin1String("attendance")) {
        WorkerManagementAttendanceQuery query;
        query.projectId = QStringLiteral("11");
        query.beginTime = QStringLiteral("2026-05-06 00:00:00");
        query.endTime = QStringLiteral("2026-05-06 23:59:59");
        const auto page = co_await api.getAttendancePage(query);
        co_return QStringLiteral("%1/%2").arg(page.rows.size()).arg(page.total);
    }
    if (operation == QLatin1String("menu")) {
        const auto items = co_await api.getConsoleMenuItems();
        co_return QString::number(items.size());
    }
    if (operation == QLatin1String("audit")) {
        // The trailing empty argument adds no key to the body: the expected JSON ends with
        // projectIds.
        co_await api.auditMember(WorkerManagementMemberAuditRequest(
            QStringLiteral("3003"), QStringLiteral("approved"), QStringLiteral("rebar"),
            QStringLiteral("daily"), QStringLiteral("junior"), QStringLiteral("300"),
            QStringLiteral("assigned"), eastProjectIds, {}));
        co_return QStringLiteral("done");
    }
    if (operation == QLatin1String("leave")) {
        co_await api.leaveMember(
            WorkerManagementMemberLeaveRequest(QStringLiteral("3002"), QStringLiteral("合同结束")));
        co_return QStringLiteral("done");
    }
    if (operation == QLatin1String("profile")) {
        // The empty project list is still sent, as "projectIds":[], unlike the empty last
        // arguments of the two audit requests, which leave no key behind.
        co_await api.updateMemberProfile(WorkerManagementMemberProfileRequest(
            QStringLiteral("3001"), QStringLiteral("rebar"), QStringLiteral("daily"),
            QStringLiteral("senior"), QStringLiteral("360.00"), QStringLiteral("all"), {}));
        co_return QStringLiteral("done");
    }
    if (operation == QLatin1String("attendanceAudit")) {
        co_await api.auditAttendance(WorkerManagementAttendanceAuditRequest(
            QStringLiteral("503"), QStringLiteral("approved"), QStringLiteral("7.5"), {}, {}));
        co_return QStringLiteral("done");
    }
    if (operation == QLatin1String("preview")) {
        const WorkerManagementLaborReport report =
            co_await api.previewLaborReport(WorkerManagementLaborReportPreviewRequest(previewIds));
        // A report without a total gives a text ending in a blank, so a lost amount shows up as a
        // mismatch with "2026-05-06 2 1370.00" and not as an access to an empty optional.
        co_return QStringLiteral("%1 %2 %3")
            .arg(report.reportDate)
            .arg(report.items.size())
            .arg(report.totalSalaryAmount.value_or(QString()));
    }
    // Submit is the fall-through: an operation name that matches none of the tests above also ends
    // here. A misspelt name in a table row therefore runs a submit, so a new operation needs its
    // own branch before this line.
    co_await api.submitLaborReport(WorkerManagementLaborReportSubmitRequest(submitIds, sampleReport()));
    co_return QStringLiteral("done");
}

// Builds the request inside a coroutine so that an exception from the constructor or from the call
// is stored in the task and reaches awaitOutcome. Built directly in the test body, a throwing
// constructor would leave the test before there was an outcome to compare. The list is taken by
// value for the same lifetime reason as in runWorkerOperation.
QCoro::Task<void> previewChosen(WorkerManagementApi api, QStringList chosen)
{
    co_await api.previewLaborReport(WorkerManagementLaborReportPreviewRequest(chosen));
}

// Works like previewChosen, but with a report whose scene is replaced by an empty string while the
// two arguments before it are left empty to keep the sample's values. With valid ids the scene is
// thus the one thing left to refuse.
QCoro::Task<void> submitChosen(WorkerManagementApi api, QStringList chosen)
{
    co_await api.submitLaborReport(
        WorkerManagementLaborReportSubmitRequest(chosen, sampleReport().copyWith({}, {}, QString())));
}

// A GET as its path and decoded query, a write as its method, path and body.
QString sentOf(const ServiceRequest &request)
{
    // Query pairs are joined as decoded text without percent-encoding, in the order they were
    // recorded, so the table rows can hold plain text such as "2026-05-06 00:00:00". Changing the
    // order of the parameters fails a row.
    if (request.method == "GET") {
        std::string text = request.path;
        for (std::size_t i = 0; i < request.query.size(); ++i) {
            text += (i == 0 ? "?" : "&") + request.query[i].first + "=" + request.query[i].second;
        }
        return QString::fromStdString(text);
    }
    // dump() without an indent writes compact JSON, and the result is compared as text. The rows
    // therefore pin the order of the keys and the difference between an absent key and an empty
    // value, not just the content.
    return QString::fromStdString(request.method + " " + request.path + " " + request.json().dump());
}

} // namespace

// Qt Test runs the private slots as tests and uses a slot ending in _data to fill the table for
// the slot of the same name, calling that test once per row. The two names must be changed
// together, or the test runs without its table. Because Q_OBJECT stands in a .cpp file, the
// generated .moc has to be included at the end, after the class.
class TestWorkerManagementApi final : public QObject
{
    Q_OBJECT

private slots:
    void routesAndRequests_data();
    void routesAndRequests();
    void sentParameters_data();
    void sentParameters();
    void envelopeFallbacks_data();
    void envelopeFallbacks();
    void rawCheck_data();
    void rawCheck();
    void invalidDictionaryTypeSendsNothing_data();
    void invalidDictionaryTypeSendsNothing();
    void formatFailures_data();
    void formatFailures();
    void invalidPreviewOrSubmitSendsNothing_data();
    void invalidPreviewOrSubmitSendsNothing();
    void submitLinksTheAttendanceRecords();
};

void TestWorkerManagementApi::routesAndRequests_data()
{
    // Rows stream their values in the order of these columns, and the test bodies look the columns
    // up by name at run time. A renamed or reordered column compiles and then fails when the test
    // runs.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("result");

    // Page 2 of the filtered projects has no entries, so the expected count is 0; this row is
    // about the query sent.
    QTest::newRow("projects")
        << "projects"
        << "/erp/selector/project/options?pageNum=2&pageSize=50&selectable=true&projectName=城东"
        << "0";
    QTest::newRow("dictionary") << "dict"
                                << "/system/dict/data/type/erp_skill_level"
                                << "2";
    QTest::newRow("members") << "members"
                             << "/erp/worker/members/list?pageNum=1&pageSize=10&auditStatus=approved"
                             << "2/2";
    // The range travels as params[beginTime] and params[endTime], not as top-level names like
    // projectId.
    QTest::newRow("attendance")
        << "attendance"
        << "/erp/worker/attendance/list?pageNum=1&pageSize=20&projectId=11&params[beginTime]=2026-05-06 "
           "00:00:00&params[endTime]=2026-05-06 23:59:59"
        << "2/2";
    QTest::newRow("menu") << "menu"
                          << "/mobile/menu/worker-management"
                          << "3";
    QTest::newRow("member audit")
        << "audit"
        << R"(POST /erp/worker/members/audit {"memberId":"3003","auditStatus":"approved","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":"300","projectScopeType":"assigned","projectIds":["11"]})"
        << "done";
    QTest::newRow("leave") << "leave"
                           << R"(POST /erp/worker/members/leave {"memberId":"3002","leaveReason":"合同结束"})"
                           << "done";
    QTest::newRow("profile")
        << "profile"
        << R"(PUT /erp/worker/members/profile {"memberId":"3001","workType":"rebar","employmentType":"daily","skillLevel":"senior","normalUnitPrice":"360.00","projectScopeType":"all","projectIds":[]})"
        << "done";
    // The request was built with two empty trailing arguments, and neither leaves a key in this
    // body.
    QTest::newRow("attendance audit")
        << "attendanceAudit"
        << R"(POST /erp/worker/attendance/audit {"attendanceId":"503","auditStatus":"approved","normalWorkHours":"7.5"})"
        << "done";
    // The total is the sum of the two items that submitLinksTheAttendanceRecords checks one by
    // one: 1050.00 + 320.00 = 1370.00.
    QTest::newRow("preview")
        << "preview"
        << R"(POST /erp/worker/attendance/report-preview {"attendanceIds":["501","502"]})"
        << "2026-05-06 2 1370.00";
    // The remark appears as an empty string in both the report and its item, and no total or
    // salary key is sent for a report that has none.
    QTest::newRow("submit")
        << "submit"
        << R"(POST /erp/worker/attendance/report-submit {"attendanceIds":["501"],"report":{"projectId":"11","reportDate":"2026-05-06","sceneType":"daily_work","remark":"","items":[{"attendanceId":"501","userId":"","userName":"","workType":"","employmentType":"","skillLevel":"","remark":""}]}})"
        << "done";
}

void TestWorkerManagementApi::routesAndRequests()
{
    QFETCH(QString, operation);
    WorkerServiceWorld world;
    QVERIFY(world.signedIn);
    // Drops whatever was recorded while the world was set up and signed in, so that the count of
    // one below covers the operation alone.
    world.fixture.service.clearRequests();

    const auto outcome = awaitOutcome(runWorkerOperation(world.api(), operation));

    QVERIFY(outcome.done);
    // The error is compared before the value, so a failed call is reported with its error text and
    // not as an unexpected empty result.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("none"));
    QTEST(outcome.value.value_or(QString()), "result");
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    // This must precede front(): QCOMPARE returns from the test on a mismatch, which keeps front()
    // from being called on an empty list. It also shows that an operation costs exactly one
    // request.
    QCOMPARE(requests.size(), std::size_t(1));
    QTEST(sentOf(requests.front()), "sent");
}

void TestWorkerManagementApi::envelopeFallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");

    // Adds two rows for an operation, one for each kind of message. In the second, the expected
    // "api:  已被处理 " has two blanks after the colon: one belongs to the "api: " prefix, the other
    // is the message's own leading blank, which is kept.
    const auto row = [](const char *operation, const char *method, const char *path, const char *fallback) {
        // A blank message gives the call's own text; a message with blanks around it passes as sent.
        QTest::newRow((QByteArray(operation) + " blank").constData())
            << operation << method << path << " " << QStringLiteral("api: ") + QString::fromUtf8(fallback);
        QTest::newRow((QByteArray(operation) + " message").constData())
            << operation << method << path << " 已被处理 " << QStringLiteral("api:  已被处理 ");
    };
    // The path is given without its query, and the method and path must be those the operation
    // really uses; otherwise the fault does not meet the request and the call ends without the
    // expected failure.
    row("projects", "GET", "/erp/selector/project/options", "获取项目列表失败");
    row("dict", "GET", "/system/dict/data/type/erp_skill_level", "获取字典失败");
    row("members", "GET", "/erp/worker/members/list", "获取工人列表失败");
    row("attendance", "GET", "/erp/worker/attendance/list", "获取工人打卡记录失败");
    row("menu", "GET", "/mobile/menu/worker-management", "获取工人管理功能失败");
    row("audit", "POST", "/erp/worker/members/audit", "审核工人进厂申请失败");
    row("leave", "POST", "/erp/worker/members/leave", "办理工人离场失败");
    row("profile", "PUT", "/erp/worker/members/profile", "保存工人档案失败");
    row("attendanceAudit", "POST", "/erp/worker/attendance/audit", "审核工人打卡记录失败");
    row("preview", "POST", "/erp/worker/attendance/report-preview", "获取用工核算预览失败");
    row("submit", "POST", "/erp/worker/attendance/report-submit", "提交用工核算失败");
}

void TestWorkerManagementApi::envelopeFallbacks()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, message);
    WorkerServiceWorld world;
    // The fault answers with an envelope code of 500 and the row's message; the code is then
    // expected back from bodyCodeOf below.
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::envelopeCode(500, message.toStdString()));

    const auto outcome = awaitOutcome(runWorkerOperation(world.api(), operation));

    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(500));
    // Nothing was changed by a refused write.
    QCOMPARE(world.routes->seed().reports.size(), std::size_t(0));
}

void TestWorkerManagementApi::rawCheck_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    // A msg that is present decides the outcome even when it is unusable: a blank one or a number
    // gives the call's own text, and in the next row the usable "message" beside it is ignored.
    QTest::newRow("blank msg") << R"({"code":500,"msg":"  "})"
                               << "api: 获取工人列表失败" << 500;
    QTest::newRow("msg of another type") << R"({"code":500,"msg":3,"message":"x"})"
                                         << "api: 获取工人列表失败" << 500;
    // The "message" key is consulted when msg is absent or null, which is the difference from the
    // row above, where msg is a number.
    QTest::newRow("message without msg") << R"({"code":500,"message":"已停用"})"
                                         << "api: 已停用" << 500;
    QTest::newRow("message under a null msg") << R"({"code":501,"msg":null,"message":"已停用"})"
                                              << "api: 已停用" << 501;
    QTest::newRow("msg as sent") << R"({"code":500,"msg":" 无权访问 "})"
                                 << "api:  无权访问 " << 500;
    // A code that is absent, a string or a float counts as no code at all and is reported as -1,
    // even where it reads 200. Only the JSON type separates 200.0 from an accepted 200.
    QTest::newRow("no code") << R"({"rows":[],"total":0})"
                             << "api: 获取工人列表失败" << -1;
    QTest::newRow("code as text") << R"({"code":"200","rows":[],"total":0})"
                                  << "api: 获取工人列表失败" << -1;
    QTest::newRow("code as float") << R"({"code":200.0,"rows":[],"total":0})"
                                   << "api: 获取工人列表失败" << -1;
    // Zero is a success code like 200. This row has no error, so its code column is never
    // compared.
    QTest::newRow("code 0") << R"({"code":0,"rows":[],"total":0})"
                            << "none" << 0;
}

void TestWorkerManagementApi::rawCheck()
{
    QFETCH(QString, body);
    QFETCH(int, code);
    WorkerServiceWorld world;
    // Takes the complete body text, where envelopeCode takes a code and a message; the rows need
    // this to vary the types and presence of the keys themselves.
    world.fixture.service.fault("GET", "/erp/worker/members/list", Fault::malformed(body.toStdString()));

    const auto outcome = awaitOutcome(world.api().getMemberPage(WorkerManagementMemberQuery{}));

    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    // The "code 0" row succeeds and leaves no error to read a code from.
    if (outcome.error) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
    }
}

void TestWorkerManagementApi::invalidDictionaryTypeSendsNothing_data()
{
    QTest::addColumn<QString>("type");
    // The type is placed in the request path, which is why more than emptiness is refused: a slash
    // would add a segment, and ".." would name the parent path.
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("slash") << "erp/skill";
    QTest::newRow("dot segment") << "..";
}

void TestWorkerManagementApi::invalidDictionaryTypeSendsNothing()
{
    QFETCH(QString, type);
    WorkerServiceWorld world;
    world.fixture.service.clearRequests();

    const auto outcome = awaitOutcome(world.api().getDictOptions(type));

    QVERIFY(outcome.done);
    // Besides checking the text, this guards the rethrow below: rethrow_exception must not be
    // given a null pointer, and a call that did not fail stops the test here.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("argument: 字典类型无效"));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.name(), QStringLiteral("dictType"));
        // The error holds the type exactly as passed in, so the blank row expects its three blanks
        // back, not a trimmed empty string.
        QCOMPARE(error.value(), type);
    } catch (...) {
        QFAIL("not an ArgumentError");
    }
    // The check happens before anything is sent; with the requests cleared above, even one attempt
    // would be counted.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestWorkerManagementApi::formatFailures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");

    // These bodies carry a success code and fail later, when the data is read. The error keeps
    // that code, so 200 or 0 is expected here beside a failure text.
    QTest::newRow("menu data an object") << "menu"
                                         << "GET"
                                         << "/mobile/menu/worker-management"
                                         << R"({"code":200,"data":{}})"
                                         << "api: 工人管理功能响应格式错误" << 200;
    // Flags must be JSON booleans: "1" is not converted, and neither is "true" in the attendance
    // row below.
    QTest::newRow("menu item enabled as text")
        << "menu"
        << "GET"
        << "/mobile/menu/worker-management"
        << R"({"code":0,"data":[{"menuKey":"worker-profile","enabled":"1"}]})"
        << "api: 工人管理功能响应格式错误" << 0;
    QTest::newRow("projects data an object") << "projects"
                                             << "GET"
                                             << "/erp/selector/project/options"
                                             << R"({"code":200,"data":{}})"
                                             << "api: 项目列表响应格式错误" << 200;
    QTest::newRow("dictionary data an object") << "dict"
                                               << "GET"
                                               << "/system/dict/data/type/erp_skill_level"
                                               << R"({"code":200,"data":{}})"
                                               << "api: 字典响应格式错误" << 200;
    // The total is a number, but a negative one is refused as a format error and not passed on to
    // paging.
    QTest::newRow("member total negative") << "members"
                                           << "GET"
                                           << "/erp/worker/members/list"
                                           << R"({"code":200,"rows":[],"total":-1})"
                                           << "api: 工人列表响应格式错误" << 200;
    QTest::newRow("attendance flag as text")
        << "attendance"
        << "GET"
        << "/erp/worker/attendance/list"
        << R"({"code":200,"rows":[{"canGenerateReport":"true"}],"total":1})"
        << "api: 工人打卡记录响应格式错误" << 200;
    QTest::newRow("preview data a list") << "preview"
                                         << "POST"
                                         << "/erp/worker/attendance/report-preview"
                                         << R"({"code":200,"data":[]})"
                                         << "api: 用工核算预览响应格式错误" << 200;
    // A count alone is not enough; the result of a submit must name the ids as well, although
    // runWorkerOperation does not use that result.
    QTest::newRow("submit result without ids") << "submit"
                                               << "POST"
                                               << "/erp/worker/attendance/report-submit"
                                               << R"({"code":200,"data":{"attendanceCount":1}})"
                                               << "api: 用工核算提交响应格式错误" << 200;
}

void TestWorkerManagementApi::formatFailures()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, body);
    QFETCH(int, code);
    WorkerServiceWorld world;
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::malformed(body.toStdString()));

    const auto outcome = awaitOutcome(runWorkerOperation(world.api(), operation));

    QVERIFY(outcome.done);
    // Must come before the rethrow, since a call that succeeded has no exception to throw again.
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ApiException &error) {
        // The failure lies in the body, so the error has a body code but no HTTP status.
        QCOMPARE(error.httpStatus(), std::nullopt);
        // A malformed reply has no transport cause.
        QVERIFY(!error.cause());
    } catch (...) {
        QFAIL("not an ApiException");
    }
}

void TestWorkerManagementApi::invalidPreviewOrSubmitSendsNothing_data()
{
    QTest::addColumn<bool>("submit");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("failure");
    QTest::newRow("preview without ids") << false << QStringList() << "argument: 请选择打卡记录";
    // The two ids differ only by a trailing blank, so duplicates are looked for after trimming:
    // "501" and "501 " count as the same record.
    QTest::newRow("preview repeated") << false << QStringList{"501", "501 "} << "argument: 打卡记录不能重复";
    // submitChosen also passes a report without a scene, yet the id is the expected complaint, so
    // this row fixes the order of the two checks. The next row has a valid id and therefore
    // reaches the scene.
    QTest::newRow("submit blank id") << true << QStringList{" "} << "argument: 打卡记录ID不能为空";
    QTest::newRow("submit report without scene")
        << true << QStringList{"501"} << "argument: 用工场景不能为空";
}

void TestWorkerManagementApi::invalidPreviewOrSubmitSendsNothing()
{
    QFETCH(bool, submit);
    QFETCH(QStringList, ids);
    WorkerServiceWorld world;
    world.fixture.service.clearRequests();

    // Only the chosen side of the conditional is evaluated, so a single task is started per row.
    const auto outcome =
        awaitOutcome(submit ? submitChosen(world.api(), ids) : previewChosen(world.api(), ids));

    QVERIFY(outcome.done);
    QTEST(failureOf(outcome.error), "failure");
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestWorkerManagementApi::submitLinksTheAttendanceRecords()
{
    WorkerServiceWorld world;
    const WorkerManagementApi api = world.api();
    const auto preview = awaitOutcome(api.previewLaborReport(
        WorkerManagementLaborReportPreviewRequest({QStringLiteral("501"), QStringLiteral("502")})));
    // Stops the test if the preview failed, because the optional is dereferenced from here on and
    // again in both submits.
    QVERIFY(preview.value);
    // 8 hours of 480 minutes and 2 overtime hours of 60-minute shifts, all three shifts at 350.00;
    // 8 hours at 320.
    QCOMPARE(preview.value->items.at(0).salaryAmount, std::optional<QString>(QStringLiteral("1050.00")));
    QCOMPARE(preview.value->items.at(0).overtimeUnitPrice, std::optional<QString>(QStringLiteral("350.00")));
    QCOMPARE(preview.value->items.at(1).salaryAmount, std::optional<QString>(QStringLiteral("320.00")));
    // The token comes from the service and is kept among the extra fields. The default given to
    // value() turns an absent key into a failed comparison.
    QCOMPARE(preview.value->extraFields.value("previewToken", std::string()), std::string("PV-501-502"));

    // Sends back the report as previewed, so the stored copy can show which of its parts survive
    // the round trip from reply to request.
    const auto submitted = awaitOutcome(api.submitLaborReport(WorkerManagementLaborReportSubmitRequest(
        {QStringLiteral("501"), QStringLiteral("502")}, *preview.value)));
    QVERIFY(submitted.done);
    QCOMPARE(failureOf(submitted.error), QStringLiteral("none"));

    // Copied after the submit on purpose: a copy taken earlier would not contain the new report.
    const WorkerRoutesSeed seed = world.routes->seed();
    QCOMPARE(seed.reports.size(), std::size_t(1));
    // The totals are not sent back; the unknown key is.
    QVERIFY(!seed.reports.front()["report"].contains("totalSalaryAmount"));
    QCOMPARE(seed.reports.front()["report"]["previewToken"], OrderedJson("PV-501-502"));
    // Both records must change, not just the first: they share one bill number and can no longer
    // be used for a report.
    for (const char *id : {"501", "502"}) {
        const OrderedJson record = world.attendanceRecord(id);
        QCOMPARE(record["reportBillNo"], OrderedJson("YGHS20260506101"));
        QCOMPARE(record["canGenerateReport"], OrderedJson(false));
    }
    // A second submit of the same records is refused by the service.
    const auto again = awaitOutcome(api.submitLaborReport(
        WorkerManagementLaborReportSubmitRequest({QStringLiteral("501")}, *preview.value)));
    QCOMPARE(failureOf(again.error),
             QStringLiteral("api: 所选打卡记录已生成用工核算或状态已变化，请刷新后重试"));
}

// The class declared above is enough here, because Qt finds the test slots through the
// meta-object; the two functions defined below are run like the others.
APP_TEST_MAIN(TestWorkerManagementApi)

void TestWorkerManagementApi::sentParameters_data()
{
    // The row's query as sent, beside the wire the service reads.
    QTest::addColumn<QString>("sent");
    // The query text is already built while the table is filled, so these rows need neither a
    // service nor a signed-in world.
    QTest::addColumn<QString>("wire");
    QTest::newRow("attendance: empty")
        << joinedQuery(WorkerManagementAttendanceQuery().toQueryParameters()) << "pageNum=1&pageSize=20";
    WorkerManagementAttendanceQuery attendance;
    attendance.pageNum = 2;
    attendance.pageSize = 50;
    attendance.workerNameSnapshot = QStringLiteral(" 王五 ");
    attendance.phoneSnapshot = QStringLiteral("138");
    attendance.projectId = QStringLiteral("11");
    // Blank text is treated as not set, so this parameter is absent from the wire, while the name
    // " 王五 " above is sent trimmed.
    attendance.projectNameSnapshot = QStringLiteral(" ");
    attendance.attendanceStatus = QStringLiteral("normal");
    attendance.auditStatus = QStringLiteral("approved");
    attendance.reportStatus = QStringLiteral("open");
    attendance.beginTime = QStringLiteral(" 2026-05-06 00:00:00 ");
    // The two ends of the range are independent: a blank end is dropped and the begin time is
    // still sent, trimmed.
    attendance.endTime = QStringLiteral(" ");
    // Set to show that the sort fields have no effect on the query: neither orderByColumn nor
    // isAsc appears in the expected text.
    attendance.orderByColumn = QStringLiteral("attendanceDate");
    attendance.isAsc = QStringLiteral("ascending");
    QTest::newRow("attendance: filled and ranged, no sort sent")
        << joinedQuery(attendance.toQueryParameters())
        << "pageNum=2&pageSize=50&workerNameSnapshot=王五&phoneSnapshot=138&projectId=11&attendanceStatus="
           "normal&"
           "auditStatus=approved&reportStatus=open&params[beginTime]=2026-05-06 00:00:00";
    WorkerManagementAttendanceQuery ranged;
    ranged.beginTime = QStringLiteral("2026-05-06 00:00:00");
    ranged.endTime = QStringLiteral("2026-05-06 23:59:59");
    QTest::newRow("attendance: range")
        << joinedQuery(ranged.toQueryParameters())
        << "pageNum=1&pageSize=20&params[beginTime]=2026-05-06 00:00:00&params[endTime]=2026-05-06 23:59:59";
    QTest::newRow("members: empty") << joinedQuery(WorkerManagementMemberQuery().toQueryParameters())
                                    << "pageNum=1&pageSize=10";
    WorkerManagementMemberQuery member;
    // The page size is left at its default, so the row shows that a changed page number still goes
    // out with pageSize=10.
    member.pageNum = 4;
    member.memberId = QStringLiteral(" 9 ");
    member.workerNameSnapshot = QStringLiteral("王五");
    member.phoneSnapshot = QStringLiteral("  ");
    member.auditStatus = QStringLiteral("pending");
    member.orderByColumn = QStringLiteral("createTime");
    member.isAsc = QStringLiteral("descending");
    QTest::newRow("members: filled, no sort sent")
        << joinedQuery(member.toQueryParameters())
        << "pageNum=4&pageSize=10&memberId=9&workerNameSnapshot=王五&auditStatus=pending";
    // This query follows other rules than the two above: an unset siteName and status are sent
    // with empty values, while an unset projectId is left out.
    QTest::newRow("clock sites: empty, name and status sent blank")
        << joinedQuery(DesktopWorkerClockSiteQuery().toQueryParameters())
        << "pageNum=1&pageSize=10&siteName=&status=";
    DesktopWorkerClockSiteQuery site;
    site.pageNum = 2;
    site.pageSize = 20;
    // The blanks stay here, unlike in the worker queries: " 12" and " 东门 " go out untrimmed, so
    // the three types cannot share one trimming rule without failing this row.
    site.projectId = QStringLiteral(" 12");
    site.siteName = QStringLiteral(" 东门 ");
    site.status = QStringLiteral("1");
    QTest::newRow("clock sites: filled, as typed")
        << joinedQuery(site.toQueryParameters())
        << "pageNum=2&pageSize=20&projectId= 12&siteName= 东门 &status=1";
}

void TestWorkerManagementApi::sentParameters()
{
    // The query was converted in the data function, so only the comparison with the row's wire
    // text is left to do.
    QFETCH(QString, sent);
    QTEST(sent, "wire");
}
#include "test_worker_management_api.moc"
