/*
 * Drives the factory and AV dashboard controllers against a DashboardTestWorld, whose scripted
 * service answers the summary requests and keeps the queries for checking. A test usually builds a
 * world, then a Capabilities source, then the controller, awaits a load and compares figures,
 * error and loading flag. The factory controller awaits its capabilities from a coroutine, while
 * the AV one calls a plain function and also listens to a navigation notifier. World, capabilities
 * and notifier are reached by pointer or reference, so they are declared before the controller and
 * outlive it. Delayed replies open a window in which a test changes the range, the rights or the
 * lifetime.
 */
#include "core/dict/dict_cache.h"
#include "core/time/app_clock.h"
#include "features/dashboards/av_business_dashboard_controller.h"
#include "features/dashboards/desktop_business_dashboard_controller.h"

#include "dashboard_test_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

namespace {

// The capabilities a test hands out, changeable between request and reply.
struct Capabilities
{
    QStringList codes{QStringLiteral("project_payment")};
    bool fails = false;
    int asked = 0;

    // The lambda keeps the address of this struct, so the struct must outlive the controller and
    // must not be moved. The bool argument is ignored: each call reads the codes as they are at
    // that moment.
    BusinessDashboardController::CapabilityLoader loader()
    {
        return [this](bool) { return load(this); };
    }
    // A static coroutine with an explicit pointer: parameters are copied into the coroutine frame,
    // whereas the captures of a coroutine lambda stay in the lambda object and dangle if that dies
    // first.
    static QCoro::Task<ErpCapabilitySet> load(Capabilities *self)
    {
        ++self->asked;
        if (self->fails) {
            // Thrown inside a coroutine, this is stored in the task and reaches the controller
            // when it awaits, not when it calls the loader.
            throw StateError(QStringLiteral("ManagementCapabilityCoordinator has not been initialized."));
        }
        co_return ErpCapabilitySet(self->codes);
    }
    // The synchronous counterpart of loader(): a failure here is thrown straight into the
    // controller's call. The codes are returned as a set, so order and duplicates do not count as
    // a change.
    AvBusinessDashboardController::Capabilities provider()
    {
        return [this] {
            ++asked;
            if (fails) {
                throw StateError(QStringLiteral("经营数据会话或权限已变化，请重新进入"));
            }
            return QSet<QString>(codes.begin(), codes.end());
        };
    }
};

// The two domains get different project counts, 12 for factory and 7 for AV, so a controller that
// read the wrong domain's summary would show the wrong number.
DashboardSeed seeded()
{
    DashboardSeed seed;
    seed.factory.summary = dashboardSummary(12);
    seed.av.summary = dashboardSummary(7);
    return seed;
}

} // namespace

class TestBusinessDashboardController final : public QObject
{
    Q_OBJECT

private slots:
    void factoryLoadsThreeStates();
    void factoryFeeTypes_data();
    void factoryFeeTypes();
    void factoryFailures();
    void factoryDefaultsMoveWithTheClock();
    void factoryRanges();
    void factoryDropsStaleReplies();
    void avLoadsAndRanges();
    void avCapabilitiesChangeDuringLoad();
    void avFailuresKeepOrClear();
    void avAccessAndSuspension();
    void avAfterDisposal();
};

// Follows one load through its notifications, with the clock fixed to 15 June 2026 so that the
// default period can be compared as text.
void TestBusinessDashboardController::factoryLoadsThreeStates()
{
    DashboardTestWorld world(seeded());
    QVERIFY(world.signedIn);
    Capabilities capabilities;
    DesktopBusinessDashboardController reader(world.factorySummaries(), capabilities.loader(),
                                              [] { return QDateTime(QDate(2026, 6, 15), QTime(10, 0)); });
    QStringList states;
    // Each notification is recorded as loading flag, slash, summary present: "1/0" is loading
    // without figures and "0/1" is finished with figures. Recording inside the signal also catches
    // states that are gone once the load ends.
    connect(&reader, &ChangeNotifier::changed, [&] {
        states.append(QStringLiteral("%1/%2").arg(reader.isLoading()).arg(bool(reader.summary())));
    });
    const auto outcome = awaitOutcome(reader.load());
    QVERIFY(outcome.done);
    // Loading without figures, capabilities in, then the summary.
    QCOMPARE(states, (QStringList{"1/0", "1/0", "0/1"}));
    QCOMPARE(reader.summary()->projectCount(), qint64(12));
    QCOMPARE(reader.capabilities(), QSet<QString>{QStringLiteral("project_payment")});
    QVERIFY(!reader.error());
    // The default period is the whole calendar year of the clock's date, so 15 June 2026 gives 1
    // January to the last second of 31 December.
    QCOMPARE(world.lastQuery(DashboardTestWorld::erpSummary).join(QLatin1Char('&')),
             QStringLiteral("beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59"));
    // The codes hold no admin_payment, so the fee type dictionary is not even requested and its
    // state stays initial.
    QCOMPARE(reader.controller()->adminFeeTypeState().status, AppLoadStatus::initial);
}

// The dictionary is read only for holders of admin_payment; without that code the labels stay
// empty and the request count must be 0, not merely the result unused.
void TestBusinessDashboardController::factoryFeeTypes_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("labels");
    QTest::addColumn<int>("dictionaryReads");

    QTest::newRow("without admin_payment") << QStringList{"project_payment"} << "" << 0;
    QTest::newRow("with admin_payment") << QStringList{"admin_payment"} << "daily=日常,office=办公室" << 1;
}

void TestBusinessDashboardController::factoryFeeTypes()
{
    QFETCH(QStringList, codes);
    DashboardTestWorld world(seeded());
    QVERIFY(world.signedIn);
    // Of the five entries, the blank label (rent) and the blank value are dropped. The value
    // office comes twice and the later label 办公室 replaces 办公, which leaves two pairs.
    world.fixture.service.on("GET", "/system/dict/data/type/erp_admin_fee_type", [](const ServiceRequest &) {
        return ServiceReply(
            ServiceBody::ok(ordered_json::array({{{"dictLabel", "办公"}, {"dictValue", "office"}},
                                                 {{"dictLabel", "  "}, {"dictValue", "rent"}},
                                                 {{"dictLabel", "日常"}, {"dictValue", "daily"}},
                                                 {{"dictLabel", "无值"}, {"dictValue", " "}},
                                                 {{"dictLabel", "办公室"}, {"dictValue", "office"}}})));
    });
    ApiClient *client = world.fixture.client.get();
    // The cache borrows the world's client through a raw pointer, so the world must stay alive as
    // long as the cache is used.
    DictCache dictionaries([client](QString path) { return client->get(std::move(path)); });
    Capabilities capabilities;
    capabilities.codes = codes;
    DesktopBusinessDashboardController reader(world.factorySummaries(&dictionaries), capabilities.loader());
    QVERIFY(awaitOutcome(reader.load()).done);
    const DesktopLabelMap labels = reader.adminFeeTypeLabels();
    QStringList pairs;
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        pairs.append(it.key() + QLatin1Char('=') + it.value());
    }
    // Sorting makes the comparison independent of the map's iteration order: "daily=" comes before
    // "office=".
    pairs.sort();
    QTEST(pairs.join(QLatin1Char(',')), "labels");
    // The cast matches the int column, since QTEST compares values of the same type.
    QTEST(int(world.fixture.service.requestCount("GET", "/system/dict/data/type/erp_admin_fee_type")),
          "dictionaryReads");
}

// Fails the load at its two stages in turn: first the capabilities, then the summary request.
void TestBusinessDashboardController::factoryFailures()
{
    DashboardTestWorld world(seeded());
    QVERIFY(world.signedIn);
    Capabilities capabilities;
    capabilities.fails = true;
    DesktopBusinessDashboardController reader(world.factorySummaries(), capabilities.loader());
    QVERIFY(awaitOutcome(reader.load()).done);
    // A capability failure shows a general text instead of the exception's own message. As the
    // capabilities are fetched first, the summary request is never sent, which the zero count
    // below confirms.
    QCOMPARE(reader.error(), std::optional<QString>(QStringLiteral("加载失败，请稍后重试")));
    QVERIFY(!reader.summary());
    QCOMPARE(world.count(DashboardTestWorld::erpSummary), std::size_t(0));

    capabilities.fails = false;
    world.reply(DashboardTestWorld::erpSummary, ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
    QVERIFY(awaitOutcome(reader.retry()).done);
    // A refusal by the server shows its msg alone, without the exception name and codes that the
    // AV controller includes.
    QCOMPARE(reader.error(), std::optional<QString>(QStringLiteral("统计服务维护中")));
    QVERIFY(!reader.summary());
    // The capability set stays beside the failure.
    QCOMPARE(reader.capabilities(), QSet<QString>{QStringLiteral("project_payment")});
}

// The clock lambda reads now by reference, so assigning to it moves the controller's time across
// New Year without waiting.
void TestBusinessDashboardController::factoryDefaultsMoveWithTheClock()
{
    DashboardTestWorld world(seeded());
    QDateTime now(QDate(2025, 12, 31), QTime(23, 0));
    Capabilities capabilities;
    DesktopBusinessDashboardController reader(world.factorySummaries(), capabilities.loader(),
                                              [&now] { return now; });
    QVERIFY(reader.isDefaultPeriod());
    now = QDateTime(QDate(2026, 1, 1), QTime(0, 5));
    // The selection still covers 2025, while the default is worked out anew from the clock and is
    // already 2026. The two differ until resetDateRange() selects the new default and loads it.
    QVERIFY(!reader.isDefaultPeriod());
    QCOMPARE(reader.defaultBeginDate(), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
    QVERIFY(awaitOutcome(reader.resetDateRange()).done);
    QVERIFY(reader.isDefaultPeriod());
    QCOMPARE(reader.selectedEndDate(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
}

void TestBusinessDashboardController::factoryRanges()
{
    DashboardTestWorld world(seeded());
    Capabilities capabilities;
    DesktopBusinessDashboardController factory(world.factorySummaries(), capabilities.loader());
    std::exception_ptr refusal;
    // The returned task is not awaited, so the refusal must be thrown by the call itself; an
    // exception kept in the task would leave refusal null.
    try {
        factory.applyDateRange(QDateTime(QDate(2026, 5, 2), QTime(0, 0)),
                               QDateTime(QDate(2026, 5, 1), QTime(0, 0)));
    } catch (...) {
        refusal = std::current_exception();
    }
    QCOMPARE(failureListText(refusal), QStringLiteral("Invalid argument(s): 开始日期不能晚于结束日期"));
    QCOMPARE(world.count(DashboardTestWorld::erpSummary), std::size_t(0));

    // 15:00 to 09:00 on one day is accepted although the end lies earlier: only the dates are
    // compared, and the range is then widened to 00:00:00 through 23:59:59.
    QVERIFY(awaitOutcome(factory.applyDateRange(QDateTime(QDate(2026, 5, 1), QTime(15, 0)),
                                                QDateTime(QDate(2026, 5, 1), QTime(9, 0))))
                .done);
    QCOMPARE(world.lastQuery(DashboardTestWorld::erpSummary).join(QLatin1Char('&')),
             QStringLiteral("beginDate=2026-05-01 00:00:00&endDate=2026-05-01 23:59:59"));
}

void TestBusinessDashboardController::factoryDropsStaleReplies()
{
    DashboardSeed seed = seeded();
    DashboardTestWorld world(seed);
    Capabilities capabilities;
    DesktopBusinessDashboardController reader(world.factorySummaries(), capabilities.loader());
    // The first period's answer comes last: it must not stand under the second period's caption.
    world.fixture.service.fault("GET", DashboardTestWorld::erpSummary, Fault::delay(400));
    // With a valid date, an invalid QTime() becomes midnight. The task is kept without waiting so
    // that a second range can overtake it.
    auto first =
        reader.applyDateRange(QDateTime(QDate(2026, 1, 1), QTime()), QDateTime(QDate(2026, 1, 31), QTime()));
    // The first request must have reached the service before the seed changes and the second is
    // sent; otherwise the delay might not fall on the first one.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::erpSummary) == 1; }));
    world.routes->change([](DashboardSeed &next) { next.factory.summary = dashboardSummary(99); });
    QVERIFY(awaitOutcome(reader.applyDateRange(QDateTime(QDate(2026, 2, 1), QTime()),
                                               QDateTime(QDate(2026, 2, 28), QTime())))
                .done);
    QVERIFY(awaitOutcome(std::move(first)).done);
    // Both loads have ended here, so 99 shows that the late first reply did not replace the second
    // period's figures.
    QCOMPARE(reader.summary()->projectCount(), qint64(99));
    QVERIFY(!reader.isLoading());

    // A reply after disposal changes nothing.
    world.fixture.service.fault("GET", DashboardTestWorld::erpSummary, Fault::delay(200));
    auto late = reader.load();
    // Two range requests came before, so a count of 3 means this load is on its way when the
    // controller is disposed.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::erpSummary) == 3; }));
    reader.dispose();
    QVERIFY(awaitOutcome(std::move(late)).done);
    // Still true on purpose: load() set the flag, and after disposal the reply may not even clear
    // it. The task itself completes all the same.
    QVERIFY(reader.isLoading());
}

void TestBusinessDashboardController::avLoadsAndRanges()
{
    DashboardTestWorld world(seeded(), ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    OwnedNotifier navigation;
    Capabilities capabilities;
    AvBusinessDashboardController reader(&navigation, capabilities.provider(), world.avSummaries(),
                                         [] { return QDateTime(QDate(2026, 8, 1), QTime(8, 0)); });
    // The constructor already selects the default year, before anything is loaded.
    QVERIFY(reader.isDefaultPeriod());
    QVERIFY(awaitOutcome(reader.load()).done);
    QCOMPARE(reader.summary()->projectCount(), qint64(7));
    QCOMPARE(world.lastQuery(DashboardTestWorld::avSummary).join(QLatin1Char('&')),
             QStringLiteral("beginDate=2026-01-01 00:00:00&endDate=2026-12-31 23:59:59"));

    // All time is sent as a request without any date parameters, and it does not count as the
    // default period.
    QVERIFY(awaitOutcome(reader.selectAllTime()).done);
    QVERIFY(reader.allTime());
    QVERIFY(!reader.isDefaultPeriod());
    QVERIFY(world.lastQuery(DashboardTestWorld::avSummary).isEmpty());

    std::exception_ptr refusal;
    // As in the factory controller, an inverted range is thrown by the call itself, though with a
    // different text. It must leave the selection untouched, so allTime() still holds afterwards.
    try {
        reader.applyDateRange(QDateTime(QDate(2026, 5, 2), QTime()), QDateTime(QDate(2026, 5, 1), QTime()));
    } catch (...) {
        refusal = std::current_exception();
    }
    QCOMPARE(failureListText(refusal), QStringLiteral("Invalid argument(s): 结束日期不得早于开始日期"));
    QVERIFY(reader.allTime());

    QVERIFY(awaitOutcome(reader.resetDateRange()).done);
    QVERIFY(!reader.allTime());
    QVERIFY(reader.isDefaultPeriod());
}

// The codes change without a navigation notification, so the controller can notice it only by
// asking the provider again once the reply is in.
void TestBusinessDashboardController::avCapabilitiesChangeDuringLoad()
{
    DashboardTestWorld world(seeded(), ManagementBusinessDomain::av);
    OwnedNotifier navigation;
    Capabilities capabilities;
    AvBusinessDashboardController reader(&navigation, capabilities.provider(), world.avSummaries());
    QVERIFY(awaitOutcome(reader.load()).done);
    QVERIFY(reader.summary());

    world.fixture.service.fault("GET", DashboardTestWorld::avSummary, Fault::delay(300));
    auto load = reader.load();
    // The first load made one request; a count of 2 means the second has started with the old
    // codes, so the change falls between request and reply.
    QVERIFY(waitUntil([&] { return world.count(DashboardTestWorld::avSummary) == 2; }));
    capabilities.codes.append(QStringLiteral("project_cost_entry"));
    QVERIFY(awaitOutcome(std::move(load)).done);
    // Figures fetched under the old codes are not shown under the new ones: summary and
    // capabilities are both cleared and the user is asked to retry.
    QCOMPARE(reader.error(), std::optional<QString>(QStringLiteral("Bad state: 套餐能力已变化，请重试")));
    QVERIFY(!reader.summary());
    QVERIFY(reader.capabilities().isEmpty());
    QVERIFY(!reader.isLoading());
}

void TestBusinessDashboardController::avFailuresKeepOrClear()
{
    DashboardTestWorld world(seeded(), ManagementBusinessDomain::av);
    OwnedNotifier navigation;
    Capabilities capabilities;
    AvBusinessDashboardController reader(&navigation, capabilities.provider(), world.avSummaries());
    QVERIFY(awaitOutcome(reader.load()).done);

    // A server failure keeps the figures beside the error.
    world.reply(DashboardTestWorld::avSummary, ordered_json{{"code", 500}, {"msg", "统计服务维护中"}});
    QVERIFY(awaitOutcome(reader.load()).done);
    QVERIFY(reader.summary());
    // The AV controller shows the whole exception text, including its name and codes, where the
    // factory one shows the msg only.
    QCOMPARE(reader.error(), std::optional<QString>(QStringLiteral(
                                 "ApiException: 统计服务维护中 (statusCode: null, code: 500)")));

    // A lost right clears them.
    world.mayRead = false;
    QVERIFY(awaitOutcome(reader.load()).done);
    QVERIFY(!reader.summary());
    // The provider still succeeds, as capabilities.fails is false; this refusal comes from
    // mayRead, which the repository checks.
    QCOMPARE(reader.error(),
             std::optional<QString>(QStringLiteral("Bad state: 经营数据会话或权限已变化，请重新进入")));
}

void TestBusinessDashboardController::avAccessAndSuspension()
{
    DashboardTestWorld world(seeded(), ManagementBusinessDomain::av);
    OwnedNotifier navigation;
    Capabilities capabilities;
    AvBusinessDashboardController reader(&navigation, capabilities.provider(), world.avSummaries());
    QVERIFY(awaitOutcome(reader.load()).done);

    // Unchanged codes keep the figures.
    navigation.notify();
    QVERIFY(reader.summary());

    // Changed codes drop them silently and cancel a running load.
    world.fixture.service.fault("GET", DashboardTestWorld::avSummary, Fault::delay(300));
    auto load = reader.load();
    capabilities.codes = QStringList{QStringLiteral("project_cost_entry")};
    // The notification works synchronously: figures and loading flag are checked right after it,
    // with no event loop in between and the request still unanswered.
    navigation.notify();
    QVERIFY(!reader.summary());
    QVERIFY(!reader.isLoading());
    QVERIFY(!reader.error());
    // The cancelled load must still complete, and its late reply may bring back neither figures
    // nor an error. Compare avCapabilitiesChangeDuringLoad, where no notification comes and the
    // reply ends in an error.
    QVERIFY(awaitOutcome(std::move(load)).done);
    QVERIFY(!reader.summary());
    QVERIFY(!reader.error());
}

// Calls after dispose() return tasks that complete normally, so a caller awaiting them does not
// hang, but they send no request and leave the loading flag off.
void TestBusinessDashboardController::avAfterDisposal()
{
    DashboardTestWorld world(seeded(), ManagementBusinessDomain::av);
    OwnedNotifier navigation;
    Capabilities capabilities;
    AvBusinessDashboardController reader(&navigation, capabilities.provider(), world.avSummaries());
    reader.dispose();
    QVERIFY(awaitOutcome(reader.load()).done);
    QVERIFY(awaitOutcome(reader.applyDateRange(QDateTime(QDate(2026, 1, 1), QTime()),
                                               QDateTime(QDate(2026, 1, 2), QTime())))
                .done);
    QCOMPARE(world.count(DashboardTestWorld::avSummary), std::size_t(0));
    QVERIFY(!reader.isLoading());
}

APP_TEST_GUILESS_MAIN(TestBusinessDashboardController)
#include "test_business_dashboard_controller.moc"
