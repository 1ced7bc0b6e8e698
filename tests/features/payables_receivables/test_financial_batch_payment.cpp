/*
 * Exercises the batch payment of selected detail rows, from the API and repository up to the
 * two-step dialog. Seeded routes on a local service answer the preview, save and export requests
 * and record their bodies. The lower tests await the repository directly and look at its values or
 * errors. The dialog tests start a coroutine that acts as a calling page, operate the dialog while
 * the coroutine is suspended, and finally await its result. That order matters: the coroutine ends
 * only once the dialog has been confirmed or cancelled.
 */
#include "core/errors.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_actions/pages/desktop_financial_batch_payment_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"

#include "service/receivable_routes.h"
#include "support/api_fixture.h"
#include "support/chosen_save_path.h"
#include "support/failure_text.h"
#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

#include <memory>

namespace {

using OrderedJson = nlohmann::ordered_json;
using BatchType = DesktopFinancialBatchPaymentType;

OrderedJson detail(const std::string &id, const std::string &type, const std::string &user,
                   const std::string &amount, const std::string &date)
{
    // The shift counts mix a text, "2.5", and a number, 1, so reading a wage row has to cope with
    // both forms. Only the user "王五" gets an empty project name, which the dialog test needs for
    // its blank cell.
    return {{"sourceId", id},          {"businessType", type},
            {"userName", user},        {"projectNameSnapshot", user == "王五" ? "" : "城南花园"},
            {"amount", amount},        {"normalShiftCount", "2.5"},
            {"overtimeShiftCount", 1}, {"businessDate", date},
            {"remark", "月度"}};
}

FinancialBatchPaymentSeed batchSeed()
{
    FinancialBatchPaymentSeed seed;
    // The first two rows make the usual batch: 120.50 plus 79.5 is 200. The last id holds "&" and
    // "=", the characters that separate fields in a form-encoded body.
    seed.details = {detail("r1", "reimbursement", "张三", "120.50", "2026-12-01"),
                    detail("r2", "reimbursement", "王五", "79.5", "2026-12-02"),
                    detail("w1", "wage", "李四", "3000", "2026-11-30"),
                    detail("a&b=1", "reimbursement", "赵六", "10", "2026-12-03")};
    // Only the wage type is given a business name of its own; the reimbursement previews are
    // expected to read "报销付款".
    seed.businessNames["wage"] = "2026年11月工资发放";
    return seed;
}

// The batch payment routes on a signed-in management session.
struct BatchWorld
{
    // The fixture must be declared before the routes, as members are initialised in that order and
    // the routes are installed on the fixture's service.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<FinancialBatchPaymentState> routes =
        installFinancialBatchPaymentRoutes(fixture.service, batchSeed());

    BatchWorld() { fixture.signIn(); }

    std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository(BatchType type) const
    {
        // The type is passed to both the API and the repository, because a pair with different
        // types is refused on construction. Posts and downloads both run on the fixture's
        // signed-in client.
        return std::make_shared<DesktopFinancialBatchPaymentRepository>(
            type,
            DesktopFinancialBatchPaymentApi(type, ApiOperations::of(*fixture.client).post,
                                            DesktopFinancialBatchPaymentApi::downloadOn(*fixture.client)));
    }
};

QString argumentOf(const std::function<void()> &make)
{
    // Only an ArgumentError is turned into its message; any other exception passes on and fails
    // the test. "<made>" tells that the construction went through, so a check that stopped
    // refusing shows up as a plain mismatch.
    try {
        make();
    } catch (const ArgumentError &error) {
        return error.message();
    }
    return QStringLiteral("<made>");
}

// What a calling page does: the controller over the page's repository and ids,
// the dialog, the controller disposed whatever came of it.
QCoro::Task<bool> payAsACaller(QWidget *page,
                               std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
                               QStringList ids, BatchType type, std::function<bool()> mayPay,
                               std::function<void(DesktopModalRoute *)> opened,
                               DesktopSaveLocationChooser chooser)
{
    // The arguments are taken by value because the coroutine's frame outlives the call that
    // started it. The page is only a pointer and has to stay alive until the result has been
    // awaited.
    auto *controller = new DesktopFinancialBatchPaymentController(std::move(mayPay), std::move(repository),
                                                                  std::move(ids), type);
    bool paid = false;
    // An exception out of the dialog leaves paid false and still reaches the clean-up below, so
    // the caller sees it as not paid.
    try {
        paid = co_await showDesktopFinancialBatchPaymentDialog(page, controller, std::move(opened),
                                                               std::move(chooser));
    } catch (...) {
    }
    controller->dispose();
    // Deletion is left to the event loop, so calls still on the stack can return before the
    // controller goes.
    controller->deleteLater();
    co_return paid;
}

// Searches the whole window and not just the page, as the dialog need not be the page's own child.
// Visibility is checked so that a hidden dialog is passed over; null means none is open.
DesktopModalDialog *shownDialog(QWidget *page)
{
    for (DesktopModalDialog *dialog : page->window()->findChildren<DesktopModalDialog *>()) {
        if (dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

} // namespace

// The batch payment of detail rows through a test caller: the three types, the
// checks of the API and the repository, the ids refused unsent, the preview's
// reading, the payment, the form-encoded export and the dialog's two steps.
class TestFinancialBatchPayment : public QObject
{
    Q_OBJECT

private slots:
    void namesTheThreeTypes();
    void refusesAMismatchedApiOrRepository();
    void refusesInvalidIdsUnsent_data();
    void refusesInvalidIdsUnsent();
    void readsThePreview();
    void refusesMalformedPreviews_data();
    void refusesMalformedPreviews();
    void exportsTheFormEncoded();
    void paysThroughTheDialog();
    void showsTheWagePreview();
};

void TestFinancialBatchPayment::namesTheThreeTypes()
{
    namespace Types = DesktopFinancialBatchPaymentTypes;
    // Code, label and date header are joined into one text, so a single comparison covers all
    // three: "wage", "工资" and "报工日期".
    QCOMPARE(Types::code(BatchType::reimbursement) + Types::label(BatchType::reimbursement) +
                 Types::dateHeader(BatchType::reimbursement),
             QStringLiteral("reimbursement报销报销日期"));
    QCOMPARE(Types::code(BatchType::performance) + Types::label(BatchType::performance) +
                 Types::dateHeader(BatchType::performance),
             QStringLiteral("performance绩效结算日期"));
    QCOMPARE(Types::code(BatchType::wage) + Types::label(BatchType::wage) +
                 Types::dateHeader(BatchType::wage),
             QStringLiteral("wage工资报工日期"));
}

void TestFinancialBatchPayment::refusesAMismatchedApiOrRepository()
{
    // The type is checked at two joints, first between API and repository, then between repository
    // and controller. Each refusal has its own message, which tells the two apart.
    QCOMPARE(argumentOf([] {
                 DesktopFinancialBatchPaymentRepository(
                     BatchType::wage, DesktopFinancialBatchPaymentApi(BatchType::performance));
             }),
             QStringLiteral("付款 API 业务类型不匹配"));
    QCOMPARE(argumentOf([] {
                 DesktopFinancialBatchPaymentController(
                     [] { return true; },
                     std::make_shared<DesktopFinancialBatchPaymentRepository>(BatchType::wage),
                     {QStringLiteral("1")}, BatchType::reimbursement);
             }),
             QStringLiteral("付款 Repository 业务类型不匹配"));
    // Without a repository, the factory routes of the type.
    DesktopFinancialBatchPaymentController made([] { return true; }, nullptr, {QStringLiteral("1")},
                                                BatchType::wage);
    // Passing nullptr is allowed and is no mismatch: the controller is made and keeps the type it
    // was given.
    QCOMPARE(made.type(), BatchType::wage);
}

void TestFinancialBatchPayment::refusesInvalidIdsUnsent_data()
{
    QTest::addColumn<QStringList>("ids");
    // No ids, a blank id beside a good one, and the same id twice are all refused as a whole; the
    // good id in the last two rows does not save the batch.
    QTest::newRow("none") << QStringList{};
    QTest::newRow("blank") << QStringList{QStringLiteral("r1"), QStringLiteral(" ")};
    QTest::newRow("twice") << QStringList{QStringLiteral("r1"), QStringLiteral("r1")};
}

void TestFinancialBatchPayment::refusesInvalidIdsUnsent()
{
    QFETCH(QStringList, ids);
    BatchWorld world;
    const auto repository = world.repository(BatchType::reimbursement);
    // Preview, submit and export each have to make the check themselves. The "argument:" prefix
    // marks a refusal before sending, unlike the "api:" of a refusal by the service.
    QCOMPARE(failureOf(awaitOutcome(repository->preview(ids)).error),
             QStringLiteral("argument: 请选择有效的报销明细"));
    QCOMPARE(failureOf(awaitOutcome(repository->submit(ids)).error),
             QStringLiteral("argument: 请选择有效的报销明细"));
    QCOMPARE(failureOf(awaitOutcome(repository->exportPreview(ids)).error),
             QStringLiteral("argument: 请选择有效的报销明细"));
    // The fixture has already signed in by now, so a count of zero shows that neither the sign-in
    // nor any of the three calls reached the service as a request.
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestFinancialBatchPayment::readsThePreview()
{
    BatchWorld world;
    const Outcome<DesktopFinancialBatchPaymentPreview> preview = awaitOutcome(
        world.repository(BatchType::reimbursement)->preview({QStringLiteral("r1"), QStringLiteral("r2")}));
    QVERIFY2(!preview.error, qPrintable(failureOf(preview.error)));
    QCOMPARE(preview.value->businessName, QStringLiteral("报销付款"));
    QCOMPARE(preview.value->itemCount, qint64(2));
    // The service's number as its text form.
    QCOMPARE(preview.value->totalAmount, QStringLiteral("200.0"));
    QCOMPARE(preview.value->items.size(), qsizetype(2));
    QCOMPARE(preview.value->items[1].amount, QStringLiteral("79.5"));
    // A reimbursement has no shift count in its preview, although the seeded row carries both
    // shift fields.
    QCOMPARE(preview.value->items[1].shiftCount, QString());
    // The body is compared as text, which fixes the field names, their order and the order of the
    // ids.
    QCOMPARE(QString::fromStdString(world.routes->bodies("preview").back().dump()),
             QStringLiteral(R"({"businessType":"reimbursement","sourceIds":["r1","r2"]})"));
    // A wage row's shifts are added exactly.
    const Outcome<DesktopFinancialBatchPaymentPreview> wage =
        awaitOutcome(world.repository(BatchType::wage)->preview({QStringLiteral("w1")}));
    QVERIFY2(!wage.error, qPrintable(failureOf(wage.error)));
    // 2.5 normal shifts and 1 overtime shift make 3.5.
    QCOMPARE(wage.value->items.front().shiftCount, QStringLiteral("3.5"));
    QCOMPARE(wage.value->businessName, QStringLiteral("2026年11月工资发放"));
    // A refusal's message, or the label's failure.
    const Outcome<void> refused =
        awaitOutcome(world.repository(BatchType::performance)->submit({QStringLiteral("r1")}));
    // "r1" is seeded as a reimbursement, so asking to pay it as performance finds no such row.
    QCOMPARE(failureOf(refused.error), QStringLiteral("api: 付款明细不存在"));
}

void TestFinancialBatchPayment::refusesMalformedPreviews_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("expected");
    // Each reply is meant to fail on one point, and the empty object in detailList serves as a row
    // where the list itself is not at fault. In the last case the row is a number, not an object.
    QTest::newRow("other type") << QByteArray(R"({"businessType":"wage","itemCount":1,"detailList":[{}]})")
                                << QStringLiteral("付款预览业务类型不匹配");
    QTest::newRow("no rows") << QByteArray(R"({"itemCount":0,"detailList":[]})")
                             << QStringLiteral("暂无可付款明细，请刷新后重试");
    QTest::newRow("count") << QByteArray(R"({"itemCount":-1,"detailList":[{}]})")
                           << QStringLiteral("付款预览笔数格式异常");
    QTest::newRow("amount") << QByteArray(R"({"itemCount":1,"totalAmount":"x","detailList":[{}]})")
                            << QStringLiteral("付款预览金额格式异常");
    QTest::newRow("row") << QByteArray(R"({"itemCount":1,"detailList":[1]})")
                         << QStringLiteral("付款预览明细格式异常");
}

void TestFinancialBatchPayment::refusesMalformedPreviews()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);
    BatchWorld world;
    // The crafted data is wrapped in a reply with code 200, so the failure must come from reading
    // the preview, not from a refusal by the service.
    world.routes->change([&data](FinancialBatchPaymentSeed &seed) {
        seed.replies["POST /erp/finance/batch-payment/preview"] = {
            {"code", 200}, {"data", OrderedJson::parse(data.toStdString())}};
    });
    const Outcome<DesktopFinancialBatchPaymentPreview> preview =
        awaitOutcome(world.repository(BatchType::reimbursement)->preview({QStringLiteral("r1")}));
    QVERIFY(preview.error);
    QCOMPARE(failureMessage(preview.error), expected);
}

void TestFinancialBatchPayment::exportsTheFormEncoded()
{
    BatchWorld world;
    const Outcome<QByteArray> bytes =
        awaitOutcome(world.repository(BatchType::reimbursement)
                         ->exportPreview({QStringLiteral("r1"), QStringLiteral("a&b=1")}));
    QVERIFY2(!bytes.error, qPrintable(failureOf(bytes.error)));
    // An xlsx file is a ZIP archive, and "PK" is how such an archive begins.
    QVERIFY(bytes.value->startsWith("PK"));
    // An id holding "&" or "=" adds no field.
    QCOMPARE(
        QString::fromStdString(world.routes->bodies("export").back().dump()),
        QStringLiteral(R"({"businessType":"reimbursement","sourceIds[0]":"r1","sourceIds[1]":"a&b=1"})"));
}

void TestFinancialBatchPayment::paysThroughTheDialog()
{
    BatchWorld world;
    QWidget page;
    page.resize(1400, 900);
    page.show();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("batch.xlsx"));
    QStringList asked;
    // The chooser answers with a fixed path in place of a real save dialog and notes what it was
    // asked. Only the part of the proposed name before the first "_" is kept, so the test does not
    // depend on what follows it.
    DesktopSaveLocationChooser chooser = [&asked, path](DesktopSaveDialogRequest request) {
        asked.append(request.title + QLatin1Char('|') + request.proposedName.section(QLatin1Char('_'), 0, 0));
        return chosenPath(path);
    };
    // The task is kept and awaited only at the end; in between, the waits run the event loop and
    // the test plays the user.
    QCoro::Task<bool> paying = payAsACaller(
        &page, world.repository(BatchType::reimbursement), {QStringLiteral("r1"), QStringLiteral("r2")},
        BatchType::reimbursement, [] { return true; }, {}, chooser);
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownDialog(&page)) != nullptr; }));
    // The dialog shows amounts with two decimals whatever form the service used: the total "200.0"
    // appears as 200.00 and the row's "79.5" as 79.50.
    QVERIFY(waitUntil([&] {
        return shownTexts(dialog).contains(QStringLiteral("报销付款申请：共 2 条，本次付款合计 200.00"));
    }));
    QCOMPARE(dialog->title(), QStringLiteral("发起付款"));
    const QStringList texts = shownTexts(dialog);
    for (const QString &text :
         {QStringLiteral("报销金额"), QStringLiteral("报销日期"), QStringLiteral("合计金额"),
          QStringLiteral("120.50"), QStringLiteral("79.50")}) {
        QVERIFY2(texts.contains(text), qPrintable(text));
    }
    // The reimbursement's blank project shows as it is, not as "-".
    QVERIFY(!texts.contains(QStringLiteral("-")));
    auto *exportButton = dialog->findChild<QAbstractButton *>(QStringLiteral("batch-payment-export"));
    QVERIFY(exportButton && exportButton->isEnabled());
    exportButton->click();
    QVERIFY(waitUntil([&] {
        auto *message = dialog->findChild<QLabel *>(QStringLiteral("batch-payment-export-message"));
        return message && message->text() == QStringLiteral("付款预览已导出");
    }));
    QCOMPARE(asked, QStringList{QStringLiteral("保存报销明细付款导出|报销明细付款导出")});
    QVERIFY(QFile::exists(path));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("batch_payment_preview.png")));
    // The first confirm sends nothing; it only turns the same dialog to its second step. That
    // happens within the click, which is why the title is compared without a wait.
    dialog->confirmButton()->click();
    QCOMPARE(dialog->title(), QStringLiteral("确认报销付款"));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("是否确认发起报销付款，本次付款合计 200.00 元？")));
    // On the second step the cancel button leads back to the preview and does not close the
    // dialog.
    QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("返回预览"));
    QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("确认发起付款"));
    QVERIFY(saveScreenArtifact(dialog, QStringLiteral("batch_payment_confirm.png")));
    dialog->confirmButton()->click();
    const Outcome<bool> paid = awaitOutcome(std::move(paying));
    // value_or(false) makes a call that ended without a value fail here too.
    QVERIFY(paid.value.value_or(false));
    // One save for the two clicks on the confirm button shows that only the second one paid.
    QCOMPARE(world.routes->bodies("save").size(), std::size_t(1));
    QVERIFY(world.routes->seed().details[0].value("paid", false));
}

void TestFinancialBatchPayment::showsTheWagePreview()
{
    BatchWorld world;
    QWidget page;
    page.resize(1400, 900);
    page.show();
    bool mayPay = true;
    // The right is asked through a lambda that refers to mayPay, so it can be withdrawn while the
    // dialog is open. The chooser returns no path, as if the user had given up the save dialog.
    QCoro::Task<bool> paying = payAsACaller(
        &page, world.repository(BatchType::wage), {QStringLiteral("w1")}, BatchType::wage,
        [&mayPay] { return mayPay; }, {}, [](DesktopSaveDialogRequest) { return chosenPath(std::nullopt); });
    DesktopModalDialog *dialog = nullptr;
    QVERIFY(waitUntil([&] { return (dialog = shownDialog(&page)) != nullptr; }));
    QVERIFY(waitUntil([&] {
        return shownTexts(dialog).contains(
            QStringLiteral("2026年11月工资发放：共 1 条，本次付款合计 3000.00"));
    }));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("班数")));
    QVERIFY(shownTexts(dialog).contains(QStringLiteral("3.5")));
    // Without the pay right nothing may be sent.
    mayPay = false;
    // Cancelling from the preview step closes the dialog and lets the waiting coroutine finish.
    dialog->cancelButton()->click();
    const Outcome<bool> paid = awaitOutcome(std::move(paying));
    // The default is true here, the reverse of the paying test, so a missing value fails and only
    // a real false passes.
    QVERIFY(!paid.value.value_or(true));
    QVERIFY(world.routes->bodies("save").empty());
}

APP_TEST_MAIN(TestFinancialBatchPayment)
#include "test_financial_batch_payment.moc"
