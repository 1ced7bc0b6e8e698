/*
 * Checks the form for general payments, from loading its choices to saving a payment, against a
 * local HTTP service. GeneralFormWorld joins the service, a RecordingGateway that logs calls
 * before passing them to the real repository, and a DesktopGeneralPaymentController wrapped around
 * a GeneralPaymentController, its delegate. Tests set the options first and then call make, which
 * reads them once. Form values become a draft, the draft and its attachments go through the
 * delegate and gateway to the service, and the result is checked on both the form and the service.
 * Delayed replies hold a load or save open to try overlapping calls and disposal.
 */
#include "core/errors.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/general_payment_controller.h"
#include "features/payments/general_payment_repository.h"

#include "payment_setting_case.h"
#include "service/fault.h"
#include "service/file_routes.h"
#include "service/general_payment_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/dict_rows.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

using OrderedJson = nlohmann::ordered_json;

// The five sources of the form's choices. A full load reads each of them once, so optionReads
// grows by five per load.
const char *const feeTypePath = "/system/dict/data/type/erp_admin_fee_type";
const char *const methodPath = "/system/dict/data/type/erp_payment_method";
const char *const invoiceTypePath = "/system/dict/data/type/erp_invoice_type";
const char *const taxRatePath = "/system/dict/data/type/erp_tax_rate";
const char *const supplierOptionsPath = "/erp/selector/supplier/options";

// Three of the labels name the reserve fund: a fee type, a payment method and an invoice type. The
// factory filter goes by that label and must drop the first two but leave the third.
GeneralPaymentRoutesSeed formSeed()
{
    GeneralPaymentRoutesSeed seed;
    // The blanks around the reserve label must not keep the filter from recognising it.
    seed.dictionaries["erp_admin_fee_type"] =
        dictRows({{"office", "办公费"}, {"reserve_loan", " 备用金借款 "}, {"travel", "差旅费"}});
    seed.dictionaries["erp_payment_method"] =
        dictRows({{"bank_transfer", "银行转账"}, {"petty", "备用金支付"}, {"credit", "供应商赊账"}});
    seed.dictionaries["erp_invoice_type"] =
        dictRows({{"normal", "普通发票"}, {"reserve_note", "备用金票据"}});
    seed.dictionaries["erp_tax_rate"] = dictRows({{"6", "6%"}, {"13", "13%"}});
    seed.suppliers = {{{"partnerId", 301}, {"partnerName", "上海宏建建材"}, {"bankName", "工行"}}};
    // Payment 42 mixes value types on purpose for the edit load: a numeric id and amount, a
    // supplier id with blanks around it and a null bank account. The form must show them as "42",
    // "1200.5", "301" and an empty string.
    seed.payments = {{{"paymentId", 42},
                      {"feeType", "office"},
                      {"paymentAmount", 1200.5},
                      {"paymentMethod", "credit"},
                      {"supplierId", " 301 "},
                      {"payeeName", "上海宏建建材"},
                      {"bankName", "工行"},
                      {"bankAccount", nullptr},
                      {"invoiceStatus", "issued"},
                      {"invoiceType", "normal"},
                      {"taxRate", "6"},
                      {"remark", "三月"},
                      {"status", "draft"},
                      {"approveStatus", "back"}}};
    return seed;
}

// The factory repository on the test client, with every call named in `log`; a held failure replaces
// the next save's outcome.
class RecordingGateway final : public GeneralPaymentGateway
{
public:
    // The repository inside runs on the world's client, so calls that are not made to fail reach
    // the local service.
    explicit RecordingGateway(ApiClient &client)
        : m_repository(client)
    {}

    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override
    {
        // The entry is written before the argument is moved into the call; afterwards the string
        // could be empty.
        log.append(QStringLiteral("loadDict:") + dictType);
        return m_repository.loadDict(std::move(dictType));
    }
    QCoro::Task<QList<SupplierVo>> loadSupplierOptions() override
    {
        log.append(QStringLiteral("loadSupplierOptions"));
        return m_repository.loadSupplierOptions();
    }
    QCoro::Task<void> submit(ErpGeneralPaymentBo payment) override
    {
        // Logged before the outcome is known, so the log counts attempts, including those that
        // fail.
        log.append(QStringLiteral("submit"));
        // The exchange clears the failure as it is used, so one save fails and the next goes
        // through to the service.
        return saveFailure ? failedSave(std::exchange(saveFailure, nullptr))
                           : m_repository.submit(std::move(payment));
    }
    QCoro::Task<void> update(ErpGeneralPaymentBo payment) override
    {
        log.append(QStringLiteral("update"));
        return saveFailure ? failedSave(std::exchange(saveFailure, nullptr))
                           : m_repository.update(std::move(payment));
    }
    QCoro::Task<ErpGeneralPaymentBo> loadForEdit(QString paymentId) override
    {
        log.append(QStringLiteral("loadForEdit:") + paymentId);
        return m_repository.loadForEdit(std::move(paymentId));
    }
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override
    {
        log.append(QStringLiteral("upload:") + fileName);
        return m_repository.uploadAttachment(std::move(localPath), std::move(fileName));
    }
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override
    {
        // A call without ids is logged as "loadAttachments:" with nothing after the colon.
        log.append(QStringLiteral("loadAttachments:") + ids);
        return m_repository.loadAttachments(std::move(ids));
    }

    // One list for all methods, so tests can check the order of uploads, loads and saves against
    // each other.
    QStringList log;
    // Null lets the next save reach the service. A failure set here hits either submit or update,
    // whichever comes first.
    std::exception_ptr saveFailure;

private:
    // Being a coroutine, this delivers the failure through the returned task, as a real save does,
    // and does not throw out of submit or update directly.
    static QCoro::Task<void> failedSave(std::exception_ptr failure)
    {
        std::rethrow_exception(failure);
        // Never reached, but without it the function would not be a coroutine and the exception
        // would escape from the call itself.
        co_return;
    }

    GeneralPaymentRepository m_repository;
};

// One form over the factory repository of a signed-in client of the local service; the settings
// are the test's to set before `make`.
struct GeneralFormWorld
{
    // Members are destroyed in reverse order, so the controller goes first, then the gateway, and
    // the service and client they work on last.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<GeneralPaymentRoutesState> routes;
    std::shared_ptr<FileRoutesState> files;
    std::shared_ptr<RecordingGateway> gateway;
    // These two settings are read in make; changing them afterwards has no effect on a controller
    // that already exists.
    DesktopGeneralPaymentControllerOptions options;
    bool filterReserveByLabel = true;
    std::unique_ptr<DesktopGeneralPaymentController> controller;

    explicit GeneralFormWorld(GeneralPaymentRoutesSeed seed = formSeed())
    {
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
        files = installFileRoutes(fixture.service);
        fixture.signIn();
        gateway = std::make_shared<RecordingGateway>(*fixture.client);
    }

    // Builds the form from the current settings. A second call would destroy the first controller
    // and leave earlier references to it dangling.
    DesktopGeneralPaymentController &make()
    {
        // The delegate is handed over as a raw pointer and the world keeps none of its own; tests
        // reach it through delegate().
        controller = std::make_unique<DesktopGeneralPaymentController>(
            new GeneralPaymentController(gateway, filterReserveByLabel), options);
        return *controller;
    }

    std::size_t reads(const char *path) const { return fixture.service.requests("GET", path).size(); }
    // Reads over all five sources, failed ones included, so it shows whether a load ran
    // completely, partly or not at all.
    std::size_t optionReads() const
    {
        return reads(feeTypePath) + reads(methodPath) + reads(invoiceTypePath) + reads(taxRatePath) +
               reads(supplierOptionsPath);
    }
};

// Keeps order and repeats, so comparing the result also checks the order of the options.
QStringList valuesOf(const QList<DesktopPaymentOption> &options)
{
    QStringList values;
    for (const DesktopPaymentOption &option : options) {
        values.append(option.value);
    }
    return values;
}

// Without a label the value serves as one, which is also how the form shows a stored code whose
// list has not been loaded.
DesktopPaymentOption option(const QString &value, const QString &label = {})
{
    return {value, label.isEmpty() ? value : label, std::nullopt};
}

// An empty id leaves the field unset, while an id of blanks is kept as given; the save tests need
// both forms.
DesktopPaymentAttachment attachment(DesktopPaymentAttachmentStatus status, const QString &ossId)
{
    DesktopPaymentAttachment file;
    file.name = QStringLiteral("a.pdf");
    file.localPath = QStringLiteral("/tmp/a.pdf");
    file.status = status;
    if (!ossId.isEmpty()) {
        file.ossId = ossId;
    }
    return file;
}

// A draft that can be saved as it is. Without an id it describes a new payment, with one a stored
// payment to update.
DesktopGeneralPaymentDraft draftOf(std::optional<QString> paymentId = std::nullopt)
{
    DesktopGeneralPaymentDraft draft;
    draft.body.paymentId = std::move(paymentId);
    draft.body.feeType = QStringLiteral("office");
    draft.body.paymentAmount = QStringLiteral("88.50");
    draft.body.paymentMethod = QStringLiteral("bank_transfer");
    draft.body.payeeName = QStringLiteral("张三");
    draft.body.invoiceStatus = QStringLiteral("unissued");
    return draft;
}

} // namespace

// Qt has to know these types before a data table can carry them as columns, so they are declared
// at global scope ahead of the tests.
Q_DECLARE_METATYPE(QList<DesktopPaymentAttachment>)
Q_DECLARE_METATYPE(std::optional<DesktopPaymentOption>)

class TestGeneralPaymentFormController final : public QObject
{
    Q_OBJECT

private slots:
    void optionLists_data();
    void optionLists();
    void optionsLoadAgainOnlyWhenForcedOrEmpty();
    void optionFailureKeepsTheListsUntilARetry_data();
    void optionFailureKeepsTheListsUntilARetry();
    void secondLoadWhileOneRunsReturnsAtOnce();
    void requiresAttachments_data();
    void requiresAttachments();
    void paymentMethodPolicy_data();
    void paymentMethodPolicy();
    void buildDraft_data();
    void buildDraft();
    void validationNamesTheFirstFailingField_data();
    void validationNamesTheFirstFailingField();
    void saveOutcomes_data();
    void saveOutcomes();
    void resubmitRefusalsAreStateErrors_data();
    void resubmitRefusalsAreStateErrors();
    void secondSubmitWhileOneRunsIsRefused();
    void updateRefusesWhileSavingAndWhenClosed();
    void pendingFilesUploadBeforeTheSave();
    void editLoadMirrorsTheStoredRecord();
    void editLoadOfAnotherRecordIsRefused();
    void disposedFormHearsNoLateReplies();
};

void TestGeneralPaymentFormController::optionLists_data()
{
    QTest::addColumn<bool>("filterReserveByLabel");
    QTest::addColumn<QStringList>("feeTypes");
    QTest::addColumn<QStringList>("methods");
    // The reserve loan and petty cash options go because of their labels, and the remaining ones
    // stay in the order the service sent.
    QTest::newRow("factory: reserve fund labels dropped, order kept")
        << true << QStringList{"office", "travel"} << QStringList{"bank_transfer", "credit"};
    QTest::newRow("av: every option kept") << false << QStringList{"office", "reserve_loan", "travel"}
                                           << QStringList{"bank_transfer", "petty", "credit"};
}

void TestGeneralPaymentFormController::optionLists()
{
    QFETCH(bool, filterReserveByLabel);
    GeneralFormWorld world;
    // Has to be set before make, which passes it on to the delegate.
    world.filterReserveByLabel = filterReserveByLabel;
    DesktopGeneralPaymentController &form = world.make();
    // Awaited to the end, so all lists are in place for the checks below.
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QTEST(valuesOf(form.costTypes()), "feeTypes");
    QTEST(valuesOf(form.paymentMethods()), "methods");
    // Only fee types and methods are filtered.
    QCOMPARE(valuesOf(form.invoiceTypes()), (QStringList{"normal", "reserve_note"}));
    QCOMPARE(valuesOf(form.taxRates()), (QStringList{"6", "13"}));
    QCOMPARE(form.suppliers().size(), 1);
    // The service calls this field partnerName; the form offers it as the supplier's name.
    QCOMPARE(form.suppliers().at(0).supplierName, QStringLiteral("上海宏建建材"));
    QVERIFY(!form.isLoadingOptions());
    QVERIFY(!form.optionsError());
    // A single load asks each source once, with no repeat for the lists that were filtered.
    for (const char *path : {feeTypePath, methodPath, invoiceTypePath, taxRatePath, supplierOptionsPath}) {
        QCOMPARE(world.reads(path), std::size_t(1));
    }
}

void TestGeneralPaymentFormController::optionsLoadAgainOnlyWhenForcedOrEmpty()
{
    GeneralPaymentRoutesSeed seed = formSeed();
    // With no fee types stored, the load succeeds but leaves that list empty, and this is what
    // makes a later load run again.
    seed.dictionaries.erase("erp_admin_fee_type");
    GeneralFormWorld world(std::move(seed));
    DesktopGeneralPaymentController &form = world.make();
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QVERIFY(form.costTypes().isEmpty());
    QCOMPARE(world.optionReads(), std::size_t(5));

    // An empty fee type list loads again.
    world.routes->change([](GeneralPaymentRoutesSeed &stored) {
        stored.dictionaries["erp_admin_fee_type"] = dictRows({{"office", "办公费"}});
    });
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QCOMPARE(valuesOf(form.costTypes()), QStringList{"office"});
    // All five sources were read again, not just the empty one, which takes the count from 5 to
    // 10.
    QCOMPARE(world.optionReads(), std::size_t(10));

    // Fee types are present now, so an ordinary load finds nothing to do, and the forced one after
    // it reads all five again.
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    QCOMPARE(world.optionReads(), std::size_t(10));
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    QCOMPARE(world.optionReads(), std::size_t(15));
}

void TestGeneralPaymentFormController::optionFailureKeepsTheListsUntilARetry_data()
{
    QTest::addColumn<QString>("failingPath");
    // The failing read comes first, fourth or last, so lists could already have arrived before the
    // failure or still arrive after it. In each case the old lists must stay together.
    QTest::newRow("fee types") << QString::fromLatin1(feeTypePath);
    QTest::newRow("tax rates, read fourth") << QString::fromLatin1(taxRatePath);
    QTest::newRow("suppliers, read last") << QString::fromLatin1(supplierOptionsPath);
}

void TestGeneralPaymentFormController::optionFailureKeepsTheListsUntilARetry()
{
    QFETCH(QString, failingPath);
    GeneralFormWorld world;
    DesktopGeneralPaymentController &form = world.make();
    QVERIFY(awaitOutcome(form.loadOptions()).done);
    // The fee types before the failure; the failed reload must leave exactly these.
    const QStringList loadedFees = valuesOf(form.costTypes());

    // The stored data changes before the reload, so a list that was replaced despite the failure
    // would show up as rent, as 3 or as an empty supplier list.
    world.routes->change([](GeneralPaymentRoutesSeed &stored) {
        stored.dictionaries["erp_admin_fee_type"] = dictRows({{"rent", "房租"}});
        stored.dictionaries["erp_tax_rate"] = dictRows({{"3", "3%"}});
        stored.suppliers.clear();
    });
    // Hits one read; the retry at the end gets an ordinary reply.
    world.fixture.service.fault("GET", failingPath.toStdString(), Fault::envelopeCode(500, "字典服务不可用"));
    // The load itself finishes even though a read failed. The failure has to be looked up in
    // optionsError.
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    QCOMPARE(form.optionsError(), std::optional(QStringLiteral("字典服务不可用")));
    QVERIFY(!form.isLoadingOptions());
    // Every read ran to its end, and none of them replaced its list.
    QCOMPARE(world.optionReads(), std::size_t(10));
    QCOMPARE(valuesOf(form.costTypes()), loadedFees);
    QCOMPARE(valuesOf(form.taxRates()), (QStringList{"6", "13"}));
    QCOMPARE(form.suppliers().size(), 1);

    // The page's retry forces the load although fee types are there.
    QVERIFY(awaitOutcome(form.loadOptions(true)).done);
    // A load that succeeds clears the error left by the one before.
    QVERIFY(!form.optionsError());
    QCOMPARE(valuesOf(form.costTypes()), QStringList{"rent"});
    QCOMPARE(valuesOf(form.taxRates()), QStringList{"3"});
    // An empty reply replaces the old list as well: the service has no suppliers any more, so the
    // form must not go on offering one.
    QVERIFY(form.suppliers().isEmpty());
}

void TestGeneralPaymentFormController::secondLoadWhileOneRunsReturnsAtOnce()
{
    GeneralFormWorld world;
    // Holds the first load open while the second one is tried.
    world.fixture.service.fault("GET", feeTypePath, Fault::delay(300));
    DesktopGeneralPaymentController &form = world.make();
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    // The outcome is shared with the recording coroutine, so the test can look at it while the
    // load is still running.
    auto first = std::make_shared<Outcome<void>>();
    QCoro::Task<void> running = recordOutcome(form.loadOptions(), first);
    QVERIFY(form.isLoadingOptions());
    // The time limit of 100 is shorter than the delay of 300, so this call can only be done in
    // time if it does not wait for the first load. Forcing makes no difference while one is
    // running.
    const Outcome<void> second = awaitOutcome(form.loadOptions(true), std::chrono::milliseconds(100));
    QVERIFY(second.done);
    QVERIFY(!first->done);
    QVERIFY(waitUntil([&] { return first->done; }));
    // The second call added no reads.
    QCOMPARE(world.optionReads(), std::size_t(5));
    // The two notifications belong to the first load; the refused one changed nothing and so
    // announces nothing.
    QCOMPARE(changes, 2);
    QCOMPARE(valuesOf(form.costTypes()), (QStringList{"office", "travel"}));
}

void TestGeneralPaymentFormController::requiresAttachments_data()
{
    QTest::addColumn<Setting>("setting");
    QTest::addColumn<bool>("required");
    // Without a setting attachments are optional. With one, they are optional only if it says yes;
    // a setting that cannot be read counts as a no, so the stricter rule applies.
    QTest::newRow("factory: no setting") << Setting::none << false;
    QTest::newRow("capability held") << Setting::yes << false;
    QTest::newRow("capability not held") << Setting::no << true;
    QTest::newRow("capability read fails") << Setting::failing << true;
}

void TestGeneralPaymentFormController::requiresAttachments()
{
    QFETCH(Setting, setting);
    GeneralFormWorld world;
    // Goes into the options before make, as the controller is built from them.
    world.options.attachmentOptional = settingOf(setting);
    QTEST(world.make().requiresAttachments(), "required");
}

void TestGeneralPaymentFormController::paymentMethodPolicy_data()
{
    QTest::addColumn<std::optional<DesktopPaymentOption>>("method");
    QTest::addColumn<bool>("byValue");
    QTest::addColumn<bool>("requiresSupplier");
    // Credit is the code that calls for a supplier, since the supplier is then the one being paid.
    QTest::newRow("credit") << std::optional(option("credit", "供应商赊账")) << false << true;
    QTest::newRow("bank transfer") << std::optional(option("bank_transfer", "银行转账")) << false << false;
    // The code says credit, but by default a label naming the reserve fund decides first and no
    // supplier is needed.
    QTest::newRow("reserve label wins over the code")
        << std::optional(option("credit", "备用金赊账")) << false << false;
    // The same option under the other policy: the code alone counts, so a supplier is required.
    QTest::newRow("by value the label is ignored")
        << std::optional(option("credit", "备用金赊账")) << true << true;
    // Nothing chosen yet must not ask for a supplier.
    QTest::newRow("no method") << std::optional<DesktopPaymentOption>() << false << false;
}

void TestGeneralPaymentFormController::paymentMethodPolicy()
{
    QFETCH(std::optional<DesktopPaymentOption>, method);
    QFETCH(bool, byValue);
    GeneralFormWorld world;
    // Switches between reading the label and reading the code; set before make like the other
    // options.
    world.options.methodPolicyByValue = byValue;
    QTEST(world.make().paymentMethodPolicy(method).requiresSupplier(), "requiresSupplier");
}

void TestGeneralPaymentFormController::validationNamesTheFirstFailingField_data()
{
    using Field = DesktopGeneralPaymentField;
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("message");
    // A field of -1 stands for no error at all.
    QTest::newRow("complete") << "" << -1 << "";
    // Two fields are wrong here, but just the fee type is reported, because checking ends at the
    // first failure.
    QTest::newRow("no fee type, no amount") << "feeType amount" << int(Field::feeType) << "请选择费用类型";
    QTest::newRow("zero amount") << "amount" << int(Field::amount) << "付款金额必须大于 0";
    // The payee is filled in, yet credit asks for a supplier and the payee name does not stand in
    // for one.
    QTest::newRow("credit without supplier") << "credit" << int(Field::supplier) << "请选择供应商";
    QTest::newRow("blank payee") << "payee" << int(Field::payee) << "请填写收款人";
    QTest::newRow("no invoice type") << "invoiceType" << int(Field::invoiceType) << "请选择发票类型";
    // Type and rate are both unset and the form still passes, because this invoice status needs
    // neither.
    QTest::newRow("no invoice needed, no type or rate") << "notRequired" << -1 << "";
    // The message is the attachment's own error text and not a general one.
    QTest::newRow("failed upload") << "failedUpload" << int(Field::attachments) << "上传超时";
}

void TestGeneralPaymentFormController::validationNamesTheFirstFailingField()
{
    QFETCH(QString, change);
    QFETCH(int, field);
    QFETCH(QString, message);
    GeneralFormWorld world;
    DesktopGeneralPaymentController &form = world.make();
    // The values start out complete, and each named change breaks one part, so an error can be
    // traced to that change.
    DesktopGeneralPaymentFormValues values;
    values.feeType = option(QStringLiteral("office"));
    values.amount = QStringLiteral("88.50");
    values.paymentMethod = option(QStringLiteral("bank_transfer"), QStringLiteral("银行转账"));
    values.payeeName = QStringLiteral("张三");
    values.invoiceStatus = option(QStringLiteral("issued"));
    values.invoiceType = option(QStringLiteral("normal"));
    values.taxRate = option(QStringLiteral("6"));
    QList<DesktopPaymentAttachment> attachments = {
        attachment(DesktopPaymentAttachmentStatus::success, QStringLiteral("oss-1"))};
    // Skipping empty parts turns the empty text of the complete row into no changes at all.
    const QStringList changes = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (changes.contains(QStringLiteral("feeType"))) {
        values.feeType.reset();
    }
    if (changes.contains(QStringLiteral("amount"))) {
        // Zero is a number but not a payable amount.
        values.amount = QStringLiteral("0");
    }
    if (changes.contains(QStringLiteral("credit"))) {
        values.paymentMethod = option(QStringLiteral("credit"), QStringLiteral("供应商赊账"));
    }
    if (changes.contains(QStringLiteral("payee"))) {
        // A payee of blanks counts as not filled in.
        values.payeeName = QStringLiteral("  ");
    }
    if (changes.contains(QStringLiteral("invoiceType"))) {
        values.invoiceType.reset();
    }
    if (changes.contains(QStringLiteral("notRequired"))) {
        values.invoiceStatus = option(QStringLiteral("not_required"));
        values.invoiceType.reset();
        values.taxRate.reset();
    }
    if (changes.contains(QStringLiteral("failedUpload"))) {
        attachments.front().status = DesktopPaymentAttachmentStatus::failed;
        // An upload that failed has no id, and its error text is what the user gets to see.
        attachments.front().ossId.reset();
        attachments.front().errorText = QStringLiteral("上传超时");
    }
    const FieldErrors<DesktopGeneralPaymentField> errors = form.validation(values, attachments);
    // At most one error comes back, even for the row that breaks two fields.
    QCOMPARE(errors.size(), field < 0 ? 0 : 1);
    if (field >= 0) {
        QCOMPARE(int(errors.first()->first), field);
        QCOMPARE(errors.firstMessage(), std::optional<QString>(message));
    }
}

void TestGeneralPaymentFormController::buildDraft_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("withSupplier");
    QTest::addColumn<QString>("invoiceStatus");
    QTest::addColumn<bool>("withInvoiceChoices");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("json");
    // A supplier is chosen here as well, but for a bank transfer it leaves no trace in the body:
    // neither its id nor its name is sent, and the payee is the one typed in.
    QTest::newRow("bank transfer: the form's payee, trimmed")
        << "bank_transfer" << true << "issued" << true << false
        << R"({"feeType":"office","paymentAmount":"88.50","paymentMethod":"bank_transfer","payeeName":"张三",)"
           R"("bankName":"招行","bankAccount":"6222","invoiceStatus":"issued","invoiceType":"normal",)"
           R"("taxRate":"6","remark":"三月房租"})";
    // The form still holds a typed payee and bank details, but for credit these do not count, so
    // all three are sent as empty strings.
    QTest::newRow("credit without a supplier: no payee at all")
        << "credit" << false << "issued" << true << false
        << R"({"feeType":"office","paymentAmount":"88.50","paymentMethod":"credit","payeeName":"",)"
           R"("bankName":"","bankAccount":"","invoiceStatus":"issued","invoiceType":"normal",)"
           R"("taxRate":"6","remark":"三月房租"})";
    // Payee and bank come from the supplier and replace what was typed. The supplier has no
    // account, so an empty one is sent and not the typed 6222.
    QTest::newRow("credit: the supplier is the payee, no account given")
        << "credit" << true << "issued" << true << false
        << R"({"feeType":"office","paymentAmount":"88.50","paymentMethod":"credit","supplierId":"301",)"
           R"("supplierName":"上海宏建建材","payeeName":"上海宏建建材","bankName":"工行","bankAccount":"",)"
           R"("invoiceStatus":"issued","invoiceType":"normal","taxRate":"6","remark":"三月房租"})";
    // The form holds the type normal and the rate 6, but the status wins: they are sent as
    // not_required and none.
    QTest::newRow("no invoice needed overrides the chosen type")
        << "bank_transfer" << false << "not_required" << true << false
        << R"({"feeType":"office","paymentAmount":"88.50","paymentMethod":"bank_transfer","payeeName":"张三",)"
           R"("bankName":"招行","bankAccount":"6222","invoiceStatus":"not_required",)"
           R"("invoiceType":"not_required","taxRate":"none","remark":"三月房租"})";
    // Unset choices are sent as empty strings and are not left out.
    QTest::newRow("no invoice choices: empty codes")
        << "bank_transfer" << false << "unissued" << false << false
        << R"({"feeType":"office","paymentAmount":"88.50","paymentMethod":"bank_transfer","payeeName":"张三",)"
           R"("bankName":"招行","bankAccount":"6222","invoiceStatus":"unissued","invoiceType":"",)"
           R"("taxRate":"","remark":"三月房租"})";
    // The id and both statuses come from the stored draft. The remark comes from the form and
    // replaces the stored one.
    QTest::newRow("editing keeps the stored identity and codes")
        << "bank_transfer" << false << "issued" << true << true
        << R"({"paymentId":"42","feeType":"office","paymentAmount":"88.50","paymentMethod":"bank_transfer",)"
           R"("payeeName":"张三","bankName":"招行","bankAccount":"6222","invoiceStatus":"issued",)"
           R"("invoiceType":"normal","taxRate":"6","remark":"三月房租","status":"draft","approveStatus":"back"})";
}

void TestGeneralPaymentFormController::buildDraft()
{
    QFETCH(QString, method);
    QFETCH(bool, withSupplier);
    QFETCH(QString, invoiceStatus);
    QFETCH(bool, withInvoiceChoices);
    QFETCH(bool, editing);
    QFETCH(QString, json);
    GeneralFormWorld world;
    DesktopGeneralPaymentController &form = world.make();
    DesktopGeneralPaymentFormValues values;
    values.feeType = option(QStringLiteral("office"), QStringLiteral("办公费"));
    // Amount, payee, bank, account and remark all have blanks at an edge, and the expected bodies
    // have none.
    values.amount = QStringLiteral(" 88.50 ");
    values.paymentMethod = option(method, method == QLatin1String("credit") ? QStringLiteral("供应商赊账")
                                                                            : QStringLiteral("银行转账"));
    // The supplier has a bank but no account, which is what the credit row relies on.
    if (withSupplier) {
        values.supplier = DesktopPaymentSupplier{QStringLiteral("301"), QStringLiteral("上海宏建建材"),
                                                 QStringLiteral("工行"), std::nullopt};
    }
    values.payeeName = QStringLiteral(" 张三 ");
    values.bankName = QStringLiteral(" 招行");
    values.bankAccount = QStringLiteral("6222 ");
    values.invoiceStatus = option(invoiceStatus);
    if (withInvoiceChoices) {
        values.invoiceType = option(QStringLiteral("normal"));
        values.taxRate = option(QStringLiteral("6"));
    }
    values.remark = QStringLiteral(" 三月房租 ");
    // The stored draft has a remark of its own, so the editing row shows which of the two is sent.
    if (editing) {
        DesktopGeneralPaymentDraft stored;
        stored.body.paymentId = QStringLiteral("42");
        stored.body.status = QStringLiteral("draft");
        stored.body.approveStatus = QStringLiteral("back");
        stored.body.remark = QStringLiteral("旧备注");
        values.editing = stored;
    }
    const DesktopGeneralPaymentDraft draft = form.buildDraft(values);
    // Attachment ids are not part of building the draft; they are added when it is saved.
    QVERIFY(!draft.body.attachmentUrl);
    // Parsing and dumping the expected text brings both sides into one form, so its spacing does
    // not matter. A field the form leaves out, such as the supplier id, must be absent and not
    // sent as null.
    QCOMPARE(QString::fromStdString(draft.body.toJson().dump()),
             QString::fromStdString(JsonText::parse(json.toUtf8()).dump()));
}

void TestGeneralPaymentFormController::saveOutcomes_data()
{
    QTest::addColumn<Setting>("attachmentOptional");
    QTest::addColumn<QList<DesktopPaymentAttachment>>("attachments");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("submitMessage");
    QTest::addColumn<QString>("updateMessage");
    // Counts the saves that reached the gateway. A refusal by the form gives 0, a refusal by the
    // service still gives 1.
    QTest::addColumn<int>("writes");

    using Status = DesktopPaymentAttachmentStatus;
    const QList<DesktopPaymentAttachment> none;
    const QList<DesktopPaymentAttachment> one{attachment(Status::success, QStringLiteral("f1"))};
    // Attachments are required and there are none, so submit and update both stop before the
    // gateway.
    QTest::newRow("av: attachments required")
        << Setting::no << none << QString() << false << QStringLiteral("请上传附件")
        << QStringLiteral("请上传附件") << 0;
    // One finished file does not make up for another that is still uploading.
    QTest::newRow("one still uploading")
        << Setting::none << QList{one.first(), attachment(Status::uploading, QString())} << QString() << false
        << QStringLiteral("请等待附件上传完成") << QStringLiteral("请等待附件上传完成") << 0;
    // The status says success, but an id of blanks is no id, so the file is treated as not yet
    // uploaded.
    QTest::newRow("succeeded without an id")
        << Setting::none << QList{attachment(Status::success, QStringLiteral("  "))} << QString() << false
        << QStringLiteral("请等待附件上传完成") << QStringLiteral("请等待附件上传完成") << 0;
    QTest::newRow("factory: none is fine")
        << Setting::none << none << QString() << true << QString() << QString() << 1;
    QTest::newRow("uploaded") << Setting::yes << one << QString() << true << QString() << QString() << 1;
    // The service's own message is shown to the user unchanged.
    QTest::newRow("service refuses") << Setting::none << one << QStringLiteral("预算不足") << false
                                     << QStringLiteral("预算不足") << QStringLiteral("预算不足") << 1;
    // The marker stands for an exception without text. Submit then falls back to a general
    // message, while update passes the empty one on.
    QTest::newRow("failure without a message") << Setting::none << one << QStringLiteral("<empty>") << false
                                               << QStringLiteral("提交综合付款失败") << QString() << 1;
}

void TestGeneralPaymentFormController::saveOutcomes()
{
    QFETCH(Setting, attachmentOptional);
    QFETCH(QList<DesktopPaymentAttachment>, attachments);
    QFETCH(QString, failure);
    QFETCH(int, writes);
    // Each row runs once as a new payment and once as an update, each time in a fresh world so
    // that logs and stored payments do not mix.
    for (const bool updating : {false, true}) {
        GeneralFormWorld world;
        world.options.attachmentOptional = settingOf(attachmentOptional);
        if (failure == QLatin1String("<empty>")) {
            // Set on the gateway and not on the service, so that the controller receives an
            // exception whose message is really empty.
            world.gateway->saveFailure = std::make_exception_ptr(ApiException(QString()));
        } else if (!failure.isEmpty()) {
            // Updates are sent with PUT and new payments with POST to the same path, so the fault
            // has to match the kind of save under test.
            world.fixture.service.fault(updating ? "PUT" : "POST", "/erp/admin/payment",
                                        Fault::envelopeCode(500, failure.toStdString()));
        }
        DesktopGeneralPaymentController &form = world.make();
        const DesktopGeneralPaymentDraft draft =
            draftOf(updating ? std::optional(QStringLiteral("42")) : std::nullopt);
        const Outcome<DesktopPaymentSubmitResult> outcome =
            awaitOutcome(updating ? form.update(draft, attachments) : form.submit(draft, attachments));
        QVERIFY(outcome.done);
        // Refusals and failed saves arrive as a result with success false, not as an exception, so
        // there is a value to read in all rows.
        QTEST(outcome.value->success, "success");
        if (updating) {
            QTEST(outcome.value->message, "updateMessage");
        } else {
            QTEST(outcome.value->message, "submitMessage");
        }
        const int saves = static_cast<int>(world.gateway->log.count(updating ? "update" : "submit"));
        QCOMPARE(saves, writes);
        if (outcome.value->success) {
            const std::vector<OrderedJson> sent =
                updating ? world.routes->updated() : world.routes->created();
            QCOMPARE(sent.size(), std::size_t(1));
            // Without attachments the field is left out of the body; otherwise it holds the id of
            // the one file.
            QCOMPARE(sent.front().contains("attachmentUrl"), !attachments.isEmpty());
            if (!attachments.isEmpty()) {
                QCOMPARE(sent.front().at("attachmentUrl"), OrderedJson("f1"));
            }
        }
    }
}

void TestGeneralPaymentFormController::resubmitRefusalsAreStateErrors_data()
{
    QTest::addColumn<QList<DesktopPaymentAttachment>>("attachments");
    QTest::addColumn<QString>("message");
    QTest::newRow("none") << QList<DesktopPaymentAttachment>{} << QStringLiteral("请上传附件");
    QTest::newRow("pending") << QList{attachment(DesktopPaymentAttachmentStatus::pending, QString())}
                             << QStringLiteral("请等待附件上传完成");
}

void TestGeneralPaymentFormController::resubmitRefusalsAreStateErrors()
{
    // Neither list can be sent: one has no file at all, the other a file that is still waiting for
    // its upload.
    QFETCH(QList<DesktopPaymentAttachment>, attachments);
    GeneralFormWorld world;
    world.options.attachmentOptional = settingOf(Setting::no);
    DesktopGeneralPaymentController &form = world.make();
    // Unlike update, which returns a result, this call reports a refusal by failing with a
    // StateError, so its callers have to catch it.
    const Outcome<void> outcome =
        awaitOutcome(form.updateForResubmit(draftOf(QStringLiteral("42")), attachments));
    QVERIFY(outcome.done);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const StateError &error) {
        QTEST(error.message(), "message");
    } catch (...) {
        QFAIL("not a state error");
    }
    // The refusal came before anything was sent to the service.
    QVERIFY(world.routes->updated().empty());
}

void TestGeneralPaymentFormController::secondSubmitWhileOneRunsIsRefused()
{
    GeneralFormWorld world;
    // Keeps the first save open while the two further attempts are made.
    world.fixture.service.fault("POST", "/erp/admin/payment", Fault::delay(300));
    DesktopGeneralPaymentController &form = world.make();
    auto first = std::make_shared<Outcome<DesktopPaymentSubmitResult>>();
    QCoro::Task<void> running = recordOutcome(form.submit(draftOf(), {}), first);
    QVERIFY(form.isSubmitting());

    // A second save is turned down at once with false, and it does not wait for the first or queue
    // behind it.
    const Outcome<bool> second = awaitOutcome(form.delegate().submit(draftOf().body, {}, {}));
    QCOMPARE(second.value, std::optional(false));
    // The same refusal seen through the form, where it becomes a result without success.
    const Outcome<DesktopPaymentSubmitResult> desktopSecond = awaitOutcome(form.submit(draftOf(), {}));
    QCOMPARE(desktopSecond.value->success, false);

    QVERIFY(waitUntil([&] { return first->done; }));
    QCOMPARE(first->value->success, true);
    // Three attempts, one stored payment.
    QCOMPARE(world.routes->created().size(), std::size_t(1));
    // The state is that of the first save; the refused attempts must not leave their mark on it.
    QVERIFY(std::holds_alternative<FormSubmitSucceeded>(form.delegate().formSubmitState()));
}

void TestGeneralPaymentFormController::updateRefusesWhileSavingAndWhenClosed()
{
    GeneralFormWorld world;
    // Keeps the first update open for the overlapping call and for closing the form.
    world.fixture.service.fault("PUT", "/erp/admin/payment", Fault::delay(300));
    DesktopGeneralPaymentController &form = world.make();
    GeneralPaymentController &delegate = form.delegate();
    auto first = std::make_shared<Outcome<void>>();
    QCoro::Task<void> running =
        recordOutcome(delegate.update(draftOf(QStringLiteral("42")).body, {}, {}), first);
    // While a save is running, update fails with an error where submit would return false.
    const Outcome<void> second = awaitOutcome(delegate.update(draftOf(QStringLiteral("42")).body, {}, {}));
    QCOMPARE(failureMessage(second.error), QStringLiteral("正在保存"));

    // Closing the form during the save lets the running save end quietly.
    form.dispose();
    QVERIFY(waitUntil([&] { return first->done; }));
    // Once the form is disposed, both ways of saving are refused: update with an error, submit
    // with false.
    const Outcome<void> closed = awaitOutcome(delegate.update(draftOf(QStringLiteral("42")).body, {}, {}));
    QCOMPARE(failureMessage(closed.error), QStringLiteral("表单已关闭"));
    const Outcome<bool> refused = awaitOutcome(delegate.submit(draftOf().body, {}, {}));
    QCOMPARE(refused.value, std::optional(false));
    // The one stored update is the first: it was already on its way when the form closed, and
    // disposing did not take it back.
    QCOMPARE(world.routes->updated().size(), std::size_t(1));
    QVERIFY(world.routes->created().empty());
}

void TestGeneralPaymentFormController::pendingFilesUploadBeforeTheSave()
{
    GeneralFormWorld world;
    QTemporaryDir dir;
    // A real file is needed, because the gateway hands the path to the real repository for the
    // upload.
    QFile file(dir.filePath(QStringLiteral("receipt.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4 receipt");
    // Closing writes out what is still buffered, so the upload finds the complete content.
    file.close();
    DesktopGeneralPaymentController &form = world.make();
    GeneralPaymentController &delegate = form.delegate();
    QList<FormSubmitPhase> phases;
    // Collects the phase at each change while a save runs; notifications in other states are
    // passed over.
    QObject::connect(&delegate, &ChangeNotifier::changed, [&] {
        if (const auto *running = std::get_if<FormSubmitRunning>(&delegate.formSubmitState())) {
            phases.append(running->phase);
        }
    });
    DesktopPaymentAttachment waiting;
    // The blanks around the path must be trimmed before the file is opened, or it would not be
    // found.
    waiting.localPath = QStringLiteral(" ") + file.fileName() + QStringLiteral(" ");
    waiting.name = QStringLiteral("发票.pdf");
    // The first entry already has an id and must not be uploaded again. The second has just a path
    // and still needs its upload.
    const QList<UploadResult> entries{
        attachment(DesktopPaymentAttachmentStatus::success, QStringLiteral(" f1 ")).upload(),
        waiting.upload()};
    QList<int> reported;
    // Records the size of the list handed over, which shows that the whole list is passed and not
    // just the file that changed.
    const AttachmentsChanged onChanged = [&reported](const QList<UploadResult> &changed) {
        reported.append(static_cast<int>(changed.size()));
    };
    const Outcome<bool> created = awaitOutcome(delegate.submit(draftOf().body, entries, onChanged));
    QCOMPARE(created.value, std::optional(true));
    // One upload for the waiting file, and the save comes after it because the body needs the new
    // id.
    QCOMPARE(world.gateway->log, (QStringList{"upload:发票.pdf", "submit"}));
    // One call, after the one upload, with both entries.
    QCOMPARE(reported, QList<int>{2});
    // The save starts, switches to uploading for the waiting file and returns to saving to send
    // the body.
    QCOMPARE(phases, (QList<FormSubmitPhase>{FormSubmitPhase::saving, FormSubmitPhase::uploading,
                                             FormSubmitPhase::saving}));
    const std::string uploadedId = world.routes->created().front().at("attachmentUrl").get<std::string>();
    // The ids are trimmed and joined with a comma in the order of the entries. The text "f1," has
    // 3 characters, so a longer one proves that a second id follows.
    QVERIFY(uploadedId.starts_with("f1,") && uploadedId.size() > 3);

    // A failed upload ends the save before anything is sent.
    world.fixture.service.fault("POST", "/resource/oss/upload", Fault::envelopeCode(500, "文件过大"));
    // The local file is used again under its old path, now as the sole entry, and its upload
    // fails.
    const Outcome<bool> refused =
        awaitOutcome(delegate.submit(draftOf().body, {waiting.upload()}, onChanged));
    QCOMPARE(refused.value, std::optional(false));
    QCOMPARE(delegate.errorMessage(), std::optional(QStringLiteral("文件过大")));
    // Still the one payment from the first submit; nothing was stored without its attachment.
    QCOMPARE(world.routes->created().size(), std::size_t(1));
}

void TestGeneralPaymentFormController::editLoadMirrorsTheStoredRecord()
{
    GeneralFormWorld world;
    DesktopGeneralPaymentController &form = world.make();
    int changes = 0;
    // Counted on the form and not on the delegate, since the page listens to the form.
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    const Outcome<DesktopGeneralPaymentEditData> outcome =
        awaitOutcome(form.loadForEdit(QStringLiteral("42")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const DesktopGeneralPaymentEditData &data = *outcome.value;
    // A record without attachments still asks for the attachments of no ids.
    QCOMPARE(world.gateway->log, (QStringList{"loadForEdit:42", "loadAttachments:"}));
    QCOMPARE(changes, 2);
    QCOMPARE(data.draft.body.paymentId, std::optional(QStringLiteral("42")));
    QCOMPARE(data.draft.body.approveStatus, std::optional(QStringLiteral("back")));
    // Before the lists load, each stored code shows as an option of its own; the statuses are fixed.
    const DesktopGeneralPaymentFormValues values = form.editValues(data);
    // The draft is kept whole, which is how a later save can send fields the form does not show,
    // such as the approval status.
    QCOMPARE(values.editing->body, data.draft.body);
    QCOMPARE(values.feeType, option(QStringLiteral("office")));
    QCOMPARE(values.paymentMethod, option(QStringLiteral("credit")));
    // Invoice statuses have labels of their own in the form, so this one shows its text without
    // any list from the service.
    QCOMPARE(values.invoiceStatus, option(QStringLiteral("issued"), QStringLiteral("已开")));
    QCOMPARE(values.invoiceType, option(QStringLiteral("normal")));
    QCOMPARE(values.taxRate, option(QStringLiteral("6")));
    QCOMPARE(values.amount, QStringLiteral("1200.5"));
    QVERIFY(values.supplier);
    // The stored id had blanks around it; trimmed, it can match the supplier's id once the list is
    // loaded.
    QCOMPARE(values.supplier->supplierId, QStringLiteral("301"));
    // The stored payment has no supplier name and the supplier list has not been read, so the name
    // stays empty.
    QCOMPARE(values.supplier->supplierName, QString());
    QCOMPARE(values.supplier->bankName, std::optional(QStringLiteral("工行")));
    // The stored null becomes an empty string that is present, not an unset field.
    QCOMPARE(values.supplier->bankAccount, std::optional(QString()));
    QCOMPARE(values.payeeName, QStringLiteral("上海宏建建材"));
    QCOMPARE(values.remark, QStringLiteral("三月"));
    QVERIFY(data.attachments.isEmpty());
}

void TestGeneralPaymentFormController::editLoadOfAnotherRecordIsRefused()
{
    GeneralPaymentRoutesSeed seed = formSeed();
    // The prepared reply takes the place of payment 42's details and answers with the id 43.
    // Filling the form from it would let an edit of one payment overwrite another.
    seed.replies["GET /erp/admin/payment/42"] =
        ServiceBody::parse(R"({"code":200,"data":{"paymentId":"43","feeType":"office"}})");
    GeneralFormWorld world(std::move(seed));
    DesktopGeneralPaymentController &form = world.make();
    const Outcome<DesktopGeneralPaymentEditData> outcome =
        awaitOutcome(form.loadForEdit(QStringLiteral("42")));
    QVERIFY(outcome.done);
    QCOMPARE(failureMessage(outcome.error), QStringLiteral("综合付款详情与当前业务单据不一致"));
    // The mismatch is found before the attachments are asked for, so no second call follows.
    QCOMPARE(world.gateway->log, QStringList{"loadForEdit:42"});
}

void TestGeneralPaymentFormController::disposedFormHearsNoLateReplies()
{
    GeneralFormWorld world;
    // Delays the last of the five replies, so the load is still open when the form is disposed.
    world.fixture.service.fault("GET", supplierOptionsPath, Fault::delay(200));
    DesktopGeneralPaymentController &form = world.make();
    GeneralPaymentController &delegate = form.delegate();
    int changes = 0;
    QObject::connect(&form, &ChangeNotifier::changed, [&changes] { ++changes; });
    // Both objects feed the same counter, so a late notification from either one would be noticed.
    QObject::connect(&delegate, &ChangeNotifier::changed, [&changes] { ++changes; });
    auto load = std::make_shared<Outcome<void>>();
    QCoro::Task<void> running = recordOutcome(form.loadOptions(), load);
    // Taken after the load has begun, because starting it already notifies.
    const int before = changes;
    form.dispose();
    // Disposing the form disposes its delegate too, so no separate call is needed.
    QVERIFY(delegate.isDisposed());
    // The load has to run out first; otherwise the checks below would pass merely because the late
    // reply had not come yet.
    QVERIFY(waitUntil([&] { return load->done; }));
    QCOMPARE(changes, before);
    // The replies arrived but were not stored in the disposed delegate.
    QVERIFY(delegate.feeTypeOptions().isEmpty());
    // A disposed delegate answers a submit with false and sends nothing.
    const Outcome<bool> refused = awaitOutcome(delegate.submit(draftOf().body, {}, {}));
    QCOMPARE(refused.value, std::optional(false));
}

APP_TEST_GUILESS_MAIN(TestGeneralPaymentFormController)
#include "test_general_payment_form_controller.moc"
