/*
 * Tests the department scope API and the controller on top of it against a local service, checking
 * the results together with the requests that reached that service. ScopeControllerWorld sets up
 * the routes, the sign-in and a permission switch that a test can flip while it runs. A submission
 * goes through draft checks, preview, confirmation, save or activation, and a read-back, and the
 * tests stop it at these points to see what was sent and what the controller still allows.
 * Operations are coroutines that start at the call, so a test can look at the controller or close
 * it before awaiting the result.
 */
#include "core/errors.h"
#include "features/system_records/department_scope/desktop_department_scope_controller.h"
#include "service/department_scope_routes.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroSignal>
#include <QtTest/QtTest>

#include <atomic>
#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;

// A coroutine that finishes without suspending, for confirmations that answer at once.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

// Holds a confirmation open until the test answers it.
class Gate final : public QObject
{
    Q_OBJECT

public:
    // Counts how often the confirmation was asked for, so a test knows when the wait has begun and
    // that no second one followed.
    int asked = 0;
    void answer(bool value) { emit answered(value); }

signals:
    void answered(bool value);
};

// Waits for the gate's next signal. After ten seconds the result is empty and counts as a refusal,
// so a test that never answers ends instead of hanging.
QCoro::Task<bool> waitFor(QPointer<Gate> gate)
{
    const auto value = co_await qCoro(gate.data(), &Gate::answered, std::chrono::seconds(10));
    co_return value.value_or(false);
}

struct ScopeControllerWorld
{
    // Declared first and so destroyed last, after the API object that was built from its client
    // and scope.
    ApiFixture f;
    std::shared_ptr<TenantRoutesState> tenant;
    std::shared_ptr<DepartmentScopeRouteState> routes;
    // Shared with the permission callback, which loads it at each check. A test can therefore
    // withdraw the right after the API and the controller exist.
    std::shared_ptr<std::atomic<bool>> rolesEditable = std::make_shared<std::atomic<bool>>(true);
    // Optional because it cannot be built until the constructor has signed in.
    std::optional<DesktopSystemAccessApi> systemAccess;

    // The order matters: the routes are installed before the service starts, and the scope is
    // taken after the sign-in.
    explicit ScopeControllerWorld(const std::string &state = "PREPARING")
    {
        tenant = installTenantRoutes(f.service);
        DepartmentScopeRoutesSeed seed;
        seed.configs["000001"] = sampleDepartmentScopeConfig("000001", state, 3);
        // A tenant id with a space in it, for the test of the query encoding. Its revision is 1,
        // so its answers can be told from those of tenant 000001, whose revision is 3.
        seed.configs["a b"] = sampleDepartmentScopeConfig("a b", state, 1);
        routes = installDepartmentScopeRoutes(f.service, std::move(seed));
        f.service.start();
        f.signIn();
        auto editable = rolesEditable;
        // Reading is always allowed; any other action depends on the switch. The callback holds
        // its own reference to the switch and does not use the world.
        systemAccess.emplace(DesktopSystemAccessApi::scoped(
            *f.client, *f.scope(), [editable](SystemAccessKind, SystemAccessAction action) {
                return action == SystemAccessAction::read || editable->load();
            }));
    }

    DesktopDepartmentScopeApi api(std::function<void()> authority = {},
                                  QString permission = DesktopDepartmentScopeApi::defaultEditPermission)
    {
        return DesktopDepartmentScopeApi(*systemAccess, std::move(authority), std::move(permission));
    }

    std::unique_ptr<DesktopDepartmentScopeController> controller()
    {
        return std::make_unique<DesktopDepartmentScopeController>(
            std::make_shared<const DesktopDepartmentScopeRepository>(api()));
    }

    // Replaces what the service says about the signed-in user. Tests use it to change the roles
    // and permissions that decide eligibility without signing in again.
    void userInfo(OrderedJson roles, OrderedJson permissions)
    {
        tenant->change([&](TenantSeed &seed) {
            seed.userInfo["roles"] = roles;
            seed.userInfo["permissions"] = permissions;
        });
    }

    size_t count(const std::string &method, const std::string &path) const
    {
        return f.service.requests(method, path).size();
    }

    std::vector<ServiceRequest> requests(const std::string &method, const std::string &path) const
    {
        return f.service.requests(method, path);
    }
};

QString textOf(const std::exception_ptr &error)
{
    return error ? failureListText(error) : QString();
}

} // namespace

class TestDepartmentScopeController : public QObject
{
    Q_OBJECT

private slots:
    void eligibility_data();
    void eligibility();
    void replyChecks_data();
    void replyChecks();
    void configAsksEligibilityFirst();
    void tenantIsAFormQueryValue();
    void staleOperationSendsNothing();
    void probeStamps();
    void openChangeAndClose();
    void submitRefusals_data();
    void submitRefusals();
    void declinedConfirmationSavesNothing();
    void saveSendsTheBodyAndReadsBack_data();
    void saveSendsTheBodyAndReadsBack();
    void activation();
    void failedReadBackLeavesOnlyReload();
    void closingDuringTheConfirmationSavesNothing();
};

void TestDepartmentScopeController::eligibility_data()
{
    QTest::addColumn<QString>("roles");
    QTest::addColumn<QString>("permissions");
    QTest::addColumn<QString>("editPermission");
    QTest::addColumn<bool>("eligible");

    // A user is eligible with an administrator role and, in addition, either the wildcard or the
    // permission of the entry they came through. The rows take away one part at a time.
    const QString roleEdit = DesktopDepartmentScopeApi::defaultEditPermission;
    QTest::newRow("admin, all") << R"(["admin"])"
                                << R"(["*:*:*"])" << roleEdit << true;
    QTest::newRow("all, no admin") << R"(["pm"])"
                                   << R"(["*:*:*"])" << roleEdit << false;
    QTest::newRow("superadmin, role edit") << R"(["superadmin"])"
                                           << R"(["system:role:edit"])" << roleEdit << true;
    // The same user is refused here and accepted in the next row. The difference is the permission
    // the entry asks for.
    QTest::newRow("superadmin, dept edit, roles entry") << R"(["superadmin"])"
                                                        << R"(["system:dept:edit"])" << roleEdit << false;
    QTest::newRow("superadmin, dept edit, department entry") << R"(["superadmin"])"
                                                             << R"(["system:dept:edit"])"
                                                             << "system:dept:edit" << true;
    // Spaces around role and permission names must not matter.
    QTest::newRow("trimmed role") << R"([" admin "])"
                                  << R"([" *:*:* "])" << roleEdit << true;
    // Answers of the wrong shape, a plain string for the roles here and null for the permissions
    // below, mean not eligible rather than an error.
    QTest::newRow("roles not a list") << R"("admin")"
                                      << R"(["*:*:*"])" << roleEdit << false;
    QTest::newRow("no permissions") << R"(["admin"])"
                                    << "null" << roleEdit << false;
}

void TestDepartmentScopeController::eligibility()
{
    QFETCH(QString, roles);
    QFETCH(QString, permissions);
    QFETCH(QString, editPermission);
    QFETCH(bool, eligible);
    ScopeControllerWorld w;
    w.userInfo(OrderedJson::parse(roles.toStdString()), OrderedJson::parse(permissions.toStdString()));
    int authorityCalls = 0;
    std::function<void()> authority;
    // The department entry brings an authority callback of its own. The roles switch is turned off
    // as well, so the row passes only if that switch is not consulted.
    if (editPermission != DesktopDepartmentScopeApi::defaultEditPermission) {
        authority = [&authorityCalls] { ++authorityCalls; };
        *w.rolesEditable = false; // the roles check is not this entry's
    }
    const auto outcome = awaitOutcome(w.api(authority, editPermission).eligible());
    QCOMPARE(textOf(outcome.error), QString());
    QCOMPARE(*outcome.value, eligible);
    // One eligibility check runs the authority twice.
    QCOMPARE(authorityCalls, authority ? 2 : 0);
}

void TestDepartmentScopeController::replyChecks_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("expected");

    // Both the text "200" and the number 0, used in the last row, pass the code check. A missing
    // code does not.
    QTest::newRow("code as text") << R"({"code":"200","data":{"roles":[],"permissions":[]}})" << QString();
    QTest::newRow("500 without msg") << R"({"code":500})"
                                     << "ApiException: 部门业务隔离请求失败 (statusCode: null, code: 500)";
    QTest::newRow("missing code") << R"({"msg":"x"})"
                                  << "ApiException: x (statusCode: null, code: null)";
    // The code is accepted, so the refusal comes from the data being a list where an object is
    // needed.
    QTest::newRow("data not an object") << R"({"code":0,"data":[]})"
                                        << "FormatException: 部门业务隔离响应异常";
}

void TestDepartmentScopeController::replyChecks()
{
    QFETCH(QString, reply);
    QFETCH(QString, expected);
    QString failure;
    try {
        // Called for its checks alone; the data it returns is not used.
        DesktopDepartmentScopeApi::data(Json::parse(reply.toStdString()));
    } catch (...) {
        failure = failureListText(std::current_exception());
    }
    QCOMPARE(failure, expected);
}

void TestDepartmentScopeController::configAsksEligibilityFirst()
{
    ScopeControllerWorld w;
    const auto read = awaitOutcome(w.api().config(std::nullopt));
    QCOMPARE(textOf(read.error), QString());
    QCOMPARE(read.value->tenantId, QStringLiteral("000001"));
    // One eligibility question was sent for one read.
    QCOMPARE(w.count("GET", "/system/user/getInfo"), size_t(1));
    // Without a tenant the request carries no query at all, and the service answers for the user's
    // own tenant.
    QCOMPARE(w.requests("GET", "/erp/departmentScope/config").back().target,
             std::string("/erp/departmentScope/config"));

    const auto other = awaitOutcome(w.api().config(QStringLiteral("000009")));
    QCOMPARE(textOf(other.error),
             QStringLiteral("ApiException: 租户未配置部门业务隔离 (statusCode: null, code: 500)"));
    // The copied entry still names tenant 000001 inside. Asked for 000009, the service answers
    // with another tenant's configuration, which must be refused.
    w.routes->change(
        [](DepartmentScopeRoutesSeed &seed) { seed.configs["000009"] = seed.configs["000001"]; });
    const auto mismatch = awaitOutcome(w.api().config(QStringLiteral("000009")));
    QCOMPARE(textOf(mismatch.error), QStringLiteral("Bad state: 配置租户与当前操作租户不一致"));
    QCOMPARE(w.count("GET", "/system/user/getInfo"), size_t(3));

    w.userInfo(OrderedJson::array({"pm"}), OrderedJson::array({"*:*:*"}));
    const auto refused = awaitOutcome(w.api().config(std::nullopt));
    QCOMPARE(textOf(refused.error),
             QStringLiteral("Bad state: 仅管理员且具有当前入口修改权限时可配置部门业务隔离"));
    // Still three, from the three reads above: the user without an administrator role was stopped
    // after the eligibility answer, before the configuration was requested.
    QCOMPARE(w.count("GET", "/erp/departmentScope/config"), size_t(3));

    *w.rolesEditable = false;
    // With the local right gone the call fails before anything is sent, so the count of user
    // requests at the end is four, not five or six.
    const auto unchecked = awaitOutcome(w.api().config(std::nullopt));
    QCOMPARE(textOf(unchecked.error), QStringLiteral("Bad state: 系统管理会话或操作权限已变化"));
    // An authority refuses by throwing, and its message reaches the caller unchanged.
    const std::function<void()> refuse = [] { throw StateError(QStringLiteral("部门目录权限已变化")); };
    const auto byAuthority =
        awaitOutcome(w.api(refuse, QStringLiteral("system:dept:edit")).config(std::nullopt));
    QCOMPARE(textOf(byAuthority.error), QStringLiteral("Bad state: 部门目录权限已变化"));
    QCOMPARE(w.count("GET", "/system/user/getInfo"), size_t(4));
}

void TestDepartmentScopeController::tenantIsAFormQueryValue()
{
    ScopeControllerWorld w;
    // The value is encoded as a form field: the space becomes a plus sign and the ampersand %26,
    // which keeps it from starting a second parameter.
    QCOMPARE(DesktopDepartmentScopeApi::path(QStringLiteral("preview"), QStringLiteral("a b&c")),
             QStringLiteral("/erp/departmentScope/preview?tenantId=a+b%26c"));
    // A blank tenant is refused when the path is built, so no request goes out for it.
    QString blank;
    try {
        DesktopDepartmentScopeApi::path(QStringLiteral("config"), QStringLiteral("  "));
    } catch (...) {
        blank = failureListText(std::current_exception());
    }
    QCOMPARE(blank, QStringLiteral("Bad state: 缺少配置租户"));

    const auto read = awaitOutcome(w.api().config(QStringLiteral("a b")));
    QCOMPARE(textOf(read.error), QString());
    const std::function<bool()> yes = [] { return true; };
    // The last argument tells whether the operation is still wanted; here it always is.
    const auto preview =
        awaitOutcome(w.api().preview(QStringLiteral("a b"), DepartmentScopeDraft(*read.value).toJson(), yes));
    QCOMPARE(textOf(preview.error), QString());
    QCOMPARE(preview.value->revision, 1);
    QCOMPARE(preview.value->businessCounts.size(), 2);
    QCOMPARE(w.requests("POST", "/erp/departmentScope/preview").back().target,
             std::string("/erp/departmentScope/preview?tenantId=a+b"));
}

void TestDepartmentScopeController::staleOperationSendsNothing()
{
    // Both calls are eligible, but the operation is reported as no longer current. The eligibility
    // question still goes out once for each call, hence two user requests, while the save and the
    // activation are never sent.
    ScopeControllerWorld w;
    const std::function<bool()> no = [] { return false; };
    const auto saved = awaitOutcome(w.api().save(QStringLiteral("000001"), Json::object(), no));
    QCOMPARE(textOf(saved.error), QStringLiteral("Bad state: 当前配置操作已失效"));
    const auto activated = awaitOutcome(w.api().activate(QStringLiteral("000001"), 3, no));
    QCOMPARE(textOf(activated.error), QStringLiteral("Bad state: 当前配置操作已失效"));
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(0));
    QCOMPARE(w.count("POST", "/erp/departmentScope/activate"), size_t(0));
    QCOMPARE(w.count("GET", "/system/user/getInfo"), size_t(2));
}

void TestDepartmentScopeController::probeStamps()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    int notified = 0;
    connect(c.get(), &ChangeNotifier::changed, [&notified] { ++notified; });
    QCOMPARE(textOf(awaitOutcome(c->probe()).error), QString());
    QVERIFY(c->eligible());
    // One complete probe notifies twice.
    QCOMPARE(notified, 2);

    // A probe overtaken by suspend leaves the entry hidden.
    auto pending = c->probe();
    QVERIFY(!c->eligible());
    // The answer still comes in after this, but it belongs to a probe that suspend() has made out
    // of date and must not bring the entry back.
    c->suspend();
    awaitOutcome(std::move(pending));
    QVERIFY(!c->eligible());

    w.routes->change([](DepartmentScopeRoutesSeed &) {});
    // A list in place of the user object makes the read fail.
    w.tenant->change([](TenantSeed &seed) { seed.userInfo = OrderedJson::array(); });
    awaitOutcome(c->probe());
    QVERIFY(!c->eligible()); // a failing probe is silent
    QVERIFY(!c->error());
}

void TestDepartmentScopeController::openChangeAndClose()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    c->change([](DepartmentScopeDraft &d) { d.state = "OFF"; }); // nothing open: ignored
    // The load has begun when open() returns, so the loading state can be checked before the
    // result is awaited.
    auto opening = c->open();
    QVERIFY(c->loading());
    QVERIFY(!c->editable());
    awaitOutcome(std::move(opening));
    QVERIFY(c->editable());
    QCOMPARE(*c->tenantId(), QStringLiteral("000001"));
    QVERIFY(!c->dirty());

    *w.rolesEditable = false;
    QString refused;
    try {
        // The right is checked again for each edit. It throws before the edit takes effect, so the
        // state below is unchanged.
        c->change([](DepartmentScopeDraft &d) { d.state = "OFF"; });
    } catch (...) {
        refused = failureListText(std::current_exception());
    }
    QCOMPARE(refused, QStringLiteral("Bad state: 系统管理会话或操作权限已变化"));
    QCOMPARE(c->draft()->state, QStringLiteral("PREPARING"));
    *w.rolesEditable = true;

    c->change([](DepartmentScopeDraft &d) { d.selectBoundary(QStringLiteral("101"), true); });
    QVERIFY(c->dirty());

    // The second load asks for the loaded tenant; a reload drops the edits.
    awaitOutcome(c->reload());
    // The first load sent no tenant. From then on the controller names the one it loaded, so a
    // reload cannot move to another tenant.
    QCOMPARE(w.requests("GET", "/erp/departmentScope/config").back().target,
             std::string("/erp/departmentScope/config?tenantId=000001"));
    QVERIFY(!c->dirty());

    // Closing while a load runs makes it stale.
    auto reloading = c->reload();
    // The reply to the running load arrives after the close and must not put a draft back.
    c->close();
    awaitOutcome(std::move(reloading));
    QVERIFY(!c->draft());
    QVERIFY(!c->loading());
    QVERIFY(!c->opened());
}

void TestDepartmentScopeController::submitRefusals_data()
{
    using Edit = std::function<void(DepartmentScopeDraft &)>;
    QTest::addColumn<QString>("state");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("activating");
    // The revision the service puts in its preview; empty leaves the normal one.
    QTest::addColumn<QString>("previewRevision");
    QTest::addColumn<QString>("expected");
    // How many previews should have been sent: none when the draft or the mode is refused locally,
    // one when the preview itself gives the reason.
    QTest::addColumn<int>("previews");

    const auto none = Edit([](DepartmentScopeDraft &) {});
    QTest::newRow("invalid draft") << "PREPARING"
                                   << Edit([](DepartmentScopeDraft &d) { d.publicDeptId.reset(); }) << false
                                   << ""
                                   << "Bad state: 请选择同租户有效公共管理部门，且不能位于独立部门范围内"
                                   << 0;
    QTest::newRow("activate off") << "OFF" << none << true << ""
                                  << "Bad state: 只有已保存的准备配置可以正式启用" << 0;
    // Activation works on what the service has stored, so edits that are not saved yet must stop
    // it.
    QTest::newRow("activate unsaved")
        << "PREPARING" << Edit([](DepartmentScopeDraft &d) { d.selectBoundary(QStringLiteral("101"), true); })
        << true << ""
        << "Bad state: 请先保存当前修改，再正式启用" << 0;
    // The draft was loaded at revision 3 and the preview answers with 9, so someone else's change
    // may lie between them. The submission ends before the user is asked.
    QTest::newRow("other revision") << "PREPARING" << none << false << "9"
                                    << "Bad state: 配置版本已变化，请重新打开核对；当前草稿已保留" << 1;
}

void TestDepartmentScopeController::submitRefusals()
{
    using Edit = std::function<void(DepartmentScopeDraft &)>;
    QFETCH(QString, state);
    QFETCH(Edit, edit);
    QFETCH(bool, activating);
    QFETCH(QString, previewRevision);
    QFETCH(QString, expected);
    QFETCH(int, previews);
    ScopeControllerWorld w(state.toStdString());
    if (!previewRevision.isEmpty()) {
        w.routes->change(
            [&](DepartmentScopeRoutesSeed &seed) { seed.previewRevision = previewRevision.toLongLong(); });
    }
    auto c = w.controller();
    awaitOutcome(c->open());
    c->change(edit);
    // Taken after the edit, to prove that a refused submission keeps the user's changes.
    const QString edited = c->draft()->fingerprint();
    int asked = 0;
    const DesktopDepartmentScopeController::Confirm confirm = [&asked](DepartmentScopePreview, bool) {
        ++asked;
        return answer(true);
    };
    // The task itself succeeds; the refusal is reported through error() and not thrown to the
    // caller.
    QCOMPARE(textOf(awaitOutcome(c->submit(confirm, activating)).error), QString());
    QCOMPARE(c->error().value_or(QString()), expected);
    QCOMPARE(asked, 0);
    QVERIFY(!c->submitting());
    QVERIFY(c->editable());
    QCOMPARE(c->draft()->fingerprint(), edited);
    QCOMPARE(int(w.count("POST", "/erp/departmentScope/preview")), previews);
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(0));
}

void TestDepartmentScopeController::declinedConfirmationSavesNothing()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    awaitOutcome(c->open());
    c->change([](DepartmentScopeDraft &d) { d.selectBoundary(QStringLiteral("101"), true); });
    // Starts as true, so finding it false proves that the confirmation ran and was told this is a
    // plain save.
    bool sawActivating = true;
    const DesktopDepartmentScopeController::Confirm decline = [&sawActivating](DepartmentScopePreview p,
                                                                               bool a) {
        sawActivating = a;
        // Declines as long as the preview lists changes. An empty preview would be confirmed, and
        // the check for no PUT would then fail.
        return answer(p.changes.isEmpty());
    };
    awaitOutcome(c->submit(decline));
    QVERIFY(!sawActivating);
    QVERIFY(!c->submitting());
    QVERIFY(!c->error());
    QVERIFY(!c->notice());
    // Declining is not an error: no message is shown, and the edits are still there to be
    // submitted again.
    QVERIFY(c->dirty());
    QCOMPARE(w.count("POST", "/erp/departmentScope/preview"), size_t(1));
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(0));
}

void TestDepartmentScopeController::saveSendsTheBodyAndReadsBack_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("confirmScopeChange");
    QTest::newRow("preparing") << "PREPARING" << false;
    QTest::newRow("active") << "ACTIVE" << true;
}

void TestDepartmentScopeController::saveSendsTheBodyAndReadsBack()
{
    QFETCH(QString, state);
    QFETCH(bool, confirmScopeChange);
    ScopeControllerWorld w(state.toStdString());
    auto c = w.controller();
    awaitOutcome(c->open());
    c->change([](DepartmentScopeDraft &d) { d.headquartersRoleIds.append(QStringLiteral("3")); });
    // Captured before the submission, as the reference for both the preview and the saved body.
    const Json body = c->draft()->toJson();
    DesktopDepartmentScopeController *raw = c.get();
    // An edit during the confirmation cannot reach what is sent.
    const DesktopDepartmentScopeController::Confirm confirm = [raw](DepartmentScopePreview, bool) {
        const_cast<DepartmentScopeDraft &>(*raw->draft()).headquartersRoleIds.clear();
        return answer(true);
    };
    awaitOutcome(c->submit(confirm));
    QCOMPARE(c->error().value_or(QString()), QString());
    QCOMPARE(c->notice().value_or(QString()), QStringLiteral("配置保存成功，已重新读取"));
    QVERIFY(!c->dirty());
    // The configuration was loaded at revision 3, and the service raised it by one when saving.
    // Seeing 4 shows that the draft was rebuilt from the read-back.
    QCOMPARE(c->draft()->config().revision, 4);
    QCOMPARE(c->draft()->headquartersRoleIds, (QStringList{"2", "3"}));

    const Json previewed = w.requests("POST", "/erp/departmentScope/preview").back().json();
    QCOMPARE(previewed, body);
    Json expected = body;
    // Saving an active configuration needs one extra confirmation key, which is not part of the
    // draft's body and is absent from the preview.
    if (confirmScopeChange) {
        expected["confirmScopeChange"] = true;
    }
    QCOMPARE(w.requests("PUT", "/erp/departmentScope/config").back().json(), expected);
    // Every configuration request asked the service who may configure: open, preview, save, read-back.
    QCOMPARE(w.count("GET", "/system/user/getInfo"), size_t(4));

    // A reload keeps the notice; the next edit clears it.
    awaitOutcome(c->reload());
    QVERIFY(c->notice());
    // This edit touches only the confirmation flag, which is enough to clear the notice.
    c->change([](DepartmentScopeDraft &d) { d.confirmLegacyGrantReset = true; });
    QVERIFY(!c->notice());
}

void TestDepartmentScopeController::activation()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    awaitOutcome(c->open());
    bool sawActivating = false;
    const DesktopDepartmentScopeController::Confirm confirm = [&sawActivating](DepartmentScopePreview,
                                                                               bool a) {
        sawActivating = a;
        return answer(true);
    };
    awaitOutcome(c->submit(confirm, true));
    QVERIFY(sawActivating);
    QCOMPARE(c->error().value_or(QString()), QString());
    QCOMPARE(c->notice().value_or(QString()), QStringLiteral("部门业务隔离已启用，配置已重新读取"));
    QCOMPARE(c->draft()->config().state, QStringLiteral("ACTIVE"));
    // Compared as raw text, so the key order counts as well. The revision is the one loaded, and
    // the legacy confirmation is sent with it.
    QCOMPARE(w.requests("POST", "/erp/departmentScope/activate").back().body,
             std::string(R"({"revision":3,"confirmLegacyPublic":true})"));

    // The refusal is set after the activation succeeded, so the next submission gets through
    // preview and confirmation and fails at the save.
    w.routes->change([](DepartmentScopeRoutesSeed &seed) { seed.saveRefusal = "该租户正在切换"; });
    awaitOutcome(c->submit(confirm));
    QCOMPARE(*c->error(), QStringLiteral("ApiException: 该租户正在切换 (statusCode: null, code: 500)"));
    // A failed save leaves the editor usable, unlike a failed read-back after a save that worked.
    QVERIFY(c->editable());
}

void TestDepartmentScopeController::failedReadBackLeavesOnlyReload()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    awaitOutcome(c->open());
    c->change([](DepartmentScopeDraft &d) { d.selectBoundary(QStringLiteral("101"), true); });
    auto routes = w.routes;
    const DesktopDepartmentScopeController::Confirm confirm = [routes](DepartmentScopePreview, bool) {
        // Put in place during the confirmation: the opening read is over and the save is still to
        // come, so the read-back is the first request to meet it.
        routes->change([](DepartmentScopeRoutesSeed &seed) {
            seed.replies["GET config"] = ServiceBody::envelope(500, "读取失败");
        });
        return answer(true);
    };
    awaitOutcome(c->submit(confirm));
    QCOMPARE(*c->error(), QStringLiteral("操作已成功，但配置回读失败，请仅重试读取。ApiException: 读取失败 "
                                         "(statusCode: null, code: 500)"));
    // The save went through, so the draft on screen is out of date. Only a reload is allowed,
    // because another submission would build on the old revision.
    QVERIFY(c->reloadOnly());
    QVERIFY(!c->editable());
    // Ignored without an exception, as when nothing is open.
    c->change([](DepartmentScopeDraft &d) { d.state = "OFF"; });
    QCOMPARE(c->draft()->state, QStringLiteral("PREPARING"));
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(1));

    w.routes->change([](DepartmentScopeRoutesSeed &seed) { seed.replies.clear(); });
    awaitOutcome(c->reload());
    QVERIFY(!c->reloadOnly());
    QVERIFY(c->editable());
    // The boundary chosen before the failure comes back from the service, which proves that the
    // first save was stored and did not need repeating.
    QCOMPARE(c->draft()->boundaryDeptIds, QStringList{"101"});
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(1));
}

void TestDepartmentScopeController::closingDuringTheConfirmationSavesNothing()
{
    ScopeControllerWorld w;
    auto c = w.controller();
    awaitOutcome(c->open());
    Gate gate;
    // The confirmation may outlive the gate, so it holds a pointer that becomes null with it.
    QPointer<Gate> pointer(&gate);
    const DesktopDepartmentScopeController::Confirm confirm = [pointer](DepartmentScopePreview, bool) {
        ++pointer->asked;
        return waitFor(pointer);
    };
    auto submitting = c->submit(confirm);
    QVERIFY(c->submitting());
    // The preview has to be answered before the confirmation is asked, so the test waits for that.
    // Closing earlier would exercise the second case below instead.
    QVERIFY(waitUntil([&gate] { return gate.asked == 1; }, std::chrono::seconds(10)));
    c->close();
    // The user says yes, but after the close. The submission is no longer current, so the answer
    // must not lead to a save or leave an error behind.
    gate.answer(true);
    awaitOutcome(std::move(submitting));
    QVERIFY(!c->opened());
    QVERIFY(!c->submitting());
    QVERIFY(!c->error());
    QCOMPARE(w.count("PUT", "/erp/departmentScope/config"), size_t(0));

    // Closed while the preview is in flight: no confirmation is asked.
    awaitOutcome(c->open());
    auto again = c->submit(confirm);
    c->close();
    awaitOutcome(std::move(again));
    // Still one, from the first submission.
    QCOMPARE(gate.asked, 1);
    QVERIFY(!c->opened());
}

APP_TEST_MAIN(TestDepartmentScopeController)
#include "test_department_scope_controller.moc"
