/*
 * Covers two separate parts of a workspace. An edit scope attached to a widget receives changed,
 * saved and busy marks from the widgets below it and passes them to callbacks; a form action bar
 * feeds its busy state into the nearest scope, delayed until the event loop turns. The context
 * controller holds a snapshot of filters, page, sort, scroll offsets, selection and focus, and
 * signals changes to it until it is disposed.
 */
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Records what a scope passes on. Busy reports are kept as a list, because the tests check their
// order and repetition and not just the last value.
struct Marks
{
    int changed = 0;
    int saved = 0;
    QList<bool> busy;
};

// The callbacks hold a reference to the marks, so these must outlive the host. Each test declares
// its marks before the host widget, which destroys them after it; this matters because a busy
// action bar still reports while it is being deleted.
DesktopWorkspaceEditScope *attachScope(QWidget *host, Marks &marks)
{
    return new DesktopWorkspaceEditScope(
        host, [&marks] { ++marks.changed; }, [&marks] { ++marks.saved; },
        [&marks](bool busy) { marks.busy.append(busy); });
}

} // namespace

class TestDesktopWorkspaceContext final : public QObject
{
    Q_OBJECT

private slots:
    void editScopeIsFoundUpTheParentChain();
    void editScopeOperationsDoNothingWithoutScope();
    void markValueChangedMarksOnlyDifferentValues();
    void nearestScopeWins();
    void actionBarReportsBusyAfterTheEventLoopTurns();
    void actionBarRemovedWhileBusyReportsNotBusy();
    void actionBarFollowsReplacedCallbacks();
    void newControllerHasDefaultSnapshot();
    void setFilterStoresAndRemoves();
    void everySetterNotifies();
    void scrollOffsetsAreNeverNegative();
    void selectionIsClearedOnlyExplicitly();
    void updateWithTheSameSnapshotIsSilent();
    void disposedControllerIgnoresUpdates();
    void handedOutFiltersAreCopies();
};

void TestDesktopWorkspaceContext::editScopeIsFoundUpTheParentChain()
{
    Marks marks;
    QWidget host;
    DesktopWorkspaceEditScope *scope = attachScope(&host, marks);
    auto *middle = new QWidget(&host);
    auto *leaf = new QWidget(middle);
    QCOMPARE(DesktopWorkspaceEditScope::maybeOf(leaf), scope);
    // The search begins at the widget itself, so the host finds its own scope too.
    QCOMPARE(DesktopWorkspaceEditScope::maybeOf(&host), scope);
    DesktopWorkspaceEditScope::markChanged(leaf);
    DesktopWorkspaceEditScope::markSaved(leaf);
    DesktopWorkspaceEditScope::markBusy(leaf, true);
    QCOMPARE(marks.changed, 1);
    QCOMPARE(marks.saved, 1);
    QCOMPARE(marks.busy, QList<bool>{true});
}

void TestDesktopWorkspaceContext::editScopeOperationsDoNothingWithoutScope()
{
    QWidget page;
    QCOMPARE(DesktopWorkspaceEditScope::maybeOf(&page), nullptr);
    // These calls have no visible result to compare; the test passes when they return without a
    // crash, also for a null widget.
    DesktopWorkspaceEditScope::markChanged(&page);
    DesktopWorkspaceEditScope::markSaved(&page);
    DesktopWorkspaceEditScope::markBusy(&page, true);
    DesktopWorkspaceEditScope::markChanged(nullptr);
}

void TestDesktopWorkspaceContext::markValueChangedMarksOnlyDifferentValues()
{
    Marks marks;
    QWidget host;
    attachScope(&host, marks);
    // Takes the old and the new value and marks a change only when they differ. It is used with
    // strings here and with integers below.
    DesktopWorkspaceEditScope::markValueChanged(&host, QStringLiteral("a"), QStringLiteral("a"));
    QCOMPARE(marks.changed, 0);
    DesktopWorkspaceEditScope::markValueChanged(&host, QStringLiteral("a"), QStringLiteral("b"));
    QCOMPARE(marks.changed, 1);
    // Equal values never clear a mark.
    DesktopWorkspaceEditScope::markValueChanged(&host, 3, 3);
    QCOMPARE(marks.changed, 1);
    QCOMPARE(marks.saved, 0);
}

void TestDesktopWorkspaceContext::nearestScopeWins()
{
    Marks tabMarks;
    Marks dialogMarks;
    QWidget tab;
    attachScope(&tab, tabMarks);
    auto *dialogHost = new QWidget(&tab);
    attachScope(dialogHost, dialogMarks);
    auto *input = new QWidget(dialogHost);
    // The search stops at the dialog's scope, so an edit inside the dialog does not mark the tab
    // around it as changed.
    DesktopWorkspaceEditScope::markChanged(input);
    QCOMPARE(dialogMarks.changed, 1);
    QCOMPARE(tabMarks.changed, 0);
}

void TestDesktopWorkspaceContext::actionBarReportsBusyAfterTheEventLoopTurns()
{
    Marks marks;
    QWidget host;
    attachScope(&host, marks);
    auto *bar = new DesktopFormActionBar(QStringLiteral("提交项目结算"), &host);
    // The first report is always made, also when not busy, but only after the event loop turns.
    QVERIFY(marks.busy.isEmpty());
    QVERIFY(waitUntil([&] { return marks.busy.size() == 1; }));
    QCOMPARE(marks.busy, QList<bool>{false});

    bar->setBusy(true);
    // Still one entry: setBusy() itself reports nothing, the report follows with the next turn of
    // the event loop.
    QVERIFY(marks.busy.size() == 1);
    QVERIFY(waitUntil([&] { return marks.busy.size() == 2; }));
    QCOMPARE(marks.busy.last(), true);
    QVERIFY(!bar->submitButton()->isEnabled());
    QVERIFY(!bar->cancelButton()->isEnabled());
    QVERIFY(bar->submitButton()->isBusy());

    // A change back and forth within one turn reports nothing new.
    bar->setBusy(false);
    bar->setBusy(true);
    // The loop has to run here, since a pending report could not arrive otherwise and the count
    // would prove nothing. By then the bar is busy again, which equals the last report.
    QTest::qWait(20);
    QCOMPARE(marks.busy.size(), 2);
}

void TestDesktopWorkspaceContext::actionBarRemovedWhileBusyReportsNotBusy()
{
    Marks marks;
    QWidget host;
    attachScope(&host, marks);
    auto *busyBar = new DesktopFormActionBar(QStringLiteral("保存"), &host);
    busyBar->setBusy(true);
    // The bar turned busy before its first report went out, so that report already says true and
    // no false comes before it.
    QVERIFY(waitUntil([&] { return marks.busy == QList<bool>{true}; }));
    delete busyBar;
    // Compared without waiting: on deletion the report is made at once, as the bar will not be
    // there for a later turn.
    QCOMPARE(marks.busy, (QList<bool>{true, false}));

    auto *idleBar = new DesktopFormActionBar(QStringLiteral("保存"), &host);
    // The third entry is the idle bar's own first report. Deleting it adds nothing, because false
    // was already the last thing it said.
    QVERIFY(waitUntil([&] { return marks.busy.size() == 3; }));
    delete idleBar;
    QCOMPARE(marks.busy, (QList<bool>{true, false, false}));
}

void TestDesktopWorkspaceContext::actionBarFollowsReplacedCallbacks()
{
    Marks first;
    Marks second;
    QWidget host;
    DesktopWorkspaceEditScope *scope = attachScope(&host, first);
    auto *bar = new DesktopFormActionBar(QStringLiteral("保存"), &host);
    // Lets the first report reach the old callbacks before they are replaced; still pending, it
    // would go to the new ones and upset the counts below.
    QVERIFY(waitUntil([&] { return first.busy.size() == 1; }));
    scope->setCallbacks([&] { ++second.changed; }, [&] { ++second.saved; },
                        [&](bool busy) { second.busy.append(busy); });
    bar->setBusy(true);
    QVERIFY(waitUntil([&] { return second.busy.size() == 1; }));
    QCOMPARE(second.busy, QList<bool>{true});
    // The bar was not rebuilt, so it has to reach the callbacks through the scope at the time of
    // each report and not keep the ones it started with.
    QCOMPARE(first.busy.size(), 1);
}

void TestDesktopWorkspaceContext::newControllerHasDefaultSnapshot()
{
    DesktopWorkspaceContextController controller;
    const DesktopWorkspaceContextSnapshot &snapshot = controller.snapshot();
    QVERIFY(snapshot.filters().isEmpty());
    QCOMPARE(snapshot.page(), 1);
    QVERIFY(snapshot.sortColumn().isEmpty());
    QVERIFY(snapshot.sortDirection().isEmpty());
    QCOMPARE(snapshot.tableScrollOffset(), 0.0);
    QCOMPARE(snapshot.detailScrollOffset(), 0.0);
    QVERIFY(!snapshot.selectedRowId());
    QVERIFY(!snapshot.focusedElementKey());
}

void TestDesktopWorkspaceContext::setFilterStoresAndRemoves()
{
    DesktopWorkspaceContextController controller;
    // A single blank is a real filter value and is stored untrimmed; only an empty string removes
    // the entry.
    controller.setFilter(QStringLiteral("projectName"), QStringLiteral(" "));
    QCOMPARE(controller.snapshot().filters().value(QStringLiteral("projectName")), QStringLiteral(" "));
    controller.setFilter(QStringLiteral("projectName"), QString());
    QVERIFY(!controller.snapshot().filters().contains(QStringLiteral("projectName")));
}

void TestDesktopWorkspaceContext::everySetterNotifies()
{
    DesktopWorkspaceContextController controller;
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    controller.setPage(3);
    controller.setPage(3);
    // Setting the same page twice signals twice: setters do not compare with the current value.
    QCOMPARE(spy.count(), 2);
    controller.setSort(QStringLiteral("amount"), QStringLiteral("desc"));
    controller.setFocusedElement(QStringLiteral("draft.projectName"));
    // Column and direction are set in one call and give one signal, the focus gives another: 2 + 1
    // + 1 = 4.
    QCOMPARE(spy.count(), 4);
    QCOMPARE(controller.snapshot().page(), 3);
    QCOMPARE(controller.snapshot().sortColumn(), QStringLiteral("amount"));
    QCOMPARE(controller.snapshot().focusedElementKey(),
             std::optional<QString>(QStringLiteral("draft.projectName")));
}

void TestDesktopWorkspaceContext::scrollOffsetsAreNeverNegative()
{
    DesktopWorkspaceContextController controller;
    // Negative offsets are raised to zero, so -12 is stored as 0.0, while 40.5 below is kept as it
    // is.
    controller.setTableScrollOffset(-12);
    controller.setDetailScrollOffset(40.5);
    QCOMPARE(controller.snapshot().tableScrollOffset(), 0.0);
    QCOMPARE(controller.snapshot().detailScrollOffset(), 40.5);
}

void TestDesktopWorkspaceContext::selectionIsClearedOnlyExplicitly()
{
    DesktopWorkspaceContextController controller;
    controller.setSelectedRow(QStringLiteral("17"));
    // Fields not named in the argument keep their values, so changing the page leaves row 17
    // selected.
    const DesktopWorkspaceContextSnapshot kept = controller.snapshot().copyWith({.page = 2});
    QCOMPARE(kept.selectedRowId(), std::optional<QString>(QStringLiteral("17")));
    // Naming the field with an empty optional clears it, which differs from leaving it out. A
    // caller that wants to keep the selection must therefore not name it at all.
    const DesktopWorkspaceContextSnapshot cleared =
        controller.snapshot().copyWith({.selectedRowId = std::optional<QString>()});
    QVERIFY(!cleared.selectedRowId());
    // In the setter an empty value means clear, as there is no field that could be left out.
    controller.setSelectedRow(std::nullopt);
    QVERIFY(!controller.snapshot().selectedRowId());
}

void TestDesktopWorkspaceContext::updateWithTheSameSnapshotIsSilent()
{
    DesktopWorkspaceContextController controller;
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    // Handing the controller its own snapshot back gives no signal, unlike a setter called with an
    // unchanged value.
    controller.update(controller.snapshot());
    QCOMPARE(spy.count(), 0);
    // An equal but different value is another snapshot.
    controller.update(controller.snapshot().copyWith({}));
    QCOMPARE(spy.count(), 1);
}

void TestDesktopWorkspaceContext::disposedControllerIgnoresUpdates()
{
    DesktopWorkspaceContextController controller;
    QSignalSpy spy(&controller, &DesktopWorkspaceContextController::changed);
    // From here on the setters neither store nor signal, but the snapshot can still be read and
    // keeps its default values.
    controller.dispose();
    controller.setFilter(QStringLiteral("projectName"), QStringLiteral("桥"));
    controller.setPage(4);
    QVERIFY(controller.snapshot().filters().isEmpty());
    QCOMPARE(controller.snapshot().page(), 1);
    QCOMPARE(spy.count(), 0);
}

void TestDesktopWorkspaceContext::handedOutFiltersAreCopies()
{
    DesktopWorkspaceContextController controller;
    controller.setFilter(QStringLiteral("status"), QStringLiteral("1"));
    DesktopWorkspaceContextSnapshot::Filters filters = controller.snapshot().filters();
    // Writes to the local copy only. Filters in the controller change through its own methods, so
    // a change cannot slip past the signal this way.
    filters.insert(QStringLiteral("status"), QStringLiteral("2"));
    QCOMPARE(controller.snapshot().filters().value(QStringLiteral("status")), QStringLiteral("1"));
}

APP_TEST_MAIN(TestDesktopWorkspaceContext)
#include "test_desktop_workspace_context.moc"
