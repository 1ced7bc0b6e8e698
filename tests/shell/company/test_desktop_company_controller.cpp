/*
 * Checks how the current company's name is found, first in the repository's API alone and then
 * through the controller. The API reads a tenant list from a local service and picks the entry for
 * a tenant id; the controller chooses that id from the session or the profile, and publishes name,
 * error and loading state with its changed signal. The tests hold a request at the service, change
 * something meanwhile and release it, which makes late answers and overlapping loads repeatable.
 * Each test builds its own CompanyWorld, declared before the controller that points into it.
 */
#include "core/session/session_registry.h"
#include "service/company_routes.h"
#include "shell/company/desktop_company_controller.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using OrderedJson = nlohmann::ordered_json;

namespace {

// A signed-in world with the tenant list route, and a company controller over the fixture's client.
struct CompanyWorld
{
    CompanyWorld() { routes = installCompanyRoutes(f.service); }

    // Lets held requests go before the service stops, also when a check failed first.
    ~CompanyWorld() { routes->release(); }

    ApiGetOperation get()
    {
        ApiClient *client = f.client.get();
        // The operation keeps a plain pointer to the fixture's client, so it must not be used
        // after the world is gone.
        return [client](QString path) { return client->get(std::move(path)); };
    }

    std::unique_ptr<DesktopCompanyController> controller()
    {
        // The controller calls back into this world for the profile's tenant. The tests declare
        // the world first, so the controller is destroyed before it.
        return std::make_unique<DesktopCompanyController>([this] { return lookup(this); },
                                                          DesktopCompanyRepository(DesktopCompanyApi(get())));
    }

    // The profile's answer to the tenant id question.
    static QCoro::Task<std::optional<QString>> lookup(CompanyWorld *world)
    {
        // The world comes in as a parameter and not as a capture, so the coroutine frame holds the
        // pointer itself. profileTenant is read at the time of the call, so a test may set it
        // after creating the controller.
        ++world->lookups;
        co_return world->profileTenant;
    }

    // Saves a management session through the registry, as a real sign-in or a token refresh would.
    // Tenant and subject can be varied apart from each other, and the tokens follow the subject:
    // "u2" gives "access-u2". A null tenant stands for a session that names none. True means the
    // save has finished without an error.
    bool signIn(std::optional<QString> tenant, const QString &subject = QStringLiteral("u1"))
    {
        SessionSnapshot session;
        session.realm = SessionRealm::management;
        session.accessToken = QStringLiteral("access-") + subject;
        session.refreshToken = QStringLiteral("refresh-") + subject;
        session.clientId = ApiFixture::clientId();
        session.subjectId = subject;
        session.tenantId = std::move(tenant);
        session.businessDomain = ManagementBusinessDomain::factory;
        const auto outcome = awaitOutcome(f.registry->save(session));
        return outcome.done && !outcome.error;
    }

    // Declared before the routes and so destroyed after them; the constructor also needs the
    // service to be there when it installs the routes.
    ApiFixture f;
    std::shared_ptr<CompanyRoutesState> routes;
    std::optional<QString> profileTenant;
    int lookups = 0;
};

// Takes JSON values and not strings, so that rows can pass wrong types such as 1001.5 for the id
// or 5 for the name.
OrderedJson item(OrderedJson tenantId, OrderedJson companyName)
{
    return {{"tenantId", std::move(tenantId)}, {"companyName", std::move(companyName)}};
}

} // namespace

class TestDesktopCompanyController final : public QObject
{
    Q_OBJECT

private slots:
    void companyName_data();
    void companyName();
    void loadShowsTheNameOfTheSessionTenant();
    void twoLoadsSendOneRequest();
    void profileTenantStandsInForTheSession();
    void withoutAnyTenantTheLoadFails();
    void failureKeepsNoNameAndTheNextLoadClearsIt();
    void lateAnswerAfterASessionChangeIsDropped();
    void lateAnswerAfterDisposeIsDropped();
    void noSessionNoLoad();
};

void TestDesktopCompanyController::companyName_data()
{
    QTest::addColumn<OrderedJson>("body");
    QTest::addColumn<QString>("tenantId");
    QTest::addColumn<QString>("name");
    // An empty error means that the row expects success. An empty name beside it means success
    // without any company.
    QTest::addColumn<QString>("error");
    const QString malformed = QStringLiteral("公司信息格式错误，请重试");
    using S = CompanyRoutesState;
    QTest::newRow("matching text id, trimmed name") << S::defaultReply() << "000001"
                                                    << "衡川建设"
                                                    << "";
    // The id arrives as the number 1001 and must match the text "1001".
    QTest::newRow("numeric id") << S::tenantList(OrderedJson::array({item(1001, "一号公司")})) << "1001"
                                << "一号公司"
                                << "";
    // The search stops at the first match, so neither the second "7" nor the broken third item
    // matters. The same kind of item fails the row "item not an object", where it comes first.
    QTest::newRow("first match wins, later items unread")
        << S::tenantList(OrderedJson::array({item("7", "七号"), item("7", "又七号"), OrderedJson("broken")}))
        << "7"
        << "七号"
        << "";
    // A service without tenants has no company to name; this is a success without a value, not an
    // error.
    QTest::newRow("tenants disabled")
        << OrderedJson{{"code", 200}, {"data", {{"tenantEnabled", false}}}} << "000001"
        << ""
        << "";
    // The second item would match, but items are checked on the way to the match, so the missing
    // id of the first one fails the whole answer.
    QTest::newRow("first item without id")
        << S::tenantList(OrderedJson::array({{{"companyName", "甲"}}, item("000001", "乙")})) << "000001"
        << "" << malformed;
    // The fraction must not be cut off: 1001.5 read as 1001 would wrongly match the tenant.
    QTest::newRow("fractional id") << S::tenantList(OrderedJson::array({item(1001.5, "甲")})) << "1001"
                                   << "" << malformed;
    QTest::newRow("item not an object") << S::tenantList(OrderedJson::array({"000001"})) << "000001"
                                        << "" << malformed;
    // The text "true" is not taken for the boolean.
    QTest::newRow("flag not a boolean")
        << OrderedJson{{"code", 200}, {"data", {{"tenantEnabled", "true"}}}} << "000001"
        << "" << malformed;
    QTest::newRow("list missing") << OrderedJson{{"code", 200}, {"data", {{"tenantEnabled", true}}}}
                                  << "000001"
                                  << "" << malformed;
    QTest::newRow("data not an object")
        << OrderedJson{{"code", 200}, {"data", OrderedJson::array()}} << "000001"
        << "" << malformed;
    QTest::newRow("no match") << S::defaultReply() << "000009"
                              << ""
                              << "未找到当前公司，请重试";
    QTest::newRow("blank name") << S::tenantList(OrderedJson::array({item("000001", "  ")})) << "000001"
                                << ""
                                << "当前公司名称为空，请重试";
    // A name that is no text is treated like a blank one, not as a malformed answer.
    QTest::newRow("name not a text") << S::tenantList(OrderedJson::array({item("000001", 5)})) << "000001"
                                     << ""
                                     << "当前公司名称为空，请重试";
    // The service's own message is passed on when it has one; the next row shows the general text
    // that replaces an empty one.
    QTest::newRow("failed envelope") << OrderedJson{{"code", 601}, {"msg", "租户服务维护中"}} << "000001"
                                     << ""
                                     << "租户服务维护中";
    QTest::newRow("failed envelope without message") << OrderedJson{{"code", 601}, {"msg", ""}} << "000001"
                                                     << ""
                                                     << "获取公司信息失败，请重试";
}

void TestDesktopCompanyController::companyName()
{
    QFETCH(OrderedJson, body);
    QFETCH(QString, tenantId);
    QFETCH(QString, name);
    QFETCH(QString, error);
    CompanyWorld world;
    QVERIFY(world.f.signIn());
    world.routes->setReply(body);
    // Uses the API without the controller, so the row's tenant id reaches the search directly and
    // the thrown error can be read.
    const DesktopCompanyApi api(world.get());
    const Outcome<std::optional<QString>> outcome = awaitOutcome(api.getCompanyName(tenantId));
    QVERIFY(outcome.done);
    if (!error.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), error);
        return;
    }
    QVERIFY(!outcome.error);
    QCOMPARE(outcome.value->value_or(QString()), name);
    // value_or() makes a missing name look like an empty one, so has_value() is compared as well:
    // an empty string in place of no value fails here.
    QCOMPARE(outcome.value->has_value(), !name.isEmpty());
}

void TestDesktopCompanyController::loadShowsTheNameOfTheSessionTenant()
{
    CompanyWorld world;
    // The blanks around the id must be trimmed before the search, or " 000001 " would match no
    // item.
    QVERIFY(world.signIn(QStringLiteral(" 000001 ")));
    // A different, valid tenant: if the profile won, the name would be that of tenant 000000 and
    // the check below would fail.
    world.profileTenant = QStringLiteral("000000");
    auto controller = world.controller();
    QSignalSpy spy(controller.get(), &DesktopCompanyController::changed);
    auto task = controller->load();
    // The load runs up to its first real wait before it returns, so the loading state and its
    // signal are already there without any event processing.
    QVERIFY(controller->loading());
    QCOMPARE(spy.count(), 1);
    QVERIFY(waitForTask(task));
    QVERIFY(!controller->loading());
    // The session's tenant wins over the profile's.
    QCOMPARE(controller->companyName(), std::optional<QString>(QStringLiteral("衡川建设")));
    QVERIFY(!controller->error());
    // One signal for the start and one for the end, with name and loading state published
    // together.
    QCOMPARE(spy.count(), 2);
    // The profile is asked once even though the session's tenant is the one used.
    QCOMPARE(world.lookups, 1);
}

void TestDesktopCompanyController::twoLoadsSendOneRequest()
{
    CompanyWorld world;
    QVERIFY(world.signIn(QStringLiteral("000001")));
    auto controller = world.controller();
    // Holding the answer keeps the first load running while the second one is started.
    world.routes->hold();
    auto first = controller->load();
    QVERIFY(waitUntil([&] { return world.routes->holding() == 1; }));
    auto second = controller->load();
    // The second call returns finished instead of waiting for the first, so a caller must not take
    // its end for the arrival of a name.
    QVERIFY(second.isReady());
    world.routes->release();
    QVERIFY(waitForTask(first));
    QCOMPARE(world.routes->requestCount(), 1);
    QCOMPARE(world.lookups, 1);
    QCOMPARE(controller->companyName(), std::optional<QString>(QStringLiteral("衡川建设")));
}

void TestDesktopCompanyController::profileTenantStandsInForTheSession()
{
    CompanyWorld world;
    QVERIFY(world.signIn(std::nullopt));
    world.profileTenant = QStringLiteral(" 000000 ");
    auto controller = world.controller();
    // The session has no tenant, so the profile's id is used, trimmed in the same way: " 000000 "
    // finds the item of 000000.
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(controller->companyName(), std::optional<QString>(QStringLiteral("平台管理")));
}

void TestDesktopCompanyController::withoutAnyTenantTheLoadFails()
{
    CompanyWorld world;
    // A tenant of blanks counts as none, and the profile has none either.
    QVERIFY(world.signIn(QStringLiteral("  ")));
    auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(controller->error(), std::optional<QString>(QStringLiteral("无法获取当前公司，请重试")));
    QVERIFY(!controller->companyName());
    QVERIFY(!controller->loading());
    // The load gives up before it asks the service, since there is no id to search for.
    QCOMPARE(world.routes->requestCount(), 0);
}

void TestDesktopCompanyController::failureKeepsNoNameAndTheNextLoadClearsIt()
{
    CompanyWorld world;
    QVERIFY(world.signIn(QStringLiteral("000001")));
    auto controller = world.controller();
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(controller->companyName());
    // The list now lacks the session's tenant, so a reload after a success fails.
    world.routes->setReply(CompanyRoutesState::tenantList(OrderedJson::array({item("000002", "别家")})));
    QVERIFY(awaitOutcome(controller->load()).done);
    QCOMPARE(controller->error(), std::optional<QString>(QStringLiteral("未找到当前公司，请重试")));
    // The earlier name must go too, or it would stand beside the error as if it were still
    // confirmed.
    QVERIFY(!controller->companyName());

    world.routes->setReply(CompanyRoutesState::defaultReply());
    // Held so that the state between the start and the answer can be seen: the old error is
    // cleared at the start of the load, not at its end.
    world.routes->hold();
    auto retry = controller->load();
    QVERIFY(!controller->error());
    QVERIFY(controller->loading());
    world.routes->release();
    QVERIFY(waitForTask(retry));
    QCOMPARE(controller->companyName(), std::optional<QString>(QStringLiteral("衡川建设")));
}

void TestDesktopCompanyController::lateAnswerAfterASessionChangeIsDropped()
{
    CompanyWorld world;
    QVERIFY(world.signIn(QStringLiteral("000001")));
    auto controller = world.controller();
    world.routes->hold();
    auto task = controller->load();
    // Waits until the request has reached the service, so that the session surely changes while an
    // answer is outstanding.
    QVERIFY(waitUntil([&] { return world.routes->holding() == 1; }));
    // Created after the load has started, so the start signal is not counted.
    QSignalSpy spy(controller.get(), &DesktopCompanyController::changed);
    // The tenant stays the same and only the subject differs; that alone makes it another session.
    QVERIFY(world.signIn(QStringLiteral("000001"), QStringLiteral("u2")));
    QVERIFY(spy.count() >= 1);
    // The change resets the controller at once, while the old request is still held.
    QVERIFY(!controller->loading());
    QVERIFY(!controller->companyName());
    QVERIFY(!controller->error());
    // From here on the count must not move: the dropped answer may neither set a name nor send a
    // signal, although its task still runs to its end.
    const int notified = spy.count();
    world.routes->release();
    QVERIFY(waitForTask(task));
    QVERIFY(!controller->companyName());
    QVERIFY(!controller->error());
    QVERIFY(!controller->loading());
    QCOMPARE(spy.count(), notified);

    // A refresh of the same identity is no session change.
    QVERIFY(awaitOutcome(controller->load()).done);
    QVERIFY(controller->companyName());
    // The same subject and tenant are saved again, as after a token refresh, and the loaded name
    // must survive.
    QVERIFY(world.signIn(QStringLiteral("000001"), QStringLiteral("u2")));
    QVERIFY(controller->companyName());
}

void TestDesktopCompanyController::lateAnswerAfterDisposeIsDropped()
{
    CompanyWorld world;
    QVERIFY(world.signIn(QStringLiteral("000001")));
    auto controller = world.controller();
    world.routes->hold();
    auto task = controller->load();
    QVERIFY(waitUntil([&] { return world.routes->holding() == 1; }));
    QSignalSpy spy(controller.get(), &DesktopCompanyController::changed);
    // The controller object lives on after this, so the released answer still finds it and has to
    // be ignored by its state.
    controller->dispose();
    world.routes->release();
    QVERIFY(waitForTask(task));
    QVERIFY(!controller->companyName());
    // Neither dispose() itself nor the late answer sends a signal.
    QCOMPARE(spy.count(), 0);
    // A load after dispose() ends at once; the count of 1 below is the request sent before it.
    auto again = controller->load();
    QVERIFY(again.isReady());
    QCOMPARE(world.routes->requestCount(), 1);
}

void TestDesktopCompanyController::noSessionNoLoad()
{
    CompanyWorld world;
    auto controller = world.controller();
    QSignalSpy spy(controller.get(), &DesktopCompanyController::changed);
    auto task = controller->load();
    // Without a session the load is finished when it returns: no loading state, no signal, no
    // profile lookup and no request.
    QVERIFY(task.isReady());
    QVERIFY(!controller->loading());
    QCOMPARE(spy.count(), 0);
    QCOMPARE(world.lookups, 0);
    QCOMPARE(world.routes->requestCount(), 0);
}

APP_TEST_MAIN(TestDesktopCompanyController)
#include "test_desktop_company_controller.moc"
