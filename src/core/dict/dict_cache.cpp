/*
 * Loads dictionaries by type through an API call and keeps them in memory. DictCache::get first
 * checks whose session it serves, then answers from the stored entries, joins a running request or
 * starts a new one. The coroutines hold the State by shared pointer, so they can finish after the
 * cache is gone. Entries, running requests and the epoch change together in State::clear.
 */
#include "core/dict/dict_cache.h"

#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/session/session_registry.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

struct DictCache::State
{
    ApiGetOperation get;
    QHash<QString, QList<DictItem>> entries;
    // The types whose request runs, with what their waiters wait for.
    QHash<QString, SharedResult<void>> loading;
    // Moves on every clear, so a request of the identity before stores nothing.
    quint64 epoch = 0;
    // Turns null when the registry is destroyed, so a new registry at the same address is not
    // mistaken for the old one.
    QPointer<SessionRegistry> followed;
    QMetaObject::Connection identityConnection;

    void clear()
    {
        ++epoch;
        entries.clear();
        // Makes the next get() start a fresh request. Waiters of the old one hold their own marker
        // and are still resumed by finishLoading.
        loading.clear();
    }
};

namespace {

// Data that is not a list fails the whole request, while a list element that is not an object is
// just skipped.
QList<DictItem> itemsOf(const Json &data)
{
    if (!data.is_array()) {
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'List<dynamic>'")
                            .arg(JsonText::typeName(data)));
    }
    QList<DictItem> items;
    for (const Json &element : data) {
        if (element.is_object()) {
            items.append(DictItem::fromJson(element));
        }
    }
    return items;
}

// Ends one type's request: its waiters resume, and a newer request of the type is left alone.
void finishLoading(const std::shared_ptr<DictCache::State> &state, const QString &type,
                   SharedResult<void> marker)
{
    const auto it = state->loading.constFind(type);
    if (it != state->loading.cend() && it.value() == marker) {
        state->loading.erase(it);
    }
    // Comes after the erase, so a resumed waiter that calls get() again does not find a marker
    // that is already done.
    marker.setDone();
}

// Wraps a cache hit as a task, so get() has one return type for all its routes.
QCoro::Task<QList<DictItem>> storedItems(QList<DictItem> items)
{
    co_return items;
}

// Parameters are taken by value because the coroutine frame outlives the call. The marker carries
// no items, so the result is read from the entries.
QCoro::Task<QList<DictItem>> waitFor(std::shared_ptr<DictCache::State> state, QString type,
                                     SharedResult<void> marker)
{
    co_await marker;
    co_return state->entries.value(type);
}

QCoro::Task<QList<DictItem>> request(std::shared_ptr<DictCache::State> state, QString type)
{
    SharedResult<void> marker;
    // Registered before the first co_await, so a second get() of the type finds it and waits
    // instead of sending another request.
    state->loading.insert(type, marker);
    // Snapshot to compare after the wait. If it is 4 here and a clear() makes it 5 meanwhile, the
    // reply still goes to this caller but is not stored.
    const quint64 epoch = state->epoch;
    const ApiGetOperation get = state->get;
    std::exception_ptr failure;
    QList<DictItem> items;
    try {
        const ApiResponse response =
            co_await get(QStringLiteral("/system/dict/data/type/") + encodePathSegment(type));
        if (!response.success || response.data.is_null()) {
            throw ApiException(response.message.isEmpty() ? QStringLiteral("获取字典失败: ") + type
                                                          : response.message,
                               std::nullopt, response.code);
        }
        items = itemsOf(response.data);
        if (state->epoch == epoch) {
            state->entries.insert(type, items);
        }
    } catch (...) {
        // Kept for later so that success and failure both pass through finishLoading. Rethrowing
        // here would leave the marker registered and its waiters suspended.
        failure = std::current_exception();
    }
    finishLoading(state, type, marker);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return items;
}

} // namespace

DictCache::DictCache(ApiGetOperation get)
    : m_state(std::make_shared<State>())
{
    m_state->get = std::move(get);
}

// A running request may keep the State alive beyond this point, so the connection has to be cut
// explicitly.
DictCache::~DictCache()
{
    QObject::disconnect(m_state->identityConnection);
}

DictCache &DictCache::instance()
{
    static DictCache cache;
    return cache;
}

void DictCache::clear()
{
    m_state->clear();
}

// Runs on each get(), so a registry that appears or is replaced later is picked up without a
// set-up call.
void DictCache::followIdentity()
{
    SessionRegistry *registry = SessionRegistryHolder::tryInstance();
    if (registry == m_state->followed) {
        return;
    }
    QObject::disconnect(m_state->identityConnection);
    // Another registry is another world: nothing loaded under the old one carries over.
    m_state->clear();
    m_state->followed = registry;
    if (registry) {
        // A strong pointer in the lambda would keep the State alive for as long as the connection
        // exists.
        std::weak_ptr<State> weak = m_state;
        m_state->identityConnection =
            QObject::connect(registry->identityNotifier(), &ChangeNotifier::changed, registry, [weak] {
                if (const auto state = weak.lock()) {
                    state->clear();
                }
            });
    }
}

QCoro::Task<QList<DictItem>> DictCache::get(QString type)
{
    // Must precede the lookups, since it may empty the entries they would otherwise answer from.
    followIdentity();
    if (const auto it = m_state->entries.constFind(type); it != m_state->entries.cend()) {
        return storedItems(it.value());
    }
    if (const auto it = m_state->loading.constFind(type); it != m_state->loading.cend()) {
        return waitFor(m_state, type, it.value());
    }
    return request(m_state, std::move(type));
}
