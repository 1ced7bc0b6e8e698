/*
 * Exercises a controller that holds an ordered list of open tabs, one active id and per-tab dirty
 * and busy marks, with the id "__desktop_workbench__" standing for the state in which no tab is
 * active. Tests that need several tabs start from openFour, which leaves A, B, C and D open in
 * that order. Where signals are counted, the QSignalSpy is attached after the set-up, so its count
 * covers just the calls under test. The closing rules are table-driven: a function ending in _data
 * supplies rows and its partner runs once for each of them.
 */
#include "shell/navigation/desktop_workspace_controller.h"
#include "support/test_main.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// QTest keeps table values in QVariants, so the enum must be a known metatype before addColumn and
// QFETCH can use it. The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(DesktopWorkspaceCloseCommand)

namespace {

// Falls back to the id as title and uses one fixed destination, since most tests look at ids
// alone. The reopen test builds its second entry by hand because it needs a different destination.
DesktopNavigationEntry entry(const QString &id, const QString &title = QString())
{
    return {id, title.isEmpty() ? id : title, DesktopDestination::projectPaymentList};
}

// Tabs A, B, C, D opened in order, with the given one active.
void openFour(DesktopWorkspaceController &workspace, const QString &active)
{
    // Opening a tab also activates it, so D is active when the loop ends.
    for (const char *id : {"A", "B", "C", "D"}) {
        workspace.open(entry(QString::fromLatin1(id)));
    }
    // Moves the activation from D to the wanted tab. The workbench id works here too, which is how
    // a test gets four open tabs with none of them active.
    workspace.activate(active);
}

// Reduces entries to their ids in list order, so a comparison checks both membership and position
// but ignores titles and destinations.
QStringList idsOf(const QList<DesktopNavigationEntry> &entries)
{
    QStringList ids;
    for (const DesktopNavigationEntry &item : entries) {
        ids.append(item.id());
    }
    return ids;
}

} // namespace

// QTest runs the private slots in the order of their declaration and pairs a slot with its _data
// twin by name. As the Q_OBJECT class lives in a source file, the moc output has to be included at
// the end.
class TestDesktopWorkspaceController final : public QObject
{
    Q_OBJECT

private slots:
    void startsWithTheWorkbenchOnly();
    void openAppendsAndActivatesAlwaysNotifying();
    void reopenReplacesInPlaceKeepingMarks();
    void activateNotifiesOnlyOnChange();
    void closeChoosesTheNextActiveTab_data();
    void closeChoosesTheNextActiveTab();
    void closeNotifiesUnlessEmpty();
    void closeTargets_data();
    void closeTargets();
    void marksFollowOpenTabsAndNotifyOnChange();
    void closingDropsMarks();
    void dirtyEntriesFollowTheGivenOrder();
    void retainWhereClosesTheRejectedAtOnce();
    void disposeEndsEverything();
};

void TestDesktopWorkspaceController::startsWithTheWorkbenchOnly()
{
    DesktopWorkspaceController workspace;
    QVERIFY(workspace.tabs().isEmpty());
    QCOMPARE(workspace.activeId(), QStringLiteral("__desktop_workbench__"));
    // The workbench is an id without an entry: it is active and listed in workspaceIds, yet
    // activeEntry is empty and tabs does not contain it.
    QVERIFY(!workspace.activeEntry());
    QCOMPARE(workspace.workspaceIds(), QStringList{QStringLiteral("__desktop_workbench__")});
}

void TestDesktopWorkspaceController::openAppendsAndActivatesAlwaysNotifying()
{
    DesktopWorkspaceController workspace;
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    workspace.open(entry(QStringLiteral("A")));
    workspace.open(entry(QStringLiteral("B")));
    // B is already open and active. The call adds no second tab but still emits, which makes the
    // third signal.
    workspace.open(entry(QStringLiteral("B")));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(idsOf(workspace.tabs()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(workspace.activeId(), QStringLiteral("B"));
    // The workbench id comes first, followed by the tabs in their order.
    QCOMPARE(workspace.workspaceIds(), (QStringList{QStringLiteral("__desktop_workbench__"),
                                                    QStringLiteral("A"), QStringLiteral("B")}));
}

void TestDesktopWorkspaceController::reopenReplacesInPlaceKeepingMarks()
{
    DesktopWorkspaceController workspace;
    // D is made active so that reopening B must also move the activation.
    openFour(workspace, QStringLiteral("D"));
    workspace.markDirty(QStringLiteral("B"));
    workspace.setBusy(QStringLiteral("B"), true);
    // The id is the same but title and destination differ. The entry is replaced at its position,
    // index 1, instead of being appended, and both marks set above must survive the replacement.
    workspace.open(DesktopNavigationEntry(QStringLiteral("B"), QStringLiteral("编辑项目付款"),
                                          DesktopDestination::projectPayment));
    QCOMPARE(idsOf(workspace.tabs()), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                   QStringLiteral("C"), QStringLiteral("D")}));
    QCOMPARE(workspace.activeId(), QStringLiteral("B"));
    QCOMPARE(workspace.activeEntry()->title(), QStringLiteral("编辑项目付款"));
    QCOMPARE(workspace.activeEntry()->destination(), DesktopDestination::projectPayment);
    QVERIFY(workspace.isDirty(QStringLiteral("B")));
    QVERIFY(workspace.isBusy(QStringLiteral("B")));
}

void TestDesktopWorkspaceController::activateNotifiesOnlyOnChange()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("B"));
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    workspace.activate(QStringLiteral("B"));
    // An id that is not open is ignored: no signal, and B stays active instead of the workbench
    // taking over.
    workspace.activate(QStringLiteral("missing"));
    QCOMPARE(spy.count(), 0);
    QCOMPARE(workspace.activeId(), QStringLiteral("B"));
    workspace.activate(QStringLiteral("__desktop_workbench__"));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!workspace.activeEntry());
}

void TestDesktopWorkspaceController::closeChoosesTheNextActiveTab_data()
{
    QTest::addColumn<QString>("active");
    QTest::addColumn<QStringList>("closed");
    QTest::addColumn<QString>("expected");
    // When the active tab is closed, its old index is looked up in the shortened list, and the
    // last tab is taken if that index is past the end. Closing A and B with B active: old index 1,
    // C and D remain, so D is next. Closing A, C and D with C active: old index 2, just B remains,
    // so B is next.
    const QString workbench = QStringLiteral("__desktop_workbench__");
    QTest::newRow("the active one: its right neighbour") << "B" << QStringList{"B"} << "C";
    QTest::newRow("the active last one: the new last") << "D" << QStringList{"D"} << "C";
    QTest::newRow("a run with the active one: what stands there now") << "B" << QStringList{"A", "B"} << "D";
    QTest::newRow("all of them: the workbench") << "B" << QStringList{"A", "B", "C", "D"} << workbench;
    // The index rule applies only if the active tab is among the closed ones; otherwise the active
    // id stays, wherever the tab now stands.
    QTest::newRow("another tab: the active stays") << "B" << QStringList{"D"} << "B";
    QTest::newRow("from the workbench: it stays") << workbench << QStringList{"A"} << workbench;
    QTest::newRow("the first and the last around the active") << "C" << QStringList{"A", "C", "D"} << "B";
}

void TestDesktopWorkspaceController::closeChoosesTheNextActiveTab()
{
    QFETCH(QString, active);
    QFETCH(QStringList, closed);
    QFETCH(QString, expected);
    DesktopWorkspaceController workspace;
    openFour(workspace, active);
    workspace.close(closed);
    QCOMPARE(workspace.activeId(), expected);
    for (const QString &id : closed) {
        QVERIFY(!workspace.entryFor(id));
    }
}

void TestDesktopWorkspaceController::closeNotifiesUnlessEmpty()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("B"));
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    workspace.close({});
    QCOMPARE(spy.count(), 0);
    // Neither id is open, so no tab goes, yet the signal is still emitted. Only an empty list is
    // silent.
    workspace.close({QStringLiteral("X"), QStringLiteral("Y")});
    QCOMPARE(spy.count(), 1);
    QCOMPARE(workspace.tabs().size(), 4);
    workspace.close({QStringLiteral("A")});
    QCOMPARE(spy.count(), 2);
    QCOMPARE(workspace.activeId(), QStringLiteral("B"));
}

void TestDesktopWorkspaceController::closeTargets_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<DesktopWorkspaceCloseCommand>("command");
    QTest::addColumn<QStringList>("targets");
    using C = DesktopWorkspaceCloseCommand;
    QTest::newRow("current") << "B" << C::current << QStringList{"B"};
    QTest::newRow("others") << "B" << C::others << QStringList{"A", "C", "D"};
    QTest::newRow("left") << "C" << C::left << QStringList{"A", "B"};
    QTest::newRow("right") << "B" << C::right << QStringList{"C", "D"};
    QTest::newRow("left of the first") << "A" << C::left << QStringList{};
    QTest::newRow("right of the last") << "D" << C::right << QStringList{};
    // An id that is not open yields no targets, even for "others", where a plain "all except this
    // id" would return all four tabs. The workbench id in the next row behaves the same way.
    QTest::newRow("not open") << "X" << C::others << QStringList{};
    QTest::newRow("never the workbench") << "__desktop_workbench__" << C::others << QStringList{};
}

void TestDesktopWorkspaceController::closeTargets()
{
    QFETCH(QString, id);
    QFETCH(DesktopWorkspaceCloseCommand, command);
    QFETCH(QStringList, targets);
    DesktopWorkspaceController workspace;
    // A is active in every row, so the targets must follow from the id passed in and not from the
    // active tab.
    openFour(workspace, QStringLiteral("A"));
    QCOMPARE(workspace.closeTargets(id, command), targets);

    DesktopWorkspaceController single;
    single.open(entry(QStringLiteral("A")));
    QVERIFY(single.closeTargets(QStringLiteral("A"), DesktopWorkspaceCloseCommand::others).isEmpty());
}

void TestDesktopWorkspaceController::marksFollowOpenTabsAndNotifyOnChange()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("A"));
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    // Marks attach to open tabs only. For the workbench and for an unknown id the calls store
    // nothing and emit nothing.
    workspace.markDirty(QStringLiteral("__desktop_workbench__"));
    workspace.markDirty(QStringLiteral("X"));
    workspace.setBusy(QStringLiteral("__desktop_workbench__"), true);
    workspace.setBusy(QStringLiteral("X"), true);
    QCOMPARE(spy.count(), 0);
    QVERIFY(!workspace.isDirty(QStringLiteral("__desktop_workbench__")));

    workspace.markDirty(QStringLiteral("A"));
    // Repeating a mark changes nothing, so two calls give one signal.
    workspace.markDirty(QStringLiteral("A"));
    QCOMPARE(spy.count(), 1);
    workspace.setBusy(QStringLiteral("A"), true);
    workspace.setBusy(QStringLiteral("A"), true);
    // B was not busy, so clearing it is no change. The second signal comes from the first setBusy
    // on A.
    workspace.setBusy(QStringLiteral("B"), false);
    QCOMPARE(spy.count(), 2);
    workspace.setBusy(QStringLiteral("A"), false);
    QCOMPARE(spy.count(), 3);
    workspace.markSaved(QStringLiteral("A"));
    workspace.markSaved(QStringLiteral("A"));
    QCOMPARE(spy.count(), 4);
    QVERIFY(!workspace.isDirty(QStringLiteral("A")));
    QVERIFY(!workspace.isBusy(QStringLiteral("A")));
}

void TestDesktopWorkspaceController::closingDropsMarks()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("A"));
    workspace.markDirty(QStringLiteral("C"));
    workspace.setBusy(QStringLiteral("C"), true);
    workspace.close({QStringLiteral("C")});
    // Marks are kept by id, so a leftover from the closed tab would show up on the new C. The tab
    // itself returns at the end, giving A, B, D, C.
    workspace.open(entry(QStringLiteral("C")));
    QVERIFY(!workspace.isDirty(QStringLiteral("C")));
    QVERIFY(!workspace.isBusy(QStringLiteral("C")));
    QCOMPARE(idsOf(workspace.tabs()).last(), QStringLiteral("C"));
}

void TestDesktopWorkspaceController::dirtyEntriesFollowTheGivenOrder()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("A"));
    workspace.markDirty(QStringLiteral("B"));
    workspace.markDirty(QStringLiteral("D"));
    // The result follows the argument and not the tab order, so D precedes B. X drops out because
    // it is not open, A because it is not dirty.
    const QList<DesktopNavigationEntry> dirty = workspace.dirtyEntries(
        {QStringLiteral("D"), QStringLiteral("X"), QStringLiteral("A"), QStringLiteral("B")});
    QCOMPARE(idsOf(dirty), (QStringList{QStringLiteral("D"), QStringLiteral("B")}));
}

void TestDesktopWorkspaceController::retainWhereClosesTheRejectedAtOnce()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("B"));
    workspace.markDirty(QStringLiteral("B"));
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    workspace.retainWhere(
        [](const DesktopNavigationEntry &item) { return item.id() == QStringLiteral("D"); });
    // Three tabs are rejected but the change is reported once, after which the active id is
    // already settled.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(idsOf(workspace.tabs()), QStringList{QStringLiteral("D")});
    // B was active at index 1 and only D remains, so the choice falls on the last tab, as it does
    // with close.
    QCOMPARE(workspace.activeId(), QStringLiteral("D"));
    QVERIFY(!workspace.isDirty(QStringLiteral("B")));
}

void TestDesktopWorkspaceController::disposeEndsEverything()
{
    DesktopWorkspaceController workspace;
    openFour(workspace, QStringLiteral("C"));
    workspace.markDirty(QStringLiteral("C"));
    // Attached before dispose, so the final count of zero also shows that dispose itself emits
    // nothing, although it empties the list and resets the active id.
    QSignalSpy spy(&workspace, &DesktopWorkspaceController::changed);
    workspace.dispose();
    QVERIFY(workspace.tabs().isEmpty());
    QCOMPARE(workspace.activeId(), QStringLiteral("__desktop_workbench__"));
    // From here on each call must be without effect: no tab opens, no mark is stored and no signal
    // is emitted.
    workspace.open(entry(QStringLiteral("E")));
    workspace.activate(QStringLiteral("__desktop_workbench__"));
    workspace.close({QStringLiteral("C")});
    workspace.markDirty(QStringLiteral("E"));
    workspace.markSaved(QStringLiteral("C"));
    workspace.setBusy(QStringLiteral("E"), true);
    QVERIFY(workspace.tabs().isEmpty());
    QVERIFY(!workspace.isDirty(QStringLiteral("C")));
    QCOMPARE(spy.count(), 0);
}

APP_TEST_MAIN(TestDesktopWorkspaceController)
#include "test_desktop_workspace_controller.moc"
