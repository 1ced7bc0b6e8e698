/*
 * Checks the stored preferences and the portal choice that is restored from them. LocalStorage
 * hands out the shared PreferenceStore only after init(); a store with its own path writes lists
 * that a later store reads back. PortalController takes the last portal from such a store, but
 * ends on a portal it is allowed to use.
 */
#include "core/errors.h"
#include "core/session/portal_controller.h"
#include "core/storage/preference_store.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

class TestPreferencesAndPortal final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void localStorageNeedsInit();
    void listsRoundTrip();
    void restoreAlwaysEndsOnManagement_data();
    void restoreAlwaysEndsOnManagement();
    void emptyAllowedSetRefused();

private:
    QTemporaryDir m_dir;
};

void TestPreferencesAndPortal::initTestCase()
{
    // Points QStandardPaths at test locations, so the user's own settings stay untouched. It has
    // to run before anything asks for a standard folder.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
}

void TestPreferencesAndPortal::localStorageNeedsInit()
{
    LocalStorage storage;
    try {
        // Asking before init() must throw instead of handing out a store.
        storage.prefs();
        QFAIL("expected a failure");
    } catch (const StateError &e) {
        QCOMPARE(e.message(), QStringLiteral("LocalStorage not initialized. Call init() first."));
    }
    QVERIFY(!awaitOutcome(storage.init()).error);
    // Compares addresses: the storage refers to the shared instance, not to a copy of it.
    QCOMPARE(&storage.prefs(), &PreferenceStore::instance());
}

void TestPreferencesAndPortal::listsRoundTrip()
{
    const QString path = m_dir.filePath(QStringLiteral("lists.ini"));
    {
        PreferenceStore store(path);
        store.setStringList(PreferenceKeys::recentUsernames, {QStringLiteral("张三")});
        // The comma inside an entry must not split it: two entries go in and two come out, not
        // three.
        store.setStringList(QStringLiteral("two"), {QStringLiteral("a,b"), QStringLiteral("c")});
        store.sync();
    }
    PreferenceStore reopened(path);
    QCOMPARE(reopened.getStringList(PreferenceKeys::recentUsernames), QStringList{QStringLiteral("张三")});
    QCOMPARE(reopened.getStringList(QStringLiteral("two")),
             (QStringList{QStringLiteral("a,b"), QStringLiteral("c")}));
    QVERIFY(reopened.getStringList(QStringLiteral("missing")).isEmpty());
}

void TestPreferencesAndPortal::restoreAlwaysEndsOnManagement_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("lastIsManagement");
    QTest::newRow("absent") << "" << false;
    QTest::newRow("worker") << "worker" << false;
    // Stored names are compared with their case: Management is not management.
    QTest::newRow("other") << "Management" << false;
    QTest::newRow("management") << "management" << true;
}

void TestPreferencesAndPortal::restoreAlwaysEndsOnManagement()
{
    QFETCH(QString, stored);
    // One file per row, so no row sees the value another one stored.
    PreferenceStore store(m_dir.filePath(QStringLiteral("portal-%1.ini").arg(QTest::currentDataTag())));
    if (!stored.isEmpty()) {
        store.setString(PreferenceKeys::lastPortal, stored);
    }
    // Management is the sole allowed portal, so it becomes active whatever was stored.
    PortalController controller(PortalStorage(&store), {AppPortal::management});
    QVERIFY(!controller.isRestored());
    QVERIFY(!controller.activePortal());
    QSignalSpy spy(&controller, &ChangeNotifier::changed);
    QVERIFY(!awaitOutcome(controller.restore()).error);
    // Restoring notifies listeners exactly once.
    QCOMPARE(spy.count(), 1);
    QVERIFY(controller.isRestored());
    QCOMPARE(controller.activePortal(), std::optional(AppPortal::management));
    QFETCH(bool, lastIsManagement);
    // The last portal is reported only if the stored text named it; ending on management by
    // default does not fill it in.
    QCOMPARE(controller.lastPortal().has_value(), lastIsManagement);
}

void TestPreferencesAndPortal::emptyAllowedSetRefused()
{
    PreferenceStore store(m_dir.filePath(QStringLiteral("empty.ini")));
    try {
        // The constructor itself throws, as a controller without a permitted portal would have
        // none to restore to.
        PortalController controller(PortalStorage(&store), {});
        QFAIL("expected a failure");
    } catch (const ArgumentError &e) {
        QCOMPARE(e.name(), QStringLiteral("allowedPortals"));
        QCOMPARE(e.message(), QStringLiteral("At least one portal must be allowed."));
    }
}

APP_TEST_GUILESS_MAIN(TestPreferencesAndPortal)
#include "test_preferences_and_portal.moc"
