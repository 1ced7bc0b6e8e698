/*
 * Checks how the av general payment repository loads its options, loads a payment for editing and
 * saves, against scripted answers instead of a service. Each test starts with a new world holding
 * suppliers, dictionaries, an attachment and one stored record. The save tests first load the
 * options, because choices are checked against what was loaded, and edits also load the stored
 * record. Table rows describe their case as "name=value" changes, applied to the payment or read
 * by the test as switches. A row names the message expected, or leaves it empty when the call
 * should succeed.
 */
#include "core/errors.h"
#include "features/payments/av_general_payment_form_repository.h"

#include "av_payment_form_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// Includes the method, unlike the two paths below, so it is used as a script key as it stands
// while the others get "GET " or a method argument.
const QString recordPath = QStringLiteral("GET /av/admin/payment/21");
const QString savePath = QStringLiteral("/av/admin/payment/save");
const QString supplierPath = QStringLiteral("/av/selector/supplier/options");
// Stands in the `sent` column for a key that the posted body must not carry.
constexpr const char *absent = AvFieldChanges::absent;

// Supplier 399 is deliberately not among the scripted options, which offer 301 and 302, so edits
// begin with a supplier that can no longer be picked. The amount is text here, but is sent as a
// number.
Json storedRecord()
{
    return Json::parse(
        R"({"paymentId":21,"feeType":"office","paymentAmount":"300.00","paymentMethod":"credit",
        "supplierId":399,"supplierName":"旧供应商","payeeName":"旧供应商收款","bankName":"建行",
        "bankAccount":"6217","invoiceStatus":"issued","invoiceType":"vat_special","taxRate":"13",
        "attachmentUrl":"501","remark":"原备注","status":"draft","approveStatus":"back",
        "createTime":"2024-02-28 10:01:00"})");
}

void scriptOptions(ScriptedAvFormRequester &requester)
{
    // Supplier 302 has no bank fields, which tests what a save sends for such a supplier.
    requester.answer(QStringLiteral("GET ") + supplierPath, Json::parse(R"({"code":200,"rows":[
        {"partnerId":301,"partnerName":"上海宏建建材","bankName":"工行","bankAccount":"6222"},
        {"partnerId":302,"partnerName":"无账户供应商"}]})"));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_admin_fee_type"),
                     avDictRows({"office", "travel"}));
    // Contains "reserve_fund" so that a test can see it being filtered out; without it the filter
    // would have nothing to remove.
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_payment_method"),
                     avDictRows({"bank_transfer", "reserve_fund", "credit"}));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_invoice_type"),
                     avDictRows({"vat_special", "not_required"}));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_tax_rate"), avDictRows({"13", "none"}));
    // Just attachment 501 is scripted, the one the stored record names; an edit that switches to
    // 777 relies on that.
    requester.answer(QStringLiteral("GET /resource/oss/listByIds/501"),
                     avData(Json::parse(R"([{"ossId":501,"fileName":"合同.pdf"}])")));
}

// A payment that saves as it is, so a row's single change decides the outcome. The blanks around
// payee, bank and remark, and the third decimal of 12.346, are there to show trimming and rounding
// to 12.35.
ErpGeneralPaymentBo validPayment()
{
    ErpGeneralPaymentBo payment;
    payment.feeType = QStringLiteral("office");
    payment.paymentAmount = QStringLiteral("12.346");
    payment.paymentMethod = QStringLiteral("bank_transfer");
    payment.payeeName = QStringLiteral(" 张三 ");
    payment.bankName = QStringLiteral(" 工行 ");
    payment.bankAccount = QStringLiteral("6222 0001");
    payment.invoiceStatus = QStringLiteral("issued");
    payment.invoiceType = QStringLiteral("vat_special");
    payment.taxRate = QStringLiteral("13");
    payment.attachmentUrl = QStringLiteral("501,502");
    payment.remark = QStringLiteral(" 办公用品 ");
    return payment;
}

// The payment's fields a table row may change.
struct Changes : AvFieldChanges
{
    using AvFieldChanges::applyTo;
    using AvFieldChanges::AvFieldChanges;

    void applyTo(ErpGeneralPaymentBo &payment) const
    {
        using Bo = ErpGeneralPaymentBo;
        // The first list has the fields that a row may also make absent, such as `remark`. Names
        // like "right", "load", "unloaded" and "attachmentOptional" are in neither list, as they
        // steer the test and are not payment fields. A new column needs an entry here before rows
        // can change it in a payment.
        AvFieldChanges::applyTo<Bo>(payment,
                                    {{QStringLiteral("paymentId"), &Bo::paymentId},
                                     {QStringLiteral("supplierId"), &Bo::supplierId},
                                     {QStringLiteral("attachmentUrl"), &Bo::attachmentUrl},
                                     {QStringLiteral("remark"), &Bo::remark}},
                                    {{QStringLiteral("feeType"), &Bo::feeType},
                                     {QStringLiteral("paymentAmount"), &Bo::paymentAmount},
                                     {QStringLiteral("paymentMethod"), &Bo::paymentMethod},
                                     {QStringLiteral("payeeName"), &Bo::payeeName},
                                     {QStringLiteral("bankName"), &Bo::bankName},
                                     {QStringLiteral("bankAccount"), &Bo::bankAccount},
                                     {QStringLiteral("invoiceStatus"), &Bo::invoiceStatus},
                                     {QStringLiteral("invoiceType"), &Bo::invoiceType},
                                     {QStringLiteral("taxRate"), &Bo::taxRate}});
    }
};

} // namespace

// Qt Test pairs each slot with the `_data` slot of the same name and runs it once per row, with
// `init` before and `cleanup` after each of those runs.
class TestAvGeneralPaymentFormRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dictionaryWhitelist();
    void suppliersReadEveryPage();
    void editLoad_data();
    void editLoad();
    void newSaveSteps_data();
    void newSaveSteps();
    void newPayloadOrder();
    void payloadRules_data();
    void payloadRules();
    void editSaveSteps_data();
    void editSaveSteps();
    void editPayloadKeepsStoredSupplier();

private:
    std::unique_ptr<AvGeneralPaymentFormRepository> loadedRepository(bool editing, const Changes &settings);

    std::unique_ptr<AvPaymentFormWorld> m_world;
};

void TestAvGeneralPaymentFormRepository::init()
{
    // A new world per run, since tests replace scripted answers and count calls; leftovers from
    // one row would change the next.
    m_world = std::make_unique<AvPaymentFormWorld>();
    scriptOptions(*m_world->requester);
    m_world->requester->answer(recordPath, avData(storedRecord()));
}

void TestAvGeneralPaymentFormRepository::cleanup()
{
    // The tests keep their repositories in local variables, so those are gone before the world
    // whose transport they were built on.
    m_world.reset();
}

// Gives a repository with its options read, ready to save. `editing` selects the transport for a
// new or an existing payment, and the attachment setting comes from the row.
std::unique_ptr<AvGeneralPaymentFormRepository>
TestAvGeneralPaymentFormRepository::loadedRepository(bool editing, const Changes &settings)
{
    auto repository = std::make_unique<AvGeneralPaymentFormRepository>(
        m_world->transport(editing), settings.setting(QStringLiteral("attachmentOptional")));
    // Load results are not checked here, so a broken script shows up later as an unexpected
    // message from the save.
    awaitOutcome(repository->loadSupplierOptions());
    for (const char *type :
         {"erp_admin_fee_type", "erp_payment_method", "erp_invoice_type", "erp_tax_rate"}) {
        // Skips the one dictionary a row names under "unloaded". A row without that name matches
        // none of the four types, so all of them are read.
        if (settings.value(QStringLiteral("unloaded")) != QLatin1String(type)) {
            awaitOutcome(repository->loadDict(QString::fromLatin1(type)));
        }
    }
    return repository;
}

void TestAvGeneralPaymentFormRepository::dictionaryWhitelist()
{
    AvGeneralPaymentFormRepository repository(m_world->transport(false), {});
    const auto methods = awaitOutcome(repository.loadDict(QStringLiteral("erp_payment_method")));
    QVERIFY2(!methods.error, qPrintable(failureMessage(methods.error)));
    QStringList values;
    for (const DictOptionVo &option : *methods.value) {
        values.append(option.value);
    }
    // The reserve fund is not offered in the av domain.
    QCOMPARE(values, (QStringList{QStringLiteral("bank_transfer"), QStringLiteral("credit")}));
    // A type outside the form's own dictionaries is refused before a request goes out: the count
    // stays at the 1 call made for the payment methods.
    const auto stages = awaitOutcome(repository.loadDict(QStringLiteral("erp_project_payment_stage")));
    QCOMPARE(failureMessage(stages.error), QStringLiteral("未登记的综合付款字典"));
    QCOMPARE(m_world->requester->calls.size(), 1);
    // The upload is refused in the same way, with no request, because attachments have their own
    // shared entry point.
    const auto upload =
        awaitOutcome(repository.uploadAttachment(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf")));
    QCOMPARE(failureMessage(upload.error), QStringLiteral("请通过共享附件上传入口操作"));
    QCOMPARE(m_world->requester->calls.size(), 1);
}

void TestAvGeneralPaymentFormRepository::suppliersReadEveryPage()
{
    auto &requester = *m_world->requester;
    // Answers to one key queue up, so the two suppliers from `init` must go first or they would be
    // served as the first page.
    requester.replies.remove(QStringLiteral("GET ") + supplierPath);
    requester.answer(QStringLiteral("GET ") + supplierPath, avSupplierRows(1, 200));
    requester.answer(QStringLiteral("GET ") + supplierPath, avSupplierRows(201, 3));
    AvGeneralPaymentFormRepository repository(m_world->transport(false), [] { return true; });
    const auto suppliers = awaitOutcome(repository.loadSupplierOptions());
    QVERIFY2(!suppliers.error, qPrintable(failureMessage(suppliers.error)));
    // A page of 200 rows leads to a second read, whose 3 rows end the list: 203 options from two
    // requests.
    QCOMPARE(suppliers.value->size(), 203);
    QCOMPARE(requester.callsOf(QStringLiteral("GET"), supplierPath).size(), 2);

    // A row with an id but no name fails the entire load instead of being dropped. Missing bank
    // data is no such fault, as supplier 302 loads without it.
    requester.answerOnly(QStringLiteral("GET ") + supplierPath,
                         avRows(Json::parse(R"([{"partnerId":"S1"}])")));
    const auto broken = awaitOutcome(repository.loadSupplierOptions());
    QCOMPARE(failureMessage(broken.error), QStringLiteral("供应商选项不完整，请重新加载"));
}

void TestAvGeneralPaymentFormRepository::editLoad_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    // The id must be in its plain form: "021" is refused although it equals 21 as a number.
    QTest::newRow("leading zero") << "021"
                                  << ""
                                  << "付款单标识无效";
    QTest::newRow("letter") << "2l"
                            << ""
                            << "付款单标识无效";
    // The id in the answer is compared with the one asked for, so a record for 22 is not edited as
    // payment 21.
    QTest::newRow("record of another id") << "21"
                                          << "paymentId=22"
                                          << "原付款单身份不一致，请重新加载";
    // February 2024 had 29 days, so this date does not exist, yet the record loads: a general
    // payment's load does not check it.
    QTest::newRow("no date is checked") << "21"
                                        << "submitDate=2024-02-30 10:00:00"
                                        << "";
    QTest::newRow("stored record") << "21"
                                   << ""
                                   << "";
}

void TestAvGeneralPaymentFormRepository::editLoad()
{
    QFETCH(QString, id);
    QFETCH(QString, changes);
    QFETCH(QString, message);
    Json stored = storedRecord();
    // Changes the JSON record, not a payment object, so the repository meets the odd value just as
    // a service would send it.
    Changes(changes).applyTo(stored);
    m_world->requester->answerOnly(recordPath, avData(stored));
    AvGeneralPaymentFormRepository repository(m_world->transport(true), {});
    const auto loaded = awaitOutcome(repository.loadForEdit(id));
    // Rows that expect a message stop here, since a failed load has no value to look at.
    if (!message.isEmpty()) {
        QCOMPARE(failureMessage(loaded.error), message);
        return;
    }
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    // The record holds 21 and 399 as numbers; the loaded payment has them as text.
    QCOMPARE(loaded.value->paymentId, std::optional<QString>("21"));
    QCOMPARE(loaded.value->supplierId, std::optional<QString>("399"));
    QCOMPARE(loaded.value->approveStatus, std::optional<QString>("back"));
}

void TestAvGeneralPaymentFormRepository::newSaveSteps_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    // Several causes share one message, so these rows show that a save is refused but not which
    // check refused it.
    const char *amountPayee = "请填写有效付款金额和收款人";
    const char *option = "请选择有效的综合付款选项";
    QTest::newRow("create right withdrawn") << "right=off"
                                            << "当前无新增权限，请重新进入页面";
    // 0.004 becomes 0.00 at two places, so a positive input is still refused as no amount.
    QTest::newRow("amount rounds to zero") << "paymentAmount=0.004" << amountPayee;
    QTest::newRow("amount not a number") << "paymentAmount=abc" << amountPayee;
    QTest::newRow("negative amount") << "paymentAmount=-5" << amountPayee;
    // Fourteen digits before the point and two after it make 16, more than an amount may have.
    QTest::newRow("amount of 16 digits") << "paymentAmount=12345678901234.56" << amountPayee;
    QTest::newRow("blank payee") << "payeeName= " << amountPayee;
    QTest::newRow("unknown fee type") << "feeType=party" << option;
    // "office" is a valid fee type, but nothing was loaded to check it against, so it is refused
    // like an unknown one.
    QTest::newRow("fee types never loaded") << "unloaded=erp_admin_fee_type" << option;
    // The scripted dictionary does contain this method; the save refuses it because the repository
    // leaves it out of the choices.
    QTest::newRow("reserve fund") << "paymentMethod=reserve_fund" << option;
    QTest::newRow("unknown invoice status") << "invoiceStatus=partial"
                                            << "请选择发票情况";
    QTest::newRow("unknown invoice type") << "invoiceType=plain" << option;
    QTest::newRow("unknown tax rate") << "taxRate=6" << option;
    QTest::newRow("no attachments") << "attachmentUrl=<absent>"
                                    << "请上传附件";
    QTest::newRow("blank attachments") << "attachmentUrl= "
                                       << "请上传附件";
    // A setting that throws counts as not optional, so the attachment is still demanded and the
    // error itself is not shown.
    QTest::newRow("failing setting is no") << "attachmentUrl=<absent>;attachmentOptional=fail"
                                           << "请上传附件";
    // Ids are joined by bare commas. The blank in this row and the empty entry in the next both
    // make the list invalid, while "12,13" saves further down.
    QTest::newRow("blank after comma") << "attachmentUrl=12, 13"
                                       << "附件标识无效";
    QTest::newRow("two commas") << "attachmentUrl=12,,13"
                                << "附件标识无效";
    // 399 appears in the stored record but not among the options, and a new payment has no stored
    // supplier to fall back on.
    QTest::newRow("supplier not loaded") << "paymentMethod=credit;supplierId=399"
                                         << "请选择有效供应商";
    QTest::newRow("saved") << "attachmentUrl=12,13"
                           << "";
    QTest::newRow("saved without attachments when optional")
        << "attachmentUrl=<absent>;attachmentOptional=true"
        << "";
    QTest::newRow("saved without remark") << "remark=<absent>"
                                          << "";
}

void TestAvGeneralPaymentFormRepository::newSaveSteps()
{
    QFETCH(QString, changes);
    QFETCH(QString, message);
    const Changes change(changes);
    auto repository = loadedRepository(false, change);
    ErpGeneralPaymentBo payment = validPayment();
    change.applyTo(payment);
    // Withdrawn after the options were loaded, so the refusal comes from the save and not from an
    // earlier read.
    m_world->applyRight(change, false);
    m_world->verifySave(awaitOutcome(repository->submit(payment)), QStringLiteral("POST"), savePath, message);
}

void TestAvGeneralPaymentFormRepository::newPayloadOrder()
{
    auto repository = loadedRepository(false, Changes(QString()));
    ErpGeneralPaymentBo payment = validPayment();
    // Types a payee by hand along with supplier 302, to show that the supplier's name replaces it
    // in the body.
    Changes(QStringLiteral("paymentMethod=credit;supplierId=302;payeeName=手填收款人")).applyTo(payment);
    const auto saved = awaitOutcome(repository->submit(payment));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // A supplier without bank data sends empty bank fields, never the typed ones.
    QCOMPARE(dumpOf(m_world->requester->callsOf(QStringLiteral("POST"), savePath).front().body),
             QStringLiteral(
                 R"({"feeType":"office","paymentAmount":12.35,"paymentMethod":"credit",)"
                 R"("supplierId":"302","supplierName":"无账户供应商","payeeName":"无账户供应商",)"
                 R"("bankName":"","bankAccount":"","invoiceStatus":"issued","invoiceType":"vat_special",)"
                 R"("taxRate":"13","attachmentUrl":"501,502","remark":"办公用品"})"));
}

void TestAvGeneralPaymentFormRepository::payloadRules_data()
{
    // `changes` alters the valid payment, `key` names one field of the posted body and `sent` is
    // that field's JSON text, so the quotes tell a string from a number.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
    QTest::newRow("typed bank trimmed") << ""
                                        << "bankName"
                                        << R"("工行")";
    QTest::newRow("payee trimmed") << ""
                                   << "payeeName"
                                   << R"("张三")";
    // Supplier 301 is a listed one, but the method stays a bank transfer, so the supplier is left
    // out instead of being sent or refused.
    QTest::newRow("transfer has no supplier") << "supplierId=301"
                                              << "supplierId" << absent;
    // The account comes from supplier 301, "6222", and not from the typed "6222 0001".
    QTest::newRow("credit supplier's account") << "paymentMethod=credit;supplierId=301"
                                               << "bankAccount"
                                               << R"("6222")";
    // Without an invoice the chosen type is overridden, so a value left over from an earlier
    // choice does not get sent.
    QTest::newRow("no invoice type") << "invoiceStatus=not_required;invoiceType=vat_special"
                                     << "invoiceType"
                                     << R"("not_required")";
    // The tax rate follows the same rule: an empty one is sent as "none" instead of failing the
    // option check.
    QTest::newRow("no tax rate") << "invoiceStatus=not_required;taxRate="
                                 << "taxRate"
                                 << R"("none")";
    // Rounding to two places does not pad: a number is sent, so 7.5 stays 7.5 and does not become
    // 7.50.
    QTest::newRow("amount two places") << "paymentAmount=7.5"
                                       << "paymentAmount"
                                       << "7.5";
    // Trimmed to nothing, the remark counts as absent and its key is dropped, not sent as an empty
    // string.
    QTest::newRow("blank remark left out") << "remark=  "
                                           << "remark" << absent;
    QTest::newRow("no id on a new payment") << ""
                                            << "paymentId" << absent;
}

void TestAvGeneralPaymentFormRepository::payloadRules()
{
    QFETCH(QString, changes);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    const Changes change(changes);
    auto repository = loadedRepository(false, change);
    ErpGeneralPaymentBo payment = validPayment();
    change.applyTo(payment);
    const auto saved = awaitOutcome(repository->submit(payment));
    // The save has to succeed first; without a posted body there would be no field to compare.
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    QCOMPARE(m_world->postedValue(savePath, key), sent);
}

void TestAvGeneralPaymentFormRepository::editSaveSteps_data()
{
    // `changes` is what the user alters, `fresh` what has changed in the record on the service
    // between loading and saving.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("message");
    QTest::newRow("not loaded") << "load=none"
                                << ""
                                << "请先完整加载原付款单";
    // Payment 21 loads first, then the load of "022" fails. The failure must also discard the
    // earlier record, or the save would run against it.
    QTest::newRow("edit load failed") << "load=022"
                                      << ""
                                      << "请先完整加载原付款单";
    QTest::newRow("another payment id") << "paymentId=22"
                                        << ""
                                        << "请先完整加载原付款单";
    // A transfer carries no supplier, so this change would clear supplier 399 from the stored
    // payment, which an edit may not do.
    QTest::newRow("supplier credit to transfer") << "paymentMethod=bank_transfer"
                                                 << ""
                                                 << "暂不支持清空原单供应商，请保留原值后保存";
    QTest::newRow("remark emptied") << "remark=<absent>"
                                    << ""
                                    << "暂不支持清空原单备注，请保留原值后保存";
    // Refused even though the setting makes attachments optional: that allows a payment without
    // them, not clearing the ones already stored.
    QTest::newRow("attachments emptied") << "attachmentUrl=<absent>;attachmentOptional=true"
                                         << ""
                                         << "暂不支持清空原单附件，请保留原值后保存";
    // Unlisted supplier 399 is accepted while unchanged; another unlisted one, such as 398, is
    // not.
    QTest::newRow("another supplier not in the list") << "supplierId=398"
                                                      << ""
                                                      << "请选择有效供应商";
    QTest::newRow("attachment not resolved") << "attachmentUrl=777"
                                             << ""
                                             << "附件信息不完整，请重新加载原单据";
    // The amount was 300.00 when loaded and is 301 when the save reads the record again, so saving
    // would overwrite someone else's change.
    QTest::newRow("changed meanwhile") << ""
                                       << "paymentAmount=301"
                                       << "原付款单已变化，请重新加载后修改";
    QTest::newRow("edit right withdrawn") << "right=off"
                                          << ""
                                          << "当前无修改权限，请重新进入页面";
    // The fresh remark differs from the loaded one by outer blanks alone, which does not count as
    // a change.
    QTest::newRow("blanks around values ignored") << ""
                                                  << "remark= 原备注 "
                                                  << "";
    QTest::newRow("another listed supplier") << "supplierId=301"
                                             << ""
                                             << "";
}

void TestAvGeneralPaymentFormRepository::editSaveSteps()
{
    QFETCH(QString, changes);
    QFETCH(QString, fresh);
    QFETCH(QString, message);
    const Changes change(changes);
    auto repository = loadedRepository(true, change);
    // Used as it is for "load=none": the payment looks complete, but the repository has not loaded
    // it, and that is what must stop the save.
    ErpGeneralPaymentBo payment = ErpGeneralPaymentBo::fromJson(storedRecord());
    const QString load = change.value(QStringLiteral("load"));
    if (load != QStringLiteral("none")) {
        const auto loaded = awaitOutcome(repository->loadForEdit(QStringLiteral("21")));
        QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
        payment = *loaded.value;
        if (!load.isEmpty()) {
            // The second load must really fail, otherwise the row would not test what follows a
            // failed load.
            QVERIFY(awaitOutcome(repository->loadForEdit(load)).error);
        }
    }
    // Scripted after the loads above, so that `fresh` affects the record read during the save and
    // not the one being edited.
    m_world->scriptCurrentRecord(recordPath, storedRecord(), fresh);
    change.applyTo(payment);
    m_world->applyRight(change, true);
    m_world->verifySave(awaitOutcome(repository->update(payment)), QStringLiteral("PUT"), savePath, message);
}

void TestAvGeneralPaymentFormRepository::editPayloadKeepsStoredSupplier()
{
    auto repository = loadedRepository(true, Changes(QString()));
    const auto loaded = awaitOutcome(repository->loadForEdit(QStringLiteral("21")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    ErpGeneralPaymentBo payment = *loaded.value;
    // Edits to payee and bank that must not reach the service, since both belong to the stored
    // supplier while method and supplier stay the same.
    payment.payeeName = QStringLiteral("改过的收款人");
    payment.bankName = QStringLiteral("改过的开户行");
    // Forgets the calls made while loading, so the list below holds the save's own requests.
    m_world->requester->calls.clear();
    const auto saved = awaitOutcome(repository->update(payment));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // The order matters: attachments are resolved, then the current record is read and compared,
    // and the write comes last, close to the comparison.
    QCOMPARE(m_world->requester->requestLines(),
             (QStringList{QStringLiteral("GET /resource/oss/listByIds/501"), recordPath,
                          QStringLiteral("PUT ") + savePath}));
    // Supplier 399 left the list; method and supplier unchanged, so the stored supplier, payee and
    // bank are sent, then the stored states and the id.
    QCOMPARE(dumpOf(m_world->requester->calls.last().body),
             QStringLiteral(
                 R"({"feeType":"office","paymentAmount":300.0,"paymentMethod":"credit",)"
                 R"("supplierId":"399","supplierName":"旧供应商","payeeName":"旧供应商收款",)"
                 R"("bankName":"建行","bankAccount":"6217","invoiceStatus":"issued",)"
                 R"("invoiceType":"vat_special","taxRate":"13","attachmentUrl":"501","remark":"原备注",)"
                 R"("status":"draft","approveStatus":"back","paymentId":"21"})"));
}

// The class declares Q_OBJECT in a .cpp file, so its generated moc code has to be included here,
// after the class definition.
APP_TEST_GUILESS_MAIN(TestAvGeneralPaymentFormRepository)
#include "test_av_general_payment_form_repository.moc"
