/*
 * Drives the menu, capability and permission coordinators against a fake service and checks what
 * their contexts publish through sign-in, refresh, scope change, failure, sign-out and disposal. A
 * TenantWorld wires fixture, portal, contexts and coordinators; a test normally starts the
 * coordinators and then signs in, because the new session is what sets off a load. GatedRoute
 * keeps the first reply back so that a test can act while a load is in flight, and StatusLog
 * records the status changes that follow. Loads are coroutines, which begin turns into an Outcome
 * that the tests poll with waitUntil. Tests with a Kind column hold all three loaders to the same
 * rules.
 */
#include "core/errors.h"
#include "core/session/portal_controller.h"
#include "core/storage/preference_store.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_coordinator.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <condition_variable>
#include <mutex>

using ordered = nlohmann::ordered_json;

namespace {

// Selects the loader a data row exercises. The helpers below switch on it without a default label
// and let one case break to the return after the switch, so every path yields a value.
enum class Kind
{
    menu,
    capability,
    permission
};

} // namespace

// Needed so that QTest::addColumn and QFETCH can carry these enums in a QVariant. The macro must
// stand at global scope, which is why the unnamed namespace is closed before it and reopened after
// it.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ManagementBusinessDomain)

namespace {

// A route that answers its n-th request with the value "v<n>" in the kind's shape, and holds the
// first request until the test releases it, so a load can be kept in flight without timing.
class GatedRoute final
{
public:
    // The kind is fixed for the life of the route, because it decides the JSON shape that the
    // matching loader can parse.
    explicit GatedRoute(Kind kind)
        : m_kind(kind)
    {}

    // Blocks the calling thread while the first request is held, so it has to run on another
    // thread than the test, which is the one that calls release.
    ServiceReply answer()
    {
        int n = 0;
        {
            // The number is taken under the lock, so two requests arriving together cannot both be
            // the first.
            std::unique_lock lock(m_mutex);
            n = ++m_count;
            // Just request 1 waits; later ones pass even while the gate is closed. With the gate
            // shut, request 2 returns "v2" at once, and request 1 returns "v1" after release. That
            // is how a refresh can overtake the load it replaces.
            if (n == 1 && m_gated) {
                m_holding = true;
                // The wait gives up the mutex, so holding, release and further requests can go on.
                // The predicate is checked again on each wake-up, so a spurious one does not let
                // the reply out early.
                m_released.wait(lock, [this] { return !m_gated; });
            }
        }
        // From here on only the local n is used, so the reply is built without the lock.
        const std::string value = "v" + std::to_string(n);
        switch (m_kind) {
        case Kind::menu:
            // A menu reply is a list of objects, hence the extra brace level: [{"path":"v1"}].
            return ServiceBody::ok(ordered::array({{{"path", value}}}));
        case Kind::permission:
            // The value goes into "permissions" alone, so that loadedText and publishedText give
            // exactly "v1" for this kind too.
            return ServiceBody::ok({{"roles", ordered::array()}, {"permissions", ordered::array({value})}});
        case Kind::capability:
            break;
        }
        return ServiceBody::ok(ordered::array({value}));
    }

    // Has to be called before the first request arrives; once m_count has passed 1 no request is
    // held any more.
    void gateFirst()
    {
        std::lock_guard lock(m_mutex);
        m_gated = true;
    }

    // The first request has arrived and is being held.
    bool holding()
    {
        std::lock_guard lock(m_mutex);
        // Not cleared by release, so it stays true once the first request has been held.
        return m_holding;
    }

    // May be called again on an open gate: the TenantWorld destructor releases routes that the
    // test has already released.
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_gated = false;
        }
        // Notified after the lock is dropped, so the woken request does not run straight into a
        // mutex that is still taken.
        m_released.notify_all();
    }

private:
    Kind m_kind;
    std::mutex m_mutex;
    std::condition_variable m_released;
    // This and the two flags below are shared between request threads and the test thread and are
    // touched only under m_mutex.
    int m_count = 0;
    bool m_gated = false;
    bool m_holding = false;
};

// A signed-out world with the three coordinators started over a restored portal.
struct TenantWorld
{
    // Pass false to leave the portal unrestored, which keeps the coordinators from loading even
    // with a session. The coordinators are built here but not started, so each test chooses the
    // order of start and sign-in.
    explicit TenantWorld(bool restorePortal = true)
        : prefs(dir.filePath(QStringLiteral("prefs.ini")))
    {
        // The ordinary routes come first; gate later replaces single ones by registering the same
        // method and path again.
        routes = installTenantRoutes(f.service);
        portal = std::make_unique<PortalController>(PortalStorage(&prefs),
                                                    QList<AppPortal>{AppPortal::management});
        if (restorePortal) {
            awaitOutcome(portal->restore());
        }
        // The operation below captures this raw pointer. It stays valid because f, which holds the
        // client, outlives the coordinators that use the operation.
        ApiClient *client = f.client.get();
        const ApiGetOperation get = [client](QString path) { return client->get(std::move(path)); };
        menu = std::make_unique<DesktopMenuCoordinator>(&menuContext, portal.get(), f.registry, get);
        capabilities = std::make_unique<ManagementCapabilityCoordinator>(&capabilityContext, portal.get(),
                                                                         f.registry, get);
        permissions = std::make_unique<ManagementPermissionCoordinator>(&permissionContext, portal.get(),
                                                                        f.registry, get);
    }

    // A failed check returns from the test at once, possibly with a request still held, so every
    // gate is opened here; otherwise that request would wait for good. The coordinators then go
    // before the contexts and the portal they point to.
    ~TenantWorld()
    {
        for (const auto &route : gated) {
            route->release();
        }
        menu.reset();
        capabilities.reset();
        permissions.reset();
    }

    // Kept apart from construction so that tests can sign in before starting, or start before the
    // portal is restored.
    void startAll()
    {
        menu->start();
        capabilities->start();
        permissions->start();
    }

    // The base type is enough for status, scope, tenant and error. The loaded value differs in
    // type per kind and is read through publishedText.
    ScopeBoundContextBase &context(Kind kind)
    {
        switch (kind) {
        case Kind::menu:
            return menuContext;
        case Kind::capability:
            return capabilityContext;
        case Kind::permission:
            break;
        }
        return permissionContext;
    }

    // Gives access to what the coordinators share, such as dispose. Their ensureLoaded calls
    // return different types and go through loadedText.
    ScopeBoundLoaderBase &coordinator(Kind kind)
    {
        switch (kind) {
        case Kind::menu:
            return *menu;
        case Kind::capability:
            return *capabilities;
        case Kind::permission:
            break;
        }
        return *permissions;
    }

    // Replaces the kind's route (both capability routes) by a gated counting one.
    std::shared_ptr<GatedRoute> gate(Kind kind)
    {
        // Shared by the handler, the gated list and the caller, so it stays alive while a request
        // is still inside answer.
        auto route = std::make_shared<GatedRoute>(kind);
        // Closed before the handler is installed, so the first request cannot slip through an open
        // gate.
        route->gateFirst();
        gated.push_back(route);
        const auto handler = [route](const ServiceRequest &) { return route->answer(); };
        // Both capability paths share one counter. A load from the factory path followed by one
        // from the av path therefore gives "v1" and then "v2", as it does for the kinds with a
        // single path.
        if (kind == Kind::capability) {
            f.service.on("GET", "/erp/tenant/features", handler);
            f.service.on("GET", "/av/tenant/features", handler);
        } else {
            f.service.on("GET", kind == Kind::menu ? "/system/menu/getRouters" : "/system/user/getInfo",
                         handler);
        }
        return route;
    }

    // Starts every coordinator and signs in; true once all three contexts are ready.
    bool startReady()
    {
        // Started before the sign-in, so that the coordinators are already following the session
        // when it appears.
        startAll();
        return f.signIn() && waitUntil([this] { return allReady(); });
    }

    // Gates the kind's route, starts, signs in and asks once; true once that first request is held.
    bool startHeld(Kind kind, std::shared_ptr<GatedRoute> &route, std::shared_ptr<Outcome<QString>> &early);

    bool allReady()
    {
        return menuContext.status() == ScopeLoadStatus::ready &&
               capabilityContext.status() == ScopeLoadStatus::ready &&
               permissionContext.status() == ScopeLoadStatus::ready;
    }

    // Must stay the first member. Members are destroyed in reverse order, so the service, client
    // and registry outlive everything declared below.
    ApiFixture f;
    std::shared_ptr<TenantRoutesState> routes;
    // Declared before prefs, because the constructor builds the path of the preference file from
    // it and members are initialised in declaration order.
    QTemporaryDir dir;
    PreferenceStore prefs;
    std::unique_ptr<PortalController> portal;
    // The contexts stand before the coordinators, which keep pointers to them.
    DesktopMenuContext menuContext;
    CapabilityContext capabilityContext;
    ManagementPermissionContext permissionContext;
    std::unique_ptr<DesktopMenuCoordinator> menu;
    std::unique_ptr<ManagementCapabilityCoordinator> capabilities;
    std::unique_ptr<ManagementPermissionCoordinator> permissions;
    // Lets the destructor reach each gate, even when the test has returned before its own release.
    std::vector<std::shared_ptr<GatedRoute>> gated;
};

// The domain matters for capabilities alone: with av they come from "/av/tenant/features", while
// the menu and permission paths are the same for both domains.
std::string routeOf(Kind kind, ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
{
    switch (kind) {
    case Kind::menu:
        return "/system/menu/getRouters";
    case Kind::permission:
        return "/system/user/getInfo";
    case Kind::capability:
        break;
    }
    return domain == ManagementBusinessDomain::av ? "/av/tenant/features" : "/erp/tenant/features";
}

// The loaded value as one text: codes, permissions or top-level paths joined by ",".
QCoro::Task<QString> loadedText(TenantWorld *world, Kind kind, bool force)
{
    // The coroutine keeps just the pointer, so the world must outlive the load. A failed or
    // cancelled load throws out of the co_await below, and the exception ends up as the error of
    // the recorded outcome.
    switch (kind) {
    case Kind::menu: {
        const QList<DesktopMenuRoute> routes = co_await world->menu->ensureLoaded(force);
        QStringList paths;
        // Children are left out, so a nested tree still gives one short line to compare.
        for (const DesktopMenuRoute &route : routes) {
            paths.append(route.path());
        }
        co_return paths.join(QLatin1Char(','));
    }
    case Kind::capability: {
        const ErpCapabilitySet set = co_await world->capabilities->ensureLoaded(force);
        co_return set.codes().values().join(QLatin1Char(','));
    }
    case Kind::permission:
        break;
    }
    const OrderedTextSet set = co_await world->permissions->ensureLoaded(force);
    co_return set.values().join(QLatin1Char(','));
}

// Starts a load and records its outcome; the caller waits for `done`.
std::shared_ptr<Outcome<QString>> begin(TenantWorld &world, Kind kind, bool force = false)
{
    // Shared between the caller and recordOutcome, because the load can finish long after this
    // function has returned.
    auto outcome = std::make_shared<Outcome<QString>>();
    // When the data is already held, the chain runs through without suspending and done is true on
    // return. The sign-in test relies on this.
    recordOutcome(loadedText(&world, kind, force), outcome);
    return outcome;
}

// The published value of a ready context, in the same form as loadedText.
QString publishedText(TenantWorld &world, Kind kind)
{
    switch (kind) {
    case Kind::menu: {
        if (!world.menuContext.snapshot()) {
            return QStringLiteral("<none>");
        }
        QStringList paths;
        for (const DesktopMenuRoute &route : world.menuContext.snapshot()->routes()) {
            paths.append(route.path());
        }
        return paths.join(QLatin1Char(','));
    }
    case Kind::capability:
        return world.capabilityContext.snapshot()
                   ? world.capabilityContext.snapshot()->codes().values().join(',')
                   : QStringLiteral("<none>");
    case Kind::permission:
        break;
    }
    return world.permissionContext.snapshot()
               ? world.permissionContext.snapshot()->permissions().values().join(',')
               : QStringLiteral("<none>");
}

// The failure text expected by callers whose load was replaced by a forced one. It differs per
// kind, so a mix-up between coordinators would show.
QString cancelledName(Kind kind)
{
    switch (kind) {
    case Kind::menu:
        return QStringLiteral("DesktopMenuLoadCancelled");
    case Kind::capability:
        return QStringLiteral("CapabilityLoadCancelled");
    case Kind::permission:
        break;
    }
    return QStringLiteral("ManagementPermissionLoadCancelled");
}

// Defined down here because it calls begin, which in turn needs the complete TenantWorld.
bool TenantWorld::startHeld(Kind kind, std::shared_ptr<GatedRoute> &route,
                            std::shared_ptr<Outcome<QString>> &early)
{
    // The gate has to be in place before the sign-in, since the sign-in itself starts the load.
    route = gate(kind);
    startAll();
    if (!f.signIn()) {
        return false;
    }
    // Joins the load already started by the sign-in instead of sending a second request, so early
    // later shows what happens to a waiting caller.
    early = begin(*this, kind);
    return waitUntil([&route] { return route->holding(); });
}

// Every status a context publishes from its construction on, in order.
class StatusLog final
{
public:
    // The status is read inside the signal, so the list holds what was visible at each
    // notification. The status at construction is not recorded: a log made during a load starts
    // with whatever comes next.
    explicit StatusLog(ScopeBoundContextBase &context)
    {
        QObject::connect(&context, &ChangeNotifier::changed, &m_receiver,
                         [this, &context] { m_statuses.append(context.status()); });
    }
    // The connected lambda captures this, so a copied or moved log would leave it pointing at the
    // wrong object.
    Q_DISABLE_COPY_MOVE(StatusLog)

    const QList<ScopeLoadStatus> &statuses() const { return m_statuses; }

private:
    // Context object of the connection: when it is destroyed the connection ends, so the lambda
    // cannot write into a dead log. Tests declare the log after the world, so it goes before the
    // contexts do.
    QObject m_receiver;
    QList<ScopeLoadStatus> m_statuses;
};

// The column name must match the variable in QFETCH(Kind, kind), because Qt Test looks the value
// up by that name.
void addKindRows()
{
    QTest::addColumn<Kind>("kind");
    QTest::newRow("menu") << Kind::menu;
    QTest::newRow("capability") << Kind::capability;
    QTest::newRow("permission") << Kind::permission;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls the matching _data slot
// first to get the rows. The order matters for the holders, which are global: the holder test
// empties its own before emptyHoldersName runs.
class TestTenantLoading final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSessionLoadsNothing_data();
    void noSessionLoadsNothing();
    void notStartedRefuses_data();
    void notStartedRefuses();
    void waitsForPortalRestore();
    void signInLoadsOncePerCoordinator_data();
    void signInLoadsOncePerCoordinator();
    void concurrentCallersShareOneRequest_data();
    void concurrentCallersShareOneRequest();
    void refreshDuringLoadCancelsFirstCallers_data();
    void refreshDuringLoadCancelsFirstCallers();
    void scopeChangeDropsRunningLoad_data();
    void scopeChangeDropsRunningLoad();
    void failureIsNeverRetriedOnItsOwn_data();
    void failureIsNeverRetriedOnItsOwn();
    void signOutResetsOnce_data();
    void signOutResetsOnce();
    void disposeStopsFollowing_data();
    void disposeStopsFollowing();
    void holderDisposesTheReplacedCoordinator();
    void emptyHoldersName_data();
    void emptyHoldersName();
};

// Runs once before the first test and points QStandardPaths at test locations, so the user's real
// settings and data are left alone.
void TestTenantLoading::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

// Also supplies the rows of notStartedRefuses, so a changed message affects both tests.
void TestTenantLoading::noSessionLoadsNothing_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("menu") << Kind::menu << "Management menu scope is not active.";
    QTest::newRow("capability") << Kind::capability << "Management capability scope is not active.";
    QTest::newRow("permission") << Kind::permission << "Management permission scope is not active.";
}

void TestTenantLoading::noSessionLoadsNothing()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    // Starting without a session must not load anything; the coordinators merely begin to follow
    // the session.
    world.startAll();
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::uninitialized);
    const auto loaded = begin(world, kind);
    // Forcing does not get round the missing scope: it is refused with the same message as the
    // ordinary call.
    const auto refreshed = begin(world, kind, true);
    QVERIFY(waitUntil([&] { return loaded->done && refreshed->done; }));
    QTEST(failureMessage(loaded->error), "message");
    QTEST(failureMessage(refreshed->error), "message");
    // A refusal is reported to the caller only. The context stays uninitialized and does not turn
    // to failed, and the zero below shows that nothing was sent.
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::uninitialized);
    QCOMPARE(world.f.service.requestCount(), std::size_t(0));
}

void TestTenantLoading::notStartedRefuses_data()
{
    noSessionLoadsNothing_data();
}

void TestTenantLoading::notStartedRefuses()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    // A session exists here, but without start the coordinator has not taken up its scope, so the
    // outcome equals that of having no session.
    QVERIFY(world.f.signIn());
    const auto loaded = begin(world, kind);
    QVERIFY(waitUntil([&] { return loaded->done; }));
    QTEST(failureMessage(loaded->error), "message");
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::uninitialized);
    QCOMPARE(world.f.service.requestCount(), std::size_t(0));
}

void TestTenantLoading::waitsForPortalRestore()
{
    // The portal is left unrestored, so a session alone is not enough to begin loading.
    TenantWorld world(false);
    world.startAll();
    QVERIFY(world.f.signIn());
    QCOMPARE(world.capabilityContext.status(), ScopeLoadStatus::uninitialized);
    QVERIFY(!awaitOutcome(world.portal->restore()).error);
    // Read without waiting: by the time restore has finished, its notification must already have
    // moved the coordinator to loading.
    QCOMPARE(world.capabilityContext.status(), ScopeLoadStatus::loading);
    QVERIFY(waitUntil([&] { return world.allReady(); }));
}

void TestTenantLoading::signInLoadsOncePerCoordinator_data()
{
    QTest::addColumn<ManagementBusinessDomain>("domain");
    QTest::addColumn<QString>("codes");
    // The texts are what the ordinary routes serve for each domain, in reply order. Both begin
    // with project_payment, so it is the rest that tells the domains apart.
    QTest::newRow("factory")
        << ManagementBusinessDomain::factory
        << "project_payment,admin_payment,material_issue,inventory_ledger,project_cost_entry";
    QTest::newRow("av") << ManagementBusinessDomain::av
                        << "project_payment,performance_bonus,worker_attendance";
}

void TestTenantLoading::signInLoadsOncePerCoordinator()
{
    QFETCH(ManagementBusinessDomain, domain);
    TenantWorld world;
    world.startAll();
    // Created before the sign-in to catch the whole sequence. A second load would show up as
    // another loading and ready pair.
    const StatusLog log(world.capabilityContext);
    QVERIFY(world.f.signIn(QStringLiteral("access-1"), domain));
    QVERIFY(waitUntil([&] { return world.allReady(); }));

    QCOMPARE(log.statuses(), (QList<ScopeLoadStatus>{ScopeLoadStatus::loading, ScopeLoadStatus::ready}));
    // The path of the domain that is not signed in; it must stay at zero requests.
    const std::string other =
        domain == ManagementBusinessDomain::av ? "/erp/tenant/features" : "/av/tenant/features";
    QCOMPARE(world.f.service.requestCount("GET", routeOf(Kind::capability, domain)), std::size_t(1));
    QCOMPARE(world.f.service.requestCount("GET", other), std::size_t(0));
    QCOMPARE(world.f.service.requestCount("GET", "/system/user/getInfo"), std::size_t(1));
    QCOMPARE(world.f.service.requestCount("GET", "/system/menu/getRouters"), std::size_t(1));
    // Covers the requests of all three coordinators: each has to carry the token of the current
    // session.
    for (const ServiceRequest &request : world.f.service.requests()) {
        QCOMPARE(request.header("Authorization").value_or(""), std::string("Bearer access-1"));
    }

    QTEST(publishedText(world, Kind::capability), "codes");
    QCOMPARE(publishedText(world, Kind::permission), QStringLiteral("*:*:*"));
    QCOMPARE(publishedText(world, Kind::menu), QStringLiteral("/project,/system,https://help.example.com"));
    // The context publishes the scope, tenant and portal along with the data, so readers can tell
    // whose data they hold.
    QCOMPARE(world.capabilityContext.scope(), world.f.scope());
    QCOMPARE(world.capabilityContext.tenantId(), std::optional<QString>(QStringLiteral("000001")));
    QCOMPARE(world.capabilityContext.portal(), std::optional<AppPortal>(AppPortal::management));

    // Held data comes back without a request.
    const auto held = begin(world, Kind::capability);
    // Checked without waitUntil: the call has to finish before control goes back to the event
    // loop.
    QVERIFY(held->done);
    QTEST(held->value.value_or(QString()), "codes");
    QCOMPARE(world.f.service.requestCount("GET", routeOf(Kind::capability, domain)), std::size_t(1));
}

void TestTenantLoading::concurrentCallersShareOneRequest_data()
{
    addKindRows();
}

void TestTenantLoading::concurrentCallersShareOneRequest()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    auto route = world.gate(kind);
    world.startAll();
    QVERIFY(world.f.signIn());
    // The sign-in alone has started the load, so both callers below join a load that is already
    // running.
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::loading);
    const auto first = begin(world, kind);
    const auto second = begin(world, kind);
    // Makes sure the request has reached the service while both callers are still pending, so they
    // really share one in flight.
    QVERIFY(waitUntil([&] { return route->holding(); }));
    route->release();
    QVERIFY(waitUntil([&] { return first->done && second->done; }));
    // A caller with a request of its own would get "v2", because only the first request is
    // numbered 1. Equal values therefore prove the sharing, and the request count confirms it.
    QCOMPARE(first->value.value_or(QStringLiteral("<failed>")), QStringLiteral("v1"));
    QCOMPARE(second->value.value_or(QStringLiteral("<failed>")), QStringLiteral("v1"));
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind)), std::size_t(1));
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::ready);
}

void TestTenantLoading::refreshDuringLoadCancelsFirstCallers_data()
{
    addKindRows();
}

void TestTenantLoading::refreshDuringLoadCancelsFirstCallers()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    std::shared_ptr<GatedRoute> route;
    std::shared_ptr<Outcome<QString>> early;
    QVERIFY(world.startHeld(kind, route, early));
    // The status is already loading here, so the loading entry expected further down comes from
    // the refresh and not from the sign-in.
    const StatusLog log(world.context(kind));
    const auto refreshed = begin(world, kind, true);
    // The refresh finishes while the first request is still held, which puts v2 in the context
    // before v1 exists as a reply.
    QVERIFY(waitUntil([&] { return refreshed->done; }));
    QCOMPARE(refreshed->value.value_or(failureMessage(refreshed->error)), QStringLiteral("v2"));
    QCOMPARE(publishedText(world, kind), QStringLiteral("v2"));

    // The first load answers last; its callers learn it was cancelled and the context keeps v2.
    route->release();
    QVERIFY(waitUntil([&] { return early->done; }));
    QCOMPARE(failureMessage(early->error), cancelledName(kind));
    QCOMPARE(publishedText(world, kind), QStringLiteral("v2"));
    // Two entries, although two replies arrived: the late v1 causes no notification.
    QCOMPARE(log.statuses(), (QList<ScopeLoadStatus>{ScopeLoadStatus::loading, ScopeLoadStatus::ready}));
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind)), std::size_t(2));
}

void TestTenantLoading::scopeChangeDropsRunningLoad_data()
{
    addKindRows();
}

void TestTenantLoading::scopeChangeDropsRunningLoad()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    std::shared_ptr<GatedRoute> route;
    std::shared_ptr<Outcome<QString>> early;
    QVERIFY(world.startHeld(kind, route, early));
    const StatusLog log(world.context(kind));
    // Token, domain and user all change, so this is a new scope and not a renewed session.
    QVERIFY(world.f.signIn(QStringLiteral("access-2"), ManagementBusinessDomain::av, QStringLiteral("u2")));
    QVERIFY(waitUntil([&] { return world.context(kind).status() == ScopeLoadStatus::ready; }));
    // The first request is still held, so the new load is number 2 for every kind, including
    // capability, where it goes to the other path.
    QCOMPARE(publishedText(world, kind), QStringLiteral("v2"));
    QCOMPARE(world.context(kind).scope(), world.f.scope());
    QCOMPARE(world.context(kind).scope()->businessDomain(), ManagementBusinessDomain::av);

    route->release();
    QVERIFY(waitUntil([&] { return early->done; }));
    // The request of the old scope is refused on its way back, or its result dropped.
    QVERIFY(early->error);
    QCOMPARE(publishedText(world, kind), QStringLiteral("v2"));
    // Unlike a refresh, a scope change passes through uninitialized first: the old state is
    // cleared before the new scope starts to load.
    QCOMPARE(log.statuses(), (QList<ScopeLoadStatus>{ScopeLoadStatus::uninitialized, ScopeLoadStatus::loading,
                                                     ScopeLoadStatus::ready}));
    // For capability the held request went to the factory path, so the av path sees 1. The other
    // kinds use one path for both scopes and see 2.
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind, ManagementBusinessDomain::av)),
             std::size_t(kind == Kind::capability ? 1 : 2));
}

void TestTenantLoading::failureIsNeverRetriedOnItsOwn_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("menu") << Kind::menu << "获取菜单失败，请重试";
    QTest::newRow("capability") << Kind::capability << "获取租户能力失败";
    QTest::newRow("permission") << Kind::permission << "获取管理端权限失败";
}

void TestTenantLoading::failureIsNeverRetriedOnItsOwn()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    // Set before the sign-in so that it hits the automatic load. The message is empty, so the
    // loader's own text has to appear. The fault is spent on that request, since the forced load
    // at the end succeeds without removing it.
    world.f.service.fault("GET", routeOf(kind), Fault::envelopeCode(500, ""));
    world.startAll();
    QVERIFY(world.f.signIn());
    QVERIFY(waitUntil([&] { return world.context(kind).status() == ScopeLoadStatus::failed; }));
    QTEST(failureMessage(world.context(kind).error()), "message");

    // An ordinary call after a failure gets the stored failure back; the request count further
    // down stays at 1.
    const auto again = begin(world, kind);
    QVERIFY(waitUntil([&] { return again->done; }));
    QTEST(failureMessage(again->error), "message");

    // A token refresh keeps the scope: no reload.
    SessionSnapshot renewed = *world.f.registry->sessionFor(SessionRealm::management);
    // Only the token changes; tenant, user and domain are kept. The current revision is passed
    // along, so the save counts as unchanged and returns true.
    renewed.accessToken = QStringLiteral("access-renewed");
    const auto saved = awaitOutcome(
        world.f.registry->saveIfUnchanged(renewed, world.f.registry->revisionFor(SessionRealm::management)));
    QCOMPARE(saved.value, std::optional<bool>(true));
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::failed);
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind)), std::size_t(1));

    // Forcing is the way out of the failed state and costs exactly one further request.
    const auto refreshed = begin(world, kind, true);
    QVERIFY(waitUntil([&] { return refreshed->done; }));
    QVERIFY2(refreshed->value, qPrintable(failureMessage(refreshed->error)));
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::ready);
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind)), std::size_t(2));
}

void TestTenantLoading::signOutResetsOnce_data()
{
    addKindRows();
}

void TestTenantLoading::signOutResetsOnce()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    QVERIFY(world.startReady());
    // Created after everything is ready, so it holds nothing but the effect of the sign-out.
    const StatusLog log(world.context(kind));
    QVERIFY(world.f.signOut());
    QCOMPARE(log.statuses(), QList<ScopeLoadStatus>{ScopeLoadStatus::uninitialized});
    ScopeBoundContextBase &context = world.context(kind);
    QVERIFY(!context.scope() && !context.tenantId() && !context.error());
    // With nothing left to clear, a second sign-out must not notify again, and the log keeps its
    // single entry.
    QVERIFY(world.f.signOut());
    QCOMPARE(log.statuses().size(), 1);
}

void TestTenantLoading::disposeStopsFollowing_data()
{
    addKindRows();
}

void TestTenantLoading::disposeStopsFollowing()
{
    QFETCH(Kind, kind);
    TenantWorld world;
    QVERIFY(world.startReady());
    const StatusLog log(world.context(kind));
    world.coordinator(kind).dispose();
    // The second call must have no effect: the log shows one reset, not two.
    world.coordinator(kind).dispose();
    QCOMPARE(log.statuses(), QList<ScopeLoadStatus>{ScopeLoadStatus::uninitialized});

    // Drops the three requests made while getting ready, so the counts below belong to the new
    // sign-in alone.
    world.f.service.clearRequests();
    QVERIFY(world.f.signIn(QStringLiteral("access-2")));
    // The two coordinators that were not disposed load again for the new session; the disposed one
    // must add nothing.
    QVERIFY(waitUntil([&] { return world.f.service.requestCount() == 2; }));
    QCOMPARE(world.f.service.requestCount("GET", routeOf(kind)), std::size_t(0));
    QCOMPARE(world.context(kind).status(), ScopeLoadStatus::uninitialized);
}

void TestTenantLoading::holderDisposesTheReplacedCoordinator()
{
    TenantWorld world;
    ApiClient *client = world.f.client.get();
    const ApiGetOperation get = [client](QString path) { return client->get(std::move(path)); };
    // A plain new, because the holder takes ownership. The QPointer turns null when the object is
    // destroyed, which is how the test sees the disposal. The world's own capability coordinator
    // is never started here, so it does not compete for the context.
    QPointer<ManagementCapabilityCoordinator> first = new ManagementCapabilityCoordinator(
        &world.capabilityContext, world.portal.get(), world.f.registry, get);
    ManagementCapabilityCoordinatorHolder::registerInstance(first);
    first->start();
    QVERIFY(world.f.signIn());
    QVERIFY(waitUntil([&] { return world.capabilityContext.status() == ScopeLoadStatus::ready; }));

    auto *second = new ManagementCapabilityCoordinator(&world.capabilityContext, world.portal.get(),
                                                       world.f.registry, get);
    // Registering the second one destroys the first, and with it the context goes back to
    // uninitialized although the session is still there.
    ManagementCapabilityCoordinatorHolder::registerInstance(second);
    QVERIFY(!first);
    QCOMPARE(world.capabilityContext.status(), ScopeLoadStatus::uninitialized);
    QCOMPARE(&ManagementCapabilityCoordinatorHolder::instance(), second);
    // The session already exists, so start has to load from the current scope without waiting for
    // a session change.
    second->start();
    QVERIFY(waitUntil([&] { return world.capabilityContext.status() == ScopeLoadStatus::ready; }));
    // The holder is global and would outlive the world, whose context and portal the coordinator
    // points to. It also has to be empty again for emptyHoldersName.
    ManagementCapabilityCoordinatorHolder::release();
}

// The number picks the case in the switch of the test, so rows and cases have to be changed
// together; 5 is served by the default label.
void TestTenantLoading::emptyHoldersName_data()
{
    QTest::addColumn<int>("holder");
    QTest::addColumn<QString>("message");
    QTest::newRow("capability context") << 0 << "CapabilityContext has not been initialized.";
    QTest::newRow("permission context") << 1 << "ManagementPermissionContext has not been initialized.";
    QTest::newRow("menu context") << 2 << "DesktopMenuContext has not been initialized.";
    QTest::newRow("menu coordinator") << 3 << "DesktopMenuCoordinator has not been initialized.";
    QTest::newRow("capability coordinator")
        << 4 << "ManagementCapabilityCoordinator has not been initialized.";
    QTest::newRow("permission coordinator")
        << 5 << "ManagementPermissionCoordinator has not been initialized.";
}

// Relies on no holder being filled. The contexts of a TenantWorld are plain members and are not
// registered, so earlier tests do not disturb this one.
void TestTenantLoading::emptyHoldersName()
{
    QFETCH(int, holder);
    try {
        switch (holder) {
        case 0:
            CapabilityContextHolder::instance();
            break;
        case 1:
            ManagementPermissionContextHolder::instance();
            break;
        case 2:
            DesktopMenuContextHolder::instance();
            break;
        case 3:
            DesktopMenuCoordinatorHolder::instance();
            break;
        case 4:
            ManagementCapabilityCoordinatorHolder::instance();
            break;
        default:
            ManagementPermissionCoordinatorHolder::instance();
            break;
        }
        // Reached only when instance returned instead of throwing. The catch takes StateError
        // alone, so another exception type also fails the test.
        QFAIL("expected a failure");
    } catch (const StateError &e) {
        QTEST(e.message(), "message");
    }
}

// The moc output is included below because the Q_OBJECT class is declared in this source file and
// not in a header.
APP_TEST_MAIN(TestTenantLoading)
#include "test_tenant_loading.moc"
