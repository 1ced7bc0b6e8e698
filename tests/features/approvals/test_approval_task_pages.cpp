/*
 * Drives the waiting, initiated and history approval pages and their cards as real Qt widgets and
 * checks what they show and what they store. The page tests build a PagesWorld, which signs in
 * against local workflow routes, holds one inbox controller and a window, and waits for each load
 * to settle before widgets are read. A click or a typed text goes through the page into the inbox,
 * so assertions compare the inbox's filter, page and rows with the widgets found by object name.
 * The card tests skip the service: they build a task by hand, put one card in a CardHost of a
 * chosen width and read its labels. Cards can be replaced after a reload, so pending deletions are
 * flushed before cards are looked up again.
 */
#include "features/approvals/desktop/desktop_approval_inbox_controller.h"
#include "features/approvals/pages/desktop_approval_task_list_frame.h"
#include "features/approvals/pages/desktop_history_tasks_page.h"
#include "features/approvals/pages/desktop_initiated_tasks_page.h"
#include "features/approvals/pages/desktop_waiting_tasks_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_tag.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/table/desktop_table_pagination.h"

#include "service/fault.h"
#include "service/workflow_routes.h"
#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

using ordered_json = nlohmann::ordered_json;

namespace {

// These keys name the tabs in calls on the inbox, and the same strings serve as the task type of
// hand-built tasks.
const QString wait = QStringLiteral("wait");
const QString done = QStringLiteral("done");
const QString copy = QStringLiteral("copy");
const QString mine = QStringLiteral("mine");

// Waiting project payments 1..count, newest first.
void addWaitingTaskPagePayments(WorkflowSeed &seed, int count)
{
    // Counting down puts the highest number first: with a count of 45 the flows run from business
    // id 8045 to 8001, with instance ids like i8045 and task ids like t8045. A count of 0 adds
    // nothing.
    for (int index = count; index >= 1; --index) {
        WorkflowFlow flow;
        flow.businessId = std::to_string(8000 + index);
        flow.instanceId = "i" + flow.businessId;
        flow.taskId = "t" + flow.businessId;
        flow.flowCode = "erp_project_payment_add";
        flow.flowName = "项目付款审批";
        flow.applicantName = "张伟";
        flow.wait = true;
        addWorkflowFlow(seed, flow);
    }
}

// A seed that holds only these payments, so a test knows the exact number of waiting rows,
// including none at all.
WorkflowSeed waitingSeed(int count)
{
    WorkflowSeed seed;
    addWaitingTaskPagePayments(seed, count);
    return seed;
}

// The inbox over the local workflow routes, signed in, and a window to show a page in.
struct PagesWorld
{
    // A constructor cannot use QVERIFY, so the result of signing in is kept in signedIn and each
    // test checks it first. The order matters: the routes are installed before the sign-in, and
    // the scope is read from the fixture after it.
    explicit PagesWorld(WorkflowSeed seed = sampleWorkflowSeed())
        : fixture(LocalService::Protocol::Http)
    {
        routes = installWorkflowRoutes(fixture.service, std::move(seed));
        signedIn = fixture.signIn();
        auto repository =
            std::make_shared<const TodoRepository>(TodoApi::of(*fixture.client, fixture.scope()));
        inbox = std::make_unique<DesktopApprovalInboxController>(new TodoController(repository));
        // The pages go into this window's layout, which also makes them its children. The 1280
        // pixel width stays above the 900 at which initiated cards turn compact because of their
        // window.
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        window->resize(1280, 860);
    }
    // The pages hold a plain pointer to the inbox, so the window and the pages in it are destroyed
    // while the inbox still exists.
    ~PagesWorld() { window.reset(); }

    // Shows a page and returns it once its tab has loaded or failed, or null when neither happens
    // in time, so callers need only one QVERIFY. The error is looked at only after the wait for a
    // load has run out, so a failing load costs that whole wait.
    template <typename Page>
    Page *show(Page *page, const QString &tab)
    {
        window->layout()->addWidget(page);
        window->show();
        const bool loaded =
            waitUntil([this, tab] { return inbox->isLoaded(tab) && !inbox->isLoadingOf(tab); }) ||
            waitUntil([this, tab] { return inbox->errorOf(tab).has_value(); });
        // Widgets dropped with deleteLater stay children of the window until this event is
        // delivered. Without the flush a lookup by name could return a card that has already been
        // replaced.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loaded ? page : nullptr;
    }
    // The waiting tab is paged by the service, so a finished load is not enough: the row count
    // must also match the first page. With 45 tasks that is min(45, 10) = 10 rows, with 3 it is 3,
    // and with none it is 0. It relies on the initial page size of 10 and does not suit a load
    // that is meant to fail.
    DesktopWaitingTasksPage *showWaiting(DesktopWaitingTasksPageActions actions = {})
    {
        auto *page = new DesktopWaitingTasksPage(inbox.get(), std::move(actions));
        window->layout()->addWidget(page);
        window->show();
        const bool loaded = waitUntil([this] {
            return inbox->isWaitingPaged() && !inbox->isLoadingOf(wait) &&
                   inbox->tasksOf(wait).size() == std::min<qint64>(inbox->totalOf(wait), 10);
        });
        return loaded ? page : nullptr;
    }
    // Waits until the tab is not loading and no change to an initiated task is running, then
    // flushes deleted widgets. It sees only work already in flight, so call it after the action
    // that starts the load. The second condition applies whichever tab is passed.
    bool idle(const QString &tab)
    {
        const bool settled =
            waitUntil([this, tab] { return !inbox->isLoadingOf(tab) && !inbox->isChangingMine(); });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return settled;
    }
    // Searches the whole window by object name and type and gives null when nothing matches, which
    // some tests use to prove that a widget is absent.
    template <typename T>
    T *find(const QString &name) const
    {
        return window->findChild<T *>(name);
    }
    // Looks a task up by business id, because the tests know those from the seed while cards are
    // named by task id. It returns a copy, so the result stays usable after the inbox reloads, and
    // an empty optional when the tab has no such row.
    std::optional<DesktopApprovalTask> row(const QString &tab, const QString &businessId) const
    {
        for (const DesktopApprovalTask &task : inbox->tasksOf(tab)) {
            if (task.source.businessId == businessId) {
                return task;
            }
        }
        return std::nullopt;
    }
    // Reads toasts through their accessible names, so a test can check the message without knowing
    // how the toast is drawn. An empty list means no toast is in the window.
    QStringList toasts() const
    {
        QStringList texts;
        for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            texts.append(toast->accessibleName());
        }
        return texts;
    }

    // Members are destroyed in reverse order, so the inbox goes before the fixture whose client
    // its repository was built on.
    ApiFixture fixture;
    std::shared_ptr<WorkflowRoutesState> routes;
    bool signedIn = false;
    std::unique_ptr<DesktopApprovalInboxController> inbox;
    std::unique_ptr<QWidget> window;
};

// The smallest task a card can be built from. Tests change fields on the returned copy, such as
// applicant or timeText, and those can then differ from the values still held in source.
DesktopApprovalTask sampleTask(const QString &id, const QString &taskType)
{
    ApprovalTask source;
    source.id = id;
    source.taskType = taskType;
    source.title = QStringLiteral("项目付款");
    source.cardTitle = QStringLiteral("项目付款-嘉定汽配厂房扩建");
    source.statusLabel = QStringLiteral("审批中");
    source.applicantName = QStringLiteral("张伟");
    source.businessId = QStringLiteral("5101");
    DesktopApprovalTask task = DesktopApprovalTask::fromApprovalTask(source);
    return task;
}

// A card alone in a window of the given width.
// The card a task shows on its tab.
QWidget *cardOnTab(const DesktopApprovalTask &task, const QString &tab)
{
    // The tab picks the card class, and any key other than wait or mine gives a HistoryCard of the
    // finished list, since its second argument is false. The caller owns the card until CardHost
    // takes it as a child.
    if (tab == wait) {
        return new WaitingCard(task, false, false, {});
    }
    if (tab == mine) {
        return new InitiatedTaskCard(task, new QWidget, {}, false, false);
    }
    return new HistoryCard(task, false, {}, false);
}

// Gives a card a window of its own and an exact size with no layout in between, so that width
// thresholds can be tested to the pixel. The card becomes a child of the window and is deleted
// with the host, so it must be created with new.
struct CardHost
{
    // The window and card widths are separate because a card may react to either of them. The
    // window gets its size and is shown before the card is laid out in it.
    explicit CardHost(QWidget *card, int windowWidth = 1400, int cardWidth = 1200)
    {
        window.resize(windowWidth, 600);
        card->setParent(&window);
        window.show();
        // A widget without a height that depends on its width reports -1 from heightForWidth, and
        // then the size hint supplies the height.
        card->setGeometry(0, 0, cardWidth,
                          card->heightForWidth(cardWidth) > 0 ? card->heightForWidth(cardWidth)
                                                              : card->sizeHint().height());
        // Changing the parent hides a widget in Qt, so it has to be shown explicitly. Processing
        // events afterwards lets pending layout and resize work finish before a test measures
        // anything.
        card->show();
        QCoreApplication::processEvents();
    }
    QWidget window;
};

// Collects the texts in child order, so tests that compare the whole list check which buttons
// exist and also their sequence.
QStringList buttonNames(QWidget *card)
{
    QStringList names;
    for (DesktopPlainButton *button : card->findChildren<DesktopPlainButton *>()) {
        names.append(button->text());
    }
    return names;
}

// Clicks the numbered button as a user would, so the page must be among the buttons currently
// offered. QVERIFY expands to a plain return, which is why this helper returns void; on failure it
// leaves only the helper, and the failure is still recorded for the running test.
void choosePage(DesktopTablePagination *pagination, int page)
{
    auto *button = pagination->findChild<QAbstractButton *>(QStringLiteral("desktop-pagination-page-") +
                                                            QString::number(page));
    QVERIFY(button);
    button->click();
}

void chooseSize(DesktopTablePagination *pagination, int size)
{
    // The size entries are taken from the menu object itself, so the menu need not be opened. The
    // return after activating keeps a match from reaching QFAIL.
    for (QWidget *item : pagination->sizeMenu()->items()) {
        if (item->objectName() == QStringLiteral("desktop-pagination-size-") + QString::number(size)) {
            qobject_cast<DesktopMenuItemButton *>(item)->activate();
            return;
        }
    }
    QFAIL("no such page size");
}

// Wraps a ready list as the awaitable result an applicant picker must give. The parameter is taken
// by value so that the list lives in the coroutine's own frame and not in the caller's.
QCoro::Task<std::optional<QList<SelectableUser>>> pickedUsers(QList<SelectableUser> users)
{
    co_return users;
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// rows for the slot it is named after, which then runs once per row; slots without such a partner
// run once.
class TestApprovalTaskPages final : public QObject
{
    Q_OBJECT

private slots:
    void waitingEmptyOrCards_data();
    void waitingEmptyOrCards();
    void waitingCardContent();
    void waitingCardArrangement_data();
    void waitingCardArrangement();
    void waitingSearchFilter_data();
    void waitingSearchFilter();
    void waitingBusyDisablesEveryCard();
    void waitingPagingAndReset();
    void waitingFailureAndFilterPanel();
    void initiatedButtonsByStatus();
    void initiatedCardStatusAndProgress();
    void initiatedCompactInANarrowWindow();
    void initiatedConfirmDialog();
    void initiatedStoredFilterAndReset();
    void historyCopyListDiffers();
    void historyAvatarFallback_data();
    void historyAvatarFallback();
    void historyCopyTime_data();
    void historyCopyTime();
    void historyStatusPills();
    void historyApplicantsRestoredAndSent();
    void cardsShowMoneyAlike_data();
    void cardsShowMoneyAlike();
    void cardFactsTakeTheirRoom_data();
    void cardFactsTakeTheirRoom();
};

void TestApprovalTaskPages::waitingEmptyOrCards_data()
{
    QTest::addColumn<int>("tasks");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
}

void TestApprovalTaskPages::waitingEmptyOrCards()
{
    QFETCH(int, tasks);
    PagesWorld world(waitingSeed(tasks));
    QVERIFY(world.signedIn);
    DesktopWaitingTasksPage *page = world.showWaiting();
    QVERIFY(page);
    // One card per seeded task. The state view and the cards exclude each other: it is visible
    // only when the list is empty, and then carries the message for an empty list.
    QCOMPARE(page->cards().size(), tasks);
    auto *state = world.find<DesktopStateView>(QStringLiteral("waiting-tasks-state"));
    QCOMPARE(state->isVisible(), tasks == 0);
    if (tasks == 0) {
        QCOMPARE(state->message(), QStringLiteral("暂无待办任务"));
    } else {
        const DesktopApprovalTask task = world.inbox->tasksOf(wait).front();
        QVERIFY(world.find<WaitingCard>(QStringLiteral("waiting-card-") + task.id));
    }
}

// Checks what a waiting card shows when its data is missing or plentiful. The two texts are filled
// differently when empty: the arrival time becomes a dash, while the applicant label ends after
// its colon.
void TestApprovalTaskPages::waitingCardContent()
{
    DesktopApprovalTask task = sampleTask(QStringLiteral("t1"), wait);
    // Only the task's own applicant is cleared and source still names 张伟, so the blank label and
    // the avatar 审 prove that the card reads the task's field.
    task.applicant.clear();
    task.timeText.clear();
    // Eight fields are supplied and the second has no value. The card keeps the first six in
    // order, so index 5 is 字段6 and the last two are dropped, while the empty one holds its place
    // with a dash.
    for (int index = 1; index <= 8; ++index) {
        task.summaryFields.append({QStringLiteral("字段%1").arg(index),
                                   index == 2 ? QString() : QStringLiteral("值%1").arg(index)});
    }
    auto *card = new WaitingCard(task, false, false, {});
    CardHost host(card);
    QCOMPARE(card->findChild<DesktopApprovalTaskAvatar *>()->text(), QStringLiteral("审"));
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("waiting-card-time"))->text(),
             QStringLiteral("到达时间：-"));
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("waiting-card-applicant"))->text(),
             QStringLiteral("提交人："));
    const QList<DesktopElidedLabel *> fields =
        card->findChildren<DesktopElidedLabel *>(QStringLiteral("approval-summary-field"));
    QCOMPARE(fields.size(), 6);
    QCOMPARE(fields.at(1)->text(), QStringLiteral("字段2：-"));
    QCOMPARE(shownToolTip(fields.at(1)), QStringLiteral("字段2：-"));
    QCOMPARE(fields.at(5)->text(), QStringLiteral("字段6：值6"));
    QCOMPARE(card->findChild<DesktopApprovalCardTitle *>()->titleText(),
             QStringLiteral("项目付款-嘉定汽配厂房扩建"));

    DesktopApprovalTask named = sampleTask(QStringLiteral("t2"), wait);
    // The flag consists of two regional indicator code points, four UTF-16 units in all. Cutting
    // after one QChar or even one code point would leave half a flag or a broken character.
    named.applicant = QStringLiteral("🇨🇳张伟");
    auto *flagged = new WaitingCard(named, false, false, {});
    CardHost other(flagged);
    // The first grapheme cluster, not the first code unit.
    QCOMPARE(flagged->findChild<DesktopApprovalTaskAvatar *>()->text(), QStringLiteral("🇨🇳"));
}

void TestApprovalTaskPages::waitingCardArrangement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("compact");
    // The two rows sit on either side of the threshold: at 799 pixels the card is compact, at 800
    // it is not.
    QTest::newRow("799") << 799 << true;
    QTest::newRow("800") << 800 << false;
}

void TestApprovalTaskPages::waitingCardArrangement()
{
    QFETCH(int, width);
    QFETCH(bool, compact);
    DesktopApprovalTask task = sampleTask(QStringLiteral("t1"), wait);
    task.summaryFields = {{QStringLiteral("收款人"), QStringLiteral("上海恒信")}};
    auto *card = new WaitingCard(task, false, false, {});
    // The window stays at 1400 for both rows, so only the card's own width can cause the change.
    CardHost host(card, 1400, width);
    QCOMPARE(card->isCompact(), compact);
    QWidget *actions = card->findChild<QWidget *>(QStringLiteral("waiting-card-actions"));
    QWidget *title = card->findChild<QWidget *>(QStringLiteral("waiting-card-title"));
    // Both positions are mapped to the card, because the two widgets may sit in different
    // containers and their own coordinates could not be compared.
    const QPoint actionsAt = actions->mapTo(card, QPoint(0, 0));
    const QPoint titleAt = title->mapTo(card, QPoint(0, 0));
    if (compact) {
        // Compact cards put the actions below the bottom edge of the title. Wide ones put them to
        // its right: subtracting 1 lets the actions start exactly where the title ends.
        QVERIFY(actionsAt.y() > titleAt.y() + title->height());
    } else {
        QVERIFY(actionsAt.x() > titleAt.x() + title->width() - 1);
    }
}

void TestApprovalTaskPages::waitingSearchFilter_data()
{
    // A string literal streamed into a row is stored as a QString, so the text columns are
    // declared with that type. The applicant column is also the expected value for the node and
    // flow name.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("withRange");
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::newRow("blanks only") << "   "
                                 << "all" << false << ""
                                 << ""
                                 << "";
    QTest::newRow("trimmed") << " 张伟 "
                             << "all" << false << "张伟"
                             << ""
                             << "";
    QTest::newRow("custom without range") << ""
                                          << "custom" << false << ""
                                          << ""
                                          << "";
    QTest::newRow("custom range") << ""
                                  << "custom" << true << ""
                                  << "2026-12-01 00:00:00"
                                  << "2026-12-09 23:59:59";
}

void TestApprovalTaskPages::waitingSearchFilter()
{
    QFETCH(QString, typed);
    QFETCH(QString, mode);
    QFETCH(bool, withRange);
    PagesWorld world(waitingSeed(3));
    QVERIFY(world.signedIn);
    DesktopWaitingTasksPage *page = world.showWaiting();
    QVERIFY(page);
    // The same text goes into all three fields, so one expected column covers them: blanks alone
    // become an empty filter, and \" 张伟 \" loses its outer spaces.
    for (const char *name : {"waiting-tasks-applicant", "waiting-tasks-node", "waiting-tasks-flow"}) {
        world.find<DesktopTextFilter>(QLatin1String(name))->setText(typed);
    }
    // A custom scope may come without a range, and then both times stay empty. With a range, the
    // first day counts from 00:00:00 and the last day to 23:59:59, so the 9th is included in full.
    const std::optional<DesktopDateRange> range =
        withRange ? std::optional<DesktopDateRange>({QDate(2026, 12, 1), QDate(2026, 12, 9)}) : std::nullopt;
    page->changeTimeScope(DesktopTimeScope(mode, std::nullopt, range));
    QVERIFY(world.idle(wait));
    // Read from the inbox and not from the widgets, since this is the filter the page has handed
    // over. QTEST compares each value with the column of that name in the current row.
    const DesktopApprovalFilter filter = world.inbox->waitingFilter();
    QTEST(filter.applicant, "applicant");
    QTEST(filter.nodeName, "applicant");
    QTEST(filter.flowName, "applicant");
    QTEST(filter.beginTime, "begin");
    QTEST(filter.endTime, "end");
    QVERIFY(filter.createByIds.isEmpty());
}

void TestApprovalTaskPages::waitingBusyDisablesEveryCard()
{
    PagesWorld world(waitingSeed(3));
    QVERIFY(world.signedIn);
    bool busy = true;
    QStringList opened;
    QStringList approved;
    DesktopWaitingTasksPageActions actions;
    // The flag is captured by reference, so changing the local variable later changes the answer
    // the page gets without passing new actions.
    actions.isQuickActionBusy = [&busy](const DesktopApprovalTask &) { return busy; };
    actions.open = [&opened](const DesktopApprovalTask &task, bool startEdit) {
        // Inside a lambda QVERIFY returns from the lambda only, but it still marks the test as
        // failed. Opening through the title must not ask to start editing.
        QVERIFY(!startEdit);
        opened.append(task.id);
    };
    actions.approve = [&approved](const DesktopApprovalTask &task) { approved.append(task.id); };
    DesktopWaitingTasksPage *page = world.showWaiting(actions);
    QVERIFY(page);
    QCOMPARE(page->cards().size(), 3);
    // The busy answer ignores which task is asked about, so detail, reject and approve must be
    // disabled on all three cards.
    for (WaitingCard *card : page->cards()) {
        for (const char *name : {"waiting-card-detail", "waiting-card-reject"}) {
            QVERIFY(!card->findChild<DesktopPlainButton *>(QLatin1String(name))->isEnabled());
        }
        QVERIFY(!card->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->isEnabled());
    }
    // The title still hands the task over; the workspace decides to ignore it.
    WaitingCard *second = page->cards().at(1);
    second->findChild<DesktopApprovalCardTitle *>()->click();
    QCOMPARE(opened, QStringList{second->task().id});

    busy = false;
    // Flipping the flag alone does not reach cards that already exist, so the page is rebuilt. The
    // cards are fetched anew after the flush, because pointers from before the rebuild may refer
    // to deleted widgets.
    page->rebuild();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WaitingCard *first = page->cards().front();
    QVERIFY(first->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->isEnabled());
    first->findChild<DesktopButton *>(QStringLiteral("waiting-card-approve"))->click();
    QCOMPARE(approved, QStringList{first->task().id});
}

void TestApprovalTaskPages::waitingPagingAndReset()
{
    // 45 tasks make five pages of 10, so page 3 can be chosen, and three pages of 20, so page 2 is
    // a full one.
    PagesWorld world(waitingSeed(45));
    QVERIFY(world.signedIn);
    DesktopWaitingTasksPage *page = world.showWaiting();
    QVERIFY(page);
    DesktopTablePagination *pagination = page->frame()->pagination();
    choosePage(pagination, 3);
    QVERIFY(world.idle(wait));
    QCOMPARE(world.inbox->waitingPage(), 3);
    // A new page size returns to page 1, as page 3 of the old size would cover other rows.
    // Choosing a page afterwards must keep the size of 20.
    chooseSize(pagination, 20);
    QVERIFY(world.idle(wait));
    QCOMPARE(world.inbox->waitingPage(), 1);
    QCOMPARE(world.inbox->waitingPageSize(), 20);
    QCOMPARE(page->cards().size(), 20);
    choosePage(pagination, 2);
    QVERIFY(world.idle(wait));
    QCOMPARE(world.inbox->waitingPage(), 2);
    QCOMPARE(world.inbox->waitingPageSize(), 20);

    // 8001 is the business id of the first payment. The year scope takes any moment within the
    // year, so 1 June 2026 yields a begin time of 1 January.
    world.find<DesktopTextFilter>(QStringLiteral("waiting-tasks-keyword"))->setText(QStringLiteral("8001"));
    page->changeTimeScope(
        DesktopTimeScope(DesktopTimeScope::modeYear, QDateTime(QDate(2026, 6, 1), QTime())));
    QVERIFY(world.idle(wait));
    QCOMPARE(world.inbox->waitingFilter().keyword, QStringLiteral("8001"));
    QCOMPARE(world.inbox->waitingFilter().beginTime, QStringLiteral("2026-01-01 00:00:00"));
    // Reset clears the stored filter, the time scope and the text field and goes to page 1, but
    // the waiting tab keeps the chosen page size of 20. The initiated tab behaves differently and
    // returns to 10.
    world.find<DesktopButton>(QStringLiteral("waiting-tasks-reset"))->click();
    QVERIFY(world.idle(wait));
    QCOMPARE(world.inbox->waitingFilter(), DesktopApprovalFilter());
    QCOMPARE(page->timeScope().mode(), DesktopTimeScope::modeAll);
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("waiting-tasks-keyword"))->text(), QString());
    QCOMPARE(world.inbox->waitingPage(), 1);
    QCOMPARE(world.inbox->waitingPageSize(), 20);
}

void TestApprovalTaskPages::waitingFailureAndFilterPanel()
{
    PagesWorld world(waitingSeed(3));
    QVERIFY(world.signedIn);
    // The fault is set before the page exists, so that its first load meets it. The page is added
    // by hand because showWaiting waits for rows and would give up here.
    world.fixture.service.fault("GET", "/workflow/task/pageByTaskWait", Fault::envelopeCode(500, "引擎忙"));
    auto *page = new DesktopWaitingTasksPage(world.inbox.get(), {});
    world.window->layout()->addWidget(page);
    world.window->show();
    QVERIFY(waitUntil([&] { return world.inbox->errorOf(wait).has_value(); }));
    auto *state = world.find<DesktopStateView>(QStringLiteral("waiting-tasks-state"));
    // The state view shows the message the service sent, and paging is unavailable while there is
    // no loaded page to move through.
    QCOMPARE(state->message(), QStringLiteral("引擎忙"));
    QVERIFY(!page->frame()->pagination()->isAvailable());
    // The stored filter stays in force while the panel is hidden; Ctrl+F shows it again.
    world.find<DesktopTextFilter>(QStringLiteral("waiting-tasks-node"))->setText(QStringLiteral("审批"));
    world.find<DesktopListToolButton>(QStringLiteral("waiting-tasks-toggle-filters"))->click();
    QVERIFY(!page->frame()->filterPanel()->isVisible());
    QCOMPARE(page->frame()->filterToggle()->tooltipText(), QStringLiteral("显示筛选"));
    // The key goes to the first tool button found in the frame and not to the hidden panel, so the
    // shortcut has to work from elsewhere in the frame. The text typed earlier must still be in
    // its field.
    QTest::keyClick(page->frame()->findChild<DesktopListToolButton *>(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(page->frame()->filterPanel()->isVisible());
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("waiting-tasks-node"))->text(),
             QStringLiteral("审批"));
}

void TestApprovalTaskPages::initiatedButtonsByStatus()
{
    // The default seed is used here because it contains initiated flows in different states, which
    // the waiting-only seed lacks.
    PagesWorld world;
    QVERIFY(world.signedIn);
    DesktopInitiatedTasksPageActions actions;
    actions.edit = [](const DesktopApprovalTask &) {};
    auto *page = world.show(new DesktopInitiatedTasksPage(world.inbox.get(), actions), mine);
    QVERIFY(page);
    // The current approvers arrive after the rows.
    QVERIFY(world.idle(mine));
    // Leaves time for the approvers to arrive after the inbox has settled, then drops cards that
    // were replaced, so the buttons are read from the current ones.
    QTest::qWait(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Goes from business id to task id to card. A missing row or card gives the text \"no card\",
    // so the comparison fails with a readable list and no null pointer is used.
    const auto buttonsOf = [&](const QString &businessId) {
        const std::optional<DesktopApprovalTask> task = world.row(mine, businessId);
        auto *card =
            task ? world.find<InitiatedTaskCard>(QStringLiteral("initiated-card-") + task->id) : nullptr;
        return card ? buttonNames(card) : QStringList{QStringLiteral("no card")};
    };
    // The order counts as well as the set: view stands alone for 7101, while edit, view and delete
    // appear for 5102 and 6601, and only 6701 offers urging and revoking.
    QCOMPARE(buttonsOf(QStringLiteral("5102")), (QStringList{"修改", "查看", "删除"}));
    QCOMPARE(buttonsOf(QStringLiteral("6701")), (QStringList{"查看", "催办", "撤销"}));
    QCOMPARE(buttonsOf(QStringLiteral("6601")), (QStringList{"修改", "查看", "删除"}));
    QCOMPARE(buttonsOf(QStringLiteral("7101")), (QStringList{"查看"}));
    QCOMPARE(page->cards().size(), int(world.inbox->tasksOf(mine).size()));
}

void TestApprovalTaskPages::initiatedCardStatusAndProgress()
{
    DesktopApprovalTask task = sampleTask(QStringLiteral("i1"), mine);
    // With no flow status the tag still reads 审批中, the statusLabel set by sampleTask, in the Info
    // tone. Once the status is waiting, the same words appear in the Primary tone, so the colour
    // tells the two cases apart.
    task.source.flowStatus.reset();
    task.source.flowStatusLabel.reset();
    task.currentNode = QStringLiteral("财务审批");
    task.summaryFields = {{QStringLiteral("收款人"), QString()}};
    auto *card = new InitiatedTaskCard(task, new QWidget, {}, false, false);
    CardHost host(card);
    auto *tag = card->findChild<DesktopTag *>(QStringLiteral("initiated-card-flow-status"));
    QCOMPARE(tag->label(), QStringLiteral("审批中"));
    QCOMPARE(tag->textColor(), desktopWebTagColors(DesktopTagTone::Info).text);
    // Progress is shown only for a waiting flow.
    QVERIFY(!card->findChild<QWidget *>(QStringLiteral("initiated-card-progress")));
    auto *field = card->findChild<DesktopElidedLabel *>(QStringLiteral("approval-summary-field"));
    QCOMPARE(field->text(), QStringLiteral("收款人：-"));
    // The label puts a dash in place of the empty value but the tooltip does not, unlike the
    // waiting card, whose tooltip carries the dash too.
    QCOMPARE(shownToolTip(field), QStringLiteral("收款人："));

    DesktopApprovalTask waiting = task;
    waiting.source.flowStatus = QStringLiteral("waiting");
    waiting.source.flowStatusLabel = QStringLiteral("审批中");
    waiting.currentApprovers = QStringLiteral("李娜,王芳");
    auto *open = new InitiatedTaskCard(waiting, new QWidget, {}, false, false);
    CardHost other(open);
    QCOMPARE(open->findChild<DesktopElidedLabel *>(QStringLiteral("initiated-card-approvers"))->text(),
             QStringLiteral("当前办理人：李娜,王芳"));
    // The node label's maximum width is fixed at 260 pixels; a longer node name has to fit within
    // that.
    QCOMPARE(open->findChild<DesktopElidedLabel *>(QStringLiteral("initiated-card-node"))->maximumWidth(),
             260);
    QCOMPARE(open->findChild<DesktopTag *>()->textColor(), desktopWebTagColors(DesktopTagTone::Primary).text);

    // The current node is still set on this copy, so the missing progress line is due to the
    // finished status and not to missing data.
    DesktopApprovalTask finished = task;
    finished.source.flowStatus = QStringLiteral("finish");
    auto *muted = new InitiatedTaskCard(finished, new QWidget, {}, false, false);
    CardHost third(muted);
    QVERIFY(muted->isMuted());
    QVERIFY(!muted->findChild<QWidget *>(QStringLiteral("initiated-card-progress")));

    // The pointer over a card raises it over 180 ms; leaving lets it settle again.
    QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    // sendEvent delivers at once, so the hover flag can be checked on the next line. The lift is
    // animated, which is why its end values are polled with QTRY_COMPARE.
    QCoreApplication::sendEvent(muted, &enter);
    QVERIFY(muted->isHovered());
    QTRY_COMPARE(muted->lift(), 1.0);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(muted, &leave);
    QTRY_COMPARE(muted->lift(), 0.0);
}

void TestApprovalTaskPages::initiatedCompactInANarrowWindow()
{
    const DesktopApprovalTask task = sampleTask(QStringLiteral("i1"), mine);
    auto *narrow = new InitiatedTaskCard(task, new QWidget, {}, false, false);
    // The first two cards are both 880 wide and differ only in their window: 900 is compact, 901
    // is not. The third has a wide window but is itself only 759 wide, which is enough to make it
    // compact.
    CardHost host(narrow, 900, 880);
    QVERIFY(narrow->isCompact());
    auto *wide = new InitiatedTaskCard(task, new QWidget, {}, false, false);
    CardHost other(wide, 901, 880);
    QVERIFY(!wide->isCompact());
    auto *small = new InitiatedTaskCard(task, new QWidget, {}, false, false);
    CardHost third(small, 1400, 759);
    QVERIFY(small->isCompact());
}

void TestApprovalTaskPages::initiatedConfirmDialog()
{
    PagesWorld world;
    QVERIFY(world.signedIn);
    auto *page = world.show(new DesktopInitiatedTasksPage(world.inbox.get(), {}), mine);
    QVERIFY(page);
    QVERIFY(world.idle(mine));
    // Kept as a string because the row is gone by the end of the test, while the card's object
    // name is built from this id.
    const QString draftId = world.row(mine, QStringLiteral("6601"))->id;
    // Looks the button up on each use, since a reload may have replaced the card that held it.
    const auto deleteButton = [&] {
        auto *card = world.find<InitiatedTaskCard>(QStringLiteral("initiated-card-") + draftId);
        return card ? card->findChild<DesktopPlainButton *>(QStringLiteral("initiated-card-delete"))
                    : nullptr;
    };
    const auto dialog = [&] {
        // A closed dialog goes at the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return world.window->findChild<DesktopInitiatedTaskConfirmDialog *>(
            QStringLiteral("initiated-task-confirm-dialog"));
    };

    // Cancelling shows nothing and deletes nothing.
    deleteButton()->click();
    // The dialog is polled for because it need not be there when the click returns. The same
    // lookup giving null later is how the test knows that it has closed.
    QVERIFY(waitUntil([&] { return dialog() != nullptr; }));
    QCOMPARE(dialog()->findChild<QLabel *>(QStringLiteral("initiated-task-confirm-text"))->text(),
             QStringLiteral("是否确认删除？"));
    dialog()->modalDialog()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return dialog() == nullptr; }));
    QVERIFY(world.row(mine, QStringLiteral("6601")));
    QVERIFY(world.toasts().isEmpty());

    // A refused delete stays in the dialog, in red, without a toast.
    world.fixture.service.fault("DELETE", "/workflow/instance/deleteByInstanceIds/*",
                                Fault::envelopeCode(500, "流程已被锁定"));
    deleteButton()->click();
    QVERIFY(waitUntil([&] { return dialog() != nullptr; }));
    dialog()->modalDialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return dialog()->error().has_value(); }));
    QCOMPARE(*dialog()->error(), QStringLiteral("流程已被锁定"));
    QVERIFY(dialog()->findChild<QLabel *>(QStringLiteral("initiated-task-confirm-error"))->isVisible());
    // The dialog must leave its submitting state after the refusal, because the same dialog is
    // confirmed a second time below.
    QVERIFY(!dialog()->isSubmitting());
    QVERIFY(world.toasts().isEmpty());

    // Confirming again once the service accepts closes the dialog and reloads the list.
    world.fixture.service.clearFaults();
    dialog()->modalDialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return dialog() == nullptr; }));
    QVERIFY(world.idle(mine));
    // The row is checked only after the inbox is idle, so it is the reloaded list that lacks the
    // draft. The toast may come later still and is therefore polled for.
    QVERIFY(!world.row(mine, QStringLiteral("6601")));
    QVERIFY(waitUntil([&] { return world.toasts().join(QString()).contains(QStringLiteral("删除成功")); }));
}

void TestApprovalTaskPages::initiatedStoredFilterAndReset()
{
    PagesWorld world;
    QVERIFY(world.signedIn);
    DesktopApprovalFilter stored;
    stored.flowName = QStringLiteral("项目");
    stored.beginTime = QStringLiteral("2026-12-01 00:00:00");
    // The filter and the page size of 20 are in the inbox before the page is created, and
    // awaitOutcome finishes each call before the next, so the page has to pick up existing state.
    awaitOutcome(world.inbox->applyFilter(stored, mine));
    awaitOutcome(world.inbox->setMinePage(1, 20));
    auto *page = world.show(new DesktopInitiatedTasksPage(world.inbox.get(), {}), mine);
    QVERIFY(page);
    // Only a begin time: the scope stays at "all".
    QCOMPARE(page->timeScope().mode(), DesktopTimeScope::modeAll);
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("initiated-tasks-flow"))->text(),
             QStringLiteral("项目"));
    // The placeholder is read as a property, which avoids depending on the editor's concrete
    // class; the expected text is wrapped in a QVariant to match.
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("initiated-tasks-keyword"))
                 ->input()
                 ->editor()
                 ->property("placeholderText"),
             QVariant(QStringLiteral("请输入项目名称、客户、收款人或业务标题")));
    world.find<DesktopButton>(QStringLiteral("initiated-tasks-reset"))->click();
    QVERIFY(world.idle(mine));
    // On this tab reset also restores the page size, from 20 back to 10, together with an empty
    // filter.
    QCOMPARE(world.inbox->minePageSize(), 10);
    QCOMPARE(world.inbox->mineFilter(), DesktopApprovalFilter());
    QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("initiated-tasks-flow"))->text(), QString());

    // The stored begin time now has an end as well, so the pair becomes a custom range of 1 to 31
    // December; the time of day is dropped.
    stored.endTime = QStringLiteral("2026-12-31 23:59:59");
    awaitOutcome(world.inbox->applyFilter(stored, mine));
    // The scope is read straight after construction with no wait, so the constructor itself must
    // restore it. This page is never put in the window and has no parent, so the test deletes it.
    auto *again = new DesktopInitiatedTasksPage(world.inbox.get(), {});
    QCOMPARE(again->timeScope().mode(), DesktopTimeScope::modeCustom);
    QCOMPARE(again->timeScope().range(),
             std::optional<DesktopDateRange>({QDate(2026, 12, 1), QDate(2026, 12, 31)}));
    delete again;
}

void TestApprovalTaskPages::historyCopyListDiffers()
{
    PagesWorld world;
    QVERIFY(world.signedIn);
    auto *page = world.show(new DesktopHistoryTasksPage(copy, world.inbox.get(), {}), copy);
    QVERIFY(page);
    // Without this check an empty list would let the loop below pass with nothing examined.
    QVERIFY(!page->cards().isEmpty());
    QVERIFY(!world.find<QWidget>(QStringLiteral("history-tasks-pick-applicants")));
    QVERIFY(!world.find<QWidget>(QStringLiteral("history-card-handling")));
    for (HistoryCard *card : page->cards()) {
        QVERIFY(card->findChild<DesktopElidedLabel *>(QStringLiteral("history-card-applicant"))
                    ->text()
                    .startsWith(QStringLiteral("发起人：")));
    }
}

void TestApprovalTaskPages::historyAvatarFallback_data()
{
    QTest::addColumn<QString>("applicant");
    QTest::addColumn<bool>("copyList");
    QTest::addColumn<QString>("avatar");
    // The avatar takes the first ideograph in the name, so \"Bob 王芳\" gives 王. A name without one,
    // or an empty name, falls back to a character for the list: 已 for finished and 抄 for copied.
    QTest::newRow("latin, finished") << "Alice" << false << "已";
    QTest::newRow("latin, copied") << "Alice" << true << "抄";
    QTest::newRow("first ideograph") << "Bob 王芳" << true << "王";
    QTest::newRow("empty") << "" << false << "已";
}

void TestApprovalTaskPages::historyAvatarFallback()
{
    QFETCH(QString, applicant);
    QFETCH(bool, copyList);
    DesktopApprovalTask task = sampleTask(QStringLiteral("h1"), copyList ? copy : done);
    task.applicant = applicant;
    auto *card = new HistoryCard(task, copyList, {}, false);
    CardHost host(card);
    QTEST(card->findChild<DesktopApprovalTaskAvatar *>()->text(), "avatar");
}

void TestApprovalTaskPages::historyCopyTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The year and seconds are cut from a readable time, a bare date counts as midnight, and text
    // that cannot be parsed is shown unchanged.
    QTest::newRow("date and time") << "2026-03-04 05:06:07"
                                   << "03-04 05:06";
    QTest::newRow("date only") << "2026-12-09"
                               << "12-09 00:00";
    QTest::newRow("unreadable") << "昨天下午"
                                << "昨天下午";
}

void TestApprovalTaskPages::historyCopyTime()
{
    QFETCH(QString, text);
    QTEST(HistoryCard::copyTime(text), "shown");
    DesktopApprovalTask task = sampleTask(QStringLiteral("h1"), copy);
    task.timeText = text;
    auto *card = new HistoryCard(task, true, {}, false);
    CardHost host(card);
    // The card must use the same shortening as the static function, behind the label for copied
    // tasks.
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("history-card-time"))->text(),
             QStringLiteral("抄送时间：") + HistoryCard::copyTime(text));
}

void TestApprovalTaskPages::historyStatusPills()
{
    // On the finished list the handling time is shown in full with year and seconds, unlike the
    // copied list. The task has no start time, so that line shows a dash.
    DesktopApprovalTask task = sampleTask(QStringLiteral("h1"), done);
    task.source.flowTaskStatus = QStringLiteral("reject");
    task.source.flowTaskStatusLabel = QStringLiteral("已驳回");
    task.source.approverName = QStringLiteral("演示管理员");
    task.timeText = QStringLiteral("2026-12-09 10:00:00");
    auto *card = new HistoryCard(task, false, {}, false);
    CardHost host(card);
    // Without a whole-flow status there is no whole-flow pill.
    QVERIFY(!card->findChild<QWidget *>(QStringLiteral("history-card-flow-status")));
    auto *handling = card->findChild<DesktopTag *>(QStringLiteral("history-card-handling-tag"));
    QCOMPARE(handling->label(), QStringLiteral("已驳回"));
    QCOMPARE(handling->textColor(), desktopWebTagColors(DesktopTagTone::Danger).text);
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("history-card-approver"))->text(),
             QStringLiteral("办理人：演示管理员"));
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("history-card-time"))->text(),
             QStringLiteral("办理时间：2026-12-09 10:00:00"));
    QCOMPARE(card->findChild<DesktopElidedLabel *>(QStringLiteral("history-card-start"))->text(),
             QStringLiteral("发起时间：-"));

    task.source.flowStatus = QStringLiteral("finish");
    task.source.flowStatusLabel = QStringLiteral("已完成");
    // Only the status changes here and the label still says 已驳回, yet the tag must read 通过: for a
    // passed task the status decides the text, not the label that came with it.
    task.source.flowTaskStatus = QStringLiteral("pass");
    auto *passed = new HistoryCard(task, false, {}, false);
    CardHost other(passed);
    QCOMPARE(passed->findChild<DesktopTag *>(QStringLiteral("history-card-flow-status-tag"))->label(),
             QStringLiteral("已完成"));
    QCOMPARE(passed->findChild<DesktopTag *>(QStringLiteral("history-card-handling-tag"))->label(),
             QStringLiteral("通过"));
}

void TestApprovalTaskPages::historyApplicantsRestoredAndSent()
{
    PagesWorld world;
    QVERIFY(world.signedIn);
    int picks = 0;
    QList<SelectableUser> offered;
    // The lambda is not a coroutine itself. It records the call and the users it was offered right
    // away, then returns the task made by pickedUsers, so its captured references are not needed
    // once it has returned.
    DesktopApplicantPicker picker =
        [&picks, &offered](
            QWidget *, QList<SelectableUser> chosen) -> QCoro::Task<std::optional<QList<SelectableUser>>> {
        ++picks;
        offered = chosen;
        SelectableUser zhang;
        zhang.userId = QStringLiteral("2");
        zhang.nickName = QStringLiteral("张伟");
        SelectableUser li;
        li.userId = QStringLiteral("3");
        li.nickName = QStringLiteral("李娜");
        return pickedUsers({zhang, li});
    };
    auto *page = world.show(new DesktopHistoryTasksPage(done, world.inbox.get(), {}, picker), done);
    QVERIFY(page);
    auto *badge = world.find<QLabel>(QStringLiteral("history-tasks-applicant-count"));
    QCOMPARE(badge->text(), QStringLiteral("0"));
    world.find<DesktopButton>(QStringLiteral("history-tasks-pick-applicants"))->click();
    QVERIFY(world.idle(done));
    QCOMPARE(picks, 1);
    QCOMPARE(world.inbox->historyFilter(done).createByIds, (QStringList{"2", "3"}));
    // The same label object is read before and after picking, so the count must be updated in
    // place.
    QCOMPARE(badge->text(), QStringLiteral("2"));

    // The tab shown again: the ids come back as stand-ins, counted and sent again.
    delete page;
    auto *again = world.show(new DesktopHistoryTasksPage(done, world.inbox.get(), {}, picker), done);
    QVERIFY(again);
    QCOMPARE(world.find<QLabel>(QStringLiteral("history-tasks-applicant-count"))->text(),
             QStringLiteral("2"));
    // The inbox's filter stores ids but no names, so the new page knows both users only by id and
    // shows a generic name for them.
    QCOMPARE(again->applicants().size(), 2);
    QCOMPARE(again->applicants().front().userId, QStringLiteral("2"));
    QCOMPARE(again->applicants().front().displayName(), QStringLiteral("已选申请人"));
    // The node text is sent without its outer spaces, and searching must carry the restored
    // applicant ids along with it.
    world.find<DesktopTextFilter>(QStringLiteral("history-tasks-node"))->setText(QStringLiteral(" 审批 "));
    world.find<DesktopButton>(QStringLiteral("history-tasks-search"))->click();
    QVERIFY(world.idle(done));
    QCOMPARE(world.inbox->historyFilter(done).createByIds, (QStringList{"2", "3"}));
    QCOMPARE(world.inbox->historyFilter(done).nodeName, QStringLiteral("审批"));
    world.find<DesktopButton>(QStringLiteral("history-tasks-pick-applicants"))->click();
    QVERIFY(world.idle(done));
    // The picker is opened with the restored users as its current choice, so it receives both
    // entries under the generic name.
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.front().nickName, QStringLiteral("已选申请人"));
}

void TestApprovalTaskPages::cardsShowMoneyAlike_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    // Five cases on each of three tabs make fifteen rows. A number under a label with 金额 gets two
    // decimals, so 860.5 becomes 860.50 and 1200 becomes 1200.00; a dash stays a dash. The same
    // 860.5 under 报销人 is not money and stays as sent.
    for (const QString &tab : {wait, mine, done}) {
        const QByteArray name = tab.toUtf8();
        QTest::newRow(name + " one place") << tab << "报销金额"
                                           << "860.5"
                                           << "报销金额：860.50";
        QTest::newRow(name + " negative") << tab << "报销金额"
                                          << "-499.5"
                                          << "报销金额：-499.50";
        QTest::newRow(name + " whole") << tab << "付款金额"
                                       << "1200"
                                       << "付款金额：1200.00";
        QTest::newRow(name + " dash") << tab << "金额"
                                      << "-"
                                      << "金额：-";
        QTest::newRow(name + " no money") << tab << "报销人"
                                          << "860.5"
                                          << "报销人：860.5";
    }
}

// One amount reads alike on every tab's card, whether its field came from the card or the summary.
void TestApprovalTaskPages::cardsShowMoneyAlike()
{
    QFETCH(QString, tab);
    QFETCH(QString, label);
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    DesktopApprovalTask task = sampleTask(QStringLiteral("m1"), tab);
    task.summaryFields = {{label, sent}};
    QWidget *card = cardOnTab(task, tab);
    CardHost host(card);
    auto *field = card->findChild<DesktopElidedLabel *>(QStringLiteral("approval-summary-field"));
    QVERIFY(field);
    QCOMPARE(field->text(), shown);
    // currentDataTag returns a C string, so it is compared with a QByteArray to match the
    // characters and not the addresses. One row is enough for the saved picture.
    if (QTest::currentDataTag() == QByteArray("mine negative")) {
        QVERIFY(saveScreenArtifact(card, QStringLiteral("approval-initiated-card-negative-amount.png")));
    }
}

void TestApprovalTaskPages::cardFactsTakeTheirRoom_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("elided");
    for (const QString &tab : {wait, mine, done}) {
        const QByteArray name = tab.toUtf8();
        // The first value already has two decimals, so it is shown as sent. The other is 120
        // full-width characters, longer than a card 1200 pixels wide can show on one line.
        QTest::newRow(name + " wider than a cell") << tab << "114000.00" << false;
        QTest::newRow(name + " longer than the line") << tab << QString(120, QChar(0x91D1)) << true;
    }
}

// A fact wider than its cell takes the room beside it and elides only past the line's end, its whole
// text in the tooltip.
void TestApprovalTaskPages::cardFactsTakeTheirRoom()
{
    QFETCH(QString, tab);
    QFETCH(QString, value);
    QFETCH(bool, elided);
    DesktopApprovalTask task = sampleTask(QStringLiteral("r1"), tab);
    task.summaryFields = {{QStringLiteral("初始立项金额"), value},
                          {QStringLiteral("项目名称"), QStringLiteral("一号楼")}};
    QWidget *card = cardOnTab(task, tab);
    CardHost host(card);
    QTRY_VERIFY(card->isVisible());
    const auto fields = card->findChildren<DesktopElidedLabel *>(QStringLiteral("approval-summary-field"));
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0)->isElided(), elided);
    // The neighbour 一号楼 must stay whole in both rows, so a long first fact may use free room but
    // not squeeze the second.
    QCOMPARE(fields.at(1)->isElided(), false);
    QVERIFY(shownToolTip(fields.at(0)).endsWith(value));
    if (QTest::currentDataTag() == QByteArray("mine wider than a cell")) {
        QVERIFY(saveScreenArtifact(card, QStringLiteral("approval-initiated-card-wide-fact.png")));
    }
}

// The test class is declared in a .cpp file, so the moc output included after the entry point is
// what supplies its meta-object code, including the slot list Qt Test runs.
APP_TEST_MAIN(TestApprovalTaskPages)
#include "test_approval_task_pages.moc"
