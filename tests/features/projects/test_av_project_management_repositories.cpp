/*
 * Runs the AV project management adapter against a local HTTP service and checks what reaches the
 * wire. Reads and deletes enter with general paths such as /erp/project/12; the adapter sends an
 * AV path, keeps a shared one as it is, or refuses. Each test that sends requests creates an
 * AvWorld, which seeds the service and signs in, then calls build() to bind an adapter to that
 * session. The rights are flags the tests flip while the adapter lives, and the service's request
 * counts tell a refusal before sending from a failure after it.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/project_management/av_project_management_repositories.h"
#include "features/projects/desktop_project_list_controller.h"
#include "features/projects/desktop_project_list_export.h"

#include "features/projects/av_project_list_repository.h"
#include "service/project_routes.h"
#include "service/tenant_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

// The adapter is handed the fixture's scope, registry and a raw client pointer. It is declared
// last, so it is destroyed first, while those still exist; keep it below the fixture.
struct AvWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectRoutesState> routes;
    // Shared ownership lets the rights functions and a service handler hold the flag themselves,
    // and the atomic lets them read or change it from another thread.
    std::shared_ptr<std::atomic<bool>> mayDeleteProjects = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayDeleteInvoices = std::make_shared<std::atomic<bool>>(false);
    std::unique_ptr<AvProjectManagementRepositories> adapter;

    // Seeds only the AV side with 23 projects, leaving the general seed empty, and signs in last.
    // The adapter is not built here, so that a test can change the session first or catch the
    // constructor's exception.
    explicit AvWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::av)
    {
        ProjectRoutesSeed av;
        av.projects = generateProjects(23, true, 1);
        routes = installProjectRoutes(fixture.service, {}, std::move(av));
        TenantSeed tenant;
        tenant.dictionaries = projectStatusDictionaries();
        // An entry with a value but no label, added at the end of the receipt dictionary for the
        // list test to look up.
        tenant.dictionaries["erp_receipt_status"].push_back({{"dictValue", "x"}, {"dictLabel", ""}});
        installTenantRoutes(fixture.service, tenant);
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // Each function loads its flag when called, so a later store() changes the answer of an
    // adapter already built.
    AvProjectManagementRights rights() const
    {
        AvProjectManagementRights result;
        result.canDeleteProjects = [flag = mayDeleteProjects] { return flag->load(); };
        result.canDeleteInvoices = [flag = mayDeleteInvoices] { return flag->load(); };
        return result;
    }

    // Needs the sign-in done by the constructor, because the adapter takes the current scope and
    // throws ArgumentError unless the session is an AV one.
    void build()
    {
        adapter = std::make_unique<AvProjectManagementRepositories>(rights(), *fixture.scope(),
                                                                    *fixture.registry, fixture.client.get());
    }
};

} // namespace

// QtTest calls the private slots in the order declared; readPaths_data is not a test of its own
// but supplies the rows for readPaths.
class TestAvProjectManagementRepositories final : public QObject
{
    Q_OBJECT

private slots:
    void readPaths_data();
    void readPaths();
    void refusesOutsideAnAvSession();
    void listReadsTheAvRoutes();
    void projectDeleteChecksTheRight();
    void generalDeleteRules();
    void scopeChangeRefusesEveryRequest();
    void exportReadsTheAvList();
};

// An empty "sent" marks a path that must be refused. Some paths change more than their prefix:
// personal-summary becomes amount-summary. Others pass unchanged, such as the shared cost types.
void TestAvProjectManagementRepositories::readPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    QTest::newRow("list") << "/erp/project/list"
                          << "/av/project/list";
    QTest::newRow("one id") << "/erp/project/12"
                            << "/av/project/12";
    QTest::newRow("two ids") << "/erp/project/12,13"
                             << "/av/project/12,13";
    // Only numbers joined by commas count as project ids here, so a word, a trailing comma and an
    // escaped slash are all refused.
    QTest::newRow("not ids") << "/erp/project/abc"
                             << "";
    QTest::newRow("trailing comma") << "/erp/project/12,"
                                    << "";
    QTest::newRow("settlement") << "/erp/project/settlement/5"
                                << "/av/project/settlement/5";
    QTest::newRow("personal summary") << "/erp/project/cost-entry/personal-summary"
                                      << "/av/project/cost-entry/amount-summary";
    QTest::newRow("reimbursement summary") << "/erp/reimbursement/summary"
                                           << "/av/reimbursement/amount-summary";
    QTest::newRow("shared cost types") << "/erp/base/cost-entry-type/options"
                                       << "/erp/base/cost-entry-type/options";
    QTest::newRow("ledgers") << "/av/purchase/inventory/project-dashboard/7/ledgers"
                             << "/av/purchase/inventory/project-dashboard/7/ledgers";
    // One letter short of the ledgers path above, which is accepted: the match covers the whole
    // last segment, not a prefix of it.
    QTest::newRow("ledger") << "/av/purchase/inventory/project-dashboard/7/ledger"
                            << "";
    QTest::newRow("project status dictionary") << "/system/dict/data/type/erp_project_status"
                                               << "";
    QTest::newRow("invoice status dictionary") << "/system/dict/data/type/erp_invoice_status"
                                               << "/system/dict/data/type/erp_invoice_status";
    QTest::newRow("encoded id") << "/erp/project/a%2Fb"
                                << "";
}

// A refusal arrives as a StateError whose message ends with the path as asked. The catch branch
// first checks that the row expected one, so a mapped path that throws fails with the error's own
// text.
void TestAvProjectManagementRepositories::readPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    try {
        QCOMPARE(AvProjectManagementRepositories::readPath(path), sent);
    } catch (const StateError &error) {
        QVERIFY2(sent.isEmpty(), qPrintable(error.message()));
        QCOMPARE(error.message(), QStringLiteral("AV 项目管理未适配此操作：") + path);
    }
}

void TestAvProjectManagementRepositories::refusesOutsideAnAvSession()
{
    AvWorld world(ManagementBusinessDomain::factory);
    try {
        world.build();
        QFAIL("built for a factory session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("项目管理 AV 适配需要 AV 管理会话"));
    }
}

void TestAvProjectManagementRepositories::listReadsTheAvRoutes()
{
    AvWorld world;
    world.build();
    // Asking twice for the repository of one adapter must give equal results.
    QVERIFY(avProjectListRepository(*world.adapter) == avProjectListRepository(*world.adapter));
    DesktopProjectListController controller(avProjectListRepository(*world.adapter));
    DesktopProjectListQuery query;
    query.approveStatus = QStringLiteral("pending");
    query.beginTime.reset();
    query.endTime.reset();
    awaitOutcome(controller.applyQuery(query));
    QVERIFY2(!controller.error(), qPrintable(controller.error().value_or(QString())));
    // The total counts all matches: 6 of the 23 seeded projects are pending, so the filter did
    // reach the service.
    QCOMPARE(controller.total(), 6);
    const auto sent = world.fixture.service.requests("GET", "/av/project/list");
    QCOMPARE(sent.size(), std::size_t(1));
    QCOMPARE(sent[0].queryValue("approveStatus"), std::optional<std::string>("pending"));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/project/list"), std::size_t(0));
    // The av dictionary keeps an entry whose label is empty.
    QVERIFY(controller.isReceiptStatusLoaded());
    QCOMPARE(controller.receiptStatusLabels().back(), (QPair<QString, QString>{"x", ""}));

    awaitOutcome(controller.loadDetail(QStringLiteral("3")));
    QVERIFY(controller.detail());
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/3"), std::size_t(1));
}

void TestAvProjectManagementRepositories::projectDeleteChecksTheRight()
{
    AvWorld world;
    world.build();
    const auto api = avProjectListRepository(*world.adapter)->api();
    QVERIFY(awaitOutcome(api.removeMany({QStringLiteral("3"), QStringLiteral("4")})).done);
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/project/3,4"), std::size_t(1));

    world.mayDeleteProjects->store(false);
    QCOMPARE(failureMessage(awaitOutcome(api.remove(QStringLiteral("5"))).error),
             QStringLiteral("当前无项目删除权限"));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/project/5"), std::size_t(0));

    // A right withdrawn while the request runs fails the delete after it was sent.
    world.mayDeleteProjects->store(true);
    auto flag = world.mayDeleteProjects;
    auto routes = world.routes;
    // Takes over the delete route so that the right disappears between sending and answering. The
    // prefix is cut off before the id goes to the routes, so /av/project/6 removes "6".
    world.fixture.service.on("DELETE", "/av/project/*", [flag, routes](const ServiceRequest &request) {
        flag->store(false);
        return ServiceReply(routes->remove(true, request.path.substr(std::string("/av/project/").size())));
    });
    QCOMPARE(failureMessage(awaitOutcome(api.remove(QStringLiteral("6"))).error),
             QStringLiteral("当前无项目删除权限"));
    // One request was counted although the caller sees a failure: the adapter asks for the right
    // again once the answer is in.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/project/6"), std::size_t(1));

    // With the right restored, the refusal below can only come from the path. A settlement path
    // can be read, but it names no project to delete.
    world.mayDeleteProjects->store(true);
    const auto del = world.adapter->projectDeleteFunction();
    QCOMPARE(failureMessage(awaitOutcome(del(QStringLiteral("/erp/project/settlement/1"))).error),
             QStringLiteral("项目删除身份无效"));
}

void TestAvProjectManagementRepositories::generalDeleteRules()
{
    AvWorld world;
    world.build();
    const auto del = world.adapter->generalDeleteFunction();
    QCOMPARE(failureMessage(awaitOutcome(del(QStringLiteral("/erp/finance/invoice/9"))).error),
             QStringLiteral("当前无删除权限"));
    // The invoice right is still withheld here, yet an unknown path gets the message about
    // identity, not the one about rights.
    QCOMPARE(failureMessage(awaitOutcome(del(QStringLiteral("/erp/unknown/9"))).error),
             QStringLiteral("AV 删除身份无效"));
    world.mayDeleteInvoices->store(true);
    world.fixture.service.on("DELETE", "/av/finance/invoice/9", [](const ServiceRequest &) {
        return ServiceReply(nlohmann::ordered_json{{"code", 200}, {"msg", "ok"}});
    });
    const auto sent = awaitOutcome(del(QStringLiteral("/erp/finance/invoice/9")));
    QVERIFY2(sent.value && sent.value->success, qPrintable(failureMessage(sent.error)));
    QCOMPARE(world.fixture.service.requestCount(), world.fixture.service.requests().size());
    // The count covers the whole test, so a single request also shows that the first, refused
    // attempt on this invoice was not sent.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/finance/invoice/9"), std::size_t(1));
}

// An adapter belongs to the session it was built in. After a sign-out it refuses before sending,
// and a new AV sign-in does not revive it: a new adapter has to be built.
void TestAvProjectManagementRepositories::scopeChangeRefusesEveryRequest()
{
    AvWorld world;
    world.build();
    QVERIFY(world.fixture.signOut());
    // Counted after the sign-out, so anything that step sent does not blur the comparison.
    const std::size_t before = world.fixture.service.requestCount();
    const auto outcome = awaitOutcome(world.adapter->rawGet(QStringLiteral("/erp/project/list")));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("登录状态已变化，请重新进入项目管理"));
    QCOMPARE(world.fixture.service.requestCount(), before);
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    QVERIFY_THROWS_EXCEPTION(StateError, world.adapter->ensureCurrent());
}

void TestAvProjectManagementRepositories::exportReadsTheAvList()
{
    AvWorld world;
    world.build();
    DesktopProjectListQuery query;
    query.pageSize = 10;
    std::optional<QByteArray> bytes;
    QList<qint64> progress;
    const DesktopProjectListExport exporter(avProjectListRepository(*world.adapter));
    const auto outcome =
        awaitOutcome(exporter.build(query, {}, [&](qint64 read, qint64) { progress.append(read); }));
    QVERIFY2(outcome.value && *outcome.value, qPrintable(failureMessage(outcome.error)));
    // Progress is cumulative: 23 projects in pages of 10 are read as 10, 20 and then 23, which
    // takes the three requests checked below.
    QCOMPARE(progress, (QList<qint64>{10, 20, 23}));
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/project/list"), std::size_t(3));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/project/list"), std::size_t(0));
}

APP_TEST_MAIN(TestAvProjectManagementRepositories)
#include "test_av_project_management_repositories.moc"
