/*
 * Drives the material standard page through its widgets against a seeded service, then checks both
 * what is shown and what was sent. Each test builds its own world, opens the page and waits for it
 * to settle before it looks at request queries, bodies or rows. Because the service keeps the
 * requests it received, a test can also show that something was not sent. Opening comes first in
 * every test; saved state and altered seeds have to be in place before it. The cases cover
 * listing, rights, filters, selection, saved state, detail, forms, deletion and export.
 */
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/select/desktop_option_select.h"
#include "kit/table/desktop_table_model.h"
#include "materials_page_world.h"

#include "service/fault.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace {

// Object name by which the question about unsaved changes is looked up; it is separate from the
// form dialog it stands over.
const QString discardName = QStringLiteral("desktop-base-data-discard-dialog");

DesktopBaseDataFieldForm *fieldsOf(const MaterialStandardPageWorld &world)
{
    return world.fields<DesktopBaseDataFieldForm>();
}

// Reads one query parameter of the latest list request. At least one must have been made, since
// back() on an empty list is undefined. The "<absent>" text keeps a parameter that was not sent
// apart from one sent empty.
QString lastList(const MaterialStandardPageWorld &world, const char *key)
{
    return QString::fromStdString(world.fixture.service.requests("GET", "/erp/base/material/list")
                                      .back()
                                      .queryValue(key)
                                      .value_or("<absent>"));
}

} // namespace

class TestDesktopMaterialStandardPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsTheMaterials();
    void filtersApplyOnSearchAndResetDropsTheSort();
    void checkedRowsDecideEditAndDelete();
    void stateKeysRoundTrip();
    void detailShowsTheRuleValuesReadOnly();
    void newMaterialStartsWithDefaultsAndKeepsRefusals();
    void steppersAndTheDiscardQuestion_data();
    void steppersAndTheDiscardQuestion();
    void deleteTexts();
    void exportWritesTheSheet();
};

void TestDesktopMaterialStandardPage::firstOpenShowsTheMaterials()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    // The whole query is compared, so an unset filter sent as an empty parameter would fail this
    // too.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/material/list").front().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}}));
    QCOMPARE(world.columnKeys(), (QStringList{"materialName", "unitName", "materialType", "standardPrice",
                                              "safeStock", "status", "remark", "actions"}));
    // The seed's five rows fit in the first page of ten, in the service's order.
    QCOMPARE(world.rowIds(), (QStringList{"4101", "4102", "4103", "4104", "4105"}));
    QCOMPARE(world.cellsOf("4101"),
             (QStringList{"镀锌钢管", "米", "消耗品", "32.50", "200.00", "启用", "DN50", ""}));
    // A price sent as a number, a fraction of stock.
    QCOMPARE(world.cellsOf("4102"),
             (QStringList{"脚手架扣件", "个", "复用品", "6.80", "1500.00", "启用", "", ""}));
    // Index 4 is safeStock, the fifth of the column keys above.
    QCOMPARE(world.cellsOf("4103")[4], QStringLiteral("50.50"));
    // A blank type and a blank status both show as "未设置", while a stock of zero is still written
    // as a number, "0.00".
    QCOMPARE(world.cellsOf("4105"),
             (QStringList{"待定材料", "批", "未设置", "1.00", "0.00", "未设置", "", ""}));
    QCOMPARE(world.operations("4101"), (QStringList{"查看", "编辑", "删除"}));
    QVERIFY(world.page->table()->selection().showsCheckboxes());
    for (const char *part :
         {"-create", "-edit", "-delete", "-export", "-column-settings", "-toggle-filters"}) {
        QVERIFY2(shown(world.part<QWidget>(part)), part);
    }
    QVERIFY(world.find<QLineEdit>(QStringLiteral("material-standard-filter-name")));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("material-standard-filter-unit")));

    // The edit right alone still ticks rows, for 修改.
    MaterialStandardPageWorld editor;
    // The second right is the edit right. With it alone the rows offer "编辑" but not "删除".
    QVERIFY(editor.open(MaterialStandardPageWorld::Rights{false, true, false, false}));
    QVERIFY(editor.page->table()->selection().selectable(editor.page->table()->rows().front()));
    QCOMPARE(editor.operations("4101"), (QStringList{"查看", "编辑"}));
    QVERIFY(!shown(editor.part<QWidget>("-delete")));

    MaterialStandardPageWorld reader;
    // With no rights at all the rows can still be viewed, but ticking them would serve nothing, so
    // they are not selectable.
    QVERIFY(reader.open(MaterialStandardPageWorld::Rights{false, false, false, false}));
    QCOMPARE(reader.operations("4101"), QStringList{"查看"});
    QVERIFY(!reader.page->table()->selection().selectable(reader.page->table()->rows().front()));
    // These buttons are hidden without their rights. That differs from a button that is shown but
    // inactive because no fitting row is ticked.
    for (const char *part : {"-create", "-edit", "-delete", "-export"}) {
        QVERIFY2(!shown(reader.part<QWidget>(part)), part);
    }
}

void TestDesktopMaterialStandardPage::filtersApplyOnSearchAndResetDropsTheSort()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    // Index 3 is standardPrice, the fourth column key. The sort is set first so that the search
    // and the reset below can each show what becomes of it.
    world.page->table()->columns()[3].onSort();
    QVERIFY(world.idle());
    QCOMPARE(lastList(world, "orderByColumn"), QStringLiteral("standardPrice"));
    // Choosing a filter option must leave this count as it is. The short wait gives a wrongly
    // started request time to arrive before the counts are compared.
    const std::size_t lists = world.listRequests();
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-type"), QStringLiteral("reusable")));
    QTest::qWait(50);
    QCOMPARE(world.listRequests(), lists);
    world.find<QLineEdit>(QStringLiteral("material-standard-filter-unit"))->setText(QStringLiteral(" 个 "));
    // QLineEdit::setText emits textChanged but not textEdited; a key press emits both, as typing
    // does. The field now has spaces on both sides of "个", and the request must carry it trimmed.
    QTest::keyClick(world.find<QLineEdit>(QStringLiteral("material-standard-filter-unit")), Qt::Key_Space);
    world.page->search();
    QVERIFY(world.idle());
    QCOMPARE(lastList(world, "materialType"), QStringLiteral("reusable"));
    QCOMPARE(lastList(world, "unitName"), QStringLiteral("个"));
    // Searching keeps the sort and asks for the first page.
    QCOMPARE(lastList(world, "orderByColumn"), QStringLiteral("standardPrice"));
    QCOMPARE(lastList(world, "pageNum"), QStringLiteral("1"));
    QCOMPARE(world.rowIds(), QStringList{"4102"});

    world.page->reset();
    QVERIFY(world.idle());
    // An exact match on the two paging fields shows that the filters and the sort are all gone
    // from the request, not sent empty.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/material/list").back().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}}));
    QCOMPARE(world.part<DesktopSelectFilter>("-type")->value(), QString());
    QVERIFY(world.find<QLineEdit>(QStringLiteral("material-standard-filter-unit"))->text().isEmpty());
}

void TestDesktopMaterialStandardPage::checkedRowsDecideEditAndDelete()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    auto *edit = world.part<DesktopButton>("-edit");
    auto *remove = world.part<DesktopButton>("-delete");
    // Nothing is ticked yet. Editing needs exactly one row and deleting needs at least one: one
    // tick turns both buttons on, a second turns edit off again and leaves delete on.
    QVERIFY(!edit->isActive() && !remove->isActive());
    world.page->toggleRow(QStringLiteral("4101"));
    QVERIFY(edit->isActive() && remove->isActive());
    world.page->toggleRow(QStringLiteral("4103"));
    QVERIFY(!edit->isActive() && remove->isActive());
    world.page->refresh();
    QVERIFY(world.idle());
    // A reload drops the ticks, so a later delete cannot act on rows chosen before it.
    QVERIFY(world.page->selectedIds().isEmpty());
    QVERIFY(!edit->isActive() && !remove->isActive());
}

void TestDesktopMaterialStandardPage::stateKeysRoundTrip()
{
    MaterialStandardPageWorld world;
    // State is put in the context before the page opens, because opening reads it. materialName is
    // an applied filter; the draft keys hold what stands in the fields without having been
    // searched for.
    world.context.setFilter(QStringLiteral("pageSize"), QStringLiteral("20"));
    world.context.setFilter(QStringLiteral("materialName"), QStringLiteral("钢"));
    world.context.setFilter(QStringLiteral("draftUnit"), QStringLiteral("米"));
    world.context.setFilter(QStringLiteral("draftType"), QStringLiteral("reusable"));
    world.context.setSort(QStringLiteral("safeStock"), QStringLiteral("descending"));
    QVERIFY(world.open());
    // The draft unit and type do not appear here, although the fields below show them. The saved
    // page size, the applied name and the sort do.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/material/list").back().query,
             (ServiceFields{{"pageNum", "1"},
                            {"pageSize", "20"},
                            {"materialName", "钢"},
                            {"orderByColumn", "safeStock"},
                            {"isAsc", "descending"}}));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("material-standard-filter-name"))->text(),
             QStringLiteral("钢"));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("material-standard-filter-unit"))->text(),
             QStringLiteral("米"));
    QCOMPARE(world.part<DesktopSelectFilter>("-type")->value(), QStringLiteral("reusable"));
    // Changed after opening and not searched, so on closing it must come back as a draft.
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-status"), QStringLiteral("disabled")));
    world.close();

    // Read after the close, by which time the page has written its state back.
    const auto filters = world.context.snapshot().filters();
    QCOMPARE(filters.value("pageSize"), QStringLiteral("20"));
    QCOMPARE(filters.value("materialName"), QStringLiteral("钢"));
    // The unit was never applied, so its applied key stays empty while draftUnit keeps the text.
    QCOMPARE(filters.value("unitName"), QString());
    // No draftName was given at the start: the applied name filled the field, and the field is
    // what gets saved as the draft.
    QCOMPARE(filters.value("draftName"), QStringLiteral("钢"));
    QCOMPARE(filters.value("draftUnit"), QStringLiteral("米"));
    QCOMPARE(filters.value("draftType"), QStringLiteral("reusable"));
    QCOMPARE(filters.value("draftStatus"), QStringLiteral("disabled"));
    // The actions column is left out of the saved list, though it is among the page's column keys.
    QCOMPARE(filters.value("visibleColumns"),
             QStringLiteral("materialName,unitName,materialType,standardPrice,safeStock,status,remark"));
    QCOMPARE(world.context.snapshot().sortColumn(), QStringLiteral("safeStock"));
}

void TestDesktopMaterialStandardPage::detailShowsTheRuleValuesReadOnly()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("4101"));
    // The dialog exists before its data does, so the wait is for the Content state and not for the
    // pointer alone.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    DesktopDetailDialog *detail = world.page->detailDialog();
    QCOMPARE(detail->title(), QStringLiteral("物料标准详情"));
    // Retried until it holds or times out, as the width may settle only after layout.
    QTRY_COMPARE(detail->width(), 680);
    auto *price = world.find<DesktopNumberStepper>(QStringLiteral("material-detail-price"));
    auto *stock = world.find<DesktopNumberStepper>(QStringLiteral("material-detail-stock"));
    auto *name = world.find<DesktopReadonlyInput>(QStringLiteral("material-detail-name"));
    auto *type = world.find<DesktopOptionSelectView>(QStringLiteral("material-detail-type"));
    auto *status = world.find<DesktopOptionRadios>(QStringLiteral("material-detail-status"));
    // All five are dereferenced below; a missing widget should fail the test, not crash it.
    QVERIFY(price && stock && name && type && status);
    // The amount rule's text: 32.50 shows as 32.5.
    QCOMPARE(price->readonlyValue(), std::optional<QString>(QStringLiteral("32.5")));
    // The same rule drops both zeros here: the table's 200.00 reads 200.
    QCOMPARE(stock->readonlyValue(), std::optional<QString>(QStringLiteral("200")));
    QCOMPARE(name->shownText(), QStringLiteral("镀锌钢管"));
    // Read-only means two things here: the radios carry no action, and the select cannot be opened
    // for a choice.
    QVERIFY(!status->hasAction());
    QVERIFY(!type->isSelectEnabled());
    detail->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    // Neither type nor status set: both say so.
    world.page->openDetail(QStringLiteral("4105"));
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    // The first detail's widgets may still stand about until they are deleted.
    QVERIFY(waitUntil([&] {
        for (DesktopOptionRadios *radios :
             world.root()->findChildren<DesktopOptionRadios *>(QStringLiteral("material-detail-status"))) {
            // The labels must match in full and in order, with "未设置" after the two real choices.
            // Hidden leftovers are passed over by the shown check.
            if (shown(radios) && radioLabels(radios) == QStringList{"启用", "停用", "未设置"}) {
                return true;
            }
        }
        return false;
    }));
}

void TestDesktopMaterialStandardPage::newMaterialStartsWithDefaultsAndKeepsRefusals()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    // Taken before the form opens and compared after it, to show that opening a new form asks the
    // service for nothing.
    const std::size_t requests = world.fixture.service.requestCount();
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增物料标准"));
    QTRY_COMPARE(dialog->width(), 680);
    // "确定" stands before "取消" in this form.
    QVERIFY(dialog->confirmButton()->geometry().right() < dialog->cancelButton()->geometry().left());
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.fixture.service.requestCount(), requests);
    const DesktopBaseDataValues values = fields->values();
    // Type and status start with a choice made and the numbers at 0. A price of 0 is not accepted,
    // though, so the defaults alone cannot be saved.
    QCOMPARE(values.value("type"), QStringLiteral("consumable"));
    QCOMPARE(values.value("status"), QStringLiteral("enabled"));
    QCOMPARE(values.value("price"), QStringLiteral("0"));
    QCOMPARE(values.value("stock"), QStringLiteral("0"));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("material-name")));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("material-price")));
    // "确定" is always there: the controller's checks answer.
    QVERIFY(dialog->confirmButton()->isEnabled());
    // The spaces around the name are deliberate: the body posted at the end has it trimmed.
    fields->textInput("name")->setText(QStringLiteral(" 钢丝绳 "));
    // The unit is still empty, and the message names all four required fields whichever of them is
    // missing. The dialog stays open with the text in it, so each later step mends one thing and
    // tries again.
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return MaterialStandardPageWorld::labels(dialog).contains(
            QStringLiteral("Invalid argument(s): 物料名称、单位、物料类型和状态不能为空"));
    }));
    // With the unit filled in, the required fields pass and the next check is reached: the default
    // price of 0 is refused.
    fields->textInput("unit")->setText(QStringLiteral("米"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return MaterialStandardPageWorld::labels(dialog).contains(
            QStringLiteral("Invalid argument(s): 标准单价必须大于0"));
    }));
    // Text that is no number gets its own message, not the one about a price above 0.
    fields->stepper("price")->setText(QStringLiteral("abc"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return MaterialStandardPageWorld::labels(dialog).contains(
            QStringLiteral("FormatException: 请输入有效数值"));
    }));
    // Three clicks on "确定" were refused so far, and none of them reached the service.
    QCOMPARE(world.fixture.service.requestCount("POST", "/erp/base/material"), std::size_t(0));
    // Three decimals, to show the rounding: 12.345 is posted as 12.35.
    fields->stepper("price")->setText(QStringLiteral("12.345"));
    fields->choose(QStringLiteral("type"), QStringLiteral("reusable"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // Compared as text, so the field order counts, and so does sending both numbers as strings.
    // The price is written with two decimals, the untouched stock stays "0", and an empty remark
    // is sent, not left out.
    QCOMPARE(QString::fromStdString(world.lastBody("POST", "/erp/base/material").dump()),
             QStringLiteral(R"({"materialName":"钢丝绳","unitName":"米","materialType":"reusable",)"
                            R"("standardPrice":"12.35","safeStock":"0","status":"enabled","remark":""})"));
    // 4901 is the id the service gave the new row; it shows up because the list was loaded again
    // after the save.
    QVERIFY(world.rowIds().contains(QStringLiteral("4901")));
}

void TestDesktopMaterialStandardPage::steppersAndTheDiscardQuestion_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("stepped");
    QTest::newRow("price up a cent") << "price"
                                     << "12.5" << 1 << "12.51";
    QTest::newRow("price up from text that is no number") << "price"
                                                          << "abc" << 1 << "0.01";
    QTest::newRow("stock down below 0 stays 0") << "stock"
                                                << "0.5" << -1 << "0.00";
    QTest::newRow("stock up by one") << "stock"
                                     << "3" << 1 << "4.00";
}

void TestDesktopMaterialStandardPage::steppersAndTheDiscardQuestion()
{
    QFETCH(QString, field);
    QFETCH(QString, start);
    QFETCH(int, direction);
    BaseDataRoutesSeed seed = sampleMaterialsSeed();
    // Set before the world is built, so that the form for 4101 opens with 12.5. The text put back
    // further down then equals the opening value.
    seed.materials[0]["standardPrice"] = "12.5";
    MaterialStandardPageWorld world(seed);
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("4101"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.formDialog()->accessibleName(), QStringLiteral("修改物料标准"));
    DesktopNumberStepper *stepper = fields->stepper(field);
    stepper->setText(start);
    stepper->step(direction);
    QTEST(stepper->text(), "stepped");

    // 12.5 stepped up and down again reads 12.50: a change all the same.
    fields->stepper("price")->setText(QStringLiteral("12.5"));
    // Both fields are put back whichever one the data row stepped, so the form counts as unchanged
    // before the next two steps.
    fields->stepper("stock")->setText(QStringLiteral("200"));
    QVERIFY(!fields->isDirty());
    fields->stepper("price")->step(1);
    fields->stepper("price")->step(-1);
    QCOMPARE(fields->stepper("price")->text(), QStringLiteral("12.50"));
    // The texts decide, not the numbers: 12.50 equals 12.5 in value and still makes the form
    // dirty.
    QVERIFY(fields->isDirty());
    // Cancelling a changed form raises the question first. Cancelling that question goes back to
    // the form, which is still open below.
    world.formDialog()->cancelButton()->click();
    DesktopModalDialog *question = world.dialog(discardName);
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃物料标准修改？"));
    QCOMPARE(MaterialStandardPageWorld::dialogMessage(question),
             QStringLiteral("存在未保存修改，关闭后将丢失这些内容。"));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialogShown(discardName); }));
    QVERIFY(world.page->isDialogOpen());

    // Losing the edit right closes it without asking.
    world.grant(MaterialStandardPageWorld::Rights{true, false, true, true});
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(!world.dialogShown(discardName));
    // Neither way of leaving the form sent the change.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/base/material"), std::size_t(0));
}

void TestDesktopMaterialStandardPage::deleteTexts()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    world.page->toggleRow(QStringLiteral("4101"));
    world.page->toggleRow(QStringLiteral("4102"));
    world.part<DesktopButton>("-delete")->click();
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("批量删除物料标准"));
    // The message for several rows gives their number; the one for a single row, further down,
    // gives the material's name.
    QCOMPARE(MaterialStandardPageWorld::dialogMessage(question),
             QStringLiteral("确定删除当前页选中的 2 条物料标准吗？"));
    // The fault is tied to this exact path: a batch delete is one request with the ids joined by a
    // comma. It must be set before the confirm click sends that request.
    world.fixture.service.fault("DELETE", "/erp/base/material/4101,4102",
                                Fault::envelopeCode(500, "物料已被引用"));
    question->confirmButton()->click();
    // The failure appears in the question itself, which stays open. The code is the 500 from the
    // reply's envelope, and the status code reads null.
    QVERIFY(waitUntil([&] {
        return MaterialStandardPageWorld::dialogMessage(question) ==
               QStringLiteral("ApiException: 物料已被引用 (statusCode: null, code: 500)");
    }));
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Deleting from the row's own operation needs no tick and asks about that one row.
    QVERIFY(world.runOperation("4103", "删除"));
    question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(MaterialStandardPageWorld::dialogMessage(question), QStringLiteral("确定删除“电焊条”吗？"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    // The confirmed row is gone from the reloaded list.
    QVERIFY(!world.rowIds().contains(QStringLiteral("4103")));
    // The failure was told in the dialog and the success by the row's absence; no toast is up for
    // either.
    QVERIFY(!world.anyToast());
}

void TestDesktopMaterialStandardPage::exportWritesTheSheet()
{
    MaterialStandardPageWorld world;
    QVERIFY(world.open());
    // QTemporaryDir removes the folder and the workbook in it when the test ends.
    QTemporaryDir dir;
    world.savePath = dir.filePath(QStringLiteral("物料标准.xlsx"));
    world.page->startExport();
    // The toast marks the end of the export, so the file is not read back before it has been
    // written.
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("物料标准已导出")); }));
    const QStringList lines = workbookReadBack(*world.savePath);
    // No lines at all is taken to mean that the Python reader is not there, so the test is
    // skipped, not failed.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // One title line, one header line and the five seeded rows.
    QCOMPARE(lines.size(), 7);
    QCOMPARE(lines[0], QStringLiteral("物料标准"));
    QCOMPARE(lines[1], QStringLiteral("物料名称|单位|物料类型|标准单价|安全库存|状态|备注"));
    QCOMPARE(lines[2], QStringLiteral("镀锌钢管|米|消耗品|32.50|200.00|启用|DN50"));
    // Type and status are blank here, where the table shows "未设置" for the same row; the empty
    // remark ends the line.
    QCOMPARE(lines[6], QStringLiteral("待定材料|批||1.00|0.00||"));
}

APP_TEST_MAIN(TestDesktopMaterialStandardPage)
#include "test_desktop_material_standard_page.moc"
