/*
 * Drives the work notice page through its widgets and checks what the user sees, what the
 * controller holds and what reaches the test service. The cases seed notices into a
 * WorkNoticePageWorld of their own, act by clicks or controller calls, wait until the controller
 * is idle, and then compare cards, filters and recorded requests. A service fault has to be set
 * before the call it should hit, and request checks belong after the wait. The clock is the one
 * thing the cases share: it stands still from the first case to the last, so day headings do not
 * depend on when the tests run.
 */
#include "core/async/ignoring_failure.h"
#include "core/time/app_clock.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/pages/desktop_message_list.h"
#include "features/messages/pages/desktop_work_notice_card.h"
#include "features/messages/pages/desktop_work_notice_page.h"
#include "features/messages/pages/notice_action_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_loading_mask.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_filter_toolbar.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/select/desktop_option_list.h"

#include "message_test_world.h"
#include "service/fault.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "work_notice_page_world.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <memory>

using ordered_json = nlohmann::ordered_json;

namespace {

// The seeded dates are chosen around this moment: 2026-12-10 is today, 2026-12-09 yesterday.
const QDateTime pageNow(QDate(2026, 12, 10), QTime(10, 0));

// Keeps the menu's order and leaves out items that are not entry buttons, which the cast turns
// into null.
QList<DesktopMenuItemButton *> entries(DesktopSelectMenu *menu)
{
    QList<DesktopMenuItemButton *> found;
    for (QWidget *item : menu->items()) {
        if (auto *button = qobject_cast<DesktopMenuItemButton *>(item)) {
            found.append(button);
        }
    }
    return found;
}

// Because the order is kept, comparing the whole list also proves that no further option is
// offered.
QStringList entryTexts(DesktopSelectFilter *filter)
{
    QStringList texts;
    for (DesktopMenuItemButton *entry : entries(filter->menu())) {
        texts.append(entry->text());
    }
    return texts;
}

// Activates the first entry with exactly this text, without opening the menu. QFAIL returns from
// this helper alone: the calling case is marked as failed but runs on.
void choose(DesktopSelectFilter *filter, const QString &text)
{
    for (DesktopMenuItemButton *entry : entries(filter->menu())) {
        if (entry->text() == text) {
            entry->activate();
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry ") + text));
}

// The title is looked up by object name under the dialog's frame, so the dialog has to be built
// with its frame first.
QString titleOf(NoticeActionDialog *dialog)
{
    return dialog->frame()->findChild<DesktopElidedLabel *>(QStringLiteral("desktop-modal-title"))->text();
}

// Finds the button by its visible text, as the failure view and the error notice both carry one.
// Null when the holder has no such button.
DesktopButton *retryOf(QWidget *holder)
{
    for (DesktopButton *button : holder->findChildren<DesktopButton *>()) {
        if (button->text() == QStringLiteral("重试")) {
            return button;
        }
    }
    return nullptr;
}

// The value of a query parameter of the last page read; none when it was not sent.
std::optional<std::string> lastPageParameter(const MessageTestWorld &world, const std::string &key)
{
    // Walks back from the newest request and stops at the first page read, even if that one lacks
    // the key. An older value can't leak in: once "工人管理" is chosen, the earlier
    // businessType=project_settlement no longer counts.
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (request->method == "GET" && request->path == MessageTestWorld::pagePath) {
            for (const auto &[name, value] : request->query) {
                if (name == key) {
                    return value;
                }
            }
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Body of the newest action sent for one notice, matched on method and full path, so posts for
// other ids are skipped. None when nothing was sent; a body that is not JSON makes the parse
// throw.
std::optional<ordered_json> lastActionBody(const MessageTestWorld &world, const std::string &id)
{
    const std::vector<ServiceRequest> requests = world.fixture.service.requests();
    for (auto request = requests.rbegin(); request != requests.rend(); ++request) {
        if (request->method == "POST" && request->path == MessageTestWorld::noticeBase + id + "/action") {
            return ordered_json::parse(request->body);
        }
    }
    return std::nullopt;
}

// A pending notice with a chosen creation time, built on the common row so that a case spells out
// just the fields it is about.
ordered_json datedRow(const std::string &id, const std::string &createTime,
                      const std::string &businessType = {})
{
    ordered_json row = noticeRow(id, "pending");
    row["createTime"] = createTime;
    row["statusText"] = "审批中";
    // Without a type the row stays as noticeRow made it, instead of getting an empty businessType.
    if (!businessType.empty()) {
        row["businessType"] = businessType;
    }
    return row;
}

// Pending notices numbered from 1, with ids n01, n02 and so on. The first page shows 20 cards, so
// rows(25) leaves 5 for "加载更多", while rows(2) and rows(3) fit on one page.
MessageSeed rows(int count)
{
    MessageSeed seed;
    seed.notices = noticeRows(1, count, "pending");
    return seed;
}

} // namespace

// Qt Test runs the private slots in the order of their declaration, with initTestCase before and
// cleanupTestCase after the rest. The cases don't build on each other, as each sets up its own
// service, controller and window.
class TestWorkNoticePage final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void filtersAndTheirCoupling();
    void searchResetAndMarkAllRead();
    void busyDisablesTheActions();
    void firstLoadStates();
    void refreshKeepsTheNoticesShown();
    void loadMoreFailure();
    void dayGroups();
    void updatesOffered();
    void detailPaneOpensAndCloses();
    void clicksOutsideClose();
    void contentKeepsItsWidth();
    void approveFromACard();
    void rejectNeedsAReason();
    void failedActionStaysInTheDialog();
};

// The source is set before the first world exists, so a page can't be built against the real time.
void TestWorkNoticePage::initTestCase()
{
    AppClock::setSource([] { return pageNow; });
}

// Undoes initTestCase, so the fixed time does not outlive this class.
void TestWorkNoticePage::cleanupTestCase()
{
    AppClock::resetSource();
}

// Walks through status, business type and notice type in turn, checking each time that the
// controller, the shown filter and the query sent agree. Later steps build on the filters left by
// earlier ones.
void TestWorkNoticePage::filtersAndTheirCoupling()
{
    MessageSeed seed;
    seed.notices = {datedRow("p1", "2026-12-10 09:00:00", "project_settlement"),
                    datedRow("w1", "2026-12-10 08:00:00")};
    // Makes w1 the one row that is not an approval, so the last step can tell from the cards that
    // the type filter worked.
    seed.notices.back()["noticeType"] = "worker_management";
    WorkNoticePageWorld world(seed);
    QVERIFY(world.world.signedIn);
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;

    // Neither the status "已读" nor the type "业务预警" is offered here.
    QCOMPARE(entryTexts(page->statusFilter()), (QStringList{"全部", "待处理", "未读"}));
    QCOMPARE(entryTexts(page->typeFilter()), (QStringList{"全部", "审批通知", "工人管理"}));

    choose(page->statusFilter(), QStringLiteral("未读"));
    QVERIFY(world.settled());
    QCOMPARE(world.messages->filter(), WorkNoticeFilter::unread);
    QCOMPARE(page->statusFilter()->value(), QStringLiteral("unread"));
    // The unread filter travels as readFlag "0", a different parameter from the status that "待处理"
    // uses.
    QCOMPARE(lastPageParameter(world.world, "readFlag"), std::optional<std::string>("0"));

    // A business type while the type is "全部" narrows to approvals.
    DesktopWorkNoticeBusinessTypeSelect *types = page->businessTypeSelect();
    // This select is operated by a real click, as opposed to choose(), so that opening the menu is
    // covered as well.
    QTest::mouseClick(types->input(), Qt::LeftButton);
    QVERIFY(types->menu()->isOpen());
    // Picks by position: index 1 is the project settlement entry.
    types->listView()->pick(1);
    QVERIFY(world.settled());
    QCOMPARE(world.messages->typeFilter(), WorkNoticeTypeFilter::approval);
    QCOMPARE(world.messages->businessTypeFilters(),
             QSet<WorkNoticeBusinessTypeFilter>{WorkNoticeBusinessTypeFilter::projectSettlement});
    // The pick changed a second filter too: the type moved from "全部" to "approval" with no click
    // on it.
    QCOMPARE(page->typeFilter()->value(), QStringLiteral("approval"));
    QCOMPARE(types->selected(),
             QList<WorkNoticeBusinessTypeFilter>{WorkNoticeBusinessTypeFilter::projectSettlement});
    QCOMPARE(lastPageParameter(world.world, "businessType"),
             std::optional<std::string>("project_settlement"));
    types->menu()->close();

    // "工人管理" drops the business types.
    choose(page->typeFilter(), QStringLiteral("工人管理"));
    QVERIFY(world.settled());
    QCOMPARE(world.messages->typeFilter(), WorkNoticeTypeFilter::workerManagement);
    QVERIFY(world.messages->businessTypeFilters().isEmpty());
    QVERIFY(types->selected().isEmpty());
    QCOMPARE(lastPageParameter(world.world, "noticeType"), std::optional<std::string>("worker_management"));
    // None means that the parameter was left out altogether; an empty value would fail here.
    QCOMPARE(lastPageParameter(world.world, "businessType"), std::nullopt);
    QCOMPARE(world.cardIds(), QStringList{"w1"});
}

// Counts page reads before and after each click, since a reset at the defaults and a search look
// the same on screen.
void TestWorkNoticePage::searchResetAndMarkAllRead()
{
    WorkNoticePageWorld world(rows(3));
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;
    const std::size_t pages = world.world.pageReads();

    // "重置" at the defaults loads nothing.
    page->filterActions()->resetButton()->click();
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // read the time to show up.
    QTest::qWait(100);
    QCOMPARE(world.world.pageReads(), pages);

    page->filterActions()->searchButton()->click();
    QVERIFY(waitUntil([&] { return world.world.pageReads() == pages + 1; }));
    QVERIFY(world.settled());

    // Two filters are moved away from their defaults, so the reset has to bring back both and not
    // just one.
    choose(page->statusFilter(), QStringLiteral("待处理"));
    QVERIFY(world.settled());
    choose(page->typeFilter(), QStringLiteral("审批通知"));
    QVERIFY(world.settled());
    const std::size_t filtered = world.world.pageReads();
    page->filterActions()->resetButton()->click();
    // settled() is also true while no load has begun, so the filter's return to "all" is awaited
    // first.
    QVERIFY(waitUntil([&] { return world.messages->filter() == WorkNoticeFilter::all; }));
    QVERIFY(world.settled());
    QCOMPARE(world.messages->typeFilter(), WorkNoticeTypeFilter::all);
    // Asks for more reads, not for exactly one, so the case doesn't fix how many a reset takes.
    QVERIFY(world.world.pageReads() > filtered);
    QCOMPARE(lastPageParameter(world.world, "status"), std::nullopt);
    QCOMPARE(page->statusFilter()->value(), QString());
    QCOMPARE(page->typeFilter()->value(), QString());

    QCOMPARE(page->markAllReadButton()->text(), QStringLiteral("全部已读"));
    QCOMPARE(page->markAllReadButton()->tone(), DesktopPlainButtonTone::Success);
    page->markAllReadButton()->click();
    // Waits for the request and then for the card: the first proves that the service was told, the
    // second that the dot went away on screen.
    QVERIFY(
        waitUntil([&] { return world.world.count("PUT", MessageTestWorld::noticeBase + "read-all") == 1; }));
    // Looks the card up again on each try, so that it doesn't hold on to a card which an update
    // may have replaced.
    QVERIFY(waitUntil([&] { return world.card(QStringLiteral("n01")) && !world.card("n01")->unreadDot(); }));
}

// Tells the two kinds of work apart: a refresh blocks search and reset, while a load blocks "全部已读"
// as well.
void TestWorkNoticePage::busyDisablesTheActions()
{
    WorkNoticePageWorld world(rows(3));
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;
    QVERIFY(page->filterActions()->searchButton()->isEnabled());

    // A refresh keeps "全部已读" available; a load does not.
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(400));
    // A QCoro task starts running when it is called, so the controller is already busy on the next
    // line. The delay of 400 ms keeps the answer away while the buttons are checked.
    QCoro::Task<void> refreshing = world.messages->refresh();
    QVERIFY(!page->filterActions()->searchButton()->isEnabled());
    QVERIFY(!page->filterActions()->resetButton()->isEnabled());
    QVERIFY(page->markAllReadButton()->isEnabled());
    // The refresh has to finish before the next step, or the load would start on top of it and the
    // two states could not be told apart.
    QVERIFY(awaitOutcome(std::move(refreshing)).done);

    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(400));
    QCoro::Task<void> loading = world.messages->selectFilter(WorkNoticeFilter::pending);
    QVERIFY(!page->filterActions()->searchButton()->isEnabled());
    QVERIFY(!page->markAllReadButton()->isEnabled());
    QVERIFY(awaitOutcome(std::move(loading)).done);
    // Both buttons come back once the load is done, so the busy state does not stick.
    QVERIFY(page->filterActions()->searchButton()->isEnabled());
    QVERIFY(page->markAllReadButton()->isEnabled());
}

// Covers loading, empty and failed, with a separate world in each block, because the first load
// happens once in the life of a controller.
void TestWorkNoticePage::firstLoadStates()
{
    {
        WorkNoticePageWorld world(rows(2));
        world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(400));
        // Starts the load without awaiting it, to look at the loading view while the answer is
        // held back.
        QCoro::Task<void> loading = world.messages->load();
        QCOMPARE(world.page->list()->view(), DesktopMessageList::View::loading);
        QVERIFY(world.page->list()->loadingView()->isVisible());
        QCOMPARE(world.page->list()->loadingView()->findChild<DesktopLoadingSpinner *>()->label(),
                 QStringLiteral("正在加载消息"));
        QVERIFY(awaitOutcome(std::move(loading)).done);
        QCOMPARE(world.page->list()->view(), DesktopMessageList::View::items);
        QCOMPARE(world.cardIds(), (QStringList{"n01", "n02"}));
    }
    {
        // An empty seed gives a read that succeeds with no notices, which has to show the empty
        // view and not the failure.
        WorkNoticePageWorld world(MessageSeed{});
        QVERIFY(world.load());
        QCOMPARE(world.page->list()->view(), DesktopMessageList::View::empty);
        QCOMPARE(world.page->list()->emptyView()->message(), QStringLiteral("暂无消息"));
    }
    {
        WorkNoticePageWorld world(rows(2));
        world.world.fixture.service.fault("GET", MessageTestWorld::pagePath,
                                          Fault::envelopeCode(500, "服务繁忙"));
        // Holds although the service answers with an error: it says that the load ran to its end,
        // not that it succeeded. The failure shows in the view.
        QVERIFY(world.load());
        QCOMPARE(world.page->list()->view(), DesktopMessageList::View::failed);
        QCOMPARE(world.page->list()->failureView()->message(), QStringLiteral("消息加载失败"));
        DesktopButton *retry = retryOf(world.page->list()->failureView());
        QVERIFY(retry);
        retry->click();
        // The fault is not cleared before the click, so this counts on it having been used up by
        // the first read.
        QVERIFY(waitUntil([&] { return world.page->cards().size() == 2; }));
        QVERIFY(world.messages->isRefreshing() || world.settled());
    }
}

// The controller empties its items for a refresh while the page goes on showing the old cards. The
// two counts differ on purpose here: 0 items against 20 cards.
void TestWorkNoticePage::refreshKeepsTheNoticesShown()
{
    WorkNoticePageWorld world(rows(25));
    QVERIFY(world.load());
    DesktopMessageList *list = world.page->list();
    QCOMPARE(world.page->cards().size(), 20);

    // While the refresh runs the old notices stay under the mask.
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(400));
    world.page->filterActions()->searchButton()->click();
    // Read right after the click, before events are processed, so the refresh has to begin within
    // the click itself.
    QVERIFY(world.messages->isRefreshing());
    // Waits for the moment that matters: the controller has let go of its items and the answer is
    // still held back.
    QVERIFY(waitUntil([&] { return world.messages->items().isEmpty(); }));
    QCOMPARE(list->view(), DesktopMessageList::View::items);
    QCOMPARE(world.page->cards().size(), 20);
    QVERIFY(list->loadingMask()->isLoading());
    QCOMPARE(
        list->loadingMask()->findChild<QWidget *>(QStringLiteral("desktop-loading-mask"))->accessibleName(),
        QStringLiteral("正在刷新消息"));
    QVERIFY(world.settled());
    QVERIFY(!list->loadingMask()->isLoading());

    // A failed refresh keeps them too, with "刷新失败" and its retry.
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath,
                                      Fault::envelopeCode(500, "服务繁忙"));
    world.page->filterActions()->searchButton()->click();
    QVERIFY(world.settled());
    // After the failure the items are still empty, so the 20 cards checked next come from what the
    // page kept.
    QVERIFY(world.messages->items().isEmpty());
    QCOMPARE(world.page->cards().size(), 20);
    QVERIFY(list->errorNotice()->isVisible());
    QCOMPARE(list->errorNotice()->message(), QStringLiteral("刷新失败"));
    const std::size_t pages = world.world.pageReads();
    retryOf(list->errorNotice())->click();
    QVERIFY(world.settled());
    // One more read exactly: the retry repeats the refresh once.
    QCOMPARE(world.world.pageReads(), pages + 1);
    QVERIFY(!list->errorNotice()->isVisible());
    // With the answer in, controller and page agree again at 20.
    QCOMPARE(world.messages->items().size(), 20);
}

// Of 25 notices 20 are shown, so the row for more is there. A failure must keep those 20 and let
// the same page be asked for again.
void TestWorkNoticePage::loadMoreFailure()
{
    WorkNoticePageWorld world(rows(25));
    QVERIFY(world.load());
    DesktopMessageList *list = world.page->list();
    QVERIFY(list->loadMoreRow()->isVisible());
    QCOMPARE(list->loadMoreButton()->text(), QStringLiteral("加载更多"));
    QVERIFY(list->loadMoreButton()->isEnabled());

    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath,
                                      Fault::envelopeCode(500, "服务繁忙"));
    list->loadMoreButton()->click();
    // Text and disabled state are checked without a wait in between, as the button has to change
    // within the click to stop a second one.
    QCOMPARE(list->loadMoreButton()->text(), QStringLiteral("加载中…"));
    QVERIFY(!list->loadMoreButton()->isEnabled());
    QVERIFY(world.settled());
    QCOMPARE(world.page->cards().size(), 20);
    QCOMPARE(list->errorNotice()->message(), QStringLiteral("加载更多失败"));
    // After the failure the button stays disabled, which leaves the retry in the error notice as
    // the way on.
    QVERIFY(!list->loadMoreButton()->isEnabled());

    retryOf(list->errorNotice())->click();
    QVERIFY(world.settled());
    // 20 cards from page 1 and 5 from page 2. The last read asked for page 2, so the failed
    // attempt did not move the page number on.
    QCOMPARE(world.page->cards().size(), 25);
    QCOMPARE(lastPageParameter(world.world, "pageNum"), std::optional<std::string>("2"));
    QVERIFY(!list->errorNotice()->isVisible());
    // All 25 are shown, so nothing is left to load and the row goes away.
    QVERIFY(!list->loadMoreRow()->isVisible());
}

// Five rows make four headings: a and b share "今天", c is "昨天", d lies in the current year and
// shows "12-01", e is from another year and shows its full date.
void TestWorkNoticePage::dayGroups()
{
    MessageSeed seed;
    seed.notices = {datedRow("a", "2026-12-10 09:00:00"), datedRow("b", "2026-12-10 07:00:00"),
                    datedRow("c", "2026-12-09 18:00:00"), datedRow("d", "2026-12-01 08:00:00"),
                    datedRow("e", "2025-06-01 08:00:00")};
    // Index 2 is row c. It loses its creation time and gets a start time instead, so "昨天" appears
    // only if the grouping falls back to startTime.
    seed.notices[2].erase("createTime");
    seed.notices[2]["startTime"] = "2026-12-09 18:00:00";
    WorkNoticePageWorld world(seed);
    QVERIFY(world.load());
    QStringList headings;
    for (QLabel *heading : world.page->list()->groupHeadings()) {
        headings.append(heading->text());
        // Plain text, so that a heading is shown as it stands and not read as markup.
        QCOMPARE(heading->textFormat(), Qt::PlainText);
    }
    QCOMPARE(headings, (QStringList{"今天", "昨天", "12-01", "2025-06-01"}));
}

// Checks that new notices don't push the list around while one is being read, and that the button
// then brings them in.
void TestWorkNoticePage::updatesOffered()
{
    WorkNoticePageWorld world(rows(3));
    QVERIFY(world.load());
    QVERIFY(!world.page->updatesButton()->isVisible());
    // With a notice open the check leaves the list alone and offers the update.
    world.clickCard(QStringLiteral("n02"));
    // The detail read has to end first, so that the check below runs with just an open notice and
    // no request under way.
    QVERIFY(waitUntil([&] { return !world.messages->isDetailLoading(); }));
    // Added at the service after the page was loaded, so the page can learn of n90 just by asking
    // again.
    world.world.addNotice(noticeRow("n90"));
    QVERIFY(awaitOutcome(world.messages->checkForNewMessages()).done);
    QVERIFY(world.page->updatesButton()->isVisible());
    QCOMPARE(world.page->updatesButton()->text(), QStringLiteral("消息有更新，点击刷新"));
    // The button is visible and the card is missing: the update was offered, not applied.
    QVERIFY(!world.card(QStringLiteral("n90")));

    world.page->updatesButton()->click();
    QVERIFY(waitUntil([&] { return world.card(QStringLiteral("n90")) != nullptr; }));
    QVERIFY(world.settled());
    QVERIFY(!world.page->updatesButton()->isVisible());
}

// Follows one notice from opening to closing, with the counters of the world showing how often the
// page called back.
void TestWorkNoticePage::detailPaneOpensAndCloses()
{
    WorkNoticePageWorld world(rows(3));
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;
    QVERIFY(!page->detailPane()->isVisible());
    QVERIFY(!page->detailContent());

    world.clickCard(QStringLiteral("n02"));
    QCOMPARE(world.opened, QStringList{"n02"});
    QVERIFY(page->detailPane()->isVisible());
    QCOMPARE(page->detailPane()->findChild<QLabel *>(QStringLiteral("work-notice-detail-title"))->text(),
             QStringLiteral("通知详情"));
    QCOMPARE(page->closeDetailButton()->toolTipText(), QStringLiteral("关闭详情"));
    QVERIFY(page->detailContent());
    QCOMPARE(page->detailContent()->objectName(), QStringLiteral("stand-in-detail"));
    QVERIFY(world.card(QStringLiteral("n02"))->flags().selected);
    QVERIFY(!world.card(QStringLiteral("n01"))->flags().selected);
    QVERIFY(waitUntil([&] { return !world.messages->isDetailLoading(); }));
    // Reading the detail changes the notice, not the open id: the content stays.
    QCOMPARE(world.built, 1);

    world.clickCard(QStringLiteral("n03"));
    QVERIFY(waitUntil([&] { return world.card(QStringLiteral("n03"))->flags().selected; }));
    // Another id means new content, so the count goes from 1 to 2.
    QCOMPARE(world.built, 2);

    QTest::mouseClick(page->closeDetailButton(), Qt::LeftButton);
    // The page reports the close through its callback; the controller then drops the open notice,
    // and pane, content and selection follow.
    QCOMPARE(world.closed, 1);
    QVERIFY(!page->detailPane()->isVisible());
    QVERIFY(!page->detailContent());
    QVERIFY(!world.card(QStringLiteral("n03"))->flags().selected);
}

// The pane closes on a click outside it, but not on one inside, and a click with nothing open must
// not call back at all.
void TestWorkNoticePage::clicksOutsideClose()
{
    WorkNoticePageWorld world(rows(2));
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;

    // Nothing open: a click elsewhere does nothing.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(world.closed, 0);

    world.clickCard(QStringLiteral("n01"));
    QVERIFY(page->detailPane()->isVisible());
    // Clicks inside the pane stay there.
    QTest::mouseClick(page->detailContent(), Qt::LeftButton, {}, QPoint(4, 4));
    QTest::mouseClick(page->detailPane(), Qt::LeftButton, {}, QPoint(page->detailPane()->width() / 2, 200));
    QCOMPARE(world.closed, 0);
    // A day heading takes no click: the pane closes.
    QLabel *heading = page->list()->groupHeadings().first();
    QTest::mouseClick(heading, Qt::LeftButton, {}, QPoint(4, 4));
    QCOMPARE(world.closed, 1);
    QVERIFY(!page->detailPane()->isVisible());

    world.clickCard(QStringLiteral("n02"));
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(4, 4));
    // The counter runs through the whole case: one close from the heading, one from the page's own
    // background.
    QCOMPARE(world.closed, 2);
}

// Checks the proportions twice, in a wide window and in one narrower than the content may get.
void TestWorkNoticePage::contentKeepsItsWidth()
{
    WorkNoticePageWorld world(rows(2));
    QVERIFY(world.load());
    DesktopWorkNoticePage *page = world.page;
    world.clickCard(QStringLiteral("n01"));
    QTest::qWait(50);
    QWidget *content = page->contentScroll()->widget();
    // The list gets 40 % of the content less one pixel, rounded down. For a content width of 1280
    // that is int(1279 * 0.4) = 511.
    QCOMPARE(page->listColumn()->width(), int((content->width() - 1) * 0.4));
    // The toolbar may take at most 40 % of the page height, so 344 of 860 pixels, and scrolls
    // beyond that.
    QVERIFY(page->toolbarScroll()->height() <= int(page->height() * 0.4));

    world.window->resize(700, 500);
    QVERIFY(waitUntil([&] { return page->width() <= 700; }));
    QTest::qWait(50);
    // The content stops shrinking at its minimum width and scrolls sideways instead, which the
    // next line proves by the scroll range.
    QVERIFY(content->width() >= DesktopWorkNoticePage::minimumContentWidth);
    QVERIFY(page->contentScroll()->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(page->listColumn()->width(), int((content->width() - 1) * 0.4));
    QVERIFY(page->toolbarScroll()->height() <= int(page->height() * 0.4));
}

// Opens the dialog twice on the same notice: closed the first time, confirmed the second. Only the
// second may send anything.
void TestWorkNoticePage::approveFromACard()
{
    WorkNoticePageWorld world(rows(2));
    QVERIFY(world.load());
    world.card(QStringLiteral("n01"))->approveButton()->click();
    // A QPointer turns null when the dialog is deleted, so it can't be left dangling after a
    // close.
    QPointer<NoticeActionDialog> dialog;
    // The single "=" is meant: it stores the dialog on screen and ends the wait once that is not
    // null.
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    QCOMPARE(titleOf(dialog), QStringLiteral("同意审批"));
    QCOMPARE(dialog->frame()->confirmButton()->text(), QStringLiteral("确认"));
    QCOMPARE(dialog->findChild<DesktopFormField *>()->findChild<DesktopElidedLabel *>()->text(),
             QStringLiteral("审批意见（选填）"));
    QCOMPARE(dialog->commentInput()->maxLines(), 5);

    // Closing sends nothing and completes nothing.
    dialog->frame()->closeButton()->click();
    // Waits for the dialog to leave the screen and not for the pointer to clear, since the
    // deletion may come later.
    QVERIFY(waitUntil([&] { return !world.dialog(); }));
    QTest::qWait(50);
    QCOMPARE(world.world.actionPosts("n01"), std::size_t(0));
    QVERIFY(world.completed.isEmpty());

    world.card(QStringLiteral("n01"))->approveButton()->click();
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    dialog->frame()->confirmButton()->click();
    // Checked right after the click, while the answer can't have been processed yet. The input is
    // locked so the opinion can't change under a running request.
    QVERIFY(dialog->isSubmitting());
    QVERIFY(dialog->frame()->isBusy());
    QVERIFY(!dialog->commentInput()->isEnabled());
    QVERIFY(waitUntil([&] { return !world.dialog(); }));
    // A wait of its own, so the case doesn't depend on whether the dialog closes before or after
    // the callback.
    QVERIFY(waitUntil([&] { return !world.completed.isEmpty(); }));
    // One completion with the value false, which means that no refresh was pending.
    QCOMPARE(world.completed, QList<bool>{false});
    // An empty opinion sends no comment.
    const std::optional<ordered_json> body = lastActionBody(world.world, "n01");
    QVERIFY(body);
    QCOMPARE((*body)["action"], ordered_json("approve"));
    QVERIFY(!body->contains("comment"));
}

// A rejection is stopped in the dialog until there is a reason, and the reason is trimmed before
// it is sent.
void TestWorkNoticePage::rejectNeedsAReason()
{
    WorkNoticePageWorld world(rows(2));
    QVERIFY(world.load());
    world.card(QStringLiteral("n02"))->rejectButton()->click();
    QPointer<NoticeActionDialog> dialog;
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    QCOMPARE(titleOf(dialog), QStringLiteral("驳回审批"));
    QCOMPARE(dialog->findChild<DesktopFormField *>()->findChild<DesktopElidedLabel *>()->text(),
             QStringLiteral("驳回原因（必填）"));

    // Spaces alone count as no reason: the error appears at once and no post goes out.
    dialog->commentInput()->setText(QStringLiteral("   "));
    dialog->frame()->confirmButton()->click();
    QCOMPARE(dialog->error(), std::optional<QString>(QStringLiteral("请填写驳回原因")));
    QVERIFY(dialog->errorLabel()->isVisible());
    QCOMPARE(dialog->errorLabel()->text(), QStringLiteral("请填写驳回原因"));
    QTest::qWait(50);
    QCOMPARE(world.world.actionPosts("n02"), std::size_t(0));

    dialog->commentInput()->setText(QStringLiteral("  金额有误  "));
    dialog->frame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialog(); }));
    const std::optional<ordered_json> body = lastActionBody(world.world, "n02");
    QVERIFY(body);
    QCOMPARE((*body)["action"], ordered_json("reject"));
    // The spaces around the reason are gone: "  金额有误  " arrives as "金额有误".
    QCOMPARE((*body)["comment"], ordered_json("金额有误"));
    QVERIFY(waitUntil([&] { return world.completed == QList<bool>{false}; }));

    // "取消" sends nothing either.
    world.card(QStringLiteral("n01"))->rejectButton()->click();
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    dialog->frame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialog(); }));
    QTest::qWait(50);
    QCOMPARE(world.world.actionPosts("n01"), std::size_t(0));
    // Still the one completion from n02; the cancelled dialog added none.
    QCOMPARE(world.completed.size(), 1);
}

// Covers the two texts a failed action can show: the message of the service, and a fixed one when
// the controller has no error to offer.
void TestWorkNoticePage::failedActionStaysInTheDialog()
{
    WorkNoticePageWorld world(rows(2));
    QVERIFY(world.load());
    world.world.fixture.service.fault("POST", MessageTestWorld::noticeBase + "n01/action",
                                      Fault::envelopeCode(500, "流程已变更"));
    world.card(QStringLiteral("n01"))->approveButton()->click();
    QPointer<NoticeActionDialog> dialog;
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    dialog->frame()->confirmButton()->click();
    // Waits for the end of the submission and not for the dialog to go, because the dialog has to
    // stay open here.
    QVERIFY(waitUntil([&] { return !dialog->isSubmitting(); }));
    QVERIFY(world.dialog());
    QCOMPARE(dialog->error(), std::optional<QString>(QStringLiteral("流程已变更")));
    QVERIFY(!dialog->frame()->isBusy());
    QVERIFY(world.completed.isEmpty());
    dialog->frame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialog(); }));

    // A refusal without a failure of its own shows the fixed text.
    WorkNoticeItem withoutActions = world.messages->itemById(QStringLiteral("n02")).value();
    withoutActions.actions.clear();
    world.page->startAction(withoutActions, QStringLiteral("approve"));
    QVERIFY(waitUntil([&] { return (dialog = world.dialog()); }));
    // The refresh leaves the controller without an error, as the next line checks. Otherwise the
    // text of the earlier failure could stand in for the fixed one.
    QVERIFY(awaitOutcome(world.messages->refresh()).done);
    QVERIFY(!world.messages->error());
    dialog->frame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return dialog->error().has_value(); }));
    QCOMPARE(dialog->error(), std::optional<QString>(QStringLiteral("处理失败，请重试")));
    dialog->frame()->cancelButton()->click();
}

// Supplies the program's main. The class has Q_OBJECT inside a .cpp file, so its moc code has to
// be included after it.
APP_TEST_MAIN(TestWorkNoticePage)
#include "test_work_notice_page.moc"
