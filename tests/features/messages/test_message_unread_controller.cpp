#include "features/messages/av_warning_notice_repository.h"
#include "features/messages/desktop_message_controller.h"
#include "features/messages/desktop_message_unread_controller.h"

#include "message_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered_json = nlohmann::ordered_json;

namespace {

const std::string systemPagePath = "/system/message/page";

std::vector<ordered_json> warningRows(int count, const std::string &sourceType = "erp_warning")
{
    std::vector<ordered_json> rows;
    for (int index = 1; index <= count; ++index) {
        rows.push_back(systemMessageRow(std::to_string(9000 + index), sourceType, "库存预警",
                                        "物料低于安全库存", "2026-12-10 08:00:00", "/inventory/ledger"));
    }
    return rows;
}

struct CounterWorld
{
    explicit CounterWorld(MessageSeed seed, std::shared_ptr<const WorkNoticeRepository> warnings = nullptr)
        : world(std::move(seed))
        , messages(std::make_unique<DesktopMessageController>(world.repository))
        , counter(std::make_unique<DesktopMessageUnreadController>(
              messages.get(), warnings ? std::move(warnings) : world.repository))
    {}

    void setWarnings(int count)
    {
        world.routes->change([count](MessageSeed &seed) { seed.warnings = warningRows(count); });
    }
    std::size_t warningReads() const { return world.count("GET", systemPagePath); }
    // Grants access and waits for the first reading, which it shares.
    bool grant()
    {
        counter->setWarningAccess(true);
        const auto first = awaitOutcome(counter->refreshWarning());
        return first.done && first.value && !*first.value;
    }

    MessageTestWorld world;
    std::unique_ptr<DesktopMessageController> messages;
    std::unique_ptr<DesktopMessageUnreadController> counter;
};

MessageSeed seedWith(int notices, int warnings)
{
    MessageSeed seed;
    seed.notices = noticeRows(1, notices);
    seed.warnings = warningRows(warnings);
    return seed;
}

} // namespace

class TestMessageUnreadController final : public QObject
{
    Q_OBJECT

private slots:
    void firstReadingAfterAccessOnlySetsTheCount_data();
    void firstReadingAfterAccessOnlySetsTheCount();
    void failedReadingKeepsTheCount();
    void losingAccessZeroesTheWarningsAtOnce();
    void overlappingReadingsShareOne();
    void readingAfterReadSupersedesTheRunningOne();
    void accessChangeDropsTheReadingInFlight();
    void workCountFollowsTheSummary();
    void disposeStopsEverything();
    void avWarningsAreCountedThroughTheirRepository();
};

void TestMessageUnreadController::firstReadingAfterAccessOnlySetsTheCount_data()
{
    QTest::addColumn<int>("later");
    QTest::addColumn<bool>("arrived");
    QTest::newRow("one more") << 4 << true;
    QTest::newRow("the same") << 3 << false;
    QTest::newRow("fewer") << 2 << false;
}

void TestMessageUnreadController::firstReadingAfterAccessOnlySetsTheCount()
{
    QFETCH(int, later);
    QFETCH(bool, arrived);
    CounterWorld world(seedWith(0, 3));
    QVERIFY(world.world.signedIn);
    QVERIFY(world.grant());
    QCOMPARE(world.counter->warningUnread(), qint64(3));
    QCOMPARE(world.warningReads(), std::size_t(1));

    world.setWarnings(later);
    const auto refreshed = awaitOutcome(world.counter->refreshWarning());
    QCOMPARE(*refreshed.value, arrived);
    QCOMPARE(world.counter->warningUnread(), qint64(later));
    const ServiceRequest last = world.world.fixture.service.requests("GET", systemPagePath).back();
    QCOMPARE(QString::fromStdString(last.target),
             QStringLiteral("/system/message/page?pageNum=1&pageSize=1&sourceType=erp_warning&readFlag=0"));
}

void TestMessageUnreadController::failedReadingKeepsTheCount()
{
    CounterWorld world(seedWith(0, 3));
    QVERIFY(world.grant());
    world.setWarnings(5);
    world.world.fixture.service.fault("GET", systemPagePath, Fault::envelopeCode(500, "服务繁忙"));
    const auto failed = awaitOutcome(world.counter->refreshWarning());
    QVERIFY(failed.done && !failed.error);
    QVERIFY(!*failed.value);
    QCOMPARE(world.counter->warningUnread(), qint64(3));
    QVERIFY(*awaitOutcome(world.counter->refreshWarning()).value);
    QCOMPARE(world.counter->warningUnread(), qint64(5));
}

void TestMessageUnreadController::losingAccessZeroesTheWarningsAtOnce()
{
    CounterWorld world(seedWith(2, 3));
    QVERIFY(awaitOutcome(world.messages->load()).done);
    QVERIFY(world.grant());
    QCOMPARE(world.counter->totalCount(), qint64(5));
    int notifications = 0;
    connect(world.counter.get(), &ChangeNotifier::changed, this, [&notifications] { ++notifications; });

    world.counter->setWarningAccess(false);
    QCOMPARE(world.counter->warningUnread(), qint64(0));
    QCOMPARE(world.counter->totalCount(), qint64(2));
    QCOMPARE(notifications, 1);
    world.counter->setWarningAccess(false);
    QCOMPARE(notifications, 1);
    const std::size_t reads = world.warningReads();
    QVERIFY(!*awaitOutcome(world.counter->refreshWarning()).value);
    QCOMPARE(world.warningReads(), reads);

    // Access granted again starts afresh: its first reading reports nothing.
    world.setWarnings(4);
    QVERIFY(world.grant());
    QCOMPARE(world.counter->totalCount(), qint64(6));
}

void TestMessageUnreadController::overlappingReadingsShareOne()
{
    CounterWorld world(seedWith(0, 3));
    QVERIFY(world.grant());
    world.setWarnings(4);
    world.world.fixture.service.fault("GET", systemPagePath, Fault::delay(200));
    QCoro::Task<bool> poll = world.counter->refreshWarning();
    QCoro::Task<bool> focus = world.counter->refreshWarning();
    const auto first = awaitOutcome(std::move(poll));
    const auto second = awaitOutcome(std::move(focus));
    QVERIFY(*first.value);
    QVERIFY(*second.value);
    QCOMPARE(world.warningReads(), std::size_t(2));
}

void TestMessageUnreadController::readingAfterReadSupersedesTheRunningOne()
{
    CounterWorld world(seedWith(0, 3));
    QVERIFY(world.grant());
    world.setWarnings(4);
    world.world.fixture.service.fault("GET", systemPagePath, Fault::delay(300));
    QCoro::Task<bool> poll = world.counter->refreshWarning();
    QVERIFY(waitUntil([&] { return world.warningReads() == 2; }));
    // The warnings were read meanwhile: a new reading, whatever the running one answers.
    world.setWarnings(1);
    const auto afterRead = awaitOutcome(world.counter->refreshWarning(true));
    QVERIFY(!*afterRead.value);
    QCOMPARE(world.counter->warningUnread(), qint64(1));
    const auto superseded = awaitOutcome(std::move(poll));
    QVERIFY(!*superseded.value);
    QCOMPARE(world.counter->warningUnread(), qint64(1));
    QCOMPARE(world.warningReads(), std::size_t(3));
}

void TestMessageUnreadController::accessChangeDropsTheReadingInFlight()
{
    CounterWorld world(seedWith(0, 3));
    QVERIFY(world.grant());
    world.setWarnings(4);
    world.world.fixture.service.fault("GET", systemPagePath, Fault::delay(300));
    QCoro::Task<bool> running = world.counter->refreshWarning();
    QVERIFY(waitUntil([&] { return world.warningReads() == 2; }));
    world.counter->setWarningAccess(false);
    const auto dropped = awaitOutcome(std::move(running));
    QVERIFY(!*dropped.value);
    QCOMPARE(world.counter->warningUnread(), qint64(0));
}

void TestMessageUnreadController::workCountFollowsTheSummary()
{
    MessageSeed seed = seedWith(2, 0);
    seed.summary = {{"unreadCount", -3}, {"lastNoticeId", "n01"}};
    CounterWorld world(seed);
    QCOMPARE(world.counter->workUnread(), qint64(0));
    QVERIFY(awaitOutcome(world.messages->load()).done);
    // A negative count counts as none.
    QCOMPARE(world.counter->workUnread(), qint64(0));

    world.world.routes->change([](MessageSeed &changed) { changed.summary = nullptr; });
    QVERIFY(awaitOutcome(world.messages->refreshUnreadSummary()).done);
    QCOMPARE(world.counter->workUnread(), qint64(2));
    QCOMPARE(world.counter->totalCount(), qint64(2));
}

void TestMessageUnreadController::disposeStopsEverything()
{
    CounterWorld world(seedWith(2, 3));
    QVERIFY(world.grant());
    world.setWarnings(4);
    world.world.fixture.service.fault("GET", systemPagePath, Fault::delay(200));
    QCoro::Task<bool> running = world.counter->refreshWarning();
    world.counter->dispose();
    QVERIFY(!*awaitOutcome(std::move(running)).value);
    QCOMPARE(world.counter->warningUnread(), qint64(3));
    QVERIFY(awaitOutcome(world.messages->load()).done);
    QCOMPARE(world.counter->workUnread(), qint64(0));
    QVERIFY(!*awaitOutcome(world.counter->refreshWarning()).value);
}

void TestMessageUnreadController::avWarningsAreCountedThroughTheirRepository()
{
    MessageSeed seed;
    seed.warnings = warningRows(2, "av_warning");
    MessageTestWorld world(seed);
    QVERIFY(world.fixture.signIn(QStringLiteral("access-av"), ManagementBusinessDomain::av));
    const std::shared_ptr<AvWarningNoticeRepository> warnings =
        AvWarningNoticeRepository::scoped([] { return false; }, [] { return true; }, *world.fixture.scope(),
                                          *world.fixture.registry, world.fixture.client.get());
    DesktopMessageController messages(world.repository);
    DesktopMessageUnreadController counter(&messages, warnings);
    counter.setWarningAccess(true);
    QVERIFY(!*awaitOutcome(counter.refreshWarning()).value);
    QCOMPARE(counter.warningUnread(), qint64(2));
    QCOMPARE(world.count("GET", "/system/message/unreadCount"), std::size_t(1));
    QCOMPARE(world.count("GET", systemPagePath), std::size_t(0));
}

APP_TEST_GUILESS_MAIN(TestMessageUnreadController)

#include "test_message_unread_controller.moc"
