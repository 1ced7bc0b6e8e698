/*
 * Runs the clock-in site controller, page and dialog and the av repositories against the demo
 * tenants' data. One helper builds the site controller from plain API objects for the factory
 * tenant or from the av adapters for the other, so a single data-driven test can hold both to the
 * same expectations. That test loads, checks the lists, shows the page, submits untouched forms
 * and ends with a real change, in that order, because the counts and names are compared before
 * anything is saved. The two av tests build their own repositories and read the roster and the
 * console.
 */
#include "features/workers/av_worker_repositories.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/desktop_worker_clock_site_controller.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/pages/desktop_worker_clock_site_dialog.h"
#include "features/workers/pages/desktop_worker_clock_site_page.h"
#include "features/workers/pages/desktop_worker_clock_site_settings_section.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_switch.h"
#include "kit/table/desktop_data_table.h"

#include "support/demo_tenant_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <QtCore/QSet>

namespace {

// Answers true wherever a condition callback is asked for, so no such condition can turn a read or
// save of these tests away.
const auto demoSitesHold = [] { return true; };

// Leaves av null for the factory tenant and fills it for the av tenant. The caller keeps that
// object, so the repositories behind the returned controller stay alive as long as the caller's
// variable does.
std::unique_ptr<DesktopWorkerClockSiteController>
demoSiteController(DemoTenantWorld &world, std::unique_ptr<AvWorkerAttendanceRepositories> &av)
{
    if (!world.av) {
        const WorkerManagementApi api(world.operations());
        // The lambda copies api, because the controller goes on calling it after this function's
        // local is gone.
        return std::make_unique<DesktopWorkerClockSiteController>(
            demoSitesHold, demoSitesHold, demoSitesHold, demoSitesHold,
            [api](QString keyword, int page) { return api.getProjectOptions(keyword, page); },
            std::make_shared<const DesktopWorkerClockSiteRepository>(
                DesktopWorkerClockSiteApi(world.operations())));
    }
    av = std::make_unique<AvWorkerAttendanceRepositories>(
        demoSitesHold, demoSitesHold, demoSitesHold, demoSitesHold, demoSitesHold, demoSitesHold,
        *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
    const std::shared_ptr<const WorkerManagementRepository> projects = av->siteProjects();
    return std::make_unique<DesktopWorkerClockSiteController>(
        demoSitesHold, demoSitesHold, demoSitesHold, demoSitesHold,
        [projects](QString keyword, int page) { return projects->getProjectOptions(keyword, page); },
        av->sites());
}

} // namespace

// The demo's clock-in sites and worker-app settings in both tenants, and the av tenant's roster and
// read-only console over the av adapters.
class TestDemoWorkerSites final : public QObject
{
    Q_OBJECT

private slots:
    void sitesAndSettings_data();
    void sitesAndSettings();
    void avRosterInEveryState();
    void avConsoleReads();
};

// The factoryName column is never fetched by name; QTEST reads it for the current row and compares
// it with the actual value.
void TestDemoWorkerSites::sitesAndSettings_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("factoryName");
    QTest::newRow("factory") << false << "演示制造有限公司";
    QTest::newRow("av") << true << "演示安装工程有限公司";
}

void TestDemoWorkerSites::sitesAndSettings()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // Declared before the controller and therefore destroyed after it, since the av controller
    // works over these repositories.
    std::unique_ptr<AvWorkerAttendanceRepositories> adapters;
    const auto controller = demoSiteController(world, adapters);
    QVERIFY(awaitOutcome(controller->load()).done);
    // A finished load may still have failed: done speaks for the task, the two error getters for
    // what it read.
    QVERIFY(!controller->configError());
    QVERIFY(!controller->listError());
    QTEST(controller->config()->factoryName, "factoryName");
    QVERIFY(controller->config()->enabled);
    QCOMPARE(controller->total(), qint64(4));
    QSet<QString> projects;
    QSet<QString> statuses;
    for (const DesktopWorkerClockSite &site : controller->sites()) {
        // validate() returns a message or nothing, so the empty optional means the site has no
        // complaint.
        QCOMPARE(site.validate(), std::optional<QString>());
        projects.insert(site.projectId);
        statuses.insert(site.status);
    }
    // Sets drop repeats: four sites collapse to two projects, and both status values must occur
    // among them.
    QCOMPARE(projects.size(), qsizetype(2));
    QCOMPARE(statuses, (QSet<QString>{QStringLiteral("0"), QStringLiteral("1")}));
    // The project select finds the names of the sites' projects.
    QVERIFY(awaitOutcome(controller->loadProjects(QString(), 1)).done);
    // Looks up by id, so a project that a site refers to but the select's first page lacks fails
    // here with its id printed.
    for (const QString &project : projects) {
        QVERIFY2(controller->projectNames().contains(project), qPrintable(project));
    }
    // The page over the demo: the settings, the sites and their project names.
    {
        // The block ends the page's life before the saves below, so no open page reacts to them;
        // the context is declared first and outlives the page.
        DesktopWorkspaceContextController context;
        DesktopWorkerClockSitePage page(controller.get(), &context);
        page.resize(1280, 960);
        page.show();
        QVERIFY(waitUntil([&page, &controller] {
            return page.isRestored() && !controller->isListLoading() && !controller->isConfigLoading();
        }));
        QCOMPARE(page.table()->rows().size(), qsizetype(4));
        QTEST(page.settings()->factoryName()->value(), "factoryName");
        QVERIFY(page.settings()->enabledSwitch()->value());
        QVERIFY(saveScreenArtifact(&page, av ? QStringLiteral("worker-clock-sites-demo-av.png")
                                             : QStringLiteral("worker-clock-sites-demo.png")));
    }
    // Each site's form saves untouched: the demo's coordinates are sums such as 31.2 + 0.002154, whose
    // doubles carry residues past the six places the form takes.
    const QList<DesktopWorkerClockSite> sites = controller->sites();
    // Walks the list taken above and not the controller's, which a save may replace during the
    // loop.
    for (const DesktopWorkerClockSite &shown : sites) {
        DesktopWorkerClockSiteDialog dialog(
            controller.get(), shown, {}, [] {}, [] {});
        QVERIFY(!dialog.hasChanges());
        dialog.submit();
        // Two kinds of refusal are told apart: localError is the dialog's own and is there right
        // after submit(), while actionError is known once the save has ended.
        QVERIFY2(!dialog.localError(), qPrintable(dialog.localError().value_or(QString())));
        QVERIFY(waitUntil([&controller] { return !controller->isSaving(); }));
        QVERIFY2(!controller->actionError(), qPrintable(controller->actionError().value_or(QString())));
    }
    // A save goes through and is read back.
    DesktopWorkerClockSite site = controller->sites().at(0);
    site.remark = QStringLiteral("演示修改");
    QCOMPARE(awaitOutcome(controller->saveSite(site)).value, std::optional<bool>(true));
    // No load follows in the test, so the new remark must have reached the controller's list by
    // the time saveSite() finishes.
    QCOMPARE(controller->sites().at(0).remark, QStringLiteral("演示修改"));
}

void TestDemoWorkerSites::avRosterInEveryState()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(routers.value);
    // The text of the whole reply is searched, which finds the route at whatever depth the menu
    // nests it.
    QVERIFY(QString::fromStdString(routers.value->data.dump())
                .contains(QStringLiteral("av/worker/pre-register")));
    AvWorkerRosterController controller(
        [](DesktopFeatureAction) { return true; }, [] { return true; },
        AvWorkerRosterRepository::scoped([](DesktopFeatureAction) { return true; }, [] { return true; },
                                         *world.fixture.scope(), *world.fixture.registry,
                                         world.fixture.client.get()));
    AvWorkerRosterQuery query;
    query.pageSize = 50;
    QVERIFY(awaitOutcome(controller.load(query)).done);
    QVERIFY(!controller.error());
    QSet<QString> statuses;
    bool masked = false;
    for (const AvWorkerRoster &roster : controller.rows()) {
        statuses.insert(roster.status());
        // Once true it stays true: one number with an asterisk is enough, and plain numbers after
        // it change nothing.
        masked = masked || roster.idCardNo.contains(QLatin1Char('*'));
    }
    QCOMPARE(statuses,
             (QSet<QString>{QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected"),
                            QStringLiteral("left"), QStringLiteral("blacklisted")}));
    QVERIFY(masked);
    QVERIFY(awaitOutcome(controller.loadOptions()).done);
    QVERIFY(!controller.optionsError());
    QVERIFY(!controller.employmentTypes().isEmpty());
    const auto projects = awaitOutcome(controller.projects(1, {}));
    QVERIFY(projects.value && !projects.value->isEmpty());
    const auto detail = awaitOutcome(controller.readDetail(controller.rows().at(0).memberId()));
    // The outer test says that the read gave a result, the inner one that the result holds a
    // member.
    QVERIFY(detail.value && *detail.value);
}

void TestDemoWorkerSites::avConsoleReads()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    const auto yes = [] { return true; };
    AvWorkerMemberRepositories members(yes, yes, yes, yes, yes, yes, *world.fixture.scope(),
                                       *world.fixture.registry, world.fixture.client.get());
    AvWorkerAttendanceRepositories attendance(yes, yes, yes, yes, yes, yes, *world.fixture.scope(),
                                              *world.fixture.registry, world.fixture.client.get());
    const auto menu = awaitOutcome(members.menu()->getConsoleMenuItems());
    QCOMPARE(menu.value->size(), qsizetype(3));
    WorkerManagementMemberQuery approved;
    approved.auditStatus = QStringLiteral("approved");
    const auto profiles = awaitOutcome(members.profiles()->getMemberPage(approved));
    QVERIFY(profiles.value && !profiles.value->rows.isEmpty());
    const auto audits = awaitOutcome(members.audit()->getMemberPage(WorkerManagementMemberQuery{}));
    // total is compared rather than the row count, since one page may hold fewer rows than match.
    QVERIFY(audits.value && audits.value->total >= 5);
    const auto records =
        awaitOutcome(attendance.attendance()->getAttendancePage(WorkerManagementAttendanceQuery{}));
    QVERIFY(records.value && !records.value->rows.isEmpty());
    const auto skills = awaitOutcome(members.profiles()->getDictOptions(QStringLiteral("erp_skill_level")));
    QVERIFY(skills.value && !skills.value->isEmpty());
}

APP_TEST_MAIN(TestDemoWorkerSites)
#include "test_demo_worker_sites.moc"
