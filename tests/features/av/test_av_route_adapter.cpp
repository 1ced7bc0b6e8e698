/*
 * Exercises the AV route adapter and form transport against a made-up ledger area, with a fixture
 * service standing in for the server. The area's path tables and rights are registered once before
 * the tests; each test that sends requests then builds a FakeWorld, which scripts the service's
 * answers and signs a user in. Requests go through the adapter's operations or through a form
 * transport, and the checks cover both the failure text and how many requests reached the service.
 * That count separates a refusal made before sending from one made after the answer came back.
 * Rights and the session can change while a request is being answered, which the service handlers
 * trigger themselves.
 */
#include "core/errors.h"
#include "core/json.h"
#include "core/net/api_client.h"
#include "features/av/av_form_transport.h"
#include "features/av/av_route_adapter.h"
#include "features/av/av_route_registry.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <atomic>

namespace {

// A small feature of its own, registered the way a feature module registers its area.
const QString fakeArea = QStringLiteral("fake-ledger");
// The right names tie the tables to the flags in FakeWorld. deleteEntries and readLines are
// attached to routes at registration, while exportLedger belongs to no route and applies when a
// test passes it to operations().
const QString deleteEntries = QStringLiteral("deleteEntries");
const QString readLines = QStringLiteral("readLines");
const QString exportLedger = QStringLiteral("exportLedger");

// Fills one table per kind of route, so that each matching rule can be tested alone: whole paths,
// a prefix followed by a list of ids, a prefix followed by a single id, and patterns for paths
// sent as they are. The form tables are separate, and a path readable through one side is not
// thereby readable through the other.
void registerFakeArea()
{
    AvPathMap map;
    // The options path maps to itself, which shows that an exact entry can let a path through
    // without rewriting it.
    map.exact = {{"/erp/ledger/list", "/av/ledger/list"}, {"/erp/ledger/options", "/erp/ledger/options"}};
    map.idPrefixes = {{"/erp/ledger/", "/av/ledger/"}};
    // The anchors make the pattern cover the whole path, so /av/ledger/7/lines passes and
    // /av/ledger/7/lines/x does not.
    map.unchanged = {QRegularExpression(QStringLiteral("^/av/ledger/[0-9]+/lines$"))};
    map.singleIdPrefixes = {{"/erp/ledger/line/", "/av/ledger/line/"}};
    // The right is keyed by the path as the caller writes it, before mapping: reading
    // /erp/ledger/line/7 asks for readLines, while /erp/ledger/list asks for no right.
    map.rights = {{"/erp/ledger/line/", readLines}};
    AvRouteRegistry::registerPaths(fakeArea, std::move(map));
    AvRouteRegistry::registerDeleteRights(fakeArea, {{"/erp/ledger/", "/av/ledger/", deleteEntries}});
    AvFormPaths forms;
    forms.reads = {QStringLiteral("/av/selector/ledger/options")};
    forms.readPatterns = {QRegularExpression(QStringLiteral("^/av/ledger/[0-9]+$"))};
    forms.saves = {QStringLiteral("/av/ledger/save")};
    AvRouteRegistry::registerFormPaths(fakeArea, std::move(forms));
}

// Builds the success envelope around a payload. Without an argument the data member is present and
// null, which is what the delete and save handlers answer.
nlohmann::ordered_json ok(nlohmann::ordered_json data = nullptr)
{
    return {{"code", 200}, {"msg", "ok"}, {"data", std::move(data)}};
}

// Holds the service, the signed-in session and the switches a test flips. The fixture is declared
// first and so destroyed last; its handlers keep their own references to the flags and strings,
// which therefore outlive the members below it. The handlers also capture this, so a FakeWorld has
// to stay at the address where it was built.
struct FakeWorld
{
    ApiFixture fixture;
    // The flags are shared between the test body, the rights given to the adapter and the service
    // handlers, and are atomic so that they can be read and written from different threads.
    std::shared_ptr<std::atomic<bool>> mayDelete = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayReadLines = std::make_shared<std::atomic<bool>>(true);
    std::shared_ptr<std::atomic<bool>> mayExport = std::make_shared<std::atomic<bool>>(true);
    // Each right is withdrawn while the service answers the request whose path is named here.
    std::shared_ptr<std::string> withdrawnDuring = std::make_shared<std::string>();
    // The user signs in again while the service answers the request whose path is named here.
    std::shared_ptr<std::string> signedInDuring = std::make_shared<std::string>();

    // The domain parameter exists for the test that signs in outside AV. Handlers are installed
    // before the sign-in, so they are in place by the time a test can send anything.
    explicit FakeWorld(ManagementBusinessDomain domain = ManagementBusinessDomain::av)
    {
        // Each handler calls this before it builds its reply, so a change lands after the request
        // was sent and before its answer is returned. A test must set the path before sending; as
        // long as it names none, no request matches.
        const auto withdraw =
            [this, during = withdrawnDuring, signIn = signedInDuring,
             flags = std::vector{mayDelete, mayReadLines, mayExport}](const ServiceRequest &request) {
                if (request.path == *during) {
                    // All three rights go at once, so a row that still succeeds proves that its
                    // operation asks for none of them.
                    for (const auto &flag : flags) {
                        flag->store(false);
                    }
                }
                if (request.path == *signIn) {
                    // The sign-in is queued on the application object, so it runs from the event
                    // loop of that object's thread and not inside the service handler. The new
                    // token differs from the first, access-1.
                    QMetaObject::invokeMethod(
                        QCoreApplication::instance(),
                        [this] { fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av); },
                        Qt::QueuedConnection);
                }
            };
        // The list answer carries rows and total at the top level instead of a data member, unlike
        // the answers built by ok().
        fixture.service.on("GET", "/av/ledger/list", [withdraw](const ServiceRequest &request) {
            withdraw(request);
            return ServiceReply(nlohmann::ordered_json{
                {"code", 200}, {"rows", nlohmann::ordered_json::array()}, {"total", 0}});
        });
        // The answer echoes the path the service received, which lets formPathsAreTheArea check
        // both the route and the unwrapped payload.
        fixture.service.on("GET", "/av/ledger/*", [withdraw](const ServiceRequest &request) {
            withdraw(request);
            return ServiceReply(ok({{"path", request.path}}));
        });
        fixture.service.on("DELETE", "/av/ledger/*", [withdraw](const ServiceRequest &request) {
            withdraw(request);
            return ServiceReply(ok());
        });
        fixture.service.on("POST", "/av/ledger/save", [withdraw](const ServiceRequest &request) {
            withdraw(request);
            return ServiceReply(ok());
        });
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    // Builds an adapter for the current session. It receives the fixture's client as a plain
    // pointer and works with its scope and registry, so the tests declare the world before the
    // adapter and the adapter is destroyed first.
    std::unique_ptr<AvRouteAdapter> adapter(AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("台账")))
    {
        AvRouteAdapter::Rights rights;
        // Each right is a callback that loads the flag when asked. A flag flipped after the
        // adapter was built therefore takes effect on the next check, which
        // deleteAsksTheRouteRight relies on.
        rights.insert(deleteEntries, [flag = mayDelete] { return flag->load(); });
        rights.insert(readLines, [flag = mayReadLines] { return flag->load(); });
        rights.insert(exportLedger, [flag = mayExport] { return flag->load(); });
        return std::make_unique<AvRouteAdapter>(fakeArea, std::move(texts), rights, *fixture.scope(),
                                                *fixture.registry, fixture.client.get());
    }
};

} // namespace

// Qt Test runs the private slots in declaration order, with initTestCase first. A slot ending in
// _data is not a test itself but supplies the rows for the slot of the same name.
class TestAvRouteAdapter final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readPaths_data();
    void readPaths();
    void defaultTexts();
    void refusesOutsideAnAvSession();
    void readsGoToTheMappedRoute_data();
    void readsGoToTheMappedRoute();
    void deleteAsksTheRouteRight();
    void routeRightsAroundTheRequest_data();
    void routeRightsAroundTheRequest();
    void unmappedReadAsArgument();
    void writesAreNotMapped();
    void scopeChangeRefusesEveryRequest();
    void aSignInDuringARequestIsTheSessionChange_data();
    void aSignInDuringARequestIsTheSessionChange();
    void formPathsAreTheArea();
};

// Registration goes through static functions keyed by the area name, outside any FakeWorld, so one
// call here serves all the tests below.
void TestAvRouteAdapter::initTestCase()
{
    registerFakeArea();
}

// An empty sent column means that the path has no mapping and readPath returns no value.
void TestAvRouteAdapter::readPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    QTest::newRow("exact") << "/erp/ledger/list"
                           << "/av/ledger/list";
    QTest::newRow("exact kept") << "/erp/ledger/options"
                                << "/erp/ledger/options";
    QTest::newRow("one id") << "/erp/ledger/4"
                            << "/av/ledger/4";
    QTest::newRow("ids") << "/erp/ledger/4,5"
                         << "/av/ledger/4,5";
    QTest::newRow("not ids") << "/erp/ledger/a"
                             << "";
    // A list needs an id after each comma, so "4," is refused as a whole and not trimmed to "4".
    QTest::newRow("trailing comma") << "/erp/ledger/4,"
                                    << "";
    // The digit is the full-width form of 4. Unicode counts it as a decimal digit, so a check such
    // as QChar::isDigit would accept it; the id rule takes ASCII digits only.
    QTest::newRow("non-ascii digit") << QStringLiteral("/erp/ledger/４") << "";
    QTest::newRow("one id only") << "/erp/ledger/line/7"
                                 << "/av/ledger/line/7";
    // Two rules could apply and neither does: the single-id prefix leaves "7,8", which is two ids,
    // and the wider /erp/ledger/ prefix leaves "line/7,8", which is not a list of ids.
    QTest::newRow("one id only, not two") << "/erp/ledger/line/7,8"
                                          << "";
    QTest::newRow("pattern") << "/av/ledger/7/lines"
                             << "/av/ledger/7/lines";
    QTest::newRow("pattern only whole") << "/av/ledger/7/lines/x"
                                        << "";
    QTest::newRow("another area's path") << "/erp/project/list"
                                         << "";
}

void TestAvRouteAdapter::readPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    // value_or turns a missing mapping into an empty string, so refused and mapped rows share one
    // comparison.
    QCOMPARE(AvRouteRegistry::readPath(fakeArea, path).value_or(QString()), sent);
    // The same path under an area nobody registered must give nothing, which shows that lookups
    // stay within the area asked for.
    QVERIFY(!AvRouteRegistry::readPath(QStringLiteral("unregistered"), path));
}

// Pins the wording derived from the area name. Other tests compare against these texts, so a
// change here shows up in them as well.
void TestAvRouteAdapter::defaultTexts()
{
    const AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("台账"));
    QCOMPARE(texts.area, QStringLiteral("台账"));
    QCOMPARE(texts.sessionRequired, QStringLiteral("台账 AV 适配需要 AV 管理会话"));
    QCOMPARE(texts.unmapped, QStringLiteral("未适配的 AV 台账操作："));
    QCOMPARE(texts.rightMissing, QStringLiteral("当前无此操作权限"));
    QVERIFY(texts.deleteUnmapped.startsWith(QStringLiteral("未适配的 AV ")));
}

// The session check belongs to construction: building the adapter throws, so no operations can be
// obtained under a factory session. Reaching the line after adapter() is itself the failure.
void TestAvRouteAdapter::refusesOutsideAnAvSession()
{
    FakeWorld world(ManagementBusinessDomain::factory);
    try {
        world.adapter();
        QFAIL("built for a factory session");
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("台账 AV 适配需要 AV 管理会话"));
    }
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestAvRouteAdapter::readsGoToTheMappedRoute_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    QTest::newRow("list") << "/erp/ledger/list"
                          << "/av/ledger/list";
    QTest::newRow("detail") << "/erp/ledger/12"
                            << "/av/ledger/12";
    QTest::newRow("unmapped") << "/erp/ledger/12/x"
                              << "";
}

// Checks a read from end to end. An unmapped path fails locally with the path appended to the
// text, for example /erp/ledger/12/x after the colon, and nothing is sent.
void TestAvRouteAdapter::readsGoToTheMappedRoute()
{
    QFETCH(QString, path);
    QFETCH(QString, sent);
    FakeWorld world;
    const auto adapter = world.adapter();
    const ApiOperations operations = adapter->operations();
    QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("2")}};
    const auto outcome = awaitOutcome(operations.get(path, query));
    if (sent.isEmpty()) {
        QCOMPARE(failureMessage(outcome.error), QStringLiteral("未适配的 AV 台账操作：") + path);
        QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
        return;
    }
    QVERIFY2(outcome.value && outcome.value->success, qPrintable(failureMessage(outcome.error)));
    const auto requests = world.fixture.service.requests("GET", sent.toStdString());
    QCOMPARE(requests.size(), std::size_t(1));
    // Mapping rewrites the path only; the query has to arrive as it was given.
    QCOMPARE(requests[0].queryValue("pageNum"), std::optional<std::string>("2"));
    // The total over all methods and paths is also one, so the unmapped original path was not
    // requested besides the mapped one.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(1));
}

// Uses one delete function throughout while the flag changes, so the right has to be asked at each
// call and not remembered from when the operations were made.
void TestAvRouteAdapter::deleteAsksTheRouteRight()
{
    FakeWorld world;
    const auto adapter = world.adapter();
    const ApiOperations::Delete del = adapter->operations().del;
    QVERIFY(awaitOutcome(del(QStringLiteral("/erp/ledger/3,4"))).value);
    // Two ids travel in one request: /erp/ledger/3,4 becomes a single DELETE of /av/ledger/3,4.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/ledger/3,4"), std::size_t(1));

    world.mayDelete->store(false);
    QCOMPARE(failureMessage(awaitOutcome(del(QStringLiteral("/erp/ledger/5"))).error),
             QStringLiteral("当前无此操作权限"));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/ledger/5"), std::size_t(0));

    // The right is given back first, so the next failure can come only from the missing route and
    // not from the right.
    world.mayDelete->store(true);
    const auto unmapped = awaitOutcome(del(QStringLiteral("/erp/other/5")));
    QCOMPARE(failureMessage(unmapped.error), AvAdapterTexts::of(QStringLiteral("台账")).deleteUnmapped);
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/av/ledger/5"), std::size_t(0));
}

// Each row fixes which right is missing beforehand (withheld names lines or export), whether all
// rights go during the request, and the expected outcome. An empty failure means success. The
// seven read and export rows run both with and without a reader and the delete row runs once,
// which makes fifteen.
void TestAvRouteAdapter::routeRightsAroundTheRequest_data()
{
    // Whether the raw GET hands the answer to a reader (a list page's rows read as it is parsed).
    QTest::addColumn<bool>("reading");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("withheld");
    QTest::addColumn<bool>("withdrawnDuring");
    QTest::addColumn<QString>("failure");
    // A right missing before the request sends nothing; one withdrawn meanwhile fails after it.
    QTest::addColumn<int>("requests");
    for (const bool reading : {false, true}) {
        // Starts a row with the reading column already filled, so the values streamed afterwards
        // begin at operation. The prefix keeps the names of the two passes distinct.
        const auto row = [reading](const char *name) -> QTestData & {
            return QTest::newRow(
                       qPrintable((reading ? QStringLiteral("reading: ") : QString()) + QLatin1String(name)))
                   << reading;
        };
        row("read with its right") << "read"
                                   << "/erp/ledger/line/7"
                                   << "/av/ledger/line/7"
                                   << "" << false << "" << 1;
        row("its right withheld") << "read"
                                  << "/erp/ledger/line/7"
                                  << "/av/ledger/line/7"
                                  << "lines" << false << "当前无此操作权限" << 0;
        row("its right withdrawn meanwhile") << "read"
                                             << "/erp/ledger/line/7"
                                             << "/av/ledger/line/7"
                                             << "" << true << "当前无此操作权限" << 1;
        // Both the lines right withheld and all rights withdrawn leave this read untouched,
        // because the list path has no entry in the rights table and no export right is passed.
        row("a path naming no right") << "read"
                                      << "/erp/ledger/list"
                                      << "/av/ledger/list"
                                      << "lines" << true << "" << 1;
        row("export read") << "export"
                           << "/erp/ledger/list"
                           << "/av/ledger/list"
                           << "" << false << "" << 1;
        row("export right withheld") << "export"
                                     << "/erp/ledger/list"
                                     << "/av/ledger/list"
                                     << "export" << false << "当前无此操作权限" << 0;
        // The path is the same as in the row naming no right, yet this one is refused: here the
        // right comes from the operations object, and it is checked again after the answer.
        row("export right withdrawn meanwhile") << "export"
                                                << "/erp/ledger/list"
                                                << "/av/ledger/list"
                                                << "" << true << "当前无此操作权限" << 1;
        // A delete does not go through the raw GET, so a second pass with a reader would add
        // nothing.
        if (!reading) {
            row("delete right withdrawn meanwhile") << "delete"
                                                    << "/erp/ledger/3"
                                                    << "/av/ledger/3"
                                                    << "" << true << "当前无此操作权限" << 1;
        }
    }
}

// Runs one row. Withheld rights are set before the request, withdrawn ones through the service
// handler, and the route is then counted by its mapped path.
void TestAvRouteAdapter::routeRightsAroundTheRequest()
{
    QFETCH(bool, reading);
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(QString, sent);
    QFETCH(QString, withheld);
    QFETCH(bool, withdrawnDuring);
    QFETCH(QString, failure);
    QFETCH(int, requests);
    FakeWorld world;
    const auto adapter = world.adapter();
    world.mayReadLines->store(withheld != QLatin1String("lines"));
    world.mayExport->store(withheld != QLatin1String("export"));
    if (withdrawnDuring) {
        *world.withdrawnDuring = sent.toStdString();
    }
    // The export right is bound to the whole set of operations when it is made. An empty name asks
    // for no right beyond those of the routes.
    const ApiOperations operations =
        adapter->operations(operation == QLatin1String("export") ? exportLedger : QString());
    std::exception_ptr error;
    int read = 0;
    if (operation == QLatin1String("delete")) {
        error = awaitOutcome(operations.del(path)).error;
    } else if (reading) {
        // The raw GET is asked for its reading form, which takes a reader for the body text; the
        // pointer is checked before use.
        const ReadingRawGet *get = ReadingRawGet::of(operations.rawGet);
        QVERIFY(get);
        const JsonBodyReader reader = [&read](std::string_view text) {
            ++read;
            return JsonText::parse(text);
        };
        error = awaitOutcome(get->read(path, {}, reader)).error;
        // The reader saw the answer, and a right withdrawn meanwhile still refused it afterwards.
        QCOMPARE(read, requests);
    } else {
        error = awaitOutcome(operations.rawGet(path, {})).error;
    }
    // A successful outcome leaves the exception pointer null, which is shown as an empty string to
    // match the failure column.
    QCOMPARE(error ? failureMessage(error) : QString(), failure);
    const std::string method = operation == QLatin1String("delete") ? "DELETE" : "GET";
    QCOMPARE(world.fixture.service.requestCount(method, sent.toStdString()), std::size_t(requests));
}

// Covers the variant in which an unmapped read is reported as an argument error. The message is
// then the fixed text alone and the path is carried in value(), where the default appends the path
// to the message.
void TestAvRouteAdapter::unmappedReadAsArgument()
{
    FakeWorld world;
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("台账"));
    texts.unmapped = QStringLiteral("未适配的 AV 台账读取操作");
    texts.unmappedReadIsArgument = true;
    const auto adapter = world.adapter(texts);
    const auto outcome =
        awaitOutcome(adapter->operations().rawGet(QStringLiteral("/erp/ledger/line/7,8"), {}));
    try {
        std::rethrow_exception(outcome.error);
    } catch (const ArgumentError &error) {
        QCOMPARE(error.message(), QStringLiteral("未适配的 AV 台账读取操作"));
        QCOMPARE(error.value(), QStringLiteral("/erp/ledger/line/7,8"));
    } catch (...) {
        QFAIL("not an argument error");
    }
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// The save path is registered for forms and the service would answer it, yet the adapter's post
// and put refuse it before sending. Saving goes through AvFormTransport::save, as
// formPathsAreTheArea shows.
void TestAvRouteAdapter::writesAreNotMapped()
{
    FakeWorld world;
    const auto adapter = world.adapter();
    const ApiOperations operations = adapter->operations();
    QCOMPARE(failureMessage(
                 awaitOutcome(operations.post(QStringLiteral("/av/ledger/save"), Json::object())).error),
             QStringLiteral("未适配的 AV 台账操作：/av/ledger/save"));
    QCOMPARE(failureMessage(
                 awaitOutcome(operations.rawPut(QStringLiteral("/av/ledger/save"), Json::object())).error),
             QStringLiteral("未适配的 AV 台账操作：/av/ledger/save"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

// An adapter belongs to the session it was built in. Operations taken before the sign-out refuse
// reads and deletes without sending anything, although both paths are mapped and the rights are
// still granted.
void TestAvRouteAdapter::scopeChangeRefusesEveryRequest()
{
    FakeWorld world;
    const auto adapter = world.adapter();
    const ApiOperations operations = adapter->operations();
    QVERIFY(world.fixture.signOut());
    QCOMPARE(failureMessage(awaitOutcome(operations.rawGet(QStringLiteral("/erp/ledger/list"), {})).error),
             QStringLiteral("登录状态已变化，请重新进入台账"));
    QCOMPARE(failureMessage(awaitOutcome(operations.del(QStringLiteral("/erp/ledger/1"))).error),
             QStringLiteral("登录状态已变化，请重新进入台账"));
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
    // Signing in to AV again does not revive the old adapter: ensureCurrent still throws, so a new
    // session needs a new adapter.
    QVERIFY(world.fixture.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av));
    QVERIFY_THROWS_EXCEPTION(StateError, adapter->ensureCurrent());
}

// The sent column is the path as the service sees it. It triggers the second sign-in, so it has to
// be the mapped route and not the /erp path the caller uses.
void TestAvRouteAdapter::aSignInDuringARequestIsTheSessionChange_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("sent");
    QTest::newRow("list read") << QStringLiteral("read") << QStringLiteral("/av/ledger/list");
    QTest::newRow("read into records") << QStringLiteral("reading") << QStringLiteral("/av/ledger/list");
    QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("/av/ledger/1");
    QTest::newRow("form read") << QStringLiteral("form read") << QStringLiteral("/av/ledger/8");
    QTest::newRow("form save") << QStringLiteral("form save") << QStringLiteral("/av/ledger/save");
}

// A request the client cancels because the user signed in again meanwhile fails as the area's session
// change, never as the client's "请求已取消".
void TestAvRouteAdapter::aSignInDuringARequestIsTheSessionChange()
{
    QFETCH(QString, operation);
    QFETCH(QString, sent);
    FakeWorld world;
    *world.signedInDuring = sent.toStdString();
    const auto adapter = world.adapter();
    const ApiOperations operations = adapter->operations();
    // The form transport is built over the same client, scope and registry as the adapter, so the
    // one sign-in affects both and they can be held to the same message.
    auto requester = std::make_shared<ApiClientAvFormRequester>(*world.fixture.client);
    const AvFormTransport transport(
        fakeArea, QStringLiteral("台账"),
        AvFormTransportSession::over(requester, *world.fixture.scope(), world.fixture.registry),
        [] { return true; });
    std::exception_ptr error;
    if (operation == QLatin1String("read")) {
        error = awaitOutcome(operations.rawGet(QStringLiteral("/erp/ledger/list"), {})).error;
    } else if (operation == QLatin1String("reading")) {
        const ReadingRawGet *get = ReadingRawGet::of(operations.rawGet);
        QVERIFY(get);
        const JsonBodyReader reader = [](std::string_view text) { return JsonText::parse(text); };
        error = awaitOutcome(get->read(QStringLiteral("/erp/ledger/list"), {}, reader)).error;
    } else if (operation == QLatin1String("delete")) {
        error = awaitOutcome(operations.del(QStringLiteral("/erp/ledger/1"))).error;
    } else if (operation == QLatin1String("form read")) {
        error = awaitOutcome(transport.get(QStringLiteral("/av/ledger/8"))).error;
    } else {
        error = awaitOutcome(transport.save(QStringLiteral("/av/ledger/save"), Json::object())).error;
    }
    // failureListText puts "Bad state: " before the message, whereas failureMessage in
    // scopeChangeRefusesEveryRequest yields the message alone.
    QCOMPARE(failureListText(error), QStringLiteral("Bad state: 登录状态已变化，请重新进入台账"));
    // One request proves that the operation did get out before the session changed, and that it
    // was not sent again under the new session.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(1));
}

// Checks the form tables of the area, first by lookup alone and then with real requests.
void TestAvRouteAdapter::formPathsAreTheArea()
{
    FakeWorld world;
    auto requester = std::make_shared<ApiClientAvFormRequester>(*world.fixture.client);
    const AvFormTransport transport(
        fakeArea, QStringLiteral("台账"),
        AvFormTransportSession::over(requester, *world.fixture.scope(), world.fixture.registry),
        [] { return true; });
    QVERIFY(transport.isRegisteredRead(QStringLiteral("/av/selector/ledger/options")));
    QVERIFY(transport.isRegisteredRead(QStringLiteral("/av/ledger/8")));
    // The adapter may read this path through its unchanged pattern, but the form pattern ends
    // after the id, so /av/ledger/8 is a form read and /av/ledger/8/lines is not.
    QVERIFY(!transport.isRegisteredRead(QStringLiteral("/av/ledger/8/lines")));
    QVERIFY(transport.isRegisteredSave(QStringLiteral("/av/ledger/save")));
    QVERIFY(!transport.isRegisteredSave(QStringLiteral("/av/project/save")));

    const auto read = awaitOutcome(transport.get(QStringLiteral("/av/ledger/8")));
    QVERIFY2(read.value, qPrintable(failureMessage(read.error)));
    // The path is found directly on the value, so the transport has already taken the data member
    // out of the answer's envelope.
    QCOMPARE(read.value->value("path", std::string()), std::string("/av/ledger/8"));
    QCOMPARE(failureMessage(awaitOutcome(transport.get(QStringLiteral("/av/other/8"))).error),
             QStringLiteral("未登记的 AV 表单读取：/av/other/8"));
    QVERIFY(awaitOutcome(transport.save(QStringLiteral("/av/ledger/save"), Json::object())).done);
    QCOMPARE(world.fixture.service.requestCount("POST", "/av/ledger/save"), std::size_t(1));

    // The transport was built before the sign-out, so a path that was readable a moment ago is now
    // refused with the session text.
    QVERIFY(world.fixture.signOut());
    QCOMPARE(failureMessage(awaitOutcome(transport.get(QStringLiteral("/av/ledger/8"))).error),
             QStringLiteral("登录状态已变化，请重新进入台账"));
}

// The test class is declared in a source file and uses Q_OBJECT, so its moc output has to be
// included after the class for the slots to be found.
APP_TEST_MAIN(TestAvRouteAdapter)
#include "test_av_route_adapter.moc"
