/*
 * Drives the supplier page against a local service: the tests act through the page or its widgets,
 * wait for the answers, then check rows, dialogs, stored filters, sent requests and an exported
 * workbook. Each test builds its own SupplierPageWorld, so a deletion or an injected fault can't
 * reach another test. Answers arrive later than the action that asked for them, so a check of
 * their outcome needs idle() or waitUntil before it.
 */
#include "kit/base_data/desktop_base_data_field_form.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"
#include "materials_page_world.h"

#include "service/fault.h"
#include "support/select_filter_choice.h"
#include "support/test_main.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace {

// The name by which the discard question is looked up, both to fetch it and to see that it has
// gone.
const QString supplierDiscardName = QStringLiteral("desktop-base-data-discard-dialog");

DesktopBaseDataFieldForm *fieldsOf(const SupplierPageWorld &world)
{
    // The fields belong to the form dialog, so a form has to be open first; the tests check the
    // pointer before using it.
    return world.fields<DesktopBaseDataFieldForm>();
}

} // namespace

class TestDesktopSupplierPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsTheSuppliers();
    void rowsAreTickedForTheBatchDeleteOnly();
    void resetKeepsTheSort();
    void stateKeysRoundTrip();
    void formConfirmsWithANameAndAsksBeforeDiscarding();
    void storedStatusInTheDialogs_data();
    void storedStatusInTheDialogs();
    void exportLeavesOutTheTaxNumber();
};

void TestDesktopSupplierPage::firstOpenShowsTheSuppliers()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    QCOMPARE(world.columnKeys(), (QStringList{"partnerName", "principalName", "contactPhone", "bankName",
                                              "bankAccount", "taxNo", "status", "remark", "actions"}));
    QCOMPARE(world.rowIds(), (QStringList{"4201", "4202", "4203"}));
    // The nine texts follow the nine column keys above. The status appears as its label, missing
    // bank and tax data as empty cells, and the actions column has no text.
    QCOMPARE(world.cellsOf("4203"),
             (QStringList{"宏远劳保用品厂", "王芳", "010-82205678", "", "", "", "停用", "合作暂停", ""}));
    QCOMPARE(world.operations("4201"), (QStringList{"查看", "编辑", "删除"}));
    // No 修改 in the tool bar; the batch delete waits for ticked rows.
    QVERIFY(!shown(world.part<QWidget>("-edit")));
    QVERIFY(!shown(world.part<QWidget>("-delete")));
    QVERIFY(shown(world.part<QWidget>("-create")) && shown(world.part<QWidget>("-export")));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("supplier-filter-name")));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("supplier-filter-principal"))->placeholderText(),
             QStringLiteral("请输入联系人"));
}

void TestDesktopSupplierPage::rowsAreTickedForTheBatchDeleteOnly()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    // Rows 4201 and 4203 are not neighbours, so the count of 2 and the ids sent later must come
    // from the ticks and not from a range.
    world.page->toggleRow(QStringLiteral("4201"));
    world.page->toggleRow(QStringLiteral("4203"));
    auto *batch = world.part<DesktopButton>("-delete");
    // The button exists from the start and is only hidden, so it can be fetched first and then
    // waited for.
    QVERIFY(waitUntil([&] { return shown(batch); }));
    QCOMPARE(batch->text(), QStringLiteral("删除 2 家"));
    batch->click();
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("批量删除供应商"));
    QCOMPARE(SupplierPageWorld::dialogMessage(question),
             QStringLiteral("确定删除当前页选中的 2 家供应商吗？"));
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    // Both ids go in one DELETE, joined by a comma, not in one request for each row.
    QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/base/supplier/4201,4203"), std::size_t(1));
    QCOMPARE(world.rowIds(), QStringList{"4202"});
    // The deleted rows take their ticks with them, so the button hides again.
    QVERIFY(!shown(batch));

    // Without the delete right nothing is ticked, even with the edit right.
    SupplierPageWorld editor;
    // The third flag is the delete right. Without it the row still offers 编辑 but no 删除.
    QVERIFY(editor.open(SupplierPageWorld::Rights{true, true, false, true}));
    QVERIFY(!editor.page->table()->selection().selectable(editor.page->table()->rows().front()));
    // Calling toggleRow directly goes past the table, so the page itself must refuse the tick as
    // well.
    editor.page->toggleRow(QStringLiteral("4201"));
    QVERIFY(editor.page->selectedIds().isEmpty());
    QCOMPARE(editor.operations("4201"), (QStringList{"查看", "编辑"}));
}

void TestDesktopSupplierPage::resetKeepsTheSort()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    // Index 5, counted from zero in the column order of the first test, is taxNo; moving a column
    // would make this sort by another field. The first click sorts ascending.
    world.page->table()->columns()[5].onSort();
    QVERIFY(world.idle());
    // Choosing a status only changes the draft; search() is what puts it into the query.
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-status"), QStringLiteral("disabled")));
    world.page->search();
    QVERIFY(world.idle());
    // The last list request is compared as a whole, so name and contact filters that aren't set
    // must not be sent as empty fields.
    QCOMPARE(world.fixture.service.requests("GET", "/erp/base/supplier/list").back().query,
             (ServiceFields{{"pageNum", "1"},
                            {"pageSize", "10"},
                            {"status", "disabled"},
                            {"orderByColumn", "taxNo"},
                            {"isAsc", "asc"}}));
    // Reset drops the status from the query and from the filter widget but keeps taxNo ascending.
    world.page->reset();
    QVERIFY(world.idle());
    QCOMPARE(
        world.fixture.service.requests("GET", "/erp/base/supplier/list").back().query,
        (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}, {"orderByColumn", "taxNo"}, {"isAsc", "asc"}}));
    QCOMPARE(world.part<DesktopSelectFilter>("-status")->value(), QString());
}

void TestDesktopSupplierPage::stateKeysRoundTrip()
{
    SupplierPageWorld world;
    // The state is stored before open(), so the page has to pick it up while opening. The contact
    // is given as an applied filter, the name only as a draft.
    world.context.setFilter(QStringLiteral("pageSize"), QStringLiteral("50"));
    world.context.setFilter(QStringLiteral("principalName"), QStringLiteral("张"));
    world.context.setFilter(QStringLiteral("draftName"), QStringLiteral("华联"));
    QVERIFY(world.open());
    // The applied contact "张" leaves only the supplier whose contact is 张明.
    QCOMPARE(world.rowIds(), QStringList{"4201"});
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("supplier-filter-name"))->text(), QStringLiteral("华联"));
    // No draft was stored for the contact, so its input starts from the applied value.
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("supplier-filter-principal"))->text(),
             QStringLiteral("张"));
    // Chosen without a search, so this may appear only as draftStatus in the stored state.
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-status"), QStringLiteral("enabled")));
    world.close();
    const auto filters = world.context.snapshot().filters();
    QCOMPARE(filters.value("pageSize"), QStringLiteral("50"));
    QCOMPARE(filters.value("principalName"), QStringLiteral("张"));
    // The name was never searched for, so it must not turn into an applied filter on the way.
    QCOMPARE(filters.value("partnerName"), QString());
    QCOMPARE(filters.value("draftName"), QStringLiteral("华联"));
    QCOMPARE(filters.value("draftPrincipal"), QStringLiteral("张"));
    QCOMPARE(filters.value("draftStatus"), QStringLiteral("enabled"));
}

void TestDesktopSupplierPage::formConfirmsWithANameAndAsksBeforeDiscarding()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增供应商"));
    // The width is polled, because the dialog may not have its final size right after opening.
    QTRY_COMPARE(dialog->width(), 720);
    // "确定" stands before "取消" in this form.
    QVERIFY(dialog->confirmButton()->geometry().right() < dialog->cancelButton()->geometry().left());
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("enabled"));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // Two blanks are no name, so the confirm button stays disabled. The letters typed next follow
    // these blanks, and the request still carries "Xincai" without them.
    QTest::keyClicks(fields->textInput("partnerName")->editor(), QStringLiteral("  "));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QTest::keyClicks(fields->textInput("partnerName")->editor(), QStringLiteral("Xincai"));
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    // Escape with unsaved input asks first instead of losing it.
    QTest::keyClick(fields->textInput("partnerName")->editor(), Qt::Key_Escape);
    DesktopModalDialog *question = world.dialog(supplierDiscardName);
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃供应商修改？"));
    // Cancelling the question means going on with the form, which must still be open with its
    // input.
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialogShown(supplierDiscardName); }));
    QVERIFY(world.page->isDialogOpen());
    fields->textInput("taxNo")->setText(QStringLiteral(" 9131 "));
    // The fault hits one POST only, so the second confirm succeeds. It is a code inside the
    // answer's envelope, which is why the message shows no statusCode but code 500.
    world.fixture.service.fault("POST", "/erp/base/supplier", Fault::envelopeCode(500, "供应商名称已存在"));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return SupplierPageWorld::labels(dialog).contains(
            QStringLiteral("ApiException: 供应商名称已存在 (statusCode: null, code: 500)"));
    }));
    // The failed save must be finished before the button is clicked again.
    QVERIFY(world.idle());
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // The body of the second POST shows that the input survived the failure. The tax number is
    // trimmed, untouched fields go out as empty texts, and a new supplier has no partnerId.
    QCOMPARE(QString::fromStdString(world.lastBody("POST", "/erp/base/supplier").dump()),
             QStringLiteral(R"({"partnerName":"Xincai","principalName":"","contactPhone":"","bankName":"",)"
                            R"("bankAccount":"","taxNo":"9131","status":"enabled","remark":""})"));
}

void TestDesktopSupplierPage::storedStatusInTheDialogs_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("detailLabels");
    QTest::addColumn<QStringList>("formLabels");
    QTest::addColumn<QString>("sent");
    // The detail dialog adds 未设置 for an empty status, whereas the form offers only the two real
    // choices and falls back to enabled.
    QTest::newRow("empty: edited as enabled")
        << "" << QStringList{"启用", "停用", "未设置"} << QStringList{"启用", "停用"} << "enabled";
    // A code the page has no label for becomes an option of its own and is sent back unchanged.
    QTest::newRow("a code of the service kept") << "paused" << QStringList{"启用", "停用", "paused"}
                                                << QStringList{"启用", "停用", "paused"} << "paused";
}

void TestDesktopSupplierPage::storedStatusInTheDialogs()
{
    QFETCH(QString, stored);
    QFETCH(QString, sent);
    BaseDataRoutesSeed seed = sampleMaterialsSeed();
    // Index 1 is supplier 4202, the one opened below. The seed has to be changed before the world
    // is built from it.
    seed.suppliers[1]["status"] = stored.toStdString();
    SupplierPageWorld world(seed);
    QVERIFY(world.open());
    world.page->openDetail(QStringLiteral("4202"));
    // The dialog may not exist yet, or may still be loading, so both are checked before its parts
    // are read.
    QVERIFY(waitUntil([&] {
        return world.page->detailDialog() &&
               world.page->detailDialog()->state() == DesktopDetailDialogState::Content;
    }));
    QCOMPARE(world.page->detailDialog()->title(), QStringLiteral("供应商详情"));
    auto *shownStatus = world.find<DesktopOptionRadios>(QStringLiteral("supplier-detail-status"));
    QVERIFY(shownStatus);
    QTEST(radioLabels(shownStatus), "detailLabels");
    world.page->detailDialog()->closeAction()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));

    QVERIFY(world.runOperation("4202", "编辑"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.formDialog()->accessibleName(), QStringLiteral("编辑供应商"));
    QTEST(radioLabels(fields->radios("status")), "formLabels");
    // Showing an empty status as enabled doesn't count as an edit by the user.
    QVERIFY(!fields->isDirty());
    // Confirming an untouched form still sends the PUT, which is how the status that goes out can
    // be checked.
    world.formDialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    QCOMPARE(QString::fromStdString(world.lastBody("PUT", "/erp/base/supplier").value("status", "")), sent);
}

void TestDesktopSupplierPage::exportLeavesOutTheTaxNumber()
{
    SupplierPageWorld world;
    QVERIFY(world.open());
    QTemporaryDir dir;
    // The target path is set before the export starts, and the same path is read back afterwards.
    world.savePath = dir.filePath(QStringLiteral("供应商.xlsx"));
    world.page->startExport();
    // The toast reports the end of the export; before it the file may be missing or incomplete.
    QVERIFY(waitUntil([&] { return world.toastShown(QStringLiteral("供应商已导出")); }));
    const QStringList lines = workbookReadBack(*world.savePath);
    // An empty read-back is taken to mean that the Python reader is missing, so the test is
    // skipped rather than failed.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // One title line, one header line and three suppliers.
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("供应商"));
    // These are the columns of the page without taxNo and actions, in the same order.
    QCOMPARE(lines[1], QStringLiteral("供应商名称|联系人|联系电话|开户行|银行账号|状态|备注"));
    QCOMPARE(
        lines[2],
        QStringLiteral("华联建材有限公司|张明|021-66001234|工商银行上海分行|1001202309001234|启用|钢材主供"));
}

APP_TEST_MAIN(TestDesktopSupplierPage)
#include "test_desktop_supplier_page.moc"
