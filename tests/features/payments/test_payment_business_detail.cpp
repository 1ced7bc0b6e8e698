#include "core/dict/invoice_status_options.h"
#include "core/errors.h"
#include "features/payments/general_payment_business_detail_provider.h"
#include "features/payments/general_payment_detail_vo.h"
#include "features/payments/project_payment_business_detail_provider.h"
#include "features/payments/project_payment_detail_vo.h"

#include "features/approvals/business_detail_world.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <initializer_list>
#include <string>
#include <tuple>

using ordered_json = nlohmann::ordered_json;

using namespace BusinessDetailWorldSupport;

// Selects which of the two details a data row exercises. It stands outside the unnamed namespace
// because the metatype declaration below has to name it at global scope.
enum class Payment
{
    project,
    general
};

// QTest::addColumn and QFETCH need a registered metatype to carry the kind from a data function to
// its test.
Q_DECLARE_METATYPE(Payment)

namespace {

// Takes UTF-8 bytes as they stand, which suits the raw literals of the fixtures.
Json jsonOf(const char *text)
{
    return JsonText::parse(text);
}

// Data rows carry their JSON as QString, so it goes back to UTF-8 before parsing.
Json jsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// The dictionaries both payment details read, as the service sends them.
std::map<std::string, ordered_json> paymentDictionaries()
{
    // dictEntry takes the label first and the code second. Method, bill status and approve status
    // serve both kinds; the stage belongs to project payments and the fee type to general ones. So
    // five types are on offer while a single detail reads four of them.
    return {
        {"erp_payment_method",
         ordered_json::array({dictEntry("银行转账", "bank_transfer"), dictEntry("现金", "cash"),
                              dictEntry("供应商挂账", "credit")})},
        {"erp_project_payment_stage",
         ordered_json::array({dictEntry("预付款", "advance"), dictEntry("进度款", "progress")})},
        {"erp_admin_fee_type",
         ordered_json::array({dictEntry("办公费", "office"), dictEntry("差旅费", "travel")})},
        {"erp_bill_status",
         ordered_json::array({dictEntry("已提交", "submitted"), dictEntry("已完成", "completed")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "approving"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
    };
}

// Hides the two-argument support function of the same name inside this namespace, which is why the
// call below has to be qualified. Taking the rows from paymentDictionaries keeps the direct tests
// and the served ones on the same labels.
QList<DictItem> itemsOf(const std::string &type)
{
    return BusinessDetailWorldSupport::itemsOf(paymentDictionaries(), type);
}

// The first place where the sections differ, or empty text when they are the same.
QString firstDifference(const QList<BusinessDetailSectionPresentation> &actual,
                        const QList<BusinessDetailSectionPresentation> &expected)
{
    // A differing count is reported first, because the loop below indexes both lists by the same
    // position.
    if (actual.size() != expected.size()) {
        return QStringLiteral("sections %1, wanted %2").arg(actual.size()).arg(expected.size());
    }
    for (qsizetype index = 0; index < expected.size(); ++index) {
        const BusinessDetailSectionPresentation &got = actual[index];
        const BusinessDetailSectionPresentation &want = expected[index];
        // Titles and labels are compared as a whole before the values. A missing, extra or
        // reordered field is thus reported as two label lists, and the loop below can pair the
        // fields by position.
        if (got.title != want.title || fieldLabels(got) != fieldLabels(want)) {
            return got.title + QStringLiteral(": ") + fieldLabels(got).join(QLatin1Char(',')) +
                   QStringLiteral(", wanted ") + want.title + QStringLiteral(": ") +
                   fieldLabels(want).join(QLatin1Char(','));
        }
        for (qsizetype position = 0; position < want.fields.size(); ++position) {
            const BusinessDetailFieldPresentation &field = got.fields[position];
            const BusinessDetailFieldPresentation &wanted = want.fields[position];
            // The whole field is compared, but the message prints just value, kind and tone. A
            // difference in another compared member would therefore show two equal sides.
            if (!(field == wanted)) {
                return QStringLiteral("%1: [%2] %3 %4, wanted [%5] %6 %7")
                    .arg(field.label, field.value, businessDetailValueKindText(field.kind),
                         businessDetailToneText(field.tone), wanted.value,
                         businessDetailValueKindText(wanted.kind), businessDetailToneText(wanted.tone));
            }
        }
    }
    // Callers take the empty text as success and otherwise pass it to QVERIFY2 as the failure
    // message.
    return QString();
}

// A project record whose id is text and whose amount is a number. Several values need work before
// they are shown: 28600.0 becomes "28600.00", the submit date loses its time, " issued " becomes
// 已开 and tax rate "13" becomes "13%". Supplier and payee are the same company with blanks around
// the name, so the output shows that the supplier is trimmed and the payee is not.
const char *fullProjectPayment = R"({
    "paymentId": "5101", "projectNameSnapshot": "滨江花园装修", "clientNameSnapshot": "滨江置业",
    "clientPrincipalSnapshot": "王经理", "projectManagerNameSnapshot": "李工", "createByName": "张伟",
    "submitDate": "2026-12-09 10:15:00", "deptName": "工程部 / 项目一部", "paymentAmount": 28600.0,
    "paymentMethod": "bank_transfer", "paymentStage": "progress", "supplierName": "  上海恒信建材有限公司 ",
    "payeeName": " 上海恒信建材有限公司", "bankName": "招商银行上海分行", "bankAccount": "6214830212345678",
    "invoiceStatus": " issued ", "invoiceType": "special", "taxRate": "13", "attachmentUrl": "1201,1202",
    "status": "submitted", "approveStatus": "approving", "paymentStatus": "unpaid", "paymentTime": null,
    "remark": "第二期材料款"})";

// The general record turns the types round: the id is a number and the amount is text. Its tax
// rate is the word "none", shown as 无, and its payment time is set, so the time is seen cut to the
// minute. The attachment list holds a single id.
const char *fullGeneralPayment = R"({
    "paymentId": 6701, "createByName": "演示管理员", "feeType": "office", "paymentAmount": "3260.00",
    "paymentMethod": "credit", "supplierName": "杭州立方办公用品有限公司", "payeeName": "杭州立方办公用品有限公司",
    "bankName": "工商银行杭州分行", "bankAccount": "1202020309900012345", "createTime": "2026-12-09 08:50:00",
    "invoiceStatus": "unissued", "invoiceType": "normal", "taxRate": "none", "attachmentUrl": "1203",
    "status": "completed", "approveStatus": "approved", "paymentStatus": "paid",
    "paymentTime": "2026-12-10 16:20:31", "remark": " 十二月办公耗材 "})";

// Builds the presentation without a provider: the record is parsed into its value object, the
// dictionary items come from paymentDictionaries and the files are whatever the caller passes.
// With no files given the presentation has no attachments, even though both fixtures name some in
// attachmentUrl.
BusinessDetailPresentation present(Payment kind, const Json &record, QList<OssFileVo> files = {})
{
    if (kind == Payment::project) {
        ProjectPaymentBusinessDetailData data;
        data.payment = ProjectPaymentDetailVo::fromJson(record);
        // Each item list must come from its own dictionary type. A list put in the wrong member
        // would leave the codes without a match, and the raw code would be shown instead of the
        // label.
        data.paymentMethodItems = itemsOf("erp_payment_method");
        data.paymentStageItems = itemsOf("erp_project_payment_stage");
        data.billStatusItems = itemsOf("erp_bill_status");
        data.approveStatusItems = itemsOf("erp_approve_status");
        data.attachments = std::move(files);
        return ProjectPaymentBusinessDetail::present(data);
    }
    GeneralPaymentBusinessDetailData data;
    data.payment = GeneralPaymentDetailVo::fromJson(record);
    // The fee type takes the place that the payment stage has in a project payment; the other
    // three lists are the same.
    data.feeTypeItems = itemsOf("erp_admin_fee_type");
    data.paymentMethodItems = itemsOf("erp_payment_method");
    data.billStatusItems = itemsOf("erp_bill_status");
    data.approveStatusItems = itemsOf("erp_approve_status");
    data.attachments = std::move(files);
    return GeneralPaymentBusinessDetail::present(data);
}

// Parses the fixture anew on each call, so a test may change the returned record without touching
// another test.
Json recordOf(Payment kind)
{
    return jsonOf(kind == Payment::project ? fullProjectPayment : fullGeneralPayment);
}

// Overwrites one key of the full record and leaves the rest, so a difference in the output comes
// from that key. A null value keeps the key in the record with null as its value: the "absent"
// rows below test null, while missing keys are tested with an empty object.
BusinessDetailPresentation presentWith(Payment kind, const char *key, const Json &value)
{
    Json record = recordOf(kind);
    record[key] = value;
    return present(kind, record);
}

// The section holding the payee: it differs between the two.
QString transferSection(Payment kind)
{
    // The supplier test looks up the section by this title, so the title has to match the one the
    // presentation gives.
    return kind == Payment::project ? QStringLiteral("付款与收款信息") : QStringLiteral("付款信息");
}

// A data row of one payment kind, its kind already given.
QTestData &newPaymentRow(Payment kind, const char *row)
{
    // The prefix keeps row names apart when the same cases are added once for each kind, and it
    // tells in a failure which detail broke.
    const std::string prefix = kind == Payment::project ? "project payment: " : "general payment: ";
    // QTest copies the row name, so the temporary string may end here. The kind is streamed first,
    // therefore "kind" must be the first column of every table filled through this helper, and the
    // caller goes on with the second.
    return QTest::newRow((prefix + row).c_str()) << kind;
}

// The data functions loop over this list to run one set of cases against both details.
constexpr Payment bothPayments[] = {Payment::project, Payment::general};

// The last path part has to equal idOf for the same kind, since the seed stores the record under
// this route and the provider is asked for that id. The flag changes just the leading path part.
const char *routeOf(Payment kind, bool av)
{
    if (kind == Payment::project) {
        return av ? "/av/project/payment/5101" : "/erp/project/payment/5101";
    }
    return av ? "/av/admin/payment/6701" : "/erp/admin/payment/6701";
}

// The template argument decides which detail the provider loads; the provider takes its api and
// reader from the world. The world is passed by reference and has to outlive the awaited task.
QCoro::Task<BusinessDetailPresentation> load(Payment kind, BusinessDetailWorld &world, QString id)
{
    if (kind == Payment::project) {
        return TodoBusinessDetailProvider<ProjectPaymentBusinessDetail>(world.api(), world.reader())
            .load(std::move(id));
    }
    return TodoBusinessDetailProvider<GeneralPaymentBusinessDetail>(world.api(), world.reader())
        .load(std::move(id));
}

// Seeds one record under its route, together with the files of both kinds. As all three files are
// on offer, a test that finds just its own ids shows that the detail asked for those listed in its
// record.
WorkflowSeed seedOf(Payment kind, bool av = false)
{
    WorkflowSeed seed;
    seed.records[routeOf(kind, av)] =
        ordered_json::parse(kind == Payment::project ? fullProjectPayment : fullGeneralPayment);
    // 1201 and 1202 belong to the project fixture, 1203 to the general one.
    seed.ossFiles = {ossFile("1201", "付款申请.pdf", ".pdf"), ossFile("1202", "合同.docx", ".docx"),
                     ossFile("1203", "发票.jpg", ".jpg")};
    return seed;
}

// Matches paymentId in the fixtures and the end of the paths in routeOf.
const char *idOf(Payment kind)
{
    return kind == Payment::project ? "5101" : "6701";
}

} // namespace

// QtTest pairs a slot with the table built by the slot of the same name ending in _data and runs
// it once per row, so the two names have to be changed together.
class TestPaymentBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void recordsKeepTextsUntrimmed();
    void invoiceStatusLabel_data();
    void invoiceStatusLabel();
    void projectPaymentPresentsEveryField();
    void generalPaymentPresentsEveryField();
    void supplier_data();
    void supplier();
    void taxRate_data();
    void taxRate();
    void invoiceType_data();
    void invoiceType();
    void paymentStatus_data();
    void paymentStatus();
    void remark_data();
    void remark();
    void codesWithoutItemShowUnchanged();

    // From here on the tests go through the provider and a served world, so they also check which
    // requests are made and in what dependence on each other.
    void fetchReadsRecordDictionariesAndFiles_data();
    void fetchReadsRecordDictionariesAndFiles();
    void failedRecordReadStartsNothing_data();
    void failedRecordReadStartsNothing();
    void failedBillStatusFailsTheDetail_data();
    void failedBillStatusFailsTheDetail();
    void failedAttachmentListDropsOnlyTheFiles_data();
    void failedAttachmentListDropsOnlyTheFiles();
};

// Reading a record does not trim, so trimming such as that of the supplier happens later, in the
// presentation. Numbers turn into text as written, 100.5 into "100.5" and 3260 into "3260".
void TestPaymentBusinessDetail::recordsKeepTextsUntrimmed()
{
    const ProjectPaymentDetailVo project = ProjectPaymentDetailVo::fromJson(jsonOf(R"({
        "paymentAmount": 100.5, "payeeName": "  张三 ", "remark": null, "taxRate": 13})"));
    QCOMPARE(project.paymentAmount, QStringLiteral("100.5"));
    QCOMPARE(project.payeeName, QStringLiteral("  张三 "));
    // QString equality does not tell a null string from an empty one, so this accepts either for a
    // JSON null.
    QCOMPARE(project.remark, QString());
    QCOMPARE(project.taxRate, QStringLiteral("13"));
    // Missing keys are no error: an empty object reads as a default record.
    QCOMPARE(ProjectPaymentDetailVo::fromJson(jsonOf("{}")), ProjectPaymentDetailVo());

    const GeneralPaymentDetailVo general = GeneralPaymentDetailVo::fromJson(jsonOf(R"({
        "paymentAmount": 3260, "bankName": " 工商银行 ", "paymentTime": null})"));
    QCOMPARE(general.paymentAmount, QStringLiteral("3260"));
    QCOMPARE(general.bankName, QStringLiteral(" 工商银行 "));
    QCOMPARE(general.paymentTime, QString());
    QCOMPARE(GeneralPaymentDetailVo::fromJson(jsonOf("{}")), GeneralPaymentDetailVo());
}

// Known codes are matched after trimming. An unknown code comes back as its own label, trimmed as
// well, so "  partly " gives "partly".
void TestPaymentBusinessDetail::invoiceStatusLabel_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("unissued") << "unissued"
                              << "未开";
    QTest::newRow("issued, trimmed") << " issued "
                                     << "已开";
    QTest::newRow("not required") << "not_required"
                                  << "无需";
    QTest::newRow("another code trimmed") << "  partly "
                                          << "partly";
    QTest::newRow("empty") << ""
                           << "";
}

void TestPaymentBusinessDetail::invoiceStatusLabel()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    QCOMPARE(invoiceStatusOptionLabel(code), label);
}

void TestPaymentBusinessDetail::projectPaymentPresentsEveryField()
{
    // Just one file is passed although the record lists 1201 and 1202. The attachments asserted
    // below therefore follow the files handed in, not the ids in the record.
    const BusinessDetailPresentation presentation =
        present(Payment::project, recordOf(Payment::project),
                {OssFileVo::fromJson(ossFile("1202", "合同.docx", ".docx"))});
    QCOMPARE(presentation.title, QStringLiteral("项目付款详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
    // Order counts, for sections and for the fields in them, because firstDifference compares by
    // position. The payment time is null in the record and still has a row with an empty value,
    // whereas an empty supplier or remark would drop its row.
    const QList<BusinessDetailSectionPresentation> expected = {
        {QStringLiteral("项目基础信息"),
         {field("项目名称", "滨江花园装修"), field("客户名称", "滨江置业"), field("客户负责人", "王经理"),
          field("项目经理", "李工"), field("申请人", "张伟"), field("申请时间", "2026-12-09"),
          field("部门名称", "工程部 / 项目一部")}},
        {QStringLiteral("付款与收款信息"),
         {amountField("付款金额", "28600.00"), field("付款方式", "银行转账"), field("付款类型", "进度款"),
          field("供应商", "上海恒信建材有限公司"), field("收款人", " 上海恒信建材有限公司"),
          field("开户行", "招商银行上海分行"), field("银行账号", "6214830212345678")}},
        {QStringLiteral("票据信息"),
         {field("发票情况", "已开"), field("发票类型", "专票"), field("税点", "13%")}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已提交", BusinessDetailTone::primary),
          statusField("审批状态", "审批中", BusinessDetailTone::primary),
          statusField("付款状态", "未支付", BusinessDetailTone::normal), field("付款时间", ""),
          field("备注", "第二期材料款")}},
    };
    const QString difference = firstDifference(presentation.sections, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // A presented attachment carries id, name, address and suffix in this order, taken from the
    // file's JSON.
    const QList<BusinessDetailAttachmentPresentation> attachments = {
        {QStringLiteral("1202"), QStringLiteral("合同.docx"),
         QStringLiteral("https://files.example.test/1202.docx"), QStringLiteral(".docx")}};
    QCOMPARE(presentation.attachments, attachments);
    // A payment fills sections and attachments and leaves the optional parts of the shared
    // presentation type unset or empty. Its statuses appear as fields of the last section instead.
    QVERIFY(!presentation.statusLabel && !presentation.statusTone && presentation.metadata.isEmpty());
    QVERIFY(presentation.tables.isEmpty() && !presentation.operationType);
}

void TestPaymentBusinessDetail::generalPaymentPresentsEveryField()
{
    Json record = recordOf(Payment::general);
    // Supplier and payee are the same text in the fixture. A different payee shows which of the
    // two the subtitle takes, and its blanks show that neither the subtitle nor the field trims
    // it.
    record["payeeName"] = "  李四 ";
    const BusinessDetailPresentation presentation = present(Payment::general, record);
    QCOMPARE(presentation.title, QStringLiteral("综合付款详情"));
    // The payee names a general payment, not the applicant, and untrimmed.
    QCOMPARE(presentation.subtitle, QStringLiteral("  李四 "));
    // The creation time is cut to the minute here, "2026-12-09 08:50", while a project payment
    // shows its submit date as a day. The remark keeps its outer blanks.
    const QList<BusinessDetailSectionPresentation> expected = {
        {QStringLiteral("付款信息"),
         {field("申请人", "演示管理员"), field("费用类型", "办公费"), amountField("付款金额", "3260.00"),
          field("付款方式", "供应商挂账"), field("供应商", "杭州立方办公用品有限公司"),
          field("收款人", "  李四 "), field("开户行", "工商银行杭州分行"),
          field("银行账号", "1202020309900012345"), field("创建时间", "2026-12-09 08:50")}},
        {QStringLiteral("票据信息"),
         {field("发票情况", "未开"), field("发票类型", "普票"), field("税点", "无")}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已完成", BusinessDetailTone::success),
          statusField("审批状态", "已通过", BusinessDetailTone::success),
          statusField("付款状态", "已支付", BusinessDetailTone::success),
          field("付款时间", "2026-12-10 16:20"), field("备注", " 十二月办公耗材 ")}},
    };
    const QString difference = firstDifference(presentation.sections, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // No files were passed, so the id in attachmentUrl alone yields no attachment.
    QVERIFY(presentation.attachments.isEmpty());
}

// The supplier is given as JSON text instead of plain text, so that a row can hold null as well as
// a string with blanks.
void TestPaymentBusinessDetail::supplier_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("supplierJson");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("value");
    for (Payment kind : bothPayments) {
        // Rows with shown set to false give an empty value that the test does not look at.
        for (const auto &[row, json, shown, value] :
             std::initializer_list<std::tuple<const char *, const char *, bool, const char *>>{
                 {"blank is left out", R"("   ")", false, ""},
                 {"empty is left out", R"("")", false, ""},
                 {"absent is left out", "null", false, ""},
                 {"trimmed", R"("  恒信建材  ")", true, "恒信建材"}}) {
            // The kind is already in the row, so the values continue in the order of the remaining
            // columns.
            newPaymentRow(kind, row) << QString::fromUtf8(json) << shown << QString::fromUtf8(value);
        }
    }
}

void TestPaymentBusinessDetail::supplier()
{
    QFETCH(Payment, kind);
    QFETCH(QString, supplierJson);
    QFETCH(bool, shown);
    QFETCH(QString, value);
    // Parsing the column restores its JSON type: null stays a null, and the quoted text keeps its
    // blanks until the presentation trims it.
    const BusinessDetailPresentation presentation = presentWith(kind, "supplierName", jsonOf(supplierJson));
    const QStringList labels = fieldLabels(*findSection(presentation, transferSection(kind)));
    // An empty supplier has to remove the whole field, not leave a label with an empty value.
    QCOMPARE(labels.contains(QStringLiteral("供应商")), shown);
    if (shown) {
        QCOMPARE(findField(presentation, QStringLiteral("供应商"))->value, value);
        // Right before the payee.
        QCOMPARE(labels.indexOf(QStringLiteral("供应商")) + 1, labels.indexOf(QStringLiteral("收款人")));
    }
    // The payee's bank details always show.
    QVERIFY(labels.contains(QStringLiteral("收款人")) && labels.contains(QStringLiteral("开户行")) &&
            labels.contains(QStringLiteral("银行账号")));
}

// Empty and null both count as zero and give "0%", and the code none gives 无 without a percent
// sign. Other rates get the sign added, whether they arrive as text "13" or as the number 6.
void TestPaymentBusinessDetail::taxRate_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("rateJson");
    QTest::addColumn<QString>("shown");
    for (Payment kind : bothPayments) {
        for (const auto &[row, json, shown] :
             std::initializer_list<std::tuple<const char *, const char *, const char *>>{
                 {"empty counts as zero", R"("")", "0%"},
                 {"absent counts as zero", "null", "0%"},
                 {"none", R"("none")", "无"},
                 {"a rate", R"("13")", "13%"},
                 {"a number", "6", "6%"}}) {
            newPaymentRow(kind, row) << QString::fromUtf8(json) << QString::fromUtf8(shown);
        }
    }
}

void TestPaymentBusinessDetail::taxRate()
{
    QFETCH(Payment, kind);
    QFETCH(QString, rateJson);
    QFETCH(QString, shown);
    const std::optional<BusinessDetailFieldPresentation> rate =
        findField(presentWith(kind, "taxRate", jsonOf(rateJson)), QStringLiteral("税点"));
    // QVERIFY leaves the test function when it fails, so the optional is not dereferenced below
    // without a value.
    QVERIFY(rate);
    QCOMPARE(rate->value, shown);
}

// Three codes have labels and another code is shown as it is. Note that not_required reads 无需发票
// here, while the invoice status shows the same code as 无需; the two label sets must not be merged.
void TestPaymentBusinessDetail::invoiceType_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    for (Payment kind : bothPayments) {
        for (const auto &[row, code, shown] :
             std::initializer_list<std::tuple<const char *, const char *, const char *>>{
                 {"special", "special", "专票"},
                 {"normal", "normal", "普票"},
                 {"not required", "not_required", "无需发票"},
                 {"outside the three", "electronic", "electronic"},
                 {"empty", "", ""}}) {
            newPaymentRow(kind, row) << QString::fromUtf8(code) << QString::fromUtf8(shown);
        }
    }
}

void TestPaymentBusinessDetail::invoiceType()
{
    QFETCH(Payment, kind);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    // The code is wrapped directly into a JSON string, so unlike the JSON columns of other tables
    // this one needs no quotes in its rows. An empty code is an empty string here, not null, and
    // the field still has to exist.
    const std::optional<BusinessDetailFieldPresentation> type =
        findField(presentWith(kind, "invoiceType", Json(code.toStdString())), QStringLiteral("发票类型"));
    QVERIFY(type);
    QCOMPARE(type->value, shown);
}

// Only unpaid and paid are translated in these rows. Other texts are shown unchanged and get their
// tone from what they say: 支付失败 becomes danger and 处理中 primary, while "partial" stays normal.
void TestPaymentBusinessDetail::paymentStatus_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    for (Payment kind : bothPayments) {
        for (const auto &[row, code, shown, tone] :
             std::initializer_list<std::tuple<const char *, const char *, const char *, BusinessDetailTone>>{
                 {"unpaid", "unpaid", "未支付", BusinessDetailTone::normal},
                 {"paid", "paid", "已支付", BusinessDetailTone::success},
                 {"another code unchanged", "partial", "partial", BusinessDetailTone::normal},
                 {"another code toned by its text", "支付失败", "支付失败", BusinessDetailTone::danger},
                 {"processing text", "处理中", "处理中", BusinessDetailTone::primary},
                 {"empty", "", "", BusinessDetailTone::normal}}) {
            newPaymentRow(kind, row) << QString::fromUtf8(code) << QString::fromUtf8(shown) << tone;
        }
    }
}

void TestPaymentBusinessDetail::paymentStatus()
{
    QFETCH(Payment, kind);
    QFETCH(QString, code);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    const std::optional<BusinessDetailFieldPresentation> status =
        findField(presentWith(kind, "paymentStatus", Json(code.toStdString())), QStringLiteral("付款状态"));
    QVERIFY(status);
    QCOMPARE(status->value, shown);
    // The field keeps its status kind even when the code is empty or unknown.
    QCOMPARE(status->kind, BusinessDetailValueKind::status);
    // Tones are compared through their texts, so a failure prints names instead of bare enum
    // values.
    QCOMPARE(businessDetailToneText(status->tone), businessDetailToneText(tone));
}

// Empty and null remove the remark. A remark that is shown keeps its blanks, unlike the supplier.
void TestPaymentBusinessDetail::remark_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("value");
    for (Payment kind : bothPayments) {
        for (const auto &[row, json, shown, value] :
             std::initializer_list<std::tuple<const char *, const char *, bool, const char *>>{
                 {"empty", R"("")", false, ""},
                 {"absent", "null", false, ""},
                 {"shown unchanged", R"(" 第二期 ")", true, " 第二期 "}}) {
            newPaymentRow(kind, row) << QString::fromUtf8(json) << shown << QString::fromUtf8(value);
        }
    }
}

void TestPaymentBusinessDetail::remark()
{
    QFETCH(Payment, kind);
    QFETCH(QString, remarkJson);
    QFETCH(bool, shown);
    QFETCH(QString, value);
    const BusinessDetailPresentation presentation = presentWith(kind, "remark", jsonOf(remarkJson));
    QCOMPARE(sectionTitles(presentation).last(), QStringLiteral("状态信息"));
    const BusinessDetailSectionPresentation &status = presentation.sections.last();
    // The remark is the last field of the last section, so without it the payment time moves to
    // the end. Checking the last label covers both the presence and the place of the remark.
    QCOMPARE(status.fields.last().label, shown ? QStringLiteral("备注") : QStringLiteral("付款时间"));
    if (shown) {
        QCOMPARE(status.fields.last().value, value);
        QVERIFY(!status.fields.last().fullWidth);
    }
}

// A code that its dictionary does not list is shown as it came, so an unknown value stays visible
// to the reader.
void TestPaymentBusinessDetail::codesWithoutItemShowUnchanged()
{
    Json project = recordOf(Payment::project);
    // The leading blank is the point: the dictionary lookup does not trim, so " cash" misses the
    // entry "cash" and is shown with its blank. The invoice status, in contrast, is trimmed before
    // its lookup.
    project["paymentMethod"] = " cash";
    project["paymentStage"] = "final";
    project["status"] = "archived";
    const BusinessDetailPresentation projectPresentation = present(Payment::project, project);
    QCOMPARE(findField(projectPresentation, QStringLiteral("付款方式"))->value, QStringLiteral(" cash"));
    QCOMPARE(findField(projectPresentation, QStringLiteral("付款类型"))->value, QStringLiteral("final"));
    QCOMPARE(findField(projectPresentation, QStringLiteral("单据状态"))->value, QStringLiteral("archived"));

    Json general = recordOf(Payment::general);
    general["feeType"] = "rent";
    const BusinessDetailPresentation generalPresentation = present(Payment::general, general);
    QCOMPARE(findField(generalPresentation, QStringLiteral("费用类型"))->value, QStringLiteral("rent"));

    // A record without any field presents every section with its defaults.
    const BusinessDetailPresentation empty = present(Payment::project, jsonOf("{}"));
    QCOMPARE(sectionTitles(empty),
             QStringList({QStringLiteral("项目基础信息"), QStringLiteral("付款与收款信息"),
                          QStringLiteral("票据信息"), QStringLiteral("状态信息")}));
    QCOMPARE(findField(empty, QStringLiteral("税点"))->value, QStringLiteral("0%"));
    // Without an approve status the field shows the label of "approving", not an empty text. The
    // payee, by contrast, keeps its row with an empty value.
    QCOMPARE(findField(empty, QStringLiteral("审批状态"))->value, QStringLiteral("审批中"));
    QCOMPARE(findField(empty, QStringLiteral("收款人"))->value, QString());
}

// Each row names the four dictionary types its detail reads and the one path that lists its files.
// The ids stand in that path as in attachmentUrl, joined by a comma.
void TestPaymentBusinessDetail::fetchReadsRecordDictionariesAndFiles_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<bool>("av");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("attachmentPath");
    const QStringList projectTypes = {
        QStringLiteral("erp_payment_method"), QStringLiteral("erp_project_payment_stage"),
        QStringLiteral("erp_bill_status"), QStringLiteral("erp_approve_status")};
    const QStringList generalTypes = {QStringLiteral("erp_admin_fee_type"),
                                      QStringLiteral("erp_payment_method"), QStringLiteral("erp_bill_status"),
                                      QStringLiteral("erp_approve_status")};
    QTest::newRow("project payment") << Payment::project << false << projectTypes
                                     << "/resource/oss/listByIds/1201,1202";
    QTest::newRow("project payment in av")
        << Payment::project << true << projectTypes << "/resource/oss/listByIds/1201,1202";
    QTest::newRow("general payment") << Payment::general << false << generalTypes
                                     << "/resource/oss/listByIds/1203";
    QTest::newRow("general payment in av")
        << Payment::general << true << generalTypes << "/resource/oss/listByIds/1203";
}

void TestPaymentBusinessDetail::fetchReadsRecordDictionariesAndFiles()
{
    QFETCH(Payment, kind);
    QFETCH(bool, av);
    QFETCH(QStringList, types);
    QFETCH(QString, attachmentPath);
    // The flag goes both to the seed's route and to the world. If the two differed, the record
    // would be stored under a path that the provider does not ask for.
    BusinessDetailWorld world(seedOf(kind, av), paymentDictionaries(), av);
    QVERIFY(world.signedIn);
    // The id is padded with blanks, as in " 5101 ". The count on the plain route below shows that
    // it is trimmed before it becomes part of the path.
    const auto outcome = awaitOutcome(load(kind, world, QStringLiteral(" %1 ").arg(idOf(kind))));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const BusinessDetailPresentation &presentation = *outcome.value;
    if (kind == Payment::project) {
        QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
        QCOMPARE(findField(presentation, QStringLiteral("付款类型"))->value, QStringLiteral("进度款"));
        QCOMPARE(attachmentIds(presentation), QStringList({QStringLiteral("1201"), QStringLiteral("1202")}));
    } else {
        QCOMPARE(presentation.subtitle, QStringLiteral("杭州立方办公用品有限公司"));
        QCOMPARE(findField(presentation, QStringLiteral("费用类型"))->value, QStringLiteral("办公费"));
        QCOMPARE(attachmentIds(presentation), QStringList{QStringLiteral("1203")});
    }
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value,
             kind == Payment::project ? QStringLiteral("审批中") : QStringLiteral("已通过"));

    // One read of the record is enough; a second would mean that it was fetched again for the
    // attachments or the dictionaries.
    QCOMPARE(world.count(routeOf(kind, av)), std::size_t(1));
    for (const QString &type : types) {
        QVERIFY2(world.dictionaryReads(type.toStdString()) == 1, qPrintable(type));
    }
    // With each listed type read once and a total of four, no other dictionary can have been read.
    QCOMPARE(world.dictionaryReads(), std::size_t(4));
    // The files are listed by one request for all ids together, not by one request per file.
    QCOMPARE(world.attachmentPaths(), std::vector<std::string>{attachmentPath.toStdString()});
}

// The expected texts differ by kind, which shows that each detail brings its own message for a
// failed record read.
void TestPaymentBusinessDetail::failedRecordReadStartsNothing_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QString>("message");
    QTest::newRow("project payment") << Payment::project << "/erp/project/payment/9999"
                                     << "获取项目付款详情失败";
    QTest::newRow("general payment") << Payment::general << "/erp/admin/payment/9999"
                                     << "获取综合付款详情失败";
}

void TestPaymentBusinessDetail::failedRecordReadStartsNothing()
{
    QFETCH(Payment, kind);
    QFETCH(QString, route);
    QFETCH(QString, message);
    BusinessDetailWorld world(seedOf(kind), paymentDictionaries());
    QVERIFY(world.signedIn);
    // No record is seeded under 9999, so the very first read fails.
    const auto outcome = awaitOutcome(load(kind, world, QStringLiteral("9999")));
    QVERIFY(outcome.done && !outcome.value);
    // The read's own failure text.
    QCOMPARE(apiMessageOf(outcome.error), message);
    QCOMPARE(world.count(route.toStdString()), std::size_t(1));
    // The dictionaries and files are requested after the record has arrived, so a failed record
    // costs a single request. Starting them together with the record would break these two counts.
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
    QCOMPARE(world.attachmentReads(), std::size_t(0));
}

void TestPaymentBusinessDetail::failedBillStatusFailsTheDetail_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::newRow("project payment") << Payment::project;
    QTest::newRow("general payment") << Payment::general;
}

void TestPaymentBusinessDetail::failedBillStatusFailsTheDetail()
{
    QFETCH(Payment, kind);
    BusinessDetailWorld world(seedOf(kind), paymentDictionaries());
    QVERIFY(world.signedIn);
    // Just one of the four dictionaries fails, and that is enough: a failed dictionary fails the
    // whole load, and its message is passed on as the error.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_bill_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    const auto outcome = awaitOutcome(load(kind, world, QString::fromLatin1(idOf(kind))));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    // Every read started with it ran to its end.
    QCOMPARE(world.dictionaryReads(), std::size_t(4));
    // The file list is read once although the load fails, so it does not wait for the dictionaries
    // to succeed.
    QCOMPARE(world.attachmentReads(), std::size_t(1));
}

void TestPaymentBusinessDetail::failedAttachmentListDropsOnlyTheFiles_data()
{
    QTest::addColumn<Payment>("kind");
    QTest::newRow("project payment") << Payment::project;
    QTest::newRow("general payment") << Payment::general;
}

// Files are treated as an extra: when their list fails, the load still succeeds with no
// attachments. This is the opposite of a failed dictionary, which ends in an error.
void TestPaymentBusinessDetail::failedAttachmentListDropsOnlyTheFiles()
{
    QFETCH(Payment, kind);
    BusinessDetailWorld world(seedOf(kind), paymentDictionaries());
    QVERIFY(world.signedIn);
    // The wildcard covers the id lists of both kinds, "1201,1202" and "1203".
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*",
                                Fault::envelopeCode(500, "附件服务不可用"));
    const auto outcome = awaitOutcome(load(kind, world, QString::fromLatin1(idOf(kind))));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QVERIFY(outcome.value->attachments.isEmpty());
    QCOMPARE(sectionTitles(*outcome.value).last(), QStringLiteral("状态信息"));
    // A filled status field shows that the record and dictionary results survived the failed file
    // read.
    QVERIFY(!findField(*outcome.value, QStringLiteral("单据状态"))->value.isEmpty());
    // The failed list is not requested a second time.
    QCOMPARE(world.attachmentReads(), std::size_t(1));
}

// The class with Q_OBJECT is defined in a source file, so its moc output has to be included after
// it, or the meta-object would be missing at link time.
APP_TEST_GUILESS_MAIN(TestPaymentBusinessDetail)
#include "test_payment_business_detail.moc"
