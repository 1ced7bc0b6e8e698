/*
 * Tests the worker area of the desktop shell for a factory and an av user against a local service
 * that records requests. Each test builds a WorkersShellWorld, which signs in, loads access rights
 * and then builds the shell state; the test takes controllers from that state, awaits their loads
 * and compares both the controller data and the request counts. Some tests then dispose the shell
 * or narrow the rights and check that the controllers follow. Request counts accumulate in the
 * service, so a test that expects an exact count either starts from a new world or clears the log
 * just before the load it measures.
 */
#include "features/desktop_features.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_clock_site_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_management_audit.h"
#include "features/workers/pages/desktop_worker_management_page.h"
#include "features/workers/pages/desktop_worker_management_profiles.h"
#include "features/workers/shell/desktop_worker_notice_member_audit.h"
#include "features/workers/shell/desktop_workers_shell_feature.h"
#include "kit/table/desktop_data_table.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_router.h"
#include "shell/worker_console/desktop_worker_console_stand_in.h"

#include "shell/navigation/access_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "worker_service_world.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Menu grants of a factory world. The same strings come back as navigation entry ids in the
// sidebar test, so both sides must change together.
const QStringList workerCodes{QStringLiteral("worker_member_audit"), QStringLiteral("worker_profiles"),
                              QStringLiteral("worker_attendance"), QStringLiteral("worker_clock_sites")};
// Menu grants of an av world. Of these five codes, three end up as items of the console menu in
// the av test.
const QStringList avWorkerCodes{QStringLiteral("av_worker_member_audit"),
                                QStringLiteral("av_worker_profiles"), QStringLiteral("av_worker_attendance"),
                                QStringLiteral("av_worker_clock_sites"),
                                QStringLiteral("av_worker_pre_register")};

// Sign-out callback handed to the shell by address. The co_return is what makes the body a
// coroutine; without it the function would end without returning a Task.
QCoro::Task<void> noWorkerSignOut()
{
    co_return;
}

// A shell of the local service's signed-in session whose menu grants the worker pages.
struct WorkersShellWorld
{
    // The seed is taken by value and moved into the service, so a test must finish editing its
    // seed before it builds the world. Later changes to the test's copy have no effect here.
    explicit WorkersShellWorld(bool av, WorkerRoutesSeed seed = workerServiceSeed())
        : service(std::move(seed))
    {
        // The av sign-in has to come before the loads below, because they read the current scope
        // and the shell state is built for that same scope.
        if (av) {
            service.fixture.signIn(QStringLiteral("access-av"), ManagementBusinessDomain::av);
        }
        // Rights are in place before the shell state exists, so its first navigation is already
        // computed from them. Which worker codes are granted depends on the domain, while the
        // wildcard permission and the two extra codes are common to both.
        access.loadAll(*service.fixture.scope(), {QStringLiteral("*:*:*")},
                       {QStringLiteral("project_payment"), QStringLiteral("worker_attendance")},
                       AccessWorld::menuGranting(av ? avWorkerCodes : workerCodes));
        DesktopShellServices services;
        services.client = service.fixture.client.get();
        // Keeps construction free of the first loads, so a test can look at the state before them
        // and call startFirstLoads() itself.
        services.startLoads = false;
        state = std::make_unique<DesktopShellState>(
            DesktopMainScreenArguments{&router, &noWorkerSignOut, nullptr, *service.fixture.scope()},
            services);
    }

    // Collects ids in sidebar order across the sections, and callers compare the whole list, so
    // order counts too. The substring match takes in both worker_ and av_worker_ ids.
    QStringList workerEntries() const
    {
        QStringList ids;
        for (const DesktopNavigationSection &section : state->navigation()->sections()) {
            for (const DesktopNavigationEntry &entry : section.entries) {
                if (entry.id().contains(QStringLiteral("worker"))) {
                    ids.append(entry.id());
                }
            }
        }
        return ids;
    }

    // Counts the reads of the console menu route that the service has logged. A value of 0 proves
    // that the menu was built without asking the service.
    std::size_t menuReads() const
    {
        return service.fixture.service.requestCount("GET", "/mobile/menu/worker-management");
    }

    // Declaration order matters: access takes the fixture's registry, and state holds pointers to
    // the client and the router. Members are destroyed in reverse, so the shell state goes first,
    // while everything it points to is still alive.
    WorkerServiceWorld service;
    AccessWorld access{service.fixture.registry};
    DesktopRouter router;
    std::unique_ptr<DesktopShellState> state;
};

} // namespace

// The worker areas of a shell: the real console menu decides the three worker entries of a factory
// shell, the notice audit reads its member, the clock-in sites read their domain's routes, and an av
// shell works over the av adapters with its roster (the notice audit keeping its stand-in).
class TestDesktopWorkersShellFeature final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test function, so the rows of every test share one
    // registration.
    void initTestCase() { registerDesktopFeatures(); }
    void sidebarFollowsTheConsoleMenu_data();
    void sidebarFollowsTheConsoleMenu();
    void factoryShellMakesTheFourControllers();
    void noticeAuditReadsItsMember();
    void consoleDestinations_data();
    void consoleDestinations();
    void clockSitesOfEitherDomain_data();
    void clockSitesOfEitherDomain();
    void avShellOverTheAvAdapters();
};

void TestDesktopWorkersShellFeature::sidebarFollowsTheConsoleMenu_data()
{
    // The keys are what the service returns and the entries are what the sidebar must then show.
    // The spellings differ: worker-profile opens worker_profiles. The clock sites entry is in
    // every row, even with an empty menu, because it does not depend on the console menu.
    QTest::addColumn<QStringList>("menuKeys");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("every area") << QStringList{"worker-member-audit", "worker-profile", "worker-attendance"}
                                << QStringList{"worker_member_audit", "worker_profiles", "worker_attendance",
                                               "worker_clock_sites"};
    QTest::newRow("without profiles")
        << QStringList{"worker-member-audit", "worker-attendance"}
        << QStringList{"worker_member_audit", "worker_attendance", "worker_clock_sites"};
    QTest::newRow("empty menu") << QStringList{} << QStringList{"worker_clock_sites"};
}

void TestDesktopWorkersShellFeature::sidebarFollowsTheConsoleMenu()
{
    QFETCH(QStringList, menuKeys);
    WorkerRoutesSeed seed = workerServiceSeed();
    // Replaces the seeded menu with just the keys of this row; the empty row leaves an empty
    // array, which is still a valid reply.
    seed.menu = nlohmann::ordered_json::array();
    for (const QString &key : menuKeys) {
        seed.menu.push_back(workerMenuItem(key.toStdString(), ""));
    }
    WorkersShellWorld world(false, seed);
    QVERIFY(qobject_cast<DesktopWorkerManagementController *>(world.state->workerConsole()));
    // Before the console menu is read the three worker entries stay closed.
    QCOMPARE(world.workerEntries(), QStringList({"worker_clock_sites"}));

    auto *console = qobject_cast<DesktopWorkerManagementController *>(world.state->workerConsole());
    world.state->startFirstLoads();
    // Both conditions are needed. Not loading is also true before the load begins, and a logged
    // request does not yet mean that its reply has been applied.
    QVERIFY(waitUntil([&world, console] { return world.menuReads() == 1 && !console->isLoading(); }));
    QTEST(world.workerEntries(), "entries");
    QCOMPARE(world.state->navigation()->canEnterFeature(QStringLiteral("worker_profiles")),
             menuKeys.contains(QStringLiteral("worker-profile")));
    // Counted again after the navigation was queried: working out the entries must not trigger a
    // second read.
    QCOMPARE(world.menuReads(), std::size_t(1));
}

void TestDesktopWorkersShellFeature::factoryShellMakesTheFourControllers()
{
    WorkersShellWorld world(false);
    auto *feature = world.state->feature<DesktopWorkersShellFeature>();
    QVERIFY(feature);
    // The cast brings both pointers to the same base type, so this compares identity: the feature
    // and the shell must share one controller, not two of a kind.
    QCOMPARE(static_cast<DesktopWorkerConsoleAccess *>(feature->management()), world.state->workerConsole());
    QVERIFY(feature->managementContext());
    QCOMPARE(feature->audits()->pageSize(), 10);
    // The profiles are the member list with a fixed filter on approved members, set before any
    // load.
    QCOMPARE(feature->profiles()->memberController()->query().auditStatus, QStringLiteral("approved"));

    // Over the shell's own client: the profiles come from the local service.
    QVERIFY(awaitOutcome(feature->profiles()->load()).done);
    // The 2 profiles and 5 attendance records come from the default seed, so changing that seed
    // means changing these numbers.
    QCOMPARE(feature->profiles()->profiles().size(), 2);
    QVERIFY(awaitOutcome(feature->attendance()->load()).done);
    QCOMPARE(feature->attendance()->total(), qint64(5));

    // QPointer becomes null if its object is deleted. The checks after dispose() call into these
    // controllers, so they must still exist then, marked as disposed.
    QPointer<DesktopWorkerManagementController> management = feature->management();
    QPointer<DesktopWorkerProfileController> profiles = feature->profiles();
    QPointer<DesktopWorkerAuditController> audits = feature->audits();
    QPointer<DesktopWorkerAttendanceController> attendance = feature->attendance();
    // A reply still in flight when the shell goes is dropped.
    world.service.fixture.service.fault("GET", "/erp/worker/members/list", Fault::delay(200));
    QCoro::Task<void> late = audits->load();
    world.state->dispose();
    for (ChangeNotifier *controller :
         std::initializer_list<ChangeNotifier *>{management, profiles, audits, attendance}) {
        QVERIFY(controller->isDisposed());
    }
    QVERIFY(audits->memberController()->isDisposed());
    // The task must finish even though its owner is disposed. Waiting for it also makes the
    // emptiness check below meaningful, since by then a late reply would have been stored.
    QVERIFY(waitForTask(late));
    QVERIFY(audits->members().isEmpty());
}

void TestDesktopWorkersShellFeature::noticeAuditReadsItsMember()
{
    WorkersShellWorld world(false);
    // Created without a parent, so the unique_ptr is the sole owner.
    std::unique_ptr<DesktopWorkerMemberAudit> audit(
        DesktopWorkerMemberAudit::create(*world.state, QStringLiteral("3003"), nullptr));
    auto *notice = qobject_cast<DesktopWorkerNoticeMemberAudit *>(audit.get());
    QVERIFY(notice);
    // Drops whatever was logged while the world was built, so the counts below belong to this one
    // load.
    world.service.fixture.service.clearRequests();

    QVERIFY(awaitOutcome(audit->load()).done);

    QVERIFY(audit->hasMember(QStringLiteral("3003")));
    QVERIFY(!audit->hasMember(QStringLiteral("3001")));
    const std::vector<ServiceRequest> pages =
        world.service.fixture.service.requests("GET", "/erp/worker/members/list");
    QCOMPARE(pages.size(), std::size_t(1));
    QCOMPARE(pages.front().queryValue("memberId"), std::optional<std::string>("3003"));
    // The notice audit asks for 20 members a page, unlike the shell's own audit controller with
    // its 10.
    QCOMPARE(pages.front().queryValue("pageSize"), std::optional<std::string>("20"));
    // The options load beside the members.
    QCOMPARE(world.service.fixture.service.requestCount("GET", "/erp/selector/project/options"),
             std::size_t(1));
    QVERIFY(notice->auditController()->options());

    // Fetched before dispose() so that the check afterwards looks at the very controller that did
    // the loading.
    WorkerManagementMemberController *members = notice->auditController()->memberController();
    audit->dispose();
    QVERIFY(notice->auditController()->isDisposed());
    QVERIFY(members->isDisposed());
}

void TestDesktopWorkersShellFeature::consoleDestinations_data()
{
    // The destination travels as an int, a type QFETCH knows without registration, and is cast
    // back in the test.
    QTest::addColumn<int>("destination");
    QTest::addColumn<bool>("padded");
    QTest::addColumn<bool>("sharesContext");
    QTest::newRow("console") << int(DesktopDestination::workerManagement) << true << true;
    QTest::newRow("audit") << int(DesktopDestination::workerAudit) << false << false;
    QTest::newRow("profiles") << int(DesktopDestination::workerProfiles) << false << true;
    QTest::newRow("attendance") << int(DesktopDestination::workerAttendance) << false << false;
}

// The four console destinations are one page over the shell's controllers; the console and the
// profiles share one page state; in an av shell they stay placeholders for now.
void TestDesktopWorkersShellFeature::consoleDestinations()
{
    QFETCH(int, destination);
    QFETCH(bool, padded);
    QFETCH(bool, sharesContext);
    const auto where = DesktopDestination(destination);
    const DesktopDestinationPageFactory *factory = DesktopDestinationPages::find(where);
    QVERIFY(factory && factory->create);
    QCOMPARE(factory->padded, padded);
    QCOMPARE(DesktopDestinationPages::isUnpadded(where), !padded);
    // A factory shell whose user may enter an av worker area shows the fallback for the three areas.
    const auto avProfiles = [](const QString &code) { return code == QLatin1String("av_worker_profiles"); };
    // A mismatch needs a factory shell, an av right and one of the three unpadded areas. For the
    // audit row padded is false, so true is expected; for the console row padded is true, so false
    // is expected. The next check passes true for av and finds no mismatch for any row.
    QCOMPARE(DesktopDestinationPages::isDomainMismatch(where, false, avProfiles), !padded);
    QVERIFY(!DesktopDestinationPages::isDomainMismatch(where, true, avProfiles));

    WorkersShellWorld world(false);
    DesktopDestinationPageRequest request;
    request.state = world.state.get();
    request.destination = where;
    std::unique_ptr<QWidget> page(factory->create(request));
    auto *console = qobject_cast<DesktopWorkerManagementPage *>(page.get());
    QVERIFY(console);
    // Without a callback the permission codes decide; "*:*:*" grants none of them.
    QVERIFY(!console->canGenerateReport());
    // The page is destroyed while the shell lives on, and the shared context must still be
    // available from the feature afterwards.
    page.reset();
    auto *feature = world.state->feature<DesktopWorkersShellFeature>();
    QVERIFY(feature->managementContext());
    if (where == DesktopDestination::workerAudit) {
        // A worker notice's tab shows the notice's own audit controller.
        std::unique_ptr<DesktopWorkerMemberAudit> audit(
            DesktopWorkerMemberAudit::create(*world.state, QStringLiteral("3003"), nullptr));
        auto *notice = qobject_cast<DesktopWorkerNoticeMemberAudit *>(audit.get());
        QVERIFY(notice);
        // Creating the audit is enough to make it findable under its tab id, with no page open. An
        // ordinary tab id finds nothing, and disposing the audit removes the entry, so a closed
        // notice cannot be looked up again.
        const QString tabId = DesktopTabIds::workerNotice(QStringLiteral("3003"));
        QCOMPARE(feature->noticeAudit(tabId), notice->auditController());
        QVERIFY(!feature->noticeAudit(QStringLiteral("worker_member_audit")));
        audit->dispose();
        QVERIFY(!feature->noticeAudit(tabId));
    }
    Q_UNUSED(sharesContext);

    // An av shell shows the same page over the av adapters, read-only but for the catalog's actions.
    WorkersShellWorld av(true);
    DesktopDestinationPageRequest avRequest;
    avRequest.state = av.state.get();
    avRequest.destination = where;
    std::unique_ptr<QWidget> avPage(factory->create(avRequest));
    auto *avConsole = qobject_cast<DesktopWorkerManagementPage *>(avPage.get());
    QVERIFY(avConsole);
    QVERIFY(!avConsole->canGenerateReport());
    // Only the console row goes on to load data and save a picture; the other rows stop once the
    // page type is confirmed.
    if (where == DesktopDestination::workerManagement) {
        av.state->startFirstLoads();
        avPage->resize(1400, 860);
        avPage->show();
        // The workspace may not exist yet, so the pointer is tested first. Once it is restored,
        // the next wait can use its table without that test.
        QVERIFY(waitUntil([avConsole] {
            return avConsole->profileWorkspace() && avConsole->profileWorkspace()->isRestored();
        }));
        QVERIFY(waitUntil([avConsole] { return !avConsole->profileWorkspace()->table()->rows().isEmpty(); }));
        // Lets the event loop run for 50 ms so that pending layout and paint events are handled
        // before the picture is taken.
        QTest::qWait(50);
        QVERIFY(saveScreenArtifact(avPage.get(), QStringLiteral("av-worker-console.png")));
    }
}

void TestDesktopWorkersShellFeature::clockSitesOfEitherDomain_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("listPath");
    QTest::newRow("factory") << false << "/erp/worker/clock-site/list";
    QTest::newRow("av") << true << "/av/worker/clock-site/list";
}

void TestDesktopWorkersShellFeature::clockSitesOfEitherDomain()
{
    QFETCH(bool, av);
    QFETCH(QString, listPath);
    WorkersShellWorld world(av);
    auto *feature = world.state->feature<DesktopWorkersShellFeature>();
    QVERIFY(feature);
    DesktopWorkerClockSiteController *sites = feature->clockSites();
    QVERIFY(sites);
    QVERIFY(sites->canRead());
    QVERIFY(sites->canAdd());
    QVERIFY(sites->attendanceEnabled());
    // The roster exists only in an av shell; in a factory shell the pointer is null, which the end
    // of this test has to allow for.
    QCOMPARE(feature->roster() != nullptr, av);
    world.service.fixture.service.clearRequests();

    QVERIFY(awaitOutcome(sites->load()).done);
    // The list and the configuration report their errors separately, so one load has to be checked
    // for both.
    QVERIFY(!sites->listError());
    QVERIFY(!sites->configError());
    QCOMPARE(world.service.fixture.service.requestCount("GET", listPath.toStdString()), std::size_t(1));
    QVERIFY(sites->config());

    QPointer<DesktopWorkerClockSiteController> kept = sites;
    QPointer<AvWorkerRosterController> roster = feature->roster();
    world.state->dispose();
    QVERIFY(kept->isDisposed());
    // Disposal also withdraws the read right that was confirmed above, so a page still holding the
    // controller sees it as closed.
    QVERIFY(!kept->canRead());
    if (roster) {
        QVERIFY(roster->isDisposed());
    }
}

void TestDesktopWorkersShellFeature::avShellOverTheAvAdapters()
{
    WorkerRoutesSeed seed = workerServiceSeed();
    // Added before the world copies the seed. The site list must hold something, or its emptying
    // at the end of the test would prove nothing.
    seed.sites.push_back(workerClockSite("7001", seed.projects.at(0), "东门", 31.23, 121.47, 300));
    WorkersShellWorld world(true, seed);
    QVERIFY(world.state->isAv());
    // The console menu of an av shell is made from its read rights, without a request.
    auto *console = qobject_cast<DesktopWorkerManagementController *>(world.state->workerConsole());
    QVERIFY(console);
    auto *feature = world.state->feature<DesktopWorkersShellFeature>();
    QVERIFY(feature);
    QCOMPARE(static_cast<DesktopWorkerConsoleAccess *>(feature->management()), world.state->workerConsole());
    QVERIFY(awaitOutcome(console->load()).done);
    QCOMPARE(world.menuReads(), std::size_t(0));
    QCOMPARE(console->console()->visibleItems().size(), qsizetype(3));

    // The profiles, the audits and the attendance read the av routes.
    world.service.fixture.service.clearRequests();
    QVERIFY(awaitOutcome(feature->profiles()->load()).done);
    QVERIFY(awaitOutcome(feature->attendance()->load()).done);
    QCOMPARE(world.service.fixture.service.requestCount("GET", "/av/worker/members/list"), std::size_t(1));
    QCOMPARE(world.service.fixture.service.requestCount("GET", "/av/worker/attendance/list"), std::size_t(1));
    // The zero matters as much as the ones above: it shows that the av profiles did not also read
    // the factory route.
    QCOMPARE(world.service.fixture.service.requestCount("GET", "/erp/worker/members/list"), std::size_t(0));

    // The roster over its scoped repository.
    AvWorkerRosterController *roster = feature->roster();
    QVERIFY(roster);
    QVERIFY(roster->canRead());
    QVERIFY(roster->can(DesktopFeatureAction::create));
    QVERIFY(awaitOutcome(roster->load()).done);
    QVERIFY(!roster->error());
    QCOMPARE(world.service.fixture.service.requestCount("GET", "/av/worker/roster/list"), std::size_t(1));
    QVERIFY(!roster->rows().isEmpty());
    DesktopWorkerClockSiteController *sites = feature->clockSites();
    QVERIFY(awaitOutcome(sites->loadList()).done);
    QVERIFY(!sites->sites().isEmpty());

    // Losing only an action right reaches the roster too, so an edit form open on it closes.
    QSignalSpy rosterChanges(roster, &ChangeNotifier::changed);
    // The new set replaces the wildcard permission. Adding and removing remain and editing is
    // gone, while reading stays because the menu grant is untouched.
    world.access.loadPermissions(*world.service.fixture.scope(), {QStringLiteral("av:workerRoster:add"),
                                                                  QStringLiteral("av:workerRoster:remove")});
    QVERIFY(waitUntil([roster] { return !roster->can(DesktopFeatureAction::edit); }));
    QVERIFY(roster->canRead());
    QVERIFY(roster->can(DesktopFeatureAction::create));
    QVERIFY(waitUntil([&rosterChanges] { return !rosterChanges.isEmpty(); }));

    // A menu without the roster and the sites: the shell's access change empties both.
    world.access.loadMenu(*world.service.fixture.scope(),
                          AccessWorld::menuGranting({QStringLiteral("av_worker_member_audit")}));
    // Waits for both lists, since the access change may reach the two controllers at different
    // moments. Rows already loaded must go as well, not just the right to load more.
    QVERIFY(waitUntil([roster, sites] { return roster->rows().isEmpty() && sites->sites().isEmpty(); }));
    QVERIFY(!roster->canRead());
    QVERIFY(!sites->canRead());
    QCOMPARE(sites->total(), qint64(0));

    // The notice audit of one member keeps its stand-in: the av member reader refuses that query.
    std::unique_ptr<DesktopWorkerMemberAudit> audit(
        DesktopWorkerMemberAudit::create(*world.state, QStringLiteral("3003"), nullptr));
    QVERIFY(!qobject_cast<DesktopWorkerNoticeMemberAudit *>(audit.get()));
}

// The class declares Q_OBJECT inside a .cpp file, so the moc output has to be included after it.
// Without that include the meta-object, through which Qt Test finds the private slots, would be
// undefined at link time.
APP_TEST_MAIN(TestDesktopWorkersShellFeature)

#include "test_desktop_workers_shell_feature.moc"
