/*
 * Exercises the form for a general payment as a tab and as a dialog: opening it new, for editing
 * or for resubmission, the checks before saving, option loading, attachments and discarding. A
 * test seeds the routes or sets faults, opens the page through the world, changes it through its
 * inputs or public methods and then calls requestSubmit(). Refusals appear at once in
 * errorNotice(), while a successful save is waited for through a callback or the dialog's outcome.
 * What was really sent is read back from the world's routes and upload records.
 */
#include "general_payment_page_world.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_form_action_bar.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_readonly_input.h"
#include "kit/layout/desktop_elided_label.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

// Finds an option by its code. An unknown code yields an empty option instead of an access to an
// empty optional, so a mistake shows up as a wrong choice on the page.
DesktopPaymentOption listed(const QList<DesktopPaymentOption> &options, const QString &value)
{
    return desktopPaymentOptionOf(options, value).value_or(DesktopPaymentOption{});
}

// The status text of every row the page's queue shows, after the replaced rows are gone.
QStringList statusTexts(QWidget *page)
{
    // Rows removed with deleteLater() stay in the object tree until this event is delivered.
    // Without the flush, findChild could return an old row with the same numbered name and report
    // its outdated status.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *queue = page->findChild<DesktopAttachmentQueue *>();
    QStringList texts;
    // A page without a queue yields an empty list, because the loop condition fails before the
    // first lookup.
    for (int i = 0; queue; ++i) {
        auto *row = queue->findChild<QWidget *>(QStringLiteral("desktop-attachment-row-%1").arg(i));
        if (!row) {
            // Rows are numbered from 0 without gaps, so the first missing number marks the end.
            break;
        }
        texts.append(row->findChild<QLabel *>(QStringLiteral("desktop-attachment-status"))->text());
    }
    return texts;
}

// Object names of the two inputs that the tests type into most directly; they have to match the
// names set by the page.
const QString amountInput = QStringLiteral("desktop-general-payment-amount-input");
const QString payeeInput = QStringLiteral("desktop-general-payment-payee-input");

} // namespace

// Each test creates its own world, so faults, picked files and recorded requests start fresh.
// Where a slot has a _data partner, Qt Test runs it once per row of that table.
class TestDesktopGeneralPaymentPage final : public QObject
{
    Q_OBJECT

private slots:
    void modesShowTheirTexts_data();
    void modesShowTheirTexts();
    void checksInOrder_data();
    void checksInOrder();
    void optionFailureOffersARetry();
    void failedEditLoadShowsItsMessage();
    void holdsAtMostFiveAttachments_data();
    void holdsAtMostFiveAttachments();
    void failedUploadShowsOnItsRows();
    void uploadRefusesAddRetryAndRemove();
    void invoiceNotRequiredShowsReadOnlyValues();
    void attachmentTipFollowsTheSetting_data();
    void attachmentTipFollowsTheSetting();
    void dialogAsksBeforeDiscarding();
};

// The three modes differ in title, submit button and success text; editing and resubmitting share
// the title but not the other two.
void TestDesktopGeneralPaymentPage::modesShowTheirTexts_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("primary");
    QTest::addColumn<QString>("success");
    QTest::newRow("new") << "new"
                         << "综合付款"
                         << "提交综合付款"
                         << "综合付款已提交";
    QTest::newRow("edit") << "edit"
                          << "修改综合付款"
                          << "保存综合付款"
                          << "综合付款已更新";
    QTest::newRow("resubmit") << "resubmit"
                              << "修改综合付款"
                              << "重新提交综合付款"
                              << "综合付款已重新提交";
}

// Opens the form in one mode, checks its starting values, submits and checks which route received
// the payment. A new payment is created, while edit and resubmit both update the stored one.
void TestDesktopGeneralPaymentPage::modesShowTheirTexts()
{
    QFETCH(QString, mode);
    QFETCH(QString, title);
    QFETCH(QString, primary);
    QFETCH(QString, success);
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentPageOptions options = world.options(world.controller());
    // Built in every mode but attached only for a resubmission, so the snapshot count at the end
    // can also prove that the other modes leave it alone.
    auto resubmission = paymentResubmission();
    if (mode == QStringLiteral("edit")) {
        options.editBusinessId = QStringLiteral("42");
    } else if (mode == QStringLiteral("resubmit")) {
        options.resubmit = resubmission;
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopGeneralPaymentPage *page = world.openTab(options);
    QVERIFY(page->isOpened());
    QVERIFY2(shownTexts(page).contains(title), qPrintable(shownTexts(page).join(QLatin1Char('|'))));
    auto *bar = world.find<DesktopFormActionBar>(QStringLiteral("desktop-general-payment-action-bar"));
    QCOMPARE(bar->submitButton()->text(), primary);
    // A new payment starts from presets, and its amount of 0 does not pass the checks, so it is
    // filled in before submitting. The stored payment is submitted exactly as it was loaded.
    if (mode == QStringLiteral("new")) {
        QCOMPARE(page->values().feeType->value, QStringLiteral("office"));
        QCOMPARE(world.find<DesktopTextInput>(amountInput)->text(), QStringLiteral("0"));
        QCOMPARE(page->values().paymentMethod->value, QStringLiteral("bank_transfer"));
        QCOMPARE(page->values().invoiceStatus->label, QStringLiteral("未开"));
        QCOMPARE(page->values().invoiceType->value, QStringLiteral("normal"));
        QCOMPARE(page->values().taxRate->value, QStringLiteral("none"));
        world.fill();
    } else {
        // A stored fee type missing from the list is shown by its code and saved unchanged.
        QCOMPARE(
            world.find<DesktopChoiceInput>(QStringLiteral("desktop-general-payment-fee-type-input"))->value(),
            QStringLiteral("legacy_fee"));
        QCOMPARE(world.find<DesktopTextInput>(payeeInput)->text(), QStringLiteral("李四"));
        QCOMPARE(page->values().invoiceStatus->label, QStringLiteral("已开"));
        QCOMPARE(page->values().taxRate->label, QStringLiteral("6%"));
    }
    page->requestSubmit();
    // The save finishes later, so the callback is awaited; if it never comes, the page's own
    // notice is printed as the reason.
    QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(paymentShown(page->errorNotice())));
    QCOMPARE(page->successNotice(), std::optional<QString>(success));
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-general-payment-success-notice")));
    QCOMPARE(world.routes->created().size(), std::size_t(mode == QStringLiteral("new") ? 1 : 0));
    QCOMPARE(world.routes->updated().size(), std::size_t(mode == QStringLiteral("new") ? 0 : 1));
    // Only the resubmission takes a snapshot, and it takes exactly one.
    QCOMPARE(resubmission->snapshots.size(), mode == QStringLiteral("resubmit") ? 1 : 0);
    if (mode == QStringLiteral("new")) {
        // The amount goes out as text with two decimals: 320 becomes "320.00".
        QCOMPARE(paymentSentText(world.routes->created().front(), "paymentAmount"), QStringLiteral("320.00"));
    } else if (mode == QStringLiteral("edit")) {
        QCOMPARE(paymentSentText(world.routes->updated().front(), "feeType"), QStringLiteral("legacy_fee"));
    }
}

// The number in a row's name is the position of the check it should stop at. An empty amount,
// method or invoice status means that the test leaves the preset untouched, and an empty expected
// text means that the save must go through. Dictionaries named in the third column are answered as
// empty lists, which leaves their presets with nothing to choose.
void TestDesktopGeneralPaymentPage::checksInOrder_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QStringList>("emptyDictionaries");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("invoiceStatus");
    QTest::addColumn<bool>("oversized");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    const QString amountText = QStringLiteral("付款金额必须大于 0");
    QTest::newRow("valid") << false << false << none << "320"
                           << ""
                           << "王五"
                           << "" << false << "";
    QTest::newRow("1 no office fee") << false << false << QStringList{"erp_admin_fee_type"} << "320"
                                     << ""
                                     << "王五"
                                     << "" << false << "请选择费用类型";
    // Nothing is typed, so the preset 0 itself is refused.
    QTest::newRow("2 preset zero") << false << false << none << ""
                                   << ""
                                   << "王五"
                                   << "" << false << amountText;
    QTest::newRow("2 negative") << false << false << none << "-1"
                                << ""
                                << "王五"
                                << "" << false << amountText;
    QTest::newRow("2 letters") << false << false << none << "abc"
                               << ""
                               << "王五"
                               << "" << false << amountText;
    // A positive amount that breaks the number rule is told which rule, never that it must be above 0.
    QTest::newRow("2 exponent") << false << false << none << "1e2"
                                << ""
                                << "王五"
                                << "" << false << QStringLiteral("付款金额请直接写出数字，不用科学计数法");
    // Three decimals, one more than the two allowed; the amount is refused rather than rounded.
    QTest::newRow("2 sub-cent") << false << false << none << "1.005"
                                << ""
                                << "王五"
                                << "" << false << QStringLiteral("付款金额最多保留 2 位小数");
    // Sixteen digits, one over the limit of fifteen.
    QTest::newRow("2 more digits than the service keeps")
        << false << false << none << "1234567890123456"
        << ""
        << "王五"
        << "" << false << QStringLiteral("付款金额最多 15 位有效数字");
    QTest::newRow("3 no method") << false << false << QStringList{"erp_payment_method"} << "320"
                                 << ""
                                 << "王五"
                                 << "" << false << "请选择付款方式";
    // The supplier is required only for this method: the "valid" row keeps the preset bank
    // transfer, has no supplier either and passes.
    QTest::newRow("4 credit without supplier") << false << false << none << "320"
                                               << "credit"
                                               << "王五"
                                               << "" << false << "请选择供应商";
    QTest::newRow("5 no payee") << false << false << none << "320"
                                << ""
                                << ""
                                << "" << false << "请填写收款人";
    // An edit skips the typing, so the amount and payee given here go unused. The stored payment
    // passes checks 1 to 5 and stops at its emptied invoice status.
    QTest::newRow("6 stored without status") << true << false << none << ""
                                             << ""
                                             << ""
                                             << "" << false << "请选择发票情况";
    QTest::newRow("7 no invoice type") << false << false << QStringList{"erp_invoice_type"} << "320"
                                       << ""
                                       << "王五"
                                       << "" << false << "请选择发票类型";
    // Only the tax rates are missing, so the invoice type still has its preset and check 7 passes
    // before check 8 refuses.
    QTest::newRow("8 no tax rate") << false << false << QStringList{"erp_tax_rate"} << "320"
                                   << ""
                                   << "王五"
                                   << "" << false << "请选择税点";
    // Both lists are empty, as in rows 7 and 8, yet the save succeeds because a payment that needs
    // no invoice asks for neither value.
    QTest::newRow("8 无需 needs neither")
        << false << false << QStringList{"erp_invoice_type", "erp_tax_rate"} << "320"
        << ""
        << "王五"
        << "not_required" << false << "";
    QTest::newRow("9 attachments required") << false << true << none << "320"
                                            << ""
                                            << "王五"
                                            << "" << false << "请上传附件";
    QTest::newRow("10 oversized file") << false << false << none << "320"
                                       << ""
                                       << "王五"
                                       << "" << true << "请等待附件上传完成";
}

// Builds the form described by the row, presses submit once and expects either one save or the
// given refusal with nothing sent.
void TestDesktopGeneralPaymentPage::checksInOrder()
{
    QFETCH(bool, edit);
    QFETCH(bool, required);
    QFETCH(QStringList, emptyDictionaries);
    QFETCH(QString, amount);
    QFETCH(QString, method);
    QFETCH(QString, payee);
    QFETCH(QString, invoiceStatus);
    QFETCH(bool, oversized);
    QFETCH(QString, expected);
    GeneralPaymentRoutesSeed seed = generalPaymentPageSeed();
    for (const QString &type : emptyDictionaries) {
        // The service answers with an empty list, not with an error, so the editor stays usable
        // and the check itself has to catch the missing choice.
        seed.dictionaries[type.toStdString()] = nlohmann::ordered_json::array();
    }
    // Applied in every row but felt only when editing, since a new payment does not read the
    // stored one.
    seed.payments.front()["invoiceStatus"] = "";
    GeneralPaymentPageWorld world(seed);
    // The argument says whether attachments are optional, so a required row passes false; nullopt
    // leaves the setting unset, and the other rows then save without files.
    DesktopGeneralPaymentController *controller =
        world.controller(required ? std::optional<bool>(false) : std::nullopt);
    DesktopGeneralPaymentPageOptions options = world.options(controller);
    if (edit) {
        options.editBusinessId = QStringLiteral("42");
    }
    int submitted = 0;
    options.onSubmitted = [&submitted] { ++submitted; };
    DesktopGeneralPaymentPage *page = world.openTab(options);
    QVERIFY(page->isOpened());
    if (!edit) {
        if (!amount.isEmpty()) {
            world.type(amountInput, amount);
        }
        world.type(payeeInput, payee);
    }
    if (!method.isEmpty()) {
        page->chooseMethod(listed(controller->paymentMethods(), method));
    }
    if (!invoiceStatus.isEmpty()) {
        page->chooseInvoiceStatus(paymentInvoiceStatus(invoiceStatus));
    }
    if (oversized) {
        // 31457280 bytes are 30 × 1024 × 1024, above the 20MB per file that the attachment tip
        // names.
        world.picks->answers = {{world.file(QStringLiteral("现场录像.mov"), 31457280)}};
        page->browseAttachments();
        // The upload work must have ended before submitting. The expected text asks to wait for
        // uploads, and while work was running the same text could have another cause than the file
        // that is not uploaded.
        QVERIFY(
            waitUntil([&] { return page->attachments().size() == 1 && !page->isAttachmentWorkRunning(); }));
    }
    page->requestSubmit();
    if (expected.isEmpty()) {
        QVERIFY2(waitUntil([&] { return submitted == 1; }), qPrintable(paymentShown(page->errorNotice())));
        if (invoiceStatus == QStringLiteral("not_required")) {
            // The values sent follow from the invoice status alone, as both option lists are empty
            // in this row.
            QCOMPARE(paymentSentText(world.routes->created().front(), "invoiceType"),
                     QStringLiteral("not_required"));
            QCOMPARE(paymentSentText(world.routes->created().front(), "taxRate"), QStringLiteral("none"));
        }
        return;
    }
    // Compared without waiting: the checks run inside requestSubmit() and set the notice before it
    // returns.
    QCOMPARE(page->errorNotice(), std::optional<QString>(expected));
    // A refusal stays until the next press, even once the values no longer call for it.
    if (!edit && expected == QStringLiteral("付款金额必须大于 0")) {
        world.type(amountInput, QStringLiteral("320"));
        QCOMPARE(page->errorNotice(), std::optional<QString>(expected));
    }
    // Gives a save started by mistake time to arrive, so that the empty records below mean
    // something.
    QTest::qWait(50);
    QCOMPARE(submitted, 0);
    QVERIFY(world.routes->created().empty());
    QVERIFY(world.routes->updated().empty());
}

// While an option list cannot be loaded, the editor is hidden and submitting is disabled, and a
// state view with a retry takes its place. After a successful retry the new payment must have the
// same presets as one opened normally.
void TestDesktopGeneralPaymentPage::optionFailureOffersARetry()
{
    GeneralPaymentPageWorld world;
    // Persistent, so the failure lasts however often the list is read, until clearFaults() lifts
    // it.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_admin_fee_type",
                                Fault::envelopeCode(500, "费用类型加载失败").persistent());
    DesktopGeneralPaymentController *controller = world.controller();
    DesktopGeneralPaymentPage *page = world.openTab(world.options(controller));
    QVERIFY(waitUntil([&] { return controller->optionsError().has_value(); }));
    auto *state = world.find<DesktopStateView>(QStringLiteral("desktop-general-payment-state"));
    QVERIFY(waitUntil([&] { return state->isVisible(); }));
    QCOMPARE(state->message(), *controller->optionsError());
    QVERIFY(!world.find<QWidget>(QStringLiteral("desktop-general-payment-editor"))->isVisible());
    QVERIFY(!world.find<DesktopFormActionBar>(QStringLiteral("desktop-general-payment-action-bar"))
                 ->submitButton()
                 ->isEnabled());
    // Has to come before the click, otherwise the retry would meet the same fault again.
    world.fixture.service.clearFaults();
    auto *retry = state->findChild<DesktopButton *>();
    QVERIFY(retry);
    retry->click();
    // The error may be cleared as soon as the retry starts, so the end of loading is awaited too.
    QVERIFY(waitUntil([&] { return !controller->optionsError() && !controller->isLoadingOptions(); }));
    QVERIFY(waitUntil(
        [&] { return world.find<QWidget>(QStringLiteral("desktop-general-payment-editor"))->isVisible(); }));
    QCOMPARE(controller->costTypes().size(), 2);
    // A new payment opened over failed lists starts from its presets once they load.
    QVERIFY(page->values().feeType);
    QCOMPARE(page->values().feeType->value, QStringLiteral("office"));
    QVERIFY(page->values().paymentMethod);
    QCOMPARE(page->values().paymentMethod->value, QStringLiteral("bank_transfer"));
    QCOMPARE(page->values().amount, QStringLiteral("0"));
}

// If the stored payment could not be loaded, the form holds no draft of it. Submitting is then
// refused on the page and nothing is sent, so the stored payment cannot be overwritten with an
// incomplete form.
void TestDesktopGeneralPaymentPage::failedEditLoadShowsItsMessage()
{
    GeneralPaymentPageWorld world;
    world.fixture.service.fault("GET", "/erp/admin/payment/42",
                                Fault::envelopeCode(500, "付款单已被删除").persistent());
    DesktopGeneralPaymentPageOptions options = world.options(world.controller());
    options.editBusinessId = QStringLiteral("42");
    DesktopGeneralPaymentPage *page = world.openTab(options);
    QVERIFY(waitUntil([&] { return page->errorNotice().has_value(); }));
    QCOMPARE(page->errorNotice(), std::optional(QStringLiteral("付款单已被删除")));
    QVERIFY(!page->hasLoadedDraft());
    page->requestSubmit();
    // The page's own refusal replaces the message that came from the service.
    QCOMPARE(page->errorNotice(), std::optional(QStringLiteral("请先完整加载原付款单")));
    QVERIFY(world.routes->updated().empty());
}

// The kept number is the smaller of listed plus picked and 5. With 3 listed and 7 picked that is
// 5, so two of the new files are taken and five are refused with the notice.
void TestDesktopGeneralPaymentPage::holdsAtMostFiveAttachments_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("picked");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("notice");
    QTest::newRow("all fit") << 0 << 5 << 5 << "";
    QTest::newRow("7 picked with 3 listed") << 3 << 7 << 5 << "最多上传 5 个附件";
    QTest::newRow("5 listed") << 5 << 1 << 5 << "最多上传 5 个附件";
}

void TestDesktopGeneralPaymentPage::holdsAtMostFiveAttachments()
{
    QFETCH(int, listed);
    QFETCH(int, picked);
    QFETCH(int, kept);
    QFETCH(QString, notice);
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentPage *page = world.openTab(world.options(world.controller()));
    // Picks the given number of files in one go and reports whether the page finished with them.
    // The prefix keeps the names of the two picks apart, for example 已有1.pdf and 新选1.pdf.
    const auto pick = [&](int count, const QString &prefix) {
        QList<DesktopSystemFile> files;
        for (int index = 1; index <= count; ++index) {
            files.append(world.file(prefix + QString::number(index) + QStringLiteral(".pdf")));
        }
        world.picks->answers = {files};
        page->browseAttachments();
        // Both conditions are needed: right after browseAttachments() the work might not have
        // begun, and the emptied answers show that the picker was really used.
        return waitUntil([&] { return world.picks->answers.isEmpty() && !page->isAttachmentWorkRunning(); });
    };
    if (listed > 0) {
        QVERIFY(pick(listed, QStringLiteral("已有")));
    }
    QVERIFY(pick(picked, QStringLiteral("新选")));
    QCOMPARE(page->attachments().size(), kept);
    QCOMPARE(paymentShown(page->errorNotice()), notice.isEmpty() ? QStringLiteral("<none>") : notice);
    // Counts the uploads of both picks together. A total equal to the kept files shows that
    // refused files were not sent and that files already uploaded were not sent again: 3 and then
    // 2 make 5.
    QCOMPARE(world.files->uploads().size(), std::size_t(kept));
}

// Follows a failed upload through three stages: the rows and the notice name the failure, a save
// repeats it, and a later pick brings the failed files along.
void TestDesktopGeneralPaymentPage::failedUploadShowsOnItsRows()
{
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentPage *page = world.openTab(world.options(world.controller()));
    // The fault is used up by the first file, so the uploads started by the later pick succeed.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "存储服务不可用"));
    world.picks->answers = {{world.file(QStringLiteral("a.pdf")), world.file(QStringLiteral("b.pdf")),
                             world.file(QStringLiteral("c.pdf"))}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return page->attachments().size() == 3 && !page->isAttachmentWorkRunning(); }));
    // The run stopped at the first file: none is uploaded, and each row says so with its retry.
    QCOMPARE(statusTexts(page), (QStringList{"上传失败", "上传失败", "上传失败"}));
    QVERIFY(page->errorNotice().has_value());
    QVERIFY2(page->errorNotice()->contains(QStringLiteral("存储服务不可用")),
             qPrintable(paymentShown(page->errorNotice())));
    // Amount and payee are made valid first; otherwise an earlier check would refuse the save and
    // the attachments would not be reached.
    world.type(amountInput, QStringLiteral("10"));
    world.type(payeeInput, QStringLiteral("王五"));
    page->requestSubmit();
    // The save names the failure; it never asks to wait for an upload that no longer runs.
    QVERIFY2(page->errorNotice()->contains(QStringLiteral("存储服务不可用")),
             qPrintable(paymentShown(page->errorNotice())));
    QVERIFY(*page->errorNotice() != QStringLiteral("请等待附件上传完成"));
    // A later pick uploads every file not uploaded.
    world.picks->answers = {{world.file(QStringLiteral("d.pdf"))}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return page->attachments().size() == 4 && !page->isAttachmentWorkRunning(); }));
    QCOMPARE(statusTexts(page), (QStringList{"上传成功", "上传成功", "上传成功", "上传成功"}));
}

// While attachment work is running, adding, retrying and removing must do nothing; once it has
// ended, removing works again.
void TestDesktopGeneralPaymentPage::uploadRefusesAddRetryAndRemove()
{
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentPage *page = world.openTab(world.options(world.controller()));
    world.picks->answers = {{world.file(QStringLiteral("a.pdf"))}};
    page->browseAttachments();
    QVERIFY(waitUntil([&] { return page->attachments().size() == 1 && !page->isAttachmentWorkRunning(); }));
    // Keeps the second pick open until released is set, which gives the calls below a stable
    // moment in which work is running.
    world.picks->hold = true;
    world.picks->answers = {{world.file(QStringLiteral("b.pdf"))}};
    page->browseAttachments();
    // True immediately after the call, so the work counts as running from the opening of the
    // picker and not only from the first upload.
    QVERIFY(page->isAttachmentWorkRunning());
    page->browseAttachments();
    page->retryAttachment(page->attachments().front().localPath);
    page->removeAttachment(page->attachments().front().localPath);
    // One opening for a.pdf and one for the held pick; the third call to browseAttachments()
    // opened nothing.
    QCOMPARE(world.picks->openings, 2);
    QCOMPARE(page->attachments().size(), 1);
    // The refused retry has not reset the file, which was already uploaded.
    QVERIFY(page->attachments().front().isReady());
    world.picks->released = true;
    QVERIFY(waitUntil([&] { return page->attachments().size() == 2 && !page->isAttachmentWorkRunning(); }));
    page->removeAttachment(page->attachments().front().localPath);
    QCOMPARE(page->attachments().size(), 1);
}

// With no invoice needed, read-only fields showing 无需 and 无 take the place of the two choices.
// Returning to an issued invoice has to bring back the choices with their presets, not the values
// that stood for "not needed".
void TestDesktopGeneralPaymentPage::invoiceNotRequiredShowsReadOnlyValues()
{
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentController *controller = world.controller();
    DesktopGeneralPaymentPage *page = world.openTab(world.options(controller));
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("not_required")));
    QCOMPARE(world.find<DesktopReadonlyInput>(QStringLiteral("desktop-general-payment-invoice-type-none"))
                 ->value(),
             QStringLiteral("无需"));
    QCOMPARE(
        world.find<DesktopReadonlyInput>(QStringLiteral("desktop-general-payment-tax-rate-none"))->value(),
        QStringLiteral("无"));
    // The read-only and the editable tax rate are separate widgets that both exist, so the test
    // checks which of them is visible.
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-general-payment-tax-rate-none-field"))->isVisible());
    QVERIFY(!world.find<QWidget>(QStringLiteral("desktop-general-payment-tax-rate-field"))->isVisible());
    page->chooseInvoiceStatus(paymentInvoiceStatus(QStringLiteral("issued")));
    QCOMPARE(page->values().invoiceType->value, QStringLiteral("normal"));
    QCOMPARE(page->values().taxRate->value, QStringLiteral("none"));
    QVERIFY(world.find<QWidget>(QStringLiteral("desktop-general-payment-invoice-type-field"))->isVisible());
}

void TestDesktopGeneralPaymentPage::attachmentTipFollowsTheSetting_data()
{
    QTest::addColumn<bool>("optional");
    QTest::addColumn<QString>("tip");
    QTest::newRow("optional") << true << "可选；选择后自动上传，最多 5 个，单个文件不超过 20MB";
    QTest::newRow("required") << false << "必填；选择后自动上传，最多 5 个，单个文件不超过 20MB";
}

// The word that opens the tip follows the controller's setting, so the user learns before
// submitting whether attachments are required; the limits after it are the same in both cases.
void TestDesktopGeneralPaymentPage::attachmentTipFollowsTheSetting()
{
    QFETCH(bool, optional);
    QFETCH(QString, tip);
    GeneralPaymentPageWorld world;
    world.openTab(world.options(world.controller(optional)));
    QCOMPARE(
        world.find<DesktopFormField>(QStringLiteral("desktop-general-payment-attachments-field"))->message(),
        tip);
}

// Opens the dialog three times on one controller: cancelled untouched, cancelled after typing, and
// saved. Only typed input brings up the discard question, and the outcome is true only for the
// save.
void TestDesktopGeneralPaymentPage::dialogAsksBeforeDiscarding()
{
    GeneralPaymentPageWorld world;
    DesktopGeneralPaymentController *controller = world.controller();
    // Shared ownership lets the outcome be filled in after the dialog has closed while the test
    // still polls it.
    auto untouched = std::make_shared<Outcome<bool>>();
    DesktopGeneralPaymentPage *page = world.openDialog(controller, untouched);
    QVERIFY(page);
    DesktopModalDialog *frame = page->dialogFrame();
    QVERIFY(shownTexts(frame).contains(QStringLiteral("新增综合付款")));
    QCOMPARE(frame->sizeHint().width(), 760);
    frame->cancelButton()->click();
    QVERIFY(waitUntil([&] { return untouched->done; }));
    // The untouched dialog ends at once with false, without a question in between.
    QCOMPARE(untouched->value, std::optional(false));

    auto discarded = std::make_shared<Outcome<bool>>();
    page = world.openDialog(controller, discarded);
    QVERIFY(page);
    // A single character is enough to make the form count as changed.
    world.type(payeeInput, QStringLiteral("王"));
    page->dialogFrame()->cancelButton()->click();
    QVERIFY(waitUntil([&] { return world.discardQuestion() != nullptr; }));
    QVERIFY(shownTexts(world.discardQuestion()).contains(QStringLiteral("放弃新增综合付款？")));
    // Confirming the question closes the form as well, and its outcome is the same false as for a
    // plain cancel.
    world.discardQuestion()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return discarded->done; }));
    QCOMPARE(discarded->value, std::optional(false));

    auto saved = std::make_shared<Outcome<bool>>();
    page = world.openDialog(controller, saved);
    QVERIFY(page);
    world.fill();
    page->dialogFrame()->confirmButton()->click();
    QVERIFY(waitUntil([&] { return saved->done; }));
    QCOMPARE(saved->value, std::optional(true));
    // Counted over all three dialogs, so it also shows that neither of the cancelled ones saved
    // anything.
    QCOMPARE(world.routes->created().size(), std::size_t(1));
}

APP_TEST_MAIN(TestDesktopGeneralPaymentPage)
#include "test_desktop_general_payment_page.moc"
