/*
 * Exercises the invoice item list page from the outside: a world object holds the page, its
 * controller, the workspace context, the live rights and a service fixture that records requests
 * and can inject faults. A test seeds records or context state, opens the page, acts through the
 * page or its widgets, and then compares both what is shown and what was sent. Loading, saving and
 * closing finish later, so waitUntil() or idle() has to come before the checks that depend on
 * them. The context outlives a closed page, which is how stored list state is tested across a
 * reopening.
 */
#include "features/invoices/base/pages/desktop_invoice_item_form_fields.h"
#include "invoice_base_page_world.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_filter_visibility.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_model.h"

#include "service/fault.h"
#include "support/screen_artifact.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace {

// Object name under which the world finds the question asked before unsaved changes are dropped;
// statusChangeAsksBeforeClosing looks the dialog up by it.
const QString discardName = QStringLiteral("desktop-base-data-discard-dialog");

// Fetches the field form of the dialog now open, so it is called after a create or edit form was
// opened. Callers check the pointer before using it.
DesktopBaseDataFieldForm *fieldsOf(const InvoiceItemPageWorld &world)
{
    return world.fields<DesktopBaseDataFieldForm>();
}

// Builds items whose id is 5000 plus their position, so a test can tell the page from the id: with
// 20 rows a page, item 23 (id 5023) belongs to page 2. A count of zero gives an empty seed.
BaseDataRoutesSeed manyItems(int count)
{
    BaseDataRoutesSeed seed;
    for (int i = 1; i <= count; ++i) {
        // The remark has two lines of 40 characters each, so both long text and a line break reach
        // the table and the detail. Each item is enabled, which lets a test spot a status changed
        // later.
        seed.items.push_back(invoiceItemRecord(5000 + i, "项目 " + std::to_string(i), "enabled",
                                               std::string(40, 'r') + "\n" + std::string(40, 's')));
    }
    return seed;
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Each test builds its own world, so no test depends on the order or the
// leftovers of another.
class TestDesktopInvoiceItemPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsTheItems();
    void loadingViewThenRows();
    void checkedRowsDecideEditAndDelete();
    void sortByTheTitles();
    void stateKeysRoundTrip();
    void columnStateFromTheContext_data();
    void columnStateFromTheContext();
    void detailShowsTheFreshItemReadOnly();
    void detailShowsAnEmptyRemarkAsADash();
    void deleteTexts();
    void exportOnlyWithItsRight();
    void newItemDialog();
    void storedStatusInTheDialog_data();
    void storedStatusInTheDialog();
    void editSendsTrimmedAndFailuresStay();
    void statusChangeAsksBeforeClosing();
};

// Compares a full set of rights with none at all: the first world checks the default request,
// columns, rows and tools, the second what remains for someone who may only read.
void TestDesktopInvoiceItemPage::firstOpenShowsTheItems()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    // front() is the earliest list request. Comparing the whole query also shows that empty
    // filters and an unset sort are left out rather than sent as empty fields.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/invoice-item/list").front().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}}));
    QCOMPARE(world.columnKeys(), (QStringList{"itemName", "status", "remark", "actions"}));
    QCOMPARE(world.rowIds(), (QStringList{"3201", "3202", "3203", "3204", "3205"}));
    // The fourth cell belongs to the actions column, which has no text of its own; its buttons are
    // read through operations() below.
    QCOMPARE(world.cellsOf("3205"), (QStringList{"材料销售", "停用", "不再开具", ""}));
    QCOMPARE(world.operations("3201"), (QStringList{"查看", "编辑", "删除"}));
    QVERIFY(world.page->table()->selection().showsCheckboxes());
    // Passes both when the select-all control does not exist and when it exists but is hidden.
    QVERIFY(!world.part<QWidget>("-select-all") || !shown(world.part<QWidget>("-select-all")));
    // part() is given the tail of an object name. The same tail is the QVERIFY2 message, so a
    // failure in the loop says which control was missing.
    for (const char *part :
         {"-create", "-edit", "-delete", "-export", "-column-settings", "-toggle-filters"}) {
        QVERIFY2(shown(world.part<QWidget>(part)), part);
    }
    QVERIFY(world.find<QLineEdit>(QStringLiteral("invoice-item-filter-name")));

    // A reader sees the rows without check boxes or the write buttons.
    InvoiceItemPageWorld reader;
    // The four flags stand for create, edit, delete and export, in that order. With all of them
    // off the list still loads and the view operation stays.
    QVERIFY(reader.open(InvoiceItemPageWorld::Rights{false, false, false, false}));
    QCOMPARE(reader.operations("3201"), QStringList{"查看"});
    QVERIFY(!reader.page->table()->selection().selectable(reader.page->table()->rows().front()));
    for (const char *part : {"-create", "-edit", "-delete", "-export"}) {
        QVERIFY2(!shown(reader.part<QWidget>(part)), part);
    }
}

// Assembles the page by hand instead of calling open(), so that the loading view can be examined
// while the first list read is still held back.
void TestDesktopInvoiceItemPage::loadingViewThenRows()
{
    InvoiceItemPageWorld world;
    // The delay has to be set before the page exists, because the page starts its first read
    // without a further call from the test. The 400 ms leave time to see the loading view.
    world.fixture.service.fault("GET", "/erp/base/invoice-item/list", Fault::delay(400));
    // The live rights are the ones checked at the moment of an action, as deleteTexts shows, while
    // access() hands the page its rights. Both get the full default set here.
    world.live = InvoiceItemPageWorld::Rights{};
    DesktopInvoiceItemPageInputs inputs;
    // Controller and context are passed as plain pointers and stay owned by the world, so the
    // world has to live as long as the page does.
    inputs.controller = world.controller.get();
    inputs.context = &world.context;
    inputs.access = world.access(InvoiceItemPageWorld::Rights{});
    world.page = std::make_unique<DesktopInvoiceItemPage>(std::move(inputs));
    world.page->show();
    // The same widget is checked before and after the load: the state view is hidden when the rows
    // arrive, not replaced.
    auto *state = world.part<DesktopStateView>("-body-state");
    QVERIFY(waitUntil([&] { return shown(state) && state->isLoading(); }));
    QCOMPARE(state->message(), QStringLiteral("正在加载开票项目"));
    QVERIFY(world.idle());
    QVERIFY(!shown(state));
    QCOMPARE(world.rowIds().size(), 5);

    // While the form is open, a detail is not opened besides it.
    world.page->openForm();
    QVERIFY(world.formDialog());
    world.page->openDetail(QStringLiteral("3201"));
    // Gives a wrongly opened detail time to appear. Without the pause the check that there is none
    // could pass too early.
    QTest::qWait(50);
    QVERIFY(!world.page->detailDialog());
}

// Edit works on exactly one checked row and delete on one or more. One tick therefore activates
// both buttons, and a second tick turns edit off but leaves delete on.
void TestDesktopInvoiceItemPage::checkedRowsDecideEditAndDelete()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>("-edit");
    auto *remove = world.part<DesktopButton>("-delete");
    QVERIFY(!edit->isActive() && !remove->isActive());
    world.page->toggleRow(QStringLiteral("3201"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("3203"));
    QVERIFY(!edit->isActive());
    QVERIFY(remove->isActive());
    // A search unchecks them.
    world.page->search();
    QVERIFY(world.idle());
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!remove->isActive());
}

// Calls the sort callbacks of the table columns directly. The first call on a column sorts
// ascending, the second on the same column turns it to descending.
void TestDesktopInvoiceItemPage::sortByTheTitles()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    // Index 0 is itemName and index 2 is remark, following the column order checked in
    // firstOpenShowsTheItems. columns() is asked again after each load so that the current sort
    // direction is read.
    world.page->table()->columns()[0].onSort();
    QVERIFY(world.idle());
    QCOMPARE(world.controller->query().orderByColumn, QStringLiteral("itemName"));
    QCOMPARE(world.controller->query().isAsc, QStringLiteral("ascending"));
    QCOMPARE(world.page->table()->columns()[0].sortDirection,
             std::optional<DesktopTableSortDirection>(DesktopTableSortDirection::Ascending));
    world.page->table()->columns()[0].onSort();
    QVERIFY(world.idle());
    // back() is the latest request, so this checks that the new direction went to the service and
    // not just into the controller's query.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/invoice-item/list").back().queryValue("isAsc"),
             std::optional<std::string>("descending"));
    // An empty callback marks a column that can't be sorted, here the remark.
    QVERIFY(!world.page->table()->columns()[2].onSort);
}

// Follows the stored list state through a full cycle: values put into the context shape the first
// opening, changes made on the page are in the context after closing, and a second opening takes
// them up again.
void TestDesktopInvoiceItemPage::stateKeysRoundTrip()
{
    InvoiceItemPageWorld world(manyItems(35));
    // These values have to be in the context before open(), since the page takes its first query
    // and its filter boxes from there.
    world.context.setFilter(QStringLiteral("pageSize"), QStringLiteral("20"));
    world.context.setFilter(QStringLiteral("itemName"), QStringLiteral("项目"));
    // Only the draft of the status is stored, not a searched status. The select box must show it
    // while the request must not carry it.
    world.context.setFilter(QStringLiteral("draftStatus"), QStringLiteral("enabled"));
    world.context.setPage(2);
    world.context.setSort(QStringLiteral("status"), QStringLiteral("descending"));
    QVERIFY(world.open());
    // The full comparison proves that no status was sent, so a stored draft does not narrow the
    // list until it is searched.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/invoice-item/list").back().query,
             (ServiceFields{{"pageNum", "2"},
                            {"pageSize", "20"},
                            {"itemName", "项目"},
                            {"orderByColumn", "status"},
                            {"isAsc", "descending"}}));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("invoice-item-filter-name"))->text(),
             QStringLiteral("项目"));
    // The row number checked next is the first one on the page: page 2 with 20 rows a page starts
    // at (2 - 1) * 20 + 1 = 21.
    QCOMPARE(world.part<DesktopSelectFilter>("-status")->value(), QStringLiteral("enabled"));
    // Numbers go on across pages.
    QCOMPARE(world.page->table()->model()->rowNumberStart(), std::optional<qint64>(21));

    // The filters start out shown, so one toggle hides them. That is the "false" expected in the
    // snapshot and the hidden state after reopening.
    world.page->filterVisibility()->toggle();
    // Opening a detail also selects its row, and closing the detail keeps the selection, which is
    // why 5023 is found in the snapshot later.
    world.page->openDetail(QStringLiteral("5023"));
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    world.close();

    // Taken after close(), so it holds what outlives the page and not the state of widgets still
    // open.
    const DesktopWorkspaceContextSnapshot snapshot = world.context.snapshot();
    const auto filters = snapshot.filters();
    QCOMPARE(filters.value("pageSize"), QStringLiteral("20"));
    QCOMPARE(filters.value("itemName"), QStringLiteral("项目"));
    // value() gives an empty string for a missing key, so this holds whether the status is absent
    // or stored empty.
    QCOMPARE(filters.value("status"), QString());
    // draftName was not put into the context by the test. The page filled its name box from the
    // searched itemName and stored that text as the draft.
    QCOMPARE(filters.value("draftName"), QStringLiteral("项目"));
    QCOMPARE(filters.value("draftStatus"), QStringLiteral("enabled"));
    QCOMPARE(filters.value("showFilters"), QStringLiteral("false"));
    // The actions column is not part of the stored list, as it can't be hidden by the user's
    // choice of columns.
    QCOMPARE(filters.value("visibleColumns"), QStringLiteral("itemName,status,remark"));
    QCOMPARE(snapshot.page(), 2);
    QCOMPARE(snapshot.sortColumn(), QStringLiteral("status"));
    QCOMPARE(snapshot.sortDirection(), QStringLiteral("descending"));
    QCOMPARE(snapshot.selectedRowId(), std::optional<QString>(QStringLiteral("5023")));

    // Opens a page again in the same world, so the context from the first round is the source of
    // what it shows.
    QVERIFY(world.open());
    QVERIFY(!world.page->filterVisibility()->isShown());
    QCOMPARE(world.page->highlightedRow(), std::optional<QString>(QStringLiteral("5023")));
}

// Each row pairs stored texts with the columns and width they must lead to. Unknown column keys
// are dropped, and the actions column is there even if no data column is left. A width that is no
// number or is negative counts as not stored, for which the lookup returns 0.0.
void TestDesktopInvoiceItemPage::columnStateFromTheContext_data()
{
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("width");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<double>("storedWidth");
    QTest::newRow("remark and an unknown key") << "remark,bogus"
                                               << "260.5" << QStringList{"remark", "actions"} << 260.5;
    QTest::newRow("none") << ""
                          << "abc" << QStringList{"actions"} << 0.0;
    QTest::newRow("negative width") << "itemName,status"
                                    << "-5" << QStringList{"itemName", "status", "actions"} << 0.0;
}

void TestDesktopInvoiceItemPage::columnStateFromTheContext()
{
    QFETCH(QString, visible);
    QFETCH(QString, width);
    QFETCH(QStringList, keys);
    QFETCH(double, storedWidth);
    InvoiceItemPageWorld world;
    // An empty value is a stored value too.
    DesktopWorkspaceContextSnapshot::Filters filters;
    // Without this key the page shows its three data columns; with an empty text it shows none.
    // The two cases must not be merged when the value is read.
    filters.insert(QStringLiteral("visibleColumns"), visible);
    filters.insert(QStringLiteral("columnWidth.remark"), width);
    // Puts the whole filter map into the context in one step and keeps the other parts of the
    // snapshot as they were.
    world.context.update(world.context.snapshot().copyWith({.filters = filters}));
    QVERIFY(world.open());
    QCOMPARE(world.columnKeys(), keys);
    // value() returns 0.0 for a missing entry, so "abc" and "-5" pass by leaving no width behind,
    // while "260.5" has to come through with its fraction.
    QCOMPARE(world.page->columnState()->columnWidths().value(QStringLiteral("remark")), storedWidth);
    // The operations column is pinned only while another column is shown.
    QCOMPARE(world.page->table()->hasPinnedColumn(), keys.size() > 1);
}

// Changes a record on the service after the list was read, then opens its detail. The new status
// can reach the dialog only through a read of its own, since the loaded row still says enabled.
void TestDesktopInvoiceItemPage::detailShowsTheFreshItemReadOnly()
{
    InvoiceItemPageWorld world(manyItems(3));
    QVERIFY(world.open());
    // items[1] is the second seeded record, the one with id 5002 that is opened next.
    world.routes->change([](BaseDataRoutesSeed &seed) { seed.items[1]["status"] = "disabled"; });
    world.page->openDetail(QStringLiteral("5002"));
    // The dialog can be there before its record is, so both its existence and its Content state
    // are waited for.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    DesktopDetailDialog *detail = world.page->detailDialog();
    QCOMPARE(detail->title(), QStringLiteral("开票项目详情"));
    auto *name = world.find<DesktopTextInput>(QStringLiteral("invoice-item-detail-itemName"));
    auto *status = world.find<DesktopOptionRadios>(QStringLiteral("invoice-item-detail-status"));
    QVERIFY(name && status);
    QCOMPARE(name->text(), QStringLiteral("项目 2"));
    QVERIFY(name->isReadOnly());
    QVERIFY(waitUntil([&] { return status->value() == QStringLiteral("disabled"); }));
    // Radios without an action can't be changed by a click; this is the read-only form of a
    // choice, beside isReadOnly() for the text box.
    QVERIFY(!status->hasAction());
    // Accepts the caption either as a label inside the dialog or as the text of the close action.
    QVERIFY(InvoiceItemPageWorld::labels(detail).contains(QStringLiteral("取消")) ||
            detail->closeAction()->text() == QStringLiteral("取消"));
    detail->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    // A failed read shows its text with a retry.
    world.fixture.service.fault("GET", "/erp/base/invoice-item/5003", Fault::envelopeCode(500, "读取失败"));
    // The fault set above is bound to the path of item 5003, so other reads are left alone and the
    // dialog for this id ends in its Error state.
    world.page->openDetail(QStringLiteral("5003"));
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Error;
    }));
}

// The dash is a placeholder and not a value: the text stays empty, so nothing that reads the field
// mistakes the mark for a remark.
void TestDesktopInvoiceItemPage::detailShowsAnEmptyRemarkAsADash()
{
    BaseDataRoutesSeed seed;
    seed.items.push_back(invoiceItemRecord(5101, "设备安装服务", "enabled", ""));
    InvoiceItemPageWorld world(seed);
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("5101"));
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    auto *remark = world.find<DesktopTextInput>(QStringLiteral("invoice-item-detail-remark"));
    QVERIFY(remark);
    // The remark uses a multi-line box, hence the cast to QPlainTextEdit for the placeholder in
    // the next check.
    QVERIFY(remark->text().isEmpty() && remark->isReadOnly());
    // The same mark for no remark as every other detail, not the form's "请输入备注" nor a blank box.
    QCOMPARE(qobject_cast<QPlainTextEdit *>(remark->editor())->placeholderText(), QStringLiteral("-"));
    // Lets layout and painting settle before the window is captured as an image.
    QTest::qWait(100);
    QVERIFY(saveScreenArtifact(world.page->window(), QStringLiteral("invoice_item_detail_empty_remark.png")));
}

// Covers both wordings of the question, by count for several rows and by name for one, and then a
// confirmation after the right was withdrawn.
void TestDesktopInvoiceItemPage::deleteTexts()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    for (const char *id : {"3201", "3202", "3203"}) {
        world.page->toggleRow(QString::fromLatin1(id));
    }
    world.part<DesktopButton>("-delete")->click();
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("批量删除开票项目"));
    QCOMPARE(InvoiceItemPageWorld::dialogMessage(question),
             QStringLiteral("确定删除当前页选中的 3 条开票项目吗？"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    // Several rows go out as one request whose path holds the ids joined by commas, not as one
    // request per row.
    const auto deletes = world.fixture.service.requests("DELETE", "/erp/base/invoice-item/3201,3202,3203");
    QCOMPARE(deletes.size(), std::size_t(1));
    QCOMPARE(world.rowIds(), (QStringList{"3204", "3205"}));
    // A finished delete is seen from the shorter list; no success toast is shown.
    QVERIFY(!world.toastShown(QStringLiteral("删除成功")));

    QVERIFY(world.runOperation("3204", "删除"));
    // Looked up again, because the earlier question was closed and the pointer to it must not be
    // used any more.
    question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("删除开票项目"));
    QCOMPARE(InvoiceItemPageWorld::dialogMessage(question), QStringLiteral("确定删除“设备租赁”吗？"));
    // The right checked again when confirming.
    world.live.remove = false;
    // The right was switched off without telling the page, so the question is still open. The
    // check on confirming turns its message into the refusal, and the last comparison shows that
    // no request left.
    question->confirmButton()->click();
    QVERIFY(waitUntil(
        [&] { return InvoiceItemPageWorld::dialogMessage(question) == QStringLiteral("当前无删除权限"); }));
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/base/invoice-item/3204"), std::size_t(0));
}

// grant() reaches a page that is already open: the export button appears without a reopening. A
// default Rights value includes the export right.
void TestDesktopInvoiceItemPage::exportOnlyWithItsRight()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open(InvoiceItemPageWorld::Rights{true, true, true, false}));
    QVERIFY(!shown(world.part<QWidget>("-export")));
    world.grant(InvoiceItemPageWorld::Rights{});
    QVERIFY(waitUntil([&] { return shown(world.part<QWidget>("-export")); }));
}

// Walks through the create form from its defaults to the saved body, with blanks as the edge case
// for both text fields.
void TestDesktopInvoiceItemPage::newItemDialog()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    // Counted before the form opens, so that the equal count below proves that opening it reads
    // nothing from the service.
    const std::size_t requests = world.fixture.service.requestCount();
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增开票项目"));
    // The width is polled, as the dialog may reach its final size only after the layout has run.
    // The order of the buttons checked next compares positions within their common parent.
    QTRY_COMPARE(dialog->width(), 620);
    // "确定" stands before "取消" in this form.
    QVERIFY(dialog->confirmButton()->geometry().right() < dialog->cancelButton()->geometry().left());
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.fixture.service.requestCount(), requests);
    QVERIFY(fields->textInput("itemName")->text().isEmpty() && fields->textInput("remark")->text().isEmpty());
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("enabled"));
    QCOMPARE(radioLabels(fields->radios("status")), (QStringList{"启用", "停用"}));
    QCOMPARE(fields->textInput("itemName")->lineEdit()->placeholderText(),
             QStringLiteral("请输入开票项目名称"));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("invoice-item-itemName")));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-item-remark")));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // Three blanks are not a name, so saving stays off. The "A" typed after them makes the text "
    // A", which is enough to enable it.
    QTest::keyClicks(fields->textInput("itemName")->editor(), QStringLiteral("   "));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QTest::keyClicks(fields->textInput("itemName")->editor(), QStringLiteral("A"));
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    // A remark of blanks is allowed. It is trimmed on saving and goes out as an empty text.
    fields->textInput("remark")->setText(QStringLiteral("   "));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // Compares the written JSON, so the order of the keys counts too. The name arrives without its
    // leading blanks, the empty remark is sent and not left out, and a new item has no itemId.
    QCOMPARE(QString::fromStdString(world.lastBody("POST", "/erp/base/invoice-item").dump()),
             QStringLiteral(R"({"itemName":"A","status":"enabled","remark":""})"));
}

// An unknown status gets a radio of its own so that it can be kept. An empty one adds no radio and
// falls back to enabled.
void TestDesktopInvoiceItemPage::storedStatusInTheDialog_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("unknown code") << "paused" << QStringList{"启用", "停用", "paused"} << "paused";
    QTest::newRow("empty") << "" << QStringList{"启用", "停用"} << "enabled";
}

void TestDesktopInvoiceItemPage::storedStatusInTheDialog()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, labels);
    QFETCH(QString, chosen);
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // items[0] is the sample record with id 3201, which is opened for editing below.
    seed.items[0]["status"] = stored.toStdString();
    InvoiceItemPageWorld world(seed);
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3201"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.formDialog()->accessibleName(), QStringLiteral("修改开票项目"));
    QCOMPARE(radioLabels(fields->radios("status")), labels);
    QCOMPARE(fields->radios("status")->value(), chosen);
    // The fallback from an empty status to enabled is not counted as a change by the user, so the
    // form starts clean.
    QVERIFY(!fields->isDirty());
}

// Saves the same form twice: the first try is refused and must leave the dialog and its text as
// they were, the second goes through.
void TestDesktopInvoiceItemPage::editSendsTrimmedAndFailuresStay()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    QVERIFY(world.runOperation("3202", "编辑"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    // Puts two blanks after the name, then moves to the start and puts one before it. The box then
    // holds " 设备安装服务  ", while the request must carry the name without them.
    fields->textInput("itemName")->lineEdit()->insert(QStringLiteral("  "));
    fields->textInput("itemName")->lineEdit()->home(false);
    fields->textInput("itemName")->lineEdit()->insert(QStringLiteral(" "));
    DesktopModalDialog *dialog = world.formDialog();
    // This fault is used up by one request, so the second confirmation below reaches the normal
    // route.
    world.fixture.service.fault("PUT", "/erp/base/invoice-item", Fault::envelopeCode(500, "名称重复"));
    dialog->confirmButton()->click();
    // The notice shows the full exception text, with the service's code 500 as code and no
    // statusCode.
    QVERIFY(waitUntil([&] {
        return InvoiceItemPageWorld::labels(dialog).contains(
            QStringLiteral("ApiException: 名称重复 (statusCode: null, code: 500)"));
    }));
    QVERIFY(world.idle());
    QVERIFY(world.page->isDialogOpen());
    QVERIFY(fields->textInput("itemName")->isEnabled());
    // Trimming applies to what is sent, not to the box, so after a failure the user finds the text
    // exactly as typed.
    QCOMPARE(fields->textInput("itemName")->text(), QStringLiteral(" 设备安装服务  "));

    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    QCOMPARE(QString::fromStdString(world.lastBody("PUT", "/erp/base/invoice-item").dump()),
             QStringLiteral(R"({"itemId":"3202","itemName":"设备安装服务","status":"enabled","remark":""})"));
}

// Shows that the form judges changes by value, that cancelling a changed form asks first, and that
// a lost right overrides both.
void TestDesktopInvoiceItemPage::statusChangeAsksBeforeClosing()
{
    InvoiceItemPageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3203"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    // A character typed and deleted again leaves it unchanged.
    QTest::keyClick(fields->textInput("itemName")->editor(), Qt::Key_A);
    QTest::keyClick(fields->textInput("itemName")->editor(), Qt::Key_Backspace);
    // The form compares the present values with the starting ones; keystrokes that cancel each
    // other out do not make it dirty.
    QVERIFY(!fields->isDirty());
    // The second radio is 停用, whose value is disabled; the order is the one checked in
    // newItemDialog.
    fields->radios("status")->radios()[1]->click();
    QVERIFY(fields->isDirty());
    // With unsaved changes, cancel opens the discard question on top of the form instead of
    // closing it.
    world.formDialog()->cancelButton()->click();
    DesktopModalDialog *question = world.dialog(discardName);
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃开票项目修改？"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialogShown(discardName); }));
    // Declining the question returns to the same form, with the changed status still chosen.
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("disabled"));

    // Losing the edit right removes the dialog.
    world.grant(InvoiceItemPageWorld::Rights{true, false, true, true});
    // The form is still dirty here, yet it closes without waiting for an answer, and the count
    // below shows that nothing was saved on the way.
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/base/invoice-item"), std::size_t(0));
}

// The class is declared in a .cpp file, so the moc output has to be included after it; otherwise
// its meta-object code would be missing.
APP_TEST_MAIN(TestDesktopInvoiceItemPage)
#include "test_desktop_invoice_item_page.moc"
