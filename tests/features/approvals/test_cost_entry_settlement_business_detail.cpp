/*
 * Checks how a cost entry and a project settlement turn from service JSON into the detail shown
 * for an approval. The tests work at three levels: reading the JSON into a record, presenting that
 * record with dictionary items and files, and loading the whole detail through a provider from a
 * test service. Two complete sample records serve all levels; most presentation tests replace only
 * the members they are about, and the load tests seed the same text under a route. The load tests
 * also count requests, which fixes the order of a load: the record first, then its dictionaries
 * and files. A failed dictionary fails the detail, while a failed file list only costs its files.
 */
#include "core/decimal.h"
#include "core/errors.h"
#include "features/cost_entries/project_cost_entry_business_detail_provider.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"
#include "features/settlements/format_ratio_percent_text.h"
#include "features/settlements/project_settlement_business_detail_provider.h"
#include "features/settlements/project_settlement_business_detail_vo.h"

#include "business_detail_world.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <string>
#include <vector>

using ordered_json = nlohmann::ordered_json;

using namespace BusinessDetailWorldSupport;

namespace {

// Parses any JSON value and not only an object, so a data row can hold null, a quoted text or an
// array as the value of one member.
Json jsonOf(const char *text)
{
    return JsonText::parse(text);
}

// The overload for data columns, which hold QString; the parser is given UTF-8 bytes.
Json jsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// The two dictionaries both details read, as the service sends them.
std::map<std::string, ordered_json> billDictionaries()
{
    // Each entry pairs the text shown with the code a record carries: a status of "completed" is
    // shown as "已完成". The expected sections below rest on these pairs, so a changed text here must
    // be changed there too.
    return {
        {"erp_bill_status",
         ordered_json::array({dictEntry("已提交", "submitted"), dictEntry("已完成", "completed"),
                              dictEntry("已作废", "voided")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "approving"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
    };
}

QList<DictItem> itemsOf(const std::string &type)
{
    // The qualified name is needed. Inside this namespace the one-argument itemsOf hides the
    // support function of the same name, which the using directive makes visible only further out.
    return BusinessDetailWorldSupport::itemsOf(billDictionaries(), type);
}

// Keeps the files in the order given, which lets a test hand them over out of id order and see
// that the presentation does not sort them.
QList<OssFileVo> filesOf(std::initializer_list<ordered_json> files)
{
    QList<OssFileVo> result;
    for (const ordered_json &file : files) {
        result.append(OssFileVo::fromJson(file));
    }
    return result;
}

// The first place where the sections differ, or empty text when they are the same.
QString firstDifference(const QList<BusinessDetailSectionPresentation> &actual,
                        const QList<BusinessDetailSectionPresentation> &expected)
{
    // Walks to the longer of the two lists, so that a missing or an extra section at the end is
    // found as well. With four sections against five that start alike, index 4 reports "sections
    // 4, wanted 5".
    const auto count = std::max(actual.size(), expected.size());
    for (qsizetype index = 0; index < count; ++index) {
        if (index >= actual.size() || index >= expected.size()) {
            return QStringLiteral("sections %1, wanted %2").arg(actual.size()).arg(expected.size());
        }
        const BusinessDetailSectionPresentation &got = actual[index];
        const BusinessDetailSectionPresentation &want = expected[index];
        if (got.title != want.title) {
            return QStringLiteral("section %1: %2, wanted %3").arg(index).arg(got.title, want.title);
        }
        // Labels are compared as whole lists before any field is. This names a missing, extra or
        // moved field clearly, and it guards the loop below, which indexes the actual fields by
        // the positions of the expected ones.
        if (fieldLabels(got) != fieldLabels(want)) {
            return got.title + QStringLiteral(": ") + fieldLabels(got).join(QLatin1Char(',')) +
                   QStringLiteral(", wanted ") + fieldLabels(want).join(QLatin1Char(','));
        }
        for (qsizetype position = 0; position < want.fields.size(); ++position) {
            const BusinessDetailFieldPresentation &field = got.fields[position];
            const BusinessDetailFieldPresentation &wanted = want.fields[position];
            // Full equality of the field, so a wrong kind, tone or width counts as a difference
            // even when the text is right. That is why the message prints all four for both sides.
            if (!(field == wanted)) {
                // All nine texts go in through a single arg call. Chained calls would search the
                // already inserted values for placeholders again, and values here may hold percent
                // signs.
                return QStringLiteral("%1: %2 %3 %4 %5, wanted %6 %7 %8 %9")
                    .arg(field.label, field.value, businessDetailValueKindText(field.kind),
                         businessDetailToneText(field.tone), field.fullWidth ? "full" : "half", wanted.value,
                         businessDetailValueKindText(wanted.kind), businessDetailToneText(wanted.tone),
                         wanted.fullWidth ? "full" : "half");
            }
        }
    }
    return QString();
}

// Some members are uneven on purpose of the checks: blanks around the project name and the remark,
// file ids out of ascending order, and times with seconds. The cost type's name "材料费" also differs
// from "材料成本", the label its code "material" would give, so a test can tell which of the two was
// shown.
const char *fullCostEntry = R"({
    "costEntryId": 7101, "projectNameSnapshot": " 滨江花园装修 ", "clientNameSnapshot": "滨江置业",
    "clientPrincipalSnapshot": "王经理", "projectManagerNameSnapshot": "李工", "entryType": "project_payment",
    "costType": "material", "costTypeName": "材料费", "costAmount": 2150.0, "costDate": "2026-11-27 00:00:00",
    "paymentMethod": "bank_transfer", "supplierName": "苏州恒达五金有限公司", "payeeName": "苏州恒达五金有限公司",
    "bankName": "建设银行苏州分行", "bankAccount": "6227001234567890", "paymentStatus": "paid",
    "attachmentUrl": "802,801", "status": "completed", "approveStatus": "approved", "createByName": "张伟",
    "remark": "  五金辅材 ", "createTime": "2026-11-28 10:00:00"})";

// Presents a record without any service: the dictionary items come from billDictionaries and the
// files from the caller. Files left out mean an entry without attachments, whatever its
// attachmentUrl lists.
BusinessDetailPresentation presentCostEntry(const Json &record, QList<OssFileVo> files = {})
{
    ProjectCostEntryBusinessDetailData data;
    data.entry = ProjectCostEntryBusinessDetailVo::fromJson(record);
    data.billStatusItems = itemsOf("erp_bill_status");
    data.approveStatusItems = itemsOf("erp_approve_status");
    data.attachments = std::move(files);
    return ProjectCostEntryBusinessDetail::present(data);
}

// The full cost entry with some members replaced (a JSON object of the new values).
Json costEntryWith(const char *changes)
{
    Json record = jsonOf(fullCostEntry);
    const Json replaced = jsonOf(changes);
    // Replaces top-level members one by one and adds those the record lacks. A null in the changes
    // is stored as null and does not remove the member, so {"payeeName": null} tests a null payee
    // and not an absent one.
    for (auto member = replaced.begin(); member != replaced.end(); ++member) {
        record[member.key()] = member.value();
    }
    return record;
}

// Amounts are given partly as numbers and partly as texts, since both forms have to be read.
// Profit and bonus fit together: 12000.00 less 1550.50 is 10449.50, and 0.05 of that is 522.475,
// given as 522.48. The material file ids have blanks around them, which must not reach the request
// path.
const char *fullSettlement = R"({
    "settlementId": "7201", "projectNameSnapshot": "滨江花园装修", "clientNameSnapshot": "滨江置业",
    "clientPrincipalSnapshot": "王经理", "projectManagerNameSnapshot": "李工",
    "settlementDate": "2026-11-20 00:00:00", "finalReceivableAmount": "12000.00", "totalCostAmount": "1550.50",
    "laborCost": 1201.0, "materialCost": "350.50", "laborAttachmentUrl": "901",
    "materialAttachmentUrl": " 902,903 ", "otherAttachmentUrl": "904", "paymentAmount": "0.00",
    "reimbursementAmount": 0, "otherCost": "0.00", "costEntryAmount": 10.25, "allocatedCost": "26.67",
    "profitAmount": "10449.50", "bonusRate": 0.05, "bonusAmount": "522.48",
    "bonusItems": [{"userName": "李工", "deptName": "工程部", "bonusAmount": "522.48"}],
    "status": "submitted", "approveStatus": "approving", "remark": " 年底结算 ",
    "createTime": "2026-11-20 09:30:00"})";

// The three file lists stay apart up to the presentation, because the list a file comes in decides
// the prefix of its name. Swapping two arguments would still compile and would only show in those
// names.
BusinessDetailPresentation presentSettlement(const Json &record, QList<OssFileVo> labor = {},
                                             QList<OssFileVo> material = {}, QList<OssFileVo> other = {})
{
    ProjectSettlementBusinessDetailData data;
    data.settlement = ProjectSettlementBusinessDetailVo::fromJson(record);
    data.billStatusItems = itemsOf("erp_bill_status");
    data.approveStatusItems = itemsOf("erp_approve_status");
    data.laborAttachments = std::move(labor);
    data.materialAttachments = std::move(material);
    data.otherAttachments = std::move(other);
    return ProjectSettlementBusinessDetail::present(data);
}

// Replaces one top-level member of a fresh copy, so rows cannot affect each other. The value may
// be a whole array, as for the bonus lines.
Json settlementWith(const char *key, const Json &value)
{
    Json record = jsonOf(fullSettlement);
    record[key] = value;
    return record;
}

std::vector<ordered_json> storedFiles()
{
    // Holds the files of both sample records, 801 and 802 for the cost entry and 901 to 904 for
    // the settlement. A load that asked for the wrong ids could therefore get real files back,
    // which is why the load tests compare ids, names or paths.
    return {ossFile("801", "发票.pdf", ".pdf"),     ossFile("802", "收据.jpg", ".jpg"),
            ossFile("901", "工资表.xlsx", ".xlsx"), ossFile("902", "材料单.pdf", ".pdf"),
            ossFile("903", "验收照片.jpg", ".jpg"), ossFile("904", "其他凭证.pdf", ".pdf")};
}

WorkflowSeed seedWith(const std::string &path, const char *record)
{
    WorkflowSeed seed;
    // The record is stored under its complete path, id and prefix included. A load of another id
    // or with another prefix finds nothing there, which the tests of a failed record read make use
    // of.
    seed.records[path] = ordered_json::parse(record);
    seed.ossFiles = storedFiles();
    return seed;
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus "_data", so the two must
// be renamed together. Every row builds its own record or world, and no state is kept in the class
// between tests.
class TestCostEntrySettlementBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void costEntryRecordTrimsTexts();
    void costEntryPresentsEveryField();
    void companyEntryHasNoProjectSection_data();
    void companyEntryHasNoProjectSection();
    void costEntrySubtitleFallsBack_data();
    void costEntrySubtitleFallsBack();
    void costTypeShown_data();
    void costTypeShown();
    void costEntryPaymentMethod_data();
    void costEntryPaymentMethod();
    void costEntryPaymentStatus_data();
    void costEntryPaymentStatus();
    void costEntryOptionalFields();

    void settlementRecordReadsTextsAndBonusLines();
    void settlementWithoutBonusArrayHasNoLines_data();
    void settlementWithoutBonusArrayHasNoLines();
    void ratioPercentText_data();
    void ratioPercentText();
    void settlementPresentsEveryField();
    void bonusRate_data();
    void bonusRate();
    void bonusAllocation_data();
    void bonusAllocation();
    void settlementWithoutRemarkKeepsCreationTime();
    void settlementAttachmentsNamedByKind();

    void costEntryFetchReadsRecordDictionariesAndFiles_data();
    void costEntryFetchReadsRecordDictionariesAndFiles();
    void costEntryFailedRecordReadStartsNothing();
    void costEntryFailedBillStatusFailsTheDetail();
    void costEntryFailedAttachmentListDropsOnlyTheFiles();
    void settlementFetchReadsThreeFileLists_data();
    void settlementFetchReadsThreeFileLists();
    void settlementFailedLaborListKeepsTheOtherFiles();
    void settlementFailedRecordReadStartsNothing();
    void settlementFailedBillStatusFailsTheDetail();
};

void TestCostEntrySettlementBusinessDetail::costEntryRecordTrimsTexts()
{
    const ProjectCostEntryBusinessDetailVo entry = ProjectCostEntryBusinessDetailVo::fromJson(jsonOf(R"({
        "costEntryId": 42, "costAmount": 1200.5, "remark": "  五金 辅材  ", "payeeName": null,
        "costTypeName": "  ", "paymentMethod": " cash "})"));
    // The id arrives as a number and is kept as text, so 42 becomes "42".
    QCOMPARE(entry.costEntryId, std::optional<QString>(QStringLiteral("42")));
    QCOMPARE(entry.costAmount, QStringLiteral("1200.5"));
    QCOMPARE(entry.remark, QStringLiteral("五金 辅材"));
    // Null, blank and absent texts all read as empty, so the presentation has a single case of
    // "nothing there" to handle. Only outer blanks go: the one inside "五金 辅材" stays.
    QCOMPARE(entry.payeeName, QString());
    QCOMPARE(entry.costTypeName, QString());
    QCOMPARE(entry.paymentMethod, QStringLiteral("cash"));
    QCOMPARE(entry.createTime, QString());

    const ProjectCostEntryBusinessDetailVo unnamed =
        ProjectCostEntryBusinessDetailVo::fromJson(jsonOf(R"({"costEntryId": ""})"));
    // An empty id gives no id at all rather than an id with empty text, so code that needs one can
    // test the optional.
    QVERIFY(!unnamed.costEntryId);
}

void TestCostEntrySettlementBusinessDetail::costEntryPresentsEveryField()
{
    const BusinessDetailPresentation presentation =
        presentCostEntry(jsonOf(fullCostEntry),
                         filesOf({ossFile("802", "收据.jpg", ".jpg"), ossFile("801", "发票.pdf", ".pdf")}));
    QCOMPARE(presentation.title, QStringLiteral("成本录入详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
    // The order of sections and of fields is part of the check. The values also show the
    // formatting: 2150.0 gets two decimals as "2150.00", the cost date loses its time, the
    // creation time loses only its seconds, and the padded project name and remark are trimmed.
    const QList<BusinessDetailSectionPresentation> expected = {
        {QStringLiteral("项目基础信息"),
         {field("项目名称", "滨江花园装修"), field("客户名称", "滨江置业"), field("客户负责人", "王经理"),
          field("项目负责人", "李工")}},
        {QStringLiteral("成本信息"),
         {field("成本类型", "材料费"), amountField("成本金额", "2150.00"),
          field("成本发生日期", "2026-11-27")}},
        {QStringLiteral("付款信息"),
         {field("录入类型", "项目付款"), field("付款方式", "电汇"), field("供应商", "苏州恒达五金有限公司"),
          field("收款人", "苏州恒达五金有限公司"), field("开户行", "建设银行苏州分行"),
          field("银行账号", "6227001234567890"),
          statusField("付款状态", "已支付", BusinessDetailTone::success)}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已完成", BusinessDetailTone::success),
          statusField("审批状态", "已通过", BusinessDetailTone::success)}},
        {QStringLiteral("其他信息"),
         {field("申请人", "张伟"), field("备注", "五金辅材"), field("创建时间", "2026-11-28 10:00")}},
    };
    const QString difference = firstDifference(presentation.sections, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // 802 stays before 801, as the files were handed over; sorting by id would fail here.
    QCOMPARE(attachmentIds(presentation), QStringList({QStringLiteral("802"), QStringLiteral("801")}));
    QCOMPARE(attachmentNames(presentation),
             QStringList({QStringLiteral("收据.jpg"), QStringLiteral("发票.pdf")}));
    QCOMPARE(presentation.attachments.first().url, QStringLiteral("https://files.example.test/802.jpg"));
    // The optional parts that a cost entry does not use must stay unset, not be filled with empty
    // values.
    QVERIFY(!presentation.statusLabel && !presentation.statusTone && presentation.metadata.isEmpty());
    QVERIFY(presentation.tables.isEmpty() && !presentation.operationType);
}

void TestCostEntrySettlementBusinessDetail::companyEntryHasNoProjectSection_data()
{
    // The column holds JSON text, quotes included. That lets one column give a padded text as well
    // as a real null.
    QTest::addColumn<QString>("entryTypeJson");
    QTest::addColumn<bool>("projectSection");
    QTest::addColumn<QString>("entryTypeLabel");
    QTest::newRow("company entry") << R"("admin_payment")" << false << "综合付款";
    QTest::newRow("company entry with blanks, trimmed") << R"(" admin_payment ")" << false << "综合付款";
    QTest::newRow("project entry") << R"("project_payment")" << true << "项目付款";
    // Only the exact code "admin_payment", after trimming, drops the project section. A missing
    // type or an unknown one counts as a project entry, and so does the same code in capitals.
    QTest::newRow("no entry type") << "null" << true << "-";
    QTest::newRow("other entry type shown trimmed") << R"(" payment ")" << true << "payment";
    QTest::newRow("codes compared exactly") << R"("ADMIN_PAYMENT")" << true << "ADMIN_PAYMENT";
}

void TestCostEntrySettlementBusinessDetail::companyEntryHasNoProjectSection()
{
    QFETCH(QString, entryTypeJson);
    QFETCH(bool, projectSection);
    QFETCH(QString, entryTypeLabel);
    Json record = jsonOf(fullCostEntry);
    record["entryType"] = jsonOf(entryTypeJson);
    const BusinessDetailPresentation presentation = presentCostEntry(record);
    QStringList titles = {QStringLiteral("成本信息"), QStringLiteral("付款信息"), QStringLiteral("状态信息"),
                          QStringLiteral("其他信息")};
    // The project section comes first when it is shown at all, hence the prepend; the other four
    // keep their order in both cases.
    if (projectSection) {
        titles.prepend(QStringLiteral("项目基础信息"));
    }
    QCOMPARE(sectionTitles(presentation), titles);
    QCOMPARE(findField(presentation, QStringLiteral("录入类型"))->value, entryTypeLabel);
    // The project name still names the entry.
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
}

void TestCostEntrySettlementBusinessDetail::costEntrySubtitleFallsBack_data()
{
    // The rows walk down the fallback chain, each blanking one more source: project name, payee,
    // name of the cost type, label of its code, the code itself, and last a fixed text. Blank
    // counts as missing at each step.
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("subtitle");
    // A payee is present too, so this row shows that the project name comes first and not merely
    // that it is used.
    QTest::newRow("project name") << R"({"payeeName": "张三"})"
                                  << "滨江花园装修";
    QTest::newRow("blank project name: the payee")
        << R"({"projectNameSnapshot": "  ", "payeeName": " 张三 "})"
        << "张三";
    QTest::newRow("no payee: the cost type's name")
        << R"({"projectNameSnapshot": null, "payeeName": "", "costTypeName": "办公用品"})"
        << "办公用品";
    QTest::newRow("no name: the cost type's label")
        << R"({"projectNameSnapshot": null, "payeeName": null, "costTypeName": null, "costType": "labor"})"
        << "人工成本";
    QTest::newRow("an unlisted cost type shown as it is")
        << R"({"projectNameSnapshot": null, "payeeName": null, "costTypeName": null, "costType": "1862"})"
        << "1862";
    QTest::newRow("all blank")
        << R"({"projectNameSnapshot": " ", "payeeName": null, "costTypeName": " ", "costType": ""})"
        << "成本录入";
}

void TestCostEntrySettlementBusinessDetail::costEntrySubtitleFallsBack()
{
    QFETCH(QString, changes);
    QFETCH(QString, subtitle);
    Json record = costEntryWith(changes.toUtf8().constData());
    // Makes each row a company entry, which has no project section. The subtitle must still take
    // the project name where there is one, so the choice of subtitle does not depend on that
    // section being shown.
    record["entryType"] = "admin_payment";
    const BusinessDetailPresentation presentation = presentCostEntry(record);
    QCOMPARE(presentation.subtitle, subtitle);
    QVERIFY(!findSection(presentation, QStringLiteral("项目基础信息")));
}

void TestCostEntrySettlementBusinessDetail::costTypeShown_data()
{
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("shown");
    // Name and code disagree here, which proves that the record's own name goes before the label
    // of the code.
    QTest::newRow("the name") << R"({"costTypeName": "材料费", "costType": "labor"})"
                              << "材料费";
    QTest::newRow("labor") << R"({"costTypeName": null, "costType": "labor"})"
                           << "人工成本";
    QTest::newRow("material") << R"({"costTypeName": "", "costType": "material"})"
                              << "材料成本";
    QTest::newRow("payment") << R"({"costTypeName": null, "costType": "payment"})"
                             << "项目付款";
    QTest::newRow("reimbursement") << R"({"costTypeName": null, "costType": "reimbursement"})"
                                   << "报销金额";
    QTest::newRow("other") << R"({"costTypeName": null, "costType": "other"})"
                           << "其他成本";
    // With neither name nor code the value is empty, not the dash that an absent payment method
    // gets.
    QTest::newRow("nothing") << R"({"costTypeName": null, "costType": null})"
                             << "";
}

void TestCostEntrySettlementBusinessDetail::costTypeShown()
{
    QFETCH(QString, changes);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation =
        presentCostEntry(costEntryWith(changes.toUtf8().constData()));
    QCOMPARE(findField(presentation, QStringLiteral("成本类型"))->value, shown);
}

void TestCostEntrySettlementBusinessDetail::costEntryPaymentMethod_data()
{
    QTest::addColumn<QString>("methodJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bank transfer") << R"("bank_transfer")"
                                   << "电汇";
    QTest::newRow("cash") << R"("cash")"
                          << "现金";
    QTest::newRow("supplier credit") << R"("credit")"
                                     << "供应商挂账";
    // A code outside the known three is shown as it came, only trimmed, so that the reader sees
    // the real value and not a dash.
    QTest::newRow("outside the three, trimmed") << R"("  peer_company ")"
                                                << "peer_company";
    // No case folding: "CASH" is not "cash" and is therefore shown as an unknown code.
    QTest::newRow("codes compared exactly") << R"("CASH")"
                                            << "CASH";
    QTest::newRow("blank") << R"("   ")"
                           << "-";
    QTest::newRow("absent") << "null"
                            << "-";
}

void TestCostEntrySettlementBusinessDetail::costEntryPaymentMethod()
{
    QFETCH(QString, methodJson);
    QFETCH(QString, shown);
    Json record = jsonOf(fullCostEntry);
    record["paymentMethod"] = jsonOf(methodJson);
    // The optional holds its own copy of the field, so it stays valid after the temporary
    // presentation is gone.
    const std::optional<BusinessDetailFieldPresentation> method =
        findField(presentCostEntry(record), QStringLiteral("付款方式"));
    QVERIFY(method);
    QCOMPARE(method->value, shown);
    // The method is ordinary text, unlike the payment status, which has the status kind and a
    // tone.
    QCOMPARE(method->kind, BusinessDetailValueKind::plain);
}

void TestCostEntrySettlementBusinessDetail::costEntryPaymentStatus_data()
{
    QTest::addColumn<QString>("statusJson");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    QTest::newRow("paid") << R"("paid")"
                          << "已支付" << BusinessDetailTone::success;
    QTest::newRow("unpaid") << R"("unpaid")"
                            << "未支付" << BusinessDetailTone::normal;
    // An unknown code keeps its trimmed text and gets the normal tone unless its wording says
    // otherwise, as in the next row.
    QTest::newRow("another code unchanged") << R"(" partial ")"
                                            << "partial" << BusinessDetailTone::normal;
    // The text is no known code, so it is shown unchanged, but its wording still decides the tone
    // and makes it danger. Showing the text and choosing the tone are thus two separate steps.
    QTest::newRow("another code toned by its text") << R"("支付失败")"
                                                    << "支付失败" << BusinessDetailTone::danger;
    QTest::newRow("blank is dashed") << R"("  ")"
                                     << "-" << BusinessDetailTone::normal;
    QTest::newRow("absent is dashed") << "null"
                                      << "-" << BusinessDetailTone::normal;
}

void TestCostEntrySettlementBusinessDetail::costEntryPaymentStatus()
{
    QFETCH(QString, statusJson);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    Json record = jsonOf(fullCostEntry);
    record["paymentStatus"] = jsonOf(statusJson);
    const std::optional<BusinessDetailFieldPresentation> status =
        findField(presentCostEntry(record), QStringLiteral("付款状态"));
    QVERIFY(status);
    QCOMPARE(status->value, shown);
    QCOMPARE(status->kind, BusinessDetailValueKind::status);
    // Compared as texts, so that a failure prints the names of the tones.
    QCOMPARE(businessDetailToneText(status->tone), businessDetailToneText(tone));
}

void TestCostEntrySettlementBusinessDetail::costEntryOptionalFields()
{
    const BusinessDetailPresentation presentation = presentCostEntry(costEntryWith(
        R"({"supplierName": "  ", "payeeName": " ", "bankName": null, "bankAccount": "", "remark": "   "})"));
    // Blank fields fall into two groups. The supplier and the remark disappear with their labels,
    // while payee, bank and account stay in place with a dash. Moving a field from one group to
    // the other changes this list.
    QCOMPARE(fieldLabels(*findSection(presentation, QStringLiteral("付款信息"))),
             QStringList({QStringLiteral("录入类型"), QStringLiteral("付款方式"), QStringLiteral("收款人"),
                          QStringLiteral("开户行"), QStringLiteral("银行账号"), QStringLiteral("付款状态")}));
    QCOMPARE(findField(presentation, QStringLiteral("收款人"))->value, QStringLiteral("-"));
    QCOMPARE(findField(presentation, QStringLiteral("开户行"))->value, QStringLiteral("-"));
    QCOMPARE(findField(presentation, QStringLiteral("银行账号"))->value, QStringLiteral("-"));
    QCOMPARE(fieldLabels(*findSection(presentation, QStringLiteral("其他信息"))),
             QStringList({QStringLiteral("申请人"), QStringLiteral("创建时间")}));

    // A record without any field still presents every section with its defaults.
    const BusinessDetailPresentation empty = presentCostEntry(jsonOf("{}"));
    // With no project, payee or cost type to name the entry, the subtitle falls through to its
    // last text.
    QCOMPARE(empty.subtitle, QStringLiteral("成本录入"));
    QCOMPARE(findField(empty, QStringLiteral("单据状态"))->value, QString());
    // A missing approval status is shown as "审批中", whereas a missing bill status above stays
    // empty. The two status fields do not share one default.
    QCOMPARE(findField(empty, QStringLiteral("审批状态"))->value, QStringLiteral("审批中"));
    QCOMPARE(findField(empty, QStringLiteral("成本发生日期"))->value, QString());
    QCOMPARE(findField(empty, QStringLiteral("创建时间"))->value, QString());
    QVERIFY(empty.attachments.isEmpty());
}

void TestCostEntrySettlementBusinessDetail::settlementRecordReadsTextsAndBonusLines()
{
    // Mixes objects with a text, a number and a null inside the bonus array. Entries that are not
    // objects are passed over without failing the record, so five entries give two lines.
    const ProjectSettlementBusinessDetailVo settlement =
        ProjectSettlementBusinessDetailVo::fromJson(jsonOf(R"({
        "laborCost": 1201.0, "finalReceivableAmount": 12345.6, "profitAmount": 100, "remark": "  ",
        "projectNameSnapshot": " 滨江花园 ", "bonusRate": null,
        "bonusItems": [{"userName": " 张三 ", "deptName": null, "bonusAmount": 300}, "x", 5, null,
                       {"userName": "李四"}]})"));
    // The record keeps amounts as the service wrote them: 1201.0 stays "1201.0" and 100 stays
    // "100". Padding to two decimals belongs to the presentation, where the same labour cost is
    // shown as "1201.00".
    QCOMPARE(settlement.laborCost, QStringLiteral("1201.0"));
    QCOMPARE(settlement.finalReceivableAmount, QStringLiteral("12345.6"));
    QCOMPARE(settlement.profitAmount, QStringLiteral("100"));
    QCOMPARE(settlement.remark, QString());
    QCOMPARE(settlement.projectNameSnapshot, QStringLiteral("滨江花园"));
    QCOMPARE(settlement.bonusRate, QString());
    QCOMPARE(settlement.createTime, QString());
    // The lines keep their order in the array. A line that lacks a department or an amount is kept
    // with empty texts; whether it is worth showing is decided later, when the allocation text is
    // built.
    const QList<ProjectSettlementBonusDetailVo> lines = {
        {QStringLiteral("张三"), QString(), QStringLiteral("300")},
        {QStringLiteral("李四"), QString(), QString()},
    };
    QCOMPARE(settlement.bonusItems, lines);
}

void TestCostEntrySettlementBusinessDetail::settlementWithoutBonusArrayHasNoLines_data()
{
    QTest::addColumn<QString>("bonusItemsJson");
    // Empty text stands for a member that is not there at all, because it is no JSON value that
    // could be parsed.
    QTest::newRow("absent") << "";
    QTest::newRow("null") << "null";
    // A single object is not taken for a list of one, even though it has the members of a bonus
    // line.
    QTest::newRow("a map") << R"({"userName": "张三"})";
    QTest::newRow("a text") << R"("张三")";
    QTest::newRow("empty") << "[]";
}

void TestCostEntrySettlementBusinessDetail::settlementWithoutBonusArrayHasNoLines()
{
    QFETCH(QString, bonusItemsJson);
    Json record = jsonOf(fullSettlement);
    // Erasing the member and setting it to null are separate cases for the reader, and both must
    // end in an empty list.
    if (bonusItemsJson.isEmpty()) {
        record.erase("bonusItems");
    } else {
        record["bonusItems"] = jsonOf(bonusItemsJson);
    }
    QVERIFY(ProjectSettlementBusinessDetailVo::fromJson(record).bonusItems.isEmpty());
    // No lines also means no allocation section, rather than a section with an empty field.
    QVERIFY(!findSection(presentSettlement(record), QStringLiteral("奖金分配")));
}

void TestCostEntrySettlementBusinessDetail::ratioPercentText_data()
{
    // The rule is the fraction times 100, rounded to six decimals, with trailing zeros of the
    // decimals dropped: 0.1500 gives 15.0000 and is shown as "15%".
    QTest::addColumn<QString>("fraction");
    QTest::addColumn<QString>("percent");
    QTest::newRow("one eighth") << "0.125"
                                << "12.5%";
    QTest::newRow("one") << "1"
                         << "100%";
    QTest::newRow("zero") << "0"
                          << "0%";
    QTest::newRow("five hundredths") << "0.05"
                                     << "5%";
    QTest::newRow("seven hundredths exactly") << "0.07"
                                              << "7%";
    QTest::newRow("one third") << "0.333333333333"
                               << "33.333333%";
    QTest::newRow("negative") << "-0.5"
                              << "-50%";
    QTest::newRow("scale kept in the input") << "0.1500"
                                             << "15%";
    // 0.123456789 times 100 is 12.3456789; the seventh decimal is 9, so the sixth goes up from 8
    // to 9.
    QTest::newRow("seventh decimal rounded") << "0.123456789"
                                             << "12.345679%";
    // Times 100 this is 0.0000001, which rounds to zero at six decimals. The result must be a
    // plain "0%", with no point or zeros left over.
    QTest::newRow("below a millionth of a percent") << "0.000000001"
                                                    << "0%";
    // Only zeros after the point may be dropped. Cutting them from the end of the number as well
    // would turn 120 into 12.
    QTest::newRow("whole percents keep their zeros") << "1.2"
                                                     << "120%";
}

void TestCostEntrySettlementBusinessDetail::ratioPercentText()
{
    QFETCH(QString, fraction);
    QFETCH(QString, percent);
    QCOMPARE(formatRatioPercentText(Decimal::fromText(fraction)), percent);
}

void TestCostEntrySettlementBusinessDetail::settlementPresentsEveryField()
{
    const BusinessDetailPresentation presentation = presentSettlement(jsonOf(fullSettlement));
    QCOMPARE(presentation.title, QStringLiteral("项目结算详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
    // Each amount gets two decimals whether it came as text or as number, so the number 0 is shown
    // as "0.00". The total is the record's own value and not a sum made here: labour and material
    // alone come to 1551.50, yet 1550.50 is shown. The bonus rate is the one plain field among the
    // amounts.
    const QList<BusinessDetailSectionPresentation> expected = {
        {QStringLiteral("项目基础信息"),
         {field("项目名称", "滨江花园装修"), field("客户名称", "滨江置业"), field("客户负责人", "王经理"),
          field("项目负责人", "李工"), field("结算日期", "2026-11-20")}},
        {QStringLiteral("金额信息"),
         {amountField("最终应收金额", "12000.00"), amountField("总成本", "1550.50"),
          amountField("人工成本", "1201.00"), amountField("材料成本", "350.50"),
          amountField("项目付款金额", "0.00"), amountField("报销金额", "0.00"),
          amountField("其他费用", "0.00"), amountField("成本录入汇总金额", "10.25"),
          amountField("待摊费用", "26.67"), amountField("利润", "10449.50"), field("奖金比例", "5%"),
          amountField("奖金总金额", "522.48")}},
        {QStringLiteral("奖金分配"), {field("分配明细", "李工 / 工程部 522.48")}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已提交", BusinessDetailTone::primary),
          statusField("审批状态", "审批中", BusinessDetailTone::primary)}},
        {QStringLiteral("其他信息"), {field("备注", "年底结算"), field("创建时间", "2026-11-20 09:30")}},
    };
    const QString difference = firstDifference(presentation.sections, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    // The record lists file ids, but none were handed over as files. Ids alone must not make
    // attachments.
    QVERIFY(presentation.attachments.isEmpty());
    QVERIFY(!presentation.statusLabel && !presentation.statusTone && presentation.metadata.isEmpty());
}

void TestCostEntrySettlementBusinessDetail::bonusRate_data()
{
    QTest::addColumn<QString>("rateJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fraction text") << R"("0.15")"
                                   << "15%";
    QTest::newRow("fraction number") << "0.15"
                                     << "15%";
    // One still counts as a fraction and gives 100%. This is the upper edge of that range: the
    // value 1 cannot be used to mean one percent.
    QTest::newRow("one is all") << R"("1")"
                                << "100%";
    QTest::newRow("negative fraction") << R"("-0.5")"
                                       << "-50%";
    // Above one, the number is taken as a percentage already and only gets its sign. Multiplying
    // it too would show 1500%.
    QTest::newRow("above one is a percent") << R"("15")"
                                            << "15%";
    // A text that already ends in a percent sign is only trimmed, so it gets neither a second sign
    // nor a multiplication.
    QTest::newRow("percent text unchanged") << R"("12%")"
                                            << "12%";
    QTest::newRow("percent text trimmed") << R"(" 12.5% ")"
                                          << "12.5%";
    // Text that is no number does not fail the detail; it is shown with the sign added.
    QTest::newRow("no number") << R"("abc")"
                               << "abc%";
    // An empty rate gets no sign either, so the field never shows a lone "%". The field itself
    // stays in the section, as the check for it below requires.
    QTest::newRow("empty stays empty") << R"("")"
                                       << "";
    QTest::newRow("absent stays empty") << "null"
                                        << "";
}

void TestCostEntrySettlementBusinessDetail::bonusRate()
{
    QFETCH(QString, rateJson);
    QFETCH(QString, shown);
    const std::optional<BusinessDetailFieldPresentation> rate = findField(
        presentSettlement(settlementWith("bonusRate", jsonOf(rateJson))), QStringLiteral("奖金比例"));
    QVERIFY(rate);
    QCOMPARE(rate->value, shown);
    QCOMPARE(rate->kind, BusinessDetailValueKind::plain);
}

void TestCostEntrySettlementBusinessDetail::bonusAllocation_data()
{
    QTest::addColumn<QString>("linesJson");
    QTest::addColumn<QString>("shown");
    // A line is the person and the department joined by " / ", then a blank and the amount. The
    // empty object beside it adds nothing, not even a separator.
    QTest::newRow("one full line and one empty") << R"([{"userName": "张三", "deptName": "工程部",
                                                        "bonusAmount": "300.00"}, {}])"
                                                 << "张三 / 工程部 300.00";
    // Lines are joined with "；", and a missing part leaves no stray separator behind. The number
    // 300 stays "300": amounts inside this text are not padded to two decimals as the amount
    // fields are.
    QTest::newRow("lines joined") << R"([{"userName": "张三", "bonusAmount": 300},
                                         {"userName": "李四", "deptName": "设计部"}])"
                                  << "张三 300；李四 / 设计部";
    QTest::newRow("an amount without a name") << R"([{"deptName": "工程部", "bonusAmount": "50"}])"
                                              << "工程部 50";
    // A line needs a person or an amount to be shown. The department alone is dropped, while the
    // same department with an amount is kept in the row above.
    QTest::newRow("a department alone is skipped") << R"([{"deptName": "工程部"}, {"userName": " 王五 "}])"
                                                   << "王五";
    // A blank name and an empty amount count as missing, so both lines are skipped and the
    // expected text is empty.
    QTest::newRow("only skipped lines") << R"([{"deptName": "工程部"}, {"userName": " ", "bonusAmount": ""}])"
                                        << "";
}

void TestCostEntrySettlementBusinessDetail::bonusAllocation()
{
    QFETCH(QString, linesJson);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation =
        presentSettlement(settlementWith("bonusItems", jsonOf(linesJson)));
    const std::optional<BusinessDetailSectionPresentation> section =
        findSection(presentation, QStringLiteral("奖金分配"));
    // The section has to be there exactly when some line gives text. An array that holds only
    // skipped lines is treated like an empty one.
    QCOMPARE(bool(section), !shown.isEmpty());
    if (section) {
        const QList<BusinessDetailFieldPresentation> fields = {{QStringLiteral("分配明细"), shown,
                                                                BusinessDetailValueKind::plain,
                                                                BusinessDetailTone::normal, false}};
        QCOMPARE(section->fields, fields);
        // Index 2 places the allocation after the project and the amounts and before the status.
        QCOMPARE(sectionTitles(presentation).indexOf(QStringLiteral("奖金分配")), 2);
    }
}

void TestCostEntrySettlementBusinessDetail::settlementWithoutRemarkKeepsCreationTime()
{
    const BusinessDetailPresentation presentation =
        presentSettlement(settlementWith("remark", jsonOf("\"  \"")));
    QCOMPARE(sectionTitles(presentation).last(), QStringLiteral("其他信息"));
    // The blank remark goes with its label, but the creation time keeps the last section alive.
    QCOMPARE(fieldLabels(presentation.sections.last()), QStringList{QStringLiteral("创建时间")});
}

void TestCostEntrySettlementBusinessDetail::settlementAttachmentsNamedByKind()
{
    const BusinessDetailPresentation presentation = presentSettlement(
        jsonOf(fullSettlement), filesOf({ossFile("901", "工资表.xlsx", ".xlsx")}),
        filesOf({ossFile("903", "验收照片.jpg", ".jpg"), ossFile("902", "材料单.pdf", ".pdf")}),
        filesOf({ossFile("904", "其他凭证.pdf", ".pdf")}));
    // The groups follow in the order labour, material, other, and each name starts with the label
    // of its group. Within the material group 903 stays before 902, as given. The prefix changes
    // only the name; the id, url and suffix are those of the file.
    const QList<BusinessDetailAttachmentPresentation> expected = {
        {QStringLiteral("901"), QStringLiteral("人工成本 - 工资表.xlsx"),
         QStringLiteral("https://files.example.test/901.xlsx"), QStringLiteral(".xlsx")},
        {QStringLiteral("903"), QStringLiteral("材料成本 - 验收照片.jpg"),
         QStringLiteral("https://files.example.test/903.jpg"), QStringLiteral(".jpg")},
        {QStringLiteral("902"), QStringLiteral("材料成本 - 材料单.pdf"),
         QStringLiteral("https://files.example.test/902.pdf"), QStringLiteral(".pdf")},
        {QStringLiteral("904"), QStringLiteral("其他成本 - 其他凭证.pdf"),
         QStringLiteral("https://files.example.test/904.pdf"), QStringLiteral(".pdf")},
    };
    QCOMPARE(presentation.attachments, expected);
}

void TestCostEntrySettlementBusinessDetail::costEntryFetchReadsRecordDictionariesAndFiles_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("route");
    // The flag handed to the world and the route must agree. The record is seeded under this one
    // route, so a provider that used the other prefix would find no record and the row would fail.
    QTest::newRow("factory") << false << "/erp/project/cost-entry/7101";
    QTest::newRow("av") << true << "/av/project/cost-entry/7101";
}

void TestCostEntrySettlementBusinessDetail::costEntryFetchReadsRecordDictionariesAndFiles()
{
    QFETCH(bool, av);
    QFETCH(QString, route);
    BusinessDetailWorld world(seedWith(route.toStdString(), fullCostEntry), billDictionaries(), av);
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ProjectCostEntryBusinessDetail> provider(world.api(), world.reader());
    // The id is given with blanks around it. The single read counted below under the plain route
    // shows that it is trimmed before the path is built.
    const auto outcome = awaitOutcome(provider.load(QStringLiteral(" 7101 ")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const BusinessDetailPresentation &presentation = *outcome.value;
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江花园装修"));
    QCOMPARE(findField(presentation, QStringLiteral("单据状态"))->value, QStringLiteral("已完成"));
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value, QStringLiteral("已通过"));
    QCOMPARE(attachmentIds(presentation), QStringList({QStringLiteral("802"), QStringLiteral("801")}));

    // One read of the record and one of each dictionary. The total of two also rules out that any
    // further dictionary is read.
    QCOMPARE(world.count(route.toStdString()), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_bill_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_approve_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
    // Both files are asked for in one request, with the ids in the record's order, and not in one
    // request per file.
    QCOMPARE(world.attachmentPaths(), std::vector<std::string>{"/resource/oss/listByIds/802,801"});
}

void TestCostEntrySettlementBusinessDetail::costEntryFailedRecordReadStartsNothing()
{
    BusinessDetailWorld world(seedWith("/erp/project/cost-entry/7101", fullCostEntry), billDictionaries());
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ProjectCostEntryBusinessDetail> provider(world.api(), world.reader());
    // Only 7101 is seeded, so the read of 7109 reaches the service and fails there.
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7109")));
    QVERIFY(outcome.done && !outcome.value);
    // The read's own failure text.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("获取成本录入详情失败"));
    QCOMPARE(world.count("/erp/project/cost-entry/7109"), std::size_t(1));
    // Dictionaries and files are read only after the record has arrived. The file ids come out of
    // the record, and a detail without its record has no use for the dictionaries.
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
    QCOMPARE(world.attachmentReads(), std::size_t(0));
}

void TestCostEntrySettlementBusinessDetail::costEntryFailedBillStatusFailsTheDetail()
{
    BusinessDetailWorld world(seedWith("/erp/project/cost-entry/7101", fullCostEntry), billDictionaries());
    QVERIFY(world.signedIn);
    // The record read still succeeds, so the load gets as far as its second stage, and one of the
    // two dictionaries fails there.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_bill_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    const TodoBusinessDetailProvider<ProjectCostEntryBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7101")));
    QVERIFY(outcome.done && !outcome.value);
    // The error passed on is the service's own message, not the general text used for a failed
    // record read.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    // The reads started with it all ran to their end.
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
    QCOMPARE(world.attachmentReads(), std::size_t(1));
}

void TestCostEntrySettlementBusinessDetail::costEntryFailedAttachmentListDropsOnlyTheFiles()
{
    BusinessDetailWorld world(seedWith("/erp/project/cost-entry/7101", fullCostEntry), billDictionaries());
    QVERIFY(world.signedIn);
    // The wildcard covers any list of ids, so the fault does not depend on which files the record
    // names.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*",
                                Fault::envelopeCode(500, "附件服务不可用"));
    const TodoBusinessDetailProvider<ProjectCostEntryBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7101")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // A failed file list is no failure of the detail: the result has a value, all five sections
    // and the status texts, and only the files are missing. Compare the failed dictionary above,
    // which leaves no value at all.
    QVERIFY(outcome.value->attachments.isEmpty());
    QCOMPARE(sectionTitles(*outcome.value).size(), 5);
    QCOMPARE(findField(*outcome.value, QStringLiteral("单据状态"))->value, QStringLiteral("已完成"));
    // One read only, so the failed list is not asked for again.
    QCOMPARE(world.attachmentReads(), std::size_t(1));
}

void TestCostEntrySettlementBusinessDetail::settlementFetchReadsThreeFileLists_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("route");
    QTest::newRow("factory") << false << "/erp/project/settlement/7201";
    QTest::newRow("av") << true << "/av/project/settlement/7201";
}

void TestCostEntrySettlementBusinessDetail::settlementFetchReadsThreeFileLists()
{
    QFETCH(bool, av);
    QFETCH(QString, route);
    BusinessDetailWorld world(seedWith(route.toStdString(), fullSettlement), billDictionaries(), av);
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ProjectSettlementBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7201")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const BusinessDetailPresentation &presentation = *outcome.value;
    QCOMPARE(findField(presentation, QStringLiteral("单据状态"))->value, QStringLiteral("已提交"));
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value, QStringLiteral("审批中"));
    // The files come back grouped as labour, material and other, whichever of the three reads
    // ended first. Within a group they follow the order of the ids in the record.
    QCOMPARE(
        attachmentNames(presentation),
        QStringList({QStringLiteral("人工成本 - 工资表.xlsx"), QStringLiteral("材料成本 - 材料单.pdf"),
                     QStringLiteral("材料成本 - 验收照片.jpg"), QStringLiteral("其他成本 - 其他凭证.pdf")}));

    QCOMPARE(world.count(route.toStdString()), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_bill_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_approve_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
    std::vector<std::string> paths = world.attachmentPaths();
    // Sorted before the comparison, because the three lists are read independently and the order
    // in which their requests arrive is not part of the check.
    std::sort(paths.begin(), paths.end());
    QCOMPARE(paths,
             (std::vector<std::string>{"/resource/oss/listByIds/901", "/resource/oss/listByIds/902,903",
                                       "/resource/oss/listByIds/904"}));
}

void TestCostEntrySettlementBusinessDetail::settlementFailedLaborListKeepsTheOtherFiles()
{
    BusinessDetailWorld world(seedWith("/erp/project/settlement/7201", fullSettlement), billDictionaries());
    QVERIFY(world.signedIn);
    // The fault names the labour path alone, so the material and other lists are still answered.
    world.fixture.service.fault("GET", "/resource/oss/listByIds/901",
                                Fault::envelopeCode(500, "附件服务不可用"));
    const TodoBusinessDetailProvider<ProjectSettlementBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7201")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // Each list fails by itself: the labour file 901 is gone and the other three remain in their
    // order, still under the prefixes of their own groups.
    QCOMPARE(attachmentIds(*outcome.value),
             QStringList({QStringLiteral("902"), QStringLiteral("903"), QStringLiteral("904")}));
    QCOMPARE(attachmentNames(*outcome.value).first(), QStringLiteral("材料成本 - 材料单.pdf"));
    // The failed read counts as well, so three means that each list was asked for once and none
    // was given up because of another.
    QCOMPARE(world.attachmentReads(), std::size_t(3));
}

void TestCostEntrySettlementBusinessDetail::settlementFailedRecordReadStartsNothing()
{
    BusinessDetailWorld world(seedWith("/erp/project/settlement/7201", fullSettlement), billDictionaries());
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ProjectSettlementBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7209")));
    QVERIFY(outcome.done && !outcome.value);
    // The settlement has its own text for a failed record read, so a reader can tell which kind of
    // detail did not load.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("获取项目结算详情失败"));
    QCOMPARE(world.count("/erp/project/settlement/7209"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
    QCOMPARE(world.attachmentReads(), std::size_t(0));
}

void TestCostEntrySettlementBusinessDetail::settlementFailedBillStatusFailsTheDetail()
{
    BusinessDetailWorld world(seedWith("/erp/project/settlement/7201", fullSettlement), billDictionaries());
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_bill_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    const TodoBusinessDetailProvider<ProjectSettlementBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7201")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    QCOMPARE(world.count("/erp/project/settlement/7201"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
    // All three file lists were still read although the dictionary failed. The reads of the second
    // stage start together and run to their end, and the failure is reported only as the outcome
    // of the whole load.
    QCOMPARE(world.attachmentReads(), std::size_t(3));
}

APP_TEST_GUILESS_MAIN(TestCostEntrySettlementBusinessDetail)
#include "test_cost_entry_settlement_business_detail.moc"
