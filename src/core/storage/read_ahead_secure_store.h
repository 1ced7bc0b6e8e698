#pragma once

#include "core/async/shared_result.h"
#include "core/session/session_storage.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <memory>

// A secure store that starts reads of chosen keys before anyone asks for them. The credential store's
// first answer waits on its connection and session set-up, longer than anything else at start-up;
// asked early, that wait passes while the start-up does its other work. Each early read answers the
// first read of its key only; a write or delete of the key drops it, so no read returns what was
// there before a change.
class ReadAheadSecureStore final : public SecureKeyValueStore
{
public:
    explicit ReadAheadSecureStore(std::shared_ptr<SecureKeyValueStore> store);

    void readAhead(const QStringList &keys);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    std::shared_ptr<SecureKeyValueStore> m_store;
    QHash<QString, SharedResult<std::optional<QString>>> m_early;
};
