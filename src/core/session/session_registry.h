#pragma once

#include "core/async/shared_result.h"
#include "core/change_notifier.h"
#include "core/holders.h"
#include "core/session/management_domain_scope.h"
#include "core/session/session_storage.h"

#include <QtCore/QPointer>

#include <map>
#include <memory>

// The process's single source of truth about who is signed in: at most one session per realm, every
// change written through the storage, one storage operation at a time per realm.
//
// The generation is the identity epoch (sign-in, sign-out, restore; never a refresh). The revision
// counts claimed mutations: a queued write or delete commits its effect in memory only if no later
// mutation was claimed meanwhile. `changed` is the registry listeners' signal; identityNotifier()
// fires at once when an identity change starts, before its storage work.
class SessionRegistry final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SessionRegistry)

public:
    explicit SessionRegistry(std::shared_ptr<SessionStorage> storage, QObject *parent = nullptr);
    ~SessionRegistry() override;

    QCoro::Task<void> restoreAll();

    std::optional<SessionSnapshot> sessionFor(SessionRealm realm) const;
    bool hasSession(SessionRealm realm) const;
    qint64 generationFor(SessionRealm realm) const;
    qint64 revisionFor(SessionRealm realm) const;
    std::optional<qint64> sessionRevisionFor(SessionRealm realm) const;
    bool isCurrentSession(SessionRealm realm, qint64 generation) const;
    // A new value on every call; none while a management sign-in or sign-out is committing.
    std::optional<ManagementDomainScope> managementDomainScope() const;

    // A newly signed-in session (a new identity).
    QCoro::Task<void> save(SessionSnapshot snapshot);
    // Refreshed tokens of the same identity; false when something else changed the realm first.
    QCoro::Task<bool> saveIfUnchanged(SessionSnapshot snapshot, qint64 expectedRevision);
    // Removes the management session.
    QCoro::Task<void> clear();
    // Removes a realm's session unless something else changed it first.
    QCoro::Task<bool> clearIfUnchanged(SessionRealm realm, qint64 expectedRevision);

    void dispose() override;

    bool isRestored() const { return m_isRestored; }
    ChangeNotifier *identityNotifier() const { return m_identityNotifier; }
    bool managementEntryDiscarded() const { return m_managementEntryDiscarded; }

private:
    struct Turn
    {
        SessionRealm realm;
        std::optional<SharedResult<void>> previous;
        SharedResult<void> mine;
    };

    qint64 advanceGeneration(SessionRealm realm);
    qint64 claimRevision(SessionRealm realm);
    Turn enqueueTurn(SessionRealm realm);
    void finishTurn(const Turn &turn);
    static void endTurn(const QPointer<SessionRegistry> &self, const Turn &turn);
    static QCoro::Task<void> waitForTurn(Turn turn);
    // Claims a removal of the realm's session and runs it in the realm's queue; true when no later
    // mutation was claimed meanwhile.
    QCoro::Task<bool> queueClear(SessionRealm realm);
    QCoro::Task<void> clearClaimedRevision(SessionRealm realm, qint64 revision);
    void removeFromMemory(SessionRealm realm);

    std::shared_ptr<SessionStorage> m_storage;
    std::map<SessionRealm, SessionSnapshot> m_sessions;
    std::map<SessionRealm, qint64> m_generations;
    std::map<SessionRealm, qint64> m_revisions;
    std::map<SessionRealm, qint64> m_committedGenerations;
    std::map<SessionRealm, qint64> m_sessionRevisions;
    std::map<SessionRealm, SharedResult<void>> m_queueTails;
    bool m_isRestored = false;
    bool m_disposed = false;
    bool m_managementEntryDiscarded = false;
    OwnedNotifier *m_identityNotifier;
};

struct SessionRegistryHolder : Holder<SessionRegistryHolder, SessionRegistry>
{
    static QString typeName() { return QStringLiteral("SessionRegistry"); }
};
