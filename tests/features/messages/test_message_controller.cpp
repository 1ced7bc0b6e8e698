/*
 * Drives the message controller against a local service and judges it by its answers and by the
 * requests they cost. A test seeds a ControllerWorld, usually loads the list so that the notices
 * already there become the known baseline, then adds rows or arms a fault and runs the operation
 * in question. Delay faults hold a reply back so that a second operation can overlap the first,
 * whose late answer must then be dropped without touching the state. The counts of summary, page,
 * detail and mark-read requests reveal which path the controller took.
 */
#include "core/errors.h"
#include "features/messages/desktop_message_controller.h"

#include "message_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered_json = nlohmann::ordered_json;

namespace {

// Keeps the order of the items, so comparing the result checks the order as well as the content.
QStringList idsOf(const QList<DesktopMessageItem> &items)
{
    QStringList ids;
    for (const DesktopMessageItem &item : items) {
        ids.append(item.id);
    }
    return ids;
}

struct ControllerWorld
{
    explicit ControllerWorld(MessageSeed seed)
        : world(std::move(seed))
        , messages(std::make_unique<DesktopMessageController>(world.repository))
    {}

    // Tells only that the load ran to its end. It is also true when the service refused the page;
    // that failure shows in listError() instead.
    bool load() { return awaitOutcome(messages->load()).done; }
    // Returns the whole outcome, since tests need to tell an empty result from an error.
    Outcome<QList<DesktopMessageItem>> check() { return awaitOutcome(messages->checkForNewMessages()); }

    // Declared before the controller, which is built on its repository and therefore has to be
    // destroyed first.
    MessageTestWorld world;
    std::unique_ptr<DesktopMessageController> messages;
};

// Gives n01 to n03, which the service counts as 3 unread.
MessageSeed threeUnread()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 3);
    return seed;
}

} // namespace

class TestMessageController final : public QObject
{
    Q_OBJECT

private slots:
    void firstCheckAfterLoadReadsOnlyTheSummary();
    void checkPaths_data();
    void checkPaths();
    void checkDroppedWhenTheStateMoves();
    void oneCheckAtATime();
    void noCheckWhileTheListLoads();
    void checkBeforeAnyBaselineOnlyTakesIt();
    void checkFailureReachesTheCaller();
    void openNoticeResolvesItsTarget();
    void newerOpenWins();
    void unlistedNoticeShowsItsIdUntilTheDetail();
    void detailFailureAndBlankId();
    void refusedActions_data();
    void refusedActions();
    void approveRefreshesOnlyThePendingList_data();
    void approveRefreshesOnlyThePendingList();
    void markAllReadMarksTheOpenNotice();
    void refreshUnreadSummary();
    void disposeDropsARunningOpen();
};

// The load costs one summary and one page. With nothing new the check adds a second summary and
// stops there, so the page count stays at 1.
void TestMessageController::firstCheckAfterLoadReadsOnlyTheSummary()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.world.signedIn);
    QVERIFY(world.load());
    QCOMPARE(world.messages->items().size(), 3);
    const auto checked = world.check();
    QVERIFY(checked.done);
    QVERIFY(checked.value->isEmpty());
    QCOMPARE(world.world.summaryReads(), std::size_t(2));
    QCOMPARE(world.world.pageReads(), std::size_t(1));
}

// Each row sets where the list stands when n90 arrives. A notice that arrives already read is
// announced to nobody, yet it still brings a reload or raises the updates flag, so the last two
// columns don't depend on newNoticeRead.
void TestMessageController::checkPaths_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("newNoticeRead");
    QTest::addColumn<QStringList>("announced");
    QTest::addColumn<bool>("listShowsIt");
    QTest::addColumn<bool>("updatesAvailable");

    // Everything is listed: the list itself is reloaded.
    QTest::newRow("all listed") << "plain" << false << QStringList{"n90"} << true << false;
    QTest::newRow("all listed, new one read") << "plain" << true << QStringList() << true << false;
    // Otherwise page 1 is read on the side and the list stays as it is.
    QTest::newRow("more pages") << "more pages" << false << QStringList{"n90"} << false << true;
    QTest::newRow("filter set") << "filter" << false << QStringList{"n90"} << false << true;
    QTest::newRow("notice open") << "open" << false << QStringList{"n90"} << false << true;
    QTest::newRow("notice open, new one read") << "open" << true << QStringList() << false << true;
}

void TestMessageController::checkPaths()
{
    QFETCH(QString, situation);
    QFETCH(bool, newNoticeRead);
    QFETCH(QStringList, announced);
    QFETCH(bool, listShowsIt);
    QFETCH(bool, updatesAvailable);

    MessageSeed seed;
    // 25 rows don't fit on the first page, so part of them stays unlisted; 3 rows do fit.
    seed.notices = noticeRows(1, situation == QLatin1String("more pages") ? 25 : 3);
    ControllerWorld world(seed);
    QVERIFY(world.load());
    if (situation == QLatin1String("filter")) {
        QVERIFY(awaitOutcome(world.messages->selectFilter(WorkNoticeFilter::unread)).done);
    }
    if (situation == QLatin1String("open")) {
        QVERIFY(awaitOutcome(world.messages->openNotice("n02")).done);
    }
    ordered_json arrival = noticeRow("n90");
    arrival["readFlag"] = newNoticeRead ? 1 : 0;
    world.world.addNotice(arrival);
    // Counted after the setup, because the load and the filter change may read pages of their own.
    // From here the check may add exactly one, whichever path it takes.
    const std::size_t pages = world.world.pageReads();

    const auto checked = world.check();
    QVERIFY(checked.done);
    QVERIFY(!checked.error);
    // The notices listed at the load are unread too, and never announced.
    QCOMPARE(idsOf(*checked.value), announced);
    QCOMPARE(world.world.pageReads(), pages + 1);
    QCOMPARE(bool(world.messages->itemById("n90")), listShowsIt);
    QCOMPARE(world.messages->updatesAvailable(), updatesAvailable);
    // Starts from the seeded rows, adds the arrival if it is unread and takes off the notice that
    // opening marked as read. With more pages that is 25 + 1 - 0 = 26; with n02 open and an
    // arrival already read it is 3 + 0 - 1 = 2.
    const qint64 unread = (situation == QLatin1String("more pages") ? 25 : 3) + (newNoticeRead ? 0 : 1) -
                          (situation == QLatin1String("open") ? 1 : 0);
    QCOMPARE(world.messages->summary().unreadCount, unread);

    // The baseline moved: the same state announces nothing again.
    const auto again = world.check();
    // The first check made n90 part of the baseline, so this one ends after its summary and the
    // page count stands still.
    QVERIFY(again.value->isEmpty());
    QCOMPARE(world.world.pageReads(), pages + 1);
}

void TestMessageController::checkDroppedWhenTheStateMoves()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 25);
    ControllerWorld world(seed);
    QVERIFY(world.load());
    world.world.addNotice(noticeRow("n90"));

    // Something happens while the summary is read: nothing more is read.
    world.world.fixture.service.fault("GET", MessageTestWorld::summaryPath, Fault::delay(300));
    QCoro::Task<QList<DesktopMessageItem>> running = world.messages->checkForNewMessages();
    // No notice is open, but the call still counts as an operation and outdates the check that is
    // waiting for its summary.
    world.messages->closeNotice();
    auto dropped = awaitOutcome(std::move(running));
    QVERIFY(dropped.value->isEmpty());
    QCOMPARE(world.world.pageReads(), std::size_t(1));

    // … or while page 1 is read: its answer is dropped, and the next check announces it.
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(300));
    running = world.messages->checkForNewMessages();
    // The page request must have reached the service before the state is moved. Otherwise the
    // change would fall into the summary step and repeat the first case.
    QVERIFY(waitUntil([&] { return world.world.pageReads() == 2; }));
    // Applies the very summary the controller already has: the act of applying makes the running
    // check stale, not a different value.
    world.messages->list()->applySummary(world.messages->summary());
    dropped = awaitOutcome(std::move(running));
    QVERIFY(dropped.value->isEmpty());
    QVERIFY(!world.messages->updatesAvailable());

    // Finds n90 only because the dropped check left the baseline where it was. Had it moved, the
    // notice would never be announced.
    const auto checked = world.check();
    QCOMPARE(idsOf(*checked.value), QStringList{"n90"});
}

void TestMessageController::oneCheckAtATime()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    world.world.addNotice(noticeRow("n90"));
    world.world.fixture.service.fault("GET", MessageTestWorld::summaryPath, Fault::delay(300));
    QCoro::Task<QList<DesktopMessageItem>> first = world.messages->checkForNewMessages();
    // Holds right after the call, before anything is awaited, because the check starts running at
    // once. The second call relies on this to see the first.
    QVERIFY(world.messages->isChecking());
    QCoro::Task<QList<DesktopMessageItem>> second = world.messages->checkForNewMessages();
    // The skipped check is finished as soon as it is made, so it can't have waited for a request.
    QVERIFY(second.isReady());
    const auto skipped = awaitOutcome(std::move(second));
    QVERIFY(skipped.value->isEmpty());
    const auto checked = awaitOutcome(std::move(first));
    QCOMPARE(idsOf(*checked.value), QStringList{"n90"});
    // One read for the load, one for the first check and one for the list reload that the new
    // notice brings about. A second check that wasn't skipped would make it 4.
    QCOMPARE(world.world.summaryReads(), std::size_t(2) + 1);
    QVERIFY(!world.messages->isChecking());
}

void TestMessageController::noCheckWhileTheListLoads()
{
    ControllerWorld world(threeUnread());
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath, Fault::delay(300));
    QCoro::Task<void> loading = world.messages->load();
    // Waits until the load is truly under way, with its page request held back by the delay.
    QVERIFY(waitUntil([&] { return world.world.pageReads() == 1; }));
    QVERIFY(world.messages->isLoading());
    const auto skipped = world.check();
    QVERIFY(skipped.value->isEmpty());
    // The one summary belongs to the load itself; the check during it sends nothing.
    QCOMPARE(world.world.summaryReads(), std::size_t(1));
    QVERIFY(awaitOutcome(std::move(loading)).done);
}

void TestMessageController::checkBeforeAnyBaselineOnlyTakesIt()
{
    ControllerWorld world(threeUnread());
    // Refuses the page of the first load, so no list of known notices exists when the first check
    // runs.
    world.world.fixture.service.fault("GET", MessageTestWorld::pagePath,
                                      Fault::envelopeCode(500, "服务繁忙"));
    QVERIFY(world.load());
    QCOMPARE(world.messages->listError(), std::optional<QString>(QStringLiteral("服务繁忙")));

    // What was there at the start is never announced, even though the first load failed.
    const auto first = world.check();
    QVERIFY(first.value->isEmpty());
    QVERIFY(!world.messages->updatesAvailable());
    // Although it announces nothing, the first check brings the summary up to date. The three
    // notices are then known, and only n90 counts as new afterwards.
    QCOMPARE(world.messages->summary().unreadCount, qint64(3));

    world.world.addNotice(noticeRow("n90"));
    const auto second = world.check();
    QCOMPARE(idsOf(*second.value), QStringList{"n90"});
}

void TestMessageController::checkFailureReachesTheCaller()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    // The fault is spent on one request, so the check at the end of this test gets through without
    // clearing anything.
    world.world.fixture.service.fault("GET", MessageTestWorld::summaryPath,
                                      Fault::envelopeCode(500, "摘要失败"));
    const auto failed = world.check();
    QVERIFY(failed.done);
    QCOMPARE(failureMessage(failed.error), QStringLiteral("摘要失败"));
    // A failed check must release the running mark, or each later check would be skipped as a
    // second one. It must also leave the baseline alone so that n90 is found next.
    QVERIFY(!world.messages->isChecking());
    world.world.addNotice(noticeRow("n90"));
    QCOMPARE(idsOf(*world.check().value), QStringList{"n90"});
}

void TestMessageController::openNoticeResolvesItsTarget()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 2);
    // The business id and type are what turn the target into a business detail; newerOpenWins()
    // shows the menu kind.
    seed.notices[0]["businessId"] = "5101";
    seed.notices[0]["businessType"] = "project_payment";
    ControllerWorld world(seed);
    QVERIFY(world.load());
    QList<bool> loadingSeen;
    // Records the loading flag at each change notification. The first must already see true and
    // the last false, so listeners never end on a stale loading state.
    connect(world.messages.get(), &ChangeNotifier::changed, this,
            [&] { loadingSeen.append(world.messages->isDetailLoading()); });

    // The blanks around the id are deliberate: the controller trims it, and openNoticeId() below
    // reports plain n01.
    const auto opened = awaitOutcome(world.messages->openNotice("  n01 "));
    QVERIFY(opened.done);
    QVERIFY(*opened.value);
    // The outcome holds an optional target, which in turn holds a variant. The two stars peel off
    // both optionals, and get_if needs the address of the variant.
    const auto *business = std::get_if<WorkNoticeBusinessDetailTarget>(&**opened.value);
    QVERIFY(business);
    QCOMPARE(business->entry.businessId(), QStringLiteral("5101"));
    QCOMPARE(world.messages->openNoticeId(), std::optional<QString>(QStringLiteral("n01")));
    QCOMPARE(world.messages->detailTarget(), *opened.value);
    QCOMPARE(world.messages->openNotice()->readFlag, qint64(1));
    QVERIFY(!world.messages->isDetailLoading());
    QCOMPARE(loadingSeen.first(), true);
    QCOMPARE(loadingSeen.last(), false);
    QCOMPARE(world.world.markReads("n01"), std::size_t(1));

    QVERIFY(awaitOutcome(world.messages->openNotice("n01")).done);
    // Opening again reads the detail a second time, but the notice is already read and isn't
    // marked again.
    QCOMPARE(world.world.detailReads("n01"), std::size_t(2));
    QCOMPARE(world.world.markReads("n01"), std::size_t(1));

    world.messages->closeNotice();
    QVERIFY(!world.messages->openNoticeId());
    QVERIFY(!world.messages->openNotice());
    QVERIFY(!world.messages->detailTarget());
}

void TestMessageController::newerOpenWins()
{
    MessageSeed seed;
    seed.notices = noticeRows(1, 2);
    for (ordered_json &row : seed.notices) {
        row["noticeType"] = "worker_management";
        // Each row carries its own notice id as memberId, so the two targets differ and a
        // comparison tells whose detail was kept.
        row["targetParams"] = {{"menuKey", "worker-member-audit"}, {"memberId", row["noticeId"]}};
    }
    ControllerWorld world(seed);
    QVERIFY(world.load());
    // Holds back the reply for n01, so the later open of n02 overtakes it and finishes first.
    world.world.fixture.service.fault("GET", MessageTestWorld::noticeBase + "n01", Fault::delay(300));
    QCoro::Task<std::optional<WorkNoticeDetailTarget>> first = world.messages->openNotice("n01");
    const auto second = awaitOutcome(world.messages->openNotice("n02"));
    const auto firstOutcome = awaitOutcome(std::move(first));
    QVERIFY(firstOutcome.done);
    // The overtaken open ends normally with no target; it is not reported as an error.
    QVERIFY(!*firstOutcome.value);
    const WorkNoticeDetailTarget expected = WorkNoticeMenuDetailTarget{"worker-member-audit", "n02"};
    QCOMPARE(*second.value, std::optional<WorkNoticeDetailTarget>(expected));
    QCOMPARE(world.messages->detailTarget(), std::optional<WorkNoticeDetailTarget>(expected));
    QCOMPARE(world.messages->openNoticeId(), std::optional<QString>(QStringLiteral("n02")));
}

void TestMessageController::unlistedNoticeShowsItsIdUntilTheDetail()
{
    MessageSeed seed;
    seed.notices = noticeRows(77, 77);
    ControllerWorld world(seed);
    // The list is never loaded here, so the id is the only thing known about the notice while its
    // detail is on the way.
    world.world.fixture.service.fault("GET", MessageTestWorld::noticeBase + "n77", Fault::delay(200));
    QCoro::Task<std::optional<WorkNoticeDetailTarget>> opening = world.messages->openNotice("n77");
    QVERIFY(world.messages->isDetailLoading());
    QCOMPARE(world.messages->openNotice()->noticeId, QStringLiteral("n77"));
    QVERIFY(world.messages->openNotice()->title.isEmpty());
    QVERIFY(awaitOutcome(std::move(opening)).done);
    QCOMPARE(world.messages->openNotice()->title, QStringLiteral("通知 n77"));
    QVERIFY(!world.messages->isDetailLoading());
}

void TestMessageController::detailFailureAndBlankId()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    world.world.fixture.service.fault("GET", MessageTestWorld::noticeBase + "n01",
                                      Fault::envelopeCode(500, "通知已被撤回"));
    const auto failed = awaitOutcome(world.messages->openNotice("n01"));
    QVERIFY(!*failed.value);
    QCOMPARE(world.messages->detailError(), std::optional<QString>(QStringLiteral("通知已被撤回")));
    QCOMPARE(world.messages->error(), world.messages->detailError());
    QVERIFY(!world.messages->isDetailLoading());
    // The copy from the list stays on show after the failure.
    QCOMPARE(world.messages->openNotice()->title, QStringLiteral("通知 n01"));
    // Marking as read depends on a detail that arrived, so a refused one leaves the notice unread
    // on the service.
    QCOMPARE(world.world.markReads("n01"), std::size_t(0));

    // A blank id closes what was open.
    const auto blank = awaitOutcome(world.messages->openNotice("   "));
    QVERIFY(!*blank.value);
    QVERIFY(!world.messages->openNoticeId());
    QVERIFY(!world.messages->openNotice());
    QVERIFY(!world.messages->detailError());
    QVERIFY(!world.messages->isDetailLoading());
}

// Two grounds for a refusal: urge is not accepted even from a notice that offers it, and approve
// is not accepted from one that doesn't.
void TestMessageController::refusedActions_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("offered");
    QTest::newRow("urge") << "urge" << true;
    QTest::newRow("approve not offered") << "approve" << false;
}

void TestMessageController::refusedActions()
{
    QFETCH(QString, action);
    QFETCH(bool, offered);
    MessageSeed seed;
    seed.notices = noticeRows(1, 1, "pending", offered);
    ControllerWorld world(seed);
    QVERIFY(world.load());
    WorkNoticeItem notice = *world.messages->itemById("n01");
    if (offered) {
        // Added to the local copy, so that a missing offer can't be the reason why urge is
        // refused.
        notice.actions.append(WorkNoticeAction{QStringLiteral("urge")});
    }
    const auto refused = awaitOutcome(world.messages->submitAction(notice, action, {}));
    QVERIFY(refused.done);
    QVERIFY(!*refused.value);
    // The refusal happens in the controller; the service must not be asked at all.
    QCOMPARE(world.world.actionPosts("n01"), std::size_t(0));
}

void TestMessageController::approveRefreshesOnlyThePendingList_data()
{
    QTest::addColumn<bool>("pending");
    QTest::newRow("pending") << true;
    QTest::newRow("all") << false;
}

void TestMessageController::approveRefreshesOnlyThePendingList()
{
    QFETCH(bool, pending);
    MessageSeed seed;
    seed.notices = noticeRows(1, 2, "pending");
    ControllerWorld world(seed);
    QVERIFY(world.load());
    if (pending) {
        QVERIFY(awaitOutcome(world.messages->selectFilter(WorkNoticeFilter::pending)).done);
    }
    // Counted after the filter change, so that only the effect of the approval is measured: one
    // more page under the pending filter, none otherwise.
    const std::size_t pages = world.world.pageReads();
    const auto done =
        awaitOutcome(world.messages->submitAction(*world.messages->itemById("n01"), "approve", {}));
    QVERIFY(*done.value);
    QCOMPARE(world.world.pageReads(), pages + (pending ? 1 : 0));
    // The approved notice leaves the pending list.
    QCOMPARE(bool(world.messages->itemById("n01")), !pending);
}

void TestMessageController::markAllReadMarksTheOpenNotice()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    // Makes the mark-read request of the open fail. Without it the notice would be read before
    // markAllRead() runs, and the last check would prove nothing.
    world.world.fixture.service.fault("PUT", MessageTestWorld::noticeBase + "read/n01",
                                      Fault::envelopeCode(500, "标记失败"));
    QVERIFY(awaitOutcome(world.messages->openNotice("n01")).done);
    // The failed marking doesn't spoil the open: the notice is there, still unread.
    QCOMPARE(world.messages->openNotice()->readFlag, qint64(0));
    QVERIFY(awaitOutcome(world.messages->markAllRead()).done);
    QCOMPARE(world.messages->summary().unreadCount, qint64(0));
    QCOMPARE(world.messages->openNotice()->readFlag, qint64(1));
}

void TestMessageController::refreshUnreadSummary()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    world.world.addNotice(noticeRow("n90"));
    QVERIFY(awaitOutcome(world.messages->refreshUnreadSummary()).done);
    // Three seeded notices and n90 make 4, with n90 as the newest id.
    QCOMPARE(world.messages->summary(), (WorkNoticeSummary{4, QStringLiteral("n90")}));

    // A failure is ignored; an operation meanwhile makes the older answer stale.
    world.world.fixture.service.fault("GET", MessageTestWorld::summaryPath, Fault::envelopeCode(500, "失败"));
    const auto failed = awaitOutcome(world.messages->refreshUnreadSummary());
    QVERIFY(failed.done && !failed.error);
    // Raises the service's count to 5, so the 4 expected at the end shows that the delayed reply
    // was thrown away.
    world.world.addNotice(noticeRow("n91"));
    world.world.fixture.service.fault("GET", MessageTestWorld::summaryPath, Fault::delay(300));
    QCoro::Task<void> stale = world.messages->refreshUnreadSummary();
    world.messages->closeNotice();
    QVERIFY(awaitOutcome(std::move(stale)).done);
    QCOMPARE(world.messages->summary().unreadCount, qint64(4));
}

void TestMessageController::disposeDropsARunningOpen()
{
    ControllerWorld world(threeUnread());
    QVERIFY(world.load());
    int notifications = 0;
    world.world.fixture.service.fault("GET", MessageTestWorld::noticeBase + "n01", Fault::delay(200));
    QCoro::Task<std::optional<WorkNoticeDetailTarget>> opening = world.messages->openNotice("n01");
    // Connected after the open has started, so its first notification isn't counted. From here
    // neither dispose() nor the late reply may notify anyone.
    connect(world.messages.get(), &ChangeNotifier::changed, this, [&notifications] { ++notifications; });
    world.messages->dispose();
    const auto dropped = awaitOutcome(std::move(opening));
    QVERIFY(dropped.done);
    QVERIFY(!*dropped.value);
    QCOMPARE(notifications, 0);
    QCOMPARE(world.world.markReads("n01"), std::size_t(0));
    // A check after dispose() still completes, with an empty result, so a caller that comes late
    // isn't left hanging.
    const auto checked = world.check();
    QVERIFY(checked.value->isEmpty());
}

APP_TEST_GUILESS_MAIN(TestMessageController)

#include "test_message_controller.moc"
