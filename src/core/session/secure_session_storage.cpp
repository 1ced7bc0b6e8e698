/*
 * Turns session snapshots into stored text and back, and treats an entry it cannot use as no
 * session. Each storage object works through the key-value store it was given.
 * DesktopSessionStorage can have the platform's entries read early: readAhead() parks a store with
 * those reads in a static slot, and the next create() takes it out.
 */
#include "core/session/secure_session_storage.h"

#include "core/errors.h"
#include "core/storage/platform_secure_key_value_store.h"
#include "core/storage/read_ahead_secure_store.h"

namespace {

SessionSnapshot decodeSession(const QString &text, SessionRealm expected)
{
    const Json json = JsonText::parse(text.toUtf8());
    if (!json.is_object()) {
        throw FormatError(QStringLiteral("Session is not a map."));
    }
    SessionSnapshot snapshot = SessionSnapshot::fromJson(json);
    // A worker session found under the management key is rejected here, and read() then deletes
    // it.
    if (snapshot.realm != expected) {
        throw FormatError(QStringLiteral("Stored session realm does not match key."));
    }
    return snapshot;
}

std::shared_ptr<ReadAheadSecureStore> &pendingReadAhead()
{
    static std::shared_ptr<ReadAheadSecureStore> store;
    return store;
}

} // namespace

SecureSessionStorage::SecureSessionStorage(QString keyNamespace, std::shared_ptr<SecureKeyValueStore> store)
    : m_namespace(std::move(keyNamespace))
    , m_store(std::move(store))
{}

QString SecureSessionStorage::keyFor(SessionRealm realm) const
{
    return m_namespace + QLatin1Char('.') + sessionRealmCode(realm);
}

QCoro::Task<std::optional<SessionSnapshot>> SecureSessionStorage::read(SessionRealm realm)
{
    // The flag describes the latest management read, so a worker read leaves it alone.
    if (realm == SessionRealm::management) {
        m_managementEntryDiscarded = false;
    }
    const QString key = keyFor(realm);
    const std::optional<QString> text = co_await m_store->read(key);
    if (!text || text->isEmpty()) {
        co_return std::nullopt;
    }
    // co_await is not allowed in a catch handler, so the failure is noted and the removal awaited
    // afterwards. Exceptions other than FormatError reach the caller and leave the entry in place.
    bool malformed = false;
    std::optional<SessionSnapshot> snapshot;
    try {
        snapshot = decodeSession(*text, realm);
    } catch (const FormatError &) {
        malformed = true;
    }
    if (malformed) {
        if (realm == SessionRealm::management) {
            m_managementEntryDiscarded = true;
        }
        co_await m_store->remove(key);
        co_return std::nullopt;
    }
    // Such an entry is well formed, so it is removed without setting the discarded flag.
    if (!snapshot->hasAccessToken()) {
        co_await m_store->remove(key);
        co_return std::nullopt;
    }
    co_return snapshot;
}

QCoro::Task<void> SecureSessionStorage::write(SessionSnapshot snapshot)
{
    // Both checks come before the store is touched, so a rejected snapshot leaves the old entry
    // intact.
    snapshot.checkDomainInvariant();
    if (!snapshot.hasAccessToken()) {
        throw ArgumentError(QStringLiteral("session.accessToken"),
                            QStringLiteral("Access token must not be empty."), snapshot.accessToken);
    }
    co_await m_store->write(keyFor(snapshot.realm), JsonText::toQString(snapshot.toJson().dump()));
}

QCoro::Task<void> SecureSessionStorage::remove(SessionRealm realm)
{
    co_await m_store->remove(keyFor(realm));
}

QString DesktopSessionStorage::keyNamespace()
{
    return QStringLiteral("com.zelk.corvaneErpDesktop.prod.session.v1");
}

void DesktopSessionStorage::readAhead()
{
    auto store = std::make_shared<ReadAheadSecureStore>(std::make_shared<PlatformSecureKeyValueStore>());
    // Built just to derive the keys, so that the names read ahead match those read() asks for.
    const SecureSessionStorage keys(keyNamespace(), store);
    QStringList entries;
    for (SessionRealm realm : kAllRealms) {
        entries.append(keys.keyFor(realm));
    }
    store->readAhead(entries);
    pendingReadAhead() = std::move(store);
}

std::shared_ptr<SessionStorage> DesktopSessionStorage::create()
{
    // Taking the store empties the slot, so a second create() without another readAhead() gets a
    // new platform store.
    std::shared_ptr<SecureKeyValueStore> store = std::exchange(pendingReadAhead(), nullptr);
    if (!store) {
        store = std::make_shared<PlatformSecureKeyValueStore>();
    }
    return std::make_shared<SecureSessionStorage>(keyNamespace(), std::move(store));
}
