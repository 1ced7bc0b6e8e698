/*
 * Checks the demo's worker data twice over: through the API alone, and through a full shell whose
 * navigation leads to the worker console. The API tests read members, dictionaries and attendance
 * and compare them with what the screens rely on. The shell tests share one course: sign in, load
 * the grants, build the page with its loads held back, call startFirstLoads(), then wait for what
 * the console brings. The order counts, because the navigation depends on the grants and the
 * console's menu has to be read before its entries can be compared.
 */
#include "core/decimal.h"
#include "features/desktop_features.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/pages/desktop_worker_management_audit.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "features/workers/pages/desktop_worker_management_page.h"
#include "features/workers/pages/desktop_worker_management_profiles.h"
#include "features/workers/shell/desktop_worker_notice_member_audit.h"
#include "features/workers/worker_management_api.h"
#include "features/workers/worker_management_report_generation_controller.h"
#include "features/workers/worker_management_repository.h"
#include "kit/table/desktop_data_table.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_sidebar_group.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"
#include "support/demo_tenant_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <QtCore/QDate>
#include <QtCore/QSet>

namespace {

QCoro::Task<void> demoWorkersSignOut()
{
    co_return;
}

// Collects the component of each child under the section whose path is /worker, in menu order. A
// child without one adds an empty string, so it still shows up as a difference in the exact
// comparison; a matching section must have children, as that lookup names no fallback.
QStringList demoWorkerComponents(const Json &routers)
{
    QStringList components;
    for (const Json &section : routers) {
        if (section.value("path", std::string()) == "/worker") {
            for (const Json &entry : section["children"]) {
                components.append(JsonText::toQString(entry.value("component", std::string())));
            }
        }
    }
    return components;
}

} // namespace

// The demo's factory tenant has the worker console: its menu, the sidebar's worker entries, members in
// every status with the one the worker notice names, and a day's attendance ready for a labour report.
class TestDemoWorkers final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void menuAndSidebar();
    void membersInEveryStatus();
    void noticeTabAuditsItsMember();
    void profilesFromTheSidebar_data();
    void profilesFromTheSidebar();
    void dictionaries();
    void attendanceReadyForOneReport();
};

void TestDemoWorkers::menuAndSidebar()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const auto routers = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY(routers.value);
    QCOMPARE(demoWorkerComponents(routers.value->data),
             QStringList({"erp/worker/member-audit", "erp/worker/profile", "erp/worker/attendance",
                          "erp/worker/clock-site"}));

    AccessWorld access(world.fixture.registry);
    // Serves twice: as the menu codes granted and as the expected entry ids in their expected
    // order.
    const QStringList codes{QStringLiteral("worker_member_audit"), QStringLiteral("worker_profiles"),
                            QStringLiteral("worker_attendance"), QStringLiteral("worker_clock_sites")};
    access.loadAll(*world.fixture.scope(), {QStringLiteral("*:*:*")}, {}, AccessWorld::menuGranting(codes));
    DesktopRouter router;
    DesktopShellServices services;
    services.client = world.fixture.client.get();
    // Holds the loads back until startFirstLoads() below, so the console can be looked up before
    // its menu is read.
    services.startLoads = false;
    DesktopShellPage page(
        DesktopMainScreenArguments{&router, &demoWorkersSignOut, nullptr, *world.fixture.scope()}, services);
    page.resize(1440, 900);
    page.show();
    DesktopShellState &state = *page.state();
    auto *console = qobject_cast<DesktopWorkerManagementController *>(state.workerConsole());
    QVERIFY(console);
    state.startFirstLoads();
    // The entries mean nothing until the menu has reached the content status; reading them earlier
    // could find an empty list.
    QVERIFY(
        waitUntil([console] { return console->console()->menuState().status == AppLoadStatus::content; }));
    QStringList titles;
    for (const DesktopWorkerManagementEntry &entry : console->entries()) {
        titles.append(entry.title);
    }
    // Clock sites have a navigation code but no console entry, so three titles here stand beside
    // four codes below.
    QCOMPARE(titles, QStringList({"工人进场审核", "工人档案", "工人打卡记录"}));
    QStringList entries;
    for (const DesktopNavigationSection &section : state.navigation()->sections()) {
        if (section.title == QStringLiteral("工人端管理")) {
            for (const DesktopNavigationEntry &entry : section.entries) {
                entries.append(entry.id());
            }
        }
    }
    QCOMPARE(entries, codes);
    // The sidebar's worker group opens on the console's entries.
    QVERIFY(waitUntil([&page] {
        return page.findChild<DesktopShellSidebarGroup *>(
                   QStringLiteral("desktop-sidebar-group-工人端管理")) != nullptr;
    }));
    // The click unfolds the group. One of its items is waited for, and the loop after it then
    // expects the others without a further wait.
    page.findChild<DesktopShellSidebarGroup *>(QStringLiteral("desktop-sidebar-group-工人端管理"))->click();
    QVERIFY(waitUntil([&page] {
        return page.findChild<QWidget *>(QStringLiteral("desktop-sidebar-item-worker_attendance")) != nullptr;
    }));
    for (const QString &code : codes) {
        QVERIFY(page.findChild<QWidget *>(QStringLiteral("desktop-sidebar-item-") + code));
    }
    // Lets the event loop run a little so that pending layout and paint events are handled before
    // the picture is taken.
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&page, QStringLiteral("demo-worker-sidebar.png")));
}

void TestDemoWorkers::membersInEveryStatus()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    const WorkerManagementApi api(world.operations());
    WorkerManagementMemberQuery query;
    query.pageSize = 50;
    const auto page = awaitOutcome(api.getMemberPage(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QSet<QString> statuses;
    for (const WorkerManagementMember &member : page.value->rows) {
        statuses.insert(member.auditStatus);
    }
    QCOMPARE(statuses, QSet<QString>({"pending", "approved", "rejected", "left", "blacklisted"}));
    // With the total equal to the rows received, nobody is left on a second page, and the statuses
    // gathered above cover the whole tenant.
    QCOMPARE(page.value->total, qint64(page.value->rows.size()));

    // The member the demo's worker notice names is pending and found by the notice's audit.
    DesktopWorkerNoticeMemberAudit audit(std::make_shared<WorkerManagementRepository>(api),
                                         QStringLiteral("3021"));
    QVERIFY(awaitOutcome(audit.load()).done);
    QVERIFY(audit.hasMember(QStringLiteral("3021")));
    const auto members = audit.auditController()->members();
    QCOMPARE(members.size(), 1);
    QCOMPARE(members.front().workerName, QStringLiteral("刘强"));
    QCOMPARE(members.front().auditStatus, QStringLiteral("pending"));
    // load() is the one call made, so it has to bring the options of the audit form as well as the
    // member.
    QVERIFY(audit.auditController()->options());
    audit.dispose();
}

// The worker notice's "去审核" opens the entry audit tab on its own member: the page shows that one
// application, and an auditor opens it as the form.
void TestDemoWorkers::noticeTabAuditsItsMember()
{
    DemoTenantWorld world(false);
    QVERIFY(world.signedIn);
    AccessWorld access(world.fixture.registry);
    const QStringList codes{QStringLiteral("worker_member_audit"), QStringLiteral("worker_profiles"),
                            QStringLiteral("worker_attendance"), QStringLiteral("worker_clock_sites")};
    // Grants the audit right alone and not the wildcard, which shows that this right is enough to
    // get the form.
    access.loadAll(*world.fixture.scope(), {QStringLiteral("erp:workerMember:audit")}, {},
                   AccessWorld::menuGranting(codes));
    DesktopRouter router;
    DesktopShellServices services;
    services.client = world.fixture.client.get();
    services.startLoads = false;
    DesktopShellPage page(
        DesktopMainScreenArguments{&router, &demoWorkersSignOut, nullptr, *world.fixture.scope()}, services);
    page.resize(1440, 900);
    page.show();
    DesktopShellState &state = *page.state();
    state.startFirstLoads();
    // Created and loaded before the tab opens. The tab's id is built from the same member id,
    // 3021, so both speak of one member.
    DesktopWorkerMemberAudit *audit = DesktopWorkerMemberAudit::create(state, QStringLiteral("3021"), &page);
    QVERIFY(awaitOutcome(audit->load()).done);
    QVERIFY(audit->hasMember(QStringLiteral("3021")));
    state.openNavigationEntry(DesktopNavigationEntry(DesktopTabIds::workerNotice(QStringLiteral("3021")),
                                                     QStringLiteral("工人进场审核"),
                                                     DesktopDestination::workerAudit),
                              false);
    DesktopWorkerManagementPage *console = nullptr;
    // console is captured by reference and set anew on each poll, because the page, its audit
    // workspace and the restored state come one after another.
    QVERIFY(waitUntil([&] {
        console = page.findChild<DesktopWorkerManagementPage *>();
        return console && console->auditWorkspace() && console->auditWorkspace()->isRestored();
    }));
    DesktopWorkerAuditWorkspace *workspace = console->auditWorkspace();
    // The demo has members in five statuses, so a single row proves that the list is narrowed to
    // the notice's member.
    QCOMPARE(workspace->table()->rows().size(), 1);
    QCOMPARE(workspace->table()->rows().front().id, QStringLiteral("3021"));
    // No filters for the one member.
    QVERIFY(!page.findChild<QWidget *>(QStringLiteral("desktop-worker-audit-name-filter")));
    workspace->openMember(QStringLiteral("3021"));
    // A visible dialog may still be loading its content, so the wait ends at the form itself.
    QVERIFY(waitUntil([&page] {
        auto *dialog = page.findChild<DesktopWorkerAuditDialog *>();
        return dialog && dialog->isVisible() && dialog->showsForm();
    }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&page, QStringLiteral("demo-worker-notice-audit.png")));
    audit->dispose();
}

// The menu code differs between the tenants, and each row names its own picture so that the second
// run does not replace the first one's.
void TestDemoWorkers::profilesFromTheSidebar_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("file");
    QTest::newRow("factory") << false << "worker_profiles"
                             << "demo-worker-profiles.png";
    QTest::newRow("av") << true << "av_worker_profiles"
                        << "demo-av-worker-profiles.png";
}

// The sidebar's 工人档案 opens the console on its profiles over the demo's members, in either tenant.
void TestDemoWorkers::profilesFromTheSidebar()
{
    QFETCH(bool, av);
    QFETCH(QString, code);
    QFETCH(QString, file);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    AccessWorld access(world.fixture.registry);
    access.loadAll(*world.fixture.scope(), {QStringLiteral("*:*:*")}, {}, AccessWorld::menuGranting({code}));
    DesktopRouter router;
    DesktopShellServices services;
    services.client = world.fixture.client.get();
    services.startLoads = false;
    DesktopShellPage page(
        DesktopMainScreenArguments{&router, &demoWorkersSignOut, nullptr, *world.fixture.scope()}, services);
    page.resize(1440, 900);
    page.show();
    DesktopShellState &state = *page.state();
    state.startFirstLoads();
    std::optional<DesktopNavigationEntry> entry;
    // The search is repeated until it succeeds, since the entry may appear only once the first
    // loads have brought the console's menu.
    QVERIFY(waitUntil([&] {
        for (const DesktopNavigationSection &section : state.navigation()->sections()) {
            for (const DesktopNavigationEntry &candidate : section.entries) {
                if (candidate.id() == code) {
                    entry = candidate;
                }
            }
        }
        return entry.has_value();
    }));
    state.openNavigationEntry(*entry);
    DesktopWorkerManagementPage *console = nullptr;
    // A restored workspace can still be without rows, so both are asked for before the picture is
    // taken.
    QVERIFY(waitUntil([&] {
        console = page.findChild<DesktopWorkerManagementPage *>();
        return console && console->profileWorkspace() && console->profileWorkspace()->isRestored() &&
               !console->profileWorkspace()->table()->rows().isEmpty();
    }));
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&page, file));
}

void TestDemoWorkers::dictionaries()
{
    DemoTenantWorld world(false);
    const WorkerManagementApi api(world.operations());
    for (const char *type :
         {"erp_price_work_type", "erp_employment_type", "erp_skill_level", "erp_report_scene_type"}) {
        const auto options = awaitOutcome(api.getDictOptions(QString::fromLatin1(type)));
        QVERIFY2(options.value, type);
        QVERIFY2(options.value->size() >= 2, type);
    }
}

// Follows the ready records into a report preview: select, validate, collect the ids, preview, and
// compare the sums.
void TestDemoWorkers::attendanceReadyForOneReport()
{
    DemoTenantWorld world(false);
    const WorkerManagementApi api(world.operations());
    WorkerManagementAttendanceQuery query;
    query.pageSize = 50;
    query.reportStatus = QStringLiteral("ready");
    const auto page = awaitOutcome(api.getAttendancePage(query));
    QVERIFY2(page.value, qPrintable(failureMessage(page.error)));
    QCOMPARE(page.value->rows.size(), 3);
    // Worked out from today's date, as the demo's attendance moves with the calendar; a fixed date
    // would fail the next day.
    const QString yesterday = QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(page.value->rows.front().workDate, std::optional<QString>(yesterday));
    // validateSelection() returns an objection or nothing; nullopt means the three rows may share
    // one report.
    QCOMPARE(WorkerManagementReportGenerationController::validateSelection(page.value->rows), std::nullopt);

    QStringList ids;
    for (const WorkerManagementAttendance &record : page.value->rows) {
        ids.append(record.attendanceId);
    }
    const auto preview = awaitOutcome(api.previewLaborReport(WorkerManagementLaborReportPreviewRequest(ids)));
    QVERIFY2(preview.value, qPrintable(failureMessage(preview.error)));
    QCOMPARE(preview.value->items.size(), 3);
    // The rows' amounts add up to the report's total.
    Decimal sum;
    // Adds the amounts as Decimal and counts an absent one as 0: 100.10, none and 200.20 give
    // 300.30, with no rounding of binary doubles to upset the equality.
    for (const WorkerManagementLaborReportItem &item : preview.value->items) {
        sum += Decimal::fromText(item.salaryAmount.value_or(QStringLiteral("0")));
    }
    QCOMPARE(sum, Decimal::fromText(preview.value->totalSalaryAmount.value_or(QString())));
    // One report belongs to one project, so the preview's project name can be compared with that
    // of any selected row; the first is used.
    QCOMPARE(preview.value->projectNameSnapshot, page.value->rows.front().projectNameSnapshot);
}

APP_TEST_MAIN(TestDemoWorkers)

#include "test_demo_workers.moc"
