/*
 * Keeps the sessions in memory in step with the storage while mutations overlap. A mutation claims
 * a revision and joins its realm's queue before it first suspends, does its storage work when its
 * turn comes, and changes memory if its revision is still the newest. Sign-in and sign-out also
 * advance the generation; a token refresh does not. The registry may be destroyed during a wait,
 * so the coroutines keep their own reference to the storage and check a QPointer before touching
 * members again.
 */
#include "core/session/session_registry.h"

#include "core/async/next_tick.h"
#include "core/errors.h"

namespace {

template <typename Map>
qint64 valueOr(const Map &map, SessionRealm realm, qint64 fallback)
{
    const auto it = map.find(realm);
    return it == map.end() ? fallback : it->second;
}

} // namespace

size_t qHash(const ManagementDomainScope &scope, size_t seed)
{
    // A missing id and an empty one both hash as an empty string, so the has_value() flags are
    // mixed in to tell them apart.
    return qHashMulti(seed, quintptr(scope.registry()), scope.generation(),
                      scope.subjectId().value_or(QString()), scope.subjectId().has_value(),
                      scope.tenantId().value_or(QString()), scope.tenantId().has_value(),
                      int(scope.businessDomain()));
}

SessionRegistry::SessionRegistry(std::shared_ptr<SessionStorage> storage, QObject *parent)
    : ChangeNotifier(parent)
    , m_storage(std::move(storage))
    , m_identityNotifier(new OwnedNotifier(this))
{
    m_revisions[SessionRealm::management] = 0;
    m_revisions[SessionRealm::worker] = 0;
}

SessionRegistry::~SessionRegistry() = default;

std::optional<SessionSnapshot> SessionRegistry::sessionFor(SessionRealm realm) const
{
    const auto it = m_sessions.find(realm);
    if (it == m_sessions.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool SessionRegistry::hasSession(SessionRealm realm) const
{
    const auto it = m_sessions.find(realm);
    return it != m_sessions.end() && it->second.hasAccessToken();
}

qint64 SessionRegistry::generationFor(SessionRealm realm) const
{
    return valueOr(m_generations, realm, 0);
}

qint64 SessionRegistry::revisionFor(SessionRealm realm) const
{
    return valueOr(m_revisions, realm, 0);
}

// Gives the revision the session in memory was committed with, while revisionFor() gives the
// newest one claimed. If a save claims 5 over a committed 4, this returns 4 until the write is
// done. After restoreAll() it has a value even for a realm without a session.
std::optional<qint64> SessionRegistry::sessionRevisionFor(SessionRealm realm) const
{
    const auto it = m_sessionRevisions.find(realm);
    if (it == m_sessionRevisions.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The generation must be both the newest and the committed one. When save() moves it from 1 to 2,
// 1 is outdated and 2 is not yet committed, so both give false until the write succeeds.
bool SessionRegistry::isCurrentSession(SessionRealm realm, qint64 generation) const
{
    if (m_disposed || generation != generationFor(realm)) {
        return false;
    }
    const auto committed = m_committedGenerations.find(realm);
    return committed != m_committedGenerations.end() && committed->second == generation && hasSession(realm);
}

std::optional<ManagementDomainScope> SessionRegistry::managementDomainScope() const
{
    const auto it = m_sessions.find(SessionRealm::management);
    const qint64 generation = generationFor(SessionRealm::management);
    if (m_disposed || it == m_sessions.end() || !it->second.businessDomain ||
        !isCurrentSession(SessionRealm::management, generation)) {
        return std::nullopt;
    }
    const SessionSnapshot &session = it->second;
    return ManagementDomainScope(this, generation, session.subjectId, session.tenantId,
                                 *session.businessDomain);
}

qint64 SessionRegistry::advanceGeneration(SessionRealm realm)
{
    return ++m_generations[realm];
}

qint64 SessionRegistry::claimRevision(SessionRealm realm)
{
    return ++m_revisions[realm];
}

// Makes this turn's result the new tail and remembers the old tail as its predecessor. With A
// running, B waits for A and C waits for B; on an empty queue previous stays unset.
SessionRegistry::Turn SessionRegistry::enqueueTurn(SessionRealm realm)
{
    Turn turn{realm, std::nullopt, SharedResult<void>()};
    if (const auto it = m_queueTails.find(realm); it != m_queueTails.end()) {
        turn.previous = it->second;
    }
    m_queueTails.insert_or_assign(realm, turn.mine);
    return turn;
}

void SessionRegistry::finishTurn(const Turn &turn)
{
    // If a later turn has queued, the tail is its result and must stay, or the next mutation would
    // start without waiting for it.
    if (const auto it = m_queueTails.find(turn.realm); it != m_queueTails.end() && it->second == turn.mine) {
        m_queueTails.erase(it);
    }
    auto mine = turn.mine;
    mine.setDone();
}

void SessionRegistry::endTurn(const QPointer<SessionRegistry> &self, const Turn &turn)
{
    if (self) {
        self->finishTurn(turn);
    } else {
        // The registry is gone; still release whoever queued behind this turn.
        SharedResult<void>(turn.mine).setDone();
    }
}

// Static and given the turn by value, so the wait needs nothing from the registry and can outlast
// it. A failed predecessor also ends with setDone(), so its error does not spread to this turn.
QCoro::Task<void> SessionRegistry::waitForTurn(Turn turn)
{
    if (turn.previous) {
        co_await *turn.previous;
    }
    // Queued work never runs inside the call that queued it, not even on an empty queue.
    co_await nextTick();
}

// Takes no turn in the queue and replaces all sessions with what it read, so it belongs before any
// save or clear.
QCoro::Task<void> SessionRegistry::restoreAll()
{
    QPointer<SessionRegistry> self(this);
    auto storage = m_storage;
    // Both reads are started before either is awaited, so they can overlap.
    auto managementRead = storage->read(SessionRealm::management);
    auto workerRead = storage->read(SessionRealm::worker);
    std::optional<SessionSnapshot> management;
    std::optional<SessionSnapshot> worker;
    std::exception_ptr failure;
    try {
        management = co_await managementRead;
    } catch (...) {
        failure = std::current_exception();
    }
    // The worker read is awaited even if the management read failed; the first failure is the one
    // rethrown, and memory is then left unchanged.
    try {
        worker = co_await workerRead;
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    if (!self || m_disposed) {
        co_return;
    }
    m_managementEntryDiscarded = storage->managementEntryDiscarded();
    m_sessions.clear();
    if (management) {
        m_sessions.insert_or_assign(management->realm, *management);
    }
    if (worker) {
        m_sessions.insert_or_assign(worker->realm, *worker);
    }
    // A realm without a session gets committed counters too; isCurrentSession() still rejects it
    // through hasSession().
    for (SessionRealm realm : kAllRealms) {
        m_committedGenerations[realm] = advanceGeneration(realm);
        m_sessionRevisions[realm] = claimRevision(realm);
    }
    m_isRestored = true;
    notifyListeners();
}

QCoro::Task<void> SessionRegistry::save(SessionSnapshot snapshot)
{
    snapshot.checkDomainInvariant();
    const SessionRealm realm = snapshot.realm;
    const qint64 generation = advanceGeneration(realm);
    const qint64 revision = claimRevision(realm);
    const Turn turn = enqueueTurn(realm);
    // Sent after the generation has advanced, so a listener asking for managementDomainScope()
    // during a management sign-in already gets none.
    m_identityNotifier->notify();

    QPointer<SessionRegistry> self(this);
    auto storage = m_storage;
    co_await waitForTurn(turn);
    std::exception_ptr failure;
    try {
        co_await storage->write(snapshot);
    } catch (...) {
        failure = std::current_exception();
    }
    // Two quick saves claiming 1 and 2 both write to the storage in that order, but the first
    // finds revision 2 here and leaves memory alone.
    if (self && !failure && !m_disposed && revisionFor(realm) == revision) {
        m_sessions.insert_or_assign(realm, snapshot);
        m_committedGenerations[realm] = generation;
        m_sessionRevisions[realm] = revision;
        m_isRestored = true;
        if (realm == SessionRealm::management) {
            m_managementEntryDiscarded = false;
        }
        notifyListeners();
    }
    // The turn ends before any rethrow; otherwise one failed write would block the realm's queue
    // for good.
    endTurn(self, turn);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<bool> SessionRegistry::saveIfUnchanged(SessionSnapshot snapshot, qint64 expectedRevision)
{
    snapshot.checkDomainInvariant();
    const SessionRealm realm = snapshot.realm;
    if (revisionFor(realm) != expectedRevision || !isCurrentSession(realm, generationFor(realm))) {
        co_return false;
    }
    // This reference is used before the first suspension only, as the entry may be replaced or
    // erased during a wait.
    const SessionSnapshot &committed = m_sessions.at(realm);
    if (committed.businessDomain != snapshot.businessDomain || committed.subjectId != snapshot.subjectId ||
        committed.tenantId != snapshot.tenantId) {
        throw ArgumentError(QStringLiteral("snapshot"),
                            QStringLiteral("Token refresh must preserve login identity."));
    }
    // The generation stays as it is, so scopes handed out before the refresh remain current.
    const qint64 revision = claimRevision(realm);
    const Turn turn = enqueueTurn(realm);

    QPointer<SessionRegistry> self(this);
    auto storage = m_storage;
    co_await waitForTurn(turn);
    std::exception_ptr failure;
    try {
        co_await storage->write(snapshot);
    } catch (...) {
        failure = std::current_exception();
    }
    bool committedNow = false;
    // When this fails without an exception, the caller gets false although the text was written: a
    // later mutation was claimed, or the registry was disposed of or destroyed.
    if (self && !failure && !m_disposed && revisionFor(realm) == revision) {
        m_sessions.insert_or_assign(realm, snapshot);
        m_sessionRevisions[realm] = revision;
        m_isRestored = true;
        committedNow = true;
        notifyListeners();
    }
    endTurn(self, turn);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return committedNow;
}

QCoro::Task<void> SessionRegistry::clear()
{
    co_await queueClear(SessionRealm::management);
}

QCoro::Task<bool> SessionRegistry::clearIfUnchanged(SessionRealm realm, qint64 expectedRevision)
{
    // If the caller saw revision 4 and a new sign-in has since claimed 5, nothing is removed.
    // queueClear() claims its own revision as soon as it is called, so nothing slips in after this
    // check.
    if (revisionFor(realm) != expectedRevision) {
        co_return false;
    }
    co_return co_await queueClear(realm);
}

QCoro::Task<bool> SessionRegistry::queueClear(SessionRealm realm)
{
    // Everything before the first suspension runs inside the caller: identity listeners hear of the
    // sign-out at once.
    advanceGeneration(realm);
    const qint64 revision = claimRevision(realm);
    const Turn turn = enqueueTurn(realm);
    m_identityNotifier->notify();

    QPointer<SessionRegistry> self(this);
    co_await waitForTurn(turn);
    std::exception_ptr failure;
    try {
        // If the registry was destroyed during the wait, the stored entry is left alone.
        if (self) {
            co_await clearClaimedRevision(realm, revision);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    // A sign-in claimed while the removal ran makes this false, as does a destroyed registry.
    const bool stillClaimed = self && revisionFor(realm) == revision;
    endTurn(self, turn);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return stillClaimed;
}

QCoro::Task<void> SessionRegistry::clearClaimedRevision(SessionRealm realm, qint64 revision)
{
    QPointer<SessionRegistry> self(this);
    auto storage = m_storage;
    std::exception_ptr failure;
    try {
        co_await storage->remove(realm);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || m_disposed) {
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return;
    }
    // Signing out always takes effect in the running process, even when the stored entry survives.
    if (revisionFor(realm) == revision) {
        removeFromMemory(realm);
    }
    // The failure is held back until memory has been updated, then tells the caller that the
    // stored entry may remain.
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void SessionRegistry::removeFromMemory(SessionRealm realm)
{
    const bool removed = m_sessions.erase(realm) > 0;
    m_committedGenerations.erase(realm);
    m_sessionRevisions.erase(realm);
    // Clearing an empty realm still notifies if it turns isRestored() true; clearing it again
    // stays silent.
    const bool shouldNotify = removed || !m_isRestored;
    m_isRestored = true;
    if (shouldNotify) {
        notifyListeners();
    }
}

void SessionRegistry::dispose()
{
    if (m_disposed) {
        return;
    }
    // Set before notifying, so identity listeners already find no current session. Queued work
    // still runs to its end but no longer changes the sessions in memory.
    m_disposed = true;
    m_identityNotifier->notify();
    m_identityNotifier->dispose();
    ChangeNotifier::dispose();
}
