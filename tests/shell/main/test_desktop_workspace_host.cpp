/*
 * Drives DesktopWorkspaceHost through update() and watches what becomes of pages whose tabs close.
 * Each update carries the full list of open ids, so a tab is closed by sending an update that
 * leaves its id out. One group of tests counts heap releases, which must come once, after the
 * closed pages are gone and a quiet period has passed. Another closes and reopens a scrolled page
 * under the same id and expects its scroll bars to return to where they stood.
 */
#include "shell/main/desktop_idle_heap_release.h"
#include "shell/main/desktop_workspace_host.h"
#include "support/test_main.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

namespace {

// Puts "workbench" ahead of the open ids, so {a, b} becomes {workbench, a, b}, and activating the
// workbench is valid even with no tab open.
DesktopWorkspaceHost::Update updateFor(const QString &activeId, const QStringList &openIds)
{
    DesktopWorkspaceHost::Update update;
    update.activeId = activeId;
    update.workspaceIds = QStringList{QStringLiteral("workbench")} + openIds;
    update.identity = activeId;
    // A blank page is enough for counting pages; a test that needs content replaces build before
    // passing the update on.
    update.build = [] { return new QWidget; };
    return update;
}

// A page with one tall and wide scrolled area.
QWidget *scrolledPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *area = new QScrollArea;
    area->setObjectName(QStringLiteral("area"));
    auto *content = new QWidget;
    // Larger than the 400 by 300 host in both directions, so each bar has a range well above the
    // 700 and 300 the rows scroll to.
    content->setFixedSize(2000, 3000);
    area->setWidget(content);
    layout->addWidget(area);
    return page;
}

// Looks the area up anew for each opening, because a reopened page is a new widget. Gives null
// when the host has no page for the id.
QScrollArea *areaOf(DesktopWorkspaceHost &host, const QString &id)
{
    QWidget *page = host.pageFor(id);
    return page ? page->findChild<QScrollArea *>(QStringLiteral("area")) : nullptr;
}

} // namespace

class TestDesktopWorkspaceHost final : public QObject
{
    Q_OBJECT

private slots:
    void freedHeapIsReleasedOnceTheWorkspaceIsQuiet_data();
    void freedHeapIsReleasedOnceTheWorkspaceIsQuiet();
    void releaseWaitsForTheQuietPeriod();
    void reopenedTabFindsItsScrollPositions_data();
    void reopenedTabFindsItsScrollPositions();
};

void TestDesktopWorkspaceHost::freedHeapIsReleasedOnceTheWorkspaceIsQuiet_data()
{
    QTest::addColumn<QStringList>("opened");
    QTest::addColumn<QStringList>("kept");
    // The expected total; a value above zero also means that a release must be pending right after
    // the last close.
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
    // The workbench becomes active with each close, so the closed id is neither active nor listed.
    // With ten closes the updates follow one another without a wait, which is why one release must
    // cover them all.
    for (const QString &id : opened) {
        if (!kept.contains(id)) {
            // Taken before the update that closes the tab; QPointer turns null by itself once the
            // widget is destroyed.
            closedPages.append(host.containerFor(id));
            open.removeAll(id);
            host.update(updateFor(QStringLiteral("workbench"), open));
        }
    }
    // The extra one is the workbench: ten kept tabs give 11 children, nine give 10, none gives 1.
    QCOMPARE(host.childIds().size(), kept.size() + 1);
    // Read before the event loop runs again, so update() itself must have scheduled the release.
    QCOMPARE(host.heapRelease()->pending(), releases > 0);
    QTRY_COMPARE_WITH_TIMEOUT(host.heapRelease()->releases(), releases, 2000);
    QVERIFY(!host.heapRelease()->pending());
    // The closed pages went before their heap was given back.
    for (const QPointer<QWidget> &page : std::as_const(closedPages)) {
        QVERIFY(!page);
    }
    // A row expecting 0 passes the polling above at once, and a second release could still follow
    // the first; this wait gives either one time to show up.
    QTest::qWait(300);
    QCOMPARE(host.heapRelease()->releases(), releases);
}

void TestDesktopWorkspaceHost::releaseWaitsForTheQuietPeriod()
{
    int released = 0;
    DesktopIdleHeapRelease release(
        nullptr, [&released] { ++released; }, std::chrono::milliseconds(200));
    release.schedule();
    // The second schedule() comes at about 120 ms and moves the 200 ms deadline to about 320 ms.
    // The check at about 240 ms therefore falls after the first deadline and before the new one.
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

void TestDesktopWorkspaceHost::reopenedTabFindsItsScrollPositions_data()
{
    // One round of opening, scrolling and closing per point; reopenedAt is what the last round
    // must have left behind.
    QTest::addColumn<QList<QPoint>>("closedAt");
    QTest::addColumn<QPoint>("reopenedAt");

    QTest::newRow("never scrolled") << QList<QPoint>{{0, 0}} << QPoint(0, 0);
    QTest::newRow("scrolled down") << QList<QPoint>{{0, 700}} << QPoint(0, 700);
    QTest::newRow("scrolled across") << QList<QPoint>{{300, 0}} << QPoint(300, 0);
    QTest::newRow("scrolled both ways") << QList<QPoint>{{300, 700}} << QPoint(300, 700);
    // The second close forgets the first one's positions.
    QTest::newRow("scrolled, then back to the start") << QList<QPoint>{{300, 700}, {0, 0}} << QPoint(0, 0);
    QTest::newRow("scrolled, then only down") << QList<QPoint>{{300, 700}, {0, 400}} << QPoint(0, 400);
}

void TestDesktopWorkspaceHost::reopenedTabFindsItsScrollPositions()
{
    QFETCH(QList<QPoint>, closedAt);
    QFETCH(QPoint, reopenedAt);

    DesktopWorkspaceHost host;
    host.resize(400, 300);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QString id = QStringLiteral("a");
    auto open = [&] {
        DesktopWorkspaceHost::Update update = updateFor(id, {id});
        update.build = scrolledPage;
        host.update(update);
    };
    for (const QPoint &position : closedAt) {
        open();
        QScrollArea *area = areaOf(host, id);
        QVERIFY(area);
        // The range is known only after layout, and setValue() clamps to the maximum, so scrolling
        // earlier would store a smaller position than the row asks for.
        QTRY_VERIFY(area->verticalScrollBar()->maximum() > 1000);
        QTRY_VERIFY(area->horizontalScrollBar()->maximum() > 1000);
        area->horizontalScrollBar()->setValue(position.x());
        area->verticalScrollBar()->setValue(position.y());
        host.update(updateFor(QStringLiteral("workbench"), {}));
        // The page must really be gone, otherwise the next open() would show the old widget and
        // prove nothing about restoring.
        QVERIFY(!host.pageFor(id));
    }
    open();
    QScrollArea *area = areaOf(host, id);
    QVERIFY(area);
    // Polled, since a position can only be applied once the new page has been laid out and its
    // bars have a range.
    QTRY_COMPARE(area->verticalScrollBar()->value(), reopenedAt.y());
    QTRY_COMPARE(area->horizontalScrollBar()->value(), reopenedAt.x());
    // Restored once, not moved afterwards.
    QTest::qWait(50);
    QCOMPARE(QPoint(area->horizontalScrollBar()->value(), area->verticalScrollBar()->value()), reopenedAt);
}

APP_TEST_MAIN(TestDesktopWorkspaceHost)
#include "test_desktop_workspace_host.moc"
