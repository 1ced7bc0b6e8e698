/*
 * Shows each approval task page in a window over a local HTTP service with seeded workflow data,
 * and saves a picture of it. A ScreenWorld holds the service, the session, the inbox controller
 * and the window. Each test builds one, creates a page over its inbox, calls show, checks what the
 * page holds and calls save. The order matters: show puts the page into the window and waits for
 * its tab to load, and save pictures whatever the window holds at that time.
 */
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_history_tasks_page.h"
#include "features/approvals/pages/desktop_initiated_tasks_page.h"
#include "features/approvals/pages/desktop_waiting_tasks_page.h"
#include "kit/forms/desktop_button.h"

#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString screenshotWaitTab = QStringLiteral("wait");
const QString screenshotDoneTab = QStringLiteral("done");
const QString screenshotMineTab = QStringLiteral("mine");

// The inbox over the local workflow routes and a window of a common desktop size.
struct ScreenWorld
{
    // Uses the sample data unless a test passes its own seed. The repository below is built from
    // the fixture's scope, so it has to come after the sign-in.
    explicit ScreenWorld(WorkflowSeed seed = sampleWorkflowSeed())
        : fixture(LocalService::Protocol::Http)
    {
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn();
        auto repository =
            std::make_shared<const TodoRepository>(TodoApi::of(*fixture.client, fixture.scope()));
        inbox = std::make_unique<DesktopApprovalInboxController>(new TodoController(repository));
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(1280, 860);
    }
    // The window goes first and takes its pages along while the inbox they point to is still
    // alive.
    ~ScreenWorld() { window.reset(); }

    // Adding the page to the layout makes it a child of the window, which deletes it later; that
    // is why the tests create pages with new and do not delete them. False means the tab was not
    // loaded and idle in time.
    bool show(QWidget *page, const QString &tab)
    {
        window->layout()->addWidget(page);
        window->show();
        const bool loaded = waitUntil([this, tab] {
            // The waiting page's own paged list counts once it is taken over and idle.
            return (tab == screenshotWaitTab ? inbox->isWaitingPaged() : inbox->isLoaded(tab)) &&
                   !inbox->isLoadingOf(tab);
        });
        // Late reads (an own application's approvers) settle first.
        QTest::qWait(300);
        // Objects passed to deleteLater go now, so replaced widgets do not linger into the checks
        // and the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loaded;
    }
    bool save(const QString &name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Gives layout and painting time to follow the deletions above.
        QTest::qWait(50);
        return saveScreenArtifact(window.get(), name + QStringLiteral(".png"));
    }

    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DesktopApprovalInboxController> inbox;
    std::unique_ptr<QWidget> window;
};

// Answers the page's request for applicants at once with two fixed users, so no picker has to be
// operated. Both arguments are ignored.
QCoro::Task<std::optional<QList<SelectableUser>>> twoApplicants(QWidget *, QList<SelectableUser>)
{
    SelectableUser zhang;
    zhang.userId = QStringLiteral("2");
    zhang.nickName = QStringLiteral("张伟");
    SelectableUser li;
    li.userId = QStringLiteral("3");
    li.nickName = QStringLiteral("李娜");
    co_return QList<SelectableUser>{zhang, li};
}

} // namespace

// The three task pages as users meet them, for a look before a change lands.
class TestApprovalPagesScreenshot final : public QObject
{
    Q_OBJECT

private slots:
    void waitingCards();
    void waitingEmpty();
    void initiated();
    void finishedWithApplicants();
};

void TestApprovalPagesScreenshot::waitingCards()
{
    ScreenWorld world;
    QVERIFY(world.signedIn);
    auto *page = new DesktopWaitingTasksPage(world.inbox.get(), {});
    QVERIFY(world.show(page, screenshotWaitTab));
    QVERIFY(!page->cards().isEmpty());
    QVERIFY(world.save(QStringLiteral("approval-waiting-cards")));
}

void TestApprovalPagesScreenshot::waitingEmpty()
{
    // The braces are needed: with round brackets this line would declare a function instead of a
    // world. The empty seed leaves the page without tasks.
    ScreenWorld world{WorkflowSeed()};
    QVERIFY(world.signedIn);
    auto *page = new DesktopWaitingTasksPage(world.inbox.get(), {});
    QVERIFY(world.show(page, screenshotWaitTab));
    QVERIFY(page->cards().isEmpty());
    QVERIFY(world.save(QStringLiteral("approval-waiting-empty")));
}

void TestApprovalPagesScreenshot::initiated()
{
    ScreenWorld world;
    QVERIFY(world.signedIn);
    auto *page = new DesktopInitiatedTasksPage(world.inbox.get(), {});
    QVERIFY(world.show(page, screenshotMineTab));
    QVERIFY(!page->cards().isEmpty());
    QVERIFY(world.save(QStringLiteral("approval-initiated")));
}

void TestApprovalPagesScreenshot::finishedWithApplicants()
{
    ScreenWorld world;
    QVERIFY(world.signedIn);
    auto *page = new DesktopHistoryTasksPage(screenshotDoneTab, world.inbox.get(), {}, &twoApplicants);
    QVERIFY(world.show(page, screenshotDoneTab));
    // The button is found by its object name, so that name must stay the same here and in the
    // page.
    world.window->findChild<DesktopButton *>(QStringLiteral("history-tasks-pick-applicants"))->click();
    // Both conditions count: the two applicants are taken over, and the read of the finished tab
    // is no longer running. Otherwise the picture could catch the list halfway.
    QVERIFY(waitUntil(
        [&] { return page->applicants().size() == 2 && !world.inbox->isLoadingOf(screenshotDoneTab); }));
    QVERIFY(world.save(QStringLiteral("approval-finished-applicants")));
}

APP_TEST_MAIN(TestApprovalPagesScreenshot)
#include "test_approval_pages_screenshot.moc"
