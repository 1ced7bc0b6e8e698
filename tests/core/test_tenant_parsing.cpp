/*
 * Checks how capability, permission and menu replies become typed values or errors, and how the
 * contexts answer lookups in each load state, with no coordinator or service involved. fakeGet
 * takes the place of the GET operation: it parses a JSON envelope, returns it as a finished
 * coroutine and notes the path. The reply tests run an API or repository on top of it through
 * awaitOutcome and unwrap failures with parsingApiFailure. Tree tests also call
 * DesktopMenuRoute::parseList directly, where a bad tree is a FormatError; through the repository
 * a bad tree arrives as an ApiException with a text for the user.
 */
#include "core/errors.h"
#include "core/session/session_registry.h"
#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_api.h"
#include "core/tenant/erp_capability_api.h"
#include "core/tenant/management_permission_api.h"
#include "core/tenant/management_permission_context.h"

#include "support/memory_secure_store.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using ordered = nlohmann::ordered_json;

namespace {

// Wraps a ready response in the task type that an ApiGetOperation returns. As a free function
// taking its argument by value, it keeps the response in its own coroutine frame and does not
// depend on captures of the calling lambda.
QCoro::Task<ApiResponse> answer(ApiResponse response)
{
    co_return response;
}

// A GET that answers the envelope of the body and remembers the paths it was asked for.
ApiGetOperation fakeGet(const ordered &body,
                        std::shared_ptr<QStringList> paths = std::make_shared<QStringList>())
{
    // The body is copied into the operation, so it can be called after the test's own JSON is
    // gone. The path list is shared, so the test can read it afterwards; a caller that passes none
    // gets a fresh list.
    return [body, paths](QString path) {
        paths->append(path);
        return answer(Envelope::parseResponse(body));
    };
}

ApiException parsingApiFailure(const std::exception_ptr &error)
{
    // An exception_ptr can be looked into only by throwing it again.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException &e) {
        return e;
    } catch (...) {
        // Another exception type becomes a marked text, so the comparison in the test fails with a
        // readable message instead of the exception leaving the test.
        return ApiException(QStringLiteral("<not an ApiException: %1>").arg(failureMessage(error)));
    }
}

// Gives the contexts and snapshots under test a real scope, taken from a saved factory session.
ManagementDomainScope signedInScope(SessionRegistry &registry)
{
    // The registry is restored before anything is saved into it.
    awaitOutcome(registry.restoreAll());
    SessionSnapshot session;
    session.realm = SessionRealm::management;
    session.accessToken = QStringLiteral("access-1");
    session.subjectId = QStringLiteral("u1");
    session.tenantId = QStringLiteral("000001");
    session.businessDomain = ManagementBusinessDomain::factory;
    awaitOutcome(registry.save(session));
    // The dereference relies on the save above having produced a management scope, which is why
    // realm, user, tenant and domain are all filled in.
    return *registry.managementDomainScope();
}

// The smallest node the parser accepts: the path is required, while the other members may be
// absent.
ordered node(const std::string &path)
{
    return {{"path", path}};
}

// A chain of routes whose deepest "children" list sits at the given depth.
ordered nested(int deepestListDepth)
{
    // Built from the inside out. For depth 2 it starts with [leaf], wraps it as the children of
    // level2, then wraps that as the children of level1. The outermost list counts as depth 0, so
    // nested(0) is just [leaf].
    ordered list = ordered::array({node("leaf")});
    for (int depth = deepestListDepth; depth > 0; --depth) {
        ordered parent = node("level" + std::to_string(depth));
        parent["children"] = list;
        // array is spelled out because a brace list with a single JSON value can also be read as a
        // copy of that value.
        list = ordered::array({parent});
    }
    return list;
}

} // namespace

// Has no members, so the tests share nothing and each one builds its own registry, context or API.
class TestTenantParsing final : public QObject
{
    Q_OBJECT

private slots:
    void capabilitySetTrimsAndKeepsOrder();
    void capabilityReplies_data();
    void capabilityReplies();
    void capabilityRouteFollowsDomain();
    void permissionReplies_data();
    void permissionReplies();
    void permissionChecks();
    void capabilityContextStates();
    void menuNodes_data();
    void menuNodes();
    void menuDepthLimit_data();
    void menuDepthLimit();
    void menuKeepsOrderAndTree();
    void menuFailures_data();
    void menuFailures();
};

void TestTenantParsing::capabilitySetTrimsAndKeepsOrder()
{
    // Entries are trimmed first, then blanks and repeats are dropped: " a " and "a" become one "a"
    // at the place of the first.
    const ErpCapabilitySet set(
        {QStringLiteral(" a "), QString(), QStringLiteral("a"), QStringLiteral("b "), QStringLiteral("   ")});
    QCOMPARE(set.codes().values(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(set.has(QStringLiteral("a")));
    // Only the stored codes are trimmed, not the one asked for. ManagementPermissionSnapshot::has
    // behaves differently and trims its argument.
    QVERIFY(!set.has(QStringLiteral(" a ")));
    // With nothing asked for, hasAll holds and hasAny does not, as for an empty condition.
    QVERIFY(set.hasAll({}));
    QVERIFY(!set.hasAny({}));
    QVERIFY(set.hasAll({QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(!set.hasAll({QStringLiteral("a"), QStringLiteral("c")}));
    QVERIFY(set.hasAny({QStringLiteral("c"), QStringLiteral("b")}));
    QVERIFY(ErpCapabilitySet::empty().codes().isEmpty());
}

void TestTenantParsing::capabilityReplies_data()
{
    // An empty message marks a row that must succeed and be compared with codes. The code column
    // is looked at in failing rows only.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("code");
    QTest::newRow("list") << R"({"code":200,"data":[" a ","","a","b "]})"
                          << "a,b"
                          << "" << 0;
    // A malformed reply keeps the code of its envelope, so the error carries 200 although the
    // request failed for the caller.
    QTest::newRow("object") << R"({"code":200,"data":{"a":1}})"
                            << ""
                            << "租户能力响应格式错误" << 200;
    // One wrong element rejects the whole list; the valid "a" is not kept.
    QTest::newRow("number in list") << R"({"code":200,"data":["a",1]})"
                                    << ""
                                    << "租户能力响应格式错误" << 200;
    // Code 0 passes as success like 200: the complaint is about the format, not a refusal.
    QTest::newRow("no data") << R"({"code":0})"
                             << ""
                             << "租户能力响应格式错误" << 0;
    // A refusal with an empty message gets the loader's own text. The next row shows that a
    // message from the service is passed on as it is.
    QTest::newRow("refused, no message") << R"({"code":500,"msg":""})"
                                         << ""
                                         << "获取租户能力失败" << 500;
    QTest::newRow("refused") << R"({"code":403,"msg":"套餐已过期"})"
                             << ""
                             << "套餐已过期" << 403;
}

void TestTenantParsing::capabilityReplies()
{
    QFETCH(QString, body);
    // codes and code are not fetched, because QTEST finds them by column name.
    QFETCH(QString, message);
    const ErpCapabilityApi api(fakeGet(ordered::parse(body.toStdString())),
                               ManagementBusinessDomain::factory);
    const auto outcome = awaitOutcome(api.getCurrentTenantCapabilities());
    QVERIFY(outcome.done);
    if (message.isEmpty()) {
        // Checked before the value is dereferenced, and prints the failure text when a row that
        // should succeed does not.
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QTEST(outcome.value->codes().values().join(QLatin1Char(',')), "codes");
        return;
    }
    const ApiException e = parsingApiFailure(outcome.error);
    QCOMPARE(e.message(), message);
    // No row expects -1, so an exception without a body code fails the comparison.
    QTEST(e.bodyCode().value_or(-1), "code");
}

void TestTenantParsing::capabilityRouteFollowsDomain()
{
    // Both calls write into this one list, so the comparison also covers their order.
    auto paths = std::make_shared<QStringList>();
    const ordered body = ordered::parse(R"({"code":200,"data":[]})");
    // Goes through the repository, while the second call uses the API directly; in both cases the
    // domain given to the API picks the path.
    awaitOutcome(ErpCapabilityRepository(ErpCapabilityApi(fakeGet(body, paths), ManagementBusinessDomain::av))
                     .getCurrentTenantCapabilities());
    awaitOutcome(ErpCapabilityApi(fakeGet(body, paths), ManagementBusinessDomain::factory)
                     .getCurrentTenantCapabilities());
    QCOMPARE(*paths,
             (QStringList{QStringLiteral("/av/tenant/features"), QStringLiteral("/erp/tenant/features")}));
}

void TestTenantParsing::permissionReplies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("message");
    // Both spellings trim to the same text and the empty one is dropped, which leaves one entry.
    QTest::newRow("trimmed once")
        << R"({"code":200,"data":{"roles":["admin"],"permissions":[" erp:project:add ","erp:project:add",""]}})"
        << "erp:project:add"
        << "";
    // Missing or null permissions are an error and not an empty set, so a broken reply cannot pass
    // for a user without rights.
    QTest::newRow("missing") << R"({"code":200,"data":{"roles":[]}})"
                             << ""
                             << "管理端权限响应格式错误";
    QTest::newRow("null") << R"({"code":200,"data":{"permissions":null}})"
                          << ""
                          << "管理端权限响应格式错误";
    QTest::newRow("number") << R"({"code":200,"data":{"permissions":["a",7]}})"
                            << ""
                            << "管理端权限响应格式错误";
    QTest::newRow("data a list") << R"({"code":200,"data":["a"]})"
                                 << ""
                                 << "管理端权限响应格式错误";
    // Here the message is absent instead of empty, and the loader's own text is used just the
    // same.
    QTest::newRow("refused, no message") << R"({"code":500})"
                                         << ""
                                         << "获取管理端权限失败";
    QTest::newRow("refused") << R"({"code":500,"msg":"用户已停用"})"
                             << ""
                             << "用户已停用";
}

void TestTenantParsing::permissionReplies()
{
    QFETCH(QString, body);
    QFETCH(QString, message);
    auto paths = std::make_shared<QStringList>();
    const ManagementPermissionApi api(fakeGet(ordered::parse(body.toStdString()), paths));
    const auto outcome = awaitOutcome(api.getCurrentPermissions());
    // Compared before the outcome, so it holds for failing rows too: one request, with no second
    // try after a bad reply.
    QCOMPARE(*paths, QStringList{QStringLiteral("/system/user/getInfo")});
    if (message.isEmpty()) {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QTEST(outcome.value->values().join(QLatin1Char(',')), "codes");
        return;
    }
    QCOMPARE(parsingApiFailure(outcome.error).message(), message);
}

void TestTenantParsing::permissionChecks()
{
    MemorySessionStorageFixture storage;
    SessionRegistry registry(storage.storage);
    const ManagementDomainScope scope = signedInScope(registry);
    const ManagementPermissionSnapshot held({QStringLiteral("erp:project:add")}, scope, scope.tenantId());
    // The permission asked for is trimmed before the lookup.
    QVERIFY(held.has(QStringLiteral(" erp:project:add ")));
    QVERIFY(!held.has(QStringLiteral("erp:project:edit")));
    const ManagementPermissionSnapshot all({QStringLiteral("*:*:*")}, scope, scope.tenantId());
    // "*:*:*" is compared as plain text and does not match other permissions.
    QVERIFY(!all.has(QStringLiteral("erp:project:add")));

    ManagementPermissionContext context;
    // Until a snapshot is ready, the answer to a permission question is no.
    QVERIFY(!context.has(QStringLiteral("erp:project:add")));
    context.setReady(held);
    QVERIFY(context.has(QStringLiteral("erp:project:add")));
    // A new load withdraws the permissions held so far at once; they are not kept until the reply
    // arrives.
    context.beginLoading(scope, scope.tenantId());
    QVERIFY(!context.has(QStringLiteral("erp:project:add")));
    // A failed load leaves no snapshot behind, so the earlier permissions do not come back.
    context.setFailed(std::make_exception_ptr(ApiException(QStringLiteral("x"))), scope, scope.tenantId());
    QVERIFY(!context.has(QStringLiteral("erp:project:add")));
    QVERIFY(!context.snapshot());
}

void TestTenantParsing::capabilityContextStates()
{
    MemorySessionStorageFixture storage;
    SessionRegistry registry(storage.storage);
    const ManagementDomainScope scope = signedInScope(registry);
    CapabilityContext context;
    int notifications = 0;
    connect(&context, &ChangeNotifier::changed, this, [&notifications] { ++notifications; });
    // Resetting a context that is already empty sends no notification.
    context.reset();
    QCOMPARE(notifications, 0);

    context.beginLoading(scope, scope.tenantId());
    QCOMPARE(context.portal(), std::optional<AppPortal>(AppPortal::management));
    // While loading, even an empty requirement is refused, although hasAll({}) on a set is true.
    // The context must be ready first.
    QVERIFY(!context.enablesAll({}));
    context.setReady(
        CapabilitySnapshot({QStringLiteral("a"), QStringLiteral(" b")}, scope, scope.tenantId()));
    QVERIFY(context.enablesAll({QStringLiteral("a"), QStringLiteral("b")}));
    QVERIFY(!context.enablesAll({QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(context.scope(), std::optional<ManagementDomainScope>(scope));
    context.reset();
    QVERIFY(!context.portal() && !context.scope() && !context.snapshot());
    QVERIFY(!context.enablesAll({}));
    // One notification each for beginLoading, setReady and the second reset.
    QCOMPARE(notifications, 3);
}

void TestTenantParsing::menuNodes_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("external");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("component");
    // An empty link does not make a node external.
    QTest::newRow("relative, empty link")
        << R"({"path":"system","component":"Layout","meta":{"link":""}})" << false << false << "Layout";
    QTest::newRow("scheme") << R"({"path":"mailto:help@example.com"})" << true << false << "<none>";
    QTest::newRow("https") << R"({"path":"https://example.com/x","component":null})" << true << false
                           << "<none>";
    QTest::newRow("double slash") << R"({"path":"//cdn.example.com/x"})" << true << false << "<none>";
    // The path is relative, so it is the link in meta that makes this node external.
    QTest::newRow("link") << R"({"path":"docs","meta":{"link":"https://docs.example.com"}})" << true << false
                          << "<none>";
    // A link or meta of the wrong type is ignored. This is more lenient than hidden, component or
    // children, where a wrong type rejects the reply in menuFailures.
    QTest::newRow("link not a text") << R"({"path":"docs","meta":{"link":1}})" << false << false << "<none>";
    QTest::newRow("meta not an object")
        << R"({"path":"docs","meta":"https://x"})" << false << false << "<none>";
    QTest::newRow("absolute path") << R"({"path":"/system/user"})" << false << false << "<none>";
    QTest::newRow("hidden") << R"({"path":"a","hidden":true})" << false << true << "<none>";
    QTest::newRow("hidden null") << R"({"path":"a","hidden":null})" << false << false << "<none>";
    // A scheme has to begin with a letter, so the colon in "1a:b" does not make the path external.
    QTest::newRow("digit first is no scheme") << R"({"path":"1a:b"})" << false << false << "<none>";
}

void TestTenantParsing::menuNodes()
{
    QFETCH(QString, node);
    const QList<DesktopMenuRoute> routes =
        DesktopMenuRoute::parseList(ordered::array({ordered::parse(node.toStdString())}));
    // Has to pass before front is used, which needs a list that is not empty.
    QCOMPARE(routes.size(), 1);
    QTEST(routes.front().external(), "external");
    QTEST(routes.front().hidden(), "hidden");
    QTEST(routes.front().component().value_or(QStringLiteral("<none>")), "component");
    QVERIFY(routes.front().children().isEmpty());
}

void TestTenantParsing::menuDepthLimit_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("loads");
    // The limit includes 32. Depth counts from 0 at the outermost list, so this tree has 33 lists,
    // one inside the other.
    QTest::newRow("deepest list at 32") << 32 << true;
    QTest::newRow("deepest list at 33") << 33 << false;
}

void TestTenantParsing::menuDepthLimit()
{
    QFETCH(int, depth);
    QFETCH(bool, loads);
    try {
        QList<DesktopMenuRoute> routes = DesktopMenuRoute::parseList(nested(depth));
        int levels = 0;
        // Each step goes down to the children of the first node and stops at the leaf, so the
        // count equals the depth given to nested: 32 steps for 32.
        while (!routes.front().children().isEmpty()) {
            // The children belong to the list that is being overwritten, so a list of its own is
            // made from them before the assignment.
            routes = QList<DesktopMenuRoute>(routes.front().children());
            ++levels;
        }
        // Reached only when parsing did not throw, so a tree above the limit that still loads
        // fails here.
        QVERIFY(loads);
        QCOMPARE(levels, depth);
    } catch (const FormatError &e) {
        QVERIFY(!loads);
        QCOMPARE(e.message(), QStringLiteral("Invalid management menu tree."));
    }
}

void TestTenantParsing::menuKeepsOrderAndTree()
{
    // The paths are in reverse alphabetical order on both levels, so any sorting would show. Null,
    // empty and absent children all have to read as an empty list.
    const ordered data = ordered::parse(R"([
        {"path":"/b","children":[{"path":"z"},{"path":"y","children":[]}]},
        {"path":"/a","children":null}
    ])");
    const QList<DesktopMenuRoute> routes = DesktopMenuRoute::parseList(data);
    QCOMPARE(routes.size(), 2);
    QCOMPARE(routes[0].path(), QStringLiteral("/b"));
    QCOMPARE(routes[1].path(), QStringLiteral("/a"));
    QVERIFY(routes[1].children().isEmpty());
    QCOMPARE(routes[0].children().size(), 2);
    QCOMPARE(routes[0].children()[0].path(), QStringLiteral("z"));
    QCOMPARE(routes[0].children()[1].path(), QStringLiteral("y"));
    QVERIFY(routes[0].children()[1].children().isEmpty());
}

void TestTenantParsing::menuFailures_data()
{
    // Up to the refused rows, each body breaks one rule of the format and must end in the same
    // message, whichever rule it was.
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("message");
    // The text "true" is not converted to a boolean.
    QTest::newRow("hidden as text") << R"({"code":200,"data":[{"path":"a","hidden":"true"}]})"
                                    << "菜单响应格式错误，请重试";
    QTest::newRow("component a number") << R"({"code":200,"data":[{"path":"a","component":3}]})"
                                        << "菜单响应格式错误，请重试";
    QTest::newRow("path missing") << R"({"code":200,"data":[{"component":"Layout"}]})"
                                  << "菜单响应格式错误，请重试";
    QTest::newRow("node not an object") << R"({"code":200,"data":["a"]})"
                                        << "菜单响应格式错误，请重试";
    QTest::newRow("children an object") << R"({"code":200,"data":[{"path":"a","children":{}}]})"
                                        << "菜单响应格式错误，请重试";
    // The bad node sits on the third level, and it rejects the whole menu instead of being left
    // out.
    QTest::newRow("deep bad node")
        << R"({"code":200,"data":[{"path":"a","children":[{"path":"b","children":[{"path":1}]}]}]})"
        << "菜单响应格式错误，请重试";
    QTest::newRow("data an object") << R"({"code":200,"data":{}})"
                                    << "菜单响应格式错误，请重试";
    QTest::newRow("refused, no message") << R"({"code":500,"msg":""})"
                                         << "获取菜单失败，请重试";
    QTest::newRow("refused") << R"({"code":500,"msg":"菜单服务维护中"})"
                             << "菜单服务维护中";
}

void TestTenantParsing::menuFailures()
{
    QFETCH(QString, body);
    auto paths = std::make_shared<QStringList>();
    const DesktopMenuRepository repository(
        DesktopMenuApi(fakeGet(ordered::parse(body.toStdString()), paths)));
    const auto outcome = awaitOutcome(repository.getCurrentMenus());
    // Shows that the body was really asked for once, so the failure comes from that reply and not
    // from an earlier step.
    QCOMPARE(*paths, QStringList{QStringLiteral("/system/menu/getRouters")});
    // The marker text of parsingApiFailure would not match any row, so this also checks that the
    // error is an ApiException.
    QTEST(parsingApiFailure(outcome.error).message(), "message");
}

APP_TEST_MAIN(TestTenantParsing)
#include "test_tenant_parsing.moc"
