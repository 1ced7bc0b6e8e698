/*
 * Checks the av adapters that take the factory paths of the worker features and send them to the
 * av routes of a local service. A call given as text, such as "get /erp/...", runs through the
 * operations of one adapter set, and the test compares the request that reached the service and
 * the failure that came back. Further tables withdraw a right or switch the session before or
 * during a call. The last test drives the clock-site controller over the same adapters. Table rows
 * build their own world, so no row sees the state of another.
 */
#include "core/errors.h"
#include "core/unsupported_error.h"
#include "features/workers/av_worker_repositories.h"
#include "features/workers/desktop_worker_clock_site_controller.h"

#include "av_worker_world.h"
#include "service/service_reply.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

// failureOf with the refusals of unmapped requests told apart.
QString adapterFailureOf(const std::exception_ptr &error)
{
    // Rethrowing a null exception pointer is undefined, so a call without an error goes straight
    // to `failureOf`, whose text for it is the "none" of the tables.
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const UnsupportedError &refused) {
            // The prefix separates a request the adapter does not map from other failures.
            // Anything else is swallowed by the catch-all below and then described by `failureOf`
            // from the same pointer.
            return QStringLiteral("unsupported: ") + refused.message();
        } catch (...) {
        }
    }
    return failureOf(error);
}

// The two adapter sets of the av world with the twelve rights a test turns off as it goes.
struct AvAdapterWorld
{
    AvAdapterWorld()
    {
        WorkerRoutesSeed seed = avRosterSeed();
        // The only clock site of this world, tied to the first seeded project. The controller test
        // relies on finding exactly one.
        seed.sites.push_back(workerClockSite("7001", seed.projects.at(0), "东门", 31.23, 121.47, 300));
        world = std::make_unique<AvWorkerWorld>(std::move(seed));
        // The six checks are passed by position and share one type, so two of them swapped would
        // still compile and only show as a wrong right being asked for. The names must follow the
        // constructor's order.
        attendance = std::make_unique<AvWorkerAttendanceRepositories>(
            flag("attendanceEnabled"), flag("createSite"), flag("auditAttendance"), flag("editSite"),
            flag("readAttendance"), flag("readSites"), *world->fixture.scope(), *world->fixture.registry,
            world->fixture.client.get());
        // The same holds here, and the order differs from the attendance set. `readAttendance`
        // feeds both sets, so withdrawing it also affects the member side, where the menu depends
        // on it.
        members = std::make_unique<AvWorkerMemberRepositories>(
            flag("auditMembers"), flag("editProfiles"), flag("leave"), flag("readAttendance"),
            flag("readAudit"), flag("readProfiles"), *world->fixture.scope(), *world->fixture.registry,
            world->fixture.client.get());
    }

    // The returned check looks the name up in `off` each time it runs, so a right can be withdrawn
    // after the adapters are built. It captures `this`, so the world must stay where it was
    // constructed.
    std::function<bool()> flag(const char *name)
    {
        const QString key = QString::fromLatin1(name);
        return [this, key] { return !off.contains(key); };
    }
    // Hands out the operations of the adapter itself, so a call made through them passes its
    // mapping and checks. A name that matches none of the three falls through to the profile
    // reader, which is how "profiles" is resolved.
    ApiOperations operationsOf(const QString &set) const
    {
        if (set == QLatin1String("attendance")) {
            return attendance->attendance()->api().operations();
        }
        if (set == QLatin1String("siteProjects")) {
            return attendance->siteProjects()->api().operations();
        }
        if (set == QLatin1String("audit")) {
            return members->audit()->api().operations();
        }
        return members->profiles()->api().operations();
    }

    std::unique_ptr<AvWorkerWorld> world;
    std::unique_ptr<AvWorkerAttendanceRepositories> attendance;
    std::unique_ptr<AvWorkerMemberRepositories> members;
    // Names of the withdrawn rights; empty means all are granted. A misspelt name withdraws
    // nothing, since it is compared only with the names given to `flag`.
    QSet<QString> off;
};

QueryParameters queryOf(const QString &text)
{
    QueryParameters query;
    for (const QString &pair : text.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Splits at the first "=" and keeps the rest as the value, so "a=b=c" gives "a" and "b=c".
        // Nothing is percent-decoded, and an empty text gives an empty query.
        query.append({pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1)});
    }
    return query;
}

// Runs "get", "raw", "post" or "put" of a path (with "?query") through the operations.
QCoro::Task<void> runOperation(ApiOperations operations, QString call, Json body)
{
    // For "get /a/b?x=1" the verb is "get", the path "/a/b" and the query x=1. A verb other than
    // raw, get or post is sent as a put.
    const QString verb = call.section(QLatin1Char(' '), 0, 0);
    const QString target = call.section(QLatin1Char(' '), 1);
    const QString path = target.section(QLatin1Char('?'), 0, 0);
    const QueryParameters query = queryOf(target.section(QLatin1Char('?'), 1));
    // A raw read ends here without looking at the answer, so a raw row can only fail through an
    // exception from the call itself.
    if (verb == QLatin1String("raw")) {
        co_await operations.rawGet(path, query);
        co_return;
    }
    ApiResponse response;
    if (verb == QLatin1String("get")) {
        response = co_await operations.get(path, query);
    } else if (verb == QLatin1String("post")) {
        response = co_await operations.post(path, body);
    } else {
        response = co_await operations.put(path, body);
    }
    // The service's refusal as the calling API would report it.
    if (!response.success) {
        // Without this, an answer that arrived but reports no success would count as "none". It is
        // what lets a row expect both a sent request and a failure text.
        throw ApiException(response.message, std::nullopt, response.code);
    }
}

} // namespace

// Qt Test pairs a slot with the one of the same name ending in `_data` and runs it once for each
// row defined there.
class TestAvWorkerAdapters final : public QObject
{
    Q_OBJECT

private slots:
    void constructionTexts();
    void mappingTables_data();
    void mappingTables();
    void checksAroundEachCall_data();
    void checksAroundEachCall();
    void consoleMenuByReadRights_data();
    void consoleMenuByReadRights();
    void siteControllerOverTheAdapters();
};

void TestAvWorkerAdapters::constructionTexts()
{
    // The first two cases use a session that is not an av one, and both constructors must refuse
    // it with their own text.
    ApiFixture factory(LocalService::Protocol::Http);
    QVERIFY(factory.signIn());
    // Every right is granted, so the session is the only thing left that can make the constructors
    // throw.
    const auto yes = [] { return true; };
    QCOMPARE(thrownListText([&] {
                 AvWorkerAttendanceRepositories(yes, yes, yes, yes, yes, yes, *factory.scope(),
                                                *factory.registry, factory.client.get());
             }),
             QStringLiteral("Invalid argument(s): AV 考勤需要 AV 管理会话"));
    QCOMPARE(thrownListText([&] {
                 AvWorkerMemberRepositories(yes, yes, yes, yes, yes, yes, *factory.scope(), *factory.registry,
                                            factory.client.get());
             }),
             QStringLiteral("Invalid argument(s): AV 工人管理需要 AV 管理会话"));

    AvWorkerWorld av;
    // Copied before the switch, since the fixture's scope belongs to the new session afterwards.
    // The copy is still an av scope but no longer the current one, hence "Bad state" instead of
    // "Invalid argument(s)".
    const ManagementDomainScope earlier = *av.fixture.scope();
    av.switchSession();
    QCOMPARE(thrownListText([&] {
                 AvWorkerMemberRepositories(yes, yes, yes, yes, yes, yes, earlier, *av.fixture.registry,
                                            av.fixture.client.get());
             }),
             QStringLiteral("Bad state: 工人管理会话已变化，请重新进入"));
}

// An empty `body` stands for JSON null, and an empty `sent` means that no request may reach the
// service. A row with both a sent request and a failure was refused by the service, not by the
// adapter.
void TestAvWorkerAdapters::mappingTables_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("failure");
    const auto row = [](const char *name, const char *set, const char *call, const char *body,
                        const char *sent, const char *failure = "none") {
        QTest::newRow(name) << set << call << body << sent << failure;
    };
    // Attendance.
    row("attendance list raw", "attendance", "raw /erp/worker/attendance/list?pageNum=1&pageSize=10", "",
        "GET /av/worker/attendance/list?pageNum=1&pageSize=10");
    // Plain and raw reads are mapped alike: the leading /erp becomes /av and the query is kept.
    row("attendance list get", "attendance", "get /erp/worker/attendance/list?pageNum=1", "",
        "GET /av/worker/attendance/list?pageNum=1");
    row("attendance projects", "attendance", "get /erp/selector/project/options?pageNum=1&pageSize=50", "",
        "GET /av/selector/project/options?pageNum=1&pageSize=50");
    row("attendance other read", "attendance", "raw /erp/worker/members/list?pageNum=1", "", "",
        "unsupported: AV 尚未开放此考勤请求");
    // The body is rebuilt from known fields. `extra` and `reportId` disappear, while a null
    // `overtimeWorkHours` stays as null.
    row("attendance audit reshaped", "attendance", "post /erp/worker/attendance/audit",
        R"({"attendanceId":"503","extra":1,"auditStatus":"approved","normalWorkHours":"8","overtimeWorkHours":null,"reportId":"9"})",
        R"(POST /av/worker/attendance/audit {"attendanceId":"503","auditStatus":"approved","normalWorkHours":"8","overtimeWorkHours":null})");
    // Both report calls are refused before anything is sent, whatever the body holds.
    row("attendance report preview", "attendance", "post /erp/worker/attendance/report-preview", "{}", "",
        "unsupported: AV 考勤生成核算待确认");
    row("attendance report submit", "attendance", "post /erp/worker/attendance/report-submit", "{}", "",
        "unsupported: AV 考勤生成核算待确认");
    row("attendance menu", "attendance", "get /mobile/menu/worker-management", "", "",
        "unsupported: AV 考勤不读取工厂菜单");
    // The attendance set refuses this dictionary, although the member readers below let the same
    // path through.
    row("attendance dictionary", "attendance", "get /system/dict/data/type/erp_skill_level", "", "",
        "unsupported: AV 考勤不读取工厂菜单");
    row("attendance put", "attendance", "put /erp/worker/members/profile", "{}", "",
        "unsupported: AV 考勤不支持此写入");
    // Site projects.
    row("site projects", "siteProjects", "get /erp/selector/project/options?pageNum=1", "",
        "GET /av/selector/project/options?pageNum=1");
    row("site projects other", "siteProjects", "get /system/dict/data/type/erp_skill_level?x=1", "", "",
        "unsupported: AV 打卡点仅支持项目候选");
    // The site set maps the plain read alone, so the raw form of the very same path is refused.
    row("site projects raw", "siteProjects", "raw /erp/selector/project/options", "", "",
        "unsupported: AV 打卡点仅支持项目候选");
    // Member readers.
    row("members list", "audit", "raw /erp/worker/members/list?pageNum=1&auditStatus=pending", "",
        "GET /av/worker/members/list?pageNum=1&auditStatus=pending");
    // The `memberId` parameter is what causes the refusal; the same list without it is mapped in
    // the row above.
    row("members of one worker", "audit", "raw /erp/worker/members/list?pageNum=1&memberId=8001", "", "",
        "unsupported: AV 尚未确认工人定向查询");
    row("members projects", "profiles", "get /erp/selector/project/options?pageNum=1", "",
        "GET /av/selector/project/options?pageNum=1");
    // Dictionary paths keep their /system prefix. The skill level and employment type dictionaries
    // pass, and the report scene type below does not.
    row("skill levels unchanged", "profiles", "get /system/dict/data/type/erp_skill_level", "",
        "GET /system/dict/data/type/erp_skill_level");
    row("employment types unchanged", "audit", "get /system/dict/data/type/erp_employment_type", "",
        "GET /system/dict/data/type/erp_employment_type");
    row("other dictionary", "audit", "get /system/dict/data/type/erp_report_scene_type", "", "",
        "unsupported: AV 工人管理尚未接入此读取");
    row("console menu", "profiles", "get /mobile/menu/worker-management", "", "",
        "unsupported: AV 工人管理尚未接入此读取");
    row("attendance through a member reader", "profiles", "raw /erp/worker/attendance/list", "", "",
        "unsupported: AV 工人管理尚未接入此读取");
    // The price "12.500" passes the limit of two decimals because its third one is a zero, and it
    // is sent as the same text. The fields are compared in order too: `auditStatus` comes second
    // in the input but after the working terms in what is sent.
    row("approving audit", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":"12.500","projectScopeType":"assigned","projectIds":["11"],"auditRemark":"好"})",
        R"(POST /av/worker/members/audit {"memberId":"8001","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":"12.500","projectScopeType":"assigned","projectIds":["11"],"auditStatus":"approved","auditRemark":"好"})");
    // The scope "all" empties the project ids, so ["11"] becomes []. A numeric price stays a
    // number, and no remark key is added when the input had none.
    row("approving audit, all projects", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved","skillLevel":"junior","workType":"rebar","employmentType":"daily","normalUnitPrice":300,"projectScopeType":"all","projectIds":["11"]})",
        R"(POST /av/worker/members/audit {"memberId":"8001","workType":"rebar","employmentType":"daily","skillLevel":"junior","normalUnitPrice":300,"projectScopeType":"all","projectIds":[],"auditStatus":"approved"})");
    // The adapter checks the price alone, and "1" passes. Missing working terms are sent as null,
    // and the refusal comes from the service.
    row("approving audit without the working terms", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved","normalUnitPrice":"1"})",
        R"(POST /av/worker/members/audit {"memberId":"8001","workType":null,"employmentType":null,"skillLevel":null,"normalUnitPrice":"1","projectScopeType":null,"projectIds":null,"auditStatus":"approved"})",
        "api: 请完善工人档案信息");
    // The price rows stop in the adapter, so nothing is sent: 0 is not above zero, 12.345 has a
    // third decimal other than zero, and a missing price fails with the same text.
    row("approving audit at price 0", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved","normalUnitPrice":"0"})", "",
        "api: 班单价必须大于0，最多两位小数");
    row("approving audit at 12.345", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved","normalUnitPrice":"12.345"})", "",
        "api: 班单价必须大于0，最多两位小数");
    row("approving audit without price", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"approved"})", "", "api: 班单价必须大于0，最多两位小数");
    // A rejection carries only id, status and remark. The price of "0" would stop an approval but
    // is dropped here unchecked.
    row("rejecting audit", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"rejected","workType":"rebar","normalUnitPrice":"0","auditRemark":"照片不清"})",
        R"(POST /av/worker/members/audit {"memberId":"8001","auditStatus":"rejected","auditRemark":"照片不清"})");
    // A null remark is left out instead of being sent as null, and the service then asks for the
    // reason.
    row("rejecting audit with a null remark", "audit", "post /erp/worker/members/audit",
        R"({"memberId":"8001","auditStatus":"rejected","auditRemark":null})",
        R"(POST /av/worker/members/audit {"memberId":"8001","auditStatus":"rejected"})",
        "api: 请填写驳回原因");
    // The writes are split between the two member readers: audits go through one, leaving and
    // profile changes through the other, and neither takes the other's.
    row("leave through the audit reader", "audit", "post /erp/worker/members/leave", R"({"memberId":"8002"})",
        "", "unsupported: AV 工人管理尚未开放此提交");
    row("profile through the audit reader", "audit", "put /erp/worker/members/profile", "{}", "",
        "unsupported: AV 工人管理尚未开放此维护");
    row("leave", "profiles", "post /erp/worker/members/leave",
        R"({"memberId":"8002","leaveReason":"合同结束"})",
        R"(POST /av/worker/members/leave {"memberId":"8002","leaveReason":"合同结束"})");
    row("audit through the profile reader", "profiles", "post /erp/worker/members/audit", "{}", "",
        "unsupported: AV 工人管理尚未开放此提交");
    // The profile body follows the same rules as an approval: the unknown `x` is dropped, and the
    // scope "all" turns ["11","12"] into [].
    row("profile, all projects", "profiles", "put /erp/worker/members/profile",
        R"({"memberId":"8002","workType":"rebar","employmentType":"daily","skillLevel":"senior","normalUnitPrice":"360.00","projectScopeType":"all","projectIds":["11","12"],"x":1})",
        R"(PUT /av/worker/members/profile {"memberId":"8002","workType":"rebar","employmentType":"daily","skillLevel":"senior","normalUnitPrice":"360.00","projectScopeType":"all","projectIds":[]})");
    row("profile at 12.345", "profiles", "put /erp/worker/members/profile",
        R"({"memberId":"8002","normalUnitPrice":"12.345"})", "", "api: 班单价必须大于0，最多两位小数");
    row("other put", "profiles", "put /erp/worker/members/leave", "{}", "",
        "unsupported: AV 工人管理尚未开放此维护");
}

void TestAvWorkerAdapters::mappingTables()
{
    QFETCH(QString, set);
    QFETCH(QString, call);
    QFETCH(QString, body);
    AvAdapterWorld world;
    // Drops what was recorded while the world was built, so the counts below cover this call
    // alone.
    world.world->fixture.service.clearRequests();

    const auto outcome = awaitOutcome(runOperation(
        world.operationsOf(set), call, body.isEmpty() ? Json(nullptr) : JsonText::parse(body.toUtf8())));

    QVERIFY(outcome.done);
    QTEST(adapterFailureOf(outcome.error), "failure");
    QFETCH(QString, sent);
    const std::vector<ServiceRequest> requests = world.world->fixture.service.requests();
    if (sent.isEmpty()) {
        // A refusal by the adapter has to happen before sending, so the service must have seen
        // nothing at all.
        QCOMPARE(requests.size(), std::size_t(0));
    } else {
        // The count is checked first because a failed QCOMPARE returns, which keeps `front()` from
        // running on an empty list.
        QCOMPARE(requests.size(), std::size_t(1));
        QCOMPARE(avSentOf(requests.front()), sent);
    }
}

// `off` names the right to withdraw, or "session" to switch the session. With `during` false this
// happens before the call, otherwise once the request has reached the service; `sent` is the
// number of requests it must have seen.
void TestAvWorkerAdapters::checksAroundEachCall_data()
{
    QTest::addColumn<QString>("set");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("off");
    QTest::addColumn<bool>("during");
    QTest::addColumn<int>("sent");
    QTest::addColumn<QString>("failure");
    const QString action = QStringLiteral("state: 当前无权执行此工人管理操作");
    const QString session = QStringLiteral("state: 工人管理会话已变化，请重新进入");
    QTest::newRow("attendance without read") << "attendance"
                                             << "raw /erp/worker/attendance/list"
                                             << "readAttendance" << false << 0 << action;
    // This path is not mapped either, but the expected text is that of the missing right, which
    // fixes the order of the two checks.
    QTest::newRow("attendance unmapped without read: the right first")
        << "attendance"
        << "raw /erp/worker/other"
        << "readAttendance" << false << 0 << action;
    // The right is checked again after the answer, so a list that was fetched is still withheld if
    // the right went away meanwhile.
    QTest::newRow("attendance read right gone during") << "attendance"
                                                       << "raw /erp/worker/attendance/list"
                                                       << "readAttendance" << true << 1 << action;
    QTest::newRow("attendance audit without its right") << "attendance"
                                                        << "post /erp/worker/attendance/audit"
                                                        << "auditAttendance" << false << 0 << action;
    // The write has reached the service by then, so this failure does not mean that nothing was
    // changed.
    QTest::newRow("attendance audit right gone during: sent, still refused")
        << "attendance"
        << "post /erp/worker/attendance/audit"
        << "auditAttendance" << true << 1 << action;
    QTest::newRow("attendance session switched") << "attendance"
                                                 << "raw /erp/worker/attendance/list"
                                                 << "session" << false << 0 << session;
    // Here the order is reversed: the session is stale, yet the text is that of the unsupported
    // request, so the refusal precedes the session check.
    QTest::newRow("report refused before any check")
        << "attendance"
        << "post /erp/worker/attendance/report-submit"
        << "session" << false << 0 << "unsupported: AV 考勤生成核算待确认";
    QTest::newRow("members without read") << "audit"
                                          << "raw /erp/worker/members/list"
                                          << "readAudit" << false << 0 << "state: 当前无权查看工人管理";
    QTest::newRow("members session switched during") << "profiles"
                                                     << "raw /erp/worker/members/list"
                                                     << "session" << true << 1 << session;
    QTest::newRow("audit without its right") << "audit"
                                             << "post /erp/worker/members/audit"
                                             << "auditMembers" << false << 0 << action;
    // An audit needs the read right as well as its own. Together with the row above, this shows
    // that losing either one is enough, and that each has its own text.
    QTest::newRow("audit without read") << "audit"
                                        << "post /erp/worker/members/audit"
                                        << "readAudit" << false << 0 << "state: 当前无权查看工人管理";
    QTest::newRow("leave without its right") << "profiles"
                                             << "post /erp/worker/members/leave"
                                             << "leave" << false << 0 << "state: 当前无权办理工人离场";
    QTest::newRow("profile without its right") << "profiles"
                                               << "put /erp/worker/members/profile"
                                               << "editProfiles" << false << 0 << action;
    QTest::newRow("site projects without reading sites") << "siteProjects"
                                                         << "get /erp/selector/project/options?pageNum=1"
                                                         << "readSites" << false << 0 << action;
    // The two member readers have separate read rights, so withdrawing the audit one leaves the
    // profile reader working, with one request sent and no failure.
    QTest::newRow("profile reads need the profile right, not the audit one")
        << "profiles"
        << "raw /erp/worker/members/list"
        << "readAudit" << false << 1 << "none";
}

void TestAvWorkerAdapters::checksAroundEachCall()
{
    QFETCH(QString, set);
    QFETCH(QString, call);
    QFETCH(QString, off);
    QFETCH(bool, during);
    AvAdapterWorld world;
    // Used at one of two moments, before the call or while it is under way, so both kinds of row
    // withdraw things the same way.
    const auto apply = [&] {
        if (off == QLatin1String("session")) {
            world.world->switchSession();
        } else {
            world.off.insert(off);
        }
    };
    if (during) {
        // Holds the answer back so that the change falls between request and reply. Only GET and
        // POST are covered, which suits the present `during` rows; a put row would not be delayed.
        world.world->fixture.service.fault(call.startsWith(QLatin1String("post")) ? "POST" : "GET",
                                           "/av/worker/*", Fault::delay(150));
    } else {
        apply();
    }
    // Comes after the early `apply`, so that requests of a session switch made there are not
    // counted.
    world.world->fixture.service.clearRequests();
    // One body serves all the writes. It holds the fields they look at and a valid price of 300,
    // so the price check cannot hide the failure under test.
    Json body = Json{{"attendanceId", "503"},    {"memberId", "8002"},        {"auditStatus", "approved"},
                     {"normalUnitPrice", "300"}, {"employmentType", "daily"}, {"projectScopeType", "all"},
                     {"leaveReason", "合同结束"}};
    // Kept as a task instead of being awaited at once, so the test can act while the call is still
    // open.
    QCoro::Task<void> running = runOperation(world.operationsOf(set), call, body);
    if (during) {
        // Waiting for a recorded request proves that the checks before sending have passed.
        // Changing the right sooner could end the call with nothing sent.
        QVERIFY(waitUntil([&world] { return !world.world->fixture.service.requests().empty(); },
                          std::chrono::seconds(5)));
        apply();
    }
    const auto outcome = awaitOutcome(std::move(running));
    QVERIFY(outcome.done);
    QTEST(adapterFailureOf(outcome.error), "failure");
    QTEST(int(world.world->fixture.service.requestCount()), "sent");
}

// `items` holds either the expected entries as "key title" joined by commas, or the failure text.
// The entries have a fixed order: audit, profiles, attendance.
void TestAvWorkerAdapters::consoleMenuByReadRights_data()
{
    QTest::addColumn<QString>("off");
    QTest::addColumn<QString>("items");
    QTest::newRow("all")
        << ""
        << "worker-member-audit 工人进场审核,worker-profile 工人档案,worker-attendance 工人打卡记录";
    QTest::newRow("no audit") << "readAudit"
                              << "worker-profile 工人档案,worker-attendance 工人打卡记录";
    // Without any read right the menu is an empty list and not a failure.
    QTest::newRow("none") << "readAudit,readProfiles,readAttendance"
                          << "";
    QTest::newRow("session switched") << "session"
                                      << "state: 工人管理会话已变化，请重新进入";
}

void TestAvWorkerAdapters::consoleMenuByReadRights()
{
    QFETCH(QString, off);
    AvAdapterWorld world;
    // Several rights can be listed with commas. The word "session" switches the session and is not
    // a right.
    for (const QString &name : off.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("session")) {
            world.world->switchSession();
        } else {
            world.off.insert(name);
        }
    }
    world.world->fixture.service.clearRequests();
    const auto outcome = awaitOutcome(world.members->menu()->getConsoleMenuItems());
    // Starts as the failure text and is replaced when there is a value, so one column covers both
    // outcomes.
    QString items = failureOf(outcome.error);
    if (outcome.value) {
        QStringList parts;
        for (const WorkerManagementMenuItem &item : *outcome.value) {
            // Entries without their right are left out instead of being listed as disabled, so
            // whatever is listed must be enabled.
            QVERIFY(item.enabled);
            parts << item.menuKey + QLatin1Char(' ') + item.title;
        }
        items = parts.join(QLatin1Char(','));
    }
    QTEST(items, "items");
    // The menu comes from the rights alone and the service is never asked, not even in the refused
    // case.
    QCOMPARE(world.world->fixture.service.requestCount(), std::size_t(0));
}

void TestAvWorkerAdapters::siteControllerOverTheAdapters()
{
    AvAdapterWorld world;
    // The lambda below copies this pointer, so the project repository lives as long as the
    // controller can ask for candidates.
    const std::shared_ptr<const WorkerManagementRepository> projects = world.attendance->siteProjects();
    DesktopWorkerClockSiteController controller(
        world.flag("attendanceEnabled"), world.flag("createSite"), world.flag("editSite"),
        world.flag("readSites"),
        [projects](QString keyword, int page) { return projects->getProjectOptions(keyword, page); },
        world.attendance->sites());
    // One load fetches both the site list and the settings, each with a single request, as the
    // counts below confirm.
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(controller.sites().size(), qsizetype(1));
    QCOMPARE(controller.configRevision(), 1);
    QVERIFY(!controller.configError());
    QCOMPARE(world.world->count("GET", "/av/worker/clock-site/list"), std::size_t(1));
    QCOMPARE(world.world->count("GET", "/av/worker/factory-config"), std::size_t(1));
    QCOMPARE(awaitOutcome(controller.loadProjects(QStringLiteral("城东"), 1)).value->size(), qsizetype(1));
    // Loading candidates also fills the names by project id, which is how "11" can be shown by
    // name.
    QCOMPARE(controller.projectNames().value(QStringLiteral("11")), QStringLiteral("城东厂房改造"));

    // Saves go to the av routes.
    DesktopWorkerClockSite site = controller.sites().at(0);
    // `site` is a copy, so the new name reaches the controller's data only through the save.
    site.siteName = QStringLiteral("北门");
    QCOMPARE(awaitOutcome(controller.saveSite(site)).value, std::optional<bool>(true));
    QCOMPARE(world.world->count("PUT", "/av/worker/clock-site"), std::size_t(1));
    // Dereferencing the settings relies on the load above having succeeded.
    DesktopWorkerFactoryConfig config = *controller.config();
    config.enabled = true;
    QCOMPARE(awaitOutcome(controller.saveConfig(config)).value, std::optional<bool>(true));
    QCOMPARE(world.world->count("PUT", "/av/worker/factory-config"), std::size_t(1));

    // The adapter refuses a create without the capability, although the controller was told it holds;
    // reading still works.
    site.siteId.clear();
    // An emptied id makes this a new site. The first create runs with all rights and gives the
    // second site that the last count expects.
    site.siteName = QStringLiteral("南门");
    const auto created = awaitOutcome(world.attendance->sites()->create(site));
    QVERIFY(created.done);
    // Only the general attendance right is withdrawn and `createSite` still holds, so the refusal
    // shows that a create needs both.
    world.off.insert(QStringLiteral("attendanceEnabled"));
    world.world->fixture.service.clearRequests();
    const auto refused = awaitOutcome(world.attendance->sites()->create(site));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前无权执行此工人管理操作"));
    QCOMPARE(world.world->fixture.service.requestCount(), std::size_t(0));
    // Reading sites hangs on `readSites`, which is untouched, so the list still loads.
    QVERIFY(awaitOutcome(controller.loadList()).done);
    QVERIFY(!controller.listError());
    // The two are the seeded site and the one created while the right held; the refused create
    // added none.
    QCOMPARE(controller.sites().size(), qsizetype(2));

    // A settings answer without a settings object.
    world.world->fixture.service.fault("GET", "/av/worker/factory-config",
                                       Fault::malformed(R"({"code":500,"msg":"忙"})"));
    QVERIFY(awaitOutcome(controller.loadConfig()).done);
    // The load ends normally and leaves its problem in `configError`. The text is the controller's
    // own request to retry, not the "忙" of the answer.
    QCOMPARE(controller.configError(),
             std::optional<QString>(QStringLiteral("尚未获取到工人端开放设置，请重试")));
}

// The class declares Q_OBJECT in a source file, so the generated moc code has to be included below
// it.
APP_TEST_MAIN(TestAvWorkerAdapters)
#include "test_av_worker_adapters.moc"
