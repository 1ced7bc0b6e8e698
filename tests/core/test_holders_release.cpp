/*
 * Registers a counting probe with the holder machinery, creates two clients through
 * ApiClient::forRealm, and then calls Holders::releaseAll several times over. The clients are
 * watched through QPointer, which turns null when its object is destroyed, and the probe reports
 * through a counter on the test's stack. Each round checks the same end state, so a later release
 * that brought an object back or disposed of it again would show.
 */
#include "core/holders.h"
#include "core/net/api_client.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

class ReleaseProbe final : public QObject
{
public:
    // Keeps only the address, so the counter has to outlive the probe.
    explicit ReleaseProbe(int *disposals)
        : m_disposals(disposals)
    {}
    void dispose() { ++*m_disposals; }

private:
    int *m_disposals;
};

struct ReleaseProbeHolder : Holder<ReleaseProbeHolder, ReleaseProbe>
{
    static QString typeName() { return QStringLiteral("ReleaseProbe"); }
};

} // namespace

// Releasing everything twice, with the process's clients created, neither recreates nor crashes.
class TestHoldersRelease final : public QObject
{
    Q_OBJECT

private slots:
    void secondReleaseIsNoOp_data();
    void secondReleaseIsNoOp();
};

void TestHoldersRelease::secondReleaseIsNoOp_data()
{
    QTest::addColumn<int>("releases");
    QTest::newRow("twice") << 2;
    QTest::newRow("three times") << 3;
}

void TestHoldersRelease::secondReleaseIsNoOp()
{
    QFETCH(int, releases);
    int disposals = 0;
    ReleaseProbeHolder::registerInstance(new ReleaseProbe(&disposals));
    QPointer<ApiClient> management = &ApiClient::forRealm(SessionRealm::management);
    QPointer<ApiClient> worker = &ApiClient::forRealm(SessionRealm::worker);

    for (int i = 0; i < releases; ++i) {
        Holders::releaseAll();
        QVERIFY(management.isNull());
        QVERIFY(worker.isNull());
        // Still 1 in the second and third rounds; a repeated disposal would make it 2.
        QCOMPARE(disposals, 1);
        QVERIFY(!ReleaseProbeHolder::tryInstance());
    }

    // After a release the clients come back on demand, and go again with the next release.
    QPointer<ApiClient> again = &ApiClient::forRealm(SessionRealm::management);
    QVERIFY(!again.isNull());
    QCOMPARE(again->realm(), SessionRealm::management);
    // The fresh client needs its own release, since the earlier ones ran before it existed.
    Holders::releaseAll();
    QVERIFY(again.isNull());
}

APP_TEST_GUILESS_MAIN(TestHoldersRelease)
#include "test_holders_release.moc"
