/*
 * Drives a DesktopCalendarController against a fixed clock and checks which requests it sends, in
 * which order, and what it shows after each reply. Loads go to loaders that write down the
 * requested key and return an open reply, which the test settles by index when it chooses, so
 * overlapping, late and failing replies can be staged exactly. A month reply leads on to a request
 * for the selected day, and several tests check when that second step must not happen. The last
 * test swaps the scripted loaders for a real repository talking to a local HTTP service.
 */
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/time/app_clock.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_calendar_controller.h"

#include "calendar_test_world.h"
#include "service/calendar_routes.h"
#include "service/sample_names.h"
#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered_json = nlohmann::ordered_json;

namespace {

using MonthReply = SharedResult<QList<CalendarMonthDayVo>>;
using DayReply = SharedResult<QList<ScheduleEvent>>;

// Loaders whose replies the test hands over when it wants, in any order.
struct CalendarScript
{
    // Keys and replies grow together: monthKeys[i] is the key asked for by the request that
    // months[i] answers, and dateKeys pairs with days in the same way. The index therefore counts
    // requests in the order they were sent.
    QStringList monthKeys;
    QStringList dateKeys;
    QList<MonthReply> months;
    QList<DayReply> days;
};

// The reply is taken by value, so the coroutine frame holds its own handle. A reference into the
// script's list could dangle, because a later request appends to that list and may move its
// elements while this coroutine is still suspended.
QCoro::Task<QList<CalendarMonthDayVo>> scriptedMonth(MonthReply reply)
{
    co_return co_await reply;
}

QCoro::Task<QList<ScheduleEvent>> scriptedDay(DayReply reply)
{
    co_return co_await reply;
}

// The loader holds the script through a shared pointer, so the script lives as long as the loader
// does, even if the test's own handle goes first.
CalendarMonthLoader monthLoaderOf(std::shared_ptr<CalendarScript> script)
{
    return [script](QString key) {
        script->monthKeys.append(key);
        // An unsettled reply is stored before the coroutine starts, so the caller suspends on it
        // and the test can settle that same reply later through months[i].
        script->months.append(MonthReply());
        return scriptedMonth(script->months.last());
    };
}

// Day counterpart of monthLoaderOf. The two keep separate lists, so days[0] is the first day
// request however many month requests went before it.
CalendarDayLoader dayLoaderOf(std::shared_ptr<CalendarScript> script)
{
    return [script](QString key) {
        script->dateKeys.append(key);
        script->days.append(DayReply());
        return scriptedDay(script->days.last());
    };
}

CalendarMonthDayVo monthDay(const char *date, int entries, int exits, int todos)
{
    return {QString::fromUtf8(date), entries, exits, todos};
}

// A factory project's event (ids 1001 on, named as the sample projects are).
ScheduleEvent projectEvent(ScheduleEventType type, const char *id)
{
    ScheduleEvent event;
    event.id = QString::fromUtf8(id);
    event.type = type;
    // The id has to be a number from 1001 up, because it is turned into an index: "1001" gives 0
    // and "1003" gives 2. A smaller or non-numeric id would give a negative difference that wraps
    // to a huge size_t.
    event.title = QString::fromStdString(
        SampleNames::projectName(false, static_cast<std::size_t>(event.id.toInt() - 1001)));
    event.clientName = QStringLiteral("上海临港物流发展有限公司");
    event.projectStatus = QStringLiteral("processing");
    return event;
}

// Keeps the order of the events, so comparing the result with a list checks order and count as
// well as the titles.
QStringList titlesOf(const QList<DesktopScheduleEvent> &events)
{
    QStringList titles;
    for (const DesktopScheduleEvent &event : events) {
        titles.append(event.title);
    }
    return titles;
}

QStringList datesOf(const QList<DesktopCalendarDay> &days)
{
    QStringList dates;
    for (const DesktopCalendarDay &day : days) {
        dates.append(day.date);
    }
    return dates;
}

// Local time with seconds at zero. Without an hour it is midnight, so at(2026, 12, 1) can be
// compared directly with the start of a month.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

// A signed-in registry and a controller over scripted loaders, readable while the scope of the
// sign-in is current and the test allows it.
struct ControllerWorld
{
    // Signing in comes first, because the scope stored here is what the reading check compares
    // with later. The outcome is kept in signedIn for the test to verify, since a failing QVERIFY
    // in here would leave just the constructor and let the test run on.
    ControllerWorld()
        : fixture(LocalService::Protocol::Http)
    {
        signedIn = fixture.signIn();
        scope = fixture.scope();
        // The check reads mayRead and the current scope at each call, so flipping the flag or
        // signing out takes effect on a running controller. It captures this, so the world must
        // stay at the address where it was built.
        controller = std::make_unique<DesktopCalendarController>(
            *fixture.registry, [this] { return mayRead && fixture.scope() == scope; }, dayLoaderOf(script),
            monthLoaderOf(script));
        QObject::connect(controller.get(), &ChangeNotifier::changed, [this] { ++notifications; });
    }

    // Declaration order matters. The controller comes after the fixture and the script, so it is
    // destroyed before the registry it refers to, and the script already exists when the
    // constructor body builds the loaders.
    ApiFixture fixture;
    bool signedIn = false;
    // Withdraws the right to read without touching the session, so the registry has nothing to
    // announce.
    bool mayRead = true;
    std::optional<ManagementDomainScope> scope;
    std::shared_ptr<CalendarScript> script = std::make_shared<CalendarScript>();
    std::unique_ptr<DesktopCalendarController> controller;
    int notifications = 0;
};

} // namespace

class TestCalendarController final : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void keys_data();
    void keys();
    void firstLoadThenTheSelectedDay();
    void moveMonthCarriesTheYear_data();
    void moveMonthCarriesTheYear();
    void goTodayKeepsTheTimeOfDay();
    void dayClickedDuringTheMonthKeepsItsEvents();
    void monthLoadMakesRunningDayLoadsStale();
    void newerMonthLoadWins();
    void failedMonthStillLoadsTheDay();
    void failedDayKeepsItsText();
    void lossOfTheSessionEmptiesBoth();
    void unreadableLoadsSendNothing();
    void disposedControllerIgnoresLateReplies();
    void avCalendarOverTheServiceDropsAReplyAfterSignOut();
};

// Qt Test runs this after each test function and each data row, also after a failed one. Without
// it the fixed clock of one test would carry over into the next.
void TestCalendarController::cleanup()
{
    AppClock::resetSource();
}

void TestCalendarController::keys_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QDateTime>("start");
    // The first of the month at midnight is its own month start, so the date must come back
    // unchanged.
    QTest::newRow("first of january") << at(2026, 1, 1) << "2026-01"
                                      << "2026-01-01" << at(2026, 1, 1);
    // One minute before the new year, a shift to another time zone or any rounding up would give
    // 2026-01. The keys must use the date exactly as it stands.
    QTest::newRow("late evening") << at(2025, 12, 31, 23, 59) << "2025-12"
                                  << "2025-12-31" << at(2025, 12, 1);
    QTest::newRow("leap day") << at(2028, 2, 29, 12) << "2028-02"
                              << "2028-02-29" << at(2028, 2, 1);
}

void TestCalendarController::keys()
{
    QFETCH(QDateTime, date);
    // QTEST compares with the named column of the current row, so the second argument is a column
    // name and not an expected value.
    QTEST(DesktopCalendarController::monthKey(date), "month");
    QTEST(DesktopCalendarController::dateKey(date), "day");
    QTEST(DesktopCalendarController::monthStart(date), "start");
}

void TestCalendarController::firstLoadThenTheSelectedDay()
{
    // The clock is set before the world is built, since month() already follows it before the
    // first load.
    AppClock::setSource([] { return at(2026, 12, 10, 9, 30); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    QCOMPARE(calendar.month(), at(2026, 12, 1));
    QCOMPARE(calendar.selectedDate(), std::nullopt);

    // A load without arguments selects the current moment with its time of day, 09:30, while
    // month() stays at midnight on the first. The start of the load is announced with one
    // notification.
    calendar.load();
    QCOMPARE(world.script->monthKeys, QStringList({"2026-12"}));
    QVERIFY(calendar.isLoading());
    QCOMPARE(calendar.selectedDate(), std::optional(at(2026, 12, 10, 9, 30)));
    QCOMPARE(world.notifications, 1);

    // Settling the reply resumes the load at once. The checks that follow run without a turn of
    // the event loop, and the request for the selected day has already gone out by then.
    world.script->months[0].setValue({monthDay("2026-12-01", 1, 1, 0), monthDay("2026-12-10", 0, 0, 2)});
    QVERIFY(!calendar.isLoading());
    QCOMPARE(calendar.error(), std::nullopt);
    QCOMPARE(datesOf(calendar.days()), QStringList({"2026-12-01", "2026-12-10"}));
    QCOMPARE(calendar.days().at(1), (DesktopCalendarDay{QStringLiteral("2026-12-10"), 0, 0, 2}));
    QCOMPARE(world.script->dateKeys, QStringList({"2026-12-10"}));
    QVERIFY(calendar.isDayLoading());

    ScheduleEvent todo;
    todo.id = QStringLiteral("t1");
    todo.type = ScheduleEventType::personal;
    todo.title = QStringLiteral("复核进场资料");
    // The event itself carries no content or done flag. Both come from this item: its third field
    // shows up as content, and the status "done" turns isDone on.
    todo.todo = TodoItemVo{QStringLiteral("t1"), QStringLiteral("复核进场资料"), QStringLiteral("核对保险单"),
                           QStringLiteral("done")};
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001"), todo});
    QVERIFY(!calendar.isDayLoading());
    QCOMPARE(calendar.dayError(), std::nullopt);
    QCOMPARE(titlesOf(calendar.events()), QStringList({"滨江花园二期主体工程", "复核进场资料"}));
    QCOMPARE(calendar.events().at(1).content, std::optional<QString>(QStringLiteral("核对保险单")));
    QVERIFY(calendar.events().at(1).isDone);
    QCOMPARE(calendar.events().at(0).projectStatus, std::optional<QString>(QStringLiteral("processing")));
}

void TestCalendarController::moveMonthCarriesTheYear_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QDateTime>("month");
    QTest::addColumn<QString>("monthKey");
    QTest::addColumn<QString>("dateKey");
    // The year has to move with the month in both directions: December 2025 plus one is January
    // 2026, and January 2026 minus one is December 2025.
    QTest::newRow("december plus one") << at(2025, 12, 15, 10) << 1 << at(2026, 1, 1) << "2026-01"
                                       << "2026-01-01";
    QTest::newRow("january minus one") << at(2026, 1, 31, 10) << -1 << at(2025, 12, 1) << "2025-12"
                                       << "2025-12-01";
    // February has no 31st. Since the move lands on the first of the target month, the day of the
    // starting date cannot push the result into March.
    QTest::newRow("from the 31st into february") << at(2026, 1, 31, 10) << 1 << at(2026, 2, 1) << "2026-02"
                                                 << "2026-02-01";
    // More than a year in one step: twelve months back from March 2026 is March 2025, and the
    // thirteenth gives February 2025.
    QTest::newRow("thirteen back") << at(2026, 3, 5) << -13 << at(2025, 2, 1) << "2025-02"
                                   << "2025-02-01";
}

void TestCalendarController::moveMonthCarriesTheYear()
{
    QFETCH(QDateTime, now);
    QFETCH(int, delta);
    QFETCH(QDateTime, month);
    AppClock::setSource([now] { return now; });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    // Both replies of the first load are settled, so nothing of it is still running when the month
    // moves. The later requests then sit at index 1.
    world.script->months[0].setValue({});
    world.script->days[0].setValue({});

    calendar.moveMonth(delta);
    QCOMPARE(calendar.month(), month);
    // Moving selects the first day of the new month and does not carry the old day over.
    QCOMPARE(calendar.selectedDate(), std::optional(month));
    QCOMPARE(world.script->monthKeys.size(), 2);
    QTEST(world.script->monthKeys.at(1), "monthKey");
    // The day request waits for the month reply. The count stays at 1 until months[1] is settled
    // and then becomes 2.
    QCOMPARE(world.script->dateKeys.size(), 1);
    world.script->months[1].setValue({});
    QCOMPARE(world.script->dateKeys.size(), 2);
    QTEST(world.script->dateKeys.at(1), "dateKey");
}

void TestCalendarController::goTodayKeepsTheTimeOfDay()
{
    AppClock::setSource([] { return at(2025, 12, 31, 23, 30); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    // Given explicit dates, the load ignores the clock, which stands in December 2025. The month
    // is cut down to 1 March, while the day request still asks for 2026-03-18.
    calendar.load({at(2026, 3, 18), at(2026, 3, 18)});
    QCOMPARE(calendar.month(), at(2026, 3, 1));
    world.script->months[0].setValue({});
    world.script->days[0].setValue({});

    // The clock passes into a new year between the load and goToday(), so a date remembered from
    // construction would give December 2025. The selected date keeps 00:05, although the month is
    // at midnight.
    AppClock::setSource([] { return at(2026, 1, 1, 0, 5); });
    calendar.goToday();
    QCOMPARE(calendar.month(), at(2026, 1, 1));
    QCOMPARE(calendar.selectedDate(), std::optional(at(2026, 1, 1, 0, 5)));
    world.script->months[1].setValue({});
    QCOMPARE(world.script->monthKeys, QStringList({"2026-03", "2026-01"}));
    QCOMPARE(world.script->dateKeys, QStringList({"2026-03-18", "2026-01-01"}));

    // A retry keeps the month and the selected day.
    world.script->days[1].setValue({});
    calendar.load();
    QCOMPARE(world.script->monthKeys.last(), QStringLiteral("2026-01"));
    QCOMPARE(calendar.selectedDate(), std::optional(at(2026, 1, 1, 0, 5)));
}

void TestCalendarController::dayClickedDuringTheMonthKeepsItsEvents()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    // A click does not wait for the month. Its request goes out at once, so dateKeys has an entry
    // while months[0] is still open.
    calendar.loadDay(at(2026, 12, 3));
    QCOMPARE(calendar.selectedDate(), std::optional(at(2026, 12, 3)));
    QCOMPARE(world.script->dateKeys, QStringList({"2026-12-03"}));
    QVERIFY(calendar.isLoading());
    QVERIFY(calendar.isDayLoading());

    // The day reply arrives first and is shown straight away, although the month is still loading.
    world.script->days[0].setValue({projectEvent(ScheduleEventType::exit, "1003")});
    QCOMPARE(titlesOf(calendar.events()), QStringList({"张江三号楼精装修"}));

    world.script->months[0].setValue({monthDay("2026-12-03", 0, 1, 0)});
    QVERIFY(!calendar.isLoading());
    QCOMPARE(datesOf(calendar.days()), QStringList({"2026-12-03"}));
    // The month's reply does not load the selected day again.
    QCOMPARE(world.script->dateKeys, QStringList({"2026-12-03"}));
    QCOMPARE(titlesOf(calendar.events()), QStringList({"张江三号楼精装修"}));
    QVERIFY(!calendar.isDayLoading());
    QCOMPARE(calendar.selectedDate(), std::optional(at(2026, 12, 3)));
}

void TestCalendarController::monthLoadMakesRunningDayLoadsStale()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    world.script->months[0].setValue({});
    // Now two day requests are open: index 0 for the 10th, sent after the month reply, and index 1
    // for the clicked 5th.
    calendar.loadDay(at(2026, 12, 5));
    QCOMPARE(world.script->dateKeys, QStringList({"2026-12-10", "2026-12-05"}));

    calendar.moveMonth(1);
    // The move ends the day's loading state at once, although both day replies are still open. The
    // day of the new month is requested after its month reply.
    QVERIFY(!calendar.isDayLoading());
    // Counted after the move, so a notification caused by either outdated reply would show up as a
    // difference.
    const int notified = world.notifications;
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001")});
    world.script->days[1].setValue({projectEvent(ScheduleEventType::entry, "1002")});
    QVERIFY(calendar.events().isEmpty());
    QCOMPARE(world.notifications, notified);

    world.script->months[1].setValue({monthDay("2027-01-01", 1, 0, 0)});
    QCOMPARE(world.script->dateKeys.last(), QStringLiteral("2027-01-01"));
    // Index 2 is the day request of the new month. It is the one reply whose events may appear,
    // which shows that the move outdated the earlier requests and did not block later ones.
    world.script->days[2].setValue({projectEvent(ScheduleEventType::entry, "1004")});
    QCOMPARE(titlesOf(calendar.events()), QStringList({"金桥厂区污水站改造"}));
}

void TestCalendarController::newerMonthLoadWins()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    calendar.moveMonth(1);
    QCOMPARE(world.script->monthKeys, QStringList({"2026-12", "2027-01"}));

    // The replies arrive in reverse order. If the older one were applied, the December day would
    // replace the January one and a second day request, for 2026-12-10, would follow.
    world.script->months[1].setValue({monthDay("2027-01-08", 0, 0, 1)});
    world.script->months[0].setValue({monthDay("2026-12-01", 1, 0, 0)});
    QCOMPARE(datesOf(calendar.days()), QStringList({"2027-01-08"}));
    QVERIFY(!calendar.isLoading());
    QCOMPARE(world.script->dateKeys, QStringList({"2027-01-01"}));
}

void TestCalendarController::failedMonthStillLoadsTheDay()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    // The error text is made of the kind of exception, its message and both codes. The absent
    // status code is written as null, and 500 is the code.
    world.script->months[0].setException(
        std::make_exception_ptr(ApiException(QStringLiteral("获取月历数据失败"), std::nullopt, 500)));
    QVERIFY(!calendar.isLoading());
    QVERIFY(calendar.days().isEmpty());
    QCOMPARE(calendar.error(), std::optional<QString>(QStringLiteral(
                                   "ApiException: 获取月历数据失败 (statusCode: null, code: 500)")));
    // A failed month does not stop the sequence: the selected day is still requested, and its
    // events appear beside the month's error.
    QCOMPARE(world.script->dateKeys, QStringList({"2026-12-10"}));
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001")});
    QCOMPARE(titlesOf(calendar.events()), QStringList({"滨江花园二期主体工程"}));

    // A retry clears the error while it runs; a format failure keeps its kind in the text.
    calendar.load();
    QCOMPARE(calendar.error(), std::nullopt);
    // The events loaded above are cleared as the retry starts, not when its reply arrives.
    QVERIFY(calendar.events().isEmpty());
    world.script->months[1].setException(
        std::make_exception_ptr(FormatError(QStringLiteral("AV 月历计数异常：todoCount"))));
    QCOMPARE(calendar.error(),
             std::optional<QString>(QStringLiteral("FormatException: AV 月历计数异常：todoCount")));
}

void TestCalendarController::failedDayKeepsItsText()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    world.script->months[0].setValue({monthDay("2026-12-10", 1, 0, 0)});
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001")});

    calendar.loadDay(at(2026, 12, 11));
    // Selecting another day empties the list before the reply is there, so events of the 10th are
    // not shown under the 11th.
    QVERIFY(calendar.events().isEmpty());
    // This message has the same wording as the text for a changed session, but here it is an
    // ordinary failure of one day request. It sets the day's error alone and leaves the month's
    // days and error as they were.
    world.script->days[1].setException(
        std::make_exception_ptr(StateError(QStringLiteral("日历会话已变化，请重新进入"))));
    QVERIFY(!calendar.isDayLoading());
    QVERIFY(calendar.events().isEmpty());
    QCOMPARE(calendar.dayError(),
             std::optional<QString>(QStringLiteral("Bad state: 日历会话已变化，请重新进入")));
    QCOMPARE(calendar.error(), std::nullopt);
    QCOMPARE(datesOf(calendar.days()), QStringList({"2026-12-10"}));

    // Loading the same day again is a full retry: the old error goes when the request starts, and
    // an empty reply counts as success.
    calendar.loadDay(at(2026, 12, 11));
    QCOMPARE(calendar.dayError(), std::nullopt);
    world.script->days[2].setValue({});
    QCOMPARE(calendar.dayError(), std::nullopt);
    QVERIFY(!calendar.isDayLoading());
}

void TestCalendarController::lossOfTheSessionEmptiesBoth()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    world.script->months[0].setValue({monthDay("2026-12-10", 1, 0, 0)});
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001")});
    // The sign-out has to hit both kinds of load in flight. This leaves months[1] and days[1]
    // open, with the day request sent by the click and not by the month reply.
    calendar.moveMonth(1);
    calendar.loadDay(at(2027, 1, 2));

    QVERIFY(world.fixture.signOut());
    const std::optional<QString> changed(QStringLiteral("日历会话已变化，请重新进入"));
    // No reply has been settled since the sign-out, so these changes come from the sign-out alone.
    // Both lists are emptied, both loading states end and both errors are set.
    QVERIFY(calendar.days().isEmpty());
    QVERIFY(calendar.events().isEmpty());
    QVERIFY(!calendar.isLoading());
    QVERIFY(!calendar.isDayLoading());
    QCOMPARE(calendar.error(), changed);
    QCOMPARE(calendar.dayError(), changed);

    // Replies that arrive later are dropped.
    const int notified = world.notifications;
    world.script->months[1].setValue({monthDay("2027-01-02", 1, 0, 0)});
    world.script->days[1].setValue({projectEvent(ScheduleEventType::entry, "1002")});
    QVERIFY(calendar.days().isEmpty());
    QVERIFY(calendar.events().isEmpty());
    QCOMPARE(calendar.error(), changed);
    // Had the late month reply been followed up, a third day request would be counted here.
    QCOMPARE(world.script->dateKeys.size(), 2);
    QCOMPARE(world.notifications, notified);
}

void TestCalendarController::unreadableLoadsSendNothing()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    world.script->months[0].setValue({monthDay("2026-12-10", 1, 0, 0)});

    // The check fails without the registry noticing: the reply in flight finds it out.
    world.mayRead = false;
    // A single day reply is enough to empty the month as well. Both lists go and both errors are
    // set, because the lost right concerns the whole calendar.
    world.script->days[0].setValue({projectEvent(ScheduleEventType::entry, "1001")});
    const std::optional<QString> changed(QStringLiteral("日历会话已变化，请重新进入"));
    QVERIFY(calendar.events().isEmpty());
    QVERIFY(calendar.days().isEmpty());
    QCOMPARE(calendar.dayError(), changed);
    QCOMPARE(calendar.error(), changed);

    // All four ways to start a load are tried while reading is refused. The counts stay at one,
    // and month() stays in December even though moveMonth(1) was called.
    calendar.load();
    calendar.loadDay(at(2026, 12, 11));
    calendar.moveMonth(1);
    calendar.goToday();
    QCOMPARE(world.script->monthKeys.size(), 1);
    QCOMPARE(world.script->dateKeys.size(), 1);
    QCOMPARE(calendar.month(), at(2026, 12, 1));

    // The refusal is not final. Once reading is allowed again, the next load sends its request and
    // clears both errors.
    world.mayRead = true;
    calendar.load();
    QCOMPARE(world.script->monthKeys.size(), 2);
    QCOMPARE(calendar.error(), std::nullopt);
    QCOMPARE(calendar.dayError(), std::nullopt);
}

void TestCalendarController::disposedControllerIgnoresLateReplies()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ControllerWorld world;
    QVERIFY(world.signedIn);
    DesktopCalendarController &calendar = *world.controller;
    calendar.load();
    world.script->months[0].setValue({monthDay("2026-12-10", 1, 0, 0)});
    calendar.moveMonth(1);
    calendar.loadDay(at(2027, 1, 3));
    const int notified = world.notifications;

    // Disposing leaves two replies open, one for the month and one for the day. Settling them must
    // not fill a list, start a third day request or notify a listener.
    calendar.dispose();
    world.script->months[1].setValue({monthDay("2027-01-03", 0, 1, 0)});
    world.script->days[1].setValue({projectEvent(ScheduleEventType::exit, "1003")});
    QVERIFY(calendar.days().isEmpty());
    QVERIFY(calendar.events().isEmpty());
    QCOMPARE(world.script->dateKeys.size(), 2);
    QCOMPARE(world.notifications, notified);

    // Neither a sign-out nor a new load reaches it.
    QVERIFY(world.fixture.signOut());
    calendar.load();
    // A disposed controller reports no changed session either: load() returns without a request
    // and without setting an error, although the user is signed out.
    QCOMPARE(calendar.error(), std::nullopt);
    QCOMPARE(world.script->monthKeys.size(), 2);
    QCOMPARE(world.notifications, notified);

    // A reply for a controller already deleted finds nothing to resume into.
    ControllerWorld other;
    QVERIFY(other.signedIn);
    other.controller->load();
    // Deleting the controller while its month load is suspended leaves the reply alive in the
    // script, so it can still be settled. Resuming must not touch the deleted object, and no day
    // request follows.
    other.controller.reset();
    other.script->months[0].setValue({monthDay("2026-12-10", 1, 0, 0)});
    QCOMPARE(other.script->dateKeys.size(), 0);
}

void TestCalendarController::avCalendarOverTheServiceDropsAReplyAfterSignOut()
{
    AppClock::setSource([] { return at(2026, 12, 10, 9); });
    ApiFixture fixture(LocalService::Protocol::Http);
    CalendarSeed seed;
    seed.av.days["2026-12-10"] =
        calendarDay("2026-12-10",
                    ordered_json::array({calendarProject(2001, "XM2001", "深圳湾新年音乐会", "星河文化",
                                                         "processing", "2026-12-10 08:00:00")}),
                    ordered_json::array(), ordered_json::array({calendarTodo("t1", "设备进场检查")}));
    installCalendarRoutes(fixture.service, seed);
    QVERIFY(fixture.signIn(QStringLiteral("access-1"), ManagementBusinessDomain::av));
    // The scope is dereferenced after the sign-in has been verified and then copied. The check
    // below compares the registry's present scope with this copy and turns false on sign-out.
    const ManagementDomainScope scope = *fixture.scope();
    SessionRegistry *registry = fixture.registry;
    const auto current = [registry, scope] { return registry->managementDomainScope() == scope; };
    const auto repository = AvCalendarRepository::scoped(current, scope, *registry, fixture.client.get());
    DesktopCalendarController calendar(*registry, current, repository->dayLoader(),
                                       repository->monthLoader());

    // Awaiting one load covers both steps, the month and then the selected day. That is why each
    // of the two paths is counted once.
    QVERIFY(awaitOutcome(calendar.load()).done);
    QCOMPARE(calendar.days(), QList<DesktopCalendarDay>({{QStringLiteral("2026-12-10"), 1, 0, 1}}));
    QCOMPARE(titlesOf(calendar.events()), QStringList({"深圳湾新年音乐会", "设备进场检查"}));
    QCOMPARE(fixture.service.requestCount("GET", CalendarTestWorld::avCalendar), std::size_t(1));
    QCOMPARE(fixture.service.requestCount("GET", CalendarTestWorld::avDetail), std::size_t(1));

    // The delay holds the next month reply back, which leaves time to sign out while the request
    // is on its way.
    fixture.service.fault("GET", CalendarTestWorld::avCalendar, Fault::delay(300));
    auto running = calendar.moveMonth(1);
    // Waiting until the service has counted the second request makes sure it was really sent.
    // Signing out earlier could stop it before it left.
    QVERIFY(
        waitUntil([&] { return fixture.service.requestCount("GET", CalendarTestWorld::avCalendar) == 2; }));
    QVERIFY(fixture.signOut());
    QCOMPARE(calendar.error(), std::optional<QString>(DesktopCalendarController::sessionChangedText()));
    // The load is left to finish before the state is checked again, so a late reply that was
    // applied after all would show. The detail count of 1 confirms that no day request followed
    // it.
    QVERIFY(waitForTask(running));
    QVERIFY(calendar.days().isEmpty());
    QCOMPARE(calendar.error(), std::optional<QString>(DesktopCalendarController::sessionChangedText()));
    QCOMPARE(calendar.dayError(), std::optional<QString>(DesktopCalendarController::sessionChangedText()));
    QCOMPARE(fixture.service.requestCount("GET", CalendarTestWorld::avDetail), std::size_t(1));
    calendar.dispose();
}

// The test class is declared in this source file, so its generated meta-object code has to be
// included below. Without it the Q_OBJECT class would not link.
APP_TEST_GUILESS_MAIN(TestCalendarController)
#include "test_calendar_controller.moc"
