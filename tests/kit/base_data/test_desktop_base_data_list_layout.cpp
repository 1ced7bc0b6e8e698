/*
 * Drives a whole list page over the in-memory controller and checks what a user would meet: tool
 * bar, columns, checked rows, dialogs, stored state, deletes and exports. A test opens a world,
 * acts on the page or its buttons, and then compares the widgets with the calls the controller
 * logged. Much of the page's work finishes later in the event loop, so results are mostly awaited
 * with waitUntil(), while a fixed short wait is used to show that nothing more happens. Rights
 * change in two ways, through grant() or by setting a field of live, and the page reacts
 * differently to each.
 */
#include "fake_base_data_world.h"

#include "kit/detail/desktop_detail_dialog.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_section.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/list/desktop_list_toolbar.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_pagination.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Mixes usable and unusable entries: the column "unknown" and the widths "abc", "0" and "-5" have
// to be dropped on restore, while the width 260.5 and the page size 20 are kept.
DesktopWorkspaceContextSnapshot::Filters storedState()
{
    return {{QStringLiteral("pageSize"), QStringLiteral("20")},
            {QStringLiteral("itemName"), QStringLiteral("开票项目1")},
            {QStringLiteral("draftName"), QStringLiteral("草稿")},
            {QStringLiteral("showFilters"), QStringLiteral("false")},
            {QStringLiteral("visibleColumns"), QStringLiteral("remark,unknown")},
            {QStringLiteral("columnWidth.itemName"), QStringLiteral("260.5")},
            {QStringLiteral("columnWidth.status"), QStringLiteral("abc")},
            {QStringLiteral("columnWidth.remark"), QStringLiteral("0")},
            {QStringLiteral("columnWidth.actions"), QStringLiteral("-5")}};
}

// Has to run before open(), since the page reads its stored state while opening.
void store(FakeBaseDataWorld &world, const DesktopWorkspaceContextSnapshot::Filters &filters,
           std::optional<QString> selected = std::nullopt)
{
    DesktopWorkspaceContextSnapshot::Changes changes;
    changes.filters = filters;
    changes.selectedRowId = selected;
    world.context.update(world.context.snapshot().copyWith(changes));
}

} // namespace

// Each test builds its own world, so no records, rights or stored state pass from one to the next.
class TestDesktopBaseDataListLayout final : public QObject
{
    Q_OBJECT

private slots:
    void toolbarHoldsActionsAndTools();
    void checkedRowsDecideEditAndDelete();
    void issuerShapeHasNoToolsNoChecksAndTextActions();
    void storedStateComesBackAndIsWrittenOnClose_data();
    void storedStateComesBackAndIsWrittenOnClose();
    void emptyVisibleColumnsLeavesOnlyUnpinnedActions();
    void failedReloadShowsAboveKeptRows();
    void detailDialogSelectsItsRowAndKeepsFocusKey();
    void oneDialogAtATimeAndLostRightRemovesIt();
    void closingThePageRemovesItsDialog();
    void editOpensOnTheFreshDetailOnce();
    void failedDetailOfAnEditIsAToast();
    void formDialogGuardsDiscardAndLostRight();
    void discardQuestionGoesWithItsForm();
    void deleteQuestionsAndTheirRefusals();
    void failedExportIsAToastInTextForm();
    void lostExportRightDropsTheFailedExport();
};

void TestDesktopBaseDataListLayout::toolbarHoldsActionsAndTools()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    DesktopListToolbar *toolbar = world.page->toolbar();
    QVERIFY(toolbar);
    QCOMPARE(toolbar->objectName(), QStringLiteral("fake-base-toolbar"));
    // This layout has a tool bar in place of a header, so the header must not exist at all.
    QVERIFY(!world.part<QWidget>(QStringLiteral("-header")));
    for (const QString &part :
         {QStringLiteral("-create"), QStringLiteral("-edit"), QStringLiteral("-delete")}) {
        auto *button = world.part<DesktopButton>(part);
        QVERIFY2(button && shown(button), qPrintable(part));
        QVERIFY(toolbar->leadingGroup()->isAncestorOf(button));
    }
    auto *refresh = world.part<DesktopListToolButton>(QStringLiteral("-refresh"));
    auto *exportTool = world.part<DesktopListToolButton>(QStringLiteral("-export"));
    auto *toggle = world.part<DesktopListToolButton>(QStringLiteral("-toggle-filters"));
    QVERIFY(refresh && exportTool && toggle && world.page->columnSettings());
    QCOMPARE(refresh->tooltipText(), QStringLiteral("刷新开票项目"));
    QCOMPARE(exportTool->tooltipText(), QStringLiteral("导出开票项目"));
    QCOMPARE(toggle->tooltipText(), QStringLiteral("隐藏搜索"));
    QVERIFY(toolbar->trailingGroup()->isAncestorOf(world.page->columnSettings()));
    // Only the three data columns can be configured. The table itself has a fourth, the actions.
    QCOMPARE(world.page->columnSettings()->columns().size(), 3);

    toggle->click();
    QVERIFY(!world.page->filterVisibility()->isShown());
    QCOMPARE(toggle->tooltipText(), QStringLiteral("显示搜索"));

    // Fixed, floored and flexible columns, then the pinned actions 160 wide.
    const QList<DesktopTableColumn> &columns = world.page->table()->columns();
    QCOMPARE(columns.size(), 4);
    QCOMPARE(columns[0].minWidth, 220.0);
    QVERIFY(columns[0].emphasized);
    QCOMPARE(columns[1].width, std::optional<qreal>(90));
    QVERIFY(columns[1].cellBuilder);
    QCOMPARE(columns[3].key, QStringLiteral("actions"));
    QCOMPARE(columns[3].width, std::optional<qreal>(160));
    QVERIFY(world.page->table()->hasPinnedColumn());
    // Builds the status cell directly for the first row: record 1 is enabled, its label is 启用, and
    // tagTone turns that into the Success colours.
    const std::optional<DesktopTableCell> tag = columns[1].cellBuilder(world.page->table()->rows()[0], 1);
    QVERIFY(tag && tag->kind == DesktopTableCell::Kind::Tags);
    QCOMPARE(tag->tags[0].label, QStringLiteral("启用"));
    QCOMPARE(tag->tags[0].colors.text, desktopWebTagColors(DesktopTagTone::Success).text);
    const std::optional<DesktopTableCell> actions = columns[3].cellBuilder(world.page->table()->rows()[0], 3);
    QVERIFY(actions);
    QStringList tips;
    for (const DesktopTableCellAction &action : actions->actions) {
        tips.append(action.tooltip);
    }
    // All three appear because the default rights include edit and remove.
    QCOMPARE(tips, QStringList({QStringLiteral("查看"), QStringLiteral("编辑"), QStringLiteral("删除")}));
}

void TestDesktopBaseDataListLayout::checkedRowsDecideEditAndDelete()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>(QStringLiteral("-edit"));
    auto *remove = world.part<DesktopButton>(QStringLiteral("-delete"));
    QVERIFY(!edit->isActive() && !remove->isActive());
    QCOMPARE(world.page->table()->selection().mode, DesktopTableSelectionMode::PageMulti);
    // Rows can be checked one by one, but there is no handler for checking the whole page at once.
    QVERIFY(!world.page->table()->selection().onTogglePage);

    // Editing needs exactly one checked row and deleting at least one, so the second row switches
    // off only the edit button.
    world.page->toggleRow(QStringLiteral("1"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("2"));
    QVERIFY(!edit->isActive());
    QVERIFY(remove->isActive());

    // Every load starts unchecked.
    world.page->refresh();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!remove->isActive());

    // Without edit and delete rights there is nothing to check, and no button for them.
    FakeBaseDataWorld readOnly;
    // Create and export stay, edit and remove are gone. toggleRow() must then ignore the row
    // instead of checking it without any use.
    QVERIFY(readOnly.open(readOnly.itemDefinition(), FakeBaseDataWorld::Rights{true, false, false, true}));
    readOnly.page->toggleRow(QStringLiteral("1"));
    QVERIFY(readOnly.page->selectedIds().isEmpty());
    QVERIFY(!shown(readOnly.part<DesktopButton>(QStringLiteral("-edit"))));
    QVERIFY(!shown(readOnly.part<DesktopButton>(QStringLiteral("-delete"))));
}

void TestDesktopBaseDataListLayout::issuerShapeHasNoToolsNoChecksAndTextActions()
{
    FakeBaseDataWorld world;
    // Emptied before opening, so that the first load finds no rows and the pagination has a reason
    // to stay hidden.
    world.controller.records.clear();
    QVERIFY(world.open(world.issuerDefinition()));
    QVERIFY(!world.page->toolbar()->trailingGroup()->isVisible());
    // Without the tools at the right these two objects are not created, so code that uses them has
    // to expect null.
    QVERIFY(!world.page->filterVisibility() && !world.page->columnSettings());
    QCOMPARE(world.page->table()->selection().mode, DesktopTableSelectionMode::None);
    QVERIFY(shown(world.part<DesktopButton>(QStringLiteral("-create"))));
    // The rights are all there; these buttons are missing because this shape has no checked rows
    // for them to work on.
    QVERIFY(!shown(world.part<DesktopButton>(QStringLiteral("-edit"))));
    QVERIFY(!shown(world.part<DesktopButton>(QStringLiteral("-delete"))));
    auto *pagination = world.part<DesktopTablePagination>(QStringLiteral("-pagination"));
    QVERIFY(!shown(pagination));

    // Only the id and name are given, so the status falls back to enabled and the remark is empty.
    world.controller.records.append({QStringLiteral("7"), QStringLiteral("主体甲")});
    world.page->refresh();
    QVERIFY(waitUntil([&] { return world.page->table()->rows().size() == 1; }));
    QVERIFY(shown(pagination));
    const DesktopTableColumn &actions = world.page->table()->columns().back();
    QCOMPARE(actions.width, std::optional<qreal>(130));
    const std::optional<DesktopTableCell> cell = actions.cellBuilder(world.page->table()->rows()[0], 3);
    // The actions are drawn as one custom cell that gets the click position and the cell size. In
    // a cell 130 wide the middle is at 65, so the click below at 80 falls on the delete side.
    QVERIFY(cell && cell->kind == DesktopTableCell::Kind::Custom && cell->onClick);

    // The text "删除" is the right half of the cell: it asks with the issuer's own wording.
    QVERIFY(cell->onClick(QPoint(80, 20), QSize(130, 40)));
    DesktopModalDialog *question = world.dialog(QStringLiteral("fake-base-delete-dialog"));
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("删除开票主体"));
    QVERIFY(FakeBaseDataWorld::labels(question).contains(QStringLiteral("确认删除开票主体“主体甲”？")));
}

void TestDesktopBaseDataListLayout::storedStateComesBackAndIsWrittenOnClose_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("kept");
    // The stored filter "开票项目1" matches the records 1, 10, 11 and 12. Record 10 is therefore on
    // the restored page, while 3 exists but is filtered out.
    QTest::newRow("on the restored page") << QStringLiteral("10") << true;
    QTest::newRow("not on it") << QStringLiteral("3") << false;
}

void TestDesktopBaseDataListLayout::storedStateComesBackAndIsWrittenOnClose()
{
    QFETCH(QString, selected);
    QFETCH(bool, kept);
    FakeBaseDataWorld world;
    store(world, storedState(), selected);
    QVERIFY(world.open());

    QVERIFY(!world.page->filterVisibility()->isShown());
    // The stored value was "remark,unknown"; the key that names no column is gone.
    QCOMPARE(world.page->columnState()->visibleKeys(), QStringList({QStringLiteral("remark")}));
    QCOMPARE(world.page->columnState()->columnWidths(),
             (QMap<QString, qreal>{{QStringLiteral("itemName"), 260.5}}));
    QCOMPARE(world.controller.pageSize(), 20);
    QCOMPARE(world.controller.filterValue(QStringLiteral("itemName")), QStringLiteral("开票项目1"));
    // The box shows the draft while the controller filters by the applied text, so the two must
    // not be mixed up on restore.
    QCOMPARE(world.part<DesktopTextFilter>(QStringLiteral("-name"))->text(), QStringLiteral("草稿"));
    // A selected row that is on the page has its detail fetched again, which shows as a logged id.
    // One that is not there is neither fetched nor kept as the selection.
    QCOMPARE(world.controller.prepared.contains(selected), kept);
    QCOMPARE(world.context.snapshot().selectedRowId(),
             kept ? std::optional<QString>(selected) : std::nullopt);

    // Closing writes the state back, so everything below is read from the context and no longer
    // from the page.
    world.close();
    const DesktopWorkspaceContextSnapshot::Filters &filters = world.context.snapshot().filters();
    QCOMPARE(filters.value(QStringLiteral("showFilters")), QStringLiteral("false"));
    QCOMPARE(filters.value(QStringLiteral("visibleColumns")), QStringLiteral("remark"));
    QCOMPARE(filters.value(QStringLiteral("columnWidth.itemName")), QStringLiteral("260.5"));
    // Widths that were refused on restore must not be carried along into the stored state.
    QVERIFY(!filters.contains(QStringLiteral("columnWidth.status")));
    QVERIFY(!filters.contains(QStringLiteral("columnWidth.actions")));
    QCOMPARE(filters.value(QStringLiteral("draftName")), QStringLiteral("草稿"));
    QCOMPARE(filters.value(QStringLiteral("itemName")), QStringLiteral("开票项目1"));
    QCOMPARE(filters.value(QStringLiteral("pageSize")), QStringLiteral("20"));
    // Both keys are written although the status was never stored or touched.
    QVERIFY(filters.contains(QStringLiteral("draftStatus")) && filters.contains(QStringLiteral("status")));
    // The selection travels as the snapshot's own selectedRowId and not among the filters.
    QVERIFY(!filters.contains(QStringLiteral("detailId")) &&
            !filters.contains(QStringLiteral("selectedIds")));
    QCOMPARE(world.context.snapshot().selectedRowId(),
             kept ? std::optional<QString>(selected) : std::nullopt);

    // Reopened, the same state comes back once more.
    QVERIFY(world.open());
    // The second page reads what the first one wrote, which proves that the written form can be
    // read back.
    QVERIFY(!world.page->filterVisibility()->isShown());
    QCOMPARE(world.page->columnState()->visibleKeys(), QStringList({QStringLiteral("remark")}));
    QCOMPARE(world.part<DesktopTextFilter>(QStringLiteral("-name"))->text(), QStringLiteral("草稿"));
}

void TestDesktopBaseDataListLayout::emptyVisibleColumnsLeavesOnlyUnpinnedActions()
{
    FakeBaseDataWorld world;
    // A stored empty text is not the same as no entry: without the entry all columns show, with it
    // none of the data columns do.
    store(world, {{QStringLiteral("visibleColumns"), QString()}});
    QVERIFY(world.open());
    const QList<DesktopTableColumn> &columns = world.page->table()->columns();
    QCOMPARE(columns.size(), 1);
    QCOMPARE(columns[0].key, QStringLiteral("actions"));
    // With no data column left to scroll past, the actions column is no longer pinned.
    QVERIFY(!world.page->table()->hasPinnedColumn());
    // Without "pageSize" the applied query was only reloaded.
    QCOMPARE(world.controller.pageSize(), 10);
    QCOMPARE(world.controller.loads, 1);
}

void TestDesktopBaseDataListLayout::failedReloadShowsAboveKeptRows()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    // Set after the first good load, so there are rows to keep when the refresh fails.
    world.controller.listFailure = QStringLiteral("Bad state: 断网");
    world.page->refresh();
    QVERIFY(waitUntil([&] { return !world.controller.isLoading(); }));
    auto *notice = world.page->findChild<DesktopErrorNotice *>();
    QVERIFY(notice && shown(notice));
    QCOMPARE(notice->message(), QStringLiteral("列表刷新失败：Bad state: 断网"));
    // The first page of the 12 records is still in place.
    QCOMPARE(world.page->table()->rows().size(), 10);

    // When the very first load fails there are no rows to keep, so the failure fills the body as a
    // state view and lacks the prefix for a failed refresh.
    FakeBaseDataWorld empty;
    empty.controller.listFailure = QStringLiteral("Bad state: 断网");
    QVERIFY(empty.open());
    auto *state = empty.part<DesktopStateView>(QStringLiteral("-body-state"));
    QVERIFY(shown(state));
    QCOMPARE(state->message(), QStringLiteral("Bad state: 断网"));
}

void TestDesktopBaseDataListLayout::detailDialogSelectsItsRowAndKeepsFocusKey()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->activateWindow();
    QWidget *name = world.page->findChild<QWidget *>(QStringLiteral("fake-base-filter-name"));
    QVERIFY(name);
    // The named widget may contain the line edit or be the input itself, and the focus has to go
    // to whichever takes the typing.
    QWidget *editor = name->findChild<QLineEdit *>() ? name->findChild<QLineEdit *>() : name;
    editor->setFocus();
    QVERIFY(
        waitUntil([&] { return world.context.snapshot().focusedElementKey() == QStringLiteral("name"); }));
    // The button has no focus key of its own in the filters, so the last remembered key has to
    // survive the move. The short wait gives a wrong update time to arrive.
    world.part<DesktopButton>(QStringLiteral("-create"))->setFocus();
    QTest::qWait(20);
    QCOMPARE(world.context.snapshot().focusedElementKey(), std::optional<QString>(QStringLiteral("name")));

    world.page->openDetail(QStringLiteral("2"));
    // The dialog can be there before its record is, so the end of the detail load is awaited too.
    QVERIFY(waitUntil([&] { return world.page->detailDialog() && !world.controller.isDetailLoading(); }));
    QCOMPARE(world.context.snapshot().selectedRowId(), std::optional<QString>(QStringLiteral("2")));
    QCOMPARE(world.page->highlightedRow(), std::optional<QString>(QStringLiteral("2")));
    QVERIFY(waitUntil([&] {
        return world.page->window()->findChild<QLabel *>(QStringLiteral("fake-base-detail-fields"));
    }));
    QCOMPARE(world.page->window()->findChild<QLabel *>(QStringLiteral("fake-base-detail-fields"))->text(),
             QStringLiteral("开票项目2"));
    QCOMPARE(world.page->detailDialog()->title(), QStringLiteral("开票项目详情"));
    QCOMPARE(world.page->detailDialog()->closeAction()->accessibleName(), QStringLiteral("取消"));
}

void TestDesktopBaseDataListLayout::oneDialogAtATimeAndLostRightRemovesIt()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    QVERIFY(world.dialog(QStringLiteral("fake-base-form-dialog")));
    // With the form open, each of these three calls has to be dropped, not queued for later.
    world.page->openDetail(QStringLiteral("1"));
    world.page->edit(QStringLiteral("2"));
    world.page->deleteRows({QStringLiteral("3")});
    QTest::qWait(50);
    QCOMPARE(world.shownDialogs(), 1);
    // The single empty id comes from the new form. Had the detail or the edit gone through, "1" or
    // "2" would be logged as well.
    QCOMPARE(world.controller.prepared, QStringList({QString()}));

    // A withdrawn right the dialog does not need still takes it, after the frame.
    world.grant(FakeBaseDataWorld::Rights{true, true, false, true});
    // Still open right after the change, because the removal waits for the frame; the next line
    // waits for it.
    QVERIFY(world.page->isDialogOpen());
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.shownDialogs() == 0; }));

    // A right given back opens nothing by itself.
    world.grant(FakeBaseDataWorld::Rights{});
    QTest::qWait(50);
    QCOMPARE(world.shownDialogs(), 0);
}

void TestDesktopBaseDataListLayout::closingThePageRemovesItsDialog()
{
    QWidget window;
    window.resize(1200, 760);
    auto *layout = new QVBoxLayout(&window);
    // Declared after the window and so destroyed before it. The layout makes the window the page's
    // parent, and a window that went first would delete a page the world still owns.
    FakeBaseDataWorld world;
    // Built by hand because open() shows the page as a window of its own, whereas here the
    // surrounding window has to outlive it.
    world.page = std::make_unique<FakeBaseDataPage>(world.itemDefinition(), &world.controller, &world.context,
                                                    world.access(FakeBaseDataWorld::Rights{}));
    layout->addWidget(world.page.get());
    window.show();
    QVERIFY(waitUntil([&] { return world.page->isRestored(); }));
    world.page->openDetail(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return world.shownDialogs() == 1; }));
    world.close();
    QVERIFY(waitUntil([&] {
        const QList<QWidget *> all = window.findChildren<QWidget *>();
        // Checks visibility as well as the class, so a hidden dialog that still waits for its
        // deletion does not fail the test.
        return std::none_of(all.cbegin(), all.cend(), [](QWidget *widget) {
            return widget->inherits("DesktopDetailDialog") && widget->isVisible();
        });
    }));
}

void TestDesktopBaseDataListLayout::editOpensOnTheFreshDetailOnce()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    // Holds the detail back, which keeps the first edit in its opening phase while the second one
    // is asked for.
    world.controller.detailHold = SharedResult<void>();
    world.page->edit(QStringLiteral("1"));
    world.page->edit(QStringLiteral("2"));
    QVERIFY(world.page->isEditOpening());
    // The second edit is dropped: only the id of the first was ever requested.
    QCOMPARE(world.controller.prepared, QStringList({QStringLiteral("1")}));
    QVERIFY(!world.page->isDialogOpen());
    world.controller.detailHold->setDone();
    DesktopModalDialog *form = world.dialog(QStringLiteral("fake-base-form-dialog"));
    QVERIFY(form);
    QCOMPARE(form->accessibleName(), QStringLiteral("修改开票项目"));
    QCOMPARE(world.page->window()->findChild<QLineEdit *>(QStringLiteral("fake-base-name"))->text(),
             QStringLiteral("开票项目1"));
    // Still one request: the form uses the detail that was just fetched and does not ask for it
    // again.
    QCOMPARE(world.controller.prepared, QStringList({QStringLiteral("1")}));
    QVERIFY(!world.page->isEditOpening());
    QCOMPARE(world.shownDialogs(), 1);
}

void TestDesktopBaseDataListLayout::failedDetailOfAnEditIsAToast()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.controller.detailFailure =
        QStringLiteral("ApiException: 获取开票项目详情失败 (statusCode: 200, code: 500)");
    world.page->edit(QStringLiteral("1"));
    // An edit shows its form only once the detail is there, so a failure has no dialog to appear
    // in and goes to a toast.
    QVERIFY(waitUntil([&] { return world.toastShown(*world.controller.detailFailure); }));
    QVERIFY(!world.page->isDialogOpen());
    // The opening phase has to end on failure too, or later edits would be dropped as if one were
    // still under way.
    QVERIFY(!world.page->isEditOpening());
}

void TestDesktopBaseDataListLayout::formDialogGuardsDiscardAndLostRight()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    DesktopModalDialog *form = world.dialog(QStringLiteral("fake-base-form-dialog"));
    QVERIFY(form);
    QCOMPARE(form->accessibleName(), QStringLiteral("新增开票项目"));
    auto *name = form->findChild<QLineEdit *>(QStringLiteral("fake-base-name"));
    QVERIFY(!form->confirmButton()->isActive());
    // Three blanks make the form dirty but do not allow confirming, since the editor trims the
    // name for that check.
    QTest::keyClicks(name, QStringLiteral("   "));
    QVERIFY(!form->confirmButton()->isActive());
    QTest::keyClicks(name, QStringLiteral("Item A"));
    QVERIFY(form->confirmButton()->isActive());

    form->cancelButton()->click();
    DesktopModalDialog *question = world.dialog(QStringLiteral("desktop-base-data-discard-dialog"));
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃开票项目修改？"));
    QVERIFY(FakeBaseDataWorld::labels(question).contains(
        QStringLiteral("存在未保存修改，关闭后将丢失这些内容。")));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    QCOMPARE(question->presentation(), DesktopModalPresentation::Form);
    // Cancelling the question means going on with the form, so the dialog and the typed text must
    // both survive.
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !question->isVisible(); }));
    QVERIFY(form->isVisible());
    QCOMPARE(name->text(), QStringLiteral("   Item A"));

    // The right went away without a rebuild: the save is refused in the dialog's own notice.
    world.live.create = false;
    form->confirmButton()->click();
    DesktopFormNotice *notice = nullptr;
    QVERIFY(waitUntil([&] {
        notice = form->findChild<DesktopFormNotice *>(QStringLiteral("fake-base-form-dialog-failure"));
        return notice != nullptr;
    }));
    QCOMPARE(notice->property("desktopNoticeText").toString(), QStringLiteral("Bad state: 当前无保存权限"));
    QVERIFY(notice->isError());
    // The missing right is noticed before the controller is called, so no save was logged.
    QVERIFY(world.controller.saves.isEmpty());
    QVERIFY(form->isVisible());

    // A refusal of the controller shows in its text form; a good save closes.
    world.live.create = true;
    // This time the right is there and the controller itself refuses. StateError puts "Bad state:
    // " in front of the text.
    world.controller.saveFailure = QStringLiteral("当前无法保存");
    form->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        auto *shown = form->findChild<DesktopFormNotice *>(QStringLiteral("fake-base-form-dialog-failure"));
        return shown &&
               shown->property("desktopNoticeText").toString() == QStringLiteral("Bad state: 当前无法保存");
    }));
    world.controller.saveFailure.reset();
    form->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QCOMPARE(world.controller.saves.size(), 1);
    // The one logged save is the last try, and it has the leading blanks, because the name is
    // saved as typed.
    QCOMPARE(world.controller.saves[0].name, QStringLiteral("   Item A"));
}

void TestDesktopBaseDataListLayout::discardQuestionGoesWithItsForm()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->openForm();
    DesktopModalDialog *form = world.dialog(QStringLiteral("fake-base-form-dialog"));
    QVERIFY(form);
    // One typed letter makes the form dirty; without it the cancel button would have no reason to
    // ask.
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("fake-base-name")), QStringLiteral("x"));
    form->cancelButton()->click();
    QVERIFY(world.dialog(QStringLiteral("desktop-base-data-discard-dialog")));
    // Takes away only the create right, which the open form depends on. The question lies on top
    // of that form, so a count of 0 proves that both went.
    world.grant(FakeBaseDataWorld::Rights{false, true, true, true});
    QVERIFY(waitUntil([&] { return world.shownDialogs() == 0; }));
}

void TestDesktopBaseDataListLayout::deleteQuestionsAndTheirRefusals()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.page->deleteRows({QStringLiteral("1")});
    DesktopModalDialog *single = world.dialog(QStringLiteral("fake-base-delete-dialog"));
    QVERIFY(single);
    QCOMPARE(single->accessibleName(), QStringLiteral("删除开票项目"));
    QVERIFY(FakeBaseDataWorld::labels(single).contains(QStringLiteral("确定删除“开票项目1”吗？")));
    // Set while the question is already open, so the refusal comes from confirming and has to show
    // inside that same dialog.
    world.controller.removeFailure = QStringLiteral("当前无法删除");
    single->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return FakeBaseDataWorld::labels(single).contains(QStringLiteral("Bad state: 当前无法删除"));
    }));
    // After a refusal the dialog must be usable again, or it could be neither retried nor
    // cancelled.
    QVERIFY(!single->isBusy());
    single->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    world.controller.removeFailure.reset();

    world.page->toggleRow(QStringLiteral("1"));
    world.page->toggleRow(QStringLiteral("2"));
    world.part<DesktopButton>(QStringLiteral("-delete"))->click();
    DesktopModalDialog *batch = world.dialog(QStringLiteral("fake-base-delete-dialog"));
    // The second question has to be a new dialog and not the refused one shown again.
    QVERIFY(batch && batch != single);
    QCOMPARE(batch->accessibleName(), QStringLiteral("批量删除开票项目"));
    QVERIFY(
        FakeBaseDataWorld::labels(batch).contains(QStringLiteral("确定删除当前页选中的 2 条开票项目吗？")));

    // Withdrawn behind the open dialog's back: confirming checks the right anew, shows the refusal
    // at once and never reaches the controller.
    world.live.remove = false;
    batch->confirmButton()->click();
    QVERIFY(FakeBaseDataWorld::labels(batch).contains(QStringLiteral("当前无删除权限")));
    QVERIFY(world.controller.removals.isEmpty());

    world.live.remove = true;
    // The same dialog works again once the right is back, so a refusal does not use it up.
    batch->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Both ids arrive in a single call, in the order in which they were checked.
    QCOMPARE(world.controller.removals, QList<QStringList>({{QStringLiteral("1"), QStringLiteral("2")}}));
    // Leaves time for a late toast, since a good delete is meant to end without one.
    QTest::qWait(50);
    QVERIFY(!world.anyToast());
}

void TestDesktopBaseDataListLayout::failedExportIsAToastInTextForm()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    // Can be set after opening, because the export callback reads this field at the start of each
    // run.
    world.exportFailure = QStringLiteral("导出坏了");
    world.page->startExport();
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("导出失败：Bad state: 导出坏了")); }));
    QVERIFY(!world.page->exportRun()->isRunning());
    // The export tool has to stay after a failure so that the user can try again.
    QVERIFY(shown(world.part<DesktopListToolButton>(QStringLiteral("-export"))));
}

void TestDesktopBaseDataListLayout::lostExportRightDropsTheFailedExport()
{
    FakeBaseDataWorld world;
    QVERIFY(world.open());
    world.exportFailure = QStringLiteral("导出坏了");
    world.page->startExport();
    DesktopBaseDataExport *run = world.page->exportRun();
    // Both conditions are needed: a run that has ended without a failure would leave nothing to
    // drop below.
    QVERIFY(waitUntil([&] { return !run->isRunning() && run->failureText(); }));

    // A change that keeps the export right keeps the failure behind the retry.
    world.grant(FakeBaseDataWorld::Rights{true, false, true, true});
    QTest::qWait(50);
    QVERIFY(run->failureText());

    // Without it the failure goes, after the frame.
    world.grant(FakeBaseDataWorld::Rights{true, false, true, false});
    // The failure is still there directly after the change, which shows that it is cleared later
    // and not inside grant().
    QVERIFY(run->failureText());
    QVERIFY(waitUntil([&] { return !run->failureText(); }));
    QVERIFY(!run->isRunning());
}

APP_TEST_MAIN(TestDesktopBaseDataListLayout)
#include "test_desktop_base_data_list_layout.moc"
