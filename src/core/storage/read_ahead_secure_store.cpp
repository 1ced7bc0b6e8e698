/*
 * Wraps another secure store and hands out reads begun in advance. readAhead starts one read per
 * key and files its pending result in m_early; the first read of that key takes the entry and
 * awaits it, and later reads go to the wrapped store.
 */
#include "core/storage/read_ahead_secure_store.h"

namespace {

// Runs one read to its end whoever awaits it, the store kept alive until then.
QCoro::Task<void> readInto(std::shared_ptr<SecureKeyValueStore> store, QString key,
                           SharedResult<std::optional<QString>> result)
{
    std::optional<QString> value;
    std::exception_ptr failure;
    try {
        value = co_await store->read(key);
    } catch (...) {
        // Carried through the result, since nobody awaits this task itself.
        failure = std::current_exception();
    }
    if (failure) {
        result.setException(failure);
    } else {
        result.setValue(std::move(value));
    }
}

} // namespace

ReadAheadSecureStore::ReadAheadSecureStore(std::shared_ptr<SecureKeyValueStore> store)
    : m_store(std::move(store))
{}

void ReadAheadSecureStore::readAhead(const QStringList &keys)
{
    for (const QString &key : keys) {
        if (m_early.contains(key)) {
            continue;
        }
        SharedResult<std::optional<QString>> result;
        m_early.insert(key, result);
        // The returned task is dropped: the coroutine starts at once and owns copies of its
        // arguments, so it can outlast this object.
        readInto(m_store, key, result);
    }
}

QCoro::Task<std::optional<QString>> ReadAheadSecureStore::read(QString key)
{
    const auto early = m_early.constFind(key);
    if (early != m_early.constEnd()) {
        const SharedResult<std::optional<QString>> result = early.value();
        // Taken out before the wait, because m_early may change while this read is suspended.
        m_early.erase(early);
        co_return co_await result;
    }
    co_return co_await m_store->read(key);
}

QCoro::Task<void> ReadAheadSecureStore::write(QString key, QString value)
{
    m_early.remove(key);
    co_await m_store->write(std::move(key), std::move(value));
}

QCoro::Task<void> ReadAheadSecureStore::remove(QString key)
{
    m_early.remove(key);
    co_await m_store->remove(std::move(key));
}
