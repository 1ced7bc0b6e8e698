/*
 * Every operation logs its key first and awaits nextTick before it checks its failure switch and
 * touches the entries, so a failed call still leaves its mark in the log.
 */
#include "memory_secure_store.h"

#include "core/async/next_tick.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key)
{
    log << QStringLiteral("read:") + key;
    co_await nextTick();
    if (failReads) {
        throw std::runtime_error("read failed");
    }
    if (!entries.contains(key)) {
        co_return std::nullopt;
    }
    co_return entries.value(key);
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value)
{
    log << QStringLiteral("write:") + key;
    if (writeGate) {
        // The copy stays in the coroutine's frame, so a test may reset writeGate while this write
        // waits.
        auto gate = *writeGate;
        co_await gate;
    }
    co_await nextTick();
    // Read after the gate, so a test can still make a held write fail.
    if (failWrites) {
        throw std::runtime_error("write failed");
    }
    entries.insert(key, value);
    log << QStringLiteral("write-done:") + key;
}

QCoro::Task<void> MemorySecureStore::remove(QString key)
{
    log << QStringLiteral("delete:") + key;
    co_await nextTick();
    if (failDeletes) {
        throw std::runtime_error("delete failed");
    }
    entries.remove(key);
}
