/*
 * Exercises the core shared by list pages: columns, highlight, scroll, focus, query, stored
 * selection, the detail dialog, questions before a change and export toasts. Most tests build a
 * small shown page whose core writes to a workspace context, then compare the core, the table and
 * the context snapshot. Restoring, detail loads and questions end later in the event loop, so
 * those tests hold the task and wait for a condition instead of expecting a result at once. Small
 * coroutines stand in for loads, exports and changes and end in a chosen way.
 */
#include "core/errors.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_question.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_pagination.h"
#include "kit/table/desktop_table_selection.h"

#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QCoro/QCoroTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

// A page of the smallest kind: the core's table and pagination and two fields, one of which keeps its
// focus in the page context.
struct Fixture
{
    // The context and the page are declared before the core because the core is initialised with
    // their addresses. Members are destroyed in reverse, so the core goes while both still exist.
    DesktopWorkspaceContextController context;
    QWidget page;
    DesktopListCore core{&page, &context, QStringLiteral("tool")};
    // Created without a parent; the layout below hands both fields to the page, which deletes
    // them.
    QLineEdit *kept = new QLineEdit;
    QLineEdit *other = new QLineEdit;

    Fixture()
    {
        // Has to come before table() and pagination() are put into the layout, since both are made
        // here.
        core.buildTable();
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(kept);
        layout->addWidget(other);
        layout->addWidget(core.table());
        layout->addWidget(core.pagination());
        // Maps a focused widget to the key stored for it. Returning nothing means the widget has
        // no key, as for the second field.
        core.trackFocus([this](QWidget *now) -> std::optional<QString> {
            return now == kept ? std::optional<QString>(QStringLiteral("name")) : std::nullopt;
        });
        page.resize(800, 600);
        page.show();
    }
    // The focus function captures this fixture. Tracking ends before the members are destroyed, so
    // hiding and deleting the fields cannot call into a half-destroyed fixture.
    ~Fixture() { core.stopTrackingFocus(); }

    // Both values are reached through pointers, so a test can change them after the dialog has
    // been shown; they must outlive it.
    DesktopListCore::DetailDialog detail(bool *held, int *retries)
    {
        DesktopListCore::DetailDialog spec;
        spec.title = QStringLiteral("工具详情");
        spec.objectName = QStringLiteral("tool-detail-dialog");
        spec.held = [held] { return *held; };
        spec.retry = [retries] { ++*retries; };
        return spec;
    }
};

// A load that counts its runs. The result tells the restore whether there is a view to bring back.
QCoro::Task<bool> counted(int *loads, bool viewBack)
{
    ++*loads;
    co_return viewBack;
}

// The export's own result type; tellExport is handed the value that means success along with the
// task.
enum class Exported
{
    saved,
    dismissed,
};

// A throw is kept inside the task and comes out where the task is awaited, not at this call.
QCoro::Task<Exported> exportEnding(Exported outcome, bool throws)
{
    if (throws) {
        throw StateError(QStringLiteral("导出失败"));
    }
    co_return outcome;
}

// The ways a confirmed change can end: two that go through, with the question closed by the change
// or not, one that returns a refusal text and one that throws.
enum class ChangeEnd
{
    done,
    doneAndClosed,
    refused,
    threw,
};

// A change of a question that ends as told, after a turn of the event loop; `route` is the question's.
QCoro::Task<std::optional<QString>> changeEnding(ChangeEnd end, QPointer<DesktopModalRoute> route)
{
    // The pause keeps the change running when the confirm click returns, which is what lets the
    // test see the busy state.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    switch (end) {
    case ChangeEnd::done:
        co_return std::nullopt;
    case ChangeEnd::doneAndClosed:
        // The route may have been destroyed during the pause; the guarded pointer is then null and
        // there is nothing left to close.
        if (route) {
            route->close();
        }
        co_return std::nullopt;
    case ChangeEnd::refused:
        co_return QStringLiteral("工具仍在借出");
    case ChangeEnd::threw:
        throw StateError(QStringLiteral("工具库房已关闭"));
    }
    co_return std::nullopt;
}

} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro has to stand outside any namespace,
// hence its place here after the unnamed one.
Q_DECLARE_METATYPE(ChangeEnd)

// The list core: what every list page keeps of its view and how its detail dialog comes and goes.
class TestDesktopListCore final : public QObject
{
    Q_OBJECT

private slots:
    void tableAndPaginationAreNamedAfterThePage();
    void highlightIsKeptInThePageContextWhenAsked();
    void columnsAreMadeAgainOnlyWhenTheirSignatureChanges();
    void restoreStartsKeepingTheTableScroll();
    void restoreLoadsAfterTheFrameThenBringsTheViewBack();
    void keepQueryStoresTheQueryWithTheChangesGiven();
    void focusIsKeptByTheKeyOfItsField();
    void aLaterDetailLoadMakesTheEarlierStale();
    void detailDialogClosesUnlessHeldAndEndsItsGeneration();
    void storedSelectionRoundTrips();
    void failureTextOfNamesTheFailure();
    void aRefusedRemovalKeepsTheQuestionAndRunsNothingAfter();
    void aQuestionIsNeverLeftBusyOnceItsChangeEnded_data();
    void aQuestionIsNeverLeftBusyOnceItsChangeEnded();
    void anExportTellsItsEndAsAToast();
};

void TestDesktopListCore::tableAndPaginationAreNamedAfterThePage()
{
    Fixture fixture;
    QCOMPARE(fixture.core.table()->objectName(), QStringLiteral("tool-table"));
    QCOMPARE(fixture.core.pagination()->objectName(), QStringLiteral("tool-pagination"));
    // The suffix is appended as given, so the caller supplies the dash.
    QCOMPARE(fixture.core.partName("-export"), QStringLiteral("tool-export"));
}

void TestDesktopListCore::columnsAreMadeAgainOnlyWhenTheirSignatureChanges()
{
    const auto columns = [](const QString &title) {
        return QList<DesktopTableColumn>{{QStringLiteral("code"), QStringLiteral("编号")},
                                         {QStringLiteral("name"), title}};
    };
    int made = 0;
    // Returns a builder instead of the columns, so the counter rises only when the core really
    // asks for them.
    const auto make = [&made, &columns](const QString &title) {
        return [&made, &columns, title] {
            ++made;
            return columns(title);
        };
    };

    // Without a column state the table takes them.
    Fixture plain;
    plain.core.updateColumns(QStringLiteral("code asc"), make(QStringLiteral("名称")));
    QCOMPARE(made, 1);
    QCOMPARE(plain.core.table()->columns().size(), 2);
    // Same signature as the call before, so the builder is not run and the count stays at 1.
    plain.core.updateColumns(QStringLiteral("code asc"), make(QStringLiteral("名称")));
    QCOMPARE(made, 1);

    // With one, the state takes them, its choice kept in the page context.
    Fixture fixture;
    // The state is built with the signature "code asc", so it already counts as having columns for
    // that signature before any update.
    DesktopTableColumnState *state = fixture.core.buildColumnState(
        columns(QStringLiteral("名称")), {{QStringLiteral("name"), QStringLiteral("名称")}},
        {QStringLiteral("name")}, {}, true, nullptr, QStringLiteral("code asc"));
    QCOMPARE(fixture.core.columnState(), state);
    // Both columns are known to the state, but just "name" was given as visible.
    QCOMPARE(state->visibleKeys(), QStringList{QStringLiteral("name")});
    // The title differs but the signature does not, so the new title is not picked up. A page must
    // put everything its columns depend on into the signature.
    fixture.core.updateColumns(QStringLiteral("code asc"), make(QStringLiteral("品名")));
    QCOMPARE(made, 1);
    // The new signature runs the builder a second time, counting the one run for the plain table,
    // and the title changes with it.
    fixture.core.updateColumns(QStringLiteral("code desc"), make(QStringLiteral("品名")));
    QCOMPARE(made, 2);
    QCOMPARE(state->allColumns().at(1).title, QStringLiteral("品名"));
}

void TestDesktopListCore::highlightIsKeptInThePageContextWhenAsked()
{
    Fixture fixture;
    fixture.core.highlight(QStringLiteral("a"));
    QCOMPARE(fixture.core.highlighted(), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(fixture.core.table()->selectedId(), std::optional<QString>(QStringLiteral("a")));
    QCOMPARE(fixture.context.snapshot().selectedRowId(), std::optional<QString>(QStringLiteral("a")));
    // Shown, not kept.
    fixture.core.highlight(QStringLiteral("b"), false);
    QCOMPARE(fixture.core.table()->selectedId(), std::optional<QString>(QStringLiteral("b")));
    QCOMPARE(fixture.context.snapshot().selectedRowId(), std::optional<QString>(QStringLiteral("a")));
    // Taken, shown at the next rebuild.
    fixture.core.setHighlighted(std::nullopt);
    QCOMPARE(fixture.core.highlighted(), std::nullopt);
    QCOMPARE(fixture.core.table()->selectedId(), std::optional<QString>(QStringLiteral("b")));
    // Clearing through highlight also clears the stored row, which had been "a" since the first
    // call.
    fixture.core.highlight(std::nullopt);
    QCOMPARE(fixture.context.snapshot().selectedRowId(), std::nullopt);
}

void TestDesktopListCore::restoreStartsKeepingTheTableScroll()
{
    Fixture fixture;
    // Two separate flags: whether the restore is over, and whether scrolling is written to the
    // context. Recording before the restore is over could overwrite the stored offset with the
    // fresh table's.
    QVERIFY(!fixture.core.isRestored());
    QVERIFY(!fixture.core.recordsTableScroll());
    // Nothing to scroll: the stored offset comes back within the table's range.
    fixture.context.setTableScrollOffset(240);
    fixture.core.restoreTableScroll();
    QCOMPARE(fixture.core.table()->scrollOffset(), 0);
    fixture.core.finishRestore();
    QVERIFY(fixture.core.isRestored());
    QVERIFY(fixture.core.recordsTableScroll());

    Fixture unread;
    // Ends the restore without starting to record, unlike finishRestore, which sets both.
    unread.core.markRestored();
    QVERIFY(unread.core.isRestored());
    QVERIFY(!unread.core.recordsTableScroll());
}

void TestDesktopListCore::restoreLoadsAfterTheFrameThenBringsTheViewBack()
{
    Fixture fixture;
    int loads = 0;
    int views = 0;
    // Takes the load and the function that brings the view back. The second runs once the load has
    // answered true.
    fixture.core.restoreAfterFrame([&loads] { return counted(&loads, true); }, [&views] { ++views; });
    // Nothing before the frame.
    QCOMPARE(loads, 0);
    QVERIFY(waitUntil([&] { return fixture.core.isRestored(); }));
    QCOMPARE(loads, 1);
    QCOMPARE(views, 1);
    QVERIFY(fixture.core.recordsTableScroll());

    // A load that leaves no view to bring back ends the restore there.
    Fixture fresh;
    int freshViews = 0;
    fresh.core.restoreAfterFrame([&loads] { return counted(&loads, false); },
                                 [&freshViews] { ++freshViews; });
    QVERIFY(waitUntil([&] { return fresh.core.isRestored(); }));
    // Gives a view function queued by mistake the chance to run before the count is checked.
    QCoreApplication::processEvents();
    // The counter is shared with the first page, so 2 means one load for each.
    QCOMPARE(loads, 2);
    QCOMPARE(freshViews, 0);
    QVERIFY(fresh.core.recordsTableScroll());

    // A page that may not read its list is restored at once, loading nothing.
    Fixture unread;
    // The third function says whether the page may read its list. A false answer ends the restore
    // inside this call, so no waiting is needed before the next check.
    unread.core.restoreAfterFrame([&loads] { return counted(&loads, true); }, [] {}, [] { return false; });
    QVERIFY(unread.core.isRestored());
    QVERIFY(!unread.core.recordsTableScroll());
    // Long enough for a load put off to a later frame to show up in the count, which must stay at
    // 2.
    QTest::qWait(20);
    QCOMPARE(loads, 2);
}

void TestDesktopListCore::keepQueryStoresTheQueryWithTheChangesGiven()
{
    Fixture fixture;
    // Set beforehand so the last check can tell a value left alone from one reset to empty.
    fixture.context.setSelectedRow(QStringLiteral("a"));
    DesktopWorkspaceContextSnapshot::Changes changes;
    // The one field filled in; the others stay unset and mean no change.
    changes.tableScrollOffset = 36;
    fixture.core.keepQuery({{QStringLiteral("name"), QStringLiteral("钻头")}}, 3, QStringLiteral("code"),
                           QStringLiteral("desc"), changes);
    const DesktopWorkspaceContextSnapshot snapshot = fixture.context.snapshot();
    QCOMPARE(snapshot.filters().value(QStringLiteral("name")), QStringLiteral("钻头"));
    QCOMPARE(snapshot.page(), 3);
    QCOMPARE(snapshot.sortColumn(), QStringLiteral("code"));
    QCOMPARE(snapshot.sortDirection(), QStringLiteral("desc"));
    QCOMPARE(snapshot.tableScrollOffset(), 36.0);
    // What the changes leave out stays.
    QCOMPARE(snapshot.selectedRowId(), std::optional<QString>(QStringLiteral("a")));
}

void TestDesktopListCore::focusIsKeptByTheKeyOfItsField()
{
    Fixture fixture;
    // Focus changes reach the application only once the window is up, so the test waits for it
    // before moving the focus.
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));
    fixture.kept->setFocus(Qt::OtherFocusReason);
    QVERIFY(waitUntil([&] { return fixture.context.snapshot().focusedElementKey().has_value(); }));
    QCOMPARE(fixture.context.snapshot().focusedElementKey(), std::optional<QString>(QStringLiteral("name")));
    // A field without a key leaves the last key.
    fixture.other->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.context.snapshot().focusedElementKey(), std::optional<QString>(QStringLiteral("name")));
    // A page that stopped tracking keeps nothing more.
    fixture.context.setFocusedElement(std::nullopt);
    fixture.core.stopTrackingFocus();
    fixture.kept->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QCOMPARE(fixture.context.snapshot().focusedElementKey(), std::nullopt);
    // The stored key's field comes back only when shown and enabled, if the page asks so.
    fixture.other->setEnabled(false);
    // With the second argument set, a disabled field is not given the focus.
    DesktopListCore::restoreFocus(fixture.other, true);
    QVERIFY(!fixture.other->hasFocus());
    // A stored key may match no field, so a null field has to be accepted.
    DesktopListCore::restoreFocus(nullptr, false);
}

void TestDesktopListCore::aLaterDetailLoadMakesTheEarlierStale()
{
    Fixture fixture;
    // Opening stores the offset as the target to scroll back to and in the context, but does not
    // record yet: a new dialog starts at the top and would replace 120 with 0.
    fixture.core.openDetailAt(120);
    QVERIFY(fixture.core.isDetailOpen());
    QCOMPARE(fixture.core.detailScrollTarget(), 120.0);
    QCOMPARE(fixture.context.snapshot().detailScrollOffset(), 120.0);
    QVERIFY(!fixture.core.recordsDetailScroll());
    // Each load takes a number before it starts and compares it when it ends. Taking the second
    // number is enough to make the first one stale.
    const quint64 first = fixture.core.nextDetailGeneration();
    const quint64 second = fixture.core.nextDetailGeneration();
    QVERIFY(!fixture.core.isCurrentDetail(first));
    QVERIFY(fixture.core.isCurrentDetail(second));
    // No dialog to scroll: the detail's scroll is kept from the next frame on, while still current.
    bool current = true;
    // The function is asked when the frame comes, not now, so a detail replaced in between does
    // not start recording.
    fixture.core.scrollDetailBackAfterFrame([&current] { return current; });
    QVERIFY(waitUntil([&] { return fixture.core.recordsDetailScroll(); }));
    fixture.core.stopRecordingDetailScroll();
    // Same call with an outdated detail: after the wait, recording is still off.
    current = false;
    fixture.core.scrollDetailBackAfterFrame([&current] { return current; });
    QTest::qWait(20);
    QVERIFY(!fixture.core.recordsDetailScroll());
}

void TestDesktopListCore::detailDialogClosesUnlessHeldAndEndsItsGeneration()
{
    Fixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));
    bool held = true;
    int retries = 0;
    DesktopDetailDialog *built = nullptr;
    DesktopListCore::DetailDialog spec = fixture.detail(&held, &retries);
    // Receives the dialog and its route once they exist. The check inside the lambda returns from
    // the lambda alone, so the pointer stays null if it fails and the comparison below catches
    // that.
    spec.built = [&built](DesktopDetailDialog *dialog, DesktopModalRoute *route) {
        QVERIFY(route);
        built = dialog;
    };
    fixture.core.openDetailAt(0);
    const quint64 generation = fixture.core.nextDetailGeneration();
    // The task lasts as long as the dialog is open, so it is kept and checked instead of awaited
    // here.
    QCoro::Task<void> shown = fixture.core.showDetail(spec);
    QVERIFY(waitUntil([&] { return fixture.core.detailDialog() != nullptr; }));
    DesktopDetailDialog *dialog = fixture.core.detailDialog();
    QCOMPARE(dialog, built);
    QCOMPARE(dialog->objectName(), QStringLiteral("tool-detail-dialog"));
    QVERIFY(fixture.core.detailRoute());
    QVERIFY(fixture.core.isCurrentDetail(generation));
    // Loading, failed and empty details show as such; a present one is the page's to show.
    QVERIFY(!fixture.core.showDetailProgress(true, std::nullopt, true));
    QCOMPARE(dialog->state(), DesktopDetailDialogState::Loading);
    QVERIFY(!fixture.core.showDetailProgress(false, QStringLiteral("读取失败"), true));
    QCOMPARE(dialog->state(), DesktopDetailDialogState::Error);
    QVERIFY(!fixture.core.showDetailProgress(false, std::nullopt, false));
    QCOMPARE(dialog->state(), DesktopDetailDialogState::Empty);
    QVERIFY(fixture.core.showDetailProgress(false, std::nullopt, true));
    // Held while a change runs: closing does nothing.
    dialog->closeAction()->click();
    QCoreApplication::processEvents();
    QVERIFY(!shown.isReady());
    QVERIFY(fixture.core.isDetailOpen());
    // The dialog reads the flag at the time of the click, so changing the local variable is enough
    // to let it close.
    held = false;
    dialog->closeAction()->click();
    QVERIFY(waitForTask(shown));
    QVERIFY(!fixture.core.isDetailOpen());
    QCOMPARE(fixture.core.detailDialog(), nullptr);
    QCOMPARE(fixture.core.detailRoute(), nullptr);
    // A detail that arrives now is stale.
    QVERIFY(!fixture.core.isCurrentDetail(generation));
}

void TestDesktopListCore::storedSelectionRoundTrips()
{
    // A set has no fixed order, so the text is sorted: "b" and "a" are stored as ["a","b"], and
    // equal selections give equal texts.
    const QString stored = DesktopListCore::selectionText({QStringLiteral("b"), QStringLiteral("a")});
    QCOMPARE(stored, QStringLiteral("[\"a\",\"b\"]"));
    QCOMPARE(DesktopListCore::storedSelection(stored),
             (QSet<QString>{QStringLiteral("a"), QStringLiteral("b")}));
    // Stored text is read leniently. An object instead of an array gives nothing, a number in the
    // array is skipped while "c" stays, and an empty text gives an empty set.
    QVERIFY(DesktopListCore::storedSelection(QStringLiteral("{\"a\":1}")).isEmpty());
    QVERIFY(DesktopListCore::storedSelection(QStringLiteral("[1,\"c\"]")) ==
            QSet<QString>{QStringLiteral("c")});
    QVERIFY(DesktopListCore::storedSelection(QString()).isEmpty());

    // Ticks kept by the page: in the page's order, the page toggled all or none, the check boxes.
    const QStringList page{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b")};
    // "gone" is ticked but not on the page, so it drops out of the ordered list; "c" comes before
    // "a" because the page has them so.
    const QSet<QString> ticked{QStringLiteral("a"), QStringLiteral("c"), QStringLiteral("gone")};
    QCOMPARE(DesktopListCore::inPageOrder(ticked, page),
             (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    // One tick out of three counts as not all, so the toggle fills the page; only a fully ticked
    // page is emptied.
    QCOMPARE(DesktopListCore::pageToggled({QStringLiteral("a")}, page),
             QSet<QString>(page.cbegin(), page.cend()));
    QVERIFY(DesktopListCore::pageToggled(QSet<QString>(page.cbegin(), page.cend()), page).isEmpty());
    QStringList toggled;
    const DesktopTableSelection open =
        DesktopListCore::checkBoxes(ticked, true, [&toggled](const QString &id) { toggled.append(id); });
    QVERIFY(open.isSelectable(DesktopTableRowData{QStringLiteral("b")}));
    // The callback gets the row's id, not the row. It is called directly here, with no table in
    // between.
    open.onToggle(DesktopTableRowData{QStringLiteral("b")});
    QCOMPARE(toggled, QStringList{QStringLiteral("b")});
    // Closed check boxes still show their ticks, but no row can be ticked and there is no function
    // to call, so a caller must test onToggle first.
    const DesktopTableSelection shut = DesktopListCore::checkBoxes(ticked, false, {});
    QVERIFY(!shut.isSelectable(DesktopTableRowData{QStringLiteral("b")}));
    QVERIFY(!shut.onToggle);
    QCOMPARE(shut.selectedIds, ticked);
}

void TestDesktopListCore::failureTextOfNamesTheFailure()
{
    // Two layers of result: the outer one says the task finished, the inner optional holds the
    // failure text and is empty on success.
    const Outcome<std::optional<QString>> done =
        awaitOutcome(DesktopListCore::failureTextOf([]() -> QCoro::Task<void> { co_return; }));
    QVERIFY(done.done);
    QCOMPARE(*done.value, std::nullopt);
    // The exception does not leave the call; it comes back as text. The check looks for the
    // message within it, since the text may carry a prefix.
    const Outcome<std::optional<QString>> failed = awaitOutcome(DesktopListCore::failureTextOf(
        []() -> QCoro::Task<void> { throw StateError(QStringLiteral("工具库房已关闭")); }));
    QVERIFY(failed.done);
    QVERIFY(failed.value->has_value());
    QVERIFY2(failed.value->value().contains(QStringLiteral("工具库房已关闭")),
             qPrintable(failed.value->value()));
}

void TestDesktopListCore::aRefusedRemovalKeepsTheQuestionAndRunsNothingAfter()
{
    int done = 0;
    // There is no route to close here, so null is passed. The removal throws, so its text is
    // returned and the follow-up function is not run.
    const Outcome<std::optional<QString>> refused = awaitOutcome(DesktopListCore::runRemoval(
        nullptr, []() -> QCoro::Task<void> { throw StateError(QStringLiteral("工具仍在借出")); },
        [&done] { ++done; }, false));
    QVERIFY(refused.done);
    QVERIFY(refused.value->has_value());
    QVERIFY(refused.value->value().contains(QStringLiteral("工具仍在借出")));
    QCOMPARE(done, 0);
    // The same follow-up runs once when the removal goes through, which takes the count from 0 to
    // 1.
    const Outcome<std::optional<QString>> removed = awaitOutcome(DesktopListCore::runRemoval(
        nullptr, []() -> QCoro::Task<void> { co_return; }, [&done] { ++done; }, true));
    QVERIFY(removed.done);
    QCOMPARE(*removed.value, std::nullopt);
    QCOMPARE(done, 1);
}

void TestDesktopListCore::aQuestionIsNeverLeftBusyOnceItsChangeEnded_data()
{
    QTest::addColumn<ChangeEnd>("end");
    QTest::addColumn<QString>("shown");
    // An empty text marks the ends after which the question must be closed; the test branches on
    // it.
    QTest::newRow("done without closing") << ChangeEnd::done << QString();
    QTest::newRow("done and closed by the change") << ChangeEnd::doneAndClosed << QString();
    QTest::newRow("refused") << ChangeEnd::refused << QStringLiteral("工具仍在借出");
    // The text of a StateError carries the "Bad state: " prefix, unlike the refusal text, which is
    // shown as returned.
    QTest::newRow("threw") << ChangeEnd::threw << QStringLiteral("Bad state: 工具库房已关闭");
}

// Whatever the change did, the question ends its busy state: a change that went through closes it, a
// refused or thrown one shows its text and can be cancelled or confirmed again.
void TestDesktopListCore::aQuestionIsNeverLeftBusyOnceItsChangeEnded()
{
    QFETCH(ChangeEnd, end);
    QFETCH(QString, shown);
    Fixture fixture;
    // The change is written before the question is open, so it gets a shared slot that is filled
    // on opening and read on confirming.
    auto route = std::make_shared<QPointer<DesktopModalRoute>>();
    int runs = 0;
    const DesktopListQuestion question = DesktopListQuestion::ofDelete(
        QStringLiteral("tool-delete-dialog"), QStringLiteral("删除工具"), QStringLiteral("确定删除扳手吗？"),
        QStringLiteral("当前没有删除权限"), [] { return true; },
        [end, route, &runs] {
            ++runs;
            return changeEnding(end, *route);
        },
        false);
    // Opening happens within this call, so the route and the dialog can be looked up right after
    // it, while the task itself waits for the question to end.
    QCoro::Task<void> asked = DesktopListCore::ask(&fixture.page, question,
                                                   [route](DesktopModalRoute *opened) { *route = opened; });
    QVERIFY(*route);
    auto *dialog =
        fixture.page.window()->findChild<DesktopModalDialog *>(QStringLiteral("tool-delete-dialog"));
    QVERIFY(dialog);
    // The waits below run the event loop, where the dialog could be deleted; the guard turns that
    // into a failed wait instead of a dangling pointer.
    QPointer<DesktopModalDialog> guarded(dialog);
    dialog->confirmButton()->click();
    // Busy at once, because the change is still in its 10 ms pause.
    QVERIFY(dialog->isBusy());
    QCOMPARE(runs, 1);
    if (shown.isEmpty()) {
        QVERIFY(waitUntil([&] { return asked.isReady(); }, std::chrono::seconds(2)));
        // Whether the change closed the route or left that to the question, the route ends up
        // destroyed or no longer open.
        QVERIFY(!*route || !(*route)->isOpen());
        return;
    }
    // After a refusal or a throw the dialog stays, so the sign to wait for is the end of its busy
    // state.
    QVERIFY(waitUntil([&] { return guarded && !guarded->isBusy(); }, std::chrono::seconds(2)));
    QVERIFY2(shownTexts(dialog).contains(shown), qPrintable(shownTexts(dialog).join(QLatin1Char('|'))));
    QVERIFY((*route)->isOpen());
    // Usable again: confirming retries, cancelling closes.
    dialog->confirmButton()->click();
    // The change ends the same way the second time, so this shows that the button works again, not
    // that a retry succeeds.
    QCOMPARE(runs, 2);
    QVERIFY(waitUntil([&] { return guarded && !guarded->isBusy(); }, std::chrono::seconds(2)));
    dialog->cancelButton()->click();
    QVERIFY(waitUntil([&] { return asked.isReady(); }, std::chrono::seconds(2)));
}

APP_TEST_MAIN(TestDesktopListCore)
void TestDesktopListCore::anExportTellsItsEndAsAToast()
{
    Fixture fixture;
    QVERIFY(QTest::qWaitForWindowExposed(&fixture.page));
    // The tasks are kept in locals, and the success value is passed in because the result type
    // belongs to the caller.
    QCoro::Task<void> saved = DesktopListCore::tellExport(&fixture.page, exportEnding(Exported::saved, false),
                                                          Exported::saved, QStringLiteral("工具"));
    QVERIFY(waitUntil([&] { return toastEndingIn(&fixture.page, QStringLiteral("工具已导出")); }));
    // A dismissed export tells only the text it was given.
    QCoro::Task<void> quiet = DesktopListCore::tellExport(
        &fixture.page, exportEnding(Exported::dismissed, false), Exported::saved, QStringLiteral("刀具"));
    // The optional function supplies a text for an export that ended without success; the call
    // before has none and so has nothing to tell.
    QCoro::Task<void> failed = DesktopListCore::tellExport(
        &fixture.page, exportEnding(Exported::dismissed, false), Exported::saved, QStringLiteral("刀具"),
        [] { return std::optional<QString>(QStringLiteral("写入失败")); });
    QVERIFY(waitUntil([&] { return toastEndingIn(&fixture.page, QStringLiteral("写入失败")); }));
    // Checked after the later toast has appeared, by when the quiet export has had its turn as
    // well.
    QVERIFY(!toastEndingIn(&fixture.page, QStringLiteral("刀具已导出")));
    // A failure it throws is told in its list text.
    QCoro::Task<void> thrown = DesktopListCore::tellExport(&fixture.page, exportEnding(Exported::saved, true),
                                                           Exported::saved, QStringLiteral("量具"));
    // Searches within the toast, not at its end, since the wording around the message is chosen by
    // the list text.
    QVERIFY(waitUntil([&] { return toastHolding(&fixture.page, QStringLiteral("导出失败")); }));
    QVERIFY(!toastEndingIn(&fixture.page, QStringLiteral("量具已导出")));
}

#include "test_desktop_list_core.moc"
