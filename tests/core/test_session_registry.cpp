/*
 * Tests the SessionRegistry, which holds sessions by realm in memory over a secure store. The
 * tests follow two counters: the generation, which moves with sign-in and sign-out, and the
 * revision, which also moves when a token refresh is saved. A save raises its counters at once,
 * queues the write, and changes the session in memory only after that write succeeds. Most checks
 * therefore look at the counters, the domain scope and the two change signals before and after
 * awaiting the task.
 */
#include "core/errors.h"
#include "core/session/session_registry.h"

#include "support/memory_secure_store.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Tenant, client and refresh token are fixed, so two results with the same subject and domain have
// the same login identity and can differ only in access token.
SessionSnapshot management(const QString &subject, const QString &token = QStringLiteral("access"),
                           ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
{
    SessionSnapshot s;
    s.realm = SessionRealm::management;
    s.accessToken = token;
    s.refreshToken = QStringLiteral("refresh");
    s.clientId = QStringLiteral("client");
    s.subjectId = subject;
    s.tenantId = QStringLiteral("000001");
    s.businessDomain = domain;
    return s;
}

// Has no tenant or business domain, which a worker session can do without.
SessionSnapshot worker()
{
    SessionSnapshot s;
    s.realm = SessionRealm::worker;
    s.accessToken = QStringLiteral("worker-token");
    s.subjectId = QStringLiteral("w1");
    return s;
}

struct RegistryFixture
{
    MemorySessionStorageFixture storage;
    SessionRegistry registry{storage.storage};
    // One spy hears the registry's general changes, the other its identity changes. Both are
    // attached before a test acts, so a restore's own notice is counted too.
    QSignalSpy registryChanges{&registry, &ChangeNotifier::changed};
    QSignalSpy identityChanges{registry.identityNotifier(), &ChangeNotifier::changed};

    void restore()
    {
        const auto outcome = awaitOutcome(registry.restoreAll());
        QVERIFY(outcome.done && !outcome.error);
    }
    // Writes the entry straight into the store, past the registry: no counter moves and no signal
    // is sent. It must come before restore to have an effect.
    void store(const SessionSnapshot &s)
    {
        storage.store->entries.insert(storage.storage->keyFor(s.realm),
                                      QString::fromStdString(s.toJson().dump()));
    }
};

} // namespace

class TestSessionRegistry final : public QObject
{
    Q_OBJECT

private slots:
    void newRegistry();
    void restoreEmptyStorage();
    void restoreStoredSessions();
    void restoreFailureChangesNothing();
    void restoreCopiesDiscardedFlag();
    void scopesAreEqualValuesButNewObjects();
    void saveNotifiesIdentityFirstAndCommitsLater();
    void secondSaveWaitsForFirstWrite();
    void saveThenClear();
    void saveRefusesBrokenInvariant();
    void failedSaveLeavesNoScope();
    void saveIfUnchanged();
    void saveIfUnchangedFailedWriteKeepsSession();
    void clearIfUnchanged();
    void failedDeleteStillSignsOut();
    void disposeStopsEverything();
    void workerSessionGivesNoScope();
};

void TestSessionRegistry::newRegistry()
{
    RegistryFixture f;
    QCOMPARE(f.registry.generationFor(SessionRealm::management), 0);
    QCOMPARE(f.registry.revisionFor(SessionRealm::management), 0);
    // No revision at all, as opposed to 0, until a restore has finished.
    QVERIFY(!f.registry.sessionRevisionFor(SessionRealm::management));
    QVERIFY(!f.registry.managementDomainScope());
    QVERIFY(!f.registry.isRestored());
}

void TestSessionRegistry::restoreEmptyStorage()
{
    RegistryFixture f;
    f.restore();
    for (SessionRealm realm : kAllRealms) {
        // A restore moves both counters from 0 to 1 in every realm, even where nothing was stored.
        QCOMPARE(f.registry.generationFor(realm), 1);
        QCOMPARE(f.registry.revisionFor(realm), 1);
        // Set although there is no session: finding nothing is also a restored state.
        QCOMPARE(f.registry.sessionRevisionFor(realm), std::optional<qint64>(1));
        QVERIFY(!f.registry.sessionFor(realm));
    }
    QVERIFY(!f.registry.managementDomainScope());
    QVERIFY(f.registry.isRestored());
    // One notice covers all realms, and a restore does not count as a change of identity.
    QCOMPARE(f.registryChanges.count(), 1);
    QCOMPARE(f.identityChanges.count(), 0);
}

void TestSessionRegistry::restoreStoredSessions()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1"), QStringLiteral("a"), ManagementBusinessDomain::av));
    f.store(worker());
    f.restore();
    const auto scope = f.registry.managementDomainScope();
    QVERIFY(scope);
    QCOMPARE(scope->generation(), 1);
    QCOMPARE(scope->subjectId(), std::optional<QString>(QStringLiteral("u1")));
    QCOMPARE(scope->tenantId(), std::optional<QString>(QStringLiteral("000001")));
    QCOMPARE(scope->businessDomain(), ManagementBusinessDomain::av);
    QCOMPARE(scope->registry(), &f.registry);
    QVERIFY(f.registry.hasSession(SessionRealm::worker));
    // The second argument is a generation. The restore made it 1, so 2 does not match.
    QVERIFY(f.registry.isCurrentSession(SessionRealm::management, 1));
    QVERIFY(!f.registry.isCurrentSession(SessionRealm::management, 2));
}

void TestSessionRegistry::restoreFailureChangesNothing()
{
    RegistryFixture f;
    // A failed read must leave the registry as if restore had not been called: not restored,
    // counters at 0, no notice.
    f.storage.store->failReads = true;
    const auto outcome = awaitOutcome(f.registry.restoreAll());
    QVERIFY(outcome.error);
    QVERIFY(!f.registry.isRestored());
    QCOMPARE(f.registry.generationFor(SessionRealm::management), 0);
    QCOMPARE(f.registryChanges.count(), 0);
}

void TestSessionRegistry::restoreCopiesDiscardedFlag()
{
    RegistryFixture f;
    // Valid JSON but no object, so it cannot be a session. The restore still succeeds and only
    // reports that the entry was dropped.
    f.storage.store->entries.insert(f.storage.managementKey(), QStringLiteral("[]"));
    f.restore();
    QVERIFY(f.registry.managementEntryDiscarded());
    // A committed management sign-in clears it.
    QVERIFY(!awaitOutcome(f.registry.save(management(QStringLiteral("u1")))).error);
    QVERIFY(!f.registry.managementEntryDiscarded());
}

void TestSessionRegistry::scopesAreEqualValuesButNewObjects()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    const auto a = f.registry.managementDomainScope();
    const auto b = f.registry.managementDomainScope();
    QVERIFY(a && b);
    QVERIFY(*a == *b);
    // Different addresses show that the equality above comes from the values and not from one
    // shared object.
    QVERIFY(&*a != &*b);
    // Equal scopes must hash alike, or a QHash keyed by scope would miss them.
    QCOMPARE(qHash(*a), qHash(*b));

    // Same values from another registry are not equal: the registry compares by identity.
    RegistryFixture other;
    other.store(management(QStringLiteral("u1")));
    other.restore();
    QVERIFY(!(*other.registry.managementDomainScope() == *a));
}

void TestSessionRegistry::saveNotifiesIdentityFirstAndCommitsLater()
{
    RegistryFixture f;
    f.restore();
    // Drops the restore's notice, so the counts below belong to the save alone.
    f.registryChanges.clear();
    auto task = f.registry.save(management(QStringLiteral("u1")));
    // Identity listeners hear of it before the call returns; the scope waits for the commit.
    QCOMPARE(f.identityChanges.count(), 1);
    QVERIFY(!f.registry.managementDomainScope());
    QCOMPARE(f.registryChanges.count(), 0);
    // Both counters go from 1 to 2 inside the call, before the write has begun.
    QCOMPARE(f.registry.generationFor(SessionRealm::management), 2);
    QCOMPARE(f.registry.revisionFor(SessionRealm::management), 2);
    // Queued work never runs inside the call.
    QVERIFY(f.storage.store->log.filter(QStringLiteral("write:")).isEmpty());
    const auto outcome = awaitOutcome(std::move(task));
    QVERIFY(outcome.done && !outcome.error);
    QCOMPARE(f.registryChanges.count(), 1);
    const auto scope = f.registry.managementDomainScope();
    QVERIFY(scope);
    QCOMPARE(scope->generation(), 2);
    // The session's revision catches up with the realm's only at the commit; until then the two
    // differ.
    QCOMPARE(f.registry.sessionRevisionFor(SessionRealm::management), std::optional<qint64>(2));
    QVERIFY(f.storage.store->entries.contains(f.storage.managementKey()));
}

void TestSessionRegistry::secondSaveWaitsForFirstWrite()
{
    RegistryFixture f;
    f.restore();
    SharedResult<void> gate;
    // Holds the first write open, so that both saves are pending together.
    f.storage.store->writeGate = gate;
    auto first = f.registry.save(management(QStringLiteral("A")));
    auto second = f.registry.save(management(QStringLiteral("B")));
    // The colon matters: "write:" finds started writes only, while the plain "write" used further
    // down also finds "write-done:".
    QVERIFY(waitUntil([&] { return f.storage.store->log.filter(QStringLiteral("write:")).size() == 1; }));
    // While A's write is held, B's has not started.
    QTest::qWait(30);
    // The wait before this gives a second write 30 ms to show up if it were not queued behind the
    // first.
    QCOMPARE(f.storage.store->log.filter(QStringLiteral("write:")).size(), 1);
    f.storage.store->writeGate.reset();
    gate.setDone();
    QVERIFY(!awaitOutcome(std::move(first)).error);
    QVERIFY(!awaitOutcome(std::move(second)).error);
    const QStringList writes = f.storage.store->log.filter(QStringLiteral("write"));
    // Two saves leave a start and an end entry each. A's end in second place shows that B started
    // only after it.
    QCOMPARE(writes.size(), 4);
    QVERIFY(writes[0].startsWith(QStringLiteral("write:")) &&
            writes[1].startsWith(QStringLiteral("write-done:")));
    const auto scope = f.registry.managementDomainScope();
    QVERIFY(scope);
    QCOMPARE(scope->subjectId().value(), QStringLiteral("B"));
    // The restore gave 1, A's save 2 and B's save 3.
    QCOMPARE(scope->generation(), 3);
    // A's stale commit never notified; B's did.
    QCOMPARE(f.registryChanges.count(), 2);
}

void TestSessionRegistry::saveThenClear()
{
    RegistryFixture f;
    f.restore();
    auto save = f.registry.save(management(QStringLiteral("u1")));
    // Called while the save is still pending, so the later call has to win.
    auto clear = f.registry.clear();
    // Save and clear each tell identity listeners at once, without waiting for storage.
    QCOMPARE(f.identityChanges.count(), 2);
    QVERIFY(!awaitOutcome(std::move(save)).error);
    QVERIFY(!awaitOutcome(std::move(clear)).error);
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(!f.registry.managementDomainScope());
    // The delete must run after the write. In the other order the entry would stay in the store
    // and the session would return at the next restore.
    QVERIFY(!f.storage.store->entries.contains(f.storage.managementKey()));
}

void TestSessionRegistry::saveRefusesBrokenInvariant()
{
    RegistryFixture f;
    f.restore();
    SessionSnapshot s = management(QStringLiteral("u1"));
    // A management session needs a business domain, so this one is refused.
    s.businessDomain.reset();
    const auto outcome = awaitOutcome(f.registry.save(s));
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("Management session business type is required."));
    // Still the restore's values: the check comes before counters, signals and storage are
    // touched, so a refused save leaves no trace.
    QCOMPARE(f.registry.generationFor(SessionRealm::management), 1);
    QCOMPARE(f.registry.revisionFor(SessionRealm::management), 1);
    QCOMPARE(f.identityChanges.count(), 0);
}

void TestSessionRegistry::failedSaveLeavesNoScope()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("old")));
    f.restore();
    f.storage.store->failWrites = true;
    const auto outcome = awaitOutcome(f.registry.save(management(QStringLiteral("new"))));
    QVERIFY(outcome.error);
    // The old session can still be read, yet it no longer gives a scope, because the attempted
    // sign-in already moved the generation on. The next save that succeeds brings a scope back.
    QVERIFY(!f.registry.managementDomainScope());
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->subjectId.value(), QStringLiteral("old"));
    f.storage.store->failWrites = false;
    QVERIFY(!awaitOutcome(f.registry.save(management(QStringLiteral("new")))).error);
    QCOMPARE(f.registry.managementDomainScope()->subjectId().value(), QStringLiteral("new"));
}

void TestSessionRegistry::saveIfUnchanged()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    const auto scopeBefore = f.registry.managementDomainScope();
    const qint64 revision = f.registry.revisionFor(SessionRealm::management);

    // The current revision is 1 and 6 is passed. A stale caller gets false rather than an error,
    // and nothing is written.
    const auto stale = awaitOutcome(
        f.registry.saveIfUnchanged(management(QStringLiteral("u1"), QStringLiteral("b")), revision + 5));
    QCOMPARE(stale.value, std::optional<bool>(false));
    QVERIFY(f.storage.store->log.filter(QStringLiteral("write:")).isEmpty());

    // Each round changes one part of the login identity: the subject, then the tenant, then the
    // business domain. Unlike a stale revision, this is an error, because a refresh may only
    // replace tokens.
    for (int which = 0; which < 3; ++which) {
        SessionSnapshot changed = management(QStringLiteral("u1"), QStringLiteral("b"));
        if (which == 0) {
            changed.subjectId = QStringLiteral("u2");
        } else if (which == 1) {
            changed.tenantId = QStringLiteral("000002");
        } else {
            changed.businessDomain = ManagementBusinessDomain::av;
        }
        const auto refused = awaitOutcome(f.registry.saveIfUnchanged(changed, revision));
        QCOMPARE(failureMessage(refused.error),
                 QStringLiteral("Token refresh must preserve login identity."));
    }
    // The refusals used up no revision, so the same number is still valid for the accepted call
    // below.
    QCOMPARE(f.registry.revisionFor(SessionRealm::management), revision);

    const auto accepted = awaitOutcome(
        f.registry.saveIfUnchanged(management(QStringLiteral("u1"), QStringLiteral("renewed")), revision));
    QCOMPARE(accepted.value, std::optional<bool>(true));
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->accessToken, QStringLiteral("renewed"));
    // A refresh leaves the generation alone, so scopes taken earlier remain equal to the current
    // one while the revision goes from 1 to 2.
    QVERIFY(*f.registry.managementDomainScope() == *scopeBefore);
    QCOMPARE(f.identityChanges.count(), 0);
    QCOMPARE(f.registry.sessionRevisionFor(SessionRealm::management), std::optional<qint64>(revision + 1));
}

void TestSessionRegistry::saveIfUnchangedFailedWriteKeepsSession()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    const auto scopeBefore = f.registry.managementDomainScope();
    f.storage.store->failWrites = true;
    const auto outcome =
        awaitOutcome(f.registry.saveIfUnchanged(management(QStringLiteral("u1"), QStringLiteral("x")), 1));
    QVERIFY(outcome.error);
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->accessToken, QStringLiteral("access"));
    // The attempt used up revision 2, but the session still carries 1, the revision it was
    // committed under. Unlike a failed sign-in, this keeps the scope, since the generation did not
    // move.
    QCOMPARE(f.registry.revisionFor(SessionRealm::management), 2);
    QCOMPARE(f.registry.sessionRevisionFor(SessionRealm::management), std::optional<qint64>(1));
    QVERIFY(*f.registry.managementDomainScope() == *scopeBefore);
}

void TestSessionRegistry::clearIfUnchanged()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    // 7 is not the current revision, so the session stays and the answer is false.
    QCOMPARE(awaitOutcome(f.registry.clearIfUnchanged(SessionRealm::management, 7)).value,
             std::optional<bool>(false));
    QVERIFY(f.registry.hasSession(SessionRealm::management));
    const auto accepted = awaitOutcome(f.registry.clearIfUnchanged(SessionRealm::management, 1));
    QCOMPARE(accepted.value, std::optional<bool>(true));
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    // After a sign-out there is no session revision, whereas a restore that finds nothing leaves
    // one.
    QVERIFY(!f.registry.sessionRevisionFor(SessionRealm::management));
    // Even the realm's present generation is not current once its session is gone.
    QVERIFY(!f.registry.isCurrentSession(SessionRealm::management,
                                         f.registry.generationFor(SessionRealm::management)));
    // Only the accepted call sent a notice; the stale one stayed silent.
    QCOMPARE(f.identityChanges.count(), 1);
}

void TestSessionRegistry::failedDeleteStillSignsOut()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    f.storage.store->failDeletes = true;
    const auto outcome = awaitOutcome(f.registry.clear());
    // The caller learns that the stored entry could not be deleted, but the session in memory is
    // gone all the same. A storage fault must not keep a user signed in.
    QVERIFY(outcome.error);
    QVERIFY(!f.registry.sessionFor(SessionRealm::management));
    QVERIFY(!f.registry.managementDomainScope());
}

void TestSessionRegistry::disposeStopsEverything()
{
    RegistryFixture f;
    f.store(management(QStringLiteral("u1")));
    f.restore();
    // Its write is still queued when dispose runs, which is the case under test.
    auto pending = f.registry.save(management(QStringLiteral("u2")));
    const int identityBefore = f.identityChanges.count();
    f.registry.dispose();
    // Disposing sends one identity notice of its own, on top of the one from the save.
    QCOMPARE(f.identityChanges.count(), identityBefore + 1);
    QVERIFY(!awaitOutcome(std::move(pending)).error);
    // The write ran, but nothing committed in memory.
    QCOMPARE(f.registry.sessionFor(SessionRealm::management)->subjectId.value(), QStringLiteral("u1"));
    for (SessionRealm realm : kAllRealms) {
        // The u1 session can still be read, but no generation counts as current any more, so work
        // that checks before acting will stop.
        QVERIFY(!f.registry.isCurrentSession(realm, f.registry.generationFor(realm)));
    }
    QVERIFY(!f.registry.managementDomainScope());
}

void TestSessionRegistry::workerSessionGivesNoScope()
{
    RegistryFixture f;
    f.store(worker());
    f.restore();
    QVERIFY(f.registry.hasSession(SessionRealm::worker));
    // The domain scope comes from the management realm alone; a worker session does not supply
    // one.
    QVERIFY(!f.registry.managementDomainScope());
}

APP_TEST_GUILESS_MAIN(TestSessionRegistry)
#include "test_session_registry.moc"
