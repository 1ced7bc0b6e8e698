/*
 * Drives the approval workspace widget with real inbox and detail controllers against a local HTTP
 * service, and checks what the window shows and which requests went out. WorkspaceWorld builds
 * service, controllers and window, and hands the workspace its callbacks; these land in
 * ShellDouble, whose coroutines load the selected task's detail or refresh the list over the same
 * service. Tests of the workspace call open() before touching it, then settle() or
 * quickActionEnded() before asserting, because loads and card rebuilds finish in later turns of
 * the event loop. Replaced widgets stay findable until their deferred delete runs, so the helpers
 * flush those events before looking anything up.
 */
#include "core/errors.h"
#include "features/approvals/business/app_business_directory.h"
#include "features/approvals/business/business_detail_provider.h"
#include "features/approvals/desktop/desktop_approval_detail_controller.h"
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_action_dialog.h"
#include "features/approvals/pages/desktop_approval_detail_panel.h"
#include "features/approvals/pages/desktop_approval_task_detail_dialog.h"
#include "features/approvals/pages/desktop_approval_urge_dialog.h"
#include "features/approvals/pages/desktop_approval_workspace.h"
#include "features/approvals/pages/desktop_history_tasks_page.h"
#include "features/approvals/pages/desktop_initiated_tasks_page.h"
#include "features/approvals/pages/desktop_waiting_tasks_page.h"
#include "features/approvals/pages/notice_approval_workspace.h"
#include "features/approvals/todo/repositories/approval_detail_repository.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_text_input.h"

#include "service/fault.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Keys that pick a list in the inbox and a page in the workspace. They are also the first part of
// the keys for remembered detail offsets, as in "wait:" followed by the task id.
const QString waitTab = QStringLiteral("wait");
const QString doneTab = QStringLiteral("done");
const QString copyTab = QStringLiteral("copy");
const QString mineTab = QStringLiteral("mine");

// Project payments as a long presentation, so the detail dialog scrolls.
class WorkspacePaymentProvider final : public BusinessDetailProvider
{
public:
    explicit WorkspacePaymentProvider(TodoApi api)
        : m_api(std::move(api))
    {}
    QCoro::Task<BusinessDetailPresentation> load(QString businessId) const override
    {
        return present(m_api, std::move(businessId));
    }

private:
    // The coroutine is static and takes its arguments by value, so the api and the id live in its
    // own frame. A member coroutine would reach m_api through this after the await, and would need
    // the provider to outlive the load.
    static QCoro::Task<BusinessDetailPresentation> present(TodoApi api, QString businessId)
    {
        // The reply is dropped and the fields below are built locally. Awaiting it still makes the
        // load suspend on a real request, and an error thrown there fails the load.
        co_await api.getProjectPaymentDetail(businessId);
        BusinessDetailPresentation presentation;
        presentation.title = QStringLiteral("项目付款详情");
        presentation.subtitle = QStringLiteral("上海恒信建材有限公司");
        BusinessDetailSectionPresentation section;
        section.title = QStringLiteral("付款信息");
        // Forty rows, from "明细 1" with 100.00 to "明细 40" with 4000.00. detailScrollOffsetPerList
        // waits for a scroll range above 200, so cutting the count down can make it time out.
        for (int index = 1; index <= 40; ++index) {
            BusinessDetailFieldPresentation field;
            field.label = QStringLiteral("明细 %1").arg(index);
            field.value = QStringLiteral("%1.00").arg(index * 100);
            section.fields.append(field);
        }
        presentation.sections = {section};
        co_return presentation;
    }
    TodoApi m_api;
};

// What the shell does for the workspace, over the real inbox and facade.
struct ShellDouble
{
    // Both pointers are borrowed from WorkspaceWorld, which sets them in its constructor and has
    // to outlive any coroutine started here.
    DesktopApprovalInboxController *inbox = nullptr;
    DesktopApprovalDetailController *facade = nullptr;
    // The list completeAction refreshes. inputs() overwrites it on each call, so it follows the
    // key last handed to the workspace.
    QString listKey = QStringLiteral("wait");
    // Loads this task instead of the one asked for, as a later selection would.
    std::optional<DesktopApprovalTask> overtakenBy;
    // Makes selectTask throw after the task is marked but before anything is loaded, so the facade
    // gets no new detail.
    bool failSelect = false;
    int selections = 0;
    // Raised before the refresh begins, so it counts the calls and not the reloads that succeeded.
    int completions = 0;
    int clears = 0;
    // What the window showed once the list had been reloaded.
    std::function<void()> afterReload;
    // The shell marks the task it selects (or none) on the page at once, as it does.
    std::function<void(const std::optional<QString> &taskId)> marked;
};

// Plays the shell's part when a task is chosen: mark it, resolve its detail entry through the
// inbox, then load it into the facade. The task is taken by value because it is used after the
// first suspension, when the caller's copy may be gone.
QCoro::Task<void> selectTask(ShellDouble *shell, DesktopApprovalTask task)
{
    ++shell->selections;
    if (shell->marked) {
        shell->marked(task.id);
    }
    // Thrown inside a coroutine, the error travels in the returned task and surfaces where the
    // workspace awaits it, not at the call.
    if (shell->failSelect) {
        throw StateError(QStringLiteral("选择失败"));
    }
    // With overtakenBy set, a request for 5101 can leave the facade holding 1003, and the returned
    // task still finishes normally. The caller can tell the difference only by comparing the
    // facade's task with its own.
    const DesktopApprovalTask shown = shell->overtakenBy.value_or(task);
    const std::optional<ApprovalDetailEntry> entry = co_await shell->inbox->resolveDetailEntry(shown);
    co_await shell->facade->load(shown, entry);
}

// Refreshes the list before running afterReload, and runs that before control goes back to the
// workspace. A hook therefore sees the reloaded rows together with whatever the workspace had put
// on screen up to then.
QCoro::Task<void> completeAction(ShellDouble *shell)
{
    ++shell->completions;
    co_await shell->inbox->refresh(shell->listKey);
    if (shell->afterReload) {
        shell->afterReload();
    }
}

// Finishes without suspending and answers false, which suits tests where no resubmission takes
// place.
QCoro::Task<bool> noResubmit()
{
    co_return false;
}

QCoro::Task<void> completedAtOnce()
{
    co_return;
}

// Holds one complete setup for a test. Members are destroyed in reverse order of declaration, so
// the fixture with its service and client comes first and outlives the controllers, which in turn
// outlive the window.
struct WorkspaceWorld
{
    // The seed is taken by value so the two payment records can be added whatever the caller
    // passed. They must go in before installWorkflowRoutes, which is given the seed by move.
    explicit WorkspaceWorld(WorkflowSeed seed = sampleWorkflowSeed(),
                            ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
        : fixture(LocalService::Protocol::Http)
    {
        seed.records["/erp/project/payment/5101"] = {{"paymentId", "5101"}};
        seed.records["/erp/project/payment/5102"] = {{"paymentId", "5102"}};
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        // Kept as a flag for the test to verify. A failed QVERIFY returns from the function it
        // stands in, so here it would leave just the constructor and the test body would run on.
        signedIn = fixture.signIn();
        const TodoApi api = TodoApi::of(*fixture.client, fixture.scope());
        inbox = std::make_unique<DesktopApprovalInboxController>(
            new TodoController(std::make_shared<const TodoRepository>(api)));
        AppBusinessDetailProviders providers;
        // Registers the long payment presentation for the project payment type, the kind of
        // business the detail dialog tests open.
        providers.insert(AppBusinessType::projectPayment,
                         std::make_shared<const WorkspacePaymentProvider>(api));
        auto repository = std::make_shared<const ApprovalDetailRepository>(
            api, AppBusinessDirectory::standard().withDetailProviders(providers));
        facade = std::make_unique<DesktopApprovalDetailController>(
            [] { return QStringLiteral("1"); }, new ApprovalDetailController(api, repository), domain);
        shell.inbox = inbox.get();
        shell.facade = facade.get();
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        // Without margins the workspace fills the whole window, so the sizes given to the window
        // are the sizes the pages get.
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(1280, 860);
    }
    // Deletes the workspace along with its window while the shell, facade and inbox that its
    // callbacks point to still exist.
    ~WorkspaceWorld() { window.reset(); }

    // Builds a fresh set of inputs for a list and, as a side effect, points the shell double at
    // that list, so later completions refresh the one on display.
    DesktopApprovalWorkspaceInputs inputs(const QString &key)
    {
        shell.listKey = key;
        DesktopApprovalWorkspaceInputs given;
        given.listKey = key;
        given.inbox = inbox.get();
        given.detail = facade.get();
        // The callbacks capture the address of the shell member. A world must therefore stay where
        // it was built: moving or copying it would leave them aimed at the old object.
        ShellDouble *double_ = &shell;
        given.callbacks.selectTask = [double_](DesktopApprovalTask task) {
            return selectTask(double_, task);
        };
        given.callbacks.completeAction = [double_] { return completeAction(double_); };
        given.callbacks.resubmit = [] { return noResubmit(); };
        // Counts the call and then unmarks the task through the same hook that selectTask uses, so
        // a test that sets marked sees both the selection and its end.
        given.callbacks.clearSelection = [double_] {
            ++double_->clears;
            if (double_->marked) {
                double_->marked(std::nullopt);
            }
        };
        return given;
    }
    // Creates the workspace, which the window owns once the layout has taken it, and shows the
    // list. Call it once per world: a second call would add another workspace beside the first.
    // The result is false if the list did not load in time.
    bool open(const QString &key)
    {
        workspace = new DesktopApprovalWorkspace(inputs(key));
        window->layout()->addWidget(workspace);
        window->show();
        return settle(key);
    }
    // Hands the existing workspace inputs for another list. Loading goes on after the call
    // returns, so follow it with settle() before looking at rows or cards.
    void switchTo(const QString &key) { workspace->setInputs(inputs(key)); }
    // Waits until the list is loaded and idle, then lets the page catch up. The result tells only
    // whether the load finished in time.
    bool settle(const QString &key)
    {
        const bool loaded = waitUntil([this, key] {
            // The waiting page's own paged list counts once it is taken over and idle.
            return (key == waitTab ? inbox->isWaitingPaged() : inbox->isLoaded(key)) &&
                   !inbox->isLoadingOf(key);
        });
        // The inbox can be idle before the page has built its cards, so the event loop runs a
        // little longer. The flush that follows removes widgets replaced in the meantime, which
        // findChild could otherwise return.
        QTest::qWait(50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loaded;
    }
    // Waits for the end of a quick action on the waiting list, including any reload it caused.
    // Calling it right after a click works because the action's task id is already set when
    // click() returns; otherwise the wait could pass before the action began.
    bool quickActionEnded()
    {
        const bool ended =
            waitUntil([this] { return !workspace->quickActionTaskId() && !inbox->isLoadingOf(waitTab); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return ended;
    }
    DesktopApprovalWorkspace *workspaceOf() const { return workspace; }
    // Finds a loaded row by business id and returns a copy, which stays usable after the list
    // reloads. An empty result means the row is not in that list now, which is also how tests
    // check that a task has left.
    std::optional<DesktopApprovalTask> row(const QString &tab, const QString &businessId) const
    {
        for (const DesktopApprovalTask &task : inbox->tasksOf(tab)) {
            if (task.source.businessId == businessId) {
                return task;
            }
        }
        return std::nullopt;
    }
    // Cards are named by task id while tests know the business id, so the lookup goes through the
    // row. Null means that either the row or its card is absent; callers that chain into the card
    // rely on both being there.
    WaitingCard *waitingCard(const QString &businessId) const
    {
        const std::optional<DesktopApprovalTask> task = row(waitTab, businessId);
        return task ? window->findChild<WaitingCard *>(QStringLiteral("waiting-card-") + task->id) : nullptr;
    }
    // Looks up a child of the window by type and, if given, by object name. The lookup itself can
    // delete widgets waiting for deletion, so don't keep pointers to cards or dialogs across a
    // call unless they are known to stay.
    template <typename T>
    T *find(const QString &name = {}) const
    {
        // A closed dialog goes at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<T *>(name);
    }
    // Reads the accessible names of the toasts now in the window. One that has already gone is not
    // listed, so ask while it is still up.
    QStringList toasts() const
    {
        QStringList texts;
        for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            texts.append(toast->accessibleName());
        }
        return texts;
    }
    // Compares the end of the accessible name, so words placed before the message do not matter.
    bool toastShown(const QString &text) const
    {
        const QStringList shown = toasts();
        return std::any_of(shown.cbegin(), shown.cend(),
                           [&text](const QString &toast) { return toast.endsWith(text); });
    }
    // Number of requests the service has seen for a method and path since the world was built.
    // List reads also happen while opening, so tests take a baseline and compare against it.
    std::size_t count(const std::string &method, const std::string &path) const
    {
        return fixture.service.requestCount(method, path);
    }

    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DesktopApprovalInboxController> inbox;
    std::unique_ptr<DesktopApprovalDetailController> facade;
    ShellDouble shell;
    std::unique_ptr<QWidget> window;
    // Owned by the window; null until open() has run.
    DesktopApprovalWorkspace *workspace = nullptr;
};

// True when detail, reject and approve are disabled on every card. An empty page gives false on
// purpose, since all_of accepts an empty range and the check would pass with nothing shown.
bool allCardsDisabled(DesktopWaitingTasksPage *page)
{
    const QList<WaitingCard *> cards = page->cards();
    return !cards.isEmpty() && std::all_of(cards.cbegin(), cards.cend(), [](WaitingCard *card) {
        return !card->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-detail"))->isEnabled() &&
               !card->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-reject"))->isEnabled() &&
               !card->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->isEnabled();
    });
}

} // namespace

// Slots build their own world, so no list, filter or request count carries over from one test or
// data row to the next. A slot ending in _data supplies the rows for the slot it is named after.
class TestApprovalWorkspace final : public QObject
{
    Q_OBJECT

private slots:
    void pagePerListKey();
    void quickApprovalReloadsBeforeItsToast();
    void quickApprovalNotAllowedSendsNothing();
    void quickActionActsOnlyOnItsOwnTask_data();
    void quickActionActsOnlyOnItsOwnTask();
    void quickApprovalRefusedByTheService();
    void quickRejection();
    void quickActionKeepsTheListWhereItWas_data();
    void quickActionKeepsTheListWhereItWas();
    void detailScrollOffsetPerList();
    void urgeAnOwnApplication();
    void editsOnlyWhereRecordsResubmit_data();
    void editsOnlyWhereRecordsResubmit();
    void noticeWorkspaceShowsTheFacade();
};

// Walks through the four lists and checks that each key shows its own kind of page. Done and copy
// share a page class, so they are told apart by listKey() and by their filters.
void TestApprovalWorkspace::pagePerListKey()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(doneTab));
    auto *finished = qobject_cast<DesktopHistoryTasksPage *>(world.workspace->page());
    QVERIFY(finished);
    QCOMPARE(finished->listKey(), doneTab);
    world.find<DesktopTextFilter>(QStringLiteral("history-tasks-keyword"))->setText(QStringLiteral("入库"));
    world.find<DesktopButton>(QStringLiteral("history-tasks-search"))->click();
    QVERIFY(world.settle(doneTab));

    world.switchTo(copyTab);
    QVERIFY(world.settle(copyTab));
    auto *copied = qobject_cast<DesktopHistoryTasksPage *>(world.workspace->page());
    QVERIFY(copied && copied != finished);
    QCOMPARE(copied->listKey(), copyTab);
    QVERIFY(!world.find<QWidget>(QStringLiteral("history-tasks-pick-applicants")));
    // The keyword searched in the done list must not leak into the copy list, although both pages
    // use the same filter name.
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("history-tasks-keyword"))->text(), QString());

    world.switchTo(doneTab);
    QVERIFY(world.settle(doneTab));
    auto *again = qobject_cast<DesktopHistoryTasksPage *>(world.workspace->page());
    QVERIFY(again && again != copied);
    // Back on the done list the keyword is there again, so filters are remembered per list and not
    // lost with the switch.
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("history-tasks-keyword"))->text(),
             QStringLiteral("入库"));

    // The same key keeps its page; another key builds its own.
    world.switchTo(doneTab);
    QCOMPARE(world.workspace->page(), again);
    world.switchTo(mineTab);
    QVERIFY(world.settle(mineTab));
    QVERIFY(qobject_cast<DesktopInitiatedTasksPage *>(world.workspace->page()));
    world.switchTo(waitTab);
    QVERIFY(world.settle(waitTab));
    QVERIFY(qobject_cast<DesktopWaitingTasksPage *>(world.workspace->page()));
}

// Checks the order of a quick approval: cards locked, request sent, list reloaded, toast shown.
// The afterReload hook records the window between the last two steps, which the final state alone
// could not reveal.
void TestApprovalWorkspace::quickApprovalReloadsBeforeItsToast()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    auto *page = qobject_cast<DesktopWaitingTasksPage *>(world.workspace->page());
    QVERIFY(page);
    QStringList toastsAtReload;
    bool reloadedWithoutTask = false;
    world.shell.afterReload = [&] {
        toastsAtReload = world.toasts();
        reloadedWithoutTask = !world.row(waitTab, QStringLiteral("5101"));
    };
    // Holds the reply back for 600 ms, which gives the checks below time to find the cards locked
    // while the approval is under way.
    world.fixture.service.fault("POST", "/workflow/task/completeTask", Fault::delay(600));
    const std::size_t reads = world.count("GET", "/workflow/task/pageByTaskWait");
    world.waitingCard(QStringLiteral("5101"))
        ->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))
        ->click();
    // Read straight after the click, with no turn of the event loop between: the workspace claims
    // the task at once, so a second click finds it busy.
    QCOMPARE(world.workspace->quickActionTaskId(), world.row(waitTab, QStringLiteral("5101"))->id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(allCardsDisabled(page));
    // A title clicked meanwhile opens nothing.
    world.waitingCard(QStringLiteral("1003"))->findChild<DesktopApprovalCardTitle *>()->click();
    QVERIFY(!world.workspace->isOpening());
    QVERIFY(waitUntil([&] { return world.count("POST", "/workflow/task/completeTask") == 1; }));
    QVERIFY(allCardsDisabled(page));
    QVERIFY(!world.find<DesktopApprovalTaskDetailDialog>());

    QVERIFY(world.quickActionEnded());
    QCOMPARE(world.shell.completions, 1);
    QVERIFY(reloadedWithoutTask);
    QVERIFY(world.count("GET", "/workflow/task/pageByTaskWait") > reads);
    // The success message must be absent at reload time and present at the end. Both checks are
    // needed, as either one would also hold if the toast came too early or not at all.
    QVERIFY(!toastsAtReload.join(QString()).contains(QStringLiteral("审批已通过，待办已刷新")));
    QVERIFY(world.toastShown(QStringLiteral("审批已通过，待办已刷新")));
    QVERIFY(!world.waitingCard(QStringLiteral("5101")));
    QVERIFY(world.waitingCard(QStringLiteral("1003"))
                ->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))
                ->isEnabled());
}

// The card offers approval, but the task's detail does not allow it. The workspace has to find
// that out after selecting the task and stop before sending, with a toast and the selection
// cleared.
void TestApprovalWorkspace::quickApprovalNotAllowedSendsNothing()
{
    WorkflowSeed seed = sampleWorkflowSeed();
    // Leaves reject as the one action in this task's detail; the row in the waiting list is
    // untouched, so its approve button can still be clicked.
    seed.taskDetails["1861100000000005101"]["actions"] = nlohmann::ordered_json::array({"reject"});
    WorkspaceWorld world(seed);
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    const std::size_t reads = world.count("GET", "/workflow/task/pageByTaskWait");
    world.waitingCard(QStringLiteral("5101"))
        ->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))
        ->click();
    QVERIFY(world.quickActionEnded());
    QVERIFY(world.toastShown(QStringLiteral("当前任务暂不可通过，请刷新后重试")));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    // Nothing changed on the service, so the list is not read again and the card becomes usable as
    // it stands.
    QCOMPARE(world.count("GET", "/workflow/task/pageByTaskWait"), reads);
    QCOMPARE(world.shell.completions, 0);
    QCOMPARE(world.shell.clears, 1);
    QVERIFY(world.waitingCard(QStringLiteral("5101"))
                ->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))
                ->isEnabled());
}

void TestApprovalWorkspace::quickActionActsOnlyOnItsOwnTask_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("failing");
    QTest::newRow("approval overtaken") << true << false;
    QTest::newRow("rejection overtaken") << false << false;
    QTest::newRow("selection failed") << true << true;
}

// A quick action may go on only if the facade holds the task whose card was clicked. The test
// clicks 5101 while the selection ends on 1003 or fails, and expects the load error toast, no
// dialog and no request.
void TestApprovalWorkspace::quickActionActsOnlyOnItsOwnTask()
{
    QFETCH(bool, approve);
    QFETCH(bool, failing);
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    world.shell.failSelect = failing;
    // The shell's latest selection is another task, which allows both actions.
    world.shell.overtakenBy = world.row(waitTab, QStringLiteral("1003"));
    WaitingCard *card = world.waitingCard(QStringLiteral("5101"));
    if (approve) {
        card->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->click();
    } else {
        card->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-reject"))->click();
    }
    QVERIFY(world.quickActionEnded());
    QVERIFY(world.toastShown(QStringLiteral("审批任务加载失败，请刷新后重试")));
    QVERIFY(!world.find<DesktopApprovalActionDialog>());
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(0));
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(0));
    QCOMPARE(world.shell.completions, 0);
}

// A refusal from the service shows the service's own message in the toast. The request goes out
// once, the list is not reloaded and the card stays.
void TestApprovalWorkspace::quickApprovalRefusedByTheService()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    world.fixture.service.fault("POST", "/workflow/task/completeTask",
                                Fault::envelopeCode(500, "流程已被他人处理"));
    const std::size_t reads = world.count("GET", "/workflow/task/pageByTaskWait");
    world.waitingCard(QStringLiteral("5101"))
        ->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))
        ->click();
    QVERIFY(world.quickActionEnded());
    QVERIFY(world.toastShown(QStringLiteral("流程已被他人处理")));
    QCOMPARE(world.count("POST", "/workflow/task/completeTask"), std::size_t(1));
    QCOMPARE(world.count("GET", "/workflow/task/pageByTaskWait"), reads);
    QCOMPARE(world.shell.completions, 0);
    QVERIFY(world.waitingCard(QStringLiteral("5101")));
}

// Rejects the same card twice, first cancelling and then submitting. The second round also shows
// that a cancelled dialog leaves the workspace ready for another quick action.
void TestApprovalWorkspace::quickRejection()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    const std::size_t reads = world.count("GET", "/workflow/task/pageByTaskWait");
    // Looks the card up again for each use, because the page may have replaced its cards since the
    // previous one.
    const auto reject = [&] {
        world.waitingCard(QStringLiteral("5101"))
            ->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-reject"))
            ->click();
    };
    reject();
    QVERIFY(waitUntil([&] { return world.find<DesktopApprovalActionDialog>() != nullptr; }));
    QVERIFY(!world.find<DesktopApprovalActionDialog>()->isApprove());
    // Cancelled: no toast, no reload.
    world.find<DesktopApprovalActionDialog>()->frame()->cancelButton()->click();
    QVERIFY(world.quickActionEnded());
    QVERIFY(world.toasts().isEmpty());
    QCOMPARE(world.count("GET", "/workflow/task/pageByTaskWait"), reads);
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(0));

    reject();
    QVERIFY(waitUntil([&] { return world.find<DesktopApprovalActionDialog>() != nullptr; }));
    DesktopApprovalActionDialog *dialog = world.find<DesktopApprovalActionDialog>();
    dialog->opinionInput()->setText(QStringLiteral("金额有误"));
    dialog->submit();
    // The toast follows the reload, so it is awaited first, and quickActionEnded() then covers
    // what remains of the action.
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("审批已驳回，待办已刷新")); }));
    QVERIFY(world.quickActionEnded());
    QCOMPARE(world.count("POST", "/workflow/task/backProcess"), std::size_t(1));
    QCOMPARE(world.shell.completions, 1);
    QVERIFY(!world.waitingCard(QStringLiteral("5101")));
}

// Approval has no cancelled row because it sends without a confirmation dialog.
void TestApprovalWorkspace::quickActionKeepsTheListWhereItWas_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("rejection cancelled") << false << true;
    QTest::newRow("rejection sent") << false << false;
    QTest::newRow("approval") << true << false;
}

// The waiting list must keep its scroll position while cards are marked, locked, rebuilt or
// removed around a quick action.
void TestApprovalWorkspace::quickActionKeepsTheListWhereItWas()
{
    QFETCH(bool, approve);
    QFETCH(bool, cancelled);
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    // A short window, so the cards scroll.
    world.window->resize(1280, 620);
    QVERIFY(world.open(waitTab));
    auto *scroll = world.find<QScrollArea>(QStringLiteral("waiting-tasks-cards"));
    QVERIFY(scroll);
    QScrollBar *bar = scroll->verticalScrollBar();
    // A range above 200 puts the offset clearly away from the top. With a maximum of 300 the list
    // is set to 260, so both a jump to 0 and a jump to the end would be noticed.
    QVERIFY(waitUntil([&] { return bar->maximum() > 200; }));
    const int offset = bar->maximum() - 40;
    bar->setValue(offset);
    // A card the reader sees at that offset.
    auto *page = qobject_cast<DesktopWaitingTasksPage *>(world.workspace->page());
    QVERIFY(page && page->cards().size() > 2);
    WaitingCard *card = page->cards().at(page->cards().size() - 2);
    // The name is kept instead of the pointer, since the card may be replaced during the action
    // and is gone after a successful one.
    const QString taskId = card->objectName();
    // Passes the selection back to the workspace as new inputs in the middle of the action, which
    // can make the page update while the dialog is on its way.
    world.shell.marked = [&world](const std::optional<QString> &id) {
        DesktopApprovalWorkspaceInputs marked = world.inputs(waitTab);
        marked.selectedTaskId = id;
        world.workspace->setInputs(marked);
    };
    // Gives layout and restore steps 120 ms to run before comparing, so a position that is right
    // at first and slips later also fails.
    const auto keptAfterTurns = [&](int expected) {
        QTest::qWait(120);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return bar->value() == expected;
    };

    if (approve) {
        card->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->click();
    } else {
        card->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-reject"))->click();
        QVERIFY(waitUntil([&] { return world.find<DesktopApprovalActionDialog>() != nullptr; }));
        // The list stands where it was behind the confirmation.
        QVERIFY2(keptAfterTurns(offset), qPrintable(QString::number(bar->value())));
        // Also when the window lays the list out before its new cards are shown, as the shell's
        // own passes do while the dialog comes.
        page->rebuild();
        // Sends layout requests alone and leaves other posted events waiting. The position is
        // compared right after this pass and again after normal turns of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(bar->value(), offset);
        QVERIFY2(keptAfterTurns(offset), qPrintable(QString::number(bar->value())));
        DesktopApprovalActionDialog *dialog = world.find<DesktopApprovalActionDialog>();
        if (cancelled) {
            dialog->frame()->cancelButton()->click();
        } else {
            dialog->opinionInput()->setText(QStringLiteral("金额有误"));
            dialog->submit();
        }
    }
    QVERIFY(world.quickActionEnded());
    // Cancelling removes no card, so the exact offset must hold and the checks for a departed card
    // are skipped.
    if (cancelled) {
        QVERIFY2(keptAfterTurns(offset), qPrintable(QString::number(bar->value())));
        return;
    }
    QVERIFY(waitUntil([&] { return !world.find<WaitingCard>(taskId); }));
    // The same place, less the card that left.
    QVERIFY2(keptAfterTurns(qMin(offset, bar->maximum())),
             qPrintable(QStringLiteral("%1 of %2").arg(bar->value()).arg(bar->maximum())));
    // If the range shrank to nothing, qMin would expect 0 and accept a list at the top; this rules
    // that out.
    QVERIFY(bar->value() > 0);
}

// Opens the same task three times, twice from the waiting list and once from the done list, to
// show that the dialog's offset is remembered per list and task.
void TestApprovalWorkspace::detailScrollOffsetPerList()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(waitTab));
    const DesktopApprovalTask task = *world.row(waitTab, QStringLiteral("5101"));
    const auto dialog = [&] { return world.find<DesktopApprovalTaskDetailDialog>(); };
    // Waits for the dialog and the facade to finish, and for a range above 200. A scroll bar
    // clamps values to its range, so the 180 set below would otherwise be cut short.
    const auto loaded = [&] {
        return waitUntil([&] {
            return dialog() && !dialog()->isLoading() && world.facade->detail() &&
                   !world.facade->isLoading() && dialog()->scrollArea()->verticalScrollBar()->maximum() > 200;
        });
    };
    // Asks the dialog to close and waits for the workspace to finish opening mode, since the
    // offset is read back afterwards.
    const auto closed = [&] {
        dialog()->requestClose();
        return waitUntil([&] { return !world.workspace->isOpening(); });
    };

    world.waitingCard(QStringLiteral("5101"))
        ->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-detail"))
        ->click();
    QVERIFY(world.workspace->isOpening());
    QVERIFY(loaded());
    // No quick action starts while the dialog is open.
    awaitOutcome(world.workspace->approveWaitingTask(task));
    QVERIFY(!world.workspace->quickActionTaskId());
    dialog()->scrollArea()->verticalScrollBar()->setValue(180);
    QVERIFY(closed());
    // The key joins list and task id with a colon. Building it the same way here lets the test
    // read the stored offset directly.
    const QString key = waitTab + QStringLiteral(":") + task.id;
    QCOMPARE(world.workspace->detailScrollOffset(key), std::optional<qreal>(180));

    world.waitingCard(QStringLiteral("5101"))
        ->findChild<DesktopPlainButton *>(QStringLiteral("waiting-card-detail"))
        ->click();
    QVERIFY(loaded());
    // Polled, because the position can be restored only once the content is tall enough to scroll.
    QVERIFY(waitUntil([&] { return dialog()->scrollArea()->verticalScrollBar()->value() == 180; }));
    QVERIFY(closed());

    // The same task id from another list starts at the top.
    world.switchTo(doneTab);
    QVERIFY(world.settle(doneTab));
    // The returned task is kept and awaited after the dialog closes. Waiting for it here would
    // block the test, as the steps that close the dialog come later.
    auto opened = world.workspace->openTask(task);
    QVERIFY(loaded());
    // A late restore would show up within this pause, so the 0 below means the dialog stayed at
    // the top.
    QTest::qWait(100);
    QCOMPARE(dialog()->scrollArea()->verticalScrollBar()->value(), 0);
    QVERIFY(!world.workspace->detailScrollOffset(doneTab + QStringLiteral(":") + task.id));
    QVERIFY(closed());
    QVERIFY(waitForTask(opened));
    // One clear for each of the three closed dialogs; further clears are allowed.
    QVERIFY(world.shell.clears >= 3);
}

// Follows an urge from the card's button through its dialog to the service, and checks that one
// request is sent and the dialog goes away after the success toast.
void TestApprovalWorkspace::urgeAnOwnApplication()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    QVERIFY(world.open(mineTab));
    const QString id = world.row(mineTab, QStringLiteral("6701"))->id;
    DesktopPlainButton *urge = nullptr;
    // The card and its button are looked up on each poll, because the list can rebuild its cards
    // while it settles. The pointer clicked below comes from the last, successful poll.
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *card = world.find<InitiatedTaskCard>(QStringLiteral("initiated-card-") + id);
        urge = card ? card->findChild<DesktopPlainButton *>(QStringLiteral("initiated-card-urge")) : nullptr;
        return urge != nullptr;
    }));
    urge->click();
    QVERIFY(waitUntil([&] { return world.find<DesktopApprovalUrgeDialog>() != nullptr; }));
    world.find<DesktopApprovalUrgeDialog>()->submit();
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("催办成功")); }));
    QCOMPARE(world.count("POST", "/workflow/task/urgeTask"), std::size_t(1));
    QVERIFY(waitUntil([&] { return world.find<DesktopApprovalUrgeDialog>() == nullptr; }));
}

void TestApprovalWorkspace::editsOnlyWhereRecordsResubmit_data()
{
    QTest::addColumn<ManagementBusinessDomain>("domain");
    QTest::addColumn<QStringList>("buttons");
    // The order counts as well: the test compares the labels as a list, in the order in which the
    // card's buttons are found.
    QTest::newRow("factory") << ManagementBusinessDomain::factory << QStringList{"修改", "查看", "删除"};
    // The av domain resubmits nothing: a returned or withdrawn application offers no edit.
    QTest::newRow("av") << ManagementBusinessDomain::av << QStringList{"查看", "删除"};
}

// Shows one and the same application in two domains and compares the buttons its card offers. Only
// the domain given to the facade differs between the rows.
void TestApprovalWorkspace::editsOnlyWhereRecordsResubmit()
{
    QFETCH(ManagementBusinessDomain, domain);
    QFETCH(QStringList, buttons);
    WorkspaceWorld world(sampleWorkflowSeed(), domain);
    QVERIFY(world.signedIn);
    QVERIFY(world.open(mineTab));
    const std::optional<DesktopApprovalTask> task = world.row(mineTab, QStringLiteral("5102"));
    QVERIFY(task);
    InitiatedTaskCard *card = nullptr;
    QVERIFY(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        card = world.find<InitiatedTaskCard>(QStringLiteral("initiated-card-") + task->id);
        return card != nullptr;
    }));
    QStringList shown;
    for (DesktopPlainButton *button : card->findChildren<DesktopPlainButton *>()) {
        // Asks whether the button is visible relative to its card, so one scrolled out of view
        // still counts and one the card has hidden does not.
        if (button->isVisibleTo(card)) {
            shown.append(button->text());
        }
    }
    QCOMPARE(shown, buttons);
}

// Uses the notice workspace on the same facade, without open() or the shell's callbacks. The
// waiting list is loaded directly, just to obtain a task to hand to the facade.
void TestApprovalWorkspace::noticeWorkspaceShowsTheFacade()
{
    WorkspaceWorld world;
    QVERIFY(world.signedIn);
    awaitOutcome(world.inbox->loadWaiting());
    const DesktopApprovalTask task = *world.row(waitTab, QStringLiteral("5101"));
    auto *notice = new NoticeApprovalWorkspace(world.facade.get(), [] { return completedAtOnce(); });
    world.window->layout()->addWidget(notice);
    world.window->show();
    awaitOutcome(world.facade->load(task, task.detailEntry));
    // The panel can switch to the detail view while the task context is still loading, so both are
    // awaited before the actions are requested.
    QVERIFY(waitUntil([&] {
        return notice->panel()->view() == DesktopApprovalDetailPanel::View::Detail &&
               !world.facade->detailController()->taskContextLoading();
    }));
    awaitOutcome(world.facade->ensureTaskActionsLoaded());
    QVERIFY(
        waitUntil([&] { return notice->panel()->actionBar() && !notice->panel()->actionBar()->isEmpty(); }));
    // No task and no business content option: neither urging nor resubmission.
    QCOMPARE(notice->panel()->actionBar()->shownLabels(), (QStringList{"驳回", "同意"}));
}

// The test class is declared in a source file, so its generated meta-object code has to be
// included after it, at the end.
APP_TEST_MAIN(TestApprovalWorkspace)
#include "test_approval_workspace.moc"
