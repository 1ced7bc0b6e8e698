#include "core/errors.h"
#include "features/payables_receivables/batch_payment_business_detail_provider.h"
#include "features/payables_receivables/batch_payment_detail_vo.h"
#include "features/payables_receivables/receivable_receipt_mark_business_detail_provider.h"
#include "features/payables_receivables/receivable_receipt_mark_vo.h"

#include "features/approvals/business_detail_world.h"
#include "service/workflow_routes.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

using namespace BusinessDetailWorldSupport;

namespace {

// The text must be one complete JSON value, but it need not be an object: rows pass bare values
// such as null, 3.9 or a quoted string. Text values therefore carry their own double quotes, which
// is why the data rows use raw strings.
Json jsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Each entry is label first, code second. Some entries are odd on purpose: "settled" appears
// twice, first with an empty label, while "blank_label" and "overdue" have a blank label and
// nothing better. The bill status list has no "pending" or "failed", and the billStatus rows rely
// on that gap to see a code without an item.
std::map<std::string, ordered_json> payablesDictionaries()
{
    return {
        {"erp_bill_status",
         ordered_json::array({dictEntry("草稿", "draft"), dictEntry("已提交", "submitted"),
                              dictEntry("已完成", "completed"), dictEntry("已作废", "voided"),
                              dictEntry("  ", "blank_label"), dictEntry("", "settled"),
                              dictEntry(" 已结清 ", "settled")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "pending"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
        {"erp_receipt_status",
         ordered_json::array({dictEntry("未回款", "unreceived"), dictEntry("部分回款", "partial"),
                              dictEntry("已全部回款", "all_received"), dictEntry(" ", "overdue")})},
    };
}

// Binds the dictionaries above to the support function of the same name, so that call has to stay
// qualified. Directly built presentations then use the same entries that the fetch tests serve
// over requests.
QList<DictItem> itemsOf(const std::string &type)
{
    return BusinessDetailWorldSupport::itemsOf(payablesDictionaries(), type);
}

// The numbers disagree deliberately enough to tell sources apart: itemCount is 3 with two lines,
// and the lines add up to 6780 against a total of 9650.00. A count or total worked out from the
// lines would differ from the expected text. Amounts come both as text and as a number, and the
// second line lacks overtimeShiftCount.
const char *wageBatch = R"({
    "paymentApplyId": "7001", "billNo": "PL202611-0005", "businessType": "wage",
    "businessName": " 2026年11月工资 ", "payeeNames": "刘强、赵敏等 3 人", "projectNames": "滨江花园二期主体工程、金桥厂区污水站改造",
    "totalAmount": "9650.00", "itemCount": 3, "status": "submitted", "approveStatus": "pending",
    "remark": null, "createTime": "2026-11-29 09:40:00",
    "detailList": [
        {"userName": "刘强", "projectNameSnapshot": "滨江花园二期主体工程", "normalShiftCount": 8,
         "overtimeShiftCount": 1, "amount": "3840.00", "businessDate": "2026-11-30", "remark": null},
        {"userName": "赵敏", "projectNameSnapshot": "滨江花园二期主体工程", "normalShiftCount": 7, "amount": 2940.0,
         "businessDate": "2026-11-30", "remark": " 含夜班 "}]})";

// Two amounts are text and one is a number, so both forms pass through the same formatting. They
// are consistent with each other: 18800 less 12000.5 is 6799.5. The null appliedTime covers the
// dash shown for a time that is not set.
const char *receiptMark = R"({
    "markId": "6401", "billNo": "HK202612-0003", "invoiceApplyId": "6901", "invoiceBillNo": "KP202612-0011",
    "invoiceAmount": "18800", "receivedAmount": 12000.5, "unreceivedAmount": "6799.5",
    "receiptItems": [{"relationId": "1", "receiptStatus": "partial"}],
    "appliedFlag": "N", "appliedTime": null, "status": "submitted", "approveStatus": "pending",
    "remark": " 首笔回款 ", "createTime": "2026-12-01 10:20:30", "flowInstanceId": "880"})";

// The members are filled by position. Both dictionary lists have the same type, so swapping them
// would still compile and would look bill statuses up among the approval entries.
BatchPaymentBusinessDetailData batchData(const Json &record)
{
    return {BatchPaymentDetailVo::fromJson(record), itemsOf("erp_bill_status"),
            itemsOf("erp_approve_status")};
}

// Builds the presentation without any request. The fetch tests use this result as their expected
// value, so what they add is the loading and not the layout.
BusinessDetailPresentation presentBatch(const Json &record)
{
    return BatchPaymentBusinessDetail::present(batchData(record));
}

// The wage batch with one member replaced by the given JSON text.
Json wageWith(const char *key, const QString &valueJson)
{
    Json record = jsonOf(QString::fromUtf8(wageBatch));
    // Assigning null keeps the member in the record with a null value instead of removing it. Rows
    // named "missing" that go through this helper therefore test a null member, not an absent one.
    record[key] = jsonOf(valueJson);
    return record;
}

// A batch of the kind holding the one line given.
Json batchWithLine(const char *kind, const QString &lineJson)
{
    Json record = jsonOf(QString::fromUtf8(wageBatch));
    record["businessType"] = kind;
    // Replaces both sample lines, so a table built from this record has one row. The rest of the
    // wage sample stays, including itemCount 3, whatever kind is set.
    record["detailList"] = Json::array({jsonOf(lineJson)});
    return record;
}

// The three dictionary lists share one type and are matched by position: bill status, approval
// status, receipt status. Their order has to follow the members of the data type that present
// takes.
BusinessDetailPresentation presentMark(const Json &record)
{
    return ReceivableReceiptMarkBusinessDetail::present(
        {ReceivableReceiptMarkVo::fromJson(record), itemsOf("erp_bill_status"), itemsOf("erp_approve_status"),
         itemsOf("erp_receipt_status")});
}

// The counterpart of wageWith for the receipt mark. The value is JSON text as well, so a null
// passed here stays in the record as a null member.
Json markWith(const char *key, const QString &valueJson)
{
    Json record = jsonOf(QString::fromUtf8(receiptMark));
    record[key] = jsonOf(valueJson);
    return record;
}

// The marker text keeps a field that is not there apart from one that shows an empty value or a
// dash, so a single comparison can check for either.
QString fieldValue(const BusinessDetailPresentation &presentation, const char *label)
{
    const std::optional<BusinessDetailFieldPresentation> found =
        findField(presentation, QString::fromUtf8(label));
    return found ? found->value : QStringLiteral("<absent>");
}

// Gives an empty table when there is not exactly one, so first() is not called on an empty list.
// Callers then fail on their comparison of the title or the row count.
BusinessDetailTablePresentation onlyTable(const BusinessDetailPresentation &presentation)
{
    return presentation.tables.size() == 1 ? presentation.tables.first() : BusinessDetailTablePresentation{};
}

// Title, subtitle and one section with a single explanatory field. Metadata and tables stay empty,
// so comparing with this also shows that nothing of the record's other content comes through.
BusinessDetailPresentation unsupportedPresentation()
{
    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("批量付款详情");
    expected.subtitle = QStringLiteral("批量付款");
    expected.sections = {{QStringLiteral("批量付款详情"), {field("说明", "暂不支持的批量付款类型")}}};
    return expected;
}

// Shorthand for a plain value in the muted tone, which both presentations use for the creation
// time.
BusinessDetailFieldPresentation mutedField(const char *label, const char *value)
{
    return field(label, value, BusinessDetailValueKind::plain, BusinessDetailTone::muted);
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is not a test of
// its own: it fills a table for the slot it is named after, which then runs once per row. The
// class has no fields, so no test depends on what another left behind. A new data slot must match
// its test's name exactly, and its column names must match the QFETCH names.
class TestBatchPaymentReceiptMarkBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void batchRecordReadsTextForms();
    void itemCountReading_data();
    void itemCountReading();
    void presentsWholeWageBatch();
    void kinds_data();
    void kinds();
    void unsupportedKind_data();
    void unsupportedKind();
    void itemCount_data();
    void itemCount();
    void payableLine_data();
    void payableLine();
    void shiftText_data();
    void shiftText();
    void businessDate_data();
    void businessDate();
    void subtitle_data();
    void subtitle();
    void billStatus_data();
    void billStatus();
    void approvalStatus_data();
    void approvalStatus();
    void batchRemark_data();
    void batchRemark();

    void receiptMarkRecordReading();
    void presentsWholeReceiptMark();
    void appliedFlag_data();
    void appliedFlag();
    void amounts_data();
    void amounts();
    void receiptStatusTable_data();
    void receiptStatusTable();
    void otherInformationAlways_data();
    void otherInformationAlways();

    void batchFetchReadsRecordAndDictionaries();
    void batchRecordAndDictionariesStartTogether();
    void batchFailedDictionaryFailsAfterAllEnded();
    void receiptMarkFetch_data();
    void receiptMarkFetch();
    void receiptMarkFailedDictionaryFailsAfterAllEnded();
};

void TestBatchPaymentReceiptMarkBusinessDetail::batchRecordReadsTextForms()
{
    const BatchPaymentDetailVo batch = BatchPaymentDetailVo::fromJson(jsonOf(QStringLiteral(R"({
        "totalAmount": 9650.0, "payeeNames": null, "remark": "  ",
        "detailList": [1, {"userName": "刘强", "amount": 2940.0, "payeeName": null, "normalShiftCount": 8}, "x"]})")));
    // The kind is a plain string and not an optional, so an absent one reads as empty. Qt treats
    // null and empty strings as equal here, so either would pass.
    QCOMPARE(batch.businessType, QString());
    QCOMPARE(batch.totalAmount, std::optional<QString>(QStringLiteral("9650.0")));
    QVERIFY(!batch.payeeNames);
    QCOMPARE(batch.remark, std::optional<QString>(QStringLiteral("  ")));
    QVERIFY(!batch.itemCount);
    // The list holds 1, an object and "x". Entries that are not objects are dropped without
    // failing the read, which leaves one line.
    QCOMPARE(batch.detailList.size(), 1);
    const BatchPaymentDetailItemVo &line = batch.detailList.first();
    QCOMPARE(line.userName, std::optional<QString>(QStringLiteral("刘强")));
    QCOMPARE(line.amount, std::optional<QString>(QStringLiteral("2940.0")));
    QCOMPARE(line.normalShiftCount, std::optional<QString>(QStringLiteral("8")));
    QVERIFY(!line.payeeName);
    QVERIFY(!line.overtimeShiftCount);

    // A list member that is no list reads as no lines.
    QVERIFY(BatchPaymentDetailVo::fromJson(jsonOf(QStringLiteral(R"({"detailList": {"userName": "刘强"}})")))
                .detailList.isEmpty());
}

// The second column is the count as text, with "none" standing for an empty optional. The first is
// JSON text, so 3 is a number and a quoted "7" is a string.
void TestBatchPaymentReceiptMarkBusinessDetail::itemCountReading_data()
{
    QTest::addColumn<QString>("countJson");
    QTest::addColumn<QString>("read");
    QTest::newRow("integer") << "3"
                             << "3";
    QTest::newRow("fraction truncated") << "3.9"
                                        << "3";
    // Truncation and rounding down differ only below zero: -2.7 gives -2 here, where rounding down
    // would give -3.
    QTest::newRow("negative fraction toward zero") << "-2.7"
                                                   << "-2";
    QTest::newRow("text") << R"("7")"
                          << "7";
    QTest::newRow("text with blanks") << R"(" 12 ")"
                                      << "12";
    // Text is held to a stricter rule than numbers. The number 3.9 is cut to 3, but the text "1.5"
    // is not a whole number and gives no count at all.
    QTest::newRow("decimal text") << R"("1.5")"
                                  << "none";
    QTest::newRow("words") << R"("三条")"
                           << "none";
    QTest::newRow("boolean") << "true"
                             << "none";
    QTest::newRow("null") << "null"
                          << "none";
}

void TestBatchPaymentReceiptMarkBusinessDetail::itemCountReading()
{
    QFETCH(QString, countJson);
    QFETCH(QString, read);
    // Puts the row's JSON into a record with nothing else, for example {"itemCount": 3.9}, so no
    // other member can influence the count.
    const std::optional<qint64> count =
        BatchPaymentDetailVo::fromJson(jsonOf(QStringLiteral(R"({"itemCount": %1})").arg(countJson)))
            .itemCount;
    // Turning the optional into text lets one comparison check both the value and its absence. No
    // number prints as "none", so the two cannot be confused.
    QCOMPARE(count ? QString::number(*count) : QStringLiteral("none"), read);
}

// Fixes the complete layout in one comparison, including the order of sections, fields and
// columns. The expected value is written out by hand instead of being derived from the sample, so
// a change in layout has to be repeated here.
void TestBatchPaymentReceiptMarkBusinessDetail::presentsWholeWageBatch()
{
    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("工资批量付款详情");
    expected.subtitle = QStringLiteral("刘强、赵敏等 3 人");
    // The count appears both here and as a field of the first section. It is 3 although the table
    // below has two rows, because it comes from itemCount.
    expected.metadata = {{QStringLiteral("明细条数"), QStringLiteral("3")}};
    expected.sections = {
        {QStringLiteral("付款批次"),
         {field("业务名称", "2026年11月工资"), field("人员摘要", "刘强、赵敏等 3 人"),
          field("项目摘要", "滨江花园二期主体工程、金桥厂区污水站改造"), field("明细条数", "3"),
          amountField("合计金额", "9650.00"), mutedField("创建时间", "2026-11-29 09:40")}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已提交", BusinessDetailTone::warning),
          statusField("审批状态", "审批中", BusinessDetailTone::primary)}}};
    // Line amounts are shown as they were read: the number 2940.0 stays "2940.0" and is not padded
    // to two decimals, unlike the amounts of a receipt mark. A missing overtime count leaves a
    // dash beside the normal count, and the blanks around the second remark are gone.
    expected.tables = {
        {QStringLiteral("工资明细"),
         {{QStringLiteral("姓名"), 64},
          {QStringLiteral("项目"), 100},
          {QStringLiteral("班数"), 95},
          {QStringLiteral("工资金额"), 82},
          {QStringLiteral("报工日期"), 90},
          {QStringLiteral("备注"), 100}},
         {{QStringLiteral("刘强"), QStringLiteral("滨江花园二期主体工程"), QStringLiteral("正常 8 / 加班 1"),
           QStringLiteral("3840.00"), QStringLiteral("2026-11-30"), QStringLiteral("-")},
          {QStringLiteral("赵敏"), QStringLiteral("滨江花园二期主体工程"), QStringLiteral("正常 7 / 加班 -"),
           QStringLiteral("2940.0"), QStringLiteral("2026-11-30"), QStringLiteral("含夜班")}}}};
    QCOMPARE(presentationText(presentBatch(jsonOf(QString::fromUtf8(wageBatch)))),
             presentationText(expected));
}

// The kind is matched after trimming and without regard to case, so "  WAGE " counts as wage. It
// picks the title, the table title and the columns. Only wage has a shift column, which moves its
// amount and date one place to the right of those for performance and reimbursement.
void TestBatchPaymentReceiptMarkBusinessDetail::kinds_data()
{
    QTest::addColumn<QString>("kindJson");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("tableTitle");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("wage in capitals with blanks")
        << R"("  WAGE ")"
        << "工资批量付款详情"
        << "工资明细" << QStringList{"姓名", "项目", "班数", "工资金额", "报工日期", "备注"};
    QTest::newRow("performance") << R"("performance")"
                                 << "绩效批量付款详情"
                                 << "绩效明细" << QStringList{"姓名", "项目", "绩效金额", "结算日期", "备注"};
    QTest::newRow("reimbursement") << R"("reimbursement")"
                                   << "报销批量付款详情"
                                   << "报销明细"
                                   << QStringList{"姓名", "项目", "报销金额", "报销日期", "备注"};
    QTest::newRow("payable in capitals")
        << R"("PAYABLE")"
        << "挂账批量付款详情"
        << "挂账付款明细"
        << QStringList{"收款人", "挂账类型", "供应商", "银行账号", "开户行", "项目", "付款金额", "备注"};
}

void TestBatchPaymentReceiptMarkBusinessDetail::kinds()
{
    QFETCH(QString, kindJson);
    QFETCH(QString, title);
    QFETCH(QString, tableTitle);
    QFETCH(QStringList, columns);
    // Only the kind changes; the two wage lines stay. Each supported kind must therefore still
    // give two rows, even where its columns ask for members that these lines do not have.
    const BusinessDetailPresentation presentation = presentBatch(wageWith("businessType", kindJson));
    QCOMPARE(presentation.title, title);
    QCOMPARE(sectionTitles(presentation),
             QStringList({QStringLiteral("付款批次"), QStringLiteral("状态信息")}));
    QCOMPARE(presentation.tables.size(), 1);
    QCOMPARE(presentation.tables.first().title, tableTitle);
    QCOMPARE(columnLabels(presentation.tables.first()), columns);
    QCOMPARE(presentation.tables.first().rows.size(), 2);
    // Cells are matched to columns by position, so a row with a cell too few or too many would put
    // values under the wrong headings.
    QCOMPARE(presentation.tables.first().rows.first().size(), columns.size());
    // The bill and approval statuses appear in their own section. The presentation's overall
    // status and operation type stay unset, even though the record has both statuses.
    QVERIFY(!presentation.statusLabel && !presentation.statusTone && !presentation.operationType);
    QVERIFY(presentation.attachments.isEmpty());
}

// An unknown code, an empty or blank one and a null all lead to the same result; none of them
// falls back to one of the supported kinds.
void TestBatchPaymentReceiptMarkBusinessDetail::unsupportedKind_data()
{
    QTest::addColumn<QString>("kindJson");
    QTest::newRow("another kind") << R"("salary")";
    QTest::newRow("empty") << R"("")";
    QTest::newRow("blank") << R"("   ")";
    QTest::newRow("missing") << "null";
}

void TestBatchPaymentReceiptMarkBusinessDetail::unsupportedKind()
{
    QFETCH(QString, kindJson);
    // Whatever else the record holds, it shows only that its kind is not supported.
    QCOMPARE(presentationText(presentBatch(wageWith("businessType", kindJson))),
             presentationText(unsupportedPresentation()));
    // A "data" that is no object reads as an empty record.
    QCOMPARE(presentationText(presentBatch(Json::object())), presentationText(unsupportedPresentation()));
}

// An empty "shown" means that neither the metadata entry nor the field may appear.
void TestBatchPaymentReceiptMarkBusinessDetail::itemCount_data()
{
    QTest::addColumn<QString>("countJson");
    QTest::addColumn<bool>("withLines");
    QTest::addColumn<QString>("shown");
    QTest::newRow("count above the lines") << "5" << true << "5";
    QTest::newRow("count without lines") << "3" << false << "3";
    // Zero is a real count and is shown, although the record has two lines. Treating zero as
    // missing would break this row.
    QTest::newRow("zero") << "0" << true << "0";
    // A missing count is not replaced by the number of lines. The two rows stay in the table, but
    // no count is shown anywhere.
    QTest::newRow("missing count with lines") << "null" << true << "";
    QTest::newRow("missing count without lines") << "null" << false << "";
}

void TestBatchPaymentReceiptMarkBusinessDetail::itemCount()
{
    QFETCH(QString, countJson);
    QFETCH(bool, withLines);
    QFETCH(QString, shown);
    Json record = wageWith("itemCount", countJson);
    if (!withLines) {
        // An empty list leads to no table at all, not to a table with headings and no rows. The
        // count is independent of this and still shows.
        record["detailList"] = Json::array();
    }
    const BusinessDetailPresentation presentation = presentBatch(record);
    const QList<BusinessDetailMetadataPresentation> metadata =
        shown.isEmpty() ? QList<BusinessDetailMetadataPresentation>()
                        : QList<BusinessDetailMetadataPresentation>{{QStringLiteral("明细条数"), shown}};
    QVERIFY(presentation.metadata == metadata);
    // The metadata entry and the section field have to agree: both show the count or both are left
    // out.
    QCOMPARE(fieldValue(presentation, "明细条数"), shown.isEmpty() ? QStringLiteral("<absent>") : shown);
    QCOMPARE(presentation.tables.size(), withLines ? 1 : 0);
    if (withLines) {
        QCOMPARE(presentation.tables.first().rows.size(), 2);
    }
}

// The cells follow the payable columns: payee, type, supplier, account, bank, project, amount,
// remark. A value that is missing or blank becomes a dash, so a row keeps its eight cells.
void TestBatchPaymentReceiptMarkBusinessDetail::payableLine_data()
{
    QTest::addColumn<QString>("lineJson");
    QTest::addColumn<QStringList>("row");
    // Holds both members of each fallback pair to show which one wins: payeeName over userName,
    // and paymentAmount 66.00 over amount 88.00.
    QTest::newRow("every value") << R"({"payeeName": " 王五 ", "userName": "刘强", "payableType": "project",
        "supplierName": "城建商砼", "bankAccount": "6222 0001", "bankName": "交通银行",
        "projectNameSnapshot": "金桥厂区污水站改造", "paymentAmount": "66.00", "amount": "88.00", "remark": "首付"})"
                                 << QStringList{"王五",     "项目挂账",           "城建商砼", "6222 0001",
                                                "交通银行", "金桥厂区污水站改造", "66.00",    "首付"};
    // With payeeName and paymentAmount absent, the second choice of each pair is used. The type
    // code " ADMIN " is trimmed and matched without regard to case.
    QTest::newRow("missing payee falls back to the user and the amount to amount")
        << R"({"userName": "刘强", "payableType": " ADMIN ", "amount": "88.00"})"
        << QStringList{"刘强", "综合挂账", "-", "-", "-", "-", "88.00", "-"};
    // The payee fallback depends on the member being absent, not on it being blank. A payeeName of
    // two spaces is still taken, trims to nothing and shows as a dash, although userName holds a
    // name.
    QTest::newRow("blank payee stays blank")
        << R"({"payeeName": "  ", "userName": "刘强", "paymentAmount": " "})"
        << QStringList{"-", "-", "-", "-", "-", "-", "-", "-"};
    QTest::newRow("the service's own type label first")
        << R"({"payeeName": "王五", "payableTypeText": " 材料挂账 ", "payableType": "project"})"
        << QStringList{"王五", "材料挂账", "-", "-", "-", "-", "-", "-"};
    // The type label follows a different rule from the payee: here a blank label does give way,
    // and the code "PROJECT" is translated instead. The two fallbacks cannot share one helper
    // without changing a row.
    QTest::newRow("blank own label gives way to the code")
        << R"({"payeeName": "王五", "payableTypeText": " ", "payableType": "PROJECT"})"
        << QStringList{"王五", "项目挂账", "-", "-", "-", "-", "-", "-"};
    // A code without a translation is shown itself. It loses its blanks but keeps its capitals, so
    // " Other " becomes "Other" and not "other".
    QTest::newRow("unknown type code shown trimmed")
        << R"({"payeeName": "王五", "payableType": " Other "})"
        << QStringList{"王五", "Other", "-", "-", "-", "-", "-", "-"};
}

void TestBatchPaymentReceiptMarkBusinessDetail::payableLine()
{
    QFETCH(QString, lineJson);
    QFETCH(QStringList, row);
    const BusinessDetailTablePresentation table = onlyTable(presentBatch(batchWithLine("payable", lineJson)));
    QCOMPARE(table.title, QStringLiteral("挂账付款明细"));
    // Comparing with a list of one row checks the number of rows along with the cells.
    QCOMPARE(table.rows, QList<QStringList>{row});
}

// The cell is a single dash when neither count has a value, with blank text counting as none. As
// soon as one count is there, both parts are written and the other gets its own dash. The counts
// are passed on as text, so 0.5 and 1.5 keep their fractions.
void TestBatchPaymentReceiptMarkBusinessDetail::shiftText_data()
{
    QTest::addColumn<QString>("lineJson");
    QTest::addColumn<QString>("shifts");
    QTest::newRow("no shift counts") << R"({"userName": "刘强"})"
                                     << "-";
    QTest::newRow("blank shift counts") << R"({"normalShiftCount": " ", "overtimeShiftCount": ""})"
                                        << "-";
    QTest::newRow("only normal shifts") << R"({"normalShiftCount": 2})"
                                        << "正常 2 / 加班 -";
    QTest::newRow("only overtime") << R"({"overtimeShiftCount": "0.5"})"
                                   << "正常 - / 加班 0.5";
    QTest::newRow("both") << R"({"normalShiftCount": 8, "overtimeShiftCount": 1.5})"
                          << "正常 8 / 加班 1.5";
}

void TestBatchPaymentReceiptMarkBusinessDetail::shiftText()
{
    QFETCH(QString, lineJson);
    QFETCH(QString, shifts);
    const BusinessDetailTablePresentation table = onlyTable(presentBatch(batchWithLine("wage", lineJson)));
    QCOMPARE(table.rows.size(), 1);
    // Index 2 is the shift column, which exists only for wage; that is why this test fixes the
    // kind.
    QCOMPARE(table.rows.first().at(2), shifts);
}

// The date text comes before the date, and a readable value is cut to its day, so "2026-11-28
// 18:00:00" gives "2026-11-28". Text that is no date is shown trimmed.
void TestBatchPaymentReceiptMarkBusinessDetail::businessDate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("lineJson");
    QTest::addColumn<QString>("date");
    QTest::newRow("date text preferred over the date")
        << "wage"
        << R"({"businessDateText": "2026-11-28 18:00:00", "businessDate": "2026-11-30"})"
        << "2026-11-28";
    QTest::newRow("null date text gives way to the date")
        << "performance"
        << R"({"businessDateText": null, "businessDate": "2026-11-30T08:00:00"})"
        << "2026-11-30";
    QTest::newRow("unreadable date trimmed") << "reimbursement"
                                             << R"({"businessDate": " 月底 "})"
                                             << "月底";
    // Only a missing date text gives way to the date. A blank one is taken as the value and shows
    // a dash, even though a usable date stands beside it. Compare the row with the null date text
    // above.
    QTest::newRow("blank date text is not passed over")
        << "wage"
        << R"({"businessDateText": " ", "businessDate": "2026-11-30"})"
        << "-";
    QTest::newRow("no date") << "wage"
                             << R"({"userName": "刘强"})"
                             << "-";
}

void TestBatchPaymentReceiptMarkBusinessDetail::businessDate()
{
    QFETCH(QString, kind);
    QFETCH(QString, lineJson);
    QFETCH(QString, date);
    // The byte array behind constData() is a temporary that lives until the end of this statement,
    // which covers the calls that read the pointer.
    const BusinessDetailTablePresentation table =
        onlyTable(presentBatch(batchWithLine(kind.toUtf8().constData(), lineJson)));
    QCOMPARE(table.rows.size(), 1);
    // The shift column puts the wage date at index 4, while performance and reimbursement have it
    // at 3. The payable table has no date column, so rows of that kind do not fit this test.
    const qsizetype column = kind == QLatin1String("wage") ? 4 : 3;
    QCOMPARE(table.rows.first().at(column), date);
}

// The subtitle is the first of payee names, business name and a fixed text that is not blank after
// trimming. The last column lists the labels left in the batch section, since a blank or missing
// name also loses its field there instead of showing a dash.
void TestBatchPaymentReceiptMarkBusinessDetail::subtitle_data()
{
    QTest::addColumn<QString>("payeeNamesJson");
    QTest::addColumn<QString>("businessNameJson");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<QStringList>("batchFields");
    QTest::newRow("payees first, trimmed")
        << R"(" 刘强等 3 人 ")"
        << R"("11月工资")"
        << "刘强等 3 人"
        << QStringList{"业务名称", "人员摘要", "项目摘要", "明细条数", "合计金额", "创建时间"};
    QTest::newRow("blank payees give the batch name")
        << R"("  ")"
        << R"(" 11月工资 ")"
        << "11月工资" << QStringList{"业务名称", "项目摘要", "明细条数", "合计金额", "创建时间"};
    QTest::newRow("both blank") << R"("")"
                                << R"("  ")"
                                << "批量付款" << QStringList{"项目摘要", "明细条数", "合计金额", "创建时间"};
    QTest::newRow("both missing") << "null"
                                  << "null"
                                  << "批量付款"
                                  << QStringList{"项目摘要", "明细条数", "合计金额", "创建时间"};
}

void TestBatchPaymentReceiptMarkBusinessDetail::subtitle()
{
    QFETCH(QString, payeeNamesJson);
    QFETCH(QString, businessNameJson);
    QFETCH(QString, subtitle);
    QFETCH(QStringList, batchFields);
    Json record = wageWith("payeeNames", payeeNamesJson);
    record["businessName"] = jsonOf(businessNameJson);
    const BusinessDetailPresentation presentation = presentBatch(record);
    QCOMPARE(presentation.subtitle, subtitle);
    // Comparing the whole list of labels checks the order as well as which fields were left out.
    QCOMPARE(fieldLabels(*findSection(presentation, QStringLiteral("付款批次"))), batchFields);
}

// The label comes from the dictionary, but the tone comes from the code, so a code without an item
// can still be coloured. The code is trimmed before the lookup.
void TestBatchPaymentReceiptMarkBusinessDetail::billStatus_data()
{
    QTest::addColumn<QString>("statusJson");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    QTest::newRow("code trimmed") << R"(" completed ")"
                                  << "已完成" << BusinessDetailTone::success;
    QTest::newRow("voided") << R"("voided")"
                            << "已作废" << BusinessDetailTone::danger;
    QTest::newRow("submitted") << R"("submitted")"
                               << "已提交" << BusinessDetailTone::warning;
    QTest::newRow("draft") << R"("draft")"
                           << "草稿" << BusinessDetailTone::muted;
    // The first "settled" item has an empty label. The lookup must go on to the next item with the
    // same code, whose label is then shown trimmed.
    QTest::newRow("blank label passed over for a later one") << R"("settled")"
                                                             << "已结清" << BusinessDetailTone::success;
    QTest::newRow("only a blank label shows the code") << R"("blank_label")"
                                                       << "blank_label" << BusinessDetailTone::muted;
    // There is no item for this code, so the code itself is shown, trimmed but still in capitals.
    // The tone ignores case and is danger.
    QTest::newRow("failed without item, toned by code") << R"(" FAILED ")"
                                                        << "FAILED" << BusinessDetailTone::danger;
    // As a bill status "pending" has the warning tone; as an approval status the same code has the
    // primary tone. The two therefore need separate tone rules.
    QTest::newRow("pending without item") << R"("pending")"
                                          << "pending" << BusinessDetailTone::warning;
    QTest::newRow("missing") << "null"
                             << "-" << BusinessDetailTone::muted;
}

void TestBatchPaymentReceiptMarkBusinessDetail::billStatus()
{
    QFETCH(QString, statusJson);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    const std::optional<BusinessDetailFieldPresentation> batch =
        findField(presentBatch(wageWith("status", statusJson)), QStringLiteral("单据状态"));
    QVERIFY(batch);
    QCOMPARE(batch->value, shown);
    QCOMPARE(batch->kind, BusinessDetailValueKind::status);
    QCOMPARE(businessDetailToneText(batch->tone), businessDetailToneText(tone));
    // A receipt mark reads its bill status alike.
    const std::optional<BusinessDetailFieldPresentation> mark =
        findField(presentMark(markWith("status", statusJson)), QStringLiteral("单据状态"));
    QVERIFY(mark);
    // Compares the whole field and not just its value, so label, kind and tone must be the same in
    // both presentations.
    QVERIFY(*mark == *batch);
}

void TestBatchPaymentReceiptMarkBusinessDetail::approvalStatus_data()
{
    QTest::addColumn<QString>("approveJson");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    QTest::newRow("approved") << R"("approved")"
                              << "已通过" << BusinessDetailTone::success;
    QTest::newRow("rejected") << R"("rejected")"
                              << "已驳回" << BusinessDetailTone::danger;
    // The code is trimmed and looked up in the approval dictionary. Its tone is primary here,
    // where the bill status rows expect warning for the same code.
    QTest::newRow("pending with blanks") << R"(" pending ")"
                                         << "审批中" << BusinessDetailTone::primary;
    QTest::newRow("not submitted") << R"("not_submitted")"
                                   << "未提交" << BusinessDetailTone::muted;
}

void TestBatchPaymentReceiptMarkBusinessDetail::approvalStatus()
{
    QFETCH(QString, approveJson);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    // The same row is checked against both kinds of record, so approval statuses cannot drift
    // apart between them.
    for (const BusinessDetailPresentation &presentation :
         {presentBatch(wageWith("approveStatus", approveJson)),
          presentMark(markWith("approveStatus", approveJson))}) {
        const std::optional<BusinessDetailFieldPresentation> approval =
            findField(presentation, QStringLiteral("审批状态"));
        QVERIFY(approval);
        QCOMPARE(approval->value, shown);
        QCOMPARE(approval->kind, BusinessDetailValueKind::status);
        QCOMPARE(businessDetailToneText(approval->tone), businessDetailToneText(tone));
    }
}

// An empty "shown" means that the whole section for other information must be gone. Inner blanks
// of a remark are kept; only those at the ends are removed.
void TestBatchPaymentReceiptMarkBusinessDetail::batchRemark_data()
{
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing") << "null"
                             << "";
    QTest::newRow("blank") << R"("   ")"
                           << "";
    QTest::newRow("trimmed") << R"(" 按月 发放 ")"
                             << "按月 发放";
}

void TestBatchPaymentReceiptMarkBusinessDetail::batchRemark()
{
    QFETCH(QString, remarkJson);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation = presentBatch(wageWith("remark", remarkJson));
    QStringList titles = {QStringLiteral("付款批次"), QStringLiteral("状态信息")};
    // The section is expected after the two fixed ones, which is why the check below can take the
    // last section.
    if (!shown.isEmpty()) {
        titles.append(QStringLiteral("其他信息"));
    }
    QCOMPARE(sectionTitles(presentation), titles);
    if (!shown.isEmpty()) {
        QVERIFY(presentation.sections.last().fields ==
                QList<BusinessDetailFieldPresentation>{field("备注", shown.toUtf8().constData(),
                                                             BusinessDetailValueKind::plain,
                                                             BusinessDetailTone::normal, true)});
    }
}

// Amounts keep the form they were sent in, so 18800 stays "18800"; the two decimals are added
// later, by the presentation. Missing flags and statuses read as empty strings, while a missing
// amount is an empty optional.
void TestBatchPaymentReceiptMarkBusinessDetail::receiptMarkRecordReading()
{
    const ReceivableReceiptMarkVo mark = ReceivableReceiptMarkVo::fromJson(jsonOf(QStringLiteral(R"({
        "invoiceAmount": 18800, "receivedAmount": 12000.5, "appliedFlag": null,
        "receiptItems": [{"relationId": 1, "receiptStatus": null}, 7, {"receiptStatus": "partial"}]})")));
    QCOMPARE(mark.invoiceAmount, std::optional<QString>(QStringLiteral("18800")));
    QCOMPARE(mark.receivedAmount, std::optional<QString>(QStringLiteral("12000.5")));
    QVERIFY(!mark.unreceivedAmount);
    QCOMPARE(mark.appliedFlag, QString());
    QCOMPARE(mark.status, QString());
    QCOMPARE(mark.approveStatus, QString());
    // Of the three entries the number 7 is dropped, but the object with a null status is kept. It
    // later becomes a row with a dash, so it must not be filtered out while reading.
    QCOMPARE(mark.receiptItems.size(), 2);
    QVERIFY(!mark.receiptItems.first().receiptStatus);
    QCOMPARE(mark.receiptItems.last().receiptStatus, std::optional<QString>(QStringLiteral("partial")));
}

// The complete layout of a receipt mark, written out by hand. Amounts are brought to two decimals,
// so 12000.5 becomes "12000.50", and the creation time loses its seconds. The expected value
// contains none of the record's ids or bill numbers.
void TestBatchPaymentReceiptMarkBusinessDetail::presentsWholeReceiptMark()
{
    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("标记回款详情");
    expected.subtitle = QStringLiteral("标记回款");
    expected.metadata = {{QStringLiteral("是否已生效"), QStringLiteral("未生效")}};
    expected.sections = {
        {QStringLiteral("标记回款"),
         {amountField("开票金额", "18800.00"), amountField("当前累计已回款金额", "12000.50"),
          amountField("当前未回款金额", "6799.50")}},
        {QStringLiteral("状态信息"),
         {field("是否已生效", "未生效"), field("生效时间", "-"),
          statusField("单据状态", "已提交", BusinessDetailTone::warning),
          statusField("审批状态", "审批中", BusinessDetailTone::primary)}},
        {QStringLiteral("其他信息"),
         {field("备注", "首笔回款", BusinessDetailValueKind::plain, BusinessDetailTone::normal, true),
          mutedField("创建时间", "2026-12-01 10:20")}}};
    expected.tables = {{QStringLiteral("项目回款状态"),
                        {{QStringLiteral("回款状态"), 160}},
                        {QStringList{QStringLiteral("部分回款")}}}};
    QCOMPARE(presentationText(presentMark(jsonOf(QString::fromUtf8(receiptMark)))),
             presentationText(expected));
}

// The flag is trimmed and matched without regard to case, but only the single letters have a
// meaning. Other text is shown trimmed, so "yes" stays "yes" and does not count as in effect.
void TestBatchPaymentReceiptMarkBusinessDetail::appliedFlag_data()
{
    QTest::addColumn<QString>("flagJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("lower-case y with blanks") << R"(" y ")"
                                              << "已生效";
    QTest::newRow("N") << R"("N")"
                       << "未生效";
    QTest::newRow("empty") << R"("")"
                           << "-";
    QTest::newRow("missing") << "null"
                             << "-";
    QTest::newRow("anything else trimmed") << R"(" yes ")"
                                           << "yes";
}

void TestBatchPaymentReceiptMarkBusinessDetail::appliedFlag()
{
    QFETCH(QString, flagJson);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation = presentMark(markWith("appliedFlag", flagJson));
    // The metadata entry stays even when the flag is missing and then shows a dash. The item count
    // of a batch behaves differently and drops out.
    const QList<BusinessDetailMetadataPresentation> metadata = {{QStringLiteral("是否已生效"), shown}};
    QVERIFY(presentation.metadata == metadata);
    QCOMPARE(fieldValue(presentation, "是否已生效"), shown);
}

// Plain decimal numbers are shown with two decimals, whether they came as text or as numbers.
// Anything else is shown trimmed, and blank or missing values become a dash.
void TestBatchPaymentReceiptMarkBusinessDetail::amounts_data()
{
    QTest::addColumn<QString>("amountJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one decimal") << R"("12.5")"
                                 << "12.50";
    QTest::newRow("whole number") << "12"
                                  << "12.00";
    QTest::newRow("number with a fraction") << "12.5"
                                            << "12.50";
    // The double closest to 1.005 lies slightly below it, so formatting that double to two places
    // would give "1.00". Getting "1.01" needs rounding that works on the decimal digits.
    QTest::newRow("half rounds away from zero") << R"("1.005")"
                                                << "1.01";
    QTest::newRow("negative half rounds away from zero") << R"("-0.005")"
                                                         << "-0.01";
    // The value rounds to zero and must lose its sign; "-0.00" would fail. The row above, at
    // -0.005, rounds away from zero and keeps its sign.
    QTest::newRow("small negative rounds to zero") << R"("-0.004")"
                                                   << "0.00";
    QTest::newRow("signed and padded") << R"(" +7.1 ")"
                                       << "7.10";
    // Qt's own conversion to double accepts nan, inf and exponents. These three rows require such
    // text to be left as it is, so a successful conversion alone does not make something an
    // amount.
    QTest::newRow("nan shown as is") << R"("nan")"
                                     << "nan";
    QTest::newRow("inf shown as is") << R"(" inf ")"
                                     << "inf";
    QTest::newRow("exponent shown as is") << R"("1e3")"
                                          << "1e3";
    QTest::newRow("words trimmed") << R"(" 壹万元 ")"
                                   << "壹万元";
    QTest::newRow("blank") << R"("  ")"
                           << "-";
    QTest::newRow("missing") << "null"
                             << "-";
}

void TestBatchPaymentReceiptMarkBusinessDetail::amounts()
{
    QFETCH(QString, amountJson);
    QFETCH(QString, shown);
    // Sets one amount at a time in an otherwise empty record. If two members were mixed up, the
    // value would turn up at the wrong index.
    for (const char *key : {"invoiceAmount", "receivedAmount", "unreceivedAmount"}) {
        Json record = jsonOf(QStringLiteral("{}"));
        record[key] = jsonOf(amountJson);
        // value() throws when the section is missing, so the test cannot carry on with an empty
        // one. The section must exist even though the record holds a single amount.
        const BusinessDetailSectionPresentation section =
            findSection(presentMark(record), QStringLiteral("标记回款")).value();
        QCOMPARE(section.fields.size(), 3);
        // The kind stays amount for all three fields, including those that show a dash or plain
        // words.
        for (const BusinessDetailFieldPresentation &entry : section.fields) {
            QCOMPARE(entry.kind, BusinessDetailValueKind::amount);
        }
        const qsizetype index = QString::fromLatin1(key) == QLatin1String("invoiceAmount")    ? 0
                                : QString::fromLatin1(key) == QLatin1String("receivedAmount") ? 1
                                                                                              : 2;
        QCOMPARE(section.fields.at(index).value, shown);
    }
}

void TestBatchPaymentReceiptMarkBusinessDetail::receiptStatusTable_data()
{
    QTest::addColumn<QString>("itemsJson");
    QTest::addColumn<QList<QStringList>>("rows");
    // Six entries give five rows. The null status becomes a dash, the bare text is skipped, "
    // unreceived " is trimmed before the lookup, "overdue" has only a blank label and shows its
    // code, and "lost" is in no dictionary and shows its code too.
    QTest::newRow("labels, blanks and unknown codes")
        << R"([{"receiptStatus": "all_received"}, {"receiptStatus": null}, "skipped",
              {"receiptStatus": " unreceived "}, {"receiptStatus": "overdue"}, {"receiptStatus": "lost"}])"
        << QList<QStringList>{{"已全部回款"}, {"-"}, {"未回款"}, {"overdue"}, {"lost"}};
    QTest::newRow("empty list") << "[]" << QList<QStringList>();
    QTest::newRow("no list") << R"({"receiptStatus": "partial"})" << QList<QStringList>();
    QTest::newRow("missing") << "null" << QList<QStringList>();
}

void TestBatchPaymentReceiptMarkBusinessDetail::receiptStatusTable()
{
    QFETCH(QString, itemsJson);
    QFETCH(QList<QStringList>, rows);
    const BusinessDetailPresentation presentation = presentMark(markWith("receiptItems", itemsJson));
    // Without rows there must be no table, and returning here keeps first() below from being
    // called on an empty list.
    if (rows.isEmpty()) {
        QVERIFY(presentation.tables.isEmpty());
        return;
    }
    QCOMPARE(presentation.tables.size(), 1);
    QCOMPARE(presentation.tables.first().title, QStringLiteral("项目回款状态"));
    QCOMPARE(presentation.tables.first().rows, rows);
}

// A receipt mark keeps its section for other information even with nothing to say and fills it
// with dashes, whereas a batch drops the section when the remark is blank. A readable time is cut
// to the minute, with or without the "T"; an unreadable one is shown trimmed.
void TestBatchPaymentReceiptMarkBusinessDetail::otherInformationAlways_data()
{
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<QString>("createTimeJson");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("created");
    QTest::newRow("nothing") << "null"
                             << "null"
                             << "-"
                             << "-";
    QTest::newRow("blank remark") << R"("  ")"
                                  << R"("2026-12-01T08:05:00")"
                                  << "-"
                                  << "2026-12-01 08:05";
    QTest::newRow("remark trimmed, time as given when unreadable") << R"(" 已核对 ")"
                                                                   << R"(" 上周 ")"
                                                                   << "已核对"
                                                                   << "上周";
}

void TestBatchPaymentReceiptMarkBusinessDetail::otherInformationAlways()
{
    QFETCH(QString, remarkJson);
    QFETCH(QString, createTimeJson);
    QFETCH(QString, remark);
    QFETCH(QString, created);
    Json record = markWith("remark", remarkJson);
    record["createTime"] = jsonOf(createTimeJson);
    const BusinessDetailPresentation presentation = presentMark(record);
    QCOMPARE(sectionTitles(presentation), QStringList({QStringLiteral("标记回款"), QStringLiteral("状态信息"),
                                                       QStringLiteral("其他信息")}));
    QVERIFY(presentation.sections.last().fields ==
            QList<BusinessDetailFieldPresentation>(
                {field("备注", remark.toUtf8().constData(), BusinessDetailValueKind::plain,
                       BusinessDetailTone::normal, true),
                 mutedField("创建时间", created.toUtf8().constData())}));
}

// Loads the sample through the provider and expects the same text as building it directly. The id
// is passed with blanks around it, yet the request counted below is for the bare 7001, so trimming
// has to happen before the path is built.
void TestBatchPaymentReceiptMarkBusinessDetail::batchFetchReadsRecordAndDictionaries()
{
    WorkflowSeed seed;
    // The seed is handed to the world when it is constructed, so the records have to be in place
    // before that.
    seed.records["/erp/finance/batch-payment/7001"] = ordered_json::parse(wageBatch);
    BusinessDetailWorld world(seed, payablesDictionaries());
    // Without a sign-in the load could fail for reasons that have nothing to do with this test, so
    // it stops here.
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<BatchPaymentBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral(" 7001 ")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(presentationText(*outcome.value),
             presentationText(presentBatch(jsonOf(QString::fromUtf8(wageBatch)))));
    QCOMPARE(world.count("/erp/finance/batch-payment/7001"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_bill_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_approve_status"), std::size_t(1));
    // The total shows that nothing beyond the two dictionaries was read. In particular the receipt
    // status dictionary, which the world also offers, is not requested for a batch.
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
}

void TestBatchPaymentReceiptMarkBusinessDetail::batchRecordAndDictionariesStartTogether()
{
    // No such record: the read fails, yet both dictionaries were asked for with it.
    BusinessDetailWorld world(WorkflowSeed(), payablesDictionaries());
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<BatchPaymentBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7002")));
    QVERIFY(outcome.done && !outcome.value);
    // The message is that of the failed record read. The dictionaries have their entries, so they
    // do not supply an error of their own.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("数据不存在"));
    QCOMPARE(world.count("/erp/finance/batch-payment/7002"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_bill_status"), std::size_t(1));
    QCOMPARE(world.dictionaryReads("erp_approve_status"), std::size_t(1));
}

// One dictionary fails while the record is there and the other dictionary answers late. The load
// must end without a value: a presentation with untranslated codes is not accepted as a
// substitute.
void TestBatchPaymentReceiptMarkBusinessDetail::batchFailedDictionaryFailsAfterAllEnded()
{
    WorkflowSeed seed;
    seed.records["/erp/finance/batch-payment/7001"] = ordered_json::parse(wageBatch);
    BusinessDetailWorld world(seed, payablesDictionaries());
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_bill_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    // Holds back the second dictionary, so the two dictionary reads do not end together and the
    // failure does not arrive last.
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_approve_status", Fault::delay(200));
    const TodoBusinessDetailProvider<BatchPaymentBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("7001")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    QCOMPARE(world.count("/erp/finance/batch-payment/7001"), std::size_t(1));
    // The failure of one dictionary does not keep the other from being requested; both reads are
    // counted.
    QCOMPARE(world.dictionaryReads(), std::size_t(2));
}

// The flag is passed on to the world's constructor. The two rows differ in the outcome and in
// whether the record is requested, but not in the dictionary reads.
void TestBatchPaymentReceiptMarkBusinessDetail::receiptMarkFetch_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av refused without a request") << true;
}

void TestBatchPaymentReceiptMarkBusinessDetail::receiptMarkFetch()
{
    QFETCH(bool, av);
    WorkflowSeed seed;
    // The record is seeded in both rows. With av set, the missing request is then due to the
    // refusal and not to a record that could not be found.
    seed.records["/erp/finance/query/receivable/receipt-mark/6401"] = ordered_json::parse(receiptMark);
    BusinessDetailWorld world(seed, payablesDictionaries(), av);
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ReceivableReceiptMarkBusinessDetail> provider(world.api(),
                                                                                   world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral(" 6401 ")));
    if (av) {
        QVERIFY(outcome.done && !outcome.value);
        QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("AV 标记回款详情待后端确认"));
        // The wildcards cover any receipt mark and any path under /av/, so a request for the
        // record under either prefix would be noticed.
        QCOMPARE(world.count("/erp/finance/query/receivable/receipt-mark/*"), std::size_t(0));
        QCOMPARE(world.count("/av/*"), std::size_t(0));
    } else {
        QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
        QCOMPARE(presentationText(*outcome.value),
                 presentationText(presentMark(jsonOf(QString::fromUtf8(receiptMark)))));
        QCOMPARE(world.count("/erp/finance/query/receivable/receipt-mark/6401"), std::size_t(1));
    }
    // The dictionaries were asked for together with the record.
    for (const char *type : {"erp_bill_status", "erp_approve_status", "erp_receipt_status"}) {
        QCOMPARE(world.dictionaryReads(type), std::size_t(1));
    }
    // The total of three, together with one read of each type above, shows that nothing was read
    // twice. It holds for the refused load as well, since its dictionaries are still requested.
    QCOMPARE(world.dictionaryReads(), std::size_t(3));
}

// The same check for the receipt mark with its three dictionaries: one answers normally, one fails
// and one is held back. The error must be the failing dictionary's message, and the record and all
// three dictionaries must have been requested.
void TestBatchPaymentReceiptMarkBusinessDetail::receiptMarkFailedDictionaryFailsAfterAllEnded()
{
    WorkflowSeed seed;
    seed.records["/erp/finance/query/receivable/receipt-mark/6401"] = ordered_json::parse(receiptMark);
    BusinessDetailWorld world(seed, payablesDictionaries());
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_approve_status",
                                Fault::envelopeCode(500, "字典服务不可用"));
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_receipt_status", Fault::delay(200));
    const TodoBusinessDetailProvider<ReceivableReceiptMarkBusinessDetail> provider(world.api(),
                                                                                   world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("6401")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    QCOMPARE(world.count("/erp/finance/query/receivable/receipt-mark/6401"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(3));
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included after it; without that include the class's meta-object would be
// undefined when linking.
APP_TEST_GUILESS_MAIN(TestBatchPaymentReceiptMarkBusinessDetail)
#include "test_batch_payment_receipt_mark_business_detail.moc"
