/*
 * Exercises the labour rule draft, repository and controller, the latter two with requests to a
 * local service. LaborRuleWorld holds that service, a signed-in client and two rights flags;
 * repository and controller read the flags through closures, so a test can withdraw a right at any
 * moment, even during a request. Faults placed on a route change or delay its reply. Repository
 * tests compare the failure text and the number of requests sent, and controller tests follow
 * draft, revision, message and pending state through load, change, publish and suspend.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/labor/desktop_labor_rule_api.h"
#include "features/labor/desktop_labor_rule_controller.h"
#include "features/labor/desktop_labor_rule_repository.h"

#include "service/fault.h"
#include "service/labor_rule_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using OrderedJson = nlohmann::ordered_json;

// Fills the draft without checking it, so tests can also build invalid ones, such as 0 minutes or
// no normal period.
DesktopLaborRuleDraft ruleDraft(qint64 normal, qint64 overtime, QList<DesktopLaborRulePeriod> periods)
{
    DesktopLaborRuleDraft draft;
    draft.normalShiftMinutes = normal;
    draft.overtimeShiftMinutes = overtime;
    draft.periods = std::move(periods);
    return draft;
}

const DesktopLaborRulePeriod dayShift{QStringLiteral("normal"), QStringLiteral("08:00"),
                                      QStringLiteral("17:00")};
// An overtime period that ends past midnight, with its end before its start. As the sole period of
// a draft it makes the draft invalid, because no normal period is left.
const DesktopLaborRulePeriod nightShift{QStringLiteral("overtime"), QStringLiteral("18:00"),
                                        QStringLiteral("02:00")};

// The tests rely on these numbers: version 3 becomes 4 after one publish, and 480 and 360 minutes
// are what an unedited form shows. The overtime period ends at 22:00 and so differs from
// nightShift.
LaborRuleRoutesSeed publishedRuleSeed()
{
    LaborRuleRoutesSeed seed;
    seed.current = {
        {"ruleVersion", 3},
        {"configured", true},
        {"compatibilityMode", false},
        {"statusMessage", "当前规则已生效"},
        {"normalShiftMinutes", 480},
        {"overtimeShiftMinutes", 360},
        {"periods",
         OrderedJson::array({{{"periodType", "normal"}, {"startTime", "08:00"}, {"endTime", "17:00"}},
                             {{"periodType", "overtime"}, {"startTime", "18:00"}, {"endTime", "22:00"}}})}};
    return seed;
}

// A signed-in factory session over the rule routes, with switchable rights; a right named in
// `withdrawnDuring` goes while the service answers.
struct LaborRuleWorld
{
    // Declared first because the constructor installs the routes on its service, and because
    // members are destroyed in reverse order, which leaves the fixture until last.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<LaborRuleRouteState> routes;
    // Shared ownership keeps a flag alive as long as a closure holds it. The flag is atomic
    // because the service's handler may change it while the client side reads it.
    std::shared_ptr<std::atomic<bool>> mayRead = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayPublish = std::make_shared<std::atomic<bool>>(true);

    // Signing in here is what lets repository() dereference the fixture's scope later. The
    // returned route state gives tests the list of published rules.
    explicit LaborRuleWorld(LaborRuleRoutesSeed seed = publishedRuleSeed())
    {
        routes = installLaborRuleRoutes(fixture.service, std::move(seed));
        fixture.signIn();
    }

    // Builds a new repository on each call. The publish right comes before the read right, and
    // both closures have the same form, so swapping them would still compile. The client is passed
    // as a raw pointer, so the world must outlive the repository.
    std::shared_ptr<DesktopLaborRuleRepository> repository()
    {
        return std::make_shared<DesktopLaborRuleRepository>(DesktopLaborRuleApi::scoped(
            [flag = mayPublish] { return flag->load(); }, [flag = mayRead] { return flag->load(); },
            *fixture.scope(), fixture.client.get()));
    }

    // The controller gets its own closures on the same two flags, in the same order, beside the
    // ones inside its repository. One store therefore changes the right for both layers.
    std::unique_ptr<DesktopLaborRuleController> controller()
    {
        return std::make_unique<DesktopLaborRuleController>([flag = mayPublish] { return flag->load(); },
                                                            [flag = mayRead] { return flag->load(); },
                                                            repository());
    }

    // The read right goes while the service answers the next read of the current rule.
    void withdrawReadDuringTheNextRead()
    {
        fixture.service.on("GET", "/erp/labor-calculation-rule/current",
                           [state = routes, flag = mayRead](const ServiceRequest &) {
                               // The flag falls inside the handler, when the request has already
                               // been sent, and the reply itself is the normal one. A failure then
                               // comes from the right having gone and not from the data. The read
                               // right must be on when the read starts, or the handler is not
                               // reached.
                               flag->store(false);
                               return state->current();
                           });
    }
};

} // namespace

// The labour calculation rule editor's data side: the draft's checks and fingerprint, the strict read
// of the current rule, the scoped reads and publish, and the controller's load, publish, refresh
// pending and suspension, against the local service.
class TestLaborRule final : public QObject
{
    Q_OBJECT

private slots:
    void validation_data();
    void validation();
    void minutesOfText_data();
    void minutesOfText();
    void fingerprintIsTheCompactJson();
    void strictRead_data();
    void strictRead();
    void readRights();
    void publishChecksBeforeSending_data();
    void publishChecksBeforeSending();
    void loadsAndEditsTheRule();
    void publishReloadsTheNewVersion();
    void failedReloadKeepsTheFormReadOnly();
    void invalidDraftIsNotPublished();
    void withoutPublishRightTheFormIsReadOnly();
    void suspendDropsWhatIsInFlight();
};

// Periods are written as "type|start|end" so that a plain QStringList can carry them. An empty
// failure means a valid draft. The rows also fix the order of the checks: minutes, then at least
// one period, then types and times, then at least one normal period.
void TestLaborRule::validation_data()
{
    QTest::addColumn<qint64>("normal");
    QTest::addColumn<qint64>("overtime");
    QTest::addColumn<QStringList>("periods");
    QTest::addColumn<QString>("failure");
    const QStringList day{"normal|08:00|17:00"};
    const QString minutes = QStringLiteral("每班分钟数须为 1–1440 的整数");
    const QString times = QStringLiteral("请完整填写时段类型与时间（HH:mm）");
    QTest::newRow("valid") << qint64(480) << qint64(360) << day << "";
    // Both ends of the range are allowed, 1 as well as 1440; the next two rows step just outside
    // with 0 and 1441.
    QTest::newRow("one minute, a whole day") << qint64(1) << qint64(1440) << day << "";
    QTest::newRow("normal 0") << qint64(0) << qint64(360) << day << minutes;
    QTest::newRow("overtime 1441") << qint64(480) << qint64(1441) << day << minutes;
    // Two things are wrong here, and the message about minutes wins.
    QTest::newRow("minutes before periods") << qint64(0) << qint64(360) << QStringList{} << minutes;
    QTest::newRow("no period") << qint64(480) << qint64(360) << QStringList{} << "至少配置一个计薪时段";
    QTest::newRow("8:00") << qint64(480) << qint64(360) << QStringList{"normal|8:00|17:00"} << times;
    // Hours end at 23, so 24:00 is refused, and 8:00 above fails because hours need two digits.
    QTest::newRow("24:00") << qint64(480) << qint64(360) << QStringList{"normal|08:00|24:00"} << times;
    QTest::newRow("minute 60") << qint64(480) << qint64(360) << QStringList{"normal|08:60|17:00"} << times;
    // The valid normal period beside it does not help, because an unknown type fails the draft
    // wherever it stands.
    QTest::newRow("unknown type") << qint64(480) << qint64(360)
                                  << QStringList{"night|08:00|17:00", "normal|08:00|17:00"} << times;
    QTest::newRow("overtime only") << qint64(480) << qint64(360) << QStringList{"overtime|18:00|02:00"}
                                   << "至少配置一个正常计薪时段";
    // Overlaps and periods past midnight are the service's to judge.
    QTest::newRow("overlapping, past midnight")
        << qint64(480) << qint64(360) << QStringList{"normal|08:00|17:00", "overtime|16:00|01:00"} << "";
}

void TestLaborRule::validation()
{
    QFETCH(qint64, normal);
    QFETCH(qint64, overtime);
    QFETCH(QStringList, periods);
    QFETCH(QString, failure);
    QList<DesktopLaborRulePeriod> list;
    for (const QString &period : periods) {
        const QStringList parts = period.split(QLatin1Char('|'));
        list.append({parts.at(0), parts.at(1), parts.at(2)});
    }
    // A draft without failure returns no value, which becomes an empty QString and equals the
    // empty text in the row.
    QCOMPARE(ruleDraft(normal, overtime, list).validate().value_or(QString()), failure);
}

// Text that is no whole number gives 0. As validate() refuses 0 minutes, a mistyped field ends in
// the message about minutes.
void TestLaborRule::minutesOfText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("minutes");
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("digits") << "450" << qint64(450);
    QTest::newRow("blanks around") << " 30 " << qint64(30);
    // Digits before a letter are not salvaged: "4h" gives 0 and not 4.
    QTest::newRow("letters") << "4h" << qint64(0);
    // This is 2^63 - 1, the largest qint64. One more gives 0 and neither wraps around nor stops at
    // the limit.
    QTest::newRow("largest") << "9223372036854775807" << qint64(9223372036854775807LL);
    QTest::newRow("overflow") << "9223372036854775808" << qint64(0);
}

void TestLaborRule::minutesOfText()
{
    QFETCH(QString, text);
    QTEST(DesktopLaborRuleDraft::minutesOf(text), "minutes");
}

// The exact text matters beyond this test, because the publish test expects the request body to
// equal the fingerprint, key order included.
void TestLaborRule::fingerprintIsTheCompactJson()
{
    const DesktopLaborRuleDraft draft = ruleDraft(480, 360, {dayShift});
    QCOMPARE(
        draft.fingerprint(),
        QStringLiteral(R"({"normalShiftMinutes":480,"overtimeShiftMinutes":360,"periods":[{"periodType":)"
                       R"("normal","startTime":"08:00","endTime":"17:00"}]})"));
    // A new draft starts at 480 and 360 minutes without periods, so it cannot be published before
    // a period is added.
    QCOMPARE(DesktopLaborRuleDraft().fingerprint(),
             QStringLiteral(R"({"normalShiftMinutes":480,"overtimeShiftMinutes":360,"periods":[]})"));
    // The order of periods counts: the same two periods swapped give another fingerprint.
    QVERIFY(ruleDraft(480, 360, {dayShift, nightShift}).fingerprint() !=
            ruleDraft(480, 360, {nightShift, dayShift}).fingerprint());
}

void TestLaborRule::strictRead_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("failure");
    // The markers take raw JSON, so a row decides whether a value is a number, a text or a list.
    // The body has no statusMessage, which the test expects to read as empty.
    const QString rule = QStringLiteral(
        R"({"code":%1,"data":{"ruleVersion":%2,"configured":%3,"compatibilityMode":false,"normalShiftMinutes":%4,)"
        R"("overtimeShiftMinutes":360,"periods":%5}})");
    const QString periods =
        QStringLiteral(R"([{"periodType":"normal","startTime":"08:00","endTime":"17:00"}])");
    QTest::newRow("the rule") << rule.arg("200", "3", "true", "480", periods) << "none";
    // The code is read more loosely than the rule: the text "0" counts as success just like the
    // number 200, while a version sent as text is refused in the next row.
    QTest::newRow("code as text") << rule.arg(R"("0")", "3", "true", "480", periods) << "none";
    QTest::newRow("version as text") << rule.arg("200", R"("3")", "true", "480", periods)
                                     << "format: 用工核算规则响应格式异常";
    // This is 2^64 - 1, which fits an unsigned 64-bit number but not the signed qint64 of
    // ruleVersion. It must be refused and not wrap to -1.
    QTest::newRow("version beyond 64 bits") << rule.arg("200", "18446744073709551615", "true", "480", periods)
                                            << "format: 用工核算规则响应格式异常";
    QTest::newRow("minutes as a fraction")
        << rule.arg("200", "3", "true", "480.0", periods) << "format: 用工核算规则响应格式异常";
    QTest::newRow("flag as text") << rule.arg("200", "3", R"("true")", "480", periods)
                                  << "format: 用工核算规则响应格式异常";
    QTest::newRow("periods no list") << rule.arg("200", "3", "true", "480", "{}")
                                     << "format: 用工核算规则响应格式异常";
    QTest::newRow("period no object")
        << rule.arg("200", "3", "true", "480", "[1]") << "format: 计薪时段响应格式异常";
    // A time of the wrong type is reported under another kind, "other", than an entry that is no
    // object, "format", although the message is the same.
    QTest::newRow("period time a number")
        << rule.arg("200", "3", "true", "480", R"([{"periodType":"normal","startTime":8,"endTime":"17:00"}])")
        << "other: 计薪时段响应格式异常";
    // A reply without a code is a failure even though it carries data. With no msg to show, the
    // general text is used.
    QTest::newRow("no code") << R"({"data":{}})"
                             << "api: 读取用工核算规则失败";
    // The code 200.5 is not cut down to 200, so this is a failure, and the service's own message
    // is passed on.
    QTest::newRow("code not whole") << R"({"code":200.5,"msg":"维护中"})"
                                    << "api: 维护中";
    QTest::newRow("no data") << R"({"code":200})"
                             << "format: 用工核算规则响应缺少数据";
}

void TestLaborRule::strictRead()
{
    QFETCH(QString, body);
    QFETCH(QString, failure);
    LaborRuleWorld world;
    // The body replaces the route's normal reply, so the row's text is what the repository has to
    // read.
    world.fixture.service.fault("GET", "/erp/labor-calculation-rule/current",
                                Fault::reply(ServiceReply(OrderedJson::parse(body.toStdString()))));
    const auto outcome = awaitOutcome(world.repository()->current());
    QCOMPARE(failureOf(outcome.error), failure);
    // Rows that fail stop at the failure text. Both rows that succeed describe the same rule, so
    // one set of expected values serves them.
    if (outcome.value) {
        QCOMPARE(outcome.value->ruleVersion, qint64(3));
        QVERIFY(outcome.value->configured);
        QCOMPARE(outcome.value->draft, ruleDraft(480, 360, {dayShift}));
        QCOMPARE(outcome.value->statusMessage, QString());
    }
}

// The read right is checked twice: before sending, where no request goes out, and again after the
// reply, where the result is dropped with a different message.
void TestLaborRule::readRights()
{
    LaborRuleWorld world;
    world.mayRead->store(false);
    QCOMPARE(failureOf(awaitOutcome(world.repository()->current()).error),
             QStringLiteral("state: 当前无权读取用工核算规则"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
    world.mayRead->store(true);
    world.withdrawReadDuringTheNextRead();
    QCOMPARE(failureOf(awaitOutcome(world.repository()->current()).error),
             QStringLiteral("state: 用工核算规则会话已变化"));
    // The count of one shows that the second refusal came after a request had been sent, unlike
    // the first.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(1));
}

// The `fault` column has three uses: empty means the service accepts the rule, a single blank
// means a refusal without message, and other text is the refusal's message. `sent` is the number
// of PUT requests expected.
void TestLaborRule::publishChecksBeforeSending_data()
{
    QTest::addColumn<bool>("mayPublish");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("sent");
    QTest::newRow("published") << true << true << ""
                               << "none" << 1;
    QTest::newRow("invalid draft") << true << false << ""
                                   << "argument: 至少配置一个正常计薪时段" << 0;
    QTest::newRow("no publish right") << false << true << ""
                                      << "state: 当前无权发布用工核算规则" << 0;
    // The blank is not empty, so the fault is installed, and trimming then turns it into an empty
    // message. This leads to the general failure text.
    QTest::newRow("refused, no message") << true << true << " "
                                         << "api: 发布用工核算规则失败" << 1;
    QTest::newRow("refused") << true << true << "版本冲突"
                             << "api: 版本冲突" << 1;
}

void TestLaborRule::publishChecksBeforeSending()
{
    QFETCH(bool, mayPublish);
    QFETCH(bool, valid);
    QFETCH(QString, fault);
    QFETCH(int, sent);
    LaborRuleWorld world;
    world.mayPublish->store(mayPublish);
    if (!fault.isEmpty()) {
        world.fixture.service.fault("PUT", "/erp/labor-calculation-rule",
                                    Fault::envelopeCode(500, fault.trimmed().toStdString()));
    }
    // A draft with nightShift alone has no normal period, which is the invalid case of the row.
    const DesktopLaborRuleDraft draft = ruleDraft(450, 300, {valid ? dayShift : nightShift});
    const auto outcome = awaitOutcome(world.repository()->publish(draft));
    QTEST(failureOf(outcome.error), "failure");
    const auto puts = world.fixture.service.requests("PUT", "/erp/labor-calculation-rule");
    QCOMPARE(int(puts.size()), sent);
    if (sent && !fault.isEmpty()) {
        // The code 500 from the reply's envelope must stay readable on the error, not just its
        // message.
        QCOMPARE(bodyCodeOf(outcome.error), std::optional<int>(500));
    }
    if (sent && fault.isEmpty()) {
        // Comparing text and not parsed values also catches a changed key order or an additional
        // key in the body.
        QCOMPARE(QString::fromStdString(puts.front().json().dump()), draft.fingerprint());
    }
}

void TestLaborRule::loadsAndEditsTheRule()
{
    LaborRuleWorld world;
    const auto controller = world.controller();
    // Before the first load there is no rule to edit, so the form is read-only and shows the
    // default draft.
    QVERIFY(!controller->isEditable());
    QCOMPARE(controller->draft(), DesktopLaborRuleDraft());
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(controller->rule());
    QCOMPARE(controller->rule()->ruleVersion, qint64(3));
    QCOMPARE(controller->rule()->statusMessage, QStringLiteral("当前规则已生效"));
    QCOMPARE(controller->revision(), 1);
    QVERIFY(controller->isEditable());
    QVERIFY(!controller->isDirty());

    const DesktopLaborRuleDraft loaded = controller->draft();
    DesktopLaborRuleDraft edited = loaded;
    // The added period repeats the seeded day period, and even such a duplicate makes the draft
    // differ from the loaded one.
    edited.periods.append({QStringLiteral("normal"), QStringLiteral("08:00"), QStringLiteral("17:00")});
    controller->change(edited);
    QVERIFY(controller->isDirty());
    // A period added and removed again is the loaded rule once more.
    controller->change(loaded);
    QVERIFY(!controller->isDirty());
    // Edits never move the revision: only loads and suspensions do.
    QCOMPARE(controller->revision(), 1);
}

void TestLaborRule::publishReloadsTheNewVersion()
{
    LaborRuleWorld world;
    const auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    controller->change(ruleDraft(450, 300, {dayShift, nightShift}));
    const auto published = awaitOutcome(controller->publish());
    // The outcome must hold a value and that value must be true; a publish that was turned down
    // yields false.
    QVERIFY(published.value && *published.value);
    // Version 4 can only come from reading the rule again after the publish, as the draft itself
    // carries no version.
    QCOMPARE(controller->rule()->ruleVersion, qint64(4));
    QCOMPARE(controller->draft(), ruleDraft(450, 300, {dayShift, nightShift}));
    QVERIFY(!controller->isRefreshPending() && !controller->isPublishing() && !controller->isDirty());
    QVERIFY(!controller->message());
    // The first load moved the revision to 1 and the reload after publishing moves it to 2.
    QCOMPARE(controller->revision(), 2);
    QCOMPARE(world.routes->published().size(), std::size_t(1));
}

void TestLaborRule::failedReloadKeepsTheFormReadOnly()
{
    LaborRuleWorld world;
    const auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    controller->change(ruleDraft(450, 300, {dayShift}));
    // Set after the first load, so it hits the reload that follows the publish, while the PUT
    // itself succeeds.
    world.fixture.service.fault("GET", "/erp/labor-calculation-rule/current",
                                Fault::envelopeCode(500, "刷新失败"));
    const auto published = awaitOutcome(controller->publish());
    // The publish counts as done although the reload failed, because the service has already taken
    // the new rule. The pending flag and the message carry the reload's failure.
    QVERIFY(published.value && *published.value);
    QVERIFY(controller->isRefreshPending());
    QVERIFY(!controller->isEditable());
    QCOMPARE(controller->message(),
             std::optional<QString>(QStringLiteral("ApiException: 刷新失败 (statusCode: null, code: 500)")));
    // Read-only: no edit is taken and nothing more is published.
    controller->change(ruleDraft(420, 300, {dayShift}));
    // The draft still has the 450 minutes that were published, and the 420 were ignored.
    QCOMPARE(controller->draft(), ruleDraft(450, 300, {dayShift}));
    QVERIFY(!*awaitOutcome(controller->publish()).value);
    // Reading the rule again (恢复当前规则) shows the published version and allows edits again.
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(!controller->isRefreshPending());
    QVERIFY(controller->isEditable());
    // The fault affected one read, so this load succeeds without clearing it. Version 4 is one
    // above the seed's 3, which shows that the second publish did not reach the service.
    QCOMPARE(controller->rule()->ruleVersion, qint64(4));
    QVERIFY(!controller->message());
}

void TestLaborRule::invalidDraftIsNotPublished()
{
    LaborRuleWorld world;
    const auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    controller->change(ruleDraft(0, 300, {dayShift}));
    // An invalid draft makes publish() yield false and set the message, where the repository's
    // publish fails with an error. The message is the bare text from validate().
    QVERIFY(!*awaitOutcome(controller->publish()).value);
    QCOMPARE(controller->message(), std::optional<QString>(QStringLiteral("每班分钟数须为 1–1440 的整数")));
    QVERIFY(world.routes->published().empty());
    // An edit clears the message.
    controller->change(ruleDraft(480, 300, {dayShift}));
    QVERIFY(!controller->message());
}

void TestLaborRule::withoutPublishRightTheFormIsReadOnly()
{
    LaborRuleWorld world;
    world.mayPublish->store(false);
    const auto controller = world.controller();
    // Loading depends on the read right alone, so the rule is shown even though it cannot be
    // changed.
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(controller->rule());
    QVERIFY(!controller->isEditable());
    controller->change(ruleDraft(420, 300, {dayShift}));
    // The edit was ignored, so the draft still equals the loaded rule.
    QVERIFY(!controller->isDirty());
    QVERIFY(!*awaitOutcome(controller->publish()).value);
    // Without the read right nothing loads.
    world.mayRead->store(false);
    // Counted after the first load, so that the comparison below shows whether the refused load
    // sent a request. That load still completes normally.
    const int reads = int(world.fixture.service.requestCount());
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(int(world.fixture.service.requestCount()), reads);
}

void TestLaborRule::suspendDropsWhatIsInFlight()
{
    LaborRuleWorld world;
    const auto controller = world.controller();
    // The delay keeps the reply outstanding while suspend() is called; without it the load could
    // finish first.
    world.fixture.service.fault("GET", "/erp/labor-calculation-rule/current", Fault::delay(200));
    auto load = controller->load();
    // Loading is already reported when load() returns, before a reply has come in.
    QVERIFY(controller->isLoading());
    controller->suspend();
    QVERIFY(!controller->isLoading());
    // The suspension itself moves the revision to 1. The reply that arrives later must not move it
    // again, which is checked once more below.
    QCOMPARE(controller->revision(), 1);
    // Waiting for the old load gives the late reply its chance to arrive, so the checks below
    // would notice if it were kept.
    QVERIFY(awaitOutcome(std::move(load)).done);
    // The reply came after the suspension: nothing of it is kept.
    QVERIFY(!controller->rule());
    QCOMPARE(controller->draft(), DesktopLaborRuleDraft());
    QCOMPARE(controller->revision(), 1);
    // A failure after the read right went sets no message either.
    world.withdrawReadDuringTheNextRead();
    // The right has to be on when the load starts; otherwise no request goes out and the handler
    // that withdraws it does not run.
    world.mayRead->store(true);
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(!controller->message());
    // No load has completed with the right still in place, so the controller has no rule to show.
    QVERIFY(!controller->rule());
}

APP_TEST_MAIN(TestLaborRule)
#include "test_labor_rule.moc"
