/*
 * Checks the static holders that own one shared instance per type, and the holder of the runtime
 * context. Holder contents outlive a case, so the order of the slots matters: emptyHolderFails
 * needs a registry holder nobody has filled, registerReplacesAndDisposes leaves a registry behind,
 * and releaseAllEmptiesHolders clears it.
 */
#include "core/change_notifier.h"
#include "core/holders.h"
#include "core/runtime_context.h"
#include "core/session/session_registry.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Counts disposals in an int owned by the case, so the count can be read after the probe is
// deleted. That int must outlive the probe.
class Probe final : public ChangeNotifier
{
public:
    explicit Probe(int *disposals)
        : m_disposals(disposals)
    {}
    void dispose() override
    {
        ++*m_disposals;
        ChangeNotifier::dispose();
    }

private:
    int *m_disposals;
};

struct ProbeHolder : Holder<ProbeHolder, Probe>
{
    static QString typeName() { return QStringLiteral("Probe"); }
};

} // namespace

class TestHolders final : public QObject
{
    Q_OBJECT

private slots:
    void emptyHolderFails();
    void registerReplacesAndDisposes();
    void releaseAllEmptiesHolders();
    void runtimeContext();
};

void TestHolders::emptyHolderFails()
{
    try {
        SessionRegistryHolder::instance();
        // Reached only if instance() does not throw; QFAIL then records the failure and leaves the
        // function.
        QFAIL("expected a failure");
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("SessionRegistry has not been initialized."));
    }
    QVERIFY(!SessionRegistryHolder::tryInstance());
}

void TestHolders::registerReplacesAndDisposes()
{
    int firstDisposals = 0;
    int secondDisposals = 0;
    auto *first = new Probe(&firstDisposals);
    QPointer<Probe> firstAlive(first);
    ProbeHolder::registerInstance(first);
    // Registering the held object again must not dispose it, or the holder would keep a dead
    // pointer.
    ProbeHolder::registerInstance(first);
    QCOMPARE(firstDisposals, 0);
    QCOMPARE(&ProbeHolder::instance(), first);

    auto *second = new Probe(&secondDisposals);
    ProbeHolder::registerInstance(second);
    QCOMPARE(firstDisposals, 1);
    // Replacing goes beyond dispose: the old object is already destroyed when registerInstance
    // returns.
    QVERIFY(firstAlive.isNull());
    QCOMPARE(&ProbeHolder::instance(), second);
    QCOMPARE(secondDisposals, 0);
    ProbeHolder::release();
    QCOMPARE(secondDisposals, 1);

    // A replaced registry is disposed: it no longer reports a current session.
    auto *registry = new SessionRegistry(std::make_shared<MemorySessionStorageFixture>()->storage);
    QPointer<SessionRegistry> registryAlive(registry);
    SessionRegistryHolder::registerInstance(registry);
    SessionRegistryHolder::registerInstance(
        new SessionRegistry(std::make_shared<MemorySessionStorageFixture>()->storage));
    QVERIFY(registryAlive.isNull());
}

void TestHolders::releaseAllEmptiesHolders()
{
    int disposals = 0;
    ProbeHolder::registerInstance(new Probe(&disposals));
    SessionRegistryHolder::registerInstance(
        new SessionRegistry(std::make_shared<MemorySessionStorageFixture>()->storage));
    // One call empties holders of different types, and the probe is disposed exactly once.
    Holders::releaseAll();
    QCOMPARE(disposals, 1);
    QVERIFY(!ProbeHolder::tryInstance());
    QVERIFY(!SessionRegistryHolder::tryInstance());
}

void TestHolders::runtimeContext()
{
    QCOMPARE(RuntimeContextHolder::current(), RuntimeContext::fromEnv());
    QCOMPARE(RuntimeContextHolder::current().device.deviceType, QStringLiteral("app"));
    QCOMPARE(RuntimeContextHolder::current().device.clientId.size(), 32);
    QVERIFY(RuntimeContextHolder::current().tenant.tenantId.isEmpty());
    // copyWith builds on the current context, so adding the token leaves the device as it was.
    RuntimeContextHolder::set(RuntimeContextHolder::current().copyWith(AuthContext{QStringLiteral("token")}));
    QCOMPARE(RuntimeContextHolder::current().auth->accessToken, QStringLiteral("token"));
    QCOMPARE(RuntimeContextHolder::current().device, RuntimeContext::fromEnv().device);
    // Drops the token again, returning to the context taken from the environment.
    RuntimeContextHolder::reset();
    QCOMPARE(RuntimeContextHolder::current(), RuntimeContext::fromEnv());
}

APP_TEST_GUILESS_MAIN(TestHolders)
#include "test_holders.moc"
