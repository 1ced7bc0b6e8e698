/*
 * Drives the invoice issuer page against a simulated service and checks both what it shows and
 * what it sends. Each test builds its own InvoiceIssuerPageWorld, opens the page, acts through
 * buttons, fields or calls such as edit and deleteRows, then compares table cells, dialogs and
 * recorded requests. A fault is planted before the request it should hit and is used up by it, so
 * a second try gets through. Much of the work finishes later in the event loop, so results are
 * awaited with waitUntil or idle. State that must outlive a closed page is read from the world's
 * context.
 */
#include "features/invoices/base/pages/desktop_invoice_issuer_form_fields.h"
#include "invoice_base_page_world.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_number_stepper.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_switch.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_table_body.h"
#include "kit/table/desktop_table_model.h"

#include "service/fault.h"
#include "support/select_filter_choice.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

namespace {

const QString formFieldsName = QStringLiteral("desktop-invoice-issuer-form-fields");
// The discard question is a dialog of its own on top of the form, so it is looked up by name apart
// from formDialog().
const QString discardName = QStringLiteral("desktop-base-data-discard-dialog");

DesktopBaseDataFieldForm *fieldsOf(const InvoiceIssuerPageWorld &world)
{
    return world.fields<DesktopBaseDataFieldForm>();
}

// Opens the form of a new issuer with a name typed.
DesktopBaseDataFieldForm *newIssuer(InvoiceIssuerPageWorld &world, const QString &name)
{
    // The fields are read straight after the click, so the create form has to be there without a
    // wait.
    world.part<DesktopButton>("-create")->click();
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    // Without a form the result stays null and the caller's QVERIFY reports it, where typing into
    // it would crash the run.
    if (fields) {
        fields->textInput("name")->lineEdit()->insert(name);
    }
    return fields;
}

} // namespace

class TestDesktopInvoiceIssuerPage final : public QObject
{
    Q_OBJECT

private slots:
    void firstOpenShowsTheIssuers();
    void loadFailuresInPlace();
    void draftsApplyOnlyOnSearch();
    void stateComesBackOnReopening();
    void editOpensOnTheFreshDetail();
    void editWhoseDetailFailsShowsAToast();
    void deleteAsksWithTheIssuerName();
    void lostRightRemovesTheDialog();
    void newIssuerDialog();
    void orderBoxRules_data();
    void orderBoxRules();
    void aNewDefaultTakesTheMark();
    void changedBackIsNotDirty();
    void dirtyDialogAsksBeforeClosing();
    void unknownStatusIsAThirdChoice();
    void failuresStayInTheDialog_data();
    void failuresStayInTheDialog();
};

void TestDesktopInvoiceIssuerPage::firstOpenShowsTheIssuers()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    const auto requests = world.fixture.service.requests("GET", "/erp/invoiceIssuer/list");
    QCOMPARE(requests.size(), std::size_t(1));
    // Filters that are not set are left out of the query altogether, not sent as empty values.
    QCOMPARE(requests.front().query, (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}}));
    QStringList titles;
    for (const DesktopTableColumn &column : world.page->table()->columns()) {
        titles.append(column.title);
    }
    QCOMPARE(titles, (QStringList{"开票主体", "状态", "默认主体", "排序", "备注", "操作"}));
    QCOMPARE(world.rowIds(), (QStringList{"3101", "3102", "3103", "3104"}));
    // The last cell is the actions column, which has no text of its own.
    QCOMPARE(world.cellsOf("3101"),
             (QStringList{"华东建设工程有限公司", "启用", "是", "1", "主要开票主体", ""}));
    // mid(1, 2) picks the status and default cells, the two whose stored values are translated for
    // display.
    QCOMPARE(world.cellsOf("3104").mid(1, 2), (QStringList{"停用", "否"}));
    // No check boxes, export, column settings or filter toggle.
    QVERIFY(!world.page->table()->selection().showsCheckboxes());
    for (const char *part : {"-export", "-column-settings", "-toggle-filters", "-edit", "-delete"}) {
        QVERIFY2(!shown(world.part<QWidget>(part)), part);
    }
    QVERIFY(shown(world.part<QWidget>("-create")));

    // With all four rights off the page still opens; what goes away is the create button.
    InvoiceIssuerPageWorld reader;
    QVERIFY(reader.open(InvoiceIssuerPageWorld::Rights{false, false, false, false}));
    QVERIFY(!shown(reader.part<QWidget>("-create")));
}

void TestDesktopInvoiceIssuerPage::loadFailuresInPlace()
{
    // An empty seed makes a load that succeeds with no rows, which must look different from the
    // failed load below.
    InvoiceIssuerPageWorld empty(BaseDataRoutesSeed{});
    QVERIFY(empty.open());
    QVERIFY(empty.page->table()->isEmptyStateShown());
    QVERIFY(shownTexts(empty.page->table()).contains(QStringLiteral("暂无开票主体")));
    QVERIFY(!shown(empty.part<QWidget>("-pagination")));

    InvoiceIssuerPageWorld world;
    // Planted before open(), so the very first load fails with no rows to fall back on and the
    // failure takes the place of the table body.
    world.fixture.service.fault("GET", "/erp/invoiceIssuer/list", Fault::envelopeCode(500, "主体服务维护中"));
    QVERIFY(world.open());
    auto *state = world.part<DesktopStateView>("-body-state");
    QVERIFY(shown(state));
    QCOMPARE(state->message(), QStringLiteral("ApiException: 主体服务维护中 (statusCode: null, code: 500)"));

    // The retry loads the rows; a later failure keeps them under the red line.
    QVERIFY(awaitOutcome(world.controller->load()).error == nullptr);
    QCOMPARE(world.rowIds().size(), 4);
    // The empty service message makes the page use its own text, "获取开票主体列表失败", where the first
    // fault's message was shown as it came.
    world.fixture.service.fault("GET", "/erp/invoiceIssuer/list", Fault::envelopeCode(500, ""));
    // The outcome carries no error although the service refused: a failed list load is reported
    // through the notice, not through the awaited result.
    QVERIFY(awaitOutcome(world.controller->load()).error == nullptr);
    auto *body = world.part<DesktopListTableBody>("-body");
    QVERIFY(body);
    QVERIFY(shown(body->errorNotice()));
    QCOMPARE(
        body->errorNotice()->message(),
        QStringLiteral("列表刷新失败：ApiException: 获取开票主体列表失败 (statusCode: null, code: 500)"));
    QCOMPARE(world.rowIds().size(), 4);
    auto *retry = body->errorNotice()->findChild<DesktopButton *>();
    QVERIFY(retry);
    QCOMPARE(retry->text(), QStringLiteral("重试"));
    // Counted just before the click, so that the wait below demands exactly one more list request
    // from one retry.
    const std::size_t before = world.listRequests();
    retry->click();
    QVERIFY(waitUntil([&] { return world.listRequests() == before + 1 && world.idle(); }));
    QVERIFY(!shown(body->errorNotice()));
}

void TestDesktopInvoiceIssuerPage::draftsApplyOnlyOnSearch()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    const std::size_t before = world.listRequests();
    // Choosing an option changes the draft alone; the request count and the four rows checked
    // below must not move.
    QVERIFY(chooseOption(world.part<DesktopSelectFilter>("-status"), QStringLiteral("disabled")));
    auto *name = world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name"));
    QVERIFY(name);
    QTest::keyClicks(name, QStringLiteral("   "));
    // Gives a request that was wrongly started by typing the time to arrive before the count is
    // compared.
    QTest::qWait(50);
    QCOMPARE(world.listRequests(), before);
    QCOMPARE(world.rowIds().size(), 4);

    // The drafts outlive the tab.
    world.close();
    // The choice is kept under "draftStatus", apart from the applied filter, so reopening restores
    // the control without filtering the list.
    QCOMPARE(world.context.snapshot().filters().value("draftStatus"), QStringLiteral("disabled"));
    QVERIFY(world.open());
    QCOMPARE(world.part<DesktopSelectFilter>("-status")->value(), QStringLiteral("disabled"));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name"))->text(),
             QStringLiteral("   "));

    // A name of blanks is not sent.
    QTest::keyClick(world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name")), Qt::Key_Return);
    QVERIFY(world.idle());
    const auto requests = world.fixture.service.requests("GET", "/erp/invoiceIssuer/list");
    // Return applies both drafts at once: the status goes out, the three blanks drop the name, and
    // 3104 is the one disabled issuer in the sample.
    QCOMPARE(requests.back().query,
             (ServiceFields{{"pageNum", "1"}, {"pageSize", "10"}, {"status", "disabled"}}));
    QCOMPARE(world.rowIds(), QStringList{"3104"});
}

void TestDesktopInvoiceIssuerPage::stateComesBackOnReopening()
{
    BaseDataRoutesSeed seed;
    // 45 records at 20 a page make pages of 20, 20 and 5, so the stored page 2 is a real one.
    for (int i = 1; i <= 45; ++i) {
        seed.issuers.push_back(
            invoiceIssuerRecord(4000 + i, "主体 " + std::to_string(i), "enabled", false, i));
    }
    InvoiceIssuerPageWorld world(seed);
    // Writes the context before the page opens, as an earlier visit would have left it; numbers
    // are stored as text.
    world.context.setFilter(QStringLiteral("pageSize"), QStringLiteral("20"));
    world.context.setFilter(QStringLiteral("issuerName"), QStringLiteral("主体"));
    world.context.setFilter(QStringLiteral("columnWidth.remark"), QStringLiteral("260.5"));
    world.context.setPage(2);
    QVERIFY(world.open());
    QCOMPARE(world.fixture.service.requests("GET", "/erp/invoiceIssuer/list").back().query,
             (ServiceFields{{"pageNum", "2"}, {"pageSize", "20"}, {"issuerName", "主体"}}));
    QCOMPARE(world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name"))->text(),
             QStringLiteral("主体"));
    // Rows are numbered from 1 on every page.
    QCOMPARE(world.page->table()->model()->rowNumberStart(), std::optional<qint64>(1));
    // The context remembers the short key "name", not the widget's object name. Focus moves
    // through the event loop, hence the wait before closing.
    world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name"))->setFocus();
    QVERIFY(
        waitUntil([&] { return world.context.snapshot().focusedElementKey() == QStringLiteral("name"); }));
    world.close();

    const auto filters = world.context.snapshot().filters();
    QCOMPARE(filters.value("pageSize"), QStringLiteral("20"));
    QCOMPARE(filters.value("issuerName"), QStringLiteral("主体"));
    // Nothing was typed here: the draft was filled from the applied name on opening and is written
    // back on closing.
    QCOMPARE(filters.value("draftName"), QStringLiteral("主体"));
    QCOMPARE(filters.value("draftStatus"), QString());
    QCOMPARE(filters.value("columnWidth.remark"), QStringLiteral("260.5"));
    // This page has no filter toggle and no column settings, so it must not leave keys for them in
    // the context.
    QVERIFY(!filters.contains("showFilters") && !filters.contains("visibleColumns"));
    QCOMPARE(world.context.snapshot().page(), 2);

    // The focus comes back to the name filter.
    QVERIFY(world.open());
    QVERIFY(waitUntil(
        [&] { return world.find<QLineEdit>(QStringLiteral("invoice-issuer-filter-name"))->hasFocus(); }));
    // The reopened page must keep page 2 and not fall back to the first.
    QCOMPARE(world.controller->query().pageNum, 2);
    world.close();

    // Without "pageSize" the controller's query is loaded again, the stored page ignored.
    InvoiceIssuerPageWorld fresh;
    // A page number alone does not count as saved state: 3 is stored, but without "pageSize" the
    // query stays at page 1.
    fresh.context.setPage(3);
    QVERIFY(fresh.open());
    QCOMPARE(fresh.controller->query().pageNum, 1);
}

void TestDesktopInvoiceIssuerPage::editOpensOnTheFreshDetail()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    // Changes the record after the list was loaded, so the row is out of date and the new remark
    // can come from the detail request alone.
    world.routes->change([](BaseDataRoutesSeed &seed) { seed.issuers[1]["remark"] = "详情中的备注"; });
    const std::size_t details = world.fixture.service.requestCount("GET", "/erp/invoiceIssuer/3102");
    // Two clicks in quick succession open one dialog.
    world.page->edit(QStringLiteral("3102"));
    // The second call comes while the first is still under way and must be dropped: one detail
    // request for 3102 and none for 3103 are counted below.
    world.page->edit(QStringLiteral("3103"));
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("修改开票主体"));
    // The width settles only after layout has run, so the comparison is retried until it holds or
    // times out.
    QTRY_COMPARE(dialog->width(), 600);
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(fields->textInput("name")->text(), QStringLiteral("华南工程技术有限公司"));
    QCOMPARE(fields->textInput("remark")->text(), QStringLiteral("详情中的备注"));
    QCOMPARE(fields->stepper("order")->text(), QStringLiteral("2"));
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/invoiceIssuer/3102"), details + 1);
    QCOMPARE(world.fixture.service.requestCount("GET", "/erp/invoiceIssuer/3103"), std::size_t(0));

    // The blanks around the text are there to show that the remark is trimmed before it is sent.
    fields->textInput("remark")->setText(QStringLiteral("  改过的备注  "));
    fields->toggle("default")->click();
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    const auto body = world.lastBody("PUT", "/erp/invoiceIssuer/edit");
    // Comparing the dumped text also fixes the key order and the types: the id travels as a
    // string, the order as a number and the default as a boolean.
    QCOMPARE(QString::fromStdString(body.dump()),
             QStringLiteral(R"({"issuerId":"3102","issuerName":"华南工程技术有限公司","status":"enabled",)"
                            R"("remark":"改过的备注","defaultFlag":true,"orderNum":2})"));
    // One rise and one fall, in that order: the page must not flicker between the two states or
    // stay busy after the save.
    QCOMPARE(world.busyReports, (QList<bool>{true, false}));
    // A successful save is seen by the closed dialog and the reloaded list; no toast announces it.
    QVERIFY(!world.toastShown(QStringLiteral("成功")));
}

void TestDesktopInvoiceIssuerPage::editWhoseDetailFailsShowsAToast()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    world.fixture.service.fault("GET", "/erp/invoiceIssuer/3101", Fault::envelopeCode(500, "主体已被锁定"));
    world.page->edit(QStringLiteral("3101"));
    // The form is not opened when its detail cannot be read, so there is no dialog to hold the
    // message and a toast carries it.
    QVERIFY(waitUntil([&] {
        return world.toastShown(QStringLiteral("ApiException: 主体已被锁定 (statusCode: null, code: 500)"));
    }));
    QVERIFY(world.idle());
    QVERIFY(!world.page->isDialogOpen());
}

void TestDesktopInvoiceIssuerPage::deleteAsksWithTheIssuerName()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    world.page->deleteRows({QStringLiteral("3102")});
    DesktopModalDialog *question = world.deleteDialog();
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("删除开票主体"));
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("删除"));
    QCOMPARE(InvoiceIssuerPageWorld::dialogMessage(question),
             QStringLiteral("确认删除开票主体“华南工程技术有限公司”？"));

    // A refusal replaces the question; confirming again retries.
    world.fixture.service.fault("DELETE", "/erp/invoiceIssuer/3102", Fault::envelopeCode(500, ""));
    // The fault has no message of its own, so the dialog shows the page's text for a failed
    // delete, and the dialog must stay open for another try.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] {
        return InvoiceIssuerPageWorld::dialogMessage(question) ==
               QStringLiteral("ApiException: 删除开票主体失败 (statusCode: null, code: 500)");
    }));
    QVERIFY(world.page->isDialogOpen());
    // The same dialog and button are used again; the fault was spent on the first try, so this
    // delete goes through.
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(world.idle());
    QCOMPARE(world.rowIds(), (QStringList{"3101", "3103", "3104"}));
    QVERIFY(!world.toastShown(QStringLiteral("删除成功")));
}

void TestDesktopInvoiceIssuerPage::lostRightRemovesTheDialog()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3101"));
    QVERIFY(fieldsOf(world));
    // Two fields are changed so that the form is dirty and cancelling raises the discard question
    // instead of closing.
    fieldsOf(world)->toggle("default")->click();
    fieldsOf(world)->textInput("name")->setText(QStringLiteral("新名"));
    // A dirty dialog asks; the page takes the dialog and its question away when the right goes.
    world.formDialog()->cancelButton()->click();
    QVERIFY(world.dialog(discardName));
    // Takes away the second right, edit, and keeps the others, so the loss of that one right is
    // enough to close the form.
    world.grant(InvoiceIssuerPageWorld::Rights{true, false, true, true});
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(waitUntil([&] { return !world.dialogShown(discardName); }));
    // Closing for a lost right drops the typed changes; nothing may be saved on the way out.
    QCOMPARE(world.fixture.service.requestCount("PUT", "/erp/invoiceIssuer/edit"), std::size_t(0));

    // The same for the delete question when the delete right goes.
    world.page->deleteRows({QStringLiteral("3101")});
    QVERIFY(world.deleteDialog());
    // Now the third right, delete, goes as well. The create right stays, so the question closes
    // because of its own right.
    world.grant(InvoiceIssuerPageWorld::Rights{true, false, false, true});
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
}

void TestDesktopInvoiceIssuerPage::newIssuerDialog()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    // Counts requests of every kind: a new issuer has no detail to fetch, so opening its form must
    // send nothing, unlike an edit.
    const std::size_t requests = world.fixture.service.requestCount();
    DesktopModalDialog *dialog = world.openCreateForm();
    QVERIFY(dialog);
    QCOMPARE(dialog->accessibleName(), QStringLiteral("新增开票主体"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确定"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(world.fixture.service.requestCount(), requests);
    // Two choices are the normal set; unknownStatusIsAThirdChoice covers the record that adds a
    // third.
    QCOMPARE(radioLabels(fields->radios("status")), (QStringList{"启用", "停用"}));
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("enabled"));
    QVERIFY(!fields->toggle("default")->value());
    QCOMPARE(fields->stepper("order")->text(), QStringLiteral("0"));
    QCOMPARE(fields->textInput("name")->lineEdit()->placeholderText(),
             QStringLiteral("请输入我方开票公司名称"));
    QVERIFY(world.find<QLineEdit>(QStringLiteral("invoice-issuer-name")));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-issuer-order")));
    QVERIFY(world.find<QWidget>(QStringLiteral("invoice-issuer-remark")));
    QCOMPARE(fields->stepper("order")->width(), 150);
    QCOMPARE(fields->stepper("order")->decreaseButton()->accessibleName(), QStringLiteral("减少排序"));
    QCOMPARE(fields->stepper("order")->increaseButton()->accessibleName(), QStringLiteral("增加排序"));

    // Blanks keep "确定" disabled; a name enables it.
    QVERIFY(!dialog->confirmButton()->isEnabled());
    QTest::keyClicks(fields->textInput("name")->editor(), QStringLiteral("  "));
    QVERIFY(!dialog->confirmButton()->isEnabled());
    // 210 letters typed after the two blanks go past the limit, and the box stops at 200
    // characters.
    QTest::keyClicks(fields->textInput("name")->editor(), QString(210, QLatin1Char('a')));
    QCOMPARE(fields->textInput("name")->text().size(), 200);
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));

    // The order never steps below 0.
    fields->stepper("order")->decreaseButton()->click();
    QCOMPARE(fields->stepper("order")->text(), QStringLiteral("0"));
    // One step up from 0 gives 1, which shows that the refused step down left nothing behind to
    // make up for.
    fields->stepper("order")->increaseButton()->click();
    QCOMPARE(fields->stepper("order")->text(), QStringLiteral("1"));
}

void TestDesktopInvoiceIssuerPage::orderBoxRules_data()
{
    QTest::addColumn<QString>("typed");
    // An empty "sent" marks an order that must be refused; any other value is the number expected
    // in the request.
    QTest::addColumn<QString>("sent");
    QTest::newRow("seven") << "7"
                           << "7";
    QTest::newRow("leading zeros") << "007"
                                   << "7";
    // The largest signed 64-bit integer, 2^63 - 1, must still be accepted; the last row is one
    // more and must be refused.
    QTest::newRow("largest") << "9223372036854775807"
                             << "9223372036854775807";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("beyond 64 bits") << "9223372036854775808"
                                    << "";
}

void TestDesktopInvoiceIssuerPage::orderBoxRules()
{
    QFETCH(QString, typed);
    QFETCH(QString, sent);
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    DesktopBaseDataFieldForm *fields = newIssuer(world, QStringLiteral("新主体"));
    QVERIFY(fields);
    // Replaces the starting "0" as a whole, so the box holds exactly the typed text, an empty one
    // included.
    fields->stepper("order")->setText(typed);
    DesktopModalDialog *dialog = world.formDialog();
    // The confirm button depends on the name and not on the order, so a bad order can be confirmed
    // and is turned down at that point.
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    if (sent.isEmpty()) {
        QVERIFY(waitUntil([&] {
            // Looks through the visible labels because the rule may appear anywhere in the dialog;
            // the list is read anew at each poll, as the label can be created late.
            for (const QLabel *label : dialog->findChildren<QLabel *>()) {
                if (shown(label) && label->text() == invoicebase::issuerOrderRule) {
                    return true;
                }
            }
            return false;
        }));
        QVERIFY(world.page->isDialogOpen());
        // The order is checked before sending, so the service must not have seen an add request.
        QCOMPARE(world.fixture.service.requestCount("POST", "/erp/invoiceIssuer/add"), std::size_t(0));
    } else {
        QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
        const auto body = world.lastBody("POST", "/erp/invoiceIssuer/add");
        // The order is put in without quotes, as a JSON number. The largest row also shows that it
        // does not pass through a double, which cannot hold 9223372036854775807 exactly.
        QCOMPARE(
            QString::fromStdString(body.dump()),
            QStringLiteral(R"({"issuerName":"新主体","status":"enabled","remark":"","defaultFlag":false,)"
                           R"("orderNum":)") +
                sent + QLatin1Char('}'));
    }
}

// The service keeps one default: a new issuer saved as the default takes the mark, and the list
// shows what it sends after the save, one "是".
void TestDesktopInvoiceIssuerPage::aNewDefaultTakesTheMark()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    // Sets the starting point: 3101 holds the mark before the save and has to lose it without
    // being edited.
    QCOMPARE(world.cellsOf("3101").at(2), QStringLiteral("是"));
    DesktopBaseDataFieldForm *fields = newIssuer(world, QStringLiteral("新主体"));
    QVERIFY(fields);
    fields->toggle("default")->click();
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // The dialog can be closed before the reloaded rows are in the table, so the fifth row is
    // awaited by itself.
    QVERIFY(waitUntil([&] { return world.rowIds().size() == 5; }));
    QStringList defaults;
    for (const QString &id : world.rowIds()) {
        // Cell 2 is the default column and cell 0 the name. Collecting every marked name catches
        // both a missing mark and a second one.
        if (world.cellsOf(id).at(2) == QStringLiteral("是")) {
            defaults.append(world.cellsOf(id).at(0));
        }
    }
    QCOMPARE(defaults, QStringList{QStringLiteral("新主体")});
}

void TestDesktopInvoiceIssuerPage::changedBackIsNotDirty()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    world.page->edit(QStringLiteral("3101"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    // Changes a switch, a choice and a typed number, so that each kind of control has to be
    // compared with its starting value.
    fields->toggle("default")->click();
    fields->radios("status")->radios()[1]->click();
    QTest::keyClick(fields->stepper("order")->input()->editor(), Qt::Key_9);
    QVERIFY(fields->isDirty());
    fields->toggle("default")->click();
    fields->radios("status")->radios()[0]->click();
    // Backspace removes the 9 just typed, which brings the order back to its first text.
    QTest::keyClick(fields->stepper("order")->input()->editor(), Qt::Key_Backspace);
    // Being dirty means that values differ from those at the start, not that a control was
    // touched.
    QVERIFY(!fields->isDirty());
    world.formDialog()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    QVERIFY(!world.dialogShown(discardName));
}

void TestDesktopInvoiceIssuerPage::dirtyDialogAsksBeforeClosing()
{
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    // A single letter in a new form is enough to count as unsaved work.
    DesktopBaseDataFieldForm *fields = newIssuer(world, QStringLiteral("x"));
    QVERIFY(fields);
    DesktopModalDialog *dialog = world.formDialog();
    dialog->cancelButton()->click();
    DesktopModalDialog *question = world.dialog(discardName);
    QVERIFY(question);
    QCOMPARE(question->accessibleName(), QStringLiteral("放弃开票主体修改？"));
    QTRY_COMPARE(question->width(), 480);
    QCOMPARE(question->confirmButton()->text(), QStringLiteral("放弃修改"));
    QCOMPARE(InvoiceIssuerPageWorld::dialogMessage(question),
             QStringLiteral("存在未保存修改，关闭后将丢失这些内容。"));
    // The question's cancel button means going on with the form: the question goes, while the form
    // stays open with its text.
    question->cancelButton()->click();
    QVERIFY(waitUntil([&] { return !world.dialogShown(discardName); }));
    QVERIFY(world.page->isDialogOpen());
    QCOMPARE(fields->textInput("name")->text(), QStringLiteral("x"));

    dialog->cancelButton()->click();
    // Looked up again because the first question was closed; its old pointer must not be used for
    // the second round.
    question = world.dialog(discardName);
    QVERIFY(question);
    question->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen(); }));
    // Giving up the changes must not send them.
    QCOMPARE(world.fixture.service.requestCount("POST", "/erp/invoiceIssuer/add"), std::size_t(0));
}

void TestDesktopInvoiceIssuerPage::unknownStatusIsAThirdChoice()
{
    BaseDataRoutesSeed seed = sampleInvoiceBaseSeed();
    // Index 2 is issuer 3103. The status is one the page has no label for, so the table shows the
    // raw value.
    seed.issuers[2]["status"] = "paused";
    InvoiceIssuerPageWorld world(seed);
    QVERIFY(world.open());
    QCOMPARE(world.cellsOf("3103")[1], QStringLiteral("paused"));
    world.page->edit(QStringLiteral("3103"));
    DesktopBaseDataFieldForm *fields = fieldsOf(world);
    QVERIFY(fields);
    QCOMPARE(radioLabels(fields->radios("status")), (QStringList{"启用", "停用", "paused"}));
    QCOMPARE(fields->radios("status")->value(), QStringLiteral("paused"));
    // Confirmed without touching the form, so whatever status is sent comes from the record
    // itself.
    world.formDialog()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return !world.page->isDialogOpen() && world.idle(); }));
    // The unknown value must go back unchanged; replacing it with a known one would alter the
    // record on a save that did not touch it.
    QCOMPARE(world.lastBody("PUT", "/erp/invoiceIssuer/edit")["status"], "paused");
}

void TestDesktopInvoiceIssuerPage::failuresStayInTheDialog_data()
{
    // Picks the cause of the failure: a right missing at the moment of saving, or a refusal by the
    // service.
    QTest::addColumn<bool>("rightLost");
    QTest::addColumn<QString>("failure");
    QTest::newRow("service refusal") << false << "ApiException: 主体名称已存在 (statusCode: null, code: 500)";
    QTest::newRow("right lost") << true << "Bad state: 当前无保存权限";
}

void TestDesktopInvoiceIssuerPage::failuresStayInTheDialog()
{
    QFETCH(bool, rightLost);
    QFETCH(QString, failure);
    InvoiceIssuerPageWorld world;
    QVERIFY(world.open());
    DesktopBaseDataFieldForm *fields = newIssuer(world, QStringLiteral("华南工程技术有限公司"));
    QVERIFY(fields);
    if (rightLost) {
        // Changes the answer of the live check without telling the page, unlike grant(). The
        // dialog therefore stays open, and the save itself runs into the missing right.
        world.live.create = false;
    } else {
        world.fixture.service.fault("POST", "/erp/invoiceIssuer/add",
                                    Fault::envelopeCode(500, "主体名称已存在"));
    }
    DesktopModalDialog *dialog = world.formDialog();
    QVERIFY(waitUntil([&] { return dialog->confirmButton()->isEnabled(); }));
    dialog->confirmButton()->click();
    // Both causes must end as a visible label inside the dialog, with the exact text of the row.
    QVERIFY(waitUntil([&] {
        for (const QLabel *label : dialog->findChildren<QLabel *>()) {
            if (shown(label) && label->text() == failure) {
                return true;
            }
        }
        return false;
    }));
    QVERIFY(world.idle());
    QVERIFY(world.page->isDialogOpen());
    // After a failure the fields have to be usable again, so that the user can correct the entry
    // and confirm once more.
    QVERIFY(fields->textInput("name")->isEnabled());
    QVERIFY(fields->radios("status")->hasAction());
}

APP_TEST_MAIN(TestDesktopInvoiceIssuerPage)
#include "test_desktop_invoice_issuer_page.moc"
