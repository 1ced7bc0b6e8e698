/*
 * Checks how the stored records of invoice applications, reimbursements and material issues become
 * the sections, tables and files of a detail page. It works in three layers: fromJson alone, then
 * fromJson followed by present with the dictionaries put in by hand, and last the providers, which
 * read everything from a local service. The three full records and the dictionaries are shared by
 * the presentation tests and the service's seed, so a change to one of them shifts expected values
 * in both. The provider tests run the same steps for each family from one table of rows and count
 * the requests made.
 */
#include "core/errors.h"
#include "features/expenses/reimbursement_business_detail_provider.h"
#include "features/expenses/reimbursement_detail_vo.h"
#include "features/invoices/invoice_apply_business_detail_provider.h"
#include "features/invoices/invoice_apply_detail_vo.h"
#include "features/material_issues/material_issue_business_detail_provider.h"
#include "features/material_issues/material_issue_detail_vo.h"

#include "business_detail_world.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <memory>

using namespace BusinessDetailWorldSupport;

namespace {

// Goes through JsonText, the same parser that the full records use, so short snippets and whole
// records reach fromJson in the same form.
Json materialJsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Every dictionary the three details read, as the service sends them.
std::map<std::string, ordered_json> dictionaries()
{
    // One source for both ways of testing: materialItemsOf takes its items from here, and the
    // provider tests hand the whole map to the service. A code such as approving therefore has the
    // same label in each.
    return {
        {"erp_invoice_apply_type",
         ordered_json::array({dictEntry("项目开票", "project"), dictEntry("其他开票", "other")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "approving"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
        {"erp_bill_status", ordered_json::array({dictEntry("草稿", "draft"), dictEntry("已提交", "submitted"),
                                                 dictEntry("已完成", "completed")})},
        {"erp_material_operation_type",
         ordered_json::array({dictEntry("入库", "inbound"), dictEntry("出库", "outbound")})},
    };
}

// Gives a present call the entries that a provider would have read for this type.
QList<DictItem> materialItemsOf(const std::string &type)
{
    return BusinessDetailWorldSupport::itemsOf(dictionaries(), type);
}

// Amounts and tax rates come as numbers and as texts, some texts have spaces around them, the
// second line has no remark and one relation is not an object. invoicePresentsEveryField relies on
// each of these to show a rule.
const char *fullInvoice = R"({
    "invoiceApplyId": "6901", "createByName": "李娜", "applyType": "project", "invoiceTitle": "滨江置业",
    "taxNo": "91310000MA1K100003", "bankName": "交通银行上海分行", "bankAccount": "310066771018000123456",
    "phone": "021-62345678", "invoiceAmount": 18800.0, "approveStatus": "approving", "remark": " 分两次开 ",
    "relationItems": [
        {"projectId": 1004, "projectNameSnapshot": "滨江花园装修", "clientNameSnapshot": "滨江置业",
         "clientPrincipalSnapshot": " 王经理 ", "projectManagerNameSnapshot": ""},
        "not a relation"],
    "items": [
        {"invoiceItem": " 钢结构安装服务 ", "invoiceAmount": "18000.00", "invoiceType": "special",
         "invoiceStage": "advance", "taxRate": 9, "remark": "首期"},
        {"invoiceItem": "材料费", "invoiceAmount": 800.5, "invoiceType": "normal", "invoiceStage": "final",
         "taxRate": "none"}]})";

// The status of the invoice, the file ids and the remark carry outer spaces, and actualExpense is
// a number with one decimal beside amounts given as text; the expected page shows them trimmed and
// with two decimals.
const char *fullReimbursement = R"({
    "reimbursementId": "6602", "reimbursementType": "project", "projectId": 1006,
    "projectNameSnapshot": "松江大学城食堂翻新", "clientNameSnapshot": "上海松江教育后勤有限公司", "clientPrincipalSnapshot": "孙丽华",
    "projectManagerNameSnapshot": "朱红梅", "reimbursementUserName": "张伟",
    "reimbursementDate": "2026-12-06 10:00:00", "loanAmount": "0.00", "actualExpense": 860.5,
    "reimbursementAmount": "860.50", "invoiceStatus": " issued ", "invoiceType": "normal", "taxRate": "6",
    "status": "submitted", "approveStatus": "rejected", "paymentStatus": "unpaid",
    "attachmentUrl": " 401, 402 ", "remark": "  现场材料运输费  "})";

// An inbound issue, so its table has the extra column for the returnable quantity. The manager's
// name and the remark both have outer spaces, but only the remark loses them on the page.
const char *fullMaterialIssue = R"({
    "issueId": 6203, "billNo": "RK202612-0009", "projectId": 1007, "createByName": "演示管理员",
    "projectNameSnapshot": "浦东机场货运站维修", "clientNameSnapshot": "上海浦东航港物流有限公司", "clientPrincipalSnapshot": "李海波",
    "projectManagerNameSnapshot": " 胡斌 ", "operationType": "inbound", "deptName": "仓储部",
    "totalAmount": "192.00", "createTime": "2026-12-06 15:40:00", "status": "submitted",
    "approveStatus": "approved", "remark": " 退回数量与出库单不符 ",
    "items": [
        {"materialName": "膨胀螺栓 M12", "materialType": "consumable", "unitName": "套", "quantity": 60,
         "availableReturnQuantity": 80, "unitPrice": "3.20", "totalAmount": "192.00", "remark": null}]})";

// Follows the path of a provider without any request: the record is parsed, the dictionary items
// are set and present builds the page.
BusinessDetailPresentation presentInvoice(const Json &record)
{
    InvoiceApplyBusinessDetailData data;
    data.application = InvoiceApplyDetailVo::fromJson(record);
    data.applyTypeItems = materialItemsOf("erp_invoice_apply_type");
    data.approveStatusItems = materialItemsOf("erp_approve_status");
    return InvoiceApplyBusinessDetail::present(data);
}

// The files are passed in apart from the record, as present takes them from the data; the default
// stands for a reimbursement whose files were not found.
BusinessDetailPresentation presentReimbursement(const Json &record, QList<OssFileVo> files = {})
{
    ReimbursementBusinessDetailData data;
    data.reimbursement = ReimbursementDetailVo::fromJson(record);
    data.billStatusItems = materialItemsOf("erp_bill_status");
    data.approveStatusItems = materialItemsOf("erp_approve_status");
    data.attachments = std::move(files);
    return ReimbursementBusinessDetail::present(data);
}

// Needs one dictionary more than the reimbursement, for the label of the operation type.
BusinessDetailPresentation presentMaterialIssue(const Json &record)
{
    MaterialIssueBusinessDetailData data;
    data.application = MaterialIssueDetailVo::fromJson(record);
    data.billStatusItems = materialItemsOf("erp_bill_status");
    data.approveStatusItems = materialItemsOf("erp_approve_status");
    data.operationTypeItems = materialItemsOf("erp_material_operation_type");
    return MaterialIssueBusinessDetail::present(data);
}

// The record with one member replaced by the given JSON text (or removed for an empty text).
Json withMember(const char *record, const char *key, const QString &valueJson)
{
    Json map = JsonText::parse(record);
    // An empty text, which is what QString() gives in the data rows, removes the member. The JSON
    // text null is something else: it keeps the member and sets it to null.
    if (valueJson.isEmpty()) {
        map.erase(key);
    } else {
        map[key] = materialJsonOf(valueJson);
    }
    return map;
}

// Returns a copy of the first table with this title, so the result can outlive a presentation that
// was only a temporary.
std::optional<BusinessDetailTablePresentation> findTable(const BusinessDetailPresentation &presentation,
                                                         const QString &title)
{
    for (const BusinessDetailTablePresentation &table : presentation.tables) {
        if (table.title == title) {
            return table;
        }
    }
    return std::nullopt;
}

// Keeps the order of the presentation, so a comparison also fixes which table comes first.
QStringList tableTitles(const BusinessDetailPresentation &presentation)
{
    QStringList titles;
    for (const BusinessDetailTablePresentation &table : presentation.tables) {
        titles.append(table.title);
    }
    return titles;
}

// The cell of the first row under the column.
QString cellOf(const BusinessDetailTablePresentation &table, const QString &column)
{
    // An unknown column gives -1. In that case, or without rows, a marker text is returned that no
    // test expects, so the comparison fails with a readable difference and nothing is read out of
    // range.
    const qsizetype index = columnLabels(table).indexOf(column);
    return index < 0 || table.rows.isEmpty() ? QStringLiteral("<no cell>") : table.rows.first().at(index);
}

// The widths stand in the order of the columns, so a comparison also notices a column that was
// added or moved without its width.
QList<double> columnWidths(const BusinessDetailTablePresentation &table)
{
    QList<double> widths;
    for (const BusinessDetailTableColumnPresentation &column : table.columns) {
        widths.append(column.width);
    }
    return widths;
}

// Compares section titles, then the labels of each section, then the value, kind, tone and width
// of each field. A failed check returns from this helper only, so the calling test runs on
// although it is already marked as failed.
void compareSections(const BusinessDetailPresentation &presentation,
                     const QList<BusinessDetailSectionPresentation> &expected)
{
    QStringList titles;
    for (const BusinessDetailSectionPresentation &section : expected) {
        titles.append(section.title);
    }
    // A failed comparison returns before the sections are walked.
    QCOMPARE(sectionTitles(presentation), titles);
    for (qsizetype index = 0; index < expected.size(); ++index) {
        const auto &fields = presentation.sections[index].fields;
        const auto &wanted = expected[index].fields;
        // The equal labels also prove equal numbers of fields; the loop below indexes the shown
        // fields by the expected positions and depends on that.
        QCOMPARE(fieldLabels(presentation.sections[index]), fieldLabels(expected[index]));
        for (qsizetype position = 0; position < wanted.size(); ++position) {
            // Puts the label and the shown value into the failure text, since a failure inside
            // this loop would otherwise not say which field it was.
            const QString where = wanted[position].label + QStringLiteral(": ") + fields[position].value;
            QVERIFY2(fields[position].value == wanted[position].value, qPrintable(where));
            QVERIFY2(fields[position].kind == wanted[position].kind, qPrintable(where));
            QVERIFY2(fields[position].tone == wanted[position].tone,
                     qPrintable(where + QLatin1Char(' ') + businessDetailToneText(fields[position].tone)));
            QVERIFY2(fields[position].fullWidth == wanted[position].fullWidth, qPrintable(where));
        }
    }
}

// The record of each family at its route, and the stored files of the reimbursement.
WorkflowSeed seedOf(bool av = false)
{
    // The two domains hold the same records and differ in this prefix alone, so a provider that
    // read the wrong domain would find nothing.
    const std::string domain = av ? "/av/" : "/erp/";
    WorkflowSeed seed;
    seed.records[domain + "finance/invoice/6901"] = ordered_json::parse(fullInvoice);
    seed.records[domain + "reimbursement/6602"] = ordered_json::parse(fullReimbursement);
    seed.records[domain + "production/material-issue/6203"] = ordered_json::parse(fullMaterialIssue);
    // The ids are the two named in attachmentUrl of fullReimbursement and must stay the same as
    // there.
    seed.ossFiles = {ossFile("401", "车票.jpg", ".jpg"), ossFile("402", "发票.pdf", ".pdf")};
    return seed;
}

// Any name other than the first two gives the material issue provider, so a new family needs its
// own branch here besides its row in addFamilies.
std::unique_ptr<BusinessDetailProvider> providerOf(const QString &family, BusinessDetailWorld &world)
{
    if (family == QLatin1String("invoice")) {
        return std::make_unique<TodoBusinessDetailProvider<InvoiceApplyBusinessDetail>>(world.api(),
                                                                                        world.reader());
    }
    if (family == QLatin1String("reimbursement")) {
        return std::make_unique<TodoBusinessDetailProvider<ReimbursementBusinessDetail>>(world.api(),
                                                                                         world.reader());
    }
    return std::make_unique<TodoBusinessDetailProvider<MaterialIssueBusinessDetail>>(world.api(),
                                                                                     world.reader());
}

// Each family: its provider's name, a stored record's id and route, its dictionaries, whether it
// lists files, the record read's failure text, the domain and the presentation's title.
void addFamilies(bool withAv = false)
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QStringList>("dictionaryTypes");
    QTest::addColumn<int>("attachmentReads");
    QTest::addColumn<QString>("readFailure");
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("title");
    // Shared by both invoice rows, which read the same two dictionaries in either domain.
    const QStringList invoiceTypes = {"erp_invoice_apply_type", "erp_approve_status"};
    QTest::newRow("invoice") << "invoice"
                             << "6901"
                             << "finance/invoice/" << invoiceTypes << 0 << "获取发票详情失败" << false
                             << "发票申请详情";
    // Only the fetch test asks for this row; the tests of failed reads build their worlds in the
    // erp domain.
    if (withAv) {
        // The other two differ from the invoice in the av domain only by their route.
        QTest::newRow("invoice (av)")
            << "invoice"
            << "6901"
            << "finance/invoice/" << invoiceTypes << 0 << "获取发票详情失败" << true << "发票申请详情";
    }
    // The one family with files, hence the 1 for attachment reads. The order of the dictionaries
    // matters for every family: failedDictionaryFailsAfterEveryRead lets the first one in the list
    // fail.
    QTest::newRow("reimbursement") << "reimbursement"
                                   << "6602"
                                   << "reimbursement/"
                                   << QStringList({"erp_bill_status", "erp_approve_status"}) << 1
                                   << "获取报销详情失败" << false << "报销详情";
    QTest::newRow("material issue") << "materialIssue"
                                    << "6203"
                                    << "production/material-issue/"
                                    << QStringList({"erp_bill_status", "erp_approve_status",
                                                    "erp_material_operation_type"})
                                    << 0 << "获取物料申请详情失败" << false << "出入库申请详情";
}

} // namespace

// The names and types in each QFETCH have to match the columns added by the _data slot before it;
// a mismatch is noticed only when the test runs. Nothing is kept between the slots, as worlds,
// records and presentations are local to them.
class TestInvoiceReimbursementMaterialBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void invoiceLinesComeFromTheFirstListGiven_data();
    void invoiceLinesComeFromTheFirstListGiven();
    void invoiceLineRecordDefaults();
    void materialLinesComeFromTheFirstListGiven_data();
    void materialLinesComeFromTheFirstListGiven();
    void materialRecordsKeepTextForms();
    void materialTypeLabel_data();
    void materialTypeLabel();
    void reimbursementRecordDefaults();

    void invoicePresentsEveryField();
    void invoiceLineCells_data();
    void invoiceLineCells();
    void invoiceRelationCellsAreDashed();
    void invoiceWithoutRelationsOrLines();

    void reimbursementPresentsEveryField();
    void reimbursementKind_data();
    void reimbursementKind();
    void reimbursementValues_data();
    void reimbursementValues();

    void materialIssuePresentsEveryField();
    void materialColumnsByOperationType_data();
    void materialColumnsByOperationType();
    void materialProjectFields_data();
    void materialProjectFields();
    void materialLineCells_data();
    void materialLineCells();
    void materialRemark_data();
    void materialRemark();

    void fetchReadsRecordAndDictionaries_data();
    void fetchReadsRecordAndDictionaries();
    void failedRecordReadStartsNothingElse_data();
    void failedRecordReadStartsNothingElse();
    void failedDictionaryFailsAfterEveryRead_data();
    void failedDictionaryFailsAfterEveryRead();
    void failedAttachmentListDropsOnlyTheFiles();
};

// The first of items, invoiceItems and detailList that is present and not null supplies the lines.
// The lists are never merged, and a given member decides even if it yields no line.
void TestInvoiceReimbursementMaterialBusinessDetail::invoiceLinesComeFromTheFirstListGiven_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QStringList>("lines");
    const QString a = QStringLiteral(R"([{"invoiceItem": "A"}])");
    const QString b = QStringLiteral(R"([{"invoiceItem": "B"}])");
    const QString c = QStringLiteral(R"([{"invoiceItem": "C"}])");
    // The form of arg with several texts fills %1 to %3 in one pass, so the inserted JSON is not
    // searched for place markers again.
    QTest::newRow("items first")
        << QStringLiteral(R"("items": %1, "invoiceItems": %2, "detailList": %3)").arg(a, b, c)
        << QStringList{"A"};
    QTest::newRow("invoiceItems without items")
        << QStringLiteral(R"("invoiceItems": %1, "detailList": %2)").arg(b, c) << QStringList{"B"};
    QTest::newRow("detailList last") << QStringLiteral(R"("detailList": %1)").arg(c) << QStringList{"C"};
    // null counts as not given, so the search goes on to invoiceItems.
    QTest::newRow("items null falls back")
        << QStringLiteral(R"("items": null, "invoiceItems": %1)").arg(b) << QStringList{"B"};
    // An empty list is an answer, namely that there are no lines; B must not appear in its place.
    QTest::newRow("empty items decide")
        << QStringLiteral(R"("items": [], "invoiceItems": %1)").arg(b) << QStringList();
    // An object under items also ends the search. It is not read as a single line, although it
    // looks like one.
    QTest::newRow("items not a list decide")
        << QStringLiteral(R"("items": {"invoiceItem": "A"}, "invoiceItems": %1)").arg(b) << QStringList();
    // Numbers, texts, null and inner lists are skipped one by one, and the object among them is
    // still taken.
    QTest::newRow("only object elements")
        << QStringLiteral(R"("items": [1, "A", null, {"invoiceItem": "D"}, []])") << QStringList{"D"};
    QTest::newRow("none") << QString() << QStringList();
}

void TestInvoiceReimbursementMaterialBusinessDetail::invoiceLinesComeFromTheFirstListGiven()
{
    QFETCH(QString, members);
    QFETCH(QStringList, lines);
    const BusinessDetailPresentation presentation =
        presentInvoice(materialJsonOf(QStringLiteral("{%1}").arg(members)));
    // The lines are read back through the finished table, so the test covers the parsing and the
    // presentation together.
    const std::optional<BusinessDetailTablePresentation> table =
        findTable(presentation, QStringLiteral("开票明细"));
    // Without lines the table is left out altogether, rather than shown with headings only.
    QCOMPARE(bool(table), !lines.isEmpty());
    QStringList shown;
    // The conditional makes a temporary list that lives as long as the loop; without a table the
    // loop runs over an empty one, and shown stays empty as expected.
    for (const QStringList &row : table ? table->rows : QList<QStringList>()) {
        // The first column of this table holds the name of the invoiced item.
        shown.append(row.first());
    }
    QCOMPARE(shown, lines);
}

// At the level of the record, texts stay as they came, spaces included. A null amount and a
// missing tax rate both become the text 0, and numbers become text, such as 12.5 and 9. Dashes and
// percent signs are added later by present.
void TestInvoiceReimbursementMaterialBusinessDetail::invoiceLineRecordDefaults()
{
    const InvoiceApplyDetailVo detail = InvoiceApplyDetailVo::fromJson(materialJsonOf(QStringLiteral(R"({
        "items": [{"invoiceItem": " 服务费 ", "invoiceAmount": null, "remark": ""},
                  {"invoiceAmount": 12.5, "taxRate": 9, "remark": " 尾款 "}],
        "relationItems": {"projectId": 1}})")));
    QCOMPARE(detail.items.size(), 2);
    QCOMPARE(detail.items[0].invoiceItem, QStringLiteral(" 服务费 "));
    QCOMPARE(detail.items[0].invoiceAmount, QStringLiteral("0"));
    QCOMPARE(detail.items[0].taxRate, QStringLiteral("0"));
    // The remark of a line is optional and unset here, which is what lets the table show a dash
    // for it.
    QVERIFY(!detail.items[0].remark);
    QCOMPARE(detail.items[1].invoiceAmount, QStringLiteral("12.5"));
    QCOMPARE(detail.items[1].taxRate, QStringLiteral("9"));
    QCOMPARE(detail.items[1].remark, std::optional<QString>(QStringLiteral(" 尾款 ")));
    // Relations that are not a list give none.
    QVERIFY(detail.relationItems.isEmpty());
    // The remark of the whole application is handled differently from that of a line: if missing
    // it is an empty text.
    QCOMPARE(detail.remark, QString());
}

// The same rule as for the invoice lines, with materialItems as the second name: the first member
// given decides, and null is passed over.
void TestInvoiceReimbursementMaterialBusinessDetail::materialLinesComeFromTheFirstListGiven_data()
{
    QTest::addColumn<QString>("members");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("items first")
        << R"("items": [{"materialName": "A"}], "materialItems": [{"materialName": "B"}])"
        << QStringList{"A"};
    QTest::newRow("items null falls back")
        << R"("items": null, "materialItems": [{"materialName": "B"}], "detailList": [{"materialName": "C"}])"
        << QStringList{"B"};
    // The number 7 beside the object is skipped and gives no unnamed line.
    QTest::newRow("detailList last") << R"("detailList": [{"materialName": "C"}, 7])" << QStringList{"C"};
    // A plain text under items still decides, so the line in detailList is not used.
    QTest::newRow("items not a list decide")
        << R"("items": "A", "detailList": [{"materialName": "C"}])" << QStringList();
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialLinesComeFromTheFirstListGiven()
{
    QFETCH(QString, members);
    QFETCH(QStringList, lines);
    const MaterialIssueDetailVo detail =
        MaterialIssueDetailVo::fromJson(materialJsonOf(QStringLiteral("{%1}").arg(members)));
    QStringList names;
    for (const MaterialIssueItem &item : detail.items) {
        names.append(item.materialName);
    }
    QCOMPARE(names, lines);
    // The same members go through present as well, to check that the table is there exactly when
    // the record has lines.
    QCOMPARE(presentMaterialIssue(materialJsonOf(QStringLiteral("{%1}").arg(members))).tables.size(),
             lines.isEmpty() ? 0 : 1);
}

// The record keeps numbers as text in the form they were sent, 6203 as "6203" and 192.0 as
// "192.0". Rounding to two decimals belongs to present, as materialLineCells shows.
void TestInvoiceReimbursementMaterialBusinessDetail::materialRecordsKeepTextForms()
{
    const MaterialIssueDetailVo detail = MaterialIssueDetailVo::fromJson(materialJsonOf(QStringLiteral(R"({
        "issueId": 6203, "projectId": "", "totalAmount": 192.0, "remark": null,
        "items": [{"unitName": "", "quantity": 12.5, "unitPrice": null, "remark": " 轻放 "}]})")));
    QCOMPARE(detail.issueId, std::optional<QString>(QStringLiteral("6203")));
    // An id given as an empty text counts as no id.
    QVERIFY(!detail.projectId);
    QCOMPARE(detail.totalAmount, QStringLiteral("192.0"));
    QCOMPARE(detail.remark, QString());
    // The operation type is not in the record at all and comes out as an empty text, not as unset.
    QCOMPARE(detail.operationType, QString());
    const MaterialIssueItem &line = detail.items.first();
    QCOMPARE(line.materialName, QString());
    QVERIFY(!line.unitName);
    // Unset and not 0, because the table has to tell an unknown returnable quantity from none; a
    // null price and a missing amount below do become 0.
    QVERIFY(!line.availableReturnQuantity);
    QCOMPARE(line.quantity, QStringLiteral("12.5"));
    QCOMPARE(line.unitPrice, QStringLiteral("0"));
    QCOMPARE(line.totalAmount, QStringLiteral("0"));
    QCOMPARE(line.remark, std::optional<QString>(QStringLiteral(" 轻放 ")));
    // Without an issueId in the record the id is unset; no 0 is put in its place.
    QVERIFY(!MaterialIssueDetailVo::fromJson(materialJsonOf(QStringLiteral("{}"))).issueId);
}

// Two exact codes have a label and any other text is returned as it came, the leading space of "
// tools" included. Without a type the label is empty; turning that into a dash is left to the
// table.
void TestInvoiceReimbursementMaterialBusinessDetail::materialTypeLabel_data()
{
    QTest::addColumn<QString>("typeJson");
    QTest::addColumn<QString>("label");
    QTest::newRow("reusable") << R"("reusable")"
                              << "复用品";
    QTest::newRow("consumable") << R"("consumable")"
                                << "消耗品";
    QTest::newRow("unknown unchanged") << R"(" tools")"
                                       << " tools";
    QTest::newRow("empty") << R"("")"
                           << "";
    // This is the JSON word null and not a text, so the member is present but holds nothing.
    QTest::newRow("absent") << "null"
                            << "";
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialTypeLabel()
{
    QFETCH(QString, typeJson);
    QFETCH(QString, label);
    // typeJson is placed into the object as it stands, so the rows for texts have to bring their
    // own quotation marks.
    const MaterialIssueItem item =
        MaterialIssueItem::fromJson(materialJsonOf(QStringLiteral(R"({"materialType": %1})").arg(typeJson)));
    QCOMPARE(item.materialTypeLabel(), label);
}

// A missing and a null tax rate both become 0. A project id of 0 is a real value and is kept,
// whereas an empty text leaves the id unset.
void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementRecordDefaults()
{
    const ReimbursementDetailVo absent =
        ReimbursementDetailVo::fromJson(materialJsonOf(QStringLiteral(R"({"projectId": 0})")));
    QCOMPARE(absent.taxRate, QStringLiteral("0"));
    QCOMPARE(absent.projectId, std::optional<QString>(QStringLiteral("0")));
    QCOMPARE(absent.remark, QString());
    const ReimbursementDetailVo given = ReimbursementDetailVo::fromJson(materialJsonOf(
        QStringLiteral(R"({"projectId": "", "taxRate": null, "actualExpense": 860.5, "remark": " 路费 "})")));
    QCOMPARE(given.taxRate, QStringLiteral("0"));
    QVERIFY(!given.projectId);
    // Still 860.5 in the record; the page shows 860.50 because present adds the second decimal.
    QCOMPARE(given.actualExpense, QStringLiteral("860.5"));
    QCOMPARE(given.remark, QStringLiteral(" 路费 "));
}

// Compares the whole page made from fullInvoice, including the order of sections, fields, tables
// and columns, so a field that is added or moved has to be entered here.
void TestInvoiceReimbursementMaterialBusinessDetail::invoicePresentsEveryField()
{
    const BusinessDetailPresentation presentation = presentInvoice(JsonText::parse(fullInvoice));
    QCOMPARE(presentation.title, QStringLiteral("发票申请详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("滨江置业"));
    // The amount 18800.0 gets two decimals, the code approving gets its label and tone, and the
    // remark keeps its outer spaces, unlike the remarks of the other two families.
    compareSections(
        presentation,
        {{QStringLiteral("批次基础信息"),
          {field("申请人", "李娜"), field("类型", "项目开票"), field("开票抬头", "滨江置业"),
           field("税号", "91310000MA1K100003"), field("开户行", "交通银行上海分行"),
           field("银行账户", "310066771018000123456"), field("联系电话", "021-62345678")}},
         {QStringLiteral("汇总信息"),
          {amountField("开票金额", "18800.00"),
           statusField("审批状态", "审批中", BusinessDetailTone::primary), field("备注", " 分两次开 ")}}});
    QCOMPARE(tableTitles(presentation),
             QStringList({QStringLiteral("项目明细"), QStringLiteral("开票明细")}));

    const BusinessDetailTablePresentation &relations = presentation.tables[0];
    QCOMPARE(columnLabels(relations), QStringList({"项目名称", "客户名称", "客户负责人", "项目负责人"}));
    // One width for each of the four headings above.
    QCOMPARE(columnWidths(relations), QList<double>({120, 110, 95, 95}));
    // The text element is no relation.
    QCOMPARE(relations.rows, QList<QStringList>({{"滨江花园装修", "滨江置业", "王经理", "-"}}));

    const BusinessDetailTablePresentation &lines = presentation.tables[1];
    QCOMPARE(columnLabels(lines), QStringList({"开票项目", "金额", "开票类别", "开票类型", "税点", "备注"}));
    QCOMPARE(columnWidths(lines), QList<double>({120, 80, 75, 75, 60, 95}));
    // The rules for lines differ from those of the summary: the item keeps its spaces and 800.5 is
    // not filled up to two decimals. The rate 9 becomes 9%, while none becomes a word without a
    // percent sign, and the missing remark of the second line becomes a dash.
    QCOMPARE(lines.rows, QList<QStringList>({{" 钢结构安装服务 ", "18000.00", "专票", "预付款", "9%", "首期"},
                                             {"材料费", "800.5", "普票", "尾款", "无", "-"}}));
    // An invoice application has no files, and it leaves the operation type, the status label and
    // the metadata of the shared presentation type unset.
    QVERIFY(presentation.attachments.isEmpty());
    QVERIFY(!presentation.operationType);
    QVERIFY(!presentation.statusLabel);
    QVERIFY(presentation.metadata.isEmpty());
}

// Each row gives one line and the text expected in one of its columns. Missing values turn into a
// dash or a zero depending on the column, and codes without a label are shown unchanged.
void TestInvoiceReimbursementMaterialBusinessDetail::invoiceLineCells_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("remark missing") << R"({"invoiceItem": "A"})"
                                    << "备注"
                                    << "-";
    QTest::newRow("remark empty") << R"({"remark": ""})"
                                  << "备注"
                                  << "-";
    // A missing rate is shown as 0%, not as a dash; the rows for null, empty and blank rates
    // expect the same.
    QTest::newRow("tax missing") << R"({"invoiceItem": "A"})"
                                 << "税点"
                                 << "0%";
    QTest::newRow("tax null") << R"({"taxRate": null})"
                              << "税点"
                              << "0%";
    QTest::newRow("tax empty") << R"({"taxRate": ""})"
                               << "税点"
                               << "0%";
    QTest::newRow("tax blank") << R"({"taxRate": "  "})"
                               << "税点"
                               << "0%";
    // none is a code of its own, apart from the rate 0: it is shown as a word, and no percent sign
    // may follow it.
    QTest::newRow("no tax") << R"({"taxRate": "none"})"
                            << "税点"
                            << "无";
    QTest::newRow("tax text") << R"({"taxRate": "13"})"
                              << "税点"
                              << "13%";
    QTest::newRow("advance") << R"({"invoiceStage": "advance"})"
                             << "开票类型"
                             << "预付款";
    QTest::newRow("middle") << R"({"invoiceStage": "middle"})"
                            << "开票类型"
                            << "中期款";
    QTest::newRow("final") << R"({"invoiceStage": "final"})"
                           << "开票类型"
                           << "尾款";
    QTest::newRow("all issued") << R"({"invoiceStage": "all_issued"})"
                                << "开票类型"
                                << "全款";
    // A stage that the table does not know is shown by its code, so a value new to this code stays
    // visible.
    QTest::newRow("unknown stage unchanged") << R"({"invoiceStage": "progress"})"
                                             << "开票类型"
                                             << "progress";
    QTest::newRow("not required") << R"({"invoiceType": "not_required"})"
                                  << "开票类别"
                                  << "无需发票";
    QTest::newRow("unknown invoice type unchanged") << R"({"invoiceType": "electronic"})"
                                                    << "开票类别"
                                                    << "electronic";
    // The default 0 of the record is shown as it is; amounts in lines are not brought to two
    // decimals here, while the material table shows 0.00 in the same case.
    QTest::newRow("amount missing") << R"({"invoiceItem": "A"})"
                                    << "金额"
                                    << "0";
}

void TestInvoiceReimbursementMaterialBusinessDetail::invoiceLineCells()
{
    QFETCH(QString, line);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    // The line is the only one in the record, so it becomes the first row, which is the one cellOf
    // reads.
    const BusinessDetailPresentation presentation =
        presentInvoice(materialJsonOf(QStringLiteral(R"({"items": [%1]})").arg(line)));
    const std::optional<BusinessDetailTablePresentation> table =
        findTable(presentation, QStringLiteral("开票明细"));
    QVERIFY(table);
    QCOMPARE(cellOf(*table, column), shown);
}

// Names in relations are trimmed, and null, missing or blank ones all become a dash. The record
// has no lines, so the relations are its only table.
void TestInvoiceReimbursementMaterialBusinessDetail::invoiceRelationCellsAreDashed()
{
    const BusinessDetailPresentation presentation = presentInvoice(materialJsonOf(QStringLiteral(R"({
        "relationItems": [{"projectNameSnapshot": " 项目 A ", "clientNameSnapshot": null,
                           "clientPrincipalSnapshot": "   "}]})")));
    QCOMPARE(tableTitles(presentation), QStringList{QStringLiteral("项目明细")});
    QCOMPARE(presentation.tables.first().rows, QList<QStringList>({{"项目 A", "-", "-", "-"}}));
}

// Both tables disappear with an empty or null list, but both sections stay.
void TestInvoiceReimbursementMaterialBusinessDetail::invoiceWithoutRelationsOrLines()
{
    const BusinessDetailPresentation presentation = presentInvoice(
        materialJsonOf(QStringLiteral(R"({"relationItems": [], "items": null, "remark": null})")));
    QVERIFY(presentation.tables.isEmpty());
    QCOMPARE(sectionTitles(presentation),
             QStringList({QStringLiteral("批次基础信息"), QStringLiteral("汇总信息")}));
    const std::optional<BusinessDetailFieldPresentation> remark =
        findField(presentation, QStringLiteral("备注"));
    // The remark field is kept with an empty value. The material issue does otherwise and drops
    // its remark together with the section.
    QVERIFY(remark);
    QCOMPARE(remark->value, QString());
    QCOMPARE(presentation.subtitle, QString());
}

void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementPresentsEveryField()
{
    // The record names the files 401 and 402, but only 402 is passed. The page below lists just
    // that one, which shows that the files come from the data and not from attachmentUrl.
    const QList<OssFileVo> files = {OssFileVo::fromJson(ossFile("402", "发票.pdf", ".pdf"))};
    const BusinessDetailPresentation presentation =
        presentReimbursement(JsonText::parse(fullReimbursement), files);
    QCOMPARE(presentation.title, QStringLiteral("报销详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("松江大学城食堂翻新"));
    // The time of day is cut from the date, 860.5 becomes 860.50, 6 becomes 6%, and the spaces
    // around the invoice status are removed before its label is looked up. The unpaid state has
    // the normal tone and no colour of its own.
    compareSections(
        presentation,
        {{QStringLiteral("项目基础信息"),
          {field("项目名称", "松江大学城食堂翻新"), field("客户名称", "上海松江教育后勤有限公司"),
           field("客户负责人", "孙丽华"), field("项目负责人", "朱红梅")}},
         {QStringLiteral("报销信息"),
          {field("报销人", "张伟"), field("报销日期", "2026-12-06"), amountField("借款金额", "0.00"),
           amountField("实际支出", "860.50"), amountField("报销金额", "860.50"), field("发票情况", "已开"),
           field("发票类型", "普票"), field("税点", "6%"), field("备注", "现场材料运输费")}},
         {QStringLiteral("状态信息"),
          {statusField("单据状态", "已提交", BusinessDetailTone::primary),
           statusField("审批状态", "已驳回", BusinessDetailTone::danger),
           statusField("发放状态", "未支付", BusinessDetailTone::normal)}}});
    QCOMPARE(attachmentIds(presentation), QStringList{QStringLiteral("402")});
    QCOMPARE(attachmentNames(presentation), QStringList{QStringLiteral("发票.pdf")});
    QVERIFY(presentation.tables.isEmpty());
    // Unset here: of the three families the material issue alone passes an operation type on.
    QVERIFY(!presentation.operationType);
}

// Only the exact text project makes a project reimbursement; a missing type or one with a leading
// space is treated like a company's.
void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementKind_data()
{
    QTest::addColumn<QString>("typeJson");
    QTest::addColumn<bool>("project");
    QTest::newRow("project") << R"("project")" << true;
    QTest::newRow("company") << R"("company")" << false;
    // QString() makes withMember remove the type from the record.
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("not exactly project") << R"(" project")" << false;
}

void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementKind()
{
    QFETCH(QString, typeJson);
    QFETCH(bool, project);
    // The record keeps its project names in every row, so the missing section can only be due to
    // the type.
    const BusinessDetailPresentation presentation =
        presentReimbursement(withMember(fullReimbursement, "reimbursementType", typeJson));
    QStringList titles = {QStringLiteral("报销信息"), QStringLiteral("状态信息")};
    if (project) {
        // The project section stands in front of the other two, which are there for both kinds.
        titles.prepend(QStringLiteral("项目基础信息"));
    }
    QCOMPARE(sectionTitles(presentation), titles);
    // A company reimbursement is named by its reimbursee.
    QCOMPARE(presentation.subtitle, project ? QStringLiteral("松江大学城食堂翻新") : QStringLiteral("张伟"));
}

// Each row replaces or removes one member of fullReimbursement and names the field to look at, so
// the other members stay valid and cannot be the cause of a difference.
void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("valueJson");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::newRow("tax missing") << "taxRate" << QString() << "税点"
                                 << "0%";
    QTest::newRow("tax empty") << "taxRate"
                               << R"("")"
                               << "税点"
                               << "0%";
    QTest::newRow("no tax") << "taxRate"
                            << R"("none")"
                            << "税点"
                            << "无";
    QTest::newRow("invoice unissued") << "invoiceStatus"
                                      << R"("unissued")"
                                      << "发票情况"
                                      << "未开";
    QTest::newRow("invoice not required") << "invoiceStatus"
                                          << R"("not_required")"
                                          << "发票情况"
                                          << "无需";
    // An unknown invoice status is shown by its code without the outer spaces; the payment state
    // further down is passed on just as it came.
    QTest::newRow("invoice status unknown") << "invoiceStatus"
                                            << R"(" pending ")"
                                            << "发票情况"
                                            << "pending";
    QTest::newRow("special invoice") << "invoiceType"
                                     << R"("special")"
                                     << "发票类型"
                                     << "专票";
    QTest::newRow("paid") << "paymentStatus"
                          << R"("paid")"
                          << "发放状态"
                          << "已支付";
    QTest::newRow("payment unknown unchanged") << "paymentStatus"
                                               << R"("partial")"
                                               << "发放状态"
                                               << "partial";
    // The dictionary of bill states has no entry for this code, so the code takes the place of the
    // label.
    QTest::newRow("bill status without item") << "status"
                                              << R"("archived")"
                                              << "单据状态"
                                              << "archived";
    // A text that cannot be read as a date is trimmed and shown, so what was entered is not lost.
    QTest::newRow("unreadable date trimmed") << "reimbursementDate"
                                             << R"(" 月底 ")"
                                             << "报销日期"
                                             << "月底";
}

void TestInvoiceReimbursementMaterialBusinessDetail::reimbursementValues()
{
    QFETCH(QString, key);
    QFETCH(QString, valueJson);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    // The byte array behind constData is a temporary that lasts until the end of this statement,
    // long enough for withMember. findField returns an optional of its own, so the presentation
    // may go as well.
    const std::optional<BusinessDetailFieldPresentation> shownField = findField(
        presentReimbursement(withMember(fullReimbursement, key.toUtf8().constData(), valueJson)), label);
    // Checked first, since a field that is missing altogether would leave nothing to compare
    // below.
    QVERIFY(shownField);
    QCOMPARE(shownField->value, shown);
}

// Compares the whole page made from fullMaterialIssue, an inbound one with all project fields
// filled.
void TestInvoiceReimbursementMaterialBusinessDetail::materialIssuePresentsEveryField()
{
    const BusinessDetailPresentation presentation = presentMaterialIssue(JsonText::parse(fullMaterialIssue));
    QCOMPARE(presentation.title, QStringLiteral("出入库申请详情"));
    QCOMPARE(presentation.subtitle, QStringLiteral("浦东机场货运站维修"));
    QCOMPARE(presentation.operationType, std::optional<QString>(QStringLiteral("inbound")));
    // The manager's name keeps its spaces while the remark is trimmed, and the time of application
    // is cut to minutes. The operation type is a dictionary label here, whereas
    // presentation.operationType above keeps the code.
    compareSections(presentation,
                    {{QStringLiteral("出入库信息"),
                      {field("申请人", "演示管理员"), field("项目名称", "浦东机场货运站维修"),
                       field("客户名称", "上海浦东航港物流有限公司"), field("客户负责人", "李海波"),
                       field("项目经理", " 胡斌 "), field("操作类型", "入库"), field("部门", "仓储部"),
                       amountField("总金额", "192.00"), field("申请时间", "2026-12-06 15:40")}},
                     {QStringLiteral("状态信息"),
                      {statusField("单据状态", "已提交", BusinessDetailTone::primary),
                       statusField("审批状态", "已通过", BusinessDetailTone::success)}},
                     {QStringLiteral("其他信息"), {field("备注", "退回数量与出库单不符")}}});
    QCOMPARE(tableTitles(presentation), QStringList{QStringLiteral("物料明细")});
    // Eight cells for an inbound issue: the returnable quantity 80 stands between the quantity and
    // the unit price. The null remark becomes a dash.
    QCOMPARE(presentation.tables.first().rows,
             QList<QStringList>({{"膨胀螺栓 M12", "消耗品", "套", "60", "80", "3.20", "192.00", "-"}}));
    QVERIFY(presentation.attachments.isEmpty());
}

// Only inbound has the column for the returnable quantity, 85 wide and placed after the quantity.
// Everything else, an empty type included, gets the seven columns of an outbound issue.
void TestInvoiceReimbursementMaterialBusinessDetail::materialColumnsByOperationType_data()
{
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QList<double>>("widths");
    QTest::addColumn<QString>("operationLabel");
    const QStringList outbound = {"物料名称", "物料类型", "单位", "数量", "单价", "金额", "备注"};
    const QList<double> outboundWidths = {100, 75, 50, 60, 70, 70, 100};
    QTest::newRow("warehouse-in") << "inbound"
                                  << QStringList({"物料名称", "物料类型", "单位", "数量", "可回库数量",
                                                  "单价", "金额", "备注"})
                                  << QList<double>({100, 75, 50, 60, 85, 70, 70, 100}) << "入库";
    QTest::newRow("warehouse-out") << "outbound" << outbound << outboundWidths << "出库";
    // The leading space makes this another code: it gets the outbound columns, and as no
    // dictionary entry matches, the operation field shows it unchanged.
    QTest::newRow("not exactly inbound") << " inbound" << outbound << outboundWidths << " inbound";
    QTest::newRow("none") << "" << outbound << outboundWidths << "";
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialColumnsByOperationType()
{
    QFETCH(QString, operationType);
    QFETCH(QStringList, columns);
    QFETCH(QList<double>, widths);
    QFETCH(QString, operationLabel);
    Json record = JsonText::parse(fullMaterialIssue);
    // Assigned as a plain text and not through withMember, which would need it as JSON with
    // quotation marks and would remove the member for the empty type.
    record["operationType"] = JsonText::toStd(operationType);
    const BusinessDetailPresentation presentation = presentMaterialIssue(record);
    // Carried unchanged: the resubmission picks the form by it.
    QCOMPARE(presentation.operationType, std::optional<QString>(operationType));
    QCOMPARE(findField(presentation, QStringLiteral("操作类型"))->value, operationLabel);
    const BusinessDetailTablePresentation &table = presentation.tables.first();
    QCOMPARE(columnLabels(table), columns);
    QCOMPARE(columnWidths(table), widths);
    // Headings and cells have to lose the returnable quantity together. If only the heading went,
    // every cell after the quantity would stand one column too far left of its heading's value,
    // which the unit price below would reveal.
    QCOMPARE(table.rows.first().size(), columns.size());
    QCOMPARE(cellOf(table, QStringLiteral("单价")), QStringLiteral("3.20"));
}

// A project field appears only if it has text, each one on its own, while the fields in rest stay
// even without a value. The subtitle is the project name exactly as sent.
void TestInvoiceReimbursementMaterialBusinessDetail::materialProjectFields_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("subtitle");
    // The test's record has no department, amount or time, yet these labels are expected in every
    // row.
    const QStringList rest = {"操作类型", "部门", "总金额", "申请时间"};
    QTest::newRow("no project") << R"("projectId": null)" << (QStringList{"申请人"} + rest) << "";
    // Names of blanks only give no field, but the subtitle is not trimmed and keeps the two
    // spaces.
    QTest::newRow("blank names") << R"("projectNameSnapshot": "  ", "clientNameSnapshot": "")"
                                 << (QStringList{"申请人"} + rest) << "  ";
    QTest::newRow("only a project name")
        << R"("projectNameSnapshot": "项目 9")" << (QStringList{"申请人", "项目名称"} + rest) << "项目 9";
    // The manager alone is enough for a field of its own; no project name or id is needed for it.
    QTest::newRow("only a manager") << R"("projectManagerNameSnapshot": "经理 9")"
                                    << (QStringList{"申请人", "项目经理"} + rest) << "";
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialProjectFields()
{
    QFETCH(QString, project);
    QFETCH(QStringList, labels);
    QFETCH(QString, subtitle);
    // project is a whole JSON member, name included, and is appended after the fixed ones; each
    // row therefore adds exactly what it is about.
    const BusinessDetailPresentation presentation = presentMaterialIssue(materialJsonOf(
        QStringLiteral(R"({"createByName": "陈杰", "operationType": "outbound", %1})").arg(project)));
    QCOMPARE(fieldLabels(presentation.sections.first()), labels);
    QCOMPARE(presentation.subtitle, subtitle);
}

// Unit, type, returnable quantity and remark show a dash if missing, a missing quantity shows 0,
// and prices and amounts have two decimals. Quantities lose a decimal part of zero but keep a real
// one.
void TestInvoiceReimbursementMaterialBusinessDetail::materialLineCells_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no unit") << R"({"materialName": "A"})"
                             << "单位"
                             << "-";
    QTest::newRow("empty unit") << R"({"unitName": ""})"
                                << "单位"
                                << "-";
    QTest::newRow("reusable") << R"({"materialType": "reusable"})"
                              << "物料类型"
                              << "复用品";
    QTest::newRow("consumable") << R"({"materialType": "consumable"})"
                                << "物料类型"
                                << "消耗品";
    QTest::newRow("unknown type unchanged") << R"({"materialType": "tools"})"
                                            << "物料类型"
                                            << "tools";
    QTest::newRow("no type") << R"({"materialName": "A"})"
                             << "物料类型"
                             << "-";
    QTest::newRow("no return quantity") << R"({"materialName": "A"})"
                                        << "可回库数量"
                                        << "-";
    // The decimal part is kept because it is not zero; 8.0 in a later row becomes 8.
    QTest::newRow("return quantity") << R"({"availableReturnQuantity": 12.5})"
                                     << "可回库数量"
                                     << "12.5";
    QTest::newRow("no quantity") << R"({"materialName": "A"})"
                                 << "数量"
                                 << "0";
    // A null amount is first 0 in the record and then gets its two decimals like any other.
    QTest::newRow("no amount") << R"({"totalAmount": null})"
                               << "金额"
                               << "0.00";
    // A service may send a whole number as 120.0; the page must not show that form.
    QTest::newRow("quantity sent as a float") << R"({"quantity": 120.0})"
                                              << "数量"
                                              << "120";
    QTest::newRow("return quantity sent as a float") << R"({"availableReturnQuantity": 8.0})"
                                                     << "可回库数量"
                                                     << "8";
    QTest::newRow("price sent as a float") << R"({"unitPrice": 28.0})"
                                           << "单价"
                                           << "28.00";
    // Amounts given as text are brought to two decimals just like numbers.
    QTest::newRow("amount sent whole") << R"({"totalAmount": "3360"})"
                                       << "金额"
                                       << "3360.00";
    QTest::newRow("remark trimmed") << R"({"remark": " 轻放 "})"
                                    << "备注"
                                    << "轻放";
    // The name is the exception to trimming: it is shown exactly as sent, while the remark in the
    // row before loses its spaces.
    QTest::newRow("name unchanged") << R"({"materialName": " 角钢 "})"
                                    << "物料名称"
                                    << " 角钢 ";
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialLineCells()
{
    QFETCH(QString, line);
    QFETCH(QString, column);
    QFETCH(QString, shown);
    // Fixed to inbound because the returnable quantity has a column only there; with another type
    // cellOf would return its marker text for those rows.
    const BusinessDetailPresentation presentation = presentMaterialIssue(
        materialJsonOf(QStringLiteral(R"({"operationType": "inbound", "items": [%1]})").arg(line)));
    QCOMPARE(cellOf(presentation.tables.first(), column), shown);
}

// The section for the remark exists only if some text is left after trimming. Spaces inside the
// text are kept.
void TestInvoiceReimbursementMaterialBusinessDetail::materialRemark_data()
{
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<QString>("shown");
    // The word null is not an empty text, so withMember keeps the member and sets it to null.
    QTest::newRow("absent") << "null"
                            << "";
    QTest::newRow("blank") << R"("   ")"
                           << "";
    QTest::newRow("trimmed") << R"(" 分批 出库 ")"
                             << "分批 出库";
}

void TestInvoiceReimbursementMaterialBusinessDetail::materialRemark()
{
    QFETCH(QString, remarkJson);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation =
        presentMaterialIssue(withMember(fullMaterialIssue, "remark", remarkJson));
    const std::optional<BusinessDetailSectionPresentation> other =
        findSection(presentation, QStringLiteral("其他信息"));
    // No text must mean no section at all, not a section with an empty field.
    QCOMPARE(bool(other), !shown.isEmpty());
    if (other) {
        QCOMPARE(other->fields,
                 QList<BusinessDetailFieldPresentation>({field("备注", shown.toUtf8().constData())}));
    }
}

// The only test that includes the row for the av domain.
void TestInvoiceReimbursementMaterialBusinessDetail::fetchReadsRecordAndDictionaries_data()
{
    addFamilies(true);
}

// Runs a whole load for each family and checks the page as well as the requests: one for the
// record, one for each dictionary of the family, and one for the file list where the family has
// files.
void TestInvoiceReimbursementMaterialBusinessDetail::fetchReadsRecordAndDictionaries()
{
    QFETCH(QString, family);
    QFETCH(QString, id);
    QFETCH(QString, route);
    QFETCH(QStringList, dictionaryTypes);
    QFETCH(int, attachmentReads);
    QFETCH(bool, av);
    QFETCH(QString, title);
    // The seed and the world need the same domain, otherwise the record would not be stored at the
    // route that is read.
    BusinessDetailWorld world(seedOf(av), dictionaries(), av);
    QVERIFY(world.signedIn);
    // The id is passed with spaces around it, and the path counted below has none, so the provider
    // has to trim it. The provider itself is a temporary that lives until awaitOutcome has
    // returned.
    const auto outcome = awaitOutcome(providerOf(family, world)->load(QStringLiteral(" %1 ").arg(id)));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const BusinessDetailPresentation &presentation = *outcome.value;
    QCOMPARE(presentation.title, title);
    // The dictionaries' labels reached the presentation.
    QCOMPARE(findField(presentation, QStringLiteral("审批状态"))->value,
             family == QLatin1String("invoice")         ? QStringLiteral("审批中")
             : family == QLatin1String("reimbursement") ? QStringLiteral("已驳回")
                                                        : QStringLiteral("已通过"));

    const std::string path = (av ? "/av/" : "/erp/") + route.toStdString() + id.toStdString();
    QCOMPARE(world.count(path), std::size_t(1));
    for (const QString &type : dictionaryTypes) {
        QVERIFY2(world.dictionaryReads(type.toStdString()) == 1, qPrintable(type));
    }
    // Together with the check of each type above, this total rules out any further dictionary
    // being read.
    QCOMPARE(world.dictionaryReads(), std::size_t(dictionaryTypes.size()));
    QCOMPARE(world.attachmentReads(), std::size_t(attachmentReads));
    if (attachmentReads > 0) {
        // Both ids go into a single request, and the spaces in " 401, 402 " are gone from its
        // path.
        QCOMPARE(world.attachmentPaths(), std::vector<std::string>{"/resource/oss/listByIds/401,402"});
        QCOMPARE(attachmentIds(presentation), QStringList({QStringLiteral("401"), QStringLiteral("402")}));
        QCOMPARE(presentation.attachments.first().url, QStringLiteral("https://files.example.test/401.jpg"));
    }
}

void TestInvoiceReimbursementMaterialBusinessDetail::failedRecordReadStartsNothingElse_data()
{
    addFamilies();
}

// No record is stored under 9999, so the first read fails. The dictionaries and files are read
// only after the record has arrived, which is why their counts have to be 0.
void TestInvoiceReimbursementMaterialBusinessDetail::failedRecordReadStartsNothingElse()
{
    QFETCH(QString, family);
    QFETCH(QString, route);
    QFETCH(QString, readFailure);
    BusinessDetailWorld world(seedOf(), dictionaries());
    QVERIFY(world.signedIn);
    const auto outcome = awaitOutcome(providerOf(family, world)->load(QStringLiteral("9999")));
    // done tells a load that ended in failure from one that was still running when the wait gave
    // up.
    QVERIFY(outcome.done && !outcome.value);
    // The text is the family's own for a failed record read, as listed in addFamilies.
    QCOMPARE(apiMessageOf(outcome.error), readFailure);
    QCOMPARE(world.count("/erp/" + route.toStdString() + "9999"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
    QCOMPARE(world.attachmentReads(), std::size_t(0));
}

void TestInvoiceReimbursementMaterialBusinessDetail::failedDictionaryFailsAfterEveryRead_data()
{
    addFamilies();
}

// Without its labels the page cannot be shown, so one failed dictionary fails the whole load, but
// only after the reads started with it have ended.
void TestInvoiceReimbursementMaterialBusinessDetail::failedDictionaryFailsAfterEveryRead()
{
    QFETCH(QString, family);
    QFETCH(QString, id);
    QFETCH(QStringList, dictionaryTypes);
    QFETCH(int, attachmentReads);
    BusinessDetailWorld world(seedOf(), dictionaries());
    QVERIFY(world.signedIn);
    // The first type fails; the ones started after it still run to their end.
    world.fixture.service.fault("GET", "/system/dict/data/type/" + dictionaryTypes.first().toStdString(),
                                Fault::envelopeCode(500, "字典服务不可用"));
    const auto outcome = awaitOutcome(providerOf(family, world)->load(id));
    QVERIFY(outcome.done && !outcome.value);
    // The service's message reaches the user here; the family's text for a failed record does not
    // apply, as the record was read well.
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    QCOMPARE(world.dictionaryReads(), std::size_t(dictionaryTypes.size()));
    // The file list of the reimbursement was read too, although the load ends without a page.
    QCOMPARE(world.attachmentReads(), std::size_t(attachmentReads));
}

// The files are the one part whose failure is tolerated: the page appears without them, with all
// its sections and labels.
void TestInvoiceReimbursementMaterialBusinessDetail::failedAttachmentListDropsOnlyTheFiles()
{
    BusinessDetailWorld world(seedOf(), dictionaries());
    QVERIFY(world.signedIn);
    world.fixture.service.fault("GET", "/resource/oss/listByIds/*", Fault::status(502));
    // Builds the provider directly and not by providerOf, since only the reimbursement reads
    // files.
    const auto outcome =
        awaitOutcome(TodoBusinessDetailProvider<ReimbursementBusinessDetail>(world.api(), world.reader())
                         .load(QStringLiteral("6602")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QVERIFY(outcome.value->attachments.isEmpty());
    // One read shows that the list was asked for and failed; an empty list of files alone could
    // also mean that it was skipped.
    QCOMPARE(world.attachmentReads(), std::size_t(1));
    QCOMPARE(sectionTitles(*outcome.value),
             QStringList(
                 {QStringLiteral("项目基础信息"), QStringLiteral("报销信息"), QStringLiteral("状态信息")}));
    // The dictionaries were still applied, so the failed file read did not stop the others.
    QCOMPARE(findField(*outcome.value, QStringLiteral("单据状态"))->value, QStringLiteral("已提交"));
}

// Here too the Q_OBJECT class lives in the source itself, and its moc output has to follow by
// include.
APP_TEST_GUILESS_MAIN(TestInvoiceReimbursementMaterialBusinessDetail)
#include "test_invoice_reimbursement_material_business_detail.moc"
