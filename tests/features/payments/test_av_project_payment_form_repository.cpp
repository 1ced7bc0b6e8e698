/*
 * Drives the project payment form repository against a scripted requester and checks what a user
 * would be told and what would go over the wire. Before a save, the option lists (projects,
 * suppliers, dictionaries, departments) are loaded, because a draft is judged against them; an
 * edit must also load the stored record first. The tables describe a case as text such as
 * "paymentMethod=credit;supplierId=301", which is applied to a draft, to the stored record or to
 * settings around the repository. In the save tables an empty expected message means the save must
 * go through. All requests of one test are recorded in a shared world that is rebuilt for every
 * row, so counts and bodies belong to that row alone.
 */
#include "core/errors.h"
#include "features/payments/av_payment_edit_snapshot.h"
#include "features/payments/av_payment_save_rules.h"
#include "features/payments/av_project_payment_form_repository.h"

#include "av_payment_form_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

namespace {

// This key carries its HTTP method, because it is used whole both to script an answer and to
// compare with a request line. The two paths below go without one: savePath serves both POST for a
// new payment and PUT for an edit, and users of supplierPath put "GET " in front where they need
// it.
const QString recordPath = QStringLiteral("GET /av/project/payment/12");
const QString savePath = QStringLiteral("/av/project/payment/save");
const QString supplierPath = QStringLiteral("/av/selector/supplier/options");
// Stands for a key or value that is missing altogether, which the tables keep apart from an empty
// string: "remark" emptied and "attachmentUrl" missing are different cases.
constexpr const char *absent = AvFieldChanges::absent;

// The record the server holds for payment 12. Supplier 399 and the department 旧部门 are deliberately
// not among the options scripted below, so an edit that keeps them shows that stored values are
// accepted even when the lists no longer offer them. Adding either to the options would empty
// those tests of meaning.
Json storedRecord()
{
    // The ids and the amount are JSON numbers here, while the loaded form holds them as text: 12
    // becomes "12" and 1200.5 becomes "1200.5". The edit body later sends the ids as strings and
    // the amount as a number again.
    return Json::parse(R"({"paymentId":12,"projectId":1001,"projectNo":"XM1001",
        "projectNameSnapshot":"滨江改造","clientNameSnapshot":"华东建设","clientPrincipalSnapshot":"王总",
        "projectManagerId":77,"projectManagerNameSnapshot":"李工","paymentAmount":1200.5,
        "paymentMethod":"credit","paymentStage":"first","centralSupplierFlag":"Y","supplierId":399,
        "supplierName":"旧供应商","payeeName":"旧供应商收款","bankName":"建行","bankAccount":"6217",
        "submitDate":"2024-02-28 10:00:00","deptName":"旧部门","invoiceStatus":"issued",
        "invoiceType":"vat_special","taxRate":"13","attachmentUrl":"501","remark":"原备注",
        "status":"draft","approveStatus":"back","createTime":"2024-02-28 10:01:00"})");
}

// The options every save below is checked against.
void scriptOptions(ScriptedAvFormRequester &requester)
{
    // Just the first project can be paid. 1002 has no project number and P7 has an id that is not
    // made of digits; both are returned by a project load but refused when a payment using them is
    // submitted.
    requester.answer(QStringLiteral("GET /av/selector/project/options"), Json::parse(R"({"code":200,"rows":[
        {"projectId":1001,"projectName":"滨江改造","projectNo":"XM1001","clientName":"华东建设",
         "clientPrincipal":"王总","projectManagerId":77,"projectManagerName":"李工"},
        {"projectId":1002,"projectName":"无编号项目"},
        {"projectId":"P7","projectName":"字母项目","projectNo":"XM7"}]})"));
    // 301 has bank data and 302 has none, so the pair covers both ways a credit payment gets its
    // bank fields from the chosen supplier.
    requester.answer(QStringLiteral("GET ") + supplierPath, Json::parse(R"({"code":200,"rows":[
        {"partnerId":301,"partnerName":"上海宏建建材","bankName":"工行","bankAccount":"6222"},
        {"partnerId":302,"partnerName":"无账户供应商"}]})"));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_payment_method"),
                     avDictRows({"bank_transfer", "cash", "credit", "reserve_fund"}));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_project_payment_stage"),
                     avDictRows({"first", "all_issued"}));
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_invoice_type"),
                     avDictRows({"vat_special", "not_required"}));
    // The rate "6" is left out on purpose: an issued invoice with it is refused, while a payment
    // needing no invoice has it replaced by "none".
    requester.answer(QStringLiteral("GET /system/dict/data/type/erp_tax_rate"), avDictRows({"13", "none"}));
    // A tree of two levels, so that the department can be named by its path, 总部 / 财务部, or by its
    // own label, 财务部. A new payment is accepted with either.
    requester.answer(
        QStringLiteral("GET /system/selector/dept/tree"),
        avData(Json::parse(R"([{"id":1,"label":"总部","children":[{"id":12,"label":"财务部"}]}])")));
    // The whole id list is part of the path, so an answer is scripted for each exact list: "501"
    // for the stored record and "501,502" for the new payment. 777, used by an edit row, has no
    // answer here.
    requester.answer(QStringLiteral("GET /resource/oss/listByIds/501"),
                     avData(Json::parse(R"([{"ossId":501,"fileName":"合同.pdf"}])")));
    requester.answer(
        QStringLiteral("GET /resource/oss/listByIds/501,502"),
        avData(Json::parse(R"([{"ossId":501,"fileName":"合同.pdf"},{"ossId":502,"fileName":"发票.pdf"}])")));
}

// A new payment that saves as it stands; each table row spoils or varies it. It is a bank
// transfer, so it names no supplier and carries typed payee and bank data. The blanks around the
// payee, the bank and the remark are intended: the payee and the remark are sent trimmed, the bank
// name as typed.
ErpProjectPaymentBo validPayment()
{
    ErpProjectPaymentBo payment;
    payment.projectId = QStringLiteral("1001");
    // Three decimals on purpose: the amount is rounded to two before it is sent, so 12.346 goes
    // out as 12.35.
    payment.paymentAmount = QStringLiteral("12.346");
    payment.paymentMethod = QStringLiteral("bank_transfer");
    payment.payeeName = QStringLiteral(" 张三 ");
    payment.bankName = QStringLiteral(" 工行 ");
    payment.bankAccount = QStringLiteral("6222 0001");
    payment.submitDate = QDateTime(QDate(2024, 5, 1), QTime(14, 30));
    payment.paymentStage = QStringLiteral("first");
    payment.invoiceStatus = QStringLiteral("issued");
    payment.invoiceType = QStringLiteral("vat_special");
    payment.taxRate = QStringLiteral("13");
    payment.deptName = QStringLiteral("总部 / 财务部");
    payment.attachmentUrl = QStringLiteral("501,502");
    payment.remark = QStringLiteral(" 首付款 ");
    return payment;
}

// The payment's fields a table row may change.
struct Changes : AvFieldChanges
{
    using AvFieldChanges::applyTo;
    using AvFieldChanges::AvFieldChanges;

    // The using declaration above keeps the base overloads visible, which this one would otherwise
    // hide; snapshotLoad() needs the overload that changes a Json record. Two lists are passed
    // because the members differ in type: paymentId, for one, is an optional string and
    // paymentAmount a plain one. The rows that mark a field of the payment as <absent> name fields
    // of the first list. A new field has to be entered here before a row can change it.
    void applyTo(ErpProjectPaymentBo &payment) const
    {
        using Bo = ErpProjectPaymentBo;
        AvFieldChanges::applyTo<Bo>(payment,
                                    {{QStringLiteral("paymentId"), &Bo::paymentId},
                                     {QStringLiteral("paymentStage"), &Bo::paymentStage},
                                     {QStringLiteral("invoiceStatus"), &Bo::invoiceStatus},
                                     {QStringLiteral("invoiceType"), &Bo::invoiceType},
                                     {QStringLiteral("taxRate"), &Bo::taxRate},
                                     {QStringLiteral("attachmentUrl"), &Bo::attachmentUrl},
                                     {QStringLiteral("remark"), &Bo::remark},
                                     {QStringLiteral("deptName"), &Bo::deptName},
                                     {QStringLiteral("supplierId"), &Bo::supplierId},
                                     {QStringLiteral("bankName"), &Bo::bankName},
                                     {QStringLiteral("bankAccount"), &Bo::bankAccount}},
                                    {{QStringLiteral("projectId"), &Bo::projectId},
                                     {QStringLiteral("paymentAmount"), &Bo::paymentAmount},
                                     {QStringLiteral("paymentMethod"), &Bo::paymentMethod},
                                     {QStringLiteral("payeeName"), &Bo::payeeName}});
    }
};

} // namespace

// Qt Test finds the tests through the private slots: a slot ending in _data fills the table for
// the slot of the same name, and init() and cleanup() run around every row, not just around every
// function. A helper must therefore stay out of the slots section, or it would be taken for a
// test.
class TestAvProjectPaymentFormRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void snapshotLoad_data();
    void snapshotLoad();
    void snapshotKeepsStoredValues_data();
    void snapshotKeepsStoredValues();
    void failedEditLoadDropsTheSnapshot();
    void newSaveSteps_data();
    void newSaveSteps();
    void newPayloadOrder();
    void payloadRules_data();
    void payloadRules();
    void editSaveSteps_data();
    void editSaveSteps();
    void editPayloadKeepsStoredSupplier();
    void supplierPages_data();
    void supplierPages();
    void incompleteSuppliers_data();
    void incompleteSuppliers();
    void optionReads();

private:
    // A repository whose options were loaded through the scripted requester.
    std::unique_ptr<AvProjectPaymentFormRepository> loadedRepository(bool editing, const Changes &settings);

    // Holds the requester and hands out the transports that the repositories work through. The
    // repositories are locals of the test functions, so they are gone before cleanup() destroys
    // the world.
    std::unique_ptr<AvPaymentFormWorld> m_world;
};

// Starts each row from the same server state, with no calls recorded. Tests that need other
// answers replace these afterwards.
void TestAvProjectPaymentFormRepository::init()
{
    m_world = std::make_unique<AvPaymentFormWorld>();
    scriptOptions(*m_world->requester);
    m_world->requester->answer(recordPath, avData(storedRecord()));
}

void TestAvProjectPaymentFormRepository::cleanup()
{
    m_world.reset();
}

// Builds a repository ready to save. The row's settings decide whether attachments and the remark
// may be left out, and "unloaded" can name one dictionary to skip. The outcomes of the loads are
// not checked here, which incompleteSuppliers() relies on: its supplier load fails inside this
// helper and the test goes on.
std::unique_ptr<AvProjectPaymentFormRepository>
TestAvProjectPaymentFormRepository::loadedRepository(bool editing, const Changes &settings)
{
    auto repository = std::make_unique<AvProjectPaymentFormRepository>(
        m_world->transport(editing), settings.setting(QStringLiteral("attachmentsOptional")),
        settings.setting(QStringLiteral("remarkOptional")));
    awaitOutcome(repository->loadProjects(QString(), 1, 50));
    awaitOutcome(repository->loadSuppliers(QString(), 1, 50));
    for (const char *type :
         {"erp_payment_method", "erp_project_payment_stage", "erp_invoice_type", "erp_tax_rate"}) {
        // With "unloaded=erp_payment_method" the other three dictionaries are read and this one is
        // not. Then even bank_transfer, which the server would offer, is refused, since a draft is
        // checked against the loaded options.
        if (settings.value(QStringLiteral("unloaded")) != QLatin1String(type)) {
            awaitOutcome(repository->loadDict(QString::fromLatin1(type)));
        }
    }
    awaitOutcome(repository->loadDepartments());
    return repository;
}

// "changes" alters the record the server returns, and "requests" is the number of calls the load
// may make. The 0 of the first three rows shows that a malformed id is turned down before anything
// is sent; the other rows need the one read of the record.
void TestAvProjectPaymentFormRepository::snapshotLoad_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("requests");
    QTest::newRow("leading zero") << "012"
                                  << ""
                                  << "付款单标识无效" << 0;
    QTest::newRow("zero") << "0"
                          << ""
                          << "付款单标识无效" << 0;
    QTest::newRow("letter") << "12a"
                            << ""
                            << "付款单标识无效" << 0;
    // The server answers the request for 12 with a record numbered 13, so the identity in the body
    // must be compared with the id that was asked for.
    QTest::newRow("record of another id") << "12"
                                          << "paymentId=13"
                                          << "原付款单身份不一致，请重新加载" << 1;
    // Well formed but not a date: February 2024 ends on the 29th. It must be refused rather than
    // moved to a day in March.
    QTest::newRow("February") << "12"
                              << "submitDate=2024-02-30 10:00:00"
                              << "原付款日期无效，请核实原单" << 1;
    // Eight characters, without the leading zeros. The row "date alone" below shows that the ten
    // characters of 2024-02-28 are enough even without a time.
    QTest::newRow("date shorter than a day") << "12"
                                             << "submitDate=2024-2-8"
                                             << "原付款日期无效，请核实原单" << 1;
    QTest::newRow("no date") << "12"
                             << "submitDate=<absent>"
                             << "原付款日期无效，请核实原单" << 1;
    QTest::newRow("February") << "12"
                              << ""
                              << "" << 1;
    QTest::newRow("date alone") << "12"
                                << "submitDate=2024-02-28"
                                << "" << 1;
}

// Loads the record as changed by the row and compares the outcome. The two settings are left as {}
// because this test does not save.
void TestAvProjectPaymentFormRepository::snapshotLoad()
{
    QFETCH(QString, id);
    QFETCH(QString, changes);
    QFETCH(QString, message);
    QFETCH(int, requests);
    Json stored = storedRecord();
    Changes(changes).applyTo(stored);
    // Takes the place of the record scripted by init(), so the load has to see the changed one.
    m_world->requester->answerOnly(recordPath, avData(stored));
    AvProjectPaymentFormRepository repository(m_world->transport(true), {}, {});
    const auto loaded = awaitOutcome(repository.loadForEdit(id));
    // Checked ahead of the message so that the count also holds for the rows that end in a
    // failure.
    QCOMPARE(m_world->requester->calls.size(), requests);
    if (!message.isEmpty()) {
        QCOMPARE(failureMessage(loaded.error), message);
        return;
    }
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    QCOMPARE(loaded.value->paymentId, std::optional<QString>("12"));
    QCOMPARE(loaded.value->paymentAmount, QStringLiteral("1200.5"));
    QCOMPARE(loaded.value->supplierId, std::optional<QString>("399"));
    QCOMPARE(loaded.value->status, std::optional<QString>("draft"));
}

// Each row empties or removes one key of an otherwise unchanged draft. A message means the stored
// value may not be cleared; the last two rows show keys that this check lets pass.
void TestAvProjectPaymentFormRepository::snapshotKeepsStoredValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("remark emptied") << "remark"
                                    << ""
                                    << "暂不支持清空原单备注，请保留原值后保存";
    // Blanks count as empty, so a stored remark cannot be cleared by typing spaces over it.
    QTest::newRow("remark blank") << "remark"
                                  << "  "
                                  << "暂不支持清空原单备注，请保留原值后保存";
    QTest::newRow("attachments missing")
        << "attachmentUrl" << absent << "暂不支持清空原单附件，请保留原值后保存";
    QTest::newRow("department") << "deptName" << absent << "暂不支持清空原单部门，请保留原值后保存";
    QTest::newRow("bank") << "bankName"
                          << ""
                          << "暂不支持清空原单开户行，请保留原值后保存";
    QTest::newRow("account") << "bankAccount"
                             << ""
                             << "暂不支持清空原单银行账号，请保留原值后保存";
    QTest::newRow("supplier") << "supplierId" << absent << "暂不支持清空原单供应商，请保留原值后保存";
    QTest::newRow("supplier name") << "supplierName"
                                   << ""
                                   << "暂不支持清空原单供应商名称，请保留原值后保存";
    QTest::newRow("manager") << "projectManagerId" << absent
                             << "暂不支持清空原单项目负责人，请保留原值后保存";
    QTest::newRow("invoice type may be emptied") << "invoiceType" << absent << "";
    QTest::newRow("payee outside the table") << "payeeName"
                                             << ""
                                             << "";
}

// Tests the snapshot without a save. The repository is here just to supply its snapshotKeys, so
// the check runs with the same key table as the real form. Going through update() instead would
// bring in the option and attachment checks, whose messages could hide this one.
void TestAvProjectPaymentFormRepository::snapshotKeepsStoredValues()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, message);
    const AvProjectPaymentFormRepository repository(m_world->transport(true), {}, {});
    const auto snapshot = awaitOutcome(
        AvPaymentEditSnapshot::load(m_world->transport(true), QStringLiteral("/av/project/payment"),
                                    QStringLiteral("12"), repository.kind().snapshotKeys));
    QVERIFY2(!snapshot.error, qPrintable(failureMessage(snapshot.error)));
    // The draft starts out as the stored values themselves, so the one key changed below is the
    // sole difference and the message can be put down to it.
    Json payload = snapshot.value->values();
    if (value == QLatin1String(absent)) {
        payload.erase(JsonText::toStd(key));
    } else {
        payload[JsonText::toStd(key)] = JsonText::toStd(value);
    }
    QString failure;
    // A refusal arrives as a thrown StateError. If nothing is thrown, failure stays empty and
    // matches the rows that expect no message.
    try {
        snapshot.value->validateDraft(QStringLiteral("12"), payload);
    } catch (const StateError &error) {
        failure = error.message();
    }
    QCOMPARE(failure, message);
}

// Loads payment 12, then tries "012", which is refused for its form. That failure must also
// discard the snapshot of the first load: the record from it is still in the test's hands, yet
// update() refuses it and no write is sent. Without this, a form could save over a record it no
// longer shows.
void TestAvProjectPaymentFormRepository::failedEditLoadDropsTheSnapshot()
{
    auto repository = loadedRepository(true, Changes(QString()));
    const auto first = awaitOutcome(repository->loadForEdit(QStringLiteral("12")));
    QVERIFY(!first.error);
    const auto second = awaitOutcome(repository->loadForEdit(QStringLiteral("012")));
    QCOMPARE(failureMessage(second.error), QStringLiteral("付款单标识无效"));
    const auto saved = awaitOutcome(repository->update(*first.value));
    QCOMPARE(failureMessage(saved.error), QStringLiteral("请先完整加载原付款单"));
    QCOMPARE(m_world->requester->writeCount(), 0);
}

// Each row alters validPayment() or a setting and names the message of the check that must stop
// it. A faulty project, amount, payee or an id on a new payment all give the same message, so that
// text alone does not tell which of them was at fault.
void TestAvProjectPaymentFormRepository::newSaveSteps_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    const char *projectAmountPayee = "请选择有效项目并填写付款金额和收款人";
    const char *option = "请选择有效的付款选项";
    QTest::newRow("create right withdrawn") << "right=off"
                                            << "当前无新增权限，请重新进入页面";
    QTest::newRow("project not among the results") << "projectId=1009" << projectAmountPayee;
    QTest::newRow("new payment with an id") << "paymentId=12" << projectAmountPayee;
    QTest::newRow("project without number") << "projectId=1002" << projectAmountPayee;
    QTest::newRow("project id not digits") << "projectId=P7" << projectAmountPayee;
    // Rounding comes before the test for zero: 0.004 becomes 0.00 and is refused, while
    // payloadRules() shows 0.005 going out as 0.01.
    QTest::newRow("amount rounds to zero") << "paymentAmount=0.004" << projectAmountPayee;
    QTest::newRow("amount not a number") << "paymentAmount=12元" << projectAmountPayee;
    // Fourteen digits before the point and two after it make the sixteen that are refused.
    QTest::newRow("amount of 16 digits") << "paymentAmount=12345678901234.56" << projectAmountPayee;
    QTest::newRow("blank payee") << "payeeName=  " << projectAmountPayee;
    QTest::newRow("unknown method") << "paymentMethod=wire" << option;
    QTest::newRow("methods never loaded") << "unloaded=erp_payment_method" << option;
    QTest::newRow("unknown stage") << "paymentStage=final" << option;
    QTest::newRow("unknown invoice status") << "invoiceStatus=partial"
                                            << "请选择发票情况";
    QTest::newRow("no invoice status") << "invoiceStatus=<absent>"
                                       << "请选择发票情况";
    QTest::newRow("unknown invoice type") << "invoiceType=plain" << option;
    QTest::newRow("unknown tax rate") << "taxRate=6" << option;
    QTest::newRow("no attachments") << "attachmentUrl=<absent>"
                                    << "请上传附件";
    QTest::newRow("blank remark") << "remark= "
                                  << "请输入备注信息";
    QTest::newRow("setting fails") << "attachmentsOptional=fail"
                                   << "租户能力读取失败";
    // Ids in the list must be parted by a comma and nothing else; a blank or an empty entry is
    // refused, not tidied up.
    QTest::newRow("blank after comma") << "attachmentUrl=501, 502"
                                       << "附件标识无效";
    QTest::newRow("two commas") << "attachmentUrl=501,,502"
                                << "附件标识无效";
    QTest::newRow("unknown department") << "deptName=采购部"
                                        << "请选择有效部门";
    // 399 is the supplier of the stored record but not in the loaded list. A new payment has no
    // stored supplier to fall back on, so it is refused here although an edit may keep it.
    QTest::newRow("supplier not loaded") << "paymentMethod=credit;supplierId=399"
                                         << "请选择有效供应商";
    QTest::newRow("saved") << ""
                           << "";
    QTest::newRow("saved without attachments or remark")
        << "attachmentUrl=<absent>;remark=<absent>;attachmentsOptional=true;remarkOptional=true"
        << "";
    QTest::newRow("saved under the department's own label") << "deptName=财务部"
                                                            << "";
}

void TestAvProjectPaymentFormRepository::newSaveSteps()
{
    QFETCH(QString, changes);
    QFETCH(QString, message);
    const Changes change(changes);
    auto repository = loadedRepository(false, change);
    ErpProjectPaymentBo payment = validPayment();
    change.applyTo(payment);
    // Applied after the options were loaded, so "right=off" means that the right is lost while the
    // form is open and has to be noticed at the save.
    m_world->applyRight(change, false);
    m_world->verifySave(awaitOutcome(repository->submit(payment)), QStringLiteral("POST"), savePath, message);
}

// Compares the whole body as text, which fixes the order of the keys as well as their types: the
// ids are strings, the amount is a number. Adding, moving or retyping a field in the payload
// breaks this test on purpose.
void TestAvProjectPaymentFormRepository::newPayloadOrder()
{
    auto repository = loadedRepository(false, Changes(QString()));
    ErpProjectPaymentBo payment = validPayment();
    // The typed payee must lose against the supplier: a credit payment is sent with the name of
    // supplier 302 as payee, and with the flag "Y".
    Changes(QStringLiteral("paymentMethod=credit;supplierId=302;payeeName=手填收款人")).applyTo(payment);
    const auto saved = awaitOutcome(repository->submit(payment));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    const auto posts = m_world->requester->callsOf(QStringLiteral("POST"), savePath);
    QCOMPARE(posts.size(), 1);
    // A supplier without bank data sends empty bank fields, never the typed ones.
    QCOMPARE(
        dumpOf(posts.front().body),
        QStringLiteral(R"({"projectId":"1001","projectNo":"XM1001","projectNameSnapshot":"滨江改造",)"
                       R"("clientNameSnapshot":"华东建设","clientPrincipalSnapshot":"王总",)"
                       R"("projectManagerId":"77","projectManagerNameSnapshot":"李工","paymentAmount":12.35,)"
                       R"("paymentMethod":"credit","paymentStage":"first","centralSupplierFlag":"Y",)"
                       R"("supplierId":"302","supplierName":"无账户供应商","payeeName":"无账户供应商",)"
                       R"("bankName":"","bankAccount":"","submitDate":"2024-05-01 14:30:00",)"
                       R"("deptName":"总部 / 财务部","invoiceStatus":"issued","invoiceType":"vat_special",)"
                       R"("taxRate":"13","attachmentUrl":"501,502","remark":"首付款"})"));
}

// "sent" is the JSON text of one value in the body, so strings carry their quotes and numbers do
// not; absent means that the key must not be in the body at all.
void TestAvProjectPaymentFormRepository::payloadRules_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("sent");
    // The draft says "first". For a reserve fund or cash the stage is not the user's choice and is
    // overwritten.
    QTest::newRow("reserve fund pays all issued") << "paymentMethod=reserve_fund"
                                                  << "paymentStage"
                                                  << R"("all_issued")";
    QTest::newRow("cash pays all issued") << "paymentMethod=cash"
                                          << "paymentStage"
                                          << R"("all_issued")";
    QTest::newRow("no invoice type") << "invoiceStatus=not_required;invoiceType=<absent>"
                                     << "invoiceType"
                                     << R"("not_required")";
    // The rate 6 is not among the options, yet this saves: without an invoice the rate is replaced
    // by "none" and the typed one does not count.
    QTest::newRow("no tax rate") << "invoiceStatus=not_required;taxRate=6"
                                 << "taxRate"
                                 << R"("none")";
    QTest::newRow("amount half away from zero") << "paymentAmount=0.005"
                                                << "paymentAmount"
                                                << "0.01";
    // Blanks around the amount are dropped, and a whole amount is still sent as a floating-point
    // number, hence 8.0 and not 8.
    QTest::newRow("whole amount") << "paymentAmount= 8 "
                                  << "paymentAmount"
                                  << "8.0";
    QTest::newRow("typed bank as typed") << ""
                                         << "bankName"
                                         << R"(" 工行 ")";
    // A missing bank field is sent as an empty string, unlike a missing department or remark,
    // whose key is left out.
    QTest::newRow("typed bank absent") << "bankAccount=<absent>"
                                       << "bankAccount"
                                       << R"("")";
    QTest::newRow("payee trimmed") << ""
                                   << "payeeName"
                                   << R"("张三")";
    // A supplier picked before switching to bank transfer must not travel along, so the key is
    // dropped even though 301 is a valid choice.
    QTest::newRow("transfer has no supplier") << "supplierId=301"
                                              << "supplierId" << absent;
    QTest::newRow("transfer flag") << ""
                                   << "centralSupplierFlag"
                                   << R"("N")";
    // The account comes from the supplier, 6222, and not from the typed 6222 0001.
    QTest::newRow("credit supplier's bank") << "paymentMethod=credit;supplierId=301"
                                            << "bankAccount"
                                            << R"("6222")";
    QTest::newRow("credit supplier pays") << "paymentMethod=credit;supplierId=301"
                                          << "payeeName"
                                          << R"("上海宏建建材")";
    QTest::newRow("no department") << "deptName="
                                   << "deptName" << absent;
    QTest::newRow("blank remark left out") << "remark=  ;remarkOptional=true"
                                           << "remark" << absent;
}

void TestAvProjectPaymentFormRepository::payloadRules()
{
    QFETCH(QString, changes);
    QFETCH(QString, key);
    QFETCH(QString, sent);
    const Changes change(changes);
    auto repository = loadedRepository(false, change);
    ErpProjectPaymentBo payment = validPayment();
    change.applyTo(payment);
    const auto saved = awaitOutcome(repository->submit(payment));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    QCOMPARE(m_world->postedValue(savePath, key), sent);
}

// "changes" is what the user alters in the loaded form; "fresh" is what has changed on the server
// by the time of the save. The stored payment is a credit payment to supplier 399, which the
// supplier rows build on.
void TestAvProjectPaymentFormRepository::editSaveSteps_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("message");
    QTest::newRow("another payment id") << "paymentId=13"
                                        << ""
                                        << "请先完整加载原付款单";
    // remarkOptional is switched on so that the rule for required remarks cannot be what stops the
    // save. What remains is the rule that a stored value may not be cleared.
    QTest::newRow("remark emptied") << "remark=;remarkOptional=true"
                                    << ""
                                    << "暂不支持清空原单备注，请保留原值后保存";
    // A transfer carries no supplier, so this switch would clear the stored 399 and is refused for
    // that reason.
    QTest::newRow("credit to transfer") << "paymentMethod=bank_transfer"
                                        << ""
                                        << "暂不支持清空原单供应商，请保留原值后保存";
    QTest::newRow("another supplier not in the list") << "supplierId=398"
                                                      << ""
                                                      << "请选择有效供应商";
    QTest::newRow("attachment not resolved") << "attachmentUrl=777"
                                             << ""
                                             << "附件信息不完整，请重新加载原单据";
    QTest::newRow("changed meanwhile") << ""
                                       << "payeeName=别人"
                                       << "原付款单已变化，请重新加载后修改";
    // approveStatus is not altered by the user here, but a record that moved on in approval must
    // not be overwritten either.
    QTest::newRow("state changed meanwhile") << ""
                                             << "approveStatus=waiting"
                                             << "原付款单已变化，请重新加载后修改";
    QTest::newRow("key added meanwhile") << ""
                                         << "invoiceStatus=unissued"
                                         << "原付款单已变化，请重新加载后修改";
    QTest::newRow("edit right withdrawn") << "right=off"
                                          << ""
                                          << "当前无修改权限，请重新进入页面";
    // Values are compared without their outer blanks, so this record counts as unchanged and the
    // save goes ahead.
    QTest::newRow("blanks around values ignored") << ""
                                                  << "payeeName= 旧供应商收款 "
                                                  << "";
    QTest::newRow("another project from the results") << "projectId=1001"
                                                      << ""
                                                      << "";
    // The department is not in the tree, but it equals the stored one and is accepted; for a new
    // payment an unknown department is refused.
    QTest::newRow("stored department kept") << "deptName=旧部门"
                                            << ""
                                            << "";
}

void TestAvProjectPaymentFormRepository::editSaveSteps()
{
    QFETCH(QString, changes);
    QFETCH(QString, fresh);
    QFETCH(QString, message);
    const Changes change(changes);
    auto repository = loadedRepository(true, change);
    const auto loaded = awaitOutcome(repository->loadForEdit(QStringLiteral("12")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    // Has to come after loadForEdit(): the form must hold the old record while the re-read during
    // the save meets the changed one. Scripted earlier, both reads would agree and no conflict
    // would show.
    m_world->scriptCurrentRecord(recordPath, storedRecord(), fresh);
    ErpProjectPaymentBo payment = *loaded.value;
    change.applyTo(payment);
    m_world->applyRight(change, true);
    m_world->verifySave(awaitOutcome(repository->update(payment)), QStringLiteral("PUT"), savePath, message);
}

// Saves an edit with nothing loaded but the dictionaries and the record itself, and checks both
// the requests made and the complete body.
void TestAvProjectPaymentFormRepository::editPayloadKeepsStoredSupplier()
{
    // No project search ran: the stored project is rebuilt from the record's own snapshot fields.
    AvProjectPaymentFormRepository repository(
        m_world->transport(true), [] { return false; }, [] { return false; });
    for (const char *type :
         {"erp_payment_method", "erp_project_payment_stage", "erp_invoice_type", "erp_tax_rate"}) {
        awaitOutcome(repository.loadDict(QString::fromLatin1(type)));
    }
    const auto loaded = awaitOutcome(repository.loadForEdit(QStringLiteral("12")));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    ErpProjectPaymentBo payment = *loaded.value;
    // This must not reach the body: for a credit payment with its stored supplier the stored payee
    // is sent, 旧供应商收款.
    payment.payeeName = QStringLiteral("改过的收款人");
    // Forgets the calls made while loading, so that the list compared below holds the requests of
    // the save alone.
    m_world->requester->calls.clear();
    const auto saved = awaitOutcome(repository.update(payment));
    QVERIFY2(!saved.error, qPrintable(failureMessage(saved.error)));
    // The order matters: the attachments are resolved and the record is read again before the PUT,
    // so a conflict or a missing attachment can still stop the write.
    QCOMPARE(m_world->requester->requestLines(),
             (QStringList{QStringLiteral("GET /resource/oss/listByIds/501"), recordPath,
                          QStringLiteral("PUT ") + savePath}));
    // The supplier left the list but is kept with its stored payee and bank; the states come back
    // before the id.
    QCOMPARE(dumpOf(m_world->requester->calls.last().body),
             QStringLiteral(
                 R"({"projectId":"1001","projectNo":"XM1001","projectNameSnapshot":"滨江改造",)"
                 R"("clientNameSnapshot":"华东建设","clientPrincipalSnapshot":"王总",)"
                 R"("projectManagerId":"77","projectManagerNameSnapshot":"李工","paymentAmount":1200.5,)"
                 R"("paymentMethod":"credit","paymentStage":"first","centralSupplierFlag":"Y",)"
                 R"("supplierId":"399","supplierName":"旧供应商","payeeName":"旧供应商收款",)"
                 R"("bankName":"建行","bankAccount":"6217","submitDate":"2024-02-28 10:00:00",)"
                 R"("deptName":"旧部门","invoiceStatus":"issued","invoiceType":"vat_special",)"
                 R"("taxRate":"13","attachmentUrl":"501","remark":"原备注","status":"draft",)"
                 R"("approveStatus":"back","paymentId":"12"})"));
}

// Suppliers are read 200 at a time until a page comes back short. 450 takes pages of 200, 200 and
// 50; 400 fills two pages exactly, so just an empty third one can show the end; 199 and 0 end with
// the first.
void TestAvProjectPaymentFormRepository::supplierPages_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("requests");
    QTest::newRow("450") << 450 << 3;
    QTest::newRow("400, the third page empty") << 400 << 3;
    QTest::newRow("199") << 199 << 1;
    QTest::newRow("none") << 0 << 1;
}

void TestAvProjectPaymentFormRepository::supplierPages()
{
    QFETCH(int, total);
    QFETCH(int, requests);
    auto &requester = *m_world->requester;
    // The default supplier page from init() has to go first, or it would be taken for page one.
    requester.replies.remove(QStringLiteral("GET ") + supplierPath);
    // Runs to total + 1 so that an exact multiple also gets its empty last page. For 400 the
    // starts are 1, 201 and 401, and the last page has min(200, 0) = 0 rows; for 450 they are the
    // same and the last has 50.
    for (int first = 1; first <= total + 1; first += 200) {
        requester.answer(QStringLiteral("GET ") + supplierPath,
                         avSupplierRows(first, qMin(200, total - first + 1)));
    }
    AvProjectPaymentFormRepository repository(m_world->transport(false), {}, {});
    // The caller asks for page 1 of 50 but gets the complete list; the checks below expect pages
    // of 200 on the wire. The scripted ids count up from 1, so the last id equals the total.
    const auto loaded = awaitOutcome(repository.loadSuppliers(QString(), 1, 50));
    QVERIFY2(!loaded.error, qPrintable(failureMessage(loaded.error)));
    QCOMPARE(loaded.value->size(), total);
    if (total > 0) {
        QCOMPARE(loaded.value->last().supplierId, QString::number(total));
    }
    const auto calls = requester.callsOf(QStringLiteral("GET"), supplierPath);
    QCOMPARE(calls.size(), requests);
    QCOMPARE(calls.last().queryValue(QStringLiteral("pageNum")), QString::number(requests));
    QCOMPARE(calls.last().queryValue(QStringLiteral("pageSize")), QStringLiteral("200"));
    QCOMPARE(calls.last().queryValue(QStringLiteral("status")), QStringLiteral("enabled"));
}

// Each row is a second page following a full first page with the ids 1 to 200, which is why 150 is
// a repeat. One bad row spoils the whole list.
void TestAvProjectPaymentFormRepository::incompleteSuppliers_data()
{
    QTest::addColumn<QString>("secondPage");
    QTest::newRow("repeats an id of the first page") << R"([{"partnerId":150,"partnerName":"重复"}])";
    QTest::newRow("id not digits") << R"([{"partnerId":"S1","partnerName":"字母"}])";
    QTest::newRow("no id") << R"([{"partnerName":"无标识"}])";
}

void TestAvProjectPaymentFormRepository::incompleteSuppliers()
{
    QFETCH(QString, secondPage);
    auto &requester = *m_world->requester;
    // Puts both pages back in order. It is called once before each of the two loads, so that each
    // begins with page one.
    const auto scriptPages = [&requester, &secondPage] {
        requester.replies.remove(QStringLiteral("GET ") + supplierPath);
        requester.answer(QStringLiteral("GET ") + supplierPath, avSupplierRows(1, 200));
        requester.answer(QStringLiteral("GET ") + supplierPath,
                         avRows(Json::parse(secondPage.toStdString())));
    };
    scriptPages();
    auto repository = loadedRepository(false, Changes(QString()));
    scriptPages();
    const auto again = awaitOutcome(repository->loadSuppliers(QString(), 1, 50));
    QCOMPARE(failureMessage(again.error), QStringLiteral("供应商选项不完整，请重新加载"));
    // Two loads of two pages each: the fault lies on the second page, so both pages must have been
    // fetched each time.
    QCOMPARE(requester.callsOf(QStringLiteral("GET"), supplierPath).size(), 4);
    // Nothing of the failed loads was kept: supplier 1 of their first page is not offered.
    ErpProjectPaymentBo payment = validPayment();
    Changes(QStringLiteral("paymentMethod=credit;supplierId=1")).applyTo(payment);
    const auto saved = awaitOutcome(repository->submit(payment));
    QCOMPARE(failureMessage(saved.error), QStringLiteral("请选择有效供应商"));
}

// Covers the reads that feed the form's pickers, and the upload that this repository turns down.
void TestAvProjectPaymentFormRepository::optionReads()
{
    AvProjectPaymentFormRepository repository(m_world->transport(false), {}, {});
    auto &requester = *m_world->requester;
    // Page 3 of 10 is asked for, yet the request goes out as page 1 of 50, with the search text
    // trimmed. All three scripted projects come back, including the two that cannot be saved.
    const auto projects = awaitOutcome(repository.loadProjects(QStringLiteral(" 滨江 "), 3, 10));
    QCOMPARE(projects.value->size(), 3);
    const auto call = requester.calls.last();
    QCOMPARE(call.query,
             (QueryParameters{
                 {"pageNum", "1"}, {"pageSize", "50"}, {"selectable", "true"}, {"projectName", "滨江"}}));
    // This type is not one of the four dictionaries loaded for the form, and asking for it is an
    // error rather than an empty list.
    const auto unregistered = awaitOutcome(repository.loadDict(QStringLiteral("erp_admin_fee_type")));
    QCOMPARE(failureMessage(unregistered.error), QStringLiteral("未登记的付款字典"));
    const auto departments = awaitOutcome(repository.loadDepartments());
    // The tree has two nodes, but just the leaf is offered, labelled with its full path. The
    // parent 总部 is not an entry of its own.
    QCOMPARE(departments.value->size(), 1);
    QCOMPARE(departments.value->front().pathLabel, std::optional<QString>("总部 / 财务部"));
    // Taken before the upload so that the last check can show that the refusal sent nothing.
    const int requests = int(requester.calls.size());
    const auto upload =
        awaitOutcome(repository.uploadAttachment(QStringLiteral("/tmp/a.pdf"), QStringLiteral("a.pdf")));
    QCOMPARE(failureMessage(upload.error), QStringLiteral("请通过共享附件上传入口操作"));
    QCOMPARE(int(requester.calls.size()), requests);
}

// The .moc file must be included below because the Q_OBJECT class is defined in a source file and
// not in a header; without its meta-object code the test would not link.
APP_TEST_GUILESS_MAIN(TestAvProjectPaymentFormRepository)
#include "test_av_project_payment_form_repository.moc"
