/*
 * Checks how calendar months and days are read from the service, from the JSON fields up to the
 * events a calendar row shows. Most tests seed a world with days or with a raw reply, load through
 * the factory or the AV repository, and compare the result as one compact text. The same kind of
 * reply is read by two sets of rules: the factory repository skips or defaults much of what is
 * malformed, while the AV repository refuses it with a message naming the problem. The last test
 * covers the AV session check, which is made both before a request and on its reply.
 */
#include "core/errors.h"
#include "features/dashboards/av_calendar_repository.h"
#include "features/dashboards/calendar_api.h"
#include "features/dashboards/calendar_detail_vo.h"
#include "features/dashboards/calendar_repository.h"
#include "features/dashboards/desktop_calendar_day.h"
#include "features/dashboards/desktop_schedule_event.h"
#include "features/dashboards/todo_item_vo.h"

#include "calendar_test_world.h"
#include "service/calendar_routes.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;
using namespace CalendarTestText;

namespace {

// Takes the reply as text, so a row decides exactly how a value is written. That matters for cases
// such as 200 against 200.0, or a count given as a text.
ordered_json body(const QString &text)
{
    return ServiceBody::parse(text.toStdString());
}

// A seed whose December 2026 has an entry and an exit on the 1st and two to-dos on the 3rd.
CalendarDomainSeed decemberSeed(const char *prefix)
{
    // The prefix keeps the project ids of the two domains apart: "10" gives 101 and 102, "20"
    // gives 201 and 202.
    const std::string id = prefix;
    CalendarDomainSeed seed;
    seed.days["2026-12-01"] =
        calendarDay("2026-12-01",
                    ordered_json::array(
                        {calendarProject(id + "1", "XM" + id + "1", "项目 " + id + "1",
                                         "上海临港物流发展有限公司", "processing", "2026-12-01 08:00:00")}),
                    ordered_json::array({calendarProject(id + "2", "XM" + id + "2", "项目 " + id + "2", "",
                                                         "", "2026-11-02 08:00:00", "2026-12-01 18:00:00")}),
                    ordered_json::array());
    seed.days["2026-12-03"] =
        calendarDay("2026-12-03", ordered_json::array(), ordered_json::array(),
                    ordered_json::array({calendarTodo("t1", "复核进场资料", "核对保险单", "done"),
                                         calendarTodo("t2", "联系客户", "")}));
    // A day outside December. The month tests expect just the two December days, so this one shows
    // that the month sent in the query limits the result.
    seed.days["2026-11-30"] = calendarDay("2026-11-30", ordered_json::array(), ordered_json::array(),
                                          ordered_json::array({calendarTodo("t0", "上月事项")}));
    return seed;
}

} // namespace

// The factory tests and the AV tests run in pairs over the same subjects. When a parsing rule
// changes, both tables need a look, because equal input often has a different expected outcome in
// each.
class TestCalendarApi final : public QObject
{
    Q_OBJECT

private slots:
    void todoItemKeys_data();
    void todoItemKeys();
    void projectFields();
    void factoryMonthAndDayOverTheService();
    void factoryMonthBodies_data();
    void factoryMonthBodies();
    void factoryDayBodies_data();
    void factoryDayBodies();
    void avNeedsAvSession();
    void avMonthAndDayOverTheService();
    void avCodes_data();
    void avCodes();
    void avMonthIsStrict_data();
    void avMonthIsStrict();
    void avDayIsStrict_data();
    void avDayIsStrict();
    void avChecksBeforeAndAfterEachRequest();
};

void TestCalendarApi::todoItemKeys_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("done");
    // Both spellings of each key are present with different values, so the result shows which one
    // is preferred.
    QTest::newRow("todo keys win")
        << R"({"todoId":"t1","id":"x","todoTitle":"A","title":"B","todoContent":"C","content":"D","todoStatus":"done","status":"pending"})"
        << "t1"
        << "A"
        << "C"
        << "done" << true;
    // The numeric id 7 must come out as the text "7".
    QTest::newRow("plain keys") << R"({"id":7,"title":"B","content":"D","status":"done"})"
                                << "7"
                                << "B"
                                << "D"
                                << "done" << true;
    QTest::newRow("null todo keys fall back")
        << R"({"todoId":null,"id":"x","todoTitle":null,"title":"B","todoStatus":null,"status":"pending"})"
        << "x"
        << "B"
        << "<none>"
        << "pending" << false;
    // Without any keys, id and title are empty texts, content is absent and the status falls back
    // to pending.
    QTest::newRow("nothing") << "{}"
                             << ""
                             << ""
                             << "<none>"
                             << "pending" << false;
    // The status text is kept as sent, and the comparison with done is case-sensitive, so "DONE"
    // does not count as done.
    QTest::newRow("other status") << R"({"todoStatus":"DONE","priority":"high"})"
                                  << ""
                                  << ""
                                  << "<none>"
                                  << "DONE" << false;
}

void TestCalendarApi::todoItemKeys()
{
    QFETCH(QString, json);
    const TodoItemVo item = TodoItemVo::fromJson(JsonText::parse(json.toUtf8()));
    QTEST(item.id, "id");
    QTEST(item.title, "title");
    // Content is optional and the column is a plain text, so absence is mapped to a marker that
    // cannot be confused with an empty content.
    QTEST(item.content.value_or(QStringLiteral("<none>")), "content");
    QTEST(item.status, "status");
    QTEST(item.isDone(), "done");
}

void TestCalendarApi::projectFields()
{
    const CalendarDetailVo detail = CalendarDetailVo::fromJson(JsonText::parse(
        R"({"date":"2026-12-01","exitProjects":[{"projectId":1001,"projectNo":null,"projectName":"滨江花园二期主体工程",
            "clientName":"","clientPrincipal":"陈国良","projectManagerName":null,"entryDate":"2026-11-01",
            "exitDate":"2026-12-01","projectStatus":"settled"}]})"));
    // The JSON names neither of these lists, and a missing list reads as an empty one.
    QVERIFY(detail.entryProjects.isEmpty());
    QVERIFY(detail.todoItems.isEmpty());
    QCOMPARE(detail.exitProjects.size(), 1);
    const ExitProjectVo &project = detail.exitProjects.at(0);
    QCOMPARE(project.projectId, QStringLiteral("1001"));
    // A null project number becomes an empty text, while the null manager name and the empty
    // client name below become absent values. QString compares null and empty as equal, so this
    // check accepts either.
    QCOMPARE(project.projectNo, QString());
    QCOMPARE(project.projectName, QStringLiteral("滨江花园二期主体工程"));
    QCOMPARE(project.clientName, std::nullopt);
    QCOMPARE(project.clientPrincipal, std::optional<QString>(QStringLiteral("陈国良")));
    QCOMPARE(project.projectManagerName, std::nullopt);
    QCOMPARE(project.entryDate, std::optional<QString>(QStringLiteral("2026-11-01")));
    QCOMPARE(project.exitDate, std::optional<QString>(QStringLiteral("2026-12-01")));
    QCOMPARE(project.projectStatus, std::optional<QString>(QStringLiteral("settled")));

    // The event type comes from the list a project stood in, and the project id becomes the event
    // id. There is no to-do attached, which is why the row made from it has no content and is not
    // done.
    const QList<ScheduleEvent> events = detail.toScheduleEvents();
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).type, ScheduleEventType::exit);
    QCOMPARE(events.at(0).id, QStringLiteral("1001"));
    QCOMPARE(events.at(0).projectStatus, std::optional<QString>(QStringLiteral("settled")));
    QVERIFY(!events.at(0).todo);
    const DesktopScheduleEvent row = DesktopScheduleEvent::fromRoot(events.at(0));
    QCOMPARE(row.title, QStringLiteral("滨江花园二期主体工程"));
    QCOMPARE(row.clientName, std::nullopt);
    QCOMPARE(row.content, std::nullopt);
    QVERIFY(!row.isDone);
}

void TestCalendarApi::factoryMonthAndDayOverTheService()
{
    CalendarSeed seed;
    seed.factory = decemberSeed("10");
    CalendarTestWorld world(seed);
    QVERIFY(world.signedIn);
    const CalendarRepository repository = world.factory();

    const auto month = awaitOutcome(repository.loadMonthCalendar(QStringLiteral("2026-12")));
    QVERIFY2(!month.error, qPrintable(failureMessage(month.error)));
    // The query is compared as a whole list, so an extra parameter would fail as well.
    QCOMPARE(world.lastQuery(CalendarTestWorld::erpCalendar), QStringList({"month=2026-12"}));
    // A day is written as date:entries/exits/to-dos. 1 December has one entry and one exit, 3
    // December has two to-dos, and 30 November is left out.
    QCOMPARE(daysText(*month.value), QStringLiteral("2026-12-01:1/1/0 2026-12-03:0/0/2"));
    // The row type for the month view must carry over the date and the three counts unchanged.
    QCOMPARE(DesktopCalendarDay::fromRoot(month.value->at(1)),
             (DesktopCalendarDay{QStringLiteral("2026-12-03"), 0, 0, 2}));

    const auto day = awaitOutcome(repository.loadDayEvents(QStringLiteral("2026-12-03")));
    QVERIFY2(!day.error, qPrintable(failureMessage(day.error)));
    QCOMPARE(world.lastQuery(CalendarTestWorld::erpDetail), QStringList({"date=2026-12-03"}));
    // An event is written as type:id:title, with a plus sign at the end when it is done. Just the
    // first of the two to-dos has the status done.
    QCOMPARE(eventsText(*day.value), QStringLiteral("personal:t1:复核进场资料+ personal:t2:联系客户"));
    const DesktopScheduleEvent done = DesktopScheduleEvent::fromRoot(day.value->at(0));
    QCOMPARE(done.content, std::optional<QString>(QStringLiteral("核对保险单")));
    QVERIFY(done.isDone);
    QVERIFY(!DesktopScheduleEvent::fromRoot(day.value->at(1)).isDone);

    // A day without a seed is an answer with no events, not an error.
    const auto empty = awaitOutcome(repository.loadDayEvents(QStringLiteral("2026-12-02")));
    QVERIFY(empty.value && empty.value->isEmpty());
    // Neither AV path may be touched by the factory repository. The counts are unsigned, so a sum
    // of zero means that both are zero.
    QCOMPARE(world.count(CalendarTestWorld::avCalendar) + world.count(CalendarTestWorld::avDetail),
             std::size_t(0));
}

// Each row holds a complete reply. The kind column says whether an error is expected and of which
// sort, and the code column has a meaning only in rows with an error text.
void TestCalendarApi::factoryMonthBodies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("days");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    QTest::newRow("null data") << R"({"code":200,"msg":"ok","data":null})"
                               << ""
                               << "none"
                               << "" << 0;
    QTest::newRow("no data") << R"({"code":200,"msg":"ok"})"
                             << ""
                             << "none"
                             << "" << 0;
    // Elements that are not objects are passed over without an error. The exit count 1.9 is cut to
    // 1 and the null to-do count reads as 0, which gives 2/1/0.
    QTest::newRow("non-objects skipped")
        << R"({"code":200,"data":[1,"x",null,[],{"date":"2026-12-01","entryCount":2,"exitCount":1.9,"todoCount":null}]})"
        << "2026-12-01:2/1/0"
        << "none"
        << "" << 0;
    // Fractions are cut toward zero, so -1.5 becomes -1 and not -2, and a negative count is
    // accepted. A missing date is an empty text, and a numeric date is turned into its digits.
    QTest::newRow("integer parts and missing date")
        << R"({"code":200,"data":[{"entryCount":-1.5,"exitCount":3.0},{"date":20261202,"todoCount":4}]})"
        << ":-1/3/0 20261202:0/0/4"
        << "none"
        << "" << 0;
    // Null data means an empty month, but data of another shape is a format error.
    QTest::newRow("data an object") << R"({"code":200,"data":{"date":"2026-12-01"}})"
                                    << ""
                                    << "format"
                                    << "" << 0;
    // Counts must be JSON numbers. The text "3" is refused even though it could be converted, and
    // so is the boolean in the next row.
    QTest::newRow("count a text") << R"({"code":200,"data":[{"date":"2026-12-01","todoCount":"3"}]})"
                                  << ""
                                  << "format"
                                  << "" << 0;
    QTest::newRow("count a boolean") << R"({"code":200,"data":[{"date":"2026-12-01","entryCount":true}]})"
                                     << ""
                                     << "format"
                                     << "" << 0;
    // An empty message is replaced by the repository's own text, and the body's code still reaches
    // the caller.
    QTest::newRow("failure without message") << R"({"code":500,"msg":""})"
                                             << ""
                                             << "api"
                                             << "获取月历数据失败" << 500;
    QTest::newRow("failure with message") << R"({"code":403,"msg":"没有经营看板权限"})"
                                          << ""
                                          << "api"
                                          << "没有经营看板权限" << 403;
}

void TestCalendarApi::factoryMonthBodies()
{
    QFETCH(QString, reply);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    CalendarSeed seed;
    // A raw reply is keyed by method and path and answers in place of seeded days.
    seed.replies["GET " + CalendarTestWorld::erpCalendar] = body(reply);
    CalendarTestWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.factory().loadMonthCalendar(QStringLiteral("2026-12")));
    QVERIFY(outcome.done);
    QTEST(kindOf(outcome.error), "kind");
    // The value may be dereferenced only when no error came back, so rows with an error skip the
    // comparison of days.
    if (kind == QLatin1String("none")) {
        QTEST(daysText(*outcome.value), "days");
    }
    // Format errors leave the error column empty, so for them the kind alone is checked and no
    // wording is fixed.
    if (!error.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), error);
        QTEST(*bodyCodeOf(outcome.error), "code");
    }
}

void TestCalendarApi::factoryDayBodies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error");
    QTest::newRow("null data") << R"({"code":200,"data":null})"
                               << ""
                               << "none"
                               << "";
    // The reply names just the to-dos, and both project lists count as empty.
    QTest::newRow("missing lists are empty")
        << R"({"code":200,"data":{"date":"2026-12-01","todoItems":[{"todoId":"t1","todoTitle":"巡检"}]}})"
        << "personal:t1:巡检"
        << "none"
        << "";
    // Events come out as entries, then exits, then to-dos, although the reply has the keys in the
    // opposite order. The stray "x" among the exits is skipped, and the numeric id 1002 reads as
    // text.
    QTest::newRow("entries, exits, to-dos whatever the key order")
        << R"({"code":200,"data":{"todoItems":[{"id":"t9","title":"交底","status":"done"}],
              "exitProjects":[{"projectId":1002,"projectName":"临港物流仓库钢结构"},"x"],
              "entryProjects":[{"projectId":"1001","projectName":"滨江花园二期主体工程"},{"projectId":"1003","projectName":"张江三号楼精装修"}]}})"
        << "entry:1001:滨江花园二期主体工程 entry:1003:张江三号楼精装修 exit:1002:临港物流仓库钢结构 "
           "personal:t9:交底+"
        << "none"
        << "";
    // An object or a null where a list belongs reads as an empty list, and the number 5 inside a
    // list is skipped. The remaining to-do has no title, so its text ends right after the colon.
    QTest::newRow("a list of the wrong kind is empty")
        << R"({"code":200,"data":{"entryProjects":{"projectId":"1"},"exitProjects":null,"todoItems":[5,{"todoId":"t2"}]}})"
        << "personal:t2:"
        << "none"
        << "";
    // The tolerance for odd lists does not extend to data itself, which must be an object or null.
    QTest::newRow("data a list") << R"({"code":200,"data":[]})"
                                 << ""
                                 << "format"
                                 << "";
    // A null message leads to the repository's own text, just as an empty one does for the month,
    // but the day has its own wording.
    QTest::newRow("failure without message") << R"({"code":500,"msg":null})"
                                             << ""
                                             << "api"
                                             << "获取日详情失败";
    QTest::newRow("failure with message") << R"({"code":500,"msg":"日程服务不可用"})"
                                          << ""
                                          << "api"
                                          << "日程服务不可用";
}

void TestCalendarApi::factoryDayBodies()
{
    QFETCH(QString, reply);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    CalendarSeed seed;
    seed.replies["GET " + CalendarTestWorld::erpDetail] = body(reply);
    CalendarTestWorld world(seed);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.factory().loadDayEvents(QStringLiteral("2026-12-01")));
    QVERIFY(outcome.done);
    QTEST(kindOf(outcome.error), "kind");
    if (kind == QLatin1String("none")) {
        QTEST(eventsText(*outcome.value), "events");
    }
    // The day table has no code column, so API failures are told apart here by kind and message.
    if (!error.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), error);
    }
}

// The refusal comes when the repository is created, before any load. A world made without a domain
// is signed in for the factory, which is why the defaults are enough here.
void TestCalendarApi::avNeedsAvSession()
{
    CalendarTestWorld world;
    QVERIFY(world.signedIn);
    try {
        world.av();
        // QFAIL records the failure and leaves the test, so an accepted scope cannot pass
        // unnoticed. An exception of another type would not be caught below.
        QFAIL("a factory scope was accepted");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("AV 日历需要 AV 管理会话"));
    }
}

void TestCalendarApi::avMonthAndDayOverTheService()
{
    CalendarSeed seed;
    seed.av = decemberSeed("20");
    CalendarTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    const auto repository = world.av();
    // The AV repository offers this check so that a caller can ask whether its session still holds
    // without sending a request.
    QVERIFY(repository->readable());

    const auto month = awaitOutcome(repository->loadMonthCalendar(QStringLiteral("2026-12")));
    QVERIFY2(!month.error, qPrintable(failureMessage(month.error)));
    QCOMPARE(world.lastQuery(CalendarTestWorld::avCalendar), QStringList({"month=2026-12"}));
    QCOMPARE(daysText(*month.value), QStringLiteral("2026-12-01:1/1/0 2026-12-03:0/0/2"));

    const auto day = awaitOutcome(repository->loadDayEvents(QStringLiteral("2026-12-01")));
    QVERIFY2(!day.error, qPrintable(failureMessage(day.error)));
    QCOMPARE(world.lastQuery(CalendarTestWorld::avDetail), QStringList({"date=2026-12-01"}));
    // The prefix "20" in the ids shows that the AV seed answered. Entries come before exits here
    // too.
    QCOMPARE(eventsText(*day.value), QStringLiteral("entry:201:项目 201 exit:202:项目 202"));
    QCOMPARE(day.value->at(0).clientName, std::optional<QString>(QStringLiteral("上海临港物流发展有限公司")));
    // The exit was seeded with an empty client name, which must arrive as an absent value and not
    // as an empty text.
    QCOMPARE(day.value->at(1).clientName, std::nullopt);
    QCOMPARE(day.value->at(1).projectNo, std::optional<QString>(QStringLiteral("XM202")));
    QCOMPARE(world.count(CalendarTestWorld::erpCalendar) + world.count(CalendarTestWorld::erpDetail),
             std::size_t(0));
}

// A code of -1 means that the error is expected to carry no code. In the two success rows the
// column is not read.
void TestCalendarApi::avCodes_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("code");
    // AV accepts the code as a number or as a text holding one, and both 200 and 0 mean success.
    QTest::newRow("text 200") << R"({"code":"200","data":[]})"
                              << "" << -1;
    QTest::newRow("number 0") << R"({"code":0,"data":null})"
                              << "" << -1;
    // Without a code the reply is a failure, even though its data is a valid empty list.
    QTest::newRow("code missing") << R"({"data":[]})"
                                  << "日历读取失败" << -1;
    // 200.0 is parsed as a floating-point number, so it is not taken for the integer 200. The
    // error carries no code, the same as when the key is missing.
    QTest::newRow("code 200.0 is no integer") << R"({"code":200.0,"data":[]})"
                                              << "日历读取失败" << -1;
    // A code that cannot be read as a number fails the reply, but its message is still the one
    // shown.
    QTest::newRow("code not a number") << R"({"code":"ok","msg":"日历维护中","data":[]})"
                                       << "日历维护中" << -1;
    QTest::newRow("failure, msg null") << R"({"code":500,"msg":null})"
                                       << "日历读取失败" << 500;
    // The text "403" is turned into the number 403 before it is put into the error.
    QTest::newRow("failure as text") << R"({"code":"403","msg":"无权查看日程"})"
                                     << "无权查看日程" << 403;
}

void TestCalendarApi::avCodes()
{
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(int, code);
    CalendarSeed seed;
    seed.replies["GET " + CalendarTestWorld::avCalendar] = body(reply);
    CalendarTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.av()->loadMonthCalendar(QStringLiteral("2026-12")));
    QVERIFY(outcome.done);
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        // Both success rows end here: null data and an empty list give the same empty month.
        QVERIFY(outcome.value->isEmpty());
        return;
    }
    QCOMPARE(kindOf(outcome.error), QStringLiteral("api"));
    QCOMPARE(failureMessage(outcome.error), error);
    // The marker -1 is turned into an absent optional, so a row can demand that there is no code
    // instead of some particular value.
    QCOMPARE(bodyCodeOf(outcome.error), code == -1 ? std::nullopt : std::optional<int>(code));
}

void TestCalendarApi::avMonthIsStrict_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("days");
    // A valid set of counts, put in with arg(), so that the rows using it can fail for nothing but
    // their date or their shape.
    const QString counts = QStringLiteral(R"("entryCount":1,"exitCount":0,"todoCount":2)");
    QTest::newRow("valid") << QStringLiteral(R"([{"date":"2026-12-01",%1}])").arg(counts) << ""
                           << "2026-12-01:1/0/2";
    QTest::newRow("null") << "null"
                          << ""
                          << "";
    QTest::newRow("not a list") << R"({"date":"2026-12-01"})"
                                << "AV 月历格式异常"
                                << "";
    // One bad element refuses the whole month, although the first day is valid. The factory
    // repository would skip that element.
    QTest::newRow("an element not an object")
        << QStringLiteral(R"([{"date":"2026-12-01",%1},"2026-12-02"])").arg(counts) << "AV 月历日期格式异常"
        << "";
    // A negative count is an error here, while the factory table accepts -1. The message ends with
    // the key at fault.
    QTest::newRow("to-do count -1")
        << R"([{"date":"2026-12-01","entryCount":1,"exitCount":0,"todoCount":-1}])"
        << "AV 月历计数异常：todoCount"
        << "";
    // 2.0 is refused because it is written as a floating-point number, not because of its value.
    QTest::newRow("entry count 2.0")
        << R"([{"date":"2026-12-01","entryCount":2.0,"exitCount":0,"todoCount":0}])"
        << "AV 月历计数异常：entryCount"
        << "";
    QTest::newRow("exit count missing") << R"([{"date":"2026-12-01","entryCount":1,"todoCount":0}])"
                                        << "AV 月历计数异常：exitCount"
                                        << "";
    // Every field of this day is wrong, and the message names entryCount. The order of the checks
    // is fixed in the code and does not follow the order of the keys in the reply.
    QTest::newRow("keys checked in order")
        << R"([{"todoCount":"x","exitCount":-2,"entryCount":"1","date":null}])"
        << "AV 月历计数异常：entryCount"
        << "";
    // The date is missing as well, but the count is reported, so counts are checked before the
    // date.
    QTest::newRow("counts before the date") << R"([{"entryCount":0,"exitCount":null,"todoCount":0}])"
                                            << "AV 月历计数异常：exitCount"
                                            << "";
    QTest::newRow("date missing") << QStringLiteral(R"([{%1}])").arg(counts) << "AV 月历日期缺失"
                                  << "";
    // A date that is not a text is reported as missing. The factory repository turns such a number
    // into text instead.
    QTest::newRow("date a number") << QStringLiteral(R"([{"date":20261201,%1}])").arg(counts)
                                   << "AV 月历日期缺失"
                                   << "";
}

void TestCalendarApi::avMonthIsStrict()
{
    QFETCH(QString, data);
    QFETCH(QString, error);
    CalendarSeed seed;
    // The row supplies just the data part. The envelope around it always reports success, so an
    // error can come only from the checks on data.
    seed.replies["GET " + CalendarTestWorld::avCalendar] =
        body(QStringLiteral(R"({"code":200,"msg":"ok","data":%1})").arg(data));
    CalendarTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.av()->loadMonthCalendar(QStringLiteral("2026-12")));
    QVERIFY(outcome.done);
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QTEST(daysText(*outcome.value), "days");
        return;
    }
    QCOMPARE(kindOf(outcome.error), QStringLiteral("format"));
    // The whole message is compared, since it is the message that tells which check refused the
    // data.
    QCOMPARE(failureMessage(outcome.error), error);
}

void TestCalendarApi::avDayIsStrict_data()
{
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("events");
    // The keys are again out of order, and the entry still comes before the to-do. A numeric
    // project id is fine, as strictness concerns the shape of the lists here.
    QTest::newRow("valid")
        << R"({"todoItems":[{"todoId":"t1","todoTitle":"验收","todoStatus":"done"}],"exitProjects":[],
               "entryProjects":[{"projectId":2001,"projectName":"深圳湾新年音乐会"}]})"
        << ""
        << "entry:2001:深圳湾新年音乐会 personal:t1:验收+";
    QTest::newRow("null") << "null"
                          << ""
                          << "";
    QTest::newRow("not an object") << "[]"
                                   << "AV 日程详情格式异常"
                                   << "";
    // All three lists must be present. The factory repository reads a missing one as empty, but
    // here it is an error that names the list.
    QTest::newRow("to-dos missing") << R"({"entryProjects":[],"exitProjects":[]})"
                                    << "AV 日程明细格式异常：todoItems"
                                    << "";
    // The valid first project does not save the list: an element that is not an object refuses the
    // whole day.
    QTest::newRow("an entry not an object")
        << R"({"entryProjects":[{"projectId":1},"x"],"exitProjects":[],"todoItems":[]})"
        << "AV 日程明细格式异常：entryProjects"
        << "";
    QTest::newRow("exits null") << R"({"entryProjects":[],"exitProjects":null,"todoItems":[]})"
                                << "AV 日程明细格式异常：exitProjects"
                                << "";
    // The exits and the to-dos are both wrong. Entries are checked first and pass as an empty
    // list, then the exits fail, so the to-dos are never reported.
    QTest::newRow("keys checked in order") << R"({"todoItems":{},"exitProjects":[1],"entryProjects":[]})"
                                           << "AV 日程明细格式异常：exitProjects"
                                           << "";
}

void TestCalendarApi::avDayIsStrict()
{
    QFETCH(QString, data);
    QFETCH(QString, error);
    CalendarSeed seed;
    // As in the month test, the envelope reports success and the row decides what data holds.
    seed.replies["GET " + CalendarTestWorld::avDetail] =
        body(QStringLiteral(R"({"code":200,"msg":"ok","data":%1})").arg(data));
    CalendarTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);

    const auto outcome = awaitOutcome(world.av()->loadDayEvents(QStringLiteral("2026-12-01")));
    QVERIFY(outcome.done);
    if (error.isEmpty()) {
        QVERIFY2(!outcome.error, qPrintable(failureMessage(outcome.error)));
        QTEST(eventsText(*outcome.value), "events");
        return;
    }
    QCOMPARE(kindOf(outcome.error), QStringLiteral("format"));
    QCOMPARE(failureMessage(outcome.error), error);
}

void TestCalendarApi::avChecksBeforeAndAfterEachRequest()
{
    CalendarSeed seed;
    seed.av = decemberSeed("20");
    CalendarTestWorld world(seed, ManagementBusinessDomain::av);
    QVERIFY(world.signedIn);
    // The four cases below end in this one message, so the kind of error and the request counts
    // have to show how far a load got.
    const QString changed = QStringLiteral("日历会话已变化，请重新进入");

    // Refused before the request: nothing is sent.
    world.mayRead = false;
    // Creating the repository without the read right works. The refusal shows in readable() and as
    // a state error on load.
    const auto repository = world.av();
    QVERIFY(!repository->readable());
    const auto before = awaitOutcome(repository->loadMonthCalendar(QStringLiteral("2026-12")));
    QCOMPARE(kindOf(before.error), QStringLiteral("state"));
    QCOMPARE(failureMessage(before.error), changed);
    QCOMPARE(world.count(CalendarTestWorld::avCalendar), std::size_t(0));

    // The check is asked again on the reply: the first answer allows, the second refuses.
    int asked = 0;
    // The counter makes the check say yes once and no from then on. Calling readable() on this
    // repository first would use up the yes and stop the load before its request.
    const auto once = AvCalendarRepository::scoped([&asked] { return asked++ == 0; }, *world.fixture.scope(),
                                                   *world.fixture.registry, world.fixture.client.get());
    const auto after = awaitOutcome(once->loadDayEvents(QStringLiteral("2026-12-01")));
    QCOMPARE(kindOf(after.error), QStringLiteral("state"));
    QCOMPARE(failureMessage(after.error), changed);
    // One request was sent, so the refusal came after the reply and the events received were
    // thrown away.
    QCOMPARE(world.count(CalendarTestWorld::avDetail), std::size_t(1));

    // A new sign-in of the same user is another scope.
    world.mayRead = true;
    // This repository is bound to the session that is current now. The sign-in that follows
    // replaces that session, and the repository must not move over to the new one.
    const auto bound = world.av();
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    QVERIFY(!bound->readable());
    const auto resigned = awaitOutcome(bound->loadMonthCalendar(QStringLiteral("2026-12")));
    QCOMPARE(failureMessage(resigned.error), changed);
    // The count is still zero after two refused loads, so neither of them reached the service.
    QCOMPARE(world.count(CalendarTestWorld::avCalendar), std::size_t(0));

    // A sign-out while the request is on its way.
    const auto current = world.av();
    world.fixture.service.fault("GET", CalendarTestWorld::avCalendar, Fault::delay(300));
    // The outcome is shared with the running load so that the test can act while the reply is
    // pending. Waiting with awaitOutcome would leave no moment for the sign-out.
    auto outcome = std::make_shared<Outcome<QList<CalendarMonthDayVo>>>();
    auto running = recordOutcome(current->loadMonthCalendar(QStringLiteral("2026-12")), outcome);
    // Waiting for the request to arrive puts the sign-out between request and reply. Signing out
    // earlier would test the check before the request once more.
    QVERIFY(waitUntil([&] { return world.count(CalendarTestWorld::avCalendar) == 1; }));
    QVERIFY(world.fixture.signOut());
    QVERIFY(waitUntil([&] { return outcome->done; }));
    QCOMPARE(kindOf(outcome->error), QStringLiteral("state"));
    QCOMPARE(failureMessage(outcome->error), changed);
}

APP_TEST_GUILESS_MAIN(TestCalendarApi)
#include "test_calendar_api.moc"
