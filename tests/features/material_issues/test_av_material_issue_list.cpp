/*
 * Drives the av repositories, their exporter and the list controller against a local HTTP service,
 * and checks both the outcome of each call and the requests that reached the service. Every test
 * builds its own AvIssueListWorld, so no stored rows, rights or request logs carry over between
 * tests. The rights are shared flags that the adapter reads through callbacks, which lets a test
 * withdraw one before a call, while the service is answering, or between two pages. Failures are
 * compared as text with a kind prefix such as state, argument or api, and the request list shows
 * how far the call got before it was refused.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/material_issues/av_material_issue_repositories.h"
#include "features/material_issues/desktop_material_issue_list_controller.h"

#include "features/material_issues/material_issue_seed.h"
#include "service/material_issue_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using IssueFlag = std::shared_ptr<std::atomic<bool>>;

// A right starts out granted. Shared ownership lets the world, the adapter's check and a service
// handler all hold the same flag, so a store by one is seen by the others.
IssueFlag issueFlag()
{
    return std::make_shared<std::atomic<bool>>(true);
}

// The returned check holds its own reference to the flag and loads it on each call, so a right
// changed after the adapter was built takes effect without building it again.
std::function<bool()> issueCheck(const IssueFlag &flag)
{
    return [flag] { return flag->load(); };
}

// A signed-in av session over the material issue routes of both domains with switchable rights. The
// av tenant stores the drafts 5 (never submitted) and 6 (returned), then 101 to 125.
struct AvIssueListWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;
    IssueFlag mayEnter = issueFlag();
    IssueFlag mayDelete = issueFlag();
    IssueFlag mayExport = issueFlag();
    // Declared last and so destroyed first, before the fixture whose client and registry it was
    // given.
    std::unique_ptr<AvMaterialIssueRepositories> adapter;

    // The order matters: the seed is finished before it is moved into the routes, the routes are
    // installed before sign-in, and the adapter is built only once there is a session scope to
    // take. In the factory domain the adapter stays null, so that a test can call build() itself
    // and catch the refusal.
    explicit AvIssueListWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::av)
    {
        MaterialIssueRoutesSeed seed = materialIssueSeed();
        for (nlohmann::ordered_json &application : seed.av.applications) {
            // Places both drafts inside 2026, the year the queries ask for, and late enough to
            // lead a list sorted by descending creation time.
            application["createTime"] = "2026-12-30 08:00:00";
        }
        for (nlohmann::ordered_json &row : materialIssueListRows(25)) {
            seed.av.applications.push_back(std::move(row));
        }
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed), {{}, std::nullopt});
        fixture.signIn(QStringLiteral("access-1"), domain);
        if (domain == ManagementBusinessDomain::av) {
            adapter = build();
        }
    }

    std::unique_ptr<AvMaterialIssueRepositories> build()
    {
        // The first three arguments are all checks of the same type, in the order delete, export,
        // enter. Swapping two of them would still compile and would tie a right to the wrong
        // operation.
        return std::make_unique<AvMaterialIssueRepositories>(issueCheck(mayDelete), issueCheck(mayExport),
                                                             issueCheck(mayEnter), *fixture.scope(),
                                                             *fixture.registry, fixture.client.get());
    }

    // Every right named goes while the service answers the next request of the method and path, which
    // is answered as the routes would.
    void withdrawDuring(const std::string &method, const std::string &path, std::vector<IssueFlag> flags)
    {
        // The flags drop before the answer is built, so the request has already passed the check
        // made ahead of sending and only a check made after the answer can fail. The handler owns
        // copies of the flags and the route state.
        fixture.service.on(
            method, path, [state = routes, flags, method, path](const ServiceRequest &request) {
                for (const IssueFlag &flag : flags) {
                    flag->store(false);
                }
                // For a read the id is the tail of the registered path, so ".../5" gives "5". A
                // delete is registered with a trailing "*", so there the ids have to come from the
                // path of the actual request.
                const std::string id = path.substr(path.rfind('/') + 1);
                return method == "DELETE"
                           ? state->remove(true, request.path.substr(request.path.rfind('/') + 1))
                           : state->detail(true, id, request);
            });
    }

    QStringList sent() const
    {
        QStringList targets;
        for (const ServiceRequest &request : fixture.service.requests()) {
            // A match at position 0 is a prefix test: requests under /auth are left out, so
            // signing in or out does not disturb the expected lists and counts.
            if (request.path.rfind("/auth", 0) != 0) {
                targets.append(QString::fromStdString(request.method + " " + request.path));
            }
        }
        return targets;
    }

    // The fixed date makes the range the whole of 2026 whenever the test runs.
    DesktopMaterialIssueListQuery query(int pageSize = 10) const
    {
        DesktopMaterialIssueListQuery query =
            DesktopMaterialIssueListQuery::ofYear(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
        query.pageSize = pageSize;
        return query;
    }
};

} // namespace

// The av list adapter of the material issues over the local service: the path map, the scope and the
// rights around every request, the delete that reads every application first, and the export under
// its own right.
class TestAvMaterialIssueList final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls these slots in the order declared. A slot ending in _data fills the rows for
    // the test of the same name, which then runs once per row.
    void refusedOutsideAnAvSession();
    void readsGoToTheAvRoutes();
    void unmappedReadsSendNothing_data();
    void unmappedReadsSendNothing();
    void rightsAndScopeAroundReads_data();
    void rightsAndScopeAroundReads();
    void deleteReadsEveryApplicationFirst();
    void deleteRefusals_data();
    void deleteRefusals();
    void rightLostAfterTheDeleteFailsAlthoughSent();
    void controllerDeletesThroughTheAdapter();
    void exportNeedsTheExportRight();
    void exportStopsWhenTheRightGoesBetweenPages();
    void partsAreMadeOnce();
};

void TestAvMaterialIssueList::refusedOutsideAnAvSession()
{
    AvIssueListWorld world(ManagementBusinessDomain::factory);
    // The refusal comes from building the adapter, not from a first request.
    QCOMPARE(thrownListText([&world] { world.build(); }),
             QStringLiteral("Invalid argument(s): 出入库申请 AV 适配需要 AV 管理会话"));
}

void TestAvMaterialIssueList::readsGoToTheAvRoutes()
{
    AvIssueListWorld world;
    const std::shared_ptr<DesktopMaterialIssueListRepository> issues = world.adapter->issues();
    DesktopMaterialIssueListQuery query = world.query(5);
    query.operationType = QStringLiteral("inbound");
    const auto page = awaitOutcome(issues->loadPage(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // The filter leaves 13 of the 27 stored applications. Draft 6 is among them and leads the
    // page, while 5, which leads the unfiltered list, is filtered out. The total counts all
    // matches, not the 5 rows of the page.
    QCOMPARE(page.value->total, qint64(13));
    QCOMPARE(page.value->rows.front().issueId, QStringLiteral("6"));
    const ServiceRequest list = world.fixture.service.requests().back();
    QCOMPARE(list.path, std::string("/av/production/material-issue/list"));
    QCOMPARE(list.query, (ServiceFields{{"pageNum", "1"},
                                        {"pageSize", "5"},
                                        {"operationType", "inbound"},
                                        {"params[beginTime]", "2026-01-01 00:00:00"},
                                        {"params[endTime]", "2026-12-31 23:59:59"},
                                        {"orderByColumn", "createTime"},
                                        {"isAsc", "descending"}}));
    // Blanks around the id are trimmed before the path is made, so " 5 " is requested as ".../5".
    const auto detail = awaitOutcome(issues->loadDetail(QStringLiteral(" 5 ")));
    QVERIFY2(detail.value, qPrintable(failureOf(detail.error)));
    QCOMPARE(detail.value->projectNameSnapshot, QStringLiteral("华东展厅"));
    QCOMPARE(world.sent().back(), QStringLiteral("GET /av/production/material-issue/5"));
}

void TestAvMaterialIssueList::unmappedReadsSendNothing_data()
{
    QTest::addColumn<QString>("id");
    QTest::newRow("letters") << "abc";
    // A list of ids is a valid path for the delete but not for a read.
    QTest::newRow("two ids") << "5,6";
    // This character counts as a digit in Unicode, yet only ASCII digits make a valid id.
    QTest::newRow("full-width digits") << "５";
    QTest::newRow("a path") << "5/items";
}

void TestAvMaterialIssueList::unmappedReadsSendNothing()
{
    QFETCH(QString, id);
    AvIssueListWorld world;
    const auto outcome = awaitOutcome(world.adapter->issues()->loadDetail(id));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("argument: 未适配的 AV 出入库读取操作"));
    QVERIFY(world.sent().isEmpty());
}

void TestAvMaterialIssueList::rightsAndScopeAroundReads_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    // The count tells the two checks apart: 0 means the call was refused before sending, 1 means
    // the request went out and its answer was discarded.
    QTest::addColumn<int>("sent");
    QTest::newRow("may not enter") << "enter"
                                   << "state: 当前无此操作权限" << 0;
    QTest::newRow("signed out") << "signOut"
                                << "state: 登录状态已变化，请重新进入出入库申请" << 0;
    QTest::newRow("the right goes while the read runs") << "during"
                                                        << "state: 当前无此操作权限" << 1;
}

void TestAvMaterialIssueList::rightsAndScopeAroundReads()
{
    QFETCH(QString, change);
    QFETCH(QString, failure);
    QFETCH(int, sent);
    AvIssueListWorld world;
    if (change == QLatin1String("enter")) {
        world.mayEnter->store(false);
    } else if (change == QLatin1String("signOut")) {
        QVERIFY(world.fixture.signOut());
    } else {
        world.withdrawDuring("GET", "/av/production/material-issue/5", {world.mayEnter});
    }
    const auto outcome = awaitOutcome(world.adapter->issues()->loadDetail(QStringLiteral("5")));
    QCOMPARE(failureOf(outcome.error), failure);
    QCOMPARE(int(world.sent().size()), sent);
}

void TestAvMaterialIssueList::deleteReadsEveryApplicationFirst()
{
    AvIssueListWorld world;
    // The third id equals the first once trimmed, so 6 is read once and deleted once, and the
    // order given is kept: two reads, then a single delete for "6,5".
    QVERIFY(awaitOutcome(world.adapter->issues()->removeMany(
                             {QStringLiteral("6"), QStringLiteral("5"), QStringLiteral(" 6")}))
                .done);
    QCOMPARE(world.sent(),
             (QStringList{"GET /av/production/material-issue/6", "GET /av/production/material-issue/5",
                          "DELETE /av/production/material-issue/6,5"}));
    QVERIFY(!world.routes->application(true, "5"));
    QVERIFY(!world.routes->application(true, "6"));
    // The factory store is untouched.
    QVERIFY(world.routes->application(false, "5"));
}

void TestAvMaterialIssueList::deleteRefusals_data()
{
    QTest::addColumn<QStringList>("ids");
    // Holds the state to set up: "id:status:approveStatus" rewrites one stored application,
    // "right" withdraws the delete right, and empty leaves the world as it is.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QStringList>("sent");
    const QString five = QStringLiteral("GET /av/production/material-issue/5");
    const QString six = QStringLiteral("GET /av/production/material-issue/6");
    // The approval state alone is enough to refuse, as the status is still draft. Application 5
    // passes first, so both reads are sent.
    QTest::newRow("the second is in approval now")
        << QStringList{"5", "6"} << "6:draft:approving"
        << "state: 单据状态已变化，请刷新后重试" << QStringList{five, six};
    // Here the status alone refuses. The reads run one after another and stop at the first
    // refusal, so 6 is not requested.
    QTest::newRow("the first was submitted") << QStringList{"5", "6"} << "5:submitted:rejected"
                                             << "state: 单据状态已变化，请刷新后重试" << QStringList{five};
    QTest::newRow("one is gone") << QStringList{"5", "77"} << ""
                                 << "api: 出入库申请不存在"
                                 << QStringList{five, "GET /av/production/material-issue/77"};
    // All ids are checked before the first read, so the valid 5 is not requested either.
    QTest::newRow("letters") << QStringList{"5", "x"} << ""
                             << "argument: 出入库申请身份无效" << QStringList{};
    QTest::newRow("no delete right") << QStringList{"5"} << "right"
                                     << "state: 当前无此操作权限" << QStringList{};
}

void TestAvMaterialIssueList::deleteRefusals()
{
    QFETCH(QStringList, ids);
    QFETCH(QString, stored);
    QFETCH(QString, failure);
    QFETCH(QStringList, sent);
    AvIssueListWorld world;
    if (stored == QLatin1String("right")) {
        world.mayDelete->store(false);
    } else if (!stored.isEmpty()) {
        const QStringList parts = stored.split(QLatin1Char(':'));
        world.routes->change([&parts](MaterialIssueRoutesSeed &seed) {
            for (nlohmann::ordered_json &application : seed.av.applications) {
                if (application.value("issueId", "") == parts[0].toStdString()) {
                    application["status"] = parts[1].toStdString();
                    application["approveStatus"] = parts[2].toStdString();
                }
            }
        });
    }
    const auto outcome = awaitOutcome(world.adapter->issues()->removeMany(ids));
    QCOMPARE(failureOf(outcome.error), failure);
    QCOMPARE(world.sent(), sent);
    // Holds for every row: a refusal deletes nothing, not even the applications that had passed
    // their own check.
    QVERIFY(world.routes->deletes(true).empty());
    QVERIFY(world.routes->application(true, "5"));
}

void TestAvMaterialIssueList::rightLostAfterTheDeleteFailsAlthoughSent()
{
    AvIssueListWorld world;
    // The right is still there for the read of 5 and for sending the delete, and goes while the
    // delete is answered. The caller gets a failure although the application is gone, so a failed
    // delete does not prove that nothing was removed.
    world.withdrawDuring("DELETE", "/av/production/material-issue/*", {world.mayDelete});
    const auto outcome = awaitOutcome(world.adapter->issues()->remove(QStringLiteral("5")));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无此操作权限"));
    QCOMPARE(world.routes->deletes(true), (std::vector<std::string>{"5"}));
    QVERIFY(!world.routes->application(true, "5"));
    // Nothing is sent again.
    QCOMPARE(int(world.sent().filter(QStringLiteral("DELETE")).size()), 1);
}

void TestAvMaterialIssueList::controllerDeletesThroughTheAdapter()
{
    AvIssueListWorld world;
    DesktopMaterialIssueListController controller(world.adapter->issues(),
                                                  [] { return QDateTime(QDate(2026, 12, 14), QTime(9, 0)); });
    QVERIFY(awaitOutcome(controller.load()).done);
    QCOMPARE(controller.rows().front().issueId, QStringLiteral("5"));
    // The 2 drafts plus the 25 generated rows.
    QCOMPARE(controller.total(), qint64(27));
    // Another user submitted 6 meanwhile: the adapter finds out before anything is deleted.
    world.routes->change(
        [](MaterialIssueRoutesSeed &seed) { seed.av.applications[1]["approveStatus"] = "pending"; });
    const auto refused = awaitOutcome(controller.removeMany({QStringLiteral("5"), QStringLiteral("6")}));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 单据状态已变化，请刷新后重试"));
    QCOMPARE(controller.total(), qint64(27));
    QVERIFY(!controller.isRemoving());
    // The refused attempt leaves the controller usable: 5 is still a draft and can be deleted
    // alone, which brings the total from 27 to 26 and moves 6 to the front.
    QVERIFY(awaitOutcome(controller.remove(QStringLiteral("5"))).done);
    QCOMPARE(controller.total(), qint64(26));
    QCOMPARE(controller.rows().front().issueId, QStringLiteral("6"));
}

void TestAvMaterialIssueList::exportNeedsTheExportRight()
{
    AvIssueListWorld world;
    world.mayExport->store(false);
    const auto outcome =
        awaitOutcome(world.adapter->exporter().withApproval(true).build(world.query(), {}, {}));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无此操作权限"));
    QVERIFY(world.sent().isEmpty());
    // The list itself still reads.
    QVERIFY(awaitOutcome(world.adapter->issues()->loadPage(world.query())).value);
}

void TestAvMaterialIssueList::exportStopsWhenTheRightGoesBetweenPages()
{
    AvIssueListWorld world;
    QList<qint64> progress;
    DesktopListExport::Progress onProgress = [&](qint64 read, qint64) {
        progress.append(read);
        // The right survives the report of 10 rows and goes at the report of 20, so the export
        // stops before asking for the third page: two requests and no file.
        world.mayExport->store(read < 20);
    };
    const auto outcome =
        awaitOutcome(world.adapter->exporter().withApproval(true).build(world.query(), {}, onProgress));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("state: 当前无此操作权限"));
    QCOMPARE(progress, (QList<qint64>{10, 20}));
    QCOMPARE(int(world.sent().size()), 2);
    // With the right, all 27 rows are read in pages of the list's size.
    world.mayExport->store(true);
    progress.clear();
    DesktopListExport::Progress counted = [&progress](qint64 read, qint64) { progress.append(read); };
    const auto bytes =
        awaitOutcome(world.adapter->exporter().withApproval(false).build(world.query(), {}, counted));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    // Two full pages of 10 and a last one of 7. Progress reports the running sum, not the size of
    // each page.
    QCOMPARE(progress, (QList<qint64>{10, 20, 27}));
    QVERIFY(world.sent().back().startsWith(QStringLiteral("GET /av/production/material-issue/list")));
}

void TestAvMaterialIssueList::partsAreMadeOnce()
{
    AvIssueListWorld world;
    QCOMPARE(world.adapter->issues(), world.adapter->issues());
    QCOMPARE(&world.adapter->exporter(), &world.adapter->exporter());
    // The exporter reads through a repository of its own, since its pages depend on the export
    // right while the list has to work without it.
    QVERIFY(world.adapter->exporter().repository() != world.adapter->issues());
}

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without it
// the class's meta-object code would be missing at link time.
APP_TEST_MAIN(TestAvMaterialIssueList)
#include "test_av_material_issue_list.moc"
