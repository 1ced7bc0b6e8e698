#pragma once

#include "core/async/shared_result.h"
#include "core/session/secure_session_storage.h"

#include <QtCore/QMap>
#include <QtCore/QStringList>

#include <memory>
#include <stdexcept>

// A secure store in memory, with failures and pauses that tests switch on per operation.
class MemorySecureStore final : public SecureKeyValueStore
{
public:
    QMap<QString, QString> entries;
    bool failReads = false;
    bool failWrites = false;
    bool failDeletes = false;
    // While set, each write waits until the test completes the gate.
    std::optional<SharedResult<void>> writeGate;
    // What was done, in order: "read:<key>", "write:<key>", "write-done:<key>", "delete:<key>".
    QStringList log;

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;
};

// A SecureSessionStorage under the desktop namespace over a MemorySecureStore.
struct MemorySessionStorageFixture
{
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<SecureSessionStorage> storage =
        std::make_shared<SecureSessionStorage>(DesktopSessionStorage::keyNamespace(), store);

    QString managementKey() const { return storage->keyFor(SessionRealm::management); }
    QString workerKey() const { return storage->keyFor(SessionRealm::worker); }
};
