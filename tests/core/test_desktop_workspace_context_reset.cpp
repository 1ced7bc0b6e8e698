/*
 * Checks how a DesktopWorkspaceContextController goes back to its default context and when it
 * announces that. Each test builds its own controller, brings it into a state through the setters
 * or dispose(), then calls reset() and looks at the snapshot, isAtDefault() and the number of
 * changed signals.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "support/test_main.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

class TestDesktopWorkspaceContextReset final : public QObject
{
    Q_OBJECT

private slots:
    void resetReturnsToTheDefaultAndNotifiesOnce();
    void resetAtTheDefaultIsSilent();
    void anEqualButNewSnapshotIsNotTheDefault();
    void disposedControllerIgnoresReset();
};

void TestDesktopWorkspaceContextReset::resetReturnsToTheDefaultAndNotifiesOnce()
{
    DesktopWorkspaceContextController controller;
    controller.setFilter(QStringLiteral("draft.projectName"), QStringLiteral("桥"));
    controller.setPage(4);
    controller.setTableScrollOffset(120);
    controller.setSelectedRow(QStringLiteral("9"));
    QVERIFY(!controller.isAtDefault());
    // The spy is attached after the setters, so their own notifications are not counted and the
    // one expected signal belongs to reset().
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    controller.reset();
    QCOMPARE(spy.count(), 1);
    QVERIFY(controller.isAtDefault());
    QVERIFY(controller.snapshot().filters().isEmpty());
    QCOMPARE(controller.snapshot().page(), 1);
    QCOMPARE(controller.snapshot().tableScrollOffset(), 0.0);
    QVERIFY(!controller.snapshot().selectedRowId());
}

void TestDesktopWorkspaceContextReset::resetAtTheDefaultIsSilent()
{
    DesktopWorkspaceContextController controller;
    QVERIFY(controller.isAtDefault());
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    controller.reset();
    QCOMPARE(spy.count(), 0);
}

void TestDesktopWorkspaceContextReset::anEqualButNewSnapshotIsNotTheDefault()
{
    DesktopWorkspaceContextController controller;
    // Page 1 is also the page reset() restores, yet setting it takes the controller off the
    // default. isAtDefault() is therefore no comparison of values, and reset() still has to notify
    // once.
    controller.setPage(1);
    QVERIFY(!controller.isAtDefault());
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    controller.reset();
    QCOMPARE(spy.count(), 1);
    QVERIFY(controller.isAtDefault());
}

void TestDesktopWorkspaceContextReset::disposedControllerIgnoresReset()
{
    DesktopWorkspaceContextController controller;
    controller.setPage(2);
    controller.dispose();
    controller.reset();
    // The snapshot stays readable after dispose() and keeps the page set before it.
    QCOMPARE(controller.snapshot().page(), 2);
    QVERIFY(!controller.isAtDefault());
}

APP_TEST_MAIN(TestDesktopWorkspaceContextReset)
#include "test_desktop_workspace_context_reset.moc"
