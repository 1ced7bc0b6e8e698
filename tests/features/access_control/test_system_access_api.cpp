/*
 * Tests the user and role administration API through a signed-in client talking to a local service
 * with seeded routes. Each test builds its own ApiWorld, so scripted replies, stored changes and
 * request counts don't leak between tests. A test may first override a reply or limit the rights,
 * then awaits one or more calls and compares the outcome with what the service received. Failures
 * are compared as complete text, which makes the exception kind and the code part of the
 * expectation.
 */
#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "features/system_records/desktop_system_access_api.h"
#include "service/system_access_routes.h"

#include "support/api_fixture.h"
#include "support/api_log_capture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

using K = SystemAccessKind;
using A = SystemAccessAction;

// Rights that hold for the first `grantedCalls` questions, then go; all rights while negative.
struct Rights
{
    // Shared so that a test can lower the count after the API has already taken its checker. The
    // starting value of -1 means no limit.
    std::shared_ptr<std::atomic<int>> remaining = std::make_shared<std::atomic<int>>(-1);

    std::function<bool(K, A)> check() const
    {
        auto left = remaining;
        // The kind and action asked about are ignored; just the number of questions matters. With
        // 2 stored, the answers are yes (leaving 1), yes (leaving 0), then no from there on. Load
        // and store are separate steps, so the count is exact when questions come one after
        // another.
        return [left](K, A) {
            const int now = left->load();
            if (now < 0) {
                return true;
            }
            if (now == 0) {
                return false;
            }
            left->store(now - 1);
            return true;
        };
    }
};

// Members are destroyed in reverse order, so the API goes before the fixture whose client and
// scope it was built from. Keep the fixture first.
struct ApiWorld
{
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    Rights rights;
    // Optional because it can't be built until the constructor body has started the service and
    // signed in.
    std::optional<DesktopSystemAccessApi> api;

    ApiWorld()
    {
        // The order matters: routes are installed before the service starts, signing in needs the
        // running service, and the API takes its scope after that. Signing in leaves
        // requestCount() at 0, which the tests expecting no request depend on.
        routes = installSystemAccessRoutes(f.service, sampleSystemAccessSeed());
        f.service.start();
        f.signIn();
        api.emplace(DesktopSystemAccessApi::scoped(*f.client, *f.scope(), rights.check()));
    }

    // Returns the latest matching target with its query still encoded. When nothing arrived it
    // returns an empty string, so a missing request shows as a failed comparison instead of a read
    // from an empty list.
    std::string targetOf(const std::string &method, const std::string &path) const
    {
        const auto requests = f.service.requests(method, path);
        return requests.empty() ? std::string() : requests.back().target;
    }
};

// A null error becomes empty text, so a call that succeeds where a failure was expected still
// fails the comparison with a readable difference.
QString failureText(const std::exception_ptr &error)
{
    return error ? failureListText(error) : QString();
}

} // namespace

class TestSystemAccessApi : public QObject
{
    Q_OBJECT

private slots:
    void listRequestAndRows();
    void listPageChecks_data();
    void listPageChecks();
    void rightsCheckedAroundEachCall_data();
    void rightsCheckedAroundEachCall();
    void protectedAndInvalidIdsSendNothing_data();
    void protectedAndInvalidIdsSendNothing();
    void writesAsTheServiceExpects();
    void failedWriteTexts();
    void passwordResetTravelsEncrypted();
    void editorsLoad();
    void editorChecks_data();
    void editorChecks();
    void exportAndTemplate();
    void importUsers_data();
    void importUsers();
    void refusesAnotherRealm();
    void phoneNumbersStayOutOfTheLog();
};

void TestSystemAccessApi::listRequestAndRows()
{
    ApiWorld w;
    const SystemAccessQuery query(
        1, 10,
        {{QStringLiteral("userName"), QStringLiteral("pm")},
         {QStringLiteral("status"), QString()},
         {QStringLiteral("params[beginTime]"), QStringLiteral("2026-03-01 00:00:00")}});
    const auto outcome = awaitOutcome(w.api->list(K::users, query));
    QVERIFY2(outcome.value, qPrintable(failureText(outcome.error)));
    // The filter with an empty value is left out of the request, while the others keep their order
    // after the page fields. Brackets, space and colons are percent-encoded, so params[beginTime]
    // arrives as params%5BbeginTime%5D.
    QCOMPARE(w.targetOf("GET", "/system/user/list"),
             std::string(
                 "/system/user/"
                 "list?pageNum=1&pageSize=10&userName=pm&params%5BbeginTime%5D=2026-03-01%2000%3A00%3A00"));
    QCOMPARE(outcome.value->total, 1);
    QCOMPARE(outcome.value->rows.size(), 1);
    QCOMPARE(outcome.value->rows.first()->name(), QStringLiteral("pm01"));
    QCOMPARE(outcome.value->rows.first()->text("deptName"), QStringLiteral("工程部"));
}

void TestSystemAccessApi::listPageChecks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // Code and total are accepted as text when they hold numbers.
    QTest::newRow("text code and total")
        << R"({"code":"200","total":"1","rows":[{"roleId":2,"roleName":"a"}]})"
        << "1 row";
    QTest::newRow("total not a number") << R"({"code":200,"total":"x","rows":[]})"
                                        << "FormatException: 系统管理分页记录异常";
    QTest::newRow("total missing") << R"({"code":200,"rows":[]})"
                                   << "FormatException: 系统管理分页记录异常";
    // A total of 0 contradicts the one row delivered, so the page is refused rather than the total
    // corrected.
    QTest::newRow("total below rows") << R"({"code":200,"total":0,"rows":[{"roleId":2}]})"
                                      << "FormatException: 系统管理分页记录异常";
    // The total of 5 leaves room for two rows, so it is the repeated id 2 that gets this page
    // refused.
    QTest::newRow("repeated row") << R"({"code":200,"total":5,"rows":[{"roleId":2},{"roleId":2}]})"
                                  << "FormatException: 系统管理分页记录异常";
    // A default query asks for ten rows, so an eleventh breaks the page size even though it fits
    // within the total of 20.
    QTest::newRow("eleven rows")
        << R"({"code":200,"total":20,"rows":[{"roleId":1},{"roleId":2},{"roleId":3},)"
           R"({"roleId":4},{"roleId":5},{"roleId":6},{"roleId":7},{"roleId":8},{"roleId":9},)"
           R"({"roleId":10},{"roleId":11}]})"
        << "FormatException: 系统管理分页记录异常";
    QTest::newRow("row without id") << R"({"code":200,"total":1,"rows":[{"roleName":"a"}]})"
                                    << "FormatException: 角色缺少身份";
    // With no msg in the reply, the API supplies its own text for reading and still reports the
    // code from the body.
    QTest::newRow("code 500 without msg") << R"({"code":500})"
                                          << "ApiException: 系统管理读取失败 (statusCode: null, code: 500)";
    QTest::newRow("rows not a list") << R"({"code":200,"total":1,"rows":{}})"
                                     << "FormatException: 系统管理列表格式异常";
}

void TestSystemAccessApi::listPageChecks()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    ApiWorld w;
    w.routes->change([&body](SystemAccessRoutesSeed &seed) {
        // Replies are keyed by method and path without the query, so this one answers the list
        // call whatever its page or filters.
        seed.replies["GET /system/role/list"] = nlohmann::ordered_json::parse(body.toStdString());
    });
    const auto outcome = awaitOutcome(w.api->list(K::roles, SystemAccessQuery()));
    // Success and failure are folded into one string, which lets a single expected column serve
    // both kinds of case.
    QCOMPARE(outcome.value ? QStringLiteral("%1 row").arg(outcome.value->rows.size())
                           : failureText(outcome.error),
             expected);
}

void TestSystemAccessApi::rightsCheckedAroundEachCall_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("grantedCalls");
    QTest::addColumn<int>("sent");
    // Each check asks twice (reading, then the action): 0 refuses before sending, 2 after the reply.
    QTest::newRow("list before") << "list" << 0 << 0;
    QTest::newRow("list after the reply") << "list" << 2 << 1;
    QTest::newRow("status before") << "status" << 0 << 0;
    QTest::newRow("status after the reply") << "status" << 2 << 1;
    // Four yes answers let two full checks pass, and the fifth question is refused when the export
    // has already been sent. The list is refused on its third question, so an export passes one
    // check more than a list before this point.
    QTest::newRow("export after the reply") << "export" << 4 << 1;
}

void TestSystemAccessApi::rightsCheckedAroundEachCall()
{
    QFETCH(QString, operation);
    QFETCH(int, grantedCalls);
    QFETCH(int, sent);
    ApiWorld w;
    // The API was built while rights were unlimited. It sees this limit because its checker holds
    // the same counter.
    w.rights.remaining->store(grantedCalls);
    std::exception_ptr error;
    if (operation == QStringLiteral("list")) {
        error = awaitOutcome(w.api->list(K::users, SystemAccessQuery())).error;
    } else if (operation == QStringLiteral("status")) {
        error = awaitOutcome(w.api->changeStatus(K::users, QStringLiteral("2"), QStringLiteral("1"))).error;
    } else {
        error = awaitOutcome(w.api->exportList(K::users, SystemAccessQuery())).error;
    }
    // The message is the same whether the refusal comes before sending or after the reply, so the
    // request count below is what tells the two apart.
    QCOMPARE(failureText(error), QStringLiteral("Bad state: 系统管理会话或操作权限已变化"));
    QCOMPARE(int(w.f.service.requestCount()), sent);
    // The seeded user at index 1 has the id 2 used in the call above.
    if (operation == QStringLiteral("status") && sent == 1) {
        // The service carried the change out; the answer is still refused.
        QCOMPARE(w.routes->seed().users.at(1)["status"], "1");
    }
}

void TestSystemAccessApi::protectedAndInvalidIdsSendNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("expected");
    // Id 1 is protected for users and for roles. One protected id refuses the whole batch, even
    // when it follows an ordinary 2, so there is no partial removal.
    QTest::newRow("remove with the administrator") << "remove1"
                                                   << "Bad state: 不允许维护超级管理员记录";
    QTest::newRow("remove repeated") << "removeTwice"
                                     << "Invalid argument(s): 请选择有效记录";
    QTest::newRow("status of the administrator") << "status1"
                                                 << "Bad state: 不允许维护超级管理员记录";
    QTest::newRow("invalid status") << "status9"
                                    << "Invalid argument(s): 无效状态";
    QTest::newRow("reset the administrator") << "reset1"
                                             << "Bad state: 不允许维护超级管理员记录";
    QTest::newRow("reset short password") << "resetShort"
                                          << "Invalid argument(s): 用户密码长度必须介于 5 和 20 之间";
    QTest::newRow("roles of the administrator") << "userRoles1"
                                                << "Bad state: 不允许维护超级管理员记录";
    QTest::newRow("edit the administrator role") << "roleEditor1"
                                                 << "Bad state: 不允许维护超级管理员记录";
    // An empty id means a new role, which the menu editor accepts, as editorsLoad() shows. Data
    // scope needs a role that exists, so the same empty id is invalid there.
    QTest::newRow("data scope of a new role") << "dataScopeNew"
                                              << "Invalid argument(s): 记录身份无效";
    QTest::newRow("assign to nobody") << "assignNone"
                                      << "Invalid argument(s): 请选择有效记录";
    // Several ids are joined with commas in a path, as in /system/user/2,3, so a single id must
    // not contain one.
    QTest::newRow("user id with comma") << "userEditorComma"
                                        << "Invalid argument(s): 记录身份无效";
}

void TestSystemAccessApi::protectedAndInvalidIdsSendNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, expected);
    ApiWorld w;
    const DesktopSystemAccessApi &api = *w.api;
    std::exception_ptr error;
    if (operation == QStringLiteral("remove1")) {
        error = awaitOutcome(api.remove(K::users, {QStringLiteral("2"), QStringLiteral("1")})).error;
    } else if (operation == QStringLiteral("removeTwice")) {
        error = awaitOutcome(api.remove(K::users, {QStringLiteral("2"), QStringLiteral("2")})).error;
    } else if (operation == QStringLiteral("status1")) {
        error = awaitOutcome(api.changeStatus(K::roles, QStringLiteral("1"), QStringLiteral("1"))).error;
    } else if (operation == QStringLiteral("status9")) {
        error = awaitOutcome(api.changeStatus(K::roles, QStringLiteral("2"), QStringLiteral("9"))).error;
    } else if (operation == QStringLiteral("reset1")) {
        error = awaitOutcome(api.resetPassword(QStringLiteral("1"), QStringLiteral("abcdef"))).error;
    } else if (operation == QStringLiteral("resetShort")) {
        error = awaitOutcome(api.resetPassword(QStringLiteral("2"), QStringLiteral("abc"))).error;
    } else if (operation == QStringLiteral("userRoles1")) {
        error = awaitOutcome(api.userRoles(QStringLiteral("1"))).error;
    } else if (operation == QStringLiteral("roleEditor1")) {
        error = awaitOutcome(api.roleEditor(QStringLiteral("1"), false)).error;
    } else if (operation == QStringLiteral("dataScopeNew")) {
        error = awaitOutcome(api.roleEditor(QString(), true)).error;
    } else if (operation == QStringLiteral("assignNone")) {
        error = awaitOutcome(api.assignUsers(QStringLiteral("2"), {}, true)).error;
    } else {
        error = awaitOutcome(api.userEditor(QStringLiteral("2,3"))).error;
    }
    QCOMPARE(failureText(error), expected);
    // A count of zero shows that the refusal was made locally and not by the service.
    QCOMPARE(int(w.f.service.requestCount()), 0);
}

void TestSystemAccessApi::writesAsTheServiceExpects()
{
    ApiWorld w;
    const DesktopSystemAccessApi &api = *w.api;
    const auto roles = awaitOutcome(api.saveUserRoles(QStringLiteral("2"), {}));
    QVERIFY2(!roles.error, qPrintable(failureText(roles.error)));
    // Clearing the roles still sends the key, as a bare roleIds with no equals sign. This differs
    // from list filters, where an empty value drops the key.
    QCOMPARE(w.targetOf("PUT", "/system/user/authRole"),
             std::string("/system/user/authRole?userId=2&roleIds"));
    QVERIFY(
        !awaitOutcome(api.assignUsers(QStringLiteral("2"), {QStringLiteral("1"), QStringLiteral("3")}, true))
             .error);
    // In a query the comma between ids is encoded as %2C, while the removal further down carries
    // it unencoded in the path.
    QCOMPARE(w.targetOf("PUT", "/system/role/authUser/selectAll"),
             std::string("/system/role/authUser/selectAll?roleId=2&userIds=1%2C3"));
    QVERIFY(!awaitOutcome(api.changeStatus(K::roles, QStringLiteral("3"), QStringLiteral("0"))).error);
    // The body is compared as exact text, so the ids must stay strings and the key order must
    // hold.
    QCOMPARE(w.f.service.requests("PUT", "/system/role/changeStatus").back().body,
             std::string(R"({"roleId":"3","status":"0"})"));
    // The last argument picks the list of users without the role. The result depends on the
    // earlier call that emptied the roles of user 2, so the two steps can't change places.
    const auto roleUsers = awaitOutcome(api.roleUsers(QStringLiteral("2"), SystemAccessQuery(), false));
    QVERIFY(roleUsers.value);
    QCOMPARE(w.targetOf("GET", "/system/role/authUser/unallocatedList"),
             std::string("/system/role/authUser/unallocatedList?pageNum=1&pageSize=10&roleId=2"));
    // Only the user whose roles were just emptied lacks the role now.
    QCOMPARE(roleUsers.value->rows.size(), 1);
    QCOMPARE(roleUsers.value->rows.first()->name(), QStringLiteral("pm01"));
    SystemRoleForm role;
    role.roleId = QStringLiteral("2");
    role.name = QStringLiteral("项目经理");
    role.key = QStringLiteral("pm");
    role.dataScope = QStringLiteral("2");
    role.deptIds = {QStringLiteral("101")};
    // The flag sends the save to the data scope route instead of the ordinary role route, which
    // the count below confirms.
    QVERIFY(!awaitOutcome(api.saveRole(role, true)).error);
    QCOMPARE(w.f.service.requestCount("PUT", "/system/role/dataScope"), 1u);
    SystemUserForm user = SystemUserForm::fromJson(w.routes->seed().users.at(1));
    user.nickname = QStringLiteral("王工程师");
    // The second argument equals the id in the form, which makes this the case of editing one's
    // own account. The request then carries no value for roleIds.
    QVERIFY(!awaitOutcome(api.saveUser(user, QStringLiteral("2"))).error);
    // Editing one's own account keeps department, roles and posts.
    QCOMPARE(w.f.service.requests("PUT", "/system/user").back().json()["roleIds"], nullptr);
    // Removal comes last because the steps above still work on user 2. The ids are part of the
    // path here, so the request is looked up with a wildcard.
    QVERIFY(!awaitOutcome(api.remove(K::users, {QStringLiteral("2"), QStringLiteral("3")})).error);
    QCOMPARE(w.targetOf("DELETE", "/system/user/*"), std::string("/system/user/2,3"));
}

void TestSystemAccessApi::failedWriteTexts()
{
    ApiWorld w;
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        // With no msg, a write falls back to its own text, which differs from the one for reading.
        // The second reply has a msg, which is shown unchanged next to its code 601.
        seed.replies["PUT /system/user/changeStatus"] = {{"code", 500}};
        seed.replies["PUT /system/role/changeStatus"] = {{"code", 601}, {"msg", "角色已分配,不能停用"}};
    });
    QCOMPARE(failureText(
                 awaitOutcome(w.api->changeStatus(K::users, QStringLiteral("2"), QStringLiteral("1"))).error),
             QStringLiteral("ApiException: 系统管理操作失败 (statusCode: null, code: 500)"));
    QCOMPARE(failureText(
                 awaitOutcome(w.api->changeStatus(K::roles, QStringLiteral("2"), QStringLiteral("1"))).error),
             QStringLiteral("ApiException: 角色已分配,不能停用 (statusCode: null, code: 601)"));
}

void TestSystemAccessApi::passwordResetTravelsEncrypted()
{
    ApiWorld w;
    ApiLogCapture log;
    const auto outcome = awaitOutcome(w.api->resetPassword(QStringLiteral("2"), QStringLiteral("Secret#77")));
    // Capture ends before the lines are taken by reference, so the list is read once it has
    // stopped growing.
    log.stop();
    const QStringList &lines = log.lines();
    QVERIFY2(!outcome.error, qPrintable(failureText(outcome.error)));
    // The route logs the body as it reads it after decryption, while the recorded request below
    // still holds what travelled. Checking both proves that the password arrived intact and that
    // it was not sent in plain text.
    QCOMPARE(w.routes->log().resetBody, std::string(R"({"userId":"2","password":"Secret#77"})"));
    const ServiceRequest request = w.f.service.requests("PUT", "/system/user/resetPwd").back();
    // A missing header turns into an empty string and so fails the comparison.
    QCOMPARE(request.header("isEncrypt").value_or(""), std::string("true"));
    QVERIFY(request.body.find("Secret#77") == std::string::npos);
    // Encrypting the request would not keep the password out of the client's own log, so the
    // captured lines are searched separately.
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("Secret#77")));
}

void TestSystemAccessApi::editorsLoad()
{
    ApiWorld w;
    w.routes->change([](SystemAccessRoutesSeed &seed) {
        // A role the user holds that the general list leaves out is still offered.
        seed.replies["GET /system/user/3"] = nlohmann::ordered_json::parse(
            R"({"code":200,"data":{"user":{"userId":3,"userName":"fin01","nickName":"李会计","deptId":102,)"
            R"("roles":[{"roleId":3,"roleName":"财务旧名"},{"roleId":9,"roleName":"审计","status":"1"}]},)"
            R"("roleIds":[3,3],"postIds":[3],"roles":[{"roleId":2,"roleName":"项目经理"},{"roleId":3,"roleName":"财务"}],)"
            R"("posts":[{"postId":3,"postName":"会计"}]}})");
    });
    const auto user = awaitOutcome(w.api->userEditor(QStringLiteral("3")));
    QVERIFY2(user.value, qPrintable(failureText(user.error)));
    // The reply lists role 3 twice under roleIds, and the form keeps it once.
    QCOMPARE(user.value->form.roleIds, QStringList{QStringLiteral("3")});
    QStringList roles;
    for (const SystemChoice &choice : user.value->roles) {
        // Each choice is flattened to id and label, with an exclamation mark when it is disabled,
        // so one comparison covers content, order and state.
        roles << choice.id + QLatin1Char(':') + choice.label +
                     (choice.disabled ? QStringLiteral("!") : QString());
    }
    // Role 3 takes its label from the general list and not the older name attached to the user.
    // Role 9 comes from the user alone, so it is added at the end, and its status of 1 makes it
    // disabled.
    QCOMPARE(roles, (QStringList{"2:项目经理", "3:财务", "9:审计!"}));
    QCOMPARE(user.value->posts.size(), 1);
    QCOMPARE(user.value->departments.first().children.size(), 3);

    // An empty id opens the editor for a new user. The request goes to the path ending in a slash,
    // with no id after it, and the form starts with the default password.
    const auto created = awaitOutcome(w.api->userEditor(QString()));
    QVERIFY(created.value);
    QCOMPARE(w.f.service.requests("GET", "/system/user/").size(), 1u);
    QCOMPARE(created.value->form.password, systemDefaultInitialPassword());

    // True asks for the role's data scope, which loads the department tree for that role.
    const auto scope = awaitOutcome(w.api->roleEditor(QStringLiteral("2"), true));
    QVERIFY2(scope.value, qPrintable(failureText(scope.error)));
    QCOMPARE(w.f.service.requestCount("GET", "/system/role/deptTree/2"), 1u);
    // A new role has no menu selection of its own, so the general menu tree is read. An existing
    // role uses the route with its id, as in editorChecks_data().
    const auto menus = awaitOutcome(w.api->roleEditor(QString(), false));
    QVERIFY(menus.value);
    QCOMPARE(menus.value->tree.size(), 2);
    QCOMPARE(w.f.service.requestCount("GET", "/system/menu/treeselect"), 1u);
}

void TestSystemAccessApi::editorChecks_data()
{
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // The service answers the request for user 2 with user 5. Refusing the mismatch keeps one
    // person's details from being edited under another's id.
    QTest::newRow("other user")
        << "GET /system/user/2"
        << R"({"code":200,"data":{"user":{"userId":5},"roleIds":[],"postIds":[],"roles":[],"posts":[]}})"
        << "Bad state: 用户详情与当前记录不一致";
    // A missing menu list is refused as malformed, not shown as an empty tree, which would look
    // like a role with no menus to choose from.
    QTest::newRow("menus missing") << "GET /system/menu/roleMenuTreeselect/2"
                                   << R"({"code":200,"data":{"checkedKeys":[]}})"
                                   << "FormatException: 系统管理列表格式异常";
    QTest::newRow("other role") << "GET /system/role/2"
                                << R"({"code":200,"data":{"roleId":3}})"
                                << "Bad state: 角色详情与当前记录不一致";
}

void TestSystemAccessApi::editorChecks()
{
    QFETCH(QString, route);
    QFETCH(QString, body);
    QFETCH(QString, expected);
    ApiWorld w;
    w.routes->change([&](SystemAccessRoutesSeed &seed) {
        seed.replies[route.toStdString()] = nlohmann::ordered_json::parse(body.toStdString());
    });
    // The route also decides which editor is opened. Both the menu route and the role route lack
    // /user/ and so lead to the role editor.
    const std::exception_ptr error = route.contains(QStringLiteral("/user/"))
                                         ? awaitOutcome(w.api->userEditor(QStringLiteral("2"))).error
                                         : awaitOutcome(w.api->roleEditor(QStringLiteral("2"), false)).error;
    QCOMPARE(failureText(error), expected);
}

void TestSystemAccessApi::exportAndTemplate()
{
    ApiWorld w;
    const SystemAccessQuery query(
        2, 20, {{QStringLiteral("roleName"), QStringLiteral("经理")}, {QStringLiteral("status"), QString()}});
    const auto exported = awaitOutcome(w.api->exportList(K::roles, query));
    QVERIFY2(exported.value, qPrintable(failureText(exported.error)));
    // An xlsx workbook is a zip archive, so the zip check separates a real file from, say, a JSON
    // error body.
    QVERIFY(DesktopExcelDownload::isZip(*exported.value));
    const std::string body = w.f.service.requests("POST", "/system/role/export").back().body;
    // The export drops the page number 2, the page size 20 and the empty status, leaving just the
    // name filter as percent-encoded UTF-8. It is therefore not limited to the page on view.
    QCOMPARE(body, std::string("roleName=%E7%BB%8F%E7%90%86"));
    const auto workbook = awaitOutcome(w.api->importTemplate());
    QVERIFY(workbook.value && DesktopExcelDownload::isZip(*workbook.value));
}

void TestSystemAccessApi::importUsers_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("update");
    // Holds the update flag as the service should receive it, or the failure text when the file is
    // refused.
    QTest::addColumn<QString>("expected");
    // The extension is matched without regard to case.
    QTest::newRow("capital xlsx") << "新用户.XLSX" << true << "true";
    QTest::newRow("xls") << "users.xls" << false << "false";
    QTest::newRow("csv") << "users.csv" << false << "Invalid argument(s): 请选择 Excel 文件";
}

void TestSystemAccessApi::importUsers()
{
    QFETCH(QString, fileName);
    QFETCH(bool, update);
    QFETCH(QString, expected);
    ApiWorld w;
    QTemporaryDir dir;
    QFile file(dir.filePath(fileName));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The same bytes are written for each case and are no real workbook, so it is the file name
    // that decides whether the import is accepted here.
    file.write("PK\x03\x04 not really");
    // Closing flushes the bytes to disk before the API opens the file by its name.
    file.close();
    const auto outcome = awaitOutcome(w.api->importUsers(file.fileName(), update));
    // A failure in a case that should succeed also lands here, and its text then differs from the
    // expected true or false.
    if (!outcome.value) {
        QCOMPARE(failureText(outcome.error), expected);
        QCOMPARE(int(w.f.service.requestCount()), 0);
        return;
    }
    QVERIFY(outcome.value->contains(QStringLiteral("导入成功")));
    QCOMPARE(QString::fromStdString(w.routes->log().importUpdateSupport), expected);
    // The name must arrive unchanged, with its Chinese characters and capital extension.
    QCOMPARE(QString::fromStdString(w.routes->log().importFileName), fileName);
}

void TestSystemAccessApi::refusesAnotherRealm()
{
    ApiWorld w;
    ApiClient worker(SessionRealm::worker, w.f.service.baseUrl(), ApiFixture::clientId());
    QString failure;
    // The realm is checked while the API is being built, so the refusal is thrown directly and not
    // delivered through an awaited outcome. If nothing were thrown, failure would stay empty and
    // the comparison would fail.
    try {
        DesktopSystemAccessApi::scoped(worker, *w.f.scope(), {});
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    QCOMPARE(failure, QStringLiteral("Invalid argument(s): 系统管理需要管理端会话"));
}

void TestSystemAccessApi::phoneNumbersStayOutOfTheLog()
{
    ApiWorld w;
    ApiLogCapture log;
    // The number travels in the query and comes back in the row, so it could reach the log from
    // the request or from the reply.
    const auto outcome = awaitOutcome(w.api->list(
        K::users,
        SystemAccessQuery(1, 10, {{QStringLiteral("phonenumber"), QStringLiteral("13900000001")}})));
    log.stop();
    const QStringList &lines = log.lines();
    QVERIFY(outcome.value);
    QCOMPARE(outcome.value->rows.first()->text("phonenumber"), QStringLiteral("13900000001"));
    // Without this check, a capture that recorded nothing would pass the search below.
    QVERIFY(!lines.isEmpty());
    QVERIFY(!lines.join(QLatin1Char('\n')).contains(QStringLiteral("13900000001")));
}

APP_TEST_GUILESS_MAIN(TestSystemAccessApi)
#include "test_system_access_api.moc"
