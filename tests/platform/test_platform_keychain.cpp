#include "core/session/secure_session_storage.h"
#include "core/session/session_registry.h"
#include "core/storage/platform_secure_key_value_store.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QUuid>
#include <QtTest/QtTest>

namespace {

// The real store, noting every key asked for.
class KeyRecordingStore final : public SecureKeyValueStore
{
public:
    explicit KeyRecordingStore(std::shared_ptr<SecureKeyValueStore> store)
        : m_store(std::move(store))
    {}
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        keys.insert(key);
        return m_store->read(std::move(key));
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        keys.insert(key);
        return m_store->write(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override
    {
        keys.insert(key);
        return m_store->remove(std::move(key));
    }
    QSet<QString> keys;

private:
    std::shared_ptr<SecureKeyValueStore> m_store;
};

} // namespace

// Runs against the real credential store (an unlocked keyring in the test session). Windows' store
// names an entry by its key alone, whatever the service: the keys are the test's own, so that a
// signed-in user's session is never read, overwritten or deleted.
class TestPlatformKeychain final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void writeReadDelete();
    void sessionsSurviveARestart();
    void windowsEntryHoldsAtMostItsLimit_data();
    void windowsEntryHoldsAtMostItsLimit();
    void cleanupTestCase();

private:
    QString m_service;
    QString m_namespace;
    std::shared_ptr<KeyRecordingStore> m_store;
};

void TestPlatformKeychain::initTestCase()
{
    // A service of its own, so parallel runs and a developer's real entries never meet.
    m_service = QStringLiteral("CorvaneErpDesktopTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_namespace = QStringLiteral("com.zelk.corvaneErpDesktop.test-") +
                  QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".session.v1");
    m_store = std::make_shared<KeyRecordingStore>(std::make_shared<PlatformSecureKeyValueStore>(m_service));
}

void TestPlatformKeychain::writeReadDelete()
{
    const QString key = m_namespace + QStringLiteral(".management");
    const auto missing = awaitOutcome(m_store->read(key));
    QVERIFY2(missing.done && !missing.error, qPrintable(failureMessage(missing.error)));
    QVERIFY(!missing.value->has_value());

    const auto written = awaitOutcome(m_store->write(key, QStringLiteral("{\"a\":\"中文\"}")));
    QVERIFY2(written.done && !written.error, qPrintable(failureMessage(written.error)));
    const auto read = awaitOutcome(m_store->read(key));
    QCOMPARE(read.value->value(), QStringLiteral("{\"a\":\"中文\"}"));

    QVERIFY(!awaitOutcome(m_store->remove(key)).error);
    QVERIFY(!awaitOutcome(m_store->read(key)).value->has_value());
    // Deleting what is not there is no failure.
    QVERIFY(!awaitOutcome(m_store->remove(key)).error);
}

void TestPlatformKeychain::sessionsSurviveARestart()
{
    auto storage = std::make_shared<SecureSessionStorage>(m_namespace, m_store);
    SessionSnapshot s;
    s.realm = SessionRealm::management;
    s.accessToken = QStringLiteral("access-token");
    s.refreshToken = QStringLiteral("refresh-token");
    s.subjectId = QStringLiteral("1790000000000000001");
    s.businessDomain = ManagementBusinessDomain::av;
    {
        SessionRegistry registry(storage);
        QVERIFY(!awaitOutcome(registry.restoreAll()).error);
        const auto saved = awaitOutcome(registry.save(s));
        QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    }
    // The entry sits under the realm's key as the session's JSON.
    const auto raw = awaitOutcome(m_store->read(m_namespace + QStringLiteral(".management")));
    QCOMPARE(raw.value->value(), QString::fromStdString(s.toJson().dump()));

    SessionRegistry restarted(storage);
    QVERIFY(!awaitOutcome(restarted.restoreAll()).error);
    QCOMPARE(restarted.sessionFor(SessionRealm::management).value(), s);
    QVERIFY(restarted.managementDomainScope());
    QVERIFY(!awaitOutcome(restarted.clear()).error);
    QVERIFY(!awaitOutcome(m_store->read(storage->keyFor(SessionRealm::management))).value->has_value());
}

// The Windows credential store keeps at most 2,560 bytes (five times 512) per entry, the value's UTF-8.
void TestPlatformKeychain::windowsEntryHoldsAtMostItsLimit_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("stored");
    QTest::newRow("2,560 bytes") << QString(2560, QLatin1Char('a')) << true;
    QTest::newRow("2,559 bytes of Chinese") << QString(853, QChar(0x4E2D)) << true;
    QTest::newRow("2,561 bytes") << QString(2561, QLatin1Char('a')) << false;
    QTest::newRow("2,562 bytes of Chinese") << QString(854, QChar(0x4E2D)) << false;
}

void TestPlatformKeychain::windowsEntryHoldsAtMostItsLimit()
{
#ifndef Q_OS_WIN
    QSKIP("the limit is Windows' credential store's");
#endif
    QFETCH(QString, value);
    QFETCH(bool, stored);
    if (!stored && runningUnderWine()) {
        // Windows refuses a longer blob (ERROR_BAD_LENGTH); wine's store keeps it, and QtKeychain
        // leaves the check to the system.
        QSKIP("wine's credential store keeps entries past Windows' limit");
    }
    const QString key = m_namespace + QStringLiteral(".limit");
    const auto written = awaitOutcome(m_store->write(key, value));
    QVERIFY(written.done);
    QCOMPARE(!written.error, stored);
    const auto read = awaitOutcome(m_store->read(key));
    QVERIFY(read.done && !read.error);
    if (stored) {
        QCOMPARE(read.value->value(), value);
    } else {
        // A refused write leaves nothing behind, and says so.
        QVERIFY(!read.value->has_value());
        QVERIFY(failureMessage(written.error).contains(QStringLiteral("Secure store error")));
    }
    QVERIFY(!awaitOutcome(m_store->remove(key)).error);
}

void TestPlatformKeychain::cleanupTestCase()
{
    for (SessionRealm realm : kAllRealms) {
        awaitOutcome(m_store->remove(m_namespace + QLatin1Char('.') + sessionRealmCode(realm)));
    }
    // No key a signed-in client keeps its sessions under was ever touched.
    for (const QString &key : std::as_const(m_store->keys)) {
        QVERIFY2(!key.startsWith(DesktopSessionStorage::keyNamespace()), qPrintable(key));
    }
}

APP_TEST_GUILESS_MAIN(TestPlatformKeychain)
#include "test_platform_keychain.moc"
