#include "shell/main/desktop_idle_heap_release.h"
#include "shell/main/desktop_workspace_host.h"
#include "support/test_main.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>

namespace {

DesktopWorkspaceHost::Update updateFor(const QString &activeId, const QStringList &openIds)
{
    DesktopWorkspaceHost::Update update;
    update.activeId = activeId;
    update.workspaceIds = QStringList{QStringLiteral("workbench")} + openIds;
    update.identity = activeId;
    update.build = [] { return new QWidget; };
    return update;
}

} // namespace

class TestDesktopWorkspaceHost final : public QObject
{
    Q_OBJECT

private slots:
    void freedHeapIsReleasedOnceTheWorkspaceIsQuiet_data();
    void freedHeapIsReleasedOnceTheWorkspaceIsQuiet();
    void releaseWaitsForTheQuietPeriod();
};

void TestDesktopWorkspaceHost::freedHeapIsReleasedOnceTheWorkspaceIsQuiet_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<int>("releases");

    const QStringList ten = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                             QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"),
                             QStringLiteral("g"), QStringLiteral("h"), QStringLiteral("i"),
                             QStringLiteral("j")};
    QTest::newRow("tabs opened, none closed") << ten << ten << 0;
    QTest::newRow("one tab closed") << ten << ten.mid(1) << 1;
    QTest::newRow("ten closed in a row: one release") << ten << QStringList() << 1;
}

void TestDesktopWorkspaceHost::freedHeapIsReleasedOnceTheWorkspaceIsQuiet()
{
    QFETCH(QStringList, opened);
    QFETCH(QStringList, kept);
    QFETCH(int, releases);

    DesktopWorkspaceHost host;
    host.update(updateFor(QStringLiteral("workbench"), {}));
    QStringList open;
    for (const QString &id : opened) {
        open.append(id);
        host.update(updateFor(id, open));
    }
    // Closed one by one, as the tabs' close buttons do.
    QList<QPointer<QWidget>> closedPages;
    for (const QString &id : opened) {
        if (!kept.contains(id)) {
            closedPages.append(host.containerFor(id));
            open.removeAll(id);
            host.update(updateFor(QStringLiteral("workbench"), open));
        }
    }
    QCOMPARE(host.childIds().size(), kept.size() + 1);
    QCOMPARE(host.heapRelease()->pending(), releases > 0);
    QTRY_COMPARE_WITH_TIMEOUT(host.heapRelease()->releases(), releases, 2000);
    QVERIFY(!host.heapRelease()->pending());
    // The closed pages went before their heap was given back.
    for (const QPointer<QWidget> &page : std::as_const(closedPages)) {
        QVERIFY(!page);
    }
    QTest::qWait(300);
    QCOMPARE(host.heapRelease()->releases(), releases);
}

void TestDesktopWorkspaceHost::releaseWaitsForTheQuietPeriod()
{
    int released = 0;
    DesktopIdleHeapRelease release(
        nullptr, [&released] { ++released; }, std::chrono::milliseconds(200));
    release.schedule();
    QTest::qWait(120);
    // Another page freed within the quiet period starts it again.
    release.schedule();
    QTest::qWait(120);
    QCOMPARE(released, 0);
    QTRY_COMPARE_WITH_TIMEOUT(released, 1, 2000);
    QCOMPARE(release.releases(), 1);
    QTest::qWait(300);
    QCOMPARE(released, 1);
}

APP_TEST_MAIN(TestDesktopWorkspaceHost)
#include "test_desktop_workspace_host.moc"
