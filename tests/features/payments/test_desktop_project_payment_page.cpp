/*
 * Exercises the project payment page end to end: what it shows, which saves it refuses and what
 * reaches the service routes. A test builds a ProjectPaymentPageWorld, sometimes from an altered
 * seed, then opens the page as a tab or dialog and acts through page methods or widgets found by
 * object name. It then compares notices, page values and the requests recorded in the world's
 * routes. Seed, options and callbacks have to be complete before the world or page is created from
 * them. Saves, uploads and picker loads finish later, so their results are awaited with waitUntil,
 * while refusals by the form checks are compared straight after requestSubmit.
 */
#include "features/payments/pages/project_picker_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/layout/desktop_elided_label.h"
#include "project_payment_page_world.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

// Scans in list order and returns a copy of the first option with this value, or nullopt when
// there is none. Callers dereference the result unchecked, so the value must be in the list the
// controller offers at that moment. For that reason the row that empties erp_payment_method leaves
// its method column empty.
std::optional<DesktopPaymentOption> listedOption(const QList<DesktopPaymentOption> &options,
                                                 const QString &value)
{
    for (const DesktopPaymentOption &option : options) {
        if (option.value == value) {
            return option;
        }
    }
    return std::nullopt;
}

// Object names used to find the inputs in the widget tree. They must match the names the page
// gives its widgets, or the lookups in several tests stop finding them.
const QString projectAmountInput = QStringLiteral("desktop-project-payment-amount-input");
const QString projectPayeeInput = QStringLiteral("desktop-project-payment-payee-input");
const QString remarkInput = QStringLiteral("desktop-project-payment-remark-input");

} // namespace

// Qt Test runs the private slots as test functions. The test slots build their own world as a
// local, so requests, picks and form values do not carry over from one test or data row to the
// next.
class TestDesktopProjectPaymentPage final : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name plus _data, fills the table first and
    // then runs the test once per row. Renaming one of the two without the other breaks the
    // pairing.
    void modesShowTheirTexts_data();
    void modesShowTheirTexts();
    void checksInOrder_data();
    void checksInOrder();
    void onlyFalseRefusesTheSave_data();
    void onlyFalseRefusesTheSave();
    void methodSetsTheStage_data();
    void methodSetsTheStage();
    void leavingSupplierCreditKeepsThePayee();
    void invoiceNotRequiredShowsReadOnlyValues();
    void failedEditLoadShowsItsMessage();
    void unreadableStoredDateStartsEmpty();
    void missingDepartmentIsKeptByName();
    void keepsEveryPickedFileAndSkipsOversized();
    void attachmentWorkRefusesAddAndRemove();
    void projectPickerKeepsItsListOnFailure();
    void dialogSavesAndAsksBeforeDiscarding();
};

// Edit and resubmit share one title, so only the button text and the success notice tell these two
// modes apart.
void TestDesktopProjectPaymentPage::modesShowTheirTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("new") << "new"
                         << "项目付款"
                         << "提交项目付款"
                         << "项目付款已提交";
    QTest::newRow("edit") << "edit"
                          << "修改项目付款"
                          << "保存项目付款"
                          << "项目付款已更新";
    QTest::newRow("resubmit") << "resubmit"
                              << "修改项目付款"
                              << "重新提交项目付款"
                              << "项目付款已重新提交";
}

// Opens the page in one mode, submits it and checks both the texts and the route used. A new
// payment is filled by the test, while edit and resubmit start from a stored payment that is
// complete enough to save untouched.
void TestDesktopProjectPaymentPage::modesShowTheirTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, primary);
    QFETCH(QString, success);
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    // Created in all three modes, though only resubmit hands it to the page, so the snapshot count
    // at the end can also be checked to be 0 for new and edit.
    auto resubmission = paymentResubmission();
    // The new mode sets neither field. An edit is selected by a business id, a resubmission by the
    // resubmission object alone.
    if (mode == QStringLiteral("edit")) {
        options.editBusinessId = QStringLiteral("42");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = resubmission;
    }
    // Counts instead of setting a flag, so the wait for exactly 1 confirms that the callback
    // fired.
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopProjectPaymentPage *page = world.openTab(options);
    QVERIFY(page->isOpened());
    QVERIFY2(shownTexts(page).contains(title), qPrintable(shownTexts(page).join(QLatin1Char('|'))));
    auto *bar = world.find<DesktopFormActionBar>(QStringLiteral("desktop-project-payment-action-bar"));
    QCOMPARE(bar->submitButton()->text(), primary);
    if (mode == QStringLiteral("new")) {
        // The presets and the user's department.
        QCOMPARE(page->values().paymentMethod->value, QStringLiteral("bank_transfer"));
        QCOMPARE(page->values().paymentStage->value, QStringLiteral("advance"));
        QCOMPARE(page->values().invoiceStatus->label, QStringLiteral("未开"));
        QCOMPARE(page->values().invoiceType->value, QStringLiteral("normal"));
        QCOMPARE(page->values().taxRate->value, QStringLiteral("none"));
        // The department is awaited because it may arrive after the page has opened. The presets
        // above are compared without a wait, so they must be in place as soon as openTab returns.
        QVERIFY(waitUntil([&] { return page->values().department.has_value(); }));
        QCOMPARE(page->values().department->pathLabel, std::optional(QStringLiteral("总部 / 工程部")));
        world.fill(page);
    } else {
        // These values come from the stored payment, not from presets: the stage reads 进度款 here,
        // while a new payment starts at advance. The amount appears as 1200.5, without a padded
        // second decimal.
        QCOMPARE(page->project()->projectId, QStringLiteral("1001"));
        QCOMPARE(
            world.find<DesktopChoiceInput>(QStringLiteral("desktop-project-payment-project-input"))->value(),
            QStringLiteral("滨江花园改造"));
        QCOMPARE(page->values().amount, QStringLiteral("1200.5"));
        QCOMPARE(page->values().paymentStage->label, QStringLiteral("进度款"));
        QCOMPARE(page->values().invoiceStatus->label, QStringLiteral("已开"));
        QCOMPARE(page->values().taxRate->label, QStringLiteral("6%"));
        QCOMPARE(world.find<DesktopTextInput>(projectPayeeInput)->text(), QStringLiteral("张三"));
        QCOMPARE(world.find<DesktopTextInput>(remarkInput)->text(), QStringLiteral("二期进度款"));
        QCOMPARE(
            world.find<DesktopChoiceInput>(QStringLiteral("desktop-project-payment-date-input"))->value(),
            QStringLiteral("2026-03-01"));
    }
    page->requestSubmit();
    // If the wait times out, the page's error notice becomes the failure message, which shows
    // which check stopped the save.
    QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(paymentShown(page->errorNotice())));
    QCOMPARE(page->successNotice(), std::optional<QString>(success));
    QVERIFY(!page->errorNotice());
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-project-payment-success-notice")));
    // A resubmission goes out as an update of the existing payment, so it counts under updated()
    // and creates nothing. Only the new mode adds to created().
    QCOMPARE(world.routes->created().size(), std::size_t(mode == QStringLiteral("new") ? 1 : 0));
    QCOMPARE(world.routes->updated().size(), std::size_t(mode == QStringLiteral("new") ? 0 : 1));
    // A plain edit uses the same update route but must not record a snapshot; only a resubmission
    // leaves one.
    QCOMPARE(resubmission->snapshots.size(), mode == QStringLiteral("resubmit") ? 1 : 0);
    if (mode == QStringLiteral("new")) {
        // The amount is sent with two decimals, and the department goes out as its full path text,
        // 总部 / 工程部.
        const nlohmann::ordered_json sent = world.routes->created().front();
        QCOMPARE(paymentSentText(sent, "paymentAmount"), QStringLiteral("1280.50"));
        QCOMPARE(paymentSentText(sent, "payeeName"), QStringLiteral("张三"));
        QCOMPARE(paymentSentText(sent, "deptName"), QStringLiteral("总部 / 工程部"));
    } else if (mode == QStringLiteral("resubmit")) {
        // No file was attached in this run, so the snapshot must hold an empty array under
        // attachments, not lack the key.
        const Json snapshot = resubmission->snapshots.front();
        QVERIFY(snapshot.contains("body"));
        QCOMPARE(snapshot.at("attachments"), Json::array());
    }
}

// The number in a row name is the position of the check it aims at. Many rows also leave later
// fields invalid, which is what proves the order: "1 no project" has the amount "x" and no payee,
// yet must be told to choose a project. Keep such extra gaps when editing rows, or the order is no
// longer tested.
void TestDesktopProjectPaymentPage::checksInOrder_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("required");
    QTest::addColumn<bool>("project");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QStringList>("emptyDictionaries");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("invoiceStatus");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<bool>("oversized");
    // Empty: the payment is saved.
    QTest::addColumn<QString>("expected");
    const QStringList none;
    const QString ok = QStringLiteral("1280.50");
    // Shared by zero, negative, empty, non-numeric and badly grouped input, which are all answered
    // with the same general text.
    const QString amountText = QStringLiteral("付款金额必须大于 0");
    // The baseline that saves. Empty method and invoiceStatus columns mean the page's presets are
    // left alone, not that the fields are cleared.
    QTest::newRow("valid") << false << false << true << ok << none << ""
                           << "张三"
                           << ""
                           << "" << false << "";
    QTest::newRow("1 no project") << false << false << false << "x" << none << ""
                                  << ""
                                  << ""
                                  << "" << false << "请选择项目";
    QTest::newRow("2 zero") << false << false << true << "0" << none << ""
                            << "张三"
                            << ""
                            << "" << false << amountText;
    QTest::newRow("2 negative") << false << false << true << "-5" << none << ""
                                << ""
                                << ""
                                << "" << false << amountText;
    // A positive amount that breaks the number rule is told which rule, never that it must be above 0.
    QTest::newRow("2 sub-cent") << false << false << true << "1.005" << none << ""
                                << "张三"
                                << ""
                                << "" << false << QStringLiteral("付款金额最多保留 2 位小数");
    // Sixteen digits, one more than the 15 the message allows.
    QTest::newRow("2 more digits than the service keeps")
        << false << false << true << "1234567890123456" << none << ""
        << "张三"
        << ""
        << "" << false << QStringLiteral("付款金额最多 15 位有效数字");
    QTest::newRow("2 letters") << false << false << true << "abc" << none << ""
                               << ""
                               << ""
                               << "" << false << amountText;
    QTest::newRow("2 empty") << false << false << true << "" << none << ""
                             << ""
                             << ""
                             << "" << false << amountText;
    // 1e3 would be 1000 and so above 0, but the notation itself is refused, with its own message.
    QTest::newRow("2 exponent") << false << false << true << "1e3" << none << ""
                                << ""
                                << ""
                                << "" << false << QStringLiteral("付款金额请直接写出数字，不用科学计数法");
    // Four digits follow the comma, so this is not valid thousands grouping. It is answered like
    // unreadable text instead of being taken as 12000.
    QTest::newRow("2 misplaced grouping") << false << false << true << "1,2000" << none << ""
                                          << ""
                                          << ""
                                          << "" << false << amountText;
    // Emptying the dictionary is how a row gets a missing choice: with no options to offer, the
    // preset method cannot be filled in. The stage and tax rate rows use the same approach.
    QTest::newRow("3 no method") << false << false << true << ok << QStringList{"erp_payment_method"} << ""
                                 << ""
                                 << ""
                                 << "" << false << "请选择付款方式";
    QTest::newRow("4 no stage") << false << false << true << ok << QStringList{"erp_project_payment_stage"}
                                << ""
                                << ""
                                << ""
                                << "" << false << "请选择付款类型";
    // The same empty stage dictionary as the row before, but cash sets the stage by itself, so the
    // payment is saved.
    QTest::newRow("4 cash needs no stage")
        << false << false << true << ok << QStringList{"erp_project_payment_stage"} << "cash"
        << "张三"
        << ""
        << "" << false << "";
    // A typed payee does not stand in for the supplier when the method is credit.
    QTest::newRow("5 credit without supplier") << false << false << true << ok << none << "credit"
                                               << "张三"
                                               << ""
                                               << "" << false << "请选择集采供应商";
    QTest::newRow("6 no payee") << false << false << true << ok << none << ""
                                << ""
                                << ""
                                << "" << false << "请输入收款人";
    // Opens the stored payment, whose invoice status the test removes from the seed. The empty
    // amount and payee are never typed in edit mode, so the stored ones stay and the checks pass
    // on to the invoice status.
    QTest::newRow("7 stored without status") << true << false << true << "" << none << ""
                                             << ""
                                             << ""
                                             << "" << false << "请选择发票情况";
    QTest::newRow("8 no tax rate") << false << false << true << ok << QStringList{"erp_tax_rate"} << ""
                                   << "张三"
                                   << ""
                                   << "" << false << "请选择发票类型和税点";
    // With 无需 as the invoice status the empty tax rate dictionary no longer matters, so the form
    // that failed in the row before is saved.
    QTest::newRow("8 无需 needs neither") << false << false << true << ok << QStringList{"erp_tax_rate"} << ""
                                          << "张三"
                                          << "not_required"
                                          << "" << false << "";
    QTest::newRow("9 remark required") << false << true << true << ok << none << ""
                                       << "张三"
                                       << ""
                                       << "" << false << "请输入备注信息";
    // The remark is filled here so that check 9 passes and the missing attachment is the first
    // thing left to report.
    QTest::newRow("10 attachments required") << false << true << true << ok << none << ""
                                             << "张三"
                                             << ""
                                             << "首付款" << false << "请上传附件";
    // A file over the size limit stays in the list without becoming ready, so the page answers
    // with the text about unfinished uploads.
    QTest::newRow("11 oversized file") << false << false << true << ok << none << ""
                                       << "张三"
                                       << ""
                                       << "" << true << "请等待附件上传完成";
}

// Builds the form a row describes, submits once and expects either one created payment or the
// row's message with nothing sent.
void TestDesktopProjectPaymentPage::checksInOrder()
{
    QFETCH(bool, edit);
    QFETCH(bool, required);
    QFETCH(bool, project);
    QFETCH(QString, amount);
    QFETCH(QStringList, emptyDictionaries);
    QFETCH(QString, method);
    QFETCH(QString, payee);
    QFETCH(QString, invoiceStatus);
    QFETCH(QString, remark);
    QFETCH(bool, oversized);
    QFETCH(QString, expected);
    // Changes to the seed must come before the world is constructed from it.
    ProjectPaymentRoutesSeed seed = projectPaymentPageSeed();
    for (const QString &type : emptyDictionaries) {
        seed.dictionaries[type.toStdString()] = nlohmann::ordered_json::array();
    }
    // Removed for all rows, but it only matters to the row that opens payment 42, as the others
    // start a new payment.
    seed.payments.front().erase("invoiceStatus");
    ProjectPaymentPageWorld world(seed);
    // With true, a payment without remark or attachments can be saved; with nullopt both are
    // demanded, as rows 9 and 10 show.
    DesktopProjectPaymentController *controller =
        world.controller(required ? std::nullopt : std::optional<bool>(true));
    DesktopProjectPaymentPageOptions options = world.options(controller);
    if (edit) {
        options.editBusinessId = QStringLiteral("42");
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopProjectPaymentPage *page = world.openTab(options);
    QVERIFY(page->isOpened());
    // An edit keeps its loaded project, amount and payee. Typing the row's empty strings over them
    // would make the amount check fail first.
    if (!edit) {
        if (project) {
            page->chooseProject(projectPaymentPageProject());
        }
        world.type(projectAmountInput, amount);
        world.type(projectPayeeInput, payee);
    }
    // Chosen after the payee is typed, because credit without a supplier disables the payee input.
    if (!method.isEmpty()) {
        page->chooseMethod(*listedOption(controller->paymentMethods(), method));
    }
    if (!invoiceStatus.isEmpty()) {
        page->chooseInvoiceStatus(paymentInvoiceStatus(invoiceStatus));
    }
    if (!remark.isEmpty()) {
        world.type(remarkInput, remark);
    }
    if (oversized) {
        // One answer holding one file of 31457280 bytes, which is 30 × 1024 × 1024.
        world.picks->answers = {{world.file(QStringLiteral("现场录像.mov"), 31457280)}};
        page->browseAttachments();
        // The work has to end before submitting: while it runs, requestSubmit is ignored and
        // leaves no error notice to compare.
        QVERIFY(
            waitUntil([&] { return page->attachments().size() == 1 && !page->isAttachmentWorkRunning(); }));
    }
    page->requestSubmit();
    if (expected.isEmpty()) {
        QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(paymentShown(page->errorNotice())));
        QCOMPARE(world.routes->created().size(), std::size_t(1));
        return;
    }
    QCOMPARE(page->errorNotice(), std::optional<QString>(expected));
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-project-payment-error-notice")));
    // Gives a save that was started despite the message time to reach the routes, so that the
    // checks below would notice it.
    QTest::qWait(50);
    QCOMPARE(submitted, 0);
    QVERIFY(world.routes->created().empty());
    QVERIFY(world.routes->updated().empty());
}

// The answer column has three states: -1 installs no canSubmit callback, 1 makes it return true
// and 0 makes it return false. Only the last may stop a save; a missing callback counts as
// permission.
void TestDesktopProjectPaymentPage::onlyFalseRefusesTheSave_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no check") << false << -1 << "";
    QTest::newRow("allowed") << false << 1 << "";
    QTest::newRow("new refused") << false << 0 << "当前无新增权限";
    QTest::newRow("edit refused") << true << 0 << "当前无修改权限";
}

void TestDesktopProjectPaymentPage::onlyFalseRefusesTheSave()
{
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    if (answer >= 0) {
        options.canSubmit = [answer] { return answer == 1; };
    }
    if (edit) {
        options.editBusinessId = QStringLiteral("42");
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopProjectPaymentPage *page = world.openTab(options);
    // A complete form makes sure that the refusal comes from the permission answer and not from an
    // earlier field check. The stored payment used for the edit is already complete.
    if (!edit) {
        world.fill(page);
    }
    page->requestSubmit();
    if (expected.isEmpty()) {
        QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(paymentShown(page->errorNotice())));
        return;
    }
    // The message depends on the mode: a refused new payment speaks of 新增, a refused edit of 修改.
    QCOMPARE(page->errorNotice(), std::optional<QString>(expected));
    QVERIFY(world.routes->created().empty() && world.routes->updated().empty());
}

// The stage column is the value expected after progress was chosen first. Cash and credit both
// move it to all_issued, but derived is true only for cash, where a read-only field replaces the
// select.
void TestDesktopProjectPaymentPage::methodSetsTheStage_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("derived");
    QTest::addColumn<QString>("stage");
    QTest::addColumn<bool>("supplierEnabled");
    QTest::newRow("bank transfer keeps the stage") << "bank_transfer" << false << "progress" << false;
    QTest::newRow("cash shows 全款") << "cash" << true << "all_issued" << false;
    QTest::newRow("credit keeps the select") << "credit" << false << "all_issued" << true;
}

void TestDesktopProjectPaymentPage::methodSetsTheStage()
{
    QFETCH(QString, method);
    QFETCH(bool, derived);
    QFETCH(QString, stage);
    QFETCH(bool, supplierEnabled);
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentController *controller = world.controller();
    DesktopProjectPaymentPage *page = world.openTab(world.options(controller));
    // Starts from progress, which is neither the preset advance nor the all_issued set by cash and
    // credit, so a kept stage and a changed one can be told apart.
    page->chooseStage(*listedOption(controller->paymentTypes(), QStringLiteral("progress")));
    page->chooseMethod(*listedOption(controller->paymentMethods(), method));
    QCOMPARE(page->values().paymentStage->value, stage);
    // isVisible is true only if the parents are shown too, so these two checks rely on openTab
    // really showing the page. Exactly one of the two stage fields may be visible.
    QCOMPARE(world.find<QWidget>(QStringLiteral("desktop-project-payment-stage-full-field"))->isVisible(),
             derived);
    QCOMPARE(world.find<QWidget>(QStringLiteral("desktop-project-payment-stage-field"))->isVisible(),
             !derived);
    // Holds for all rows: the read-only input carries its text even while its field is hidden.
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("desktop-project-payment-stage-full"))->value(),
             QStringLiteral("全款"));
    auto *supplier = world.find<DesktopChoiceInput>(QStringLiteral("desktop-project-payment-supplier-input"));
    // The supplier input and the payee input are opposites: credit enables the first and disables
    // the second. When inactive, the supplier input shows the reason instead of its usual prompt.
    QCOMPARE(supplier->isActive(), supplierEnabled);
    QCOMPARE(supplier->displayText(),
             supplierEnabled ? QStringLiteral("请选择供应商") : QStringLiteral("付款方式为供应商挂账时可选"));
    QCOMPARE(world.find<DesktopTextInput>(projectPayeeInput)->isEnabled(), !supplierEnabled);
}

// Picking a supplier copies its name and bank details into the payment. Switching to another
// method drops the supplier but leaves those copies, and the payee becomes editable again.
void TestDesktopProjectPaymentPage::leavingSupplierCreditKeepsThePayee()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentController *controller = world.controller();
    DesktopProjectPaymentPage *page = world.openTab(world.options(controller));
    page->chooseMethod(*listedOption(controller->paymentMethods(), QStringLiteral("credit")));
    page->openSuppliers();
    const QString row = QStringLiteral("desktop-project-payment-supplier-picker-option-0");
    // The rows appear once the supplier list has loaded. QVERIFY leaves the test on a timeout, so
    // the lookup below is not dereferenced without a row.
    QVERIFY(waitUntil([&] { return world.find<QWidget>(row) != nullptr; }));
    world.find<DesktopMenuItemButton>(row)->activate();
    QVERIFY(waitUntil([&] { return page->values().supplier.has_value(); }));
    QCOMPARE(world.find<DesktopTextInput>(projectPayeeInput)->text(), QStringLiteral("华东建材"));
    QCOMPARE(page->values().bankName, QStringLiteral("招商银行杭州分行"));
    page->chooseMethod(*listedOption(controller->paymentMethods(), QStringLiteral("bank_transfer")));
    // Only the link to the supplier is cleared; payee name and bank account must survive the
    // change.
    QVERIFY(!page->values().supplier);
    QCOMPARE(page->values().payeeName, QStringLiteral("华东建材"));
    QCOMPARE(page->values().bankAccount, QStringLiteral("6225880012345678"));
    QVERIFY(world.find<DesktopTextInput>(projectPayeeInput)->isEnabled());
}

// Status not_required swaps the invoice type and tax rate inputs for read-only ones showing 无需 and
// 无, and also sets the stored type to not_required.
void TestDesktopProjectPaymentPage::invoiceNotRequiredShowsReadOnlyValues()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentController *controller = world.controller();
    DesktopProjectPaymentPage *page = world.openTab(world.options(controller));
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("not_required")));
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("desktop-project-payment-invoice-type-none"))
                 ->value(),
             QStringLiteral("无需"));
    QCOMPARE(
        world.find<DesktopReadonlyInput>(QStringLiteral("desktop-project-payment-tax-rate-none"))->value(),
        QStringLiteral("无"));
    QVERIFY(
        world.find<QWidget>(QStringLiteral("desktop-project-payment-invoice-type-none-field"))->isVisible());
    QVERIFY(!world.find<QWidget>(QStringLiteral("desktop-project-payment-invoice-type-field"))->isVisible());
    QCOMPARE(page->values().invoiceType->value, QStringLiteral("not_required"));
    // Sets the type while the status is still not_required, so the change to issued meets a real
    // type and has to keep it.
    page->chooseInvoiceType(*listedOption(controller->invoiceTypes(), QStringLiteral("special")));
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("issued")));
    // Only an empty or "无需" type returns to the ordinary invoice.
    QCOMPARE(page->values().invoiceType->value, QStringLiteral("special"));
    // This time nothing is chosen in between. Entering not_required overwrites special, and
    // leaving it then resets the type to normal and the tax rate to none.
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("not_required")));
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("issued")));
    QCOMPARE(page->values().invoiceType->value, QStringLiteral("normal"));
    QCOMPARE(page->values().taxRate->value, QStringLiteral("none"));
}

void TestDesktopProjectPaymentPage::failedEditLoadShowsItsMessage()
{
    ProjectPaymentPageWorld world;
    // Installed before openTab because opening the page starts the load. Being persistent, it also
    // fails any repeated read of this payment.
    world.fixture.service.fault("GET", "/erp/project/payment/42",
                                Fault::envelopeCode(500, "付款单已被删除").persistent());
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("42");
    DesktopProjectPaymentPage *page = world.openTab(options);
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(page->errorNotice(), std::optional(QStringLiteral("付款单已被删除")));
    // Without a loaded draft, submitting must be refused: otherwise the presets and blanks of the
    // form could overwrite the stored payment. The refusal also replaces the load message.
    QVERIFY(!page->hasLoadedDraft());
    page->requestSubmit();
    QCOMPARE(page->errorNotice(), std::optional(QStringLiteral("请先完整加载原付款单")));
    QVERIFY(world.routes->updated().empty());
}

// A stored date that cannot be parsed is shown as not chosen, with no substitute filled in. The
// draft still counts as loaded, so the user can pick a date and save on the same page.
void TestDesktopProjectPaymentPage::unreadableStoredDateStartsEmpty()
{
    ProjectPaymentRoutesSeed seed = projectPaymentPageSeed();
    seed.payments.front()["submitDate"] = "三月初";
    ProjectPaymentPageWorld world(seed);
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("42");
    DesktopProjectPaymentPage *page = world.openTab(options);
    QVERIFY(page->hasLoadedDraft());
    QVERIFY(!page->values().submitDate);
    QCOMPARE(
        world.find<DesktopChoiceInput>(QStringLiteral("desktop-project-payment-date-input"))->displayText(),
        QStringLiteral("请选择日期"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(page->errorNotice(), std::optional(QStringLiteral("请选择提交日期")));
    QVERIFY(world.routes->updated().empty());
    page->chooseDate(QDate(2026, 3, 2));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    // Only the first ten characters, the date itself, are compared, so a time part after it does
    // not matter.
    QCOMPARE(paymentSentText(world.routes->updated().front(), "submitDate").left(10),
             QStringLiteral("2026-03-02"));
}

// The stored department name must appear in the input and go back unchanged in the update, so that
// saving an edit does not blank or replace it.
void TestDesktopProjectPaymentPage::missingDepartmentIsKeptByName()
{
    ProjectPaymentRoutesSeed seed = projectPaymentPageSeed();
    seed.payments.front()["deptName"] = "已撤销部门";
    ProjectPaymentPageWorld world(seed);
    DesktopProjectPaymentPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("42");
    DesktopProjectPaymentPage *page = world.openTab(options);
    QCOMPARE(
        world.find<DesktopChoiceInput>(QStringLiteral("desktop-project-payment-department-input"))->value(),
        QStringLiteral("已撤销部门"));
    page->requestSubmit();
    QVERIFY(waitUntil([&] { return page->successNotice().has_value(); }));
    QCOMPARE(paymentSentText(world.routes->updated().front(), "deptName"), QStringLiteral("已撤销部门"));
}

// Picks seven small files and one too large in a single go. All eight stay in the list, but only
// seven are uploaded.
void TestDesktopProjectPaymentPage::keepsEveryPickedFileAndSkipsOversized()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPage *page = world.openTab(world.options(world.controller()));
    QList<DesktopSystemFile> picked;
    for (int index = 1; index <= 7; ++index) {
        picked.append(world.file(QStringLiteral("凭证%1.pdf").arg(index)));
    }
    // 20971521 bytes is 20 × 1024 × 1024 plus one. It is picked last, so the check on back() below
    // also relies on the pick order being kept.
    picked.append(world.file(QStringLiteral("现场录像.mov"), 20971521));
    world.picks->answers = {picked};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return page->attachments().size() == 8 && !page->isAttachmentWorkRunning(); }));
    QCOMPARE(world.files->uploads().size(), std::size_t(7));
    QCOMPARE(page->attachments().back().status, DesktopPaymentAttachmentStatus::overLimit);
    auto *queue = world.find<DesktopAttachmentQueue>(QStringLiteral("desktop-project-payment-attachments"));
    const QStringList texts = shownTexts(queue);
    // The oversized entry must neither read as uploaded nor offer a retry button.
    QVERIFY2(texts.count(QStringLiteral("上传成功")) == 7, qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!queue->findChild<QWidget *>(QStringLiteral("desktop-attachment-retry")));
}

// Holds the file picker open to keep attachment work running, then tries to add, remove and submit
// in that state. All three calls must be dropped without an error notice, and adding and removing
// must work again afterwards.
void TestDesktopProjectPaymentPage::attachmentWorkRefusesAddAndRemove()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPage *page = world.openTab(world.options(world.controller()));
    world.picks->answers = {{world.file(QStringLiteral("a.pdf")), world.file(QStringLiteral("b.pdf"))}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return page->attachments().size() == 2 && !page->isAttachmentWorkRunning(); }));
    // Set before browseAttachments, so this opening stays pending until released becomes true.
    world.picks->hold = true;
    world.picks->answers = {{world.file(QStringLiteral("c.pdf"))}};
    page->browseAttachments();
    QVERIFY(page->isAttachmentWorkRunning());
    QVERIFY(page->isBusy());
    page->browseAttachments();
    page->removeAttachment(page->attachments().front().localPath);
    page->requestSubmit();
    // One opening for the first two files and one for the held pick; the browse call made in the
    // meantime must not add a third.
    QCOMPARE(world.picks->openings, 2);
    QCOMPARE(page->attachments().size(), 2);
    QVERIFY(!page->errorNotice());
    world.picks->released = true;
    // The held pick still delivers its file after the release, taking the list from two to three.
    QVERIFY(waitUntil([&] { return page->attachments().size() == 3 && !page->isAttachmentWorkRunning(); }));
    QVERIFY(page->attachments().back().isReady());
    page->removeAttachment(page->attachments().front().localPath);
    QCOMPARE(page->attachments().size(), 2);
    // The submit made during the work was not kept for later, so no payment has been created.
    QVERIFY(world.routes->created().empty());
}

void TestDesktopProjectPaymentPage::projectPickerKeepsItsListOnFailure()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentPage *page = world.openTab(world.options(world.controller()));
    DesktopPickerDialog *picker = world.openProjectPicker(page);
    QVERIFY(picker);
    QCOMPARE(picker->entries().size(), 2);
    bool firstPage = false;
    // Each matching request overwrites the result, so the last one before this point decides.
    // Paging is read from target, which carries the query string, while path is used only to match
    // the route.
    for (const ServiceRequest &request : world.fixture.service.requests()) {
        if (request.path == "/erp/selector/project/options") {
            firstPage = request.target.find("pageNum=1") != std::string::npos &&
                        request.target.find("pageSize=50") != std::string::npos;
        }
    }
    QVERIFY(firstPage);
    // Not marked persistent, unlike the fault in the failed edit test, so the second search below
    // can succeed.
    world.fixture.service.fault("GET", "/erp/selector/project/options", Fault::status(500));
    world.type(QStringLiteral("project-picker-search"), QStringLiteral("城西"));
    QTest::keyClick(world.find<DesktopTextInput>(QStringLiteral("project-picker-search"))->lineEdit(),
                    Qt::Key_Return);
    QVERIFY(waitUntil([&] { return picker->error().has_value() && !picker->isSearching(); }));
    QCOMPARE(picker->error(), std::optional(QStringLiteral("项目加载失败，请重试")));
    QCOMPARE(world.find<QLabel>(QStringLiteral("project-picker-error"))->text(),
             QStringLiteral("项目加载失败，请重试"));
    // A failed search keeps the two projects loaded earlier, both in the data and in what is
    // shown, next to the error text.
    QCOMPARE(picker->entries().size(), 2);
    QCOMPARE(picker->shownEntries().size(), 2);
    // Repeats the search with the text still in the box. Success clears the error and narrows the
    // list from two projects to the one matching 城西.
    picker->search();
    QVERIFY(waitUntil([&] { return !picker->error() && !picker->isSearching(); }));
    QCOMPARE(picker->entries().size(), 1);
    // Row widgets are named after the entry's key, so the name is built from the loaded result and
    // not from a position.
    const QString row = QStringLiteral("project-picker-row-") + picker->entries().front().key;
    QVERIFY(waitUntil([&] { return world.find<QAbstractButton>(row); }));
    world.find<QAbstractButton>(row)->click();
    QVERIFY(waitUntil([&] { return page->project().has_value(); }));
    QCOMPARE(page->project()->projectName, QStringLiteral("城西学校扩建"));
    // Choosing the project also fills the read-only client contact.
    QCOMPARE(
        world.find<DesktopReadonlyInput>(QStringLiteral("desktop-project-payment-client-principal"))->value(),
        QStringLiteral("赵主任"));
}

// Opens the dialog three times in one world: cancelled untouched, cancelled after typing, and
// saved. The outcome is true only for the save.
void TestDesktopProjectPaymentPage::dialogSavesAndAsksBeforeDiscarding()
{
    ProjectPaymentPageWorld world;
    DesktopProjectPaymentController *controller = world.controller();
    // Shared so that the outcome can be filled in when the dialog closes, after openDialog has
    // already returned.
    auto untouched = std::make_shared<Outcome<bool>>();
    DesktopProjectPaymentPage *page = world.openDialog(controller, untouched);
    QVERIFY(page);
    DesktopModalDialog *frame = page->dialogFrame();
    QVERIFY(shownTexts(frame).contains(QStringLiteral("新增项目付款申请")));
    QCOMPARE(frame->sizeHint().width(), 920);
    QCOMPARE(frame->confirmButton()->text(), QStringLiteral("确定"));
    frame->cancelButton()->click();
    QVERIFY(waitUntil([&] { return untouched->done; }));
    QCOMPARE(untouched->value, std::optional(false));
    // An untouched form closes at once, without asking whether to discard it.
    QVERIFY(!world.discardQuestion());

    auto discarded = std::make_shared<Outcome<bool>>();
    // The page pointer now refers to a new dialog, so from here the frame is fetched through page
    // again; the frame variable belongs to the first one.
    page = world.openDialog(controller, discarded);
    QVERIFY(page);
    // A single typed character is enough to make cancelling ask first.
    world.type(projectAmountInput, QStringLiteral("5"));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    QVERIFY(shownTexts(world.discardQuestion()).contains(QStringLiteral("放弃新增项目付款？")));
    // Confirming the question means discarding, so the payment dialog closes with false, like a
    // plain cancel.
    world.discardQuestion()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return discarded->done; }));
    QCOMPARE(discarded->value, std::optional(false));

    auto saved = std::make_shared<Outcome<bool>>();
    page = world.openDialog(controller, saved);
    QVERIFY(page);
    world.fill(page);
    page->dialogFrame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return saved->done; }));
    QCOMPARE(saved->value, std::optional(true));
    // The world is shared by all three dialogs, so a count of 1 also shows that the two cancelled
    // ones sent nothing.
    QCOMPARE(world.routes->created().size(), std::size_t(1));
}

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file:
// its generated meta-object code has to be compiled together with the class definition.
APP_TEST_MAIN(TestDesktopProjectPaymentPage)
#include "test_desktop_project_payment_page.moc"
