/*
 * Exercises the material issue list against a local HTTP service, from the query parameters that
 * go out to the rows, errors and deletes that come back. Most cases build an IssueListWorld, which
 * installs the routes over seeded applications, signs in and wraps the client in a repository.
 * From there a case either calls the API directly, where a failure comes back as outcome.error, or
 * goes through a controller, which keeps query, rows, total and error text between calls. Canned
 * replies and delays are held by the service, so they have to be in place before the request they
 * are meant for. Requests are then read back from the service's log, which also shows when nothing
 * was sent.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include "features/material_issues/material_issue_seed.h"
#include "service/fault.h"
#include "service/material_issue_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// A fixed clock keeps the default range at the year 2026 whenever the tests run. It is a plain
// function so that its address can be handed to the controller.
QDateTime issueListNow()
{
    return QDateTime(QDate(2026, 12, 14), QTime(9, 0));
}

// Keeps the parameters in their given order, so comparing the result checks the order as well as
// the content.
QStringList issueQueryKeys(const QueryParameters &parameters)
{
    QStringList keys;
    for (const auto &[key, value] : parameters) {
        keys.append(key + QLatin1Char('=') + value);
    }
    return keys;
}

// The same key=value form for a request the service received, so both sides of the wire can be
// compared with one expected list. The text is the decoded form, such as
// "params[beginTime]=2026-01-01 00:00:00".
QStringList issueSentKeys(const ServiceRequest &request)
{
    QStringList keys;
    for (const auto &[key, value] : request.query) {
        keys.append(QString::fromStdString(key) + QLatin1Char('=') + QString::fromStdString(value));
    }
    return keys;
}

// Row order is kept, so a comparison also proves the sort and the page.
QStringList issueIdsOf(const QList<DesktopMaterialIssueListRow> &rows)
{
    QStringList ids;
    for (const DesktopMaterialIssueListRow &row : rows) {
        ids.append(row.issueId);
    }
    return ids;
}

// The factory list routes over the seed, a signed-in session and the list's repository on its client.
struct IssueListWorld
{
    // Shared by canned replies, delays and request counts, which must all name the same path to
    // meet the same request.
    static inline const std::string listPath = "/erp/production/material-issue/list";

    // Declared first and therefore destroyed last: the routes sit on its service and the
    // repository on its client.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;
    std::shared_ptr<DesktopMaterialIssueListRepository> repository;

    // The default twelve applications have the ids 101 to 112, so a page size of 10 gives one full
    // page and a second one of two rows.
    explicit IssueListWorld(std::vector<nlohmann::ordered_json> applications = materialIssueListRows(12))
    {
        MaterialIssueRoutesSeed seed;
        seed.factory.applications = std::move(applications);
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed), {{}, std::nullopt});
        // Several cases expect no GET at all, or exactly one, in the whole log, so the setup up to
        // here must not leave a GET behind.
        fixture.signIn();
        repository = std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(ApiOperations::of(*fixture.client)));
    }

    // Bypasses the controller, so a case sees the raw error of a call and not the text the
    // controller makes of it.
    DesktopMaterialIssueListApi api() const { return repository->api(); }

    // Every call makes a new controller with its own query and rows, over the one repository of
    // this world.
    std::unique_ptr<DesktopMaterialIssueListController> controller() const
    {
        return std::make_unique<DesktopMaterialIssueListController>(repository, &issueListNow);
    }

    // Puts a fixed body in place of the stored answer for one route. The route is method, blank
    // and path, as in "DELETE /erp/production/material-issue/101", and the path holds the ids
    // undecorated: trimmed and not percent-encoded.
    void reply(const std::string &route, const std::string &body)
    {
        routes->change(
            [&](MaterialIssueRoutesSeed &seed) { seed.replies[route] = ServiceBody::parse(body); });
    }

    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }
    // Filters by method alone, so list and detail reads both appear under "GET". Order is that of
    // the service's log, which is why cases take back() as the latest request.
    std::vector<ServiceRequest> sent(const std::string &method) const
    {
        std::vector<ServiceRequest> matching;
        for (const ServiceRequest &request : fixture.service.requests()) {
            if (request.method == method) {
                matching.push_back(request);
            }
        }
        return matching;
    }
};

// Starts from the 2026 range, so the page and size are all that differ from the default query.
DesktopMaterialIssueListQuery issueQueryOnPage(int page, int size)
{
    DesktopMaterialIssueListQuery query = DesktopMaterialIssueListQuery::ofYear(issueListNow());
    query.pageNum = page;
    query.pageSize = size;
    return query;
}

} // namespace

// The material issue list's data layer over the local service: its query, rows, routes and texts, the
// sort cycle, the approval normalisation, the refused deletes and the step back a page.
class TestMaterialIssueList final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order declared here and pairs a slot with the one of the same
    // name plus _data, which fills its table. Renaming one of a pair without the other breaks the
    // link.
    void queryParameters_data();
    void queryParameters();
    void currentYearIsTheDefault();
    void listReadsTheFilteredPage();
    void listFailures_data();
    void listFailures();
    void detailIsTheRequestedApplication_data();
    void detailIsTheRequestedApplication();
    void removeManySendsDistinctEncodedIds();
    void removeFailures_data();
    void removeFailures();
    void removeRefusesBadIds_data();
    void removeRefusesBadIds();
    void canMutate_data();
    void canMutate();
    void sortCyclesThroughUnsorted_data();
    void sortCyclesThroughUnsorted();
    void sortRefusals_data();
    void sortRefusals();
    void hiddenApprovalsNormaliseTheQuery_data();
    void hiddenApprovalsNormaliseTheQuery();
    void hidingApprovalsDropsTheReadInFlight();
    void failuresKeepTheirTextForm();
    void olderReplyChangesNothing();
    void refusedDeletesSendNothing_data();
    void refusedDeletesSendNothing();
    void deleteStepsBackAPage();
    void deleteFailurePassesOnAndKeepsTheRows();
};

void TestMaterialIssueList::queryParameters_data()
{
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QString>("approveStatus");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("sent");
    // Blanks round every kind of field are cut, and the time bounds travel under the bracketed
    // params[...] keys.
    QTest::newRow("everything, trimmed") << " 华东 "
                                         << "outbound "
                                         << " approving"
                                         << " 2026-01-01 00:00:00 "
                                         << "2026-12-31 23:59:59"
                                         << " totalAmount "
                                         << " ascending "
                                         << QStringList{"pageNum=2",
                                                        "pageSize=20",
                                                        "projectNameSnapshot=华东",
                                                        "operationType=outbound",
                                                        "approveStatus=approving",
                                                        "params[beginTime]=2026-01-01 00:00:00",
                                                        "params[endTime]=2026-12-31 23:59:59",
                                                        "orderByColumn=totalAmount",
                                                        "isAsc=ascending"};
    // With no column chosen the request still names a sort, createTime descending, so the order of
    // the pages is defined.
    QTest::newRow("unsorted asks for the latest first")
        << ""
        << ""
        << ""
        << "<none>"
        << "<none>"
        << ""
        << "" << QStringList{"pageNum=2", "pageSize=20", "orderByColumn=createTime", "isAsc=descending"};
    // The two bounds are judged separately: a blank begin is dropped while the end is still sent.
    // A blank column counts as none and brings the default sort.
    QTest::newRow("blanks are left out")
        << "  "
        << " "
        << "\t"
        << " "
        << "2026-12-31 23:59:59"
        << "  "
        << " "
        << QStringList{"pageNum=2", "pageSize=20", "params[endTime]=2026-12-31 23:59:59",
                       "orderByColumn=createTime", "isAsc=descending"};
    // The column given is also the default one, so what this row pins down is the direction: left
    // empty, it goes out as descending.
    QTest::newRow("a column without direction") << ""
                                                << "inbound"
                                                << ""
                                                << "2026-03-01 00:00:00"
                                                << "<none>"
                                                << "createTime"
                                                << ""
                                                << QStringList{"pageNum=2",
                                                               "pageSize=20",
                                                               "operationType=inbound",
                                                               "params[beginTime]=2026-03-01 00:00:00",
                                                               "orderByColumn=createTime",
                                                               "isAsc=descending"};
}

void TestMaterialIssueList::queryParameters()
{
    QFETCH(QString, projectName);
    QFETCH(QString, operationType);
    QFETCH(QString, approveStatus);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(QString, column);
    QFETCH(QString, direction);
    QFETCH(QStringList, sent);
    DesktopMaterialIssueListQuery query;
    query.pageNum = 2;
    query.pageSize = 20;
    query.projectName = projectName;
    query.operationType = operationType;
    query.approveStatus = approveStatus;
    // A QString column can't hold a missing value, so the marker text is turned into an empty
    // optional here. Blank text stays a set bound, which the query itself has to leave out.
    const auto bound = [](const QString &text) {
        return text == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(text);
    };
    query.beginTime = bound(begin);
    query.endTime = bound(end);
    query.orderByColumn = column;
    query.isAsc = direction;
    // Checked first on the query alone, so a failure here points to the parameter building and one
    // further down to the sending.
    QCOMPARE(issueQueryKeys(query.toQueryParameters()), sent);
    // The service receives exactly these.
    IssueListWorld world;
    QVERIFY(awaitOutcome(world.api().list(query)).done);
    QCOMPARE(issueSentKeys(world.sent("GET").back()), sent);
}

void TestMaterialIssueList::currentYearIsTheDefault()
{
    const auto query = DesktopMaterialIssueListQuery::ofYear(issueListNow());
    QCOMPARE(
        issueQueryKeys(query.toQueryParameters()),
        (QStringList{"pageNum=1", "pageSize=10", "params[beginTime]=2026-01-01 00:00:00",
                     "params[endTime]=2026-12-31 23:59:59", "orderByColumn=createTime", "isAsc=descending"}));
    // The default sort exists in the parameters only. The query's own fields stay empty, which is
    // how an unsorted list is told from one sorted by createTime.
    QCOMPARE(query.orderByColumn, QString());
    QCOMPARE(query.isAsc, QString());
    // Constructing a controller and reading its query and visibility must work without a
    // repository, so neither may start a read.
    const DesktopMaterialIssueListController controller(nullptr, &issueListNow);
    QCOMPARE(controller.query(), query);
    QVERIFY(controller.approvalVisible());
    QCOMPARE(DesktopMaterialIssueListQuery::filterKeys(),
             (QStringList{"projectName", "operationType", "approveStatus"}));
    // Only the page and the sort change by copyWith; the filters and the range stay.
    DesktopMaterialIssueListQuery filtered = query;
    filtered.projectName = QStringLiteral("华东");
    // The filter is set before the copy is made, so the copy would show it if copyWith went back
    // to the defaults.
    const auto copy = filtered.copyWith(3, QStringLiteral("createTime"), QStringLiteral("ascending"));
    QCOMPARE(copy.pageNum, 3);
    QCOMPARE(copy.projectName, QStringLiteral("华东"));
    QCOMPARE(copy.beginTime, query.beginTime);
    QCOMPARE(copy.isAsc, QStringLiteral("ascending"));
}

void TestMaterialIssueList::listReadsTheFilteredPage()
{
    IssueListWorld world;
    DesktopMaterialIssueListQuery query = issueQueryOnPage(1, 3);
    query.projectName = QStringLiteral("西区");
    query.operationType = QStringLiteral("inbound");
    query.orderByColumn = QStringLiteral("totalAmount");
    query.isAsc = QStringLiteral("descending");
    const auto outcome = awaitOutcome(world.api().list(query));
    QVERIFY(outcome.value);
    // 西区 is every index not divisible by 3, inbound every odd one: 102, 104, 106, 108, 110, 112 less 104,
    // 110.
    QCOMPARE(outcome.value->total, qint64(4));
    // The total counts all four matches while the page holds three. By falling amount they run
    // 112, 108, 106, 102, so 102 is left for page 2.
    QCOMPARE(issueIdsOf(outcome.value->rows), (QStringList{"112", "108", "106"}));
    const DesktopMaterialIssueListRow &row = outcome.value->rows.front();
    QCOMPARE(row.projectNameSnapshot, QStringLiteral("西区仓库"));
    QCOMPARE(row.createByName, QStringLiteral("张三"));
    // Amounts are held as text, which keeps the two decimals that a number would lose.
    QCOMPARE(row.totalAmount, QStringLiteral("1176.00"));
    QCOMPARE(row.createTime, QStringLiteral("2026-12-17 09:30:00"));
    QCOMPARE(row.status, QStringLiteral("draft"));
    QCOMPARE(row.approveStatus, QStringLiteral("not_submitted"));
    QVERIFY(row.canMutate());
}

// The code column is the code found in the body, not an HTTP status. The row expecting "none" is
// the one that succeeds, and its code is not compared.
void TestMaterialIssueList::listFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    // A body without a code is a failure even when rows and total are well formed, and it is
    // reported with code -1.
    QTest::newRow("no code, though rows and total") << R"({"rows":[],"total":0})"
                                                    << "api: 获取出入库申请列表失败" << -1;
    QTest::newRow("service message trimmed") << R"({"code":500,"msg":" 无权查看 "})"
                                             << "api: 无权查看" << 500;
    // The code may come as text: "403" is read as 403. A message of blanks counts as missing, so
    // the fixed text for a failed list read takes its place.
    QTest::newRow("blank message") << R"({"code":"403","msg":"  "})"
                                   << "api: 获取出入库申请列表失败" << 403;
    // Lenient reading that must go on working: code and total as text, an id with blanks round it,
    // an amount as a number and a null name. The total of 12 is accepted beside a single row,
    // since other pages may hold the rest.
    QTest::newRow("code and total as text, numbers as text")
        << R"({"code":"200","rows":[{"issueId":" 7 ","totalAmount":12.5,"projectNameSnapshot":null}],"total":"12"})"
        << "none" << 200;
    // From here on the code itself is a success and the content is refused. The error still
    // carries the body's code, here 200.
    QTest::newRow("negative total") << R"({"code":200,"rows":[],"total":-1})"
                                    << "api: 出入库申请列表响应格式异常" << 200;
    // Code 0 is a success like 200: the text complains about the format and not about a failed
    // read.
    QTest::newRow("total missing") << R"({"code":0,"rows":[]})"
                                   << "api: 出入库申请列表响应格式异常" << 0;
    QTest::newRow("rows not a list") << R"({"code":0,"rows":{},"total":1})"
                                     << "api: 出入库申请列表响应格式异常" << 0;
    // One bad row fails the whole list, though the row before it is fine. Dropping it silently
    // would leave the page out of step with the total.
    QTest::newRow("row not an object") << R"({"code":200,"rows":[{"issueId":1},5],"total":2})"
                                       << "api: 出入库申请列表行格式异常" << 200;
    QTest::newRow("row without id") << R"({"code":200,"rows":[{"issueId":1},{"issueId":" "}],"total":2})"
                                    << "api: 出入库申请列表行缺少 issueId" << 200;
}

void TestMaterialIssueList::listFailures()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    QFETCH(int, code);
    IssueListWorld world;
    world.reply("GET " + IssueListWorld::listPath, body.toStdString());
    const auto outcome = awaitOutcome(world.api().list(issueQueryOnPage(1, 10)));
    QCOMPARE(failureOf(outcome.error), failure);
    // Failing rows end here. The checks below belong to the one body that is accepted.
    if (outcome.error) {
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
        return;
    }
    QCOMPARE(outcome.value->total, qint64(12));
    const DesktopMaterialIssueListRow &row = outcome.value->rows.front();
    // " 7 " is trimmed to "7", the number 12.5 becomes the text "12.5" and null becomes an empty
    // string.
    QCOMPARE(row.issueId, QStringLiteral("7"));
    QCOMPARE(row.totalAmount, QStringLiteral("12.5"));
    QCOMPARE(row.projectNameSnapshot, QString());
}

// An empty body means the route answers from the seed, and an empty target means no request may go
// out.
void TestMaterialIssueList::detailIsTheRequestedApplication_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("target");
    const QString path = QStringLiteral("/erp/production/material-issue/");
    QTest::newRow("stored, trimmed id") << " 103 "
                                        << ""
                                        << "none" << path + "103";
    // The slashes are encoded, so the id stays one path segment and its ".." can't lead to another
    // path.
    QTest::newRow("one path segment") << "1/../x"
                                      << R"({"code":200,"data":{"issueId":"1/../x"}})"
                                      << "none" << path + "1%2F..%2Fx";
    // A detail is accepted only if its id is the one asked for, so a wrong reply can't be shown as
    // the current record.
    QTest::newRow("another application") << "103"
                                         << R"({"code":200,"data":{"issueId":"104"}})"
                                         << "api: 出入库申请详情与当前记录不一致" << path + "103";
    // A detail without an id fails in the same way as one with a foreign id, as neither confirms
    // the record asked for.
    QTest::newRow("no id in the detail") << "103"
                                         << R"({"code":200,"data":{"operationType":"inbound"}})"
                                         << "api: 出入库申请详情与当前记录不一致" << path + "103";
    QTest::newRow("data not a map") << "103"
                                    << R"({"code":200,"data":[]})"
                                    << "api: 出入库申请详情响应格式异常" << path + "103";
    QTest::newRow("refused without message") << "103"
                                             << R"({"code":500,"msg":""})"
                                             << "api: 获取出入库申请详情失败" << path + "103";
    // No canned body here: the service itself answers that application 999 doesn't exist, and its
    // message is passed on.
    QTest::newRow("unknown") << "999"
                             << ""
                             << "api: 出入库申请不存在" << path + "999";
    // Refused before sending, with an argument error that has no message. Its name is checked in
    // the test body.
    QTest::newRow("blank id, nothing sent") << "  "
                                            << ""
                                            << "argument: "
                                            << "";
}

void TestMaterialIssueList::detailIsTheRequestedApplication()
{
    QFETCH(QString, id);
    QFETCH(QString, body);
    QFETCH(QString, failure);
    QFETCH(QString, target);
    IssueListWorld world;
    // The reply is keyed by the trimmed id, because that is the id that reaches the service.
    if (!body.isEmpty()) {
        world.reply("GET /erp/production/material-issue/" + id.trimmed().toStdString(), body.toStdString());
    }
    const auto outcome = awaitOutcome(world.api().detail(id));
    QCOMPARE(failureOf(outcome.error), failure);
    const auto gets = world.sent("GET");
    QCOMPARE(gets.size(), target.isEmpty() ? std::size_t(0) : std::size_t(1));
    if (!target.isEmpty()) {
        // The raw target is compared, since a decoded path would not show whether the slashes were
        // encoded.
        QCOMPARE(QString::fromStdString(gets.front().target), target);
    }
    if (outcome.error) {
        // The error is held as an exception_ptr, so rethrowing is the way to get at its type. The
        // catch-all lets the other errors through without more checks, as their text was compared
        // above.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const ArgumentError &error) {
            QCOMPARE(error.name(), QStringLiteral("issueId"));
        } catch (...) {
        }
    } else if (body.isEmpty()) {
        // Without a canned body and without an error only the seeded application 103 remains. It
        // sits at the even index 2, hence outbound.
        QCOMPARE(outcome.value->issueId, std::optional<QString>(QStringLiteral("103")));
        QCOMPARE(outcome.value->operationType, QStringLiteral("outbound"));
    }
}

void TestMaterialIssueList::removeManySendsDistinctEncodedIds()
{
    IssueListWorld world;
    // Four ids become two once trimmed. Trimming has to come before the duplicates are dropped, or
    // " 101 " and "101" would count as different.
    QVERIFY(awaitOutcome(world.api().removeMany({QStringLiteral(" 101 "), QStringLiteral("101"),
                                                 QStringLiteral("102"), QStringLiteral(" 102")}))
                .done);
    // One request carries both ids, in the order of their first appearance.
    QCOMPARE(world.routes->deletes(false), (std::vector<std::string>{"101,102"}));
    QVERIFY(!world.routes->application(false, "101"));
    QVERIFY(!world.routes->application(false, "102"));
    // Each id is one encoded segment; the service knows no such application.
    const auto unknown = awaitOutcome(world.api().removeMany({QStringLiteral("a/b"), QStringLiteral("c d")}));
    QCOMPARE(failureOf(unknown.error), QStringLiteral("api: 出入库申请不存在"));
    // The comma between ids stays literal while "/" and the blank inside an id are encoded, so the
    // service can still split the list.
    QCOMPARE(QString::fromStdString(world.sent("DELETE").back().target),
             QStringLiteral("/erp/production/material-issue/a%2Fb,c%20d"));
    // A single removal trims its id just as the batch does.
    QVERIFY(awaitOutcome(world.api().remove(QStringLiteral(" 103 "))).done);
    QCOMPARE(world.routes->deletes(false).back(), std::string("103"));
}

// These rows follow the list read: a blank message gives way to the fixed text, and a missing code
// is reported as -1.
void TestMaterialIssueList::removeFailures_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::newRow("service message") << R"({"code":500,"msg":"单据已提交"})"
                                     << "api: 单据已提交" << 500;
    QTest::newRow("blank message") << R"({"code":601,"msg":""})"
                                   << "api: 删除出入库申请失败" << 601;
    QTest::newRow("no code") << R"({"msg":""})"
                             << "api: 删除出入库申请失败" << -1;
}

void TestMaterialIssueList::removeFailures()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    QFETCH(int, code);
    IssueListWorld world;
    // The key ends in the id list of the request, so it matches a delete of 101 alone.
    world.reply("DELETE /erp/production/material-issue/101", body.toStdString());
    const auto outcome = awaitOutcome(world.api().removeMany({QStringLiteral("101")}));
    QCOMPARE(failureOf(outcome.error), failure);
    QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(code));
}

// One bad id refuses the whole batch: in {"101", " "} the valid 101 isn't deleted either.
void TestMaterialIssueList::removeRefusesBadIds_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("blank") << QStringList{"101", " "};
    // A comma separates ids in the path, so "101,102" as one id would delete two applications.
    QTest::newRow("comma") << QStringList{"101,102"};
}

void TestMaterialIssueList::removeRefusesBadIds()
{
    QFETCH(QStringList, ids);
    IssueListWorld world;
    QCOMPARE(failureOf(awaitOutcome(world.api().removeMany(ids)).error),
             QStringLiteral("argument: 出入库申请身份无效"));
    // The refusal comes before the request, so nothing can have been deleted by halves.
    QCOMPARE(world.sent("DELETE").size(), std::size_t(0));
}

// A row is editable when its status is draft and its approval is not_submitted or rejected.
// Neither is enough alone: a draft in approval and a submitted one that was returned both stay
// locked.
void TestMaterialIssueList::canMutate_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("approveStatus");
    QTest::addColumn<bool>("editable");
    QTest::newRow("draft never submitted") << "draft"
                                           << "not_submitted" << true;
    QTest::newRow("draft returned") << "draft"
                                    << "rejected" << true;
    QTest::newRow("draft in approval") << "draft"
                                       << "approving" << false;
    QTest::newRow("submitted, returned") << "submitted"
                                         << "rejected" << false;
    QTest::newRow("approved") << "completed"
                              << "approved" << false;
    // "Draft" with a capital is an unknown status, and an unknown status is not editable.
    QTest::newRow("codes compare exactly") << "Draft"
                                           << "not_submitted" << false;
}

void TestMaterialIssueList::canMutate()
{
    QFETCH(QString, status);
    QFETCH(QString, approveStatus);
    QFETCH(bool, editable);
    const auto row = DesktopMaterialIssueListRow::fromJson(Json{
        {"issueId", 1}, {"status", status.toStdString()}, {"approveStatus", approveStatus.toStdString()}});
    QCOMPARE(row.canMutate(), editable);
}

// The table is built from the controller's own list, so a column added there is covered without a
// change here.
void TestMaterialIssueList::sortCyclesThroughUnsorted_data()
{
    QTest::addColumn<QString>("column");
    for (const QString &column : DesktopMaterialIssueListController::sortableColumns()) {
        QTest::newRow(qPrintable(column)) << column;
    }
}

void TestMaterialIssueList::sortCyclesThroughUnsorted()
{
    QFETCH(QString, column);
    // The loop over the columns would pass with one missing, so the count is fixed here as well.
    QCOMPARE(DesktopMaterialIssueListController::sortableColumns().size(), 5);
    IssueListWorld world;
    auto controller = world.controller();
    // Starting on page 2 makes the return to page 1 visible, as a new order gives the old page
    // number other rows.
    QVERIFY(awaitOutcome(controller->changePage(2, 5)).done);
    // Three presses make a full round: ascending, descending, unsorted. The empty string stands
    // for the last.
    for (const QString &direction : {QStringLiteral("ascending"), QStringLiteral("descending"), QString()}) {
        QVERIFY(awaitOutcome(controller->toggleSort(column)).done);
        QCOMPARE(controller->query().isAsc, direction);
        QCOMPARE(controller->query().orderByColumn, direction.isEmpty() ? QString() : column);
        QCOMPARE(controller->query().pageNum, 1);
        // Unsorted empties the controller's fields, yet the request then asks for createTime
        // descending, so query and request are compared separately.
        const QStringList sent = issueSentKeys(world.sent("GET").back());
        QVERIFY(
            sent.contains(QStringLiteral("orderByColumn=") + (direction.isEmpty() ? "createTime" : column)));
        QVERIFY(sent.contains(QStringLiteral("isAsc=") + (direction.isEmpty() ? "descending" : direction)));
    }
    // Another column starts at ascending.
    QVERIFY(awaitOutcome(controller->toggleSort(column)).done);
    // The second column must differ from the one under test, so createTime is paired with
    // totalAmount and the others with createTime.
    const QString other =
        column == QLatin1String("createTime") ? QStringLiteral("totalAmount") : QStringLiteral("createTime");
    QVERIFY(awaitOutcome(controller->toggleSort(other)).done);
    QCOMPARE(controller->query().orderByColumn, other);
    // The first column was at ascending, so merely moving the direction on would give descending
    // here.
    QCOMPARE(controller->query().isAsc, QStringLiteral("ascending"));
}

// Two kinds of refusal: a column that can't be sorted is an argument error, while approveStatus
// with approvals hidden is passed over without one.
void TestMaterialIssueList::sortRefusals_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("approvalVisible");
    QTest::addColumn<QString>("failure");
    QTest::newRow("unknown column") << "billNo" << true << "argument: 不支持的出入库申请排序字段";
    QTest::newRow("no column") << "" << true << "argument: 不支持的出入库申请排序字段";
    QTest::newRow("the applicant does not sort")
        << "createByName" << true << "argument: 不支持的出入库申请排序字段";
    QTest::newRow("approval while approvals are hidden") << "approveStatus" << false << "none";
}

void TestMaterialIssueList::sortRefusals()
{
    QFETCH(QString, column);
    QFETCH(bool, approvalVisible);
    QFETCH(QString, failure);
    IssueListWorld world;
    auto controller = world.controller();
    controller->setApprovalVisibility(approvalVisible);
    const auto outcome = awaitOutcome(controller->toggleSort(column));
    QCOMPARE(failureOf(outcome.error), failure);
    // Both kinds leave the service alone and the query unsorted.
    QCOMPARE(world.sent("GET").size(), std::size_t(0));
    QCOMPARE(controller->query().orderByColumn, QString());
}

// The changed column is what setApprovalVisibility returns: whether the query lost a filter or a
// sort by hiding approvals.
void TestMaterialIssueList::hiddenApprovalsNormaliseTheQuery_data()
{
    QTest::addColumn<QString>("approveStatus");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("keptColumn");
    QTest::newRow("approval filter") << "approved"
                                     << "" << true << "";
    QTest::newRow("approval sort") << ""
                                   << "approveStatus" << true << "";
    // Dropping the approval filter leaves a sort by another column alone.
    QTest::newRow("another sort stays") << "approved"
                                        << "totalAmount" << true << "totalAmount";
    QTest::newRow("nothing to drop") << ""
                                     << "createTime" << false << "createTime";
}

void TestMaterialIssueList::hiddenApprovalsNormaliseTheQuery()
{
    QFETCH(QString, approveStatus);
    QFETCH(QString, column);
    QFETCH(bool, changed);
    QFETCH(QString, keptColumn);
    IssueListWorld world;
    auto controller = world.controller();
    DesktopMaterialIssueListQuery query = issueQueryOnPage(1, 10);
    query.approveStatus = approveStatus;
    query.orderByColumn = column;
    // Column and direction are set or empty together, as the controller keeps them.
    query.isAsc = column.isEmpty() ? QString() : QStringLiteral("ascending");
    QVERIFY(awaitOutcome(controller->applyQuery(query)).done);
    // While approvals are shown the query is taken over unaltered, so the losses below come from
    // hiding them.
    QCOMPARE(controller->query(), query);
    QCOMPARE(controller->setApprovalVisibility(false), changed);
    QCOMPARE(controller->query().approveStatus, QString());
    QCOMPARE(controller->query().orderByColumn, keptColumn);
    // Hidden, an applied query loses them too, and none is sent.
    QVERIFY(awaitOutcome(controller->applyQuery(query)).done);
    QCOMPARE(controller->query().orderByColumn, keptColumn);
    const QStringList sent = issueSentKeys(world.sent("GET").back());
    // Searching the joined text covers approveStatus both as a filter key and as the value of
    // orderByColumn.
    QVERIFY(!sent.join(QLatin1Char('&')).contains(QStringLiteral("approveStatus")));
    // Shown again, nothing changes until the page applies a query.
    QVERIFY(!controller->setApprovalVisibility(true));
    QVERIFY(awaitOutcome(controller->applyQuery(query)).done);
    QCOMPARE(controller->query(), query);
}

void TestMaterialIssueList::hidingApprovalsDropsTheReadInFlight()
{
    IssueListWorld world;
    auto controller = world.controller();
    DesktopMaterialIssueListQuery query = issueQueryOnPage(1, 10);
    query.approveStatus = QStringLiteral("not_submitted");
    world.fixture.service.fault("GET", IssueListWorld::listPath, Fault::delay(300));
    // A QCoro task starts running when it is called, so the controller is already loading on the
    // next line, while the delayed reply is still out.
    QCoro::Task<void> read = controller->applyQuery(query);
    QVERIFY(controller->isLoading());
    // Connected after the read has begun, so whatever was signalled at its start is not counted.
    int notified = 0;
    QObject::connect(controller.get(), &ChangeNotifier::changed, controller.get(),
                     [&notified] { ++notified; });
    // The read in flight belongs to a query that no longer holds, so it is given up at once and
    // loading ends. The caller learns of it by the return value, not by the changed signal.
    QVERIFY(controller->setApprovalVisibility(false));
    QCOMPARE(notified, 0);
    QVERIFY(!controller->isLoading());
    // The late reply has to arrive before the checks below, or they would pass without having
    // tested anything.
    QVERIFY(waitForTask(read));
    // The reply of the query with the filter is dropped.
    QVERIFY(controller->rows().isEmpty());
    QCOMPARE(controller->total(), qint64(0));
    QCOMPARE(notified, 0);
}

void TestMaterialIssueList::failuresKeepTheirTextForm()
{
    IssueListWorld world;
    auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(controller->total(), qint64(12));
    world.reply("GET " + IssueListWorld::listPath, R"({"code":500,"msg":"服务繁忙"})");
    // A failed read still finishes normally: the controller catches the error and keeps it as
    // text. A failed delete, by contrast, reaches the caller.
    QVERIFY(awaitOutcome(controller->changePage(2, 10)).done);
    // The status code is null because the failure is told in the body, whose code is 500.
    QCOMPARE(controller->error(),
             std::optional<QString>(QStringLiteral("ApiException: 服务繁忙 (statusCode: null, code: 500)")));
    // The last rows stay, and so does the page they belong to, so the pager and the row numbers speak
    // of them.
    QCOMPARE(controller->rows().size(), 10);
    QCOMPARE(controller->query().pageNum, 1);
    world.reply("GET /erp/production/material-issue/101", R"({"code":200,"data":[]})");
    QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral(" 101 "))).done);
    // Unlike a malformed list, a malformed detail is reported without the body's code, hence
    // "code: null".
    QCOMPARE(controller->detailError(),
             std::optional<QString>(
                 QStringLiteral("ApiException: 出入库申请详情响应格式异常 (statusCode: null, code: null)")));
    QVERIFY(!controller->detail());
}

void TestMaterialIssueList::olderReplyChangesNothing()
{
    IssueListWorld world;
    auto controller = world.controller();
    world.fixture.service.fault("GET", IssueListWorld::listPath, Fault::delay(400));
    QCoro::Task<void> older = controller->changePage(1, 10);
    // Waiting until the service has counted the first read fixes the order of arrival, so the
    // delayed read is surely the older one.
    QVERIFY(waitUntil([&] { return world.count("GET", IssueListWorld::listPath) == 1; }));
    QVERIFY(awaitOutcome(controller->changePage(2, 5)).done);
    // With the default sort the ids run upward from 101, so page 2 at five rows skips 101 to 105.
    QCOMPARE(issueIdsOf(controller->rows()), (QStringList{"106", "107", "108", "109", "110"}));
    // Counting starts once the newer page is in place, so any signal from here on would come from
    // the older reply.
    int notified = 0;
    QObject::connect(controller.get(), &ChangeNotifier::changed, controller.get(),
                     [&notified] { ++notified; });
    QVERIFY(waitForTask(older));
    QCOMPARE(notified, 0);
    // The older read asked for page 1 with ten rows. Had its reply been taken, 101 to 110 would
    // stand here under a query for page 2.
    QCOMPARE(issueIdsOf(controller->rows()), (QStringList{"106", "107", "108", "109", "110"}));
    QVERIFY(!controller->isLoading());
}

// The single column chooses between remove and removeMany, which must refuse alike. An empty list
// needs removeMany, as remove takes the first id.
void TestMaterialIssueList::refusedDeletesSendNothing_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("single");
    // Application 111 exists in the service, but the loaded page ends at 110, and the controller
    // judges by the rows it has loaded.
    QTest::newRow("not on the page") << QStringList{"111"} << true;
    QTest::newRow("one of many not on the page") << QStringList{"101", "111"} << false;
    QTest::newRow("submitted") << QStringList{"102"} << true;
    // 101 is a deletable draft, but 103 is not, and one locked row refuses the whole batch.
    QTest::newRow("approved among drafts") << QStringList{"101", "103"} << false;
    QTest::newRow("none") << QStringList{} << false;
}

void TestMaterialIssueList::refusedDeletesSendNothing()
{
    QFETCH(QStringList, ids);
    QFETCH(bool, single);
    std::vector<nlohmann::ordered_json> applications = materialIssueListRows(12);
    // Index 1 is application 102 and index 2 is 103. The others stay drafts that may be deleted.
    applications[1]["status"] = "submitted";
    applications[1]["approveStatus"] = "approving";
    applications[2]["status"] = "completed";
    applications[2]["approveStatus"] = "approved";
    IssueListWorld world(applications);
    auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    const auto outcome =
        single ? awaitOutcome(controller->remove(ids.front())) : awaitOutcome(controller->removeMany(ids));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无法删除，请刷新后重试"));
    QCOMPARE(world.sent("DELETE").size(), std::size_t(0));
    QVERIFY(!controller->isRemoving());
    // Nor while a page read runs.
    world.fixture.service.fault("GET", IssueListWorld::listPath, Fault::delay(200));
    // The delay keeps this refresh running while the delete is tried. 101 is deletable otherwise,
    // so the running read alone is the reason for the refusal.
    QCoro::Task<void> reading = controller->refresh();
    QCOMPARE(failureOf(awaitOutcome(controller->remove(QStringLiteral("101"))).error),
             QStringLiteral("state: 当前无法删除，请刷新后重试"));
    // The read is finished before the controller and the service it uses go out of scope.
    QVERIFY(waitForTask(reading));
    QCOMPARE(world.sent("DELETE").size(), std::size_t(0));
}

void TestMaterialIssueList::deleteStepsBackAPage()
{
    IssueListWorld world(materialIssueListRows(21));
    auto controller = world.controller();
    // 21 rows in pages of ten leave application 121 alone on page 3.
    QVERIFY(awaitOutcome(controller->changePage(3, 10)).done);
    QCOMPARE(issueIdsOf(controller->rows()), (QStringList{"121"}));
    QVERIFY(awaitOutcome(controller->removeMany({QStringLiteral("121"), QStringLiteral(" 121")})).done);
    QCOMPARE(world.routes->deletes(false), (std::vector<std::string>{"121"}));
    // Deleting 121 leaves 20 rows, which fill two pages. Page 3 would be empty, so the controller
    // reads page 2 in its place.
    QCOMPARE(controller->query().pageNum, 2);
    QCOMPARE(controller->total(), qint64(20));
    QCOMPARE(controller->rows().size(), 10);
    QVERIFY(!controller->isRemoving());
    // A page that keeps rows stays.
    QVERIFY(awaitOutcome(controller->remove(QStringLiteral("115"))).done);
    // Page 2 held ten rows and still has nine, so it is read again under the same number.
    QCOMPARE(controller->query().pageNum, 2);
    QCOMPARE(controller->total(), qint64(19));
    // On page 1 a delete never steps back.
    IssueListWorld single(materialIssueListRows(1));
    auto first = single.controller();
    QVERIFY(awaitOutcome(first->load()).done);
    QVERIFY(awaitOutcome(first->remove(QStringLiteral("101"))).done);
    // The only row is gone, yet the page stays at 1, the lowest there is, and shows an empty list.
    QCOMPARE(first->query().pageNum, 1);
    QCOMPARE(first->total(), qint64(0));
    QVERIFY(first->rows().isEmpty());
}

void TestMaterialIssueList::deleteFailurePassesOnAndKeepsTheRows()
{
    IssueListWorld world;
    auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(awaitOutcome(controller->loadDetail(QStringLiteral("101"))).done);
    QVERIFY(controller->detail());
    // The key holds both ids joined by a comma in the order given, so it matches the batch and not
    // a delete of 101 alone.
    world.reply("DELETE /erp/production/material-issue/101,102", R"({"code":500,"msg":"单据已被引用"})");
    const auto outcome = awaitOutcome(controller->removeMany({QStringLiteral("101"), QStringLiteral("102")}));
    // The error reaches the caller of removeMany, and the removing state must still be cleared, or
    // later deletes would stay blocked.
    QCOMPARE(failureOf(outcome.error), QStringLiteral("api: 单据已被引用"));
    QVERIFY(!controller->isRemoving());
    QCOMPARE(controller->rows().size(), 10);
    QCOMPARE(controller->total(), qint64(12));
    // The one list read is the load at the start, so a failed delete doesn't read the page again.
    // The detail read has a path of its own and isn't counted.
    QCOMPARE(world.count("GET", IssueListWorld::listPath), std::size_t(1));
}

// The class with Q_OBJECT is defined in a .cpp, so its generated moc code is included after it,
// where the full definition is visible.
APP_TEST_GUILESS_MAIN(TestMaterialIssueList)
#include "test_material_issue_list.moc"
