#pragma once

#include "core/session/session_snapshot.h"

#include <QCoro/QCoroTask>

#include <optional>

// A secure text key-value store: the operating system's credential store, or a test double.
class SecureKeyValueStore
{
public:
    virtual ~SecureKeyValueStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// What the session registry stores its sessions through.
class SessionStorage
{
public:
    virtual ~SessionStorage() = default;
    virtual QCoro::Task<std::optional<SessionSnapshot>> read(SessionRealm realm) = 0;
    virtual QCoro::Task<void> write(SessionSnapshot snapshot) = 0;
    virtual QCoro::Task<void> remove(SessionRealm realm) = 0;
    // True when the last read of the management realm found its entry malformed and deleted it.
    virtual bool managementEntryDiscarded() const = 0;
};
