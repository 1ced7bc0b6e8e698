#pragma once

#include "core/session/session_storage.h"

#include <memory>

// Sessions as JSON texts in a secure store, one entry per realm under "<namespace>.<realm code>".
// A malformed entry is never fatal: it is deleted and reads as no session.
class SecureSessionStorage final : public SessionStorage
{
public:
    SecureSessionStorage(QString keyNamespace, std::shared_ptr<SecureKeyValueStore> store);

    QCoro::Task<std::optional<SessionSnapshot>> read(SessionRealm realm) override;
    QCoro::Task<void> write(SessionSnapshot snapshot) override;
    QCoro::Task<void> remove(SessionRealm realm) override;
    bool managementEntryDiscarded() const override { return m_managementEntryDiscarded; }

    QString keyFor(SessionRealm realm) const;

private:
    QString m_namespace;
    std::shared_ptr<SecureKeyValueStore> m_store;
    bool m_managementEntryDiscarded = false;
};

class DesktopSessionStorage final
{
public:
    static QString keyNamespace();
    // Starts reading every realm's entry from the platform's credential store, for the storage
    // create() gives next.
    static void readAhead();
    // Over the platform's credential store, with the reads readAhead() started if it was called
    // since the last create(); does no I/O itself.
    static std::shared_ptr<SessionStorage> create();
};
