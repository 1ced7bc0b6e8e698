/*
 * Follows one menu entry of the av demo tenant from the navigation to an open form. The access
 * grants are loaded before the shell is built, the shell gets the demo world's client, and the
 * entry opened on its state leads to the roster page. From there the test waits on state rather
 * than on time: first the page, then its rows and options, then the form's project options. The
 * dialog is closed and gone before the locals are destroyed.
 */
#include "features/desktop_features.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/pages/desktop_av_worker_roster_form.h"
#include "features/workers/pages/desktop_av_worker_roster_page.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/table/desktop_data_table.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"
#include "support/demo_tenant_world.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QSet>
#include <QtTest/QtTest>

namespace {

// The shell wants a sign-out task; this one ends at once and leaves the session alone.
QCoro::Task<void> demoRosterSignOut()
{
    co_return;
}

} // namespace

// The demo's av tenant in a real main screen: the "工人预录" entry opens the roster page over the demo's
// registrations, and its form reads one of them.
class TestDemoWorkerRosterPage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { registerDesktopFeatures(); }
    void rosterPageInTheAvShell();
};

void TestDemoWorkerRosterPage::rosterPageInTheAvShell()
{
    DemoTenantWorld world(true);
    QVERIFY(world.signedIn);
    AccessWorld access(world.fixture.registry);
    const QString code = QStringLiteral("av_worker_pre_register");
    access.loadAll(*world.fixture.scope(), {QStringLiteral("*:*:*")}, {}, AccessWorld::menuGranting({code}));
    DesktopRouter router;
    DesktopShellServices services;
    services.client = world.fixture.client.get();
    services.startLoads = false;
    DesktopShellPage shell(
        DesktopMainScreenArguments{&router, &demoRosterSignOut, nullptr, *world.fixture.scope()}, services);
    shell.resize(1440, 900);
    shell.show();
    DesktopShellState &state = *shell.state();
    // The optional stays empty when no section holds the code, which the check after the loops
    // turns into a failure instead of dereferencing nothing.
    std::optional<DesktopNavigationEntry> entry;
    for (const DesktopNavigationSection &section : state.navigation()->sections()) {
        for (const DesktopNavigationEntry &candidate : section.entries) {
            if (candidate.id() == code) {
                QCOMPARE(section.title, QStringLiteral("工人端管理"));
                entry = candidate;
            }
        }
    }
    QVERIFY(entry);
    state.openNavigationEntry(*entry);
    QVERIFY(waitUntil([&shell] { return shell.findChild<DesktopAvWorkerRosterPage *>() != nullptr; }));
    auto *page = shell.findChild<DesktopAvWorkerRosterPage *>();
    // Not loading is also true of a roster that has yet to begin, so the wait asks for rows and
    // employment types as well.
    QVERIFY(waitUntil([page] {
        return page->isRestored() && !page->roster()->isLoading() && !page->roster()->rows().isEmpty() &&
               !page->roster()->employmentTypes().isEmpty();
    }));
    QVERIFY(!page->roster()->error());
    // Counts distinct statuses, not rows: two pending and one left would give 2.
    QSet<QString> states;
    for (const AvWorkerRoster &row : page->roster()->rows()) {
        states.insert(row.status());
    }
    QVERIFY(states.size() >= 4);
    QTest::qWait(50);
    QVERIFY(saveScreenArtifact(&shell, QStringLiteral("demo-av-worker-roster.png")));

    page->openForm(page->roster()->rows().first(), false);
    // The list is tested before first(), and a dialog with other content casts to null, so the
    // wait goes on until the right form shows its fields and has projects.
    QVERIFY(waitUntil([page] {
        const QList<DesktopModalRoute *> open = page->openDialogs();
        auto *form =
            open.isEmpty() ? nullptr : qobject_cast<DesktopAvWorkerRosterForm *>(open.first()->content());
        return form && form->frame()->isShowingForm() && !form->projectOptions().isEmpty();
    }));
    page->openDialogs().first()->close();
    QVERIFY(waitUntil([page] { return page->openDialogs().isEmpty(); }));
}

APP_TEST_MAIN(TestDemoWorkerRosterPage)

#include "test_demo_worker_roster_page.moc"
