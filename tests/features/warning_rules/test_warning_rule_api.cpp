/*
 * Runs the factory API and the av repository against a local HTTP service and checks the paths and
 * bodies they send and the values or errors they return. A world installs the seeded routes, signs
 * in to one domain and hands out either client; tests then swap in fixed replies, change drafts or
 * take rights away. The two clients differ in strictness: the factory API takes absent data as an
 * empty list, while the av repository refuses it and also checks rights before and after a
 * request. Outcomes are awaited and turned into short texts such as "api: ..." or "format: ...",
 * so that one comparison covers both the kind of error and its message.
 */
#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/warning_rules/av_warning_rule_repository.h"
#include "features/warning_rules/desktop_warning_rule_api.h"

#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "warning_rule_seed.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A signed-in session of the domain over the warning-rule routes, with switchable rights; a right
// named in `withdrawnDuring` goes while the service answers.
struct WarningRuleApiWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    // Shared with the service's handlers: tests change it to fix replies and read the received
    // saves back from it.
    std::shared_ptr<WarningRuleRouteState> routes;
    // Shared because the repository's checks and the service's handlers hold copies of the
    // pointer, and atomic because a handler can clear it while a request is under way.
    std::shared_ptr<std::atomic<bool>> mayRead = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayEdit = std::make_shared<std::atomic<bool>>(true);

    // The session's domain is settled here; av() throws unless it is the av one.
    explicit WarningRuleApiWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        routes = installWarningRuleRoutes(fixture.service, warningRuleTestSeed());
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // Returns a new API object over the same client each time. In a call such as
    // awaitOutcome(world.factory().rules(...)) the temporary lives until the wait has ended.
    DesktopWarningRuleApi factory() const
    {
        return DesktopWarningRuleApi(ApiOperations::of(*fixture.client));
    }

    std::shared_ptr<AvWarningRuleRepository> av()
    {
        // The edit check comes first and the read check second; both have the same shape, so
        // swapping them would still compile. They load the flags at each call, so a right taken
        // away during a request is noticed.
        return AvWarningRuleRepository::scoped([flag = mayEdit] { return flag->load(); },
                                               [flag = mayRead] { return flag->load(); }, *fixture.scope(),
                                               *fixture.registry, fixture.client.get());
    }

    // Takes over a route so that the right disappears after the request was sent but before its
    // reply is back. It answers GET with the current rules and anything else as a save of them, so
    // it fits only the current paths, not the templates.
    void withdrawDuring(const std::string &method, const std::string &path,
                        std::shared_ptr<std::atomic<bool>> flag)
    {
        // Held by pointer, so that every copy of the handler shares one mark.
        auto used = std::make_shared<std::atomic<bool>>(false);
        fixture.service.on(method, path, [flag, used, state = routes, method](const ServiceRequest &request) {
            // Only the first request: a later one finds the right as the test left it.
            if (!used->exchange(true)) {
                flag->store(false);
            }
            return method == "GET" ? state->current() : state->save(request, std::nullopt);
        });
    }
};

// Renders each rule as type and threshold, such as "contract_expire:30", in the order received, so
// one list comparison covers content, order and count.
QStringList typesOf(const QList<DesktopWarningRule> &rules)
{
    QStringList types;
    for (const DesktopWarningRule &rule : rules) {
        types.append(rule.warningType + QLatin1Char(':') + QString::number(rule.offsetValue));
    }
    return types;
}

// Makes unedited drafts, one per rule and in the same order, so index 0 of the drafts is index 0
// of the rules.
QList<DesktopWarningRuleDraft> draftsOf(const QList<DesktopWarningRule> &rules)
{
    QList<DesktopWarningRuleDraft> drafts;
    for (const DesktopWarningRule &rule : rules) {
        drafts.append(DesktopWarningRuleDraft(rule));
    }
    return drafts;
}

// The message of the ApiException's cause, or "" without one.
QString causeOf(const std::exception_ptr &error)
{
    // No error, an ApiException without a cause and any other exception all give an empty text. It
    // cannot tell them apart, so factoryReplies compares the error itself as well.
    if (!error) {
        return QString();
    }
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &exception) {
        return exception.cause() ? failureOf(exception.cause()) : QString();
    } catch (...) {
        return QString();
    }
}

} // namespace

// Rows named ..._data feed the test of the same name; every run builds its own world, so fixed
// replies and faults do not carry over.
class TestWarningRuleApi final : public QObject
{
    Q_OBJECT

private slots:
    void factoryReadsCurrentTemplatesAndPackages();
    void factoryEncodesThePackageId();
    void factoryReplies_data();
    void factoryReplies();
    void factorySaveSendsEveryDraftAndKeepsIt();
    void factorySaveRefusals_data();
    void factorySaveRefusals();
    void avNeedsAnAvSession();
    void avReplies_data();
    void avReplies();
    void avRefusesALetteredPackageBeforeAnyRequest();
    void avSaveChecksTheEditRightBeforeSending();
    void avSaveWhoseEditRightGoesWhileItRunsStillSucceeds();
    void avReadWhoseReadRightGoesWhileItRunsIsRefused();
    void avSaveSendsToTheTemplate();
};

// Without a package id the current rules are read, and with one the rules of that package's
// template. Template 12 has just two rules, which tells the two reads apart.
void TestWarningRuleApi::factoryReadsCurrentTemplatesAndPackages()
{
    WarningRuleApiWorld world;
    const auto current = awaitOutcome(world.factory().rules(std::nullopt));
    QVERIFY2(!current.error, qPrintable(failureOf(current.error)));
    QCOMPARE(typesOf(*current.value),
             QStringList({"contract_expire:30", "invoice_overdue:2", "stock_low:0", "payment_due:7"}));
    const auto templates = awaitOutcome(world.factory().rules(QStringLiteral("12")));
    QCOMPARE(typesOf(*templates.value), QStringList({"contract_expire:20", "stock_low:0"}));
    const auto packages = awaitOutcome(world.factory().packages());
    QCOMPARE(packages.value->size(), 3);
    QCOMPARE(packages.value->at(2).packageId, QStringLiteral("13"));
    // Exactly one request shows that the id went into the path and that the template was not
    // fetched twice.
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/warning-rule/template/12"), std::size_t(1));
}

void TestWarningRuleApi::factoryEncodesThePackageId()
{
    QCOMPARE(DesktopWarningRuleApi::pathOf(std::nullopt), QStringLiteral("/erp/warning-rule/current"));
    // The slash becomes %2F and the space %20, so an odd id stays one path segment and cannot lead
    // to another route.
    QCOMPARE(DesktopWarningRuleApi::pathOf(QStringLiteral("a/b c")),
             QStringLiteral("/erp/warning-rule/template/a%2Fb%20c"));
    WarningRuleApiWorld world;
    const auto outcome = awaitOutcome(world.factory().rules(QStringLiteral("x/y")));
    QCOMPARE(failureOf(outcome.error), QStringLiteral("api: 套餐不存在"));
    // Looks at the raw target as the service received it, to show that the encoding survives the
    // whole way through the client.
    QCOMPARE(world.fixture.service.requests().back().target, std::string("/erp/warning-rule/template/x%2Fy"));
}

void TestWarningRuleApi::factoryReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("cause");
    QTest::newRow("failed with msg") << QByteArray(R"({"code":500,"msg":"服务繁忙"})")
                                     << QStringLiteral("api: 服务繁忙") << QString();
    // The code may come as text: "503" is a failure here, and "0" counts as success further down,
    // just as 200 does.
    QTest::newRow("failed without msg")
        << QByteArray(R"({"code":"503"})") << QStringLiteral("api: 读取预警配置失败") << QString();
    // A message of blanks counts as no message, so the API's own text is used instead of an
    // empty-looking error.
    QTest::newRow("failed with blank msg")
        << QByteArray(R"({"code":500,"msg":"  "})") << QStringLiteral("api: 读取预警配置失败") << QString();
    // For the factory API, missing data and null data both mean that there are no rules. The av
    // repository refuses the same two replies.
    QTest::newRow("data missing") << QByteArray(R"({"code":200})") << QStringLiteral("0 rules") << QString();
    QTest::newRow("data null") << QByteArray(R"({"code":"0","data":null})") << QStringLiteral("0 rules")
                               << QString();
    // Data of the wrong kind is reported without a cause, while a bad element inside a list
    // carries the format error as its cause. The third column tells the two apart.
    QTest::newRow("data object") << QByteArray(R"({"code":200,"data":{}})")
                                 << QStringLiteral("api: 预警配置响应格式异常") << QString();
    QTest::newRow("element not an object")
        << QByteArray(R"({"code":200,"data":[1]})") << QStringLiteral("api: 预警配置响应格式异常")
        << QStringLiteral("format: 预警配置响应格式异常");
    QTest::newRow("element without type")
        << QByteArray(R"({"code":200,"data":[{"offsetUnit":"day"}]})")
        << QStringLiteral("api: 预警规则响应格式异常") << QStringLiteral("format: 预警规则响应格式异常");
}

void TestWarningRuleApi::factoryReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    QFETCH(QString, cause);
    WarningRuleApiWorld world;
    world.routes->change([&reply](WarningRuleRoutesSeed &seed) {
        // The key is the method and path joined by a blank, and the value replaces the whole reply
        // of that route.
        seed.replies["GET /erp/warning-rule/current"] = OrderedJson::parse(reply.toStdString());
    });
    const auto outcome = awaitOutcome(world.factory().rules(std::nullopt));
    QVERIFY(outcome.done);
    // Folds both outcomes into one text, so that a row can expect either an error or a count such
    // as "0 rules". The value is read only when there is no error.
    QCOMPARE(outcome.error ? failureOf(outcome.error) : QString::number(outcome.value->size()) + " rules",
             expected);
    QCOMPARE(causeOf(outcome.error), cause);
}

void TestWarningRuleApi::factorySaveSendsEveryDraftAndKeepsIt()
{
    WarningRuleApiWorld world;
    const auto loaded = awaitOutcome(world.factory().rules(std::nullopt));
    QList<DesktopWarningRuleDraft> drafts = draftsOf(*loaded.value);
    // Changes the switch and the threshold of the first rule only; the other three drafts stay as
    // loaded.
    drafts[0] = drafts[0].copyWith(false, QStringLiteral("45"));
    const auto saved = awaitOutcome(world.factory().save(drafts, std::nullopt));
    QVERIFY2(!saved.error, qPrintable(failureOf(saved.error)));
    const std::vector<WarningRuleSave> saves = world.routes->saves();
    QCOMPARE(saves.size(), std::size_t(1));
    QCOMPARE(saves[0].path, std::string("/erp/warning-rule/current"));
    // All four rules are sent although one was edited, so the body is the complete set and not a
    // list of changes.
    QCOMPARE(saves[0].body["rules"].size(), std::size_t(4));
    // Compares the serialized text, so the order of the fields counts as well. The draft's text
    // "45" has to arrive as the number 45.
    QCOMPARE(saves[0].body["rules"][0].dump(),
             std::string(R"({"warningType":"contract_expire","enabled":false,"offsetValue":45,)"
                         R"("offsetUnit":"day","status":"0"})"));
    const auto reread = awaitOutcome(world.factory().rules(std::nullopt));
    QCOMPARE(reread.value->at(0).offsetValue, 45);
    // After the save the rule counts as the tenant's own setting, which the source type of the
    // rule read back must show.
    QCOMPARE(reread.value->at(0).sourceType, QStringLiteral("tenant_config"));
}

void TestWarningRuleApi::factorySaveRefusals_data()
{
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    // The number of PUT requests expected: 0 when the draft is refused before sending, 1 when the
    // service refuses it.
    QTest::addColumn<int>("sent");
    QTest::newRow("invalid threshold")
        << "1000" << QByteArray() << QStringLiteral("api: 提醒阈值须为 0–999 的整数") << 0;
    QTest::newRow("refused with msg")
        << "5" << QByteArray(R"({"code":500,"msg":"无权限"})") << QStringLiteral("api: 无权限") << 1;
    // An empty message falls back to the text for saving, which differs from the one used for
    // reading.
    QTest::newRow("refused with blank msg")
        << "5" << QByteArray(R"({"code":500,"msg":""})") << QStringLiteral("api: 保存预警配置失败") << 1;
}

void TestWarningRuleApi::factorySaveRefusals()
{
    QFETCH(QString, threshold);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    QFETCH(int, sent);
    WarningRuleApiWorld world;
    // An empty reply keeps the seeded route in place, as in the row that never gets as far as
    // sending.
    if (!reply.isEmpty()) {
        world.routes->change([&reply](WarningRuleRoutesSeed &seed) {
            seed.replies["PUT /erp/warning-rule/current"] = OrderedJson::parse(reply.toStdString());
        });
    }
    const auto loaded = awaitOutcome(world.factory().rules(std::nullopt));
    QList<DesktopWarningRuleDraft> drafts = draftsOf(*loaded.value);
    // std::nullopt leaves the switch as it was loaded, so the threshold is the only thing that can
    // be refused.
    drafts[3] = drafts[3].copyWith(std::nullopt, threshold);
    const auto saved = awaitOutcome(world.factory().save(drafts, std::nullopt));
    QCOMPARE(failureOf(saved.error), expected);
    QCOMPARE(int(world.fixture.service.requestCount("PUT", "/erp/warning-rule/current")), sent);
}

void TestWarningRuleApi::avNeedsAnAvSession()
{
    WarningRuleApiWorld world;
    QString refused;
    // The refusal is thrown while the repository is being made, before there is anything to await.
    // If nothing were thrown, the text would stay empty and the comparison would fail.
    try {
        world.av();
    } catch (...) {
        refused = failureOf(std::current_exception());
    }
    QCOMPARE(refused, QStringLiteral("argument: 预警配置 AV 读写需要 AV 管理会话"));
}

void TestWarningRuleApi::avReplies_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("expected");
    // A route serves twice: as the key of the fixed reply and, by its name, as the choice between
    // reading rules and reading packages.
    const QString rules = QStringLiteral("GET /av/warning-rule/current");
    const QString packages = QStringLiteral("GET /system/tenant/package/selectList");
    // A complete and valid row. Sending it twice makes the repeated type the only thing wrong with
    // that reply.
    const QByteArray rule =
        R"({"warningType":"a","warningName":"n","offsetUnit":"day","offsetUnitLabel":"天",)"
        R"("status":"0","offsetValue":1,"enabled":true})";
    QTest::newRow("rules") << rules << QByteArray()
                           << QStringLiteral("contract_expire,invoice_overdue,stock_low,payment_due");
    QTest::newRow("failed") << rules << QByteArray(R"({"code":500})")
                            << QStringLiteral("api: 读取预警配置失败");
    // Missing or null data is an error here, so a broken reply cannot pass for an empty set of
    // rules.
    QTest::newRow("data null") << rules << QByteArray(R"({"code":200,"data":null})")
                               << QStringLiteral("format: AV 预警配置列表格式异常");
    QTest::newRow("data missing") << rules << QByteArray(R"({"code":200})")
                                  << QStringLiteral("format: AV 预警配置列表格式异常");
    QTest::newRow("row not an object") << rules << QByteArray(R"({"code":200,"data":["x"]})")
                                       << QStringLiteral("format: AV 预警配置行格式异常");
    QTest::newRow("repeated type") << rules
                                   << QByteArray(R"({"code":200,"data":[)" + rule + "," + rule + "]}")
                                   << QStringLiteral("format: AV 预警类型重复，请刷新重试");
    // The id arrives as the number 12 and is expected back as the text "12".
    QTest::newRow("packages") << packages
                              << QByteArray(
                                     R"({"code":200,"data":[{"packageId":12,"packageName":"标准版"}]})")
                              << QStringLiteral("12");
    QTest::newRow("package lettered")
        << packages << QByteArray(R"({"code":200,"data":[{"packageId":"p1","packageName":"x"}]})")
        << QStringLiteral("format: AV 预警套餐选项格式异常");
    // A blank name is refused in this domain, while the factory page shows such a package under a
    // fallback label.
    QTest::newRow("package blank name")
        << packages << QByteArray(R"({"code":200,"data":[{"packageId":"1","packageName":" "}]})")
        << QStringLiteral("format: AV 预警套餐选项格式异常");
    // One id is the text "1" and the other the number 1. They are equal once both are text, so the
    // second is a repeat.
    QTest::newRow("package repeated")
        << packages
        << QByteArray(
               R"({"code":200,"data":[{"packageId":"1","packageName":"a"},{"packageId":1,"packageName":"b"}]})")
        << QStringLiteral("format: AV 预警套餐选项重复");
    QTest::newRow("package without id")
        << packages << QByteArray(R"({"code":200,"data":[{"packageName":"a"}]})")
        << QStringLiteral("format: 套餐选项响应格式异常");
}

void TestWarningRuleApi::avReplies()
{
    QFETCH(QString, route);
    QFETCH(QByteArray, reply);
    QFETCH(QString, expected);
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    if (!reply.isEmpty()) {
        world.routes->change([&](WarningRuleRoutesSeed &seed) {
            seed.replies[route.toStdString()] = OrderedJson::parse(reply.toStdString());
        });
    }
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    QString shown;
    // Both reads end in the same text form, either an error or the ids or types joined by commas,
    // so the rows need a single expected column.
    if (route.contains(QStringLiteral("package"))) {
        const auto outcome = awaitOutcome(repository->packages());
        QVERIFY(outcome.done);
        if (outcome.error) {
            shown = failureOf(outcome.error);
        } else {
            for (const DesktopWarningPackage &package : *outcome.value) {
                shown += (shown.isEmpty() ? QString() : QStringLiteral(",")) + package.packageId;
            }
        }
    } else {
        const auto outcome = awaitOutcome(repository->rules(std::nullopt));
        QVERIFY(outcome.done);
        if (outcome.error) {
            shown = failureOf(outcome.error);
        } else {
            for (const DesktopWarningRule &rule : *outcome.value) {
                shown += (shown.isEmpty() ? QString() : QStringLiteral(",")) + rule.warningType;
            }
        }
    }
    QCOMPARE(shown, expected);
}

void TestWarningRuleApi::avRefusesALetteredPackageBeforeAnyRequest()
{
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    // Forgets what was requested so far, so that the count at the end covers only the two calls
    // below.
    world.fixture.service.clearRequests();
    const auto read = awaitOutcome(repository->rules(QStringLiteral("12a")));
    QCOMPARE(failureOf(read.error), QStringLiteral("argument: 套餐编号无效"));
    // A blank inside the id is refused just like the letter above, and a save checks the id as a
    // read does. The error comes through the outcome and is not thrown by the call.
    const auto saved = awaitOutcome(repository->save({}, QStringLiteral("1 2")));
    QCOMPARE(failureOf(saved.error), QStringLiteral("argument: 套餐编号无效"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// Takes a save through three refusals, each with its own message. Before each step the earlier
// obstacle is removed, so that only one reason is left to refuse it.
void TestWarningRuleApi::avSaveChecksTheEditRightBeforeSending()
{
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    const auto loaded = awaitOutcome(repository->rules(std::nullopt));
    QVERIFY2(!loaded.error, qPrintable(failureOf(loaded.error)));
    QList<DesktopWarningRuleDraft> drafts = draftsOf(*loaded.value);
    world.mayEdit->store(false);
    const auto refused = awaitOutcome(repository->save(drafts, std::nullopt));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前没有修改预警配置的权限"));
    world.mayEdit->store(true);
    // Below the lower limit of 0, with the edit right back in place, so the threshold check must
    // be what answers.
    drafts[0] = drafts[0].copyWith(std::nullopt, QStringLiteral("-1"));
    const auto invalid = awaitOutcome(repository->save(drafts, std::nullopt));
    QCOMPARE(failureOf(invalid.error), QStringLiteral("api: 提醒阈值须为 0–999 的整数"));
    world.mayRead->store(false);
    // Uses fresh, valid drafts while the edit right is still given, so the lost read right alone
    // has to stop the save.
    const auto unread = awaitOutcome(repository->save(draftsOf(*loaded.value), std::nullopt));
    QCOMPARE(failureOf(unread.error), QStringLiteral("state: 预警配置会话或权限已变化，请重新进入"));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/av/warning-rule/current"), std::size_t(0));
}

void TestWarningRuleApi::avSaveWhoseEditRightGoesWhileItRunsStillSucceeds()
{
    // After the reply only the session and the read right count: the service took the save.
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    const auto loaded = awaitOutcome(repository->rules(std::nullopt));
    // Installed after the rules were loaded, so the edit right is still there when the save starts
    // and goes only once the service has the request.
    world.withdrawDuring("PUT", "/av/warning-rule/current", world.mayEdit);
    const auto saved = awaitOutcome(repository->save(draftsOf(*loaded.value), std::nullopt));
    QVERIFY(saved.done);
    QCOMPARE(failureOf(saved.error), QStringLiteral("none"));
    // Proves that the handler ran and took the right away; without this the test could pass
    // although nothing was withdrawn.
    QVERIFY(!world.mayEdit->load());
}

void TestWarningRuleApi::avReadWhoseReadRightGoesWhileItRunsIsRefused()
{
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    // The read starts with the right in place and loses it before the reply, so the check made
    // after the reply has to refuse the rules that arrived.
    world.withdrawDuring("GET", "/av/warning-rule/current", world.mayRead);
    const auto read = awaitOutcome(repository->rules(std::nullopt));
    QCOMPARE(failureOf(read.error), QStringLiteral("state: 预警配置会话或权限已变化，请重新进入"));
    // The GET handler stays installed but clears the flag only once, so this second read succeeds
    // and provides drafts for the save.
    world.mayRead->store(true);
    const auto loaded = awaitOutcome(repository->rules(std::nullopt));
    // For a save the read right counts after the reply too: the caller gets an error although the
    // service has already answered the request.
    world.withdrawDuring("PUT", "/av/warning-rule/current", world.mayRead);
    const auto saved = awaitOutcome(repository->save(draftsOf(*loaded.value), std::nullopt));
    QCOMPARE(failureOf(saved.error), QStringLiteral("state: 预警配置会话或权限已变化，请重新进入"));
}

void TestWarningRuleApi::avSaveSendsToTheTemplate()
{
    WarningRuleApiWorld world(ManagementBusinessDomain::av);
    const std::shared_ptr<AvWarningRuleRepository> repository = world.av();
    // The same package id has to be given to the read and to the save; the repository call gets it
    // each time as an argument.
    const auto loaded = awaitOutcome(repository->rules(QStringLiteral("13")));
    QVERIFY2(!loaded.error, qPrintable(failureOf(loaded.error)));
    QList<DesktopWarningRuleDraft> drafts = draftsOf(*loaded.value);
    drafts[0] = drafts[0].copyWith(std::nullopt, QStringLiteral("9"));
    const auto saved = awaitOutcome(repository->save(drafts, QStringLiteral("13")));
    QVERIFY2(!saved.error, qPrintable(failureOf(saved.error)));
    QCOMPARE(world.routes->saves().back().path, std::string("/av/warning-rule/template/13"));
    const auto reread = awaitOutcome(repository->rules(QStringLiteral("13")));
    // Only the edited rule changed, from its loaded threshold to 9, while the second rule sent
    // along with it kept its 0.
    QCOMPARE(typesOf(*reread.value), QStringList({"contract_expire:9", "stock_low:0"}));
    // Rules saved to a template stay marked as the package's, unlike a save of the current rules,
    // which turns them into tenant settings.
    QCOMPARE(reread.value->at(0).sourceType, QStringLiteral("package_template"));
}

APP_TEST_MAIN(TestWarningRuleApi)
#include "test_warning_rule_api.moc"
