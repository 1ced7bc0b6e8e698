/*
 * Checks how two kinds of server record, a labour report and a stock ledger entry, are read from
 * JSON, turned into display-ready sections and loaded through a provider. Two JSON constants serve
 * as baseline records; the tests swap a few keys and compare the resulting presentation with the
 * expected texts, tones and section order. Most tests call the record readers and presenters
 * directly, while the last five load through a provider against a served world, and four of those
 * also count the requests made. In the data-driven tests, a slot ending in _data fills a table
 * that its partner fetches by column name, so names and types must agree on both sides.
 */
#include "core/errors.h"
#include "features/inventory/inventory_flow_detail_presentation.h"
#include "features/inventory/inventory_ledger_business_detail_provider.h"
#include "features/inventory/inventory_ledger_vo.h"
#include "features/labor/labor_scene_vocabulary.h"
#include "features/labor/production_report_business_detail_provider.h"
#include "features/labor/production_report_vo.h"

#include "business_detail_world.h"
#include "service/workflow_routes.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

using ordered_json = nlohmann::ordered_json;

// Lets the enum be a column type for QTest::addColumn and be read back by QFETCH. The macro has to
// stand at global scope and before the first such use, which is why it comes ahead of the
// anonymous namespace.
Q_DECLARE_METATYPE(InventoryDetailTone)

using namespace BusinessDetailWorldSupport;

namespace {

// Parses any JSON fragment, not just objects, because the data tables supply bare values. The
// quotes belong to the fragment: R"("site")" becomes a JSON string, while "null" and "3" become a
// JSON null and a number.
Json reportJsonOf(const QString &text)
{
    return JsonText::parse(text.toUtf8());
}

// Pairs each label with its code, label first. The label given to worker_clock here differs from
// the one sceneLabel expects, so that test can tell whether the dictionary or the built-in
// vocabulary won. The codes painter, closed and night_shift have no entry here; tests use them to
// show what happens to an unknown code. Adding them would break those expectations.
std::map<std::string, ordered_json> reportDictionaries()
{
    return {
        {"erp_report_scene_type",
         ordered_json::array({dictEntry("现场用工", "site"), dictEntry("其他", "worker_clock")})},
        {"erp_employment_type",
         ordered_json::array({dictEntry("日结", "daily"), dictEntry("包工", "contract")})},
        {"erp_skill_level", ordered_json::array({dictEntry("高级", "senior"), dictEntry("中级", "middle")})},
        {"erp_price_work_type",
         ordered_json::array({dictEntry("焊工", "welder"), dictEntry("钳工", "fitter")})},
        {"erp_bill_status",
         ordered_json::array({dictEntry("已提交", "submitted"), dictEntry("已完成", "completed"),
                              dictEntry("已作废", "voided")})},
        {"erp_approve_status",
         ordered_json::array({dictEntry("未提交", "not_submitted"), dictEntry("审批中", "pending"),
                              dictEntry("已通过", "approved"), dictEntry("已驳回", "rejected")})},
    };
}

// Takes the items from the same map that the load tests serve, so presenter tests and provider
// tests work with identical labels.
QList<DictItem> reportItemsOf(const std::string &type)
{
    return BusinessDetailWorldSupport::itemsOf(reportDictionaries(), type);
}

// Baseline report. The first item is filled in except for its remark; the second has the gaps: a
// user id but no user name, a work type missing from the dictionary, a null employment type, a
// blank skill level, a count written as 2.0 and a padded remark. The whole-report test spells out
// the result of these values, so a change here has to be carried over there.
const char *laborReport = R"({
    "reportId": 6801, "billNo": "BG202612-0010", "createBy": "2", "createByName": "张伟", "projectId": 1001,
    "projectNo": "XM1001", "projectNameSnapshot": "滨江花园二期主体工程", "clientNameSnapshot": "上海浦江置业有限公司",
    "clientPrincipalSnapshot": "黄志明", "projectManagerNameSnapshot": "刘志军",
    "reportDate": "2026-12-02 00:00:00", "sceneType": "site", "totalSalaryAmount": "1560.00",
    "totalWorkHours": 24, "status": "completed", "approveStatus": "approved", "remark": null,
    "createTime": "2026-12-02 17:00:00",
    "items": [
        {"itemId": "1", "userName": "刘强", "workType": "welder", "employmentType": "daily", "skillLevel": "senior",
         "normalShiftCount": 1, "normalUnitPrice": "480.00", "overtimeShiftCount": 0, "overtimeHours": 2,
         "overtimeUnitPrice": "60.00", "workHours": 10, "salaryAmount": "600.00", "remark": null},
        {"itemId": "2", "userId": 7, "workType": "painter", "employmentType": null, "skillLevel": " ",
         "normalShiftCount": 2.0, "salaryAmount": "960.00", "remark": " 含夜班 "}]})";

// Positional values: establishing date, entry date, exit date, then manager name. The exit date is
// left out to exercise an empty date, and the manager differs from the snapshot in laborReport, so
// a test can see which of the two is shown.
ProductionReportProjectDates projectDates()
{
    return {QStringLiteral("2026-01-05"), QStringLiteral("2026-01-10"), QString(), QStringLiteral("李工")};
}

// Does by hand what the provider does over the network: decodes the record, adds project dates and
// six item lists, and calls the presenter. Decoding can throw, for example when "items" is a
// string, so records passed here must have readable items.
BusinessDetailPresentation presentReport(const Json &record,
                                         const ProductionReportProjectDates &dates = projectDates())
{
    ProductionReportBusinessDetailData data;
    data.detail = ProductionReportVo::fromJson(record);
    data.projectDates = dates;
    data.sceneTypeItems = reportItemsOf("erp_report_scene_type");
    data.employmentTypeItems = reportItemsOf("erp_employment_type");
    data.skillLevelItems = reportItemsOf("erp_skill_level");
    data.workTypeItems = reportItemsOf("erp_price_work_type");
    data.billStatusItems = reportItemsOf("erp_bill_status");
    data.approveStatusItems = reportItemsOf("erp_approve_status");
    return ProductionReportBusinessDetail::present(data);
}

// Parses the constant afresh on each call, so a change made for one table row cannot leak into the
// next. An existing key is overwritten and a new one is added.
Json reportWith(const char *key, const QString &valueJson)
{
    Json record = reportJsonOf(QString::fromUtf8(laborReport));
    record[key] = reportJsonOf(valueJson);
    return record;
}

// Returns a marker instead of an empty string when the label is not found. Some fields are
// expected to be present with an empty value, such as the exit date, and without the marker a
// vanished field would pass for an empty one.
QString fieldValue(const BusinessDetailPresentation &presentation, const char *label)
{
    const std::optional<BusinessDetailFieldPresentation> found =
        findField(presentation, QString::fromUtf8(label));
    return found ? found->value : QStringLiteral("<absent>");
}

// Baseline ledger entry. The bill status is completed while the approval is rejected, which shows
// which of them reaches the header. Other values cover reading rules: a padded project name, a
// null client principal, an empty manager id, a numeric creator id, and prices given as text
// beside quantities given as numbers.
const char *stockEntry = R"({
    "ledgerId": 7301, "materialId": 55, "materialName": "C30 商品混凝土", "unitName": "立方米",
    "projectId": 1004, "projectNo": "XM1004", "projectNameSnapshot": " 金桥厂区污水站改造 ", "clientNameSnapshot": "上海嘉定汽车配件有限公司",
    "clientPrincipalSnapshot": null, "projectManagerId": "", "projectManagerNameSnapshot": "马俊峰",
    "operationType": "inbound", "refBillNo": null, "quantity": 18, "currentStock": 42000, "unitPrice": "465.00",
    "totalAmount": "8370.00", "status": "completed", "approveStatus": "rejected", "flowInstanceId": "9901",
    "createBy": 3, "createByName": "陈杰", "createTime": "2026-11-30 10:30:00"})";

// Replaces one key and decodes at once, so an exception from decoding comes out of this helper.
// Tests that expect such an exception build the record themselves.
InventoryLedgerVo entryWith(const char *key, const QString &valueJson)
{
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    record[key] = reportJsonOf(valueJson);
    return InventoryLedgerVo::fromJson(record);
}

// Searches the sections in display order and returns the first match. Header metadata is not
// searched, although it can carry the same label, as the operation type does. The item is returned
// as a copy, so callers may pass a temporary presentation and still use the result afterwards.
std::optional<InventoryDetailInfoItemPresentation> findItem(const InventoryFlowDetailPresentation &flow,
                                                            const QString &label)
{
    for (const InventoryDetailSectionPresentation &section : flow.sections) {
        for (const InventoryDetailInfoItemPresentation &item : section.items) {
            if (item.label == label) {
                return item;
            }
        }
    }
    return std::nullopt;
}

// Keeps the display order, so comparing two lists checks which sections exist as well as their
// sequence.
QStringList flowSectionTitles(const InventoryFlowDetailPresentation &flow)
{
    QStringList titles;
    for (const InventoryDetailSectionPresentation &section : flow.sections) {
        titles.append(section.title);
    }
    return titles;
}

// Turns a tone into a word so that a failed comparison can be read. The enum value is used as an
// index, so the list must follow the order of the enumerators; a value beyond the list gives an
// empty string rather than an out-of-range access.
QString toneName(InventoryDetailTone tone)
{
    static const QStringList names = {"normal", "primary", "success", "warning", "danger", "muted"};
    return names.value(int(tone));
}

// An exception_ptr cannot be inspected directly, so the exception is thrown again and sorted by
// its handlers. The pointer must not be null; the caller first checks that the load ended without
// a value.
bool isFormatError(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const FormatError &) {
        return true;
    } catch (...) {
        return false;
    }
}

// The report's project under "/erp/project/<id>": the project as "data", or a refusal when none.
void serveProject(BusinessDetailWorld &world, const std::string &id,
                  const std::optional<ordered_json> &project)
{
    // The handler captures the project by value because it runs later, when the request arrives,
    // and by then the argument behind the reference may be gone.
    world.fixture.service.on("GET", "/erp/project/" + id, [project](const ServiceRequest &) -> ServiceReply {
        return project ? ServiceBody::ok(*project) : ServiceBody::envelope(500, "项目不存在");
    });
}

} // namespace

// Qt Test finds the tests through the private slots and runs them in the order declared here. A
// slot named like a test with _data added is run before that test to fill its table and is not a
// test itself, so a pair must be renamed together.
class TestReportLedgerBusinessDetail final : public QObject
{
    Q_OBJECT

private slots:
    void reportRecordReading();
    void reportItemsNotAList_data();
    void reportItemsNotAList();
    void knownLaborScenes_data();
    void knownLaborScenes();
    void presentsWholeReport();
    void sceneLabel_data();
    void sceneLabel();
    void reportStatus_data();
    void reportStatus();
    void reportRowsCarryTheReportDate_data();
    void reportRowsCarryTheReportDate();
    void noItemsNoTable_data();
    void noItemsNoTable();
    void reportRemark_data();
    void reportRemark();

    void ledgerRecordReading();
    void ledgerNumbers_data();
    void ledgerNumbers();
    void ledgerTextOfWrongType_data();
    void ledgerTextOfWrongType();
    void resolvesWholeEntry();
    void operationSection_data();
    void operationSection();
    void quantityText_data();
    void quantityText();
    void stockText_data();
    void stockText();
    void moneyText_data();
    void moneyText();
    void ledgerStatuses_data();
    void ledgerStatuses();
    void projectSection_data();
    void projectSection();
    void ledgerEntryPresentedFromItsOwnDetail();

    void reportProjectDates_data();
    void reportProjectDates();
    void failedReportReadStartsNothingElse();
    void malformedReportFailsTheLoad();
    void reportFailedDictionaryFailsAfterAllEnded();
    void ledgerFetchReadsTheEntryOnly();
};

// Pins what reading does and what it leaves to presentation. Ids become text whether or not they
// arrive as numbers, nulls become empty strings, and counts and remarks keep the spelling of the
// record.
void TestReportLedgerBusinessDetail::reportRecordReading()
{
    const ProductionReportVo report =
        ProductionReportVo::fromJson(reportJsonOf(QString::fromUtf8(laborReport)));
    QCOMPARE(report.reportId, QStringLiteral("6801"));
    QCOMPARE(report.projectId, QStringLiteral("1001"));
    QCOMPARE(report.remark, QString());
    QCOMPARE(report.items.size(), 2);
    QCOMPARE(report.items.first().normalShiftCount, QStringLiteral("1"));
    QCOMPARE(report.items.first().remark, QString());
    // The second item has only a user id. The name stays empty, and the id is not put in its
    // place.
    QCOMPARE(report.items.last().userName, QString());
    // The count keeps its source spelling. Rounding it to two decimals, 2.00, is the presenter's
    // work and is checked in presentsWholeReport.
    QCOMPARE(report.items.last().normalShiftCount, QStringLiteral("2.0"));
    // Blanks survive reading; the presenter trims them.
    QCOMPARE(report.items.last().remark, QStringLiteral(" 含夜班 "));

    // List elements that are no objects are dropped without an error: of the number, the text and
    // the object, one item remains.
    const ProductionReportVo sparse = ProductionReportVo::fromJson(
        reportJsonOf(QStringLiteral(R"({"reportId": null, "items": [1, "x", {"userName": "刘强"}]})")));
    QCOMPARE(sparse.reportId, QString());
    QCOMPARE(sparse.projectId, QString());
    QCOMPARE(sparse.items.size(), 1);
    // A null list counts as no items, in contrast to an object, a text or a number under the same
    // key, which reportItemsNotAList expects to throw.
    QVERIFY(ProductionReportVo::fromJson(reportJsonOf(QStringLiteral(R"({"items": null})"))).items.isEmpty());
}

// Values that are present but no list. The second is a JSON string whose content looks like an
// empty array; it must still be refused and not be parsed a second time.
void TestReportLedgerBusinessDetail::reportItemsNotAList_data()
{
    QTest::addColumn<QString>("itemsJson");
    QTest::newRow("object") << R"({"userName": "刘强"})";
    QTest::newRow("text") << R"("[]")";
    QTest::newRow("number") << "3";
}

void TestReportLedgerBusinessDetail::reportItemsNotAList()
{
    QFETCH(QString, itemsJson);
    const Json record = reportWith("items", itemsJson);
    // The record is built before this line, so an exception from preparing it cannot be mistaken
    // for the expected one.
    QVERIFY_THROWS_EXCEPTION(FormatError, ProductionReportVo::fromJson(record));
}

// The word none stands for a code the vocabulary does not know. Matching ignores case and
// surrounding blanks. The code site yields none although the dictionary has a label for it, which
// shows that the vocabulary does not consult the dictionary.
void TestReportLedgerBusinessDetail::knownLaborScenes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("label");
    QTest::newRow("worker clock") << "worker_clock"
                                  << "工人打卡";
    QTest::newRow("any case, blanks around") << " WORKER_Clock "
                                             << "工人打卡";
    QTest::newRow("another scene") << "site"
                                   << "none";
    QTest::newRow("empty") << ""
                           << "none";
}

void TestReportLedgerBusinessDetail::knownLaborScenes()
{
    QFETCH(QString, code);
    QFETCH(QString, label);
    // Folds an empty optional into the word none, so known and unknown codes share one text
    // comparison.
    QCOMPARE(LaborSceneVocabulary::knownLabel(code).value_or(QStringLiteral("none")), label);
}

// Builds the complete expected report and compares both sides through their text form. It is the
// place to update when a field, a column or the order of either changes on purpose.
void TestReportLedgerBusinessDetail::presentsWholeReport()
{
    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("用工核算详情");
    expected.subtitle = QStringLiteral("滨江花园二期主体工程");
    // The manager shown is the one from the project dates, which wins over the snapshot in the
    // record. The empty exit date stays empty rather than becoming a dash. There is no remark
    // section because the report's own remark is null.
    expected.sections = {
        {QStringLiteral("用工信息"),
         {field("申请人", "张伟"), field("项目名称", "滨江花园二期主体工程"),
          field("客户名称", "上海浦江置业有限公司"), field("客户负责人", "黄志明"), field("项目经理", "李工"),
          field("立项时间", "2026-01-05"), field("进场时间", "2026-01-10"), field("撤场时间", ""),
          field("用工日期", "2026-12-02"), field("用工场景", "现场用工"),
          amountField("合计金额", "1560.00")}},
        {QStringLiteral("状态信息"),
         {statusField("流程状态", "已完成", BusinessDetailTone::success),
          statusField("审批状态", "已通过", BusinessDetailTone::success)}}};
    // Column titles with their widths, in display order. There are thirteen, and the cells of the
    // rows below line up with them by position alone, so a column added here needs a cell in both
    // rows.
    const QList<std::pair<const char *, double>> columns = {
        {"姓名", 80},     {"日期", 96},     {"工种", 64},     {"类型", 56},     {"技能等级", 72},
        {"正常班数", 76}, {"正常单价", 80}, {"加班班数", 76}, {"加班时长", 76}, {"加班单价", 80},
        {"总工时", 68},   {"金额", 80},     {"备注", 100}};
    BusinessDetailTablePresentation table;
    table.title = QStringLiteral("明细列表");
    for (const auto &[label, width] : columns) {
        table.columns.append({QString::fromUtf8(label), width});
    }
    // Numbers get two decimals, so 1 becomes 1.00 and 2.0 becomes 2.00. A real zero is shown as
    // 0.00, while a missing value becomes a dash: compare the overtime shifts of the two rows. The
    // unknown work type painter falls back to its code, and a null or blank dictionary code gives
    // a dash.
    table.rows = {
        {"刘强", "2026-12-02", "焊工", "日结", "高级", "1.00", "480.00", "0.00", "2.00", "60.00", "10.00",
         "600.00", "-"},
        {"-", "2026-12-02", "painter", "-", "-", "2.00", "-", "-", "-", "-", "-", "960.00", "含夜班"}};
    expected.tables = {table};
    QCOMPARE(presentationText(presentReport(reportJsonOf(QString::fromUtf8(laborReport)))),
             presentationText(expected));
}

// Fixes the order of sources for the scene label: the built-in vocabulary first, then the
// dictionary, then the code itself. For worker_clock the dictionary offers another label and must
// lose, even when the code is padded and in capitals. A null scene leaves the field in place with
// an empty value.
void TestReportLedgerBusinessDetail::sceneLabel_data()
{
    QTest::addColumn<QString>("sceneJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("worker clock whatever the dictionary says") << R"("worker_clock")"
                                                               << "工人打卡";
    QTest::newRow("worker clock in capitals") << R"(" WORKER_CLOCK ")"
                                              << "工人打卡";
    QTest::newRow("dictionary label") << R"("site")"
                                      << "现场用工";
    QTest::newRow("unknown code as it is") << R"("night_shift")"
                                           << "night_shift";
    QTest::newRow("missing") << "null"
                             << "";
}

void TestReportLedgerBusinessDetail::sceneLabel()
{
    QFETCH(QString, sceneJson);
    QFETCH(QString, shown);
    QCOMPARE(fieldValue(presentReport(reportWith("sceneType", sceneJson)), "用工场景"), shown);
}

// Covers the label and the tone for both status fields. A code without a dictionary item is shown
// as it is with the normal tone. These tones are not those of the ledger: here a voided bill is
// muted and a pending approval is primary, whereas ledgerStatuses expects danger and warning for
// the same codes.
void TestReportLedgerBusinessDetail::reportStatus_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("codeJson");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<BusinessDetailTone>("tone");
    QTest::newRow("bill status toned by its label") << "status"
                                                    << R"("submitted")"
                                                    << "流程状态"
                                                    << "已提交" << BusinessDetailTone::primary;
    QTest::newRow("voided bill") << "status"
                                 << R"("voided")"
                                 << "流程状态"
                                 << "已作废" << BusinessDetailTone::muted;
    QTest::newRow("bill code without item") << "status"
                                            << R"("closed")"
                                            << "流程状态"
                                            << "closed" << BusinessDetailTone::normal;
    QTest::newRow("rejected") << "approveStatus"
                              << R"("rejected")"
                              << "审批状态"
                              << "已驳回" << BusinessDetailTone::danger;
    QTest::newRow("pending") << "approveStatus"
                             << R"("pending")"
                             << "审批状态"
                             << "审批中" << BusinessDetailTone::primary;
}

void TestReportLedgerBusinessDetail::reportStatus()
{
    QFETCH(QString, key);
    QFETCH(QString, codeJson);
    QFETCH(QString, label);
    QFETCH(QString, shown);
    QFETCH(BusinessDetailTone, tone);
    // The byte array made from the key lives until the end of this full statement, so the raw
    // pointer stays valid during the call. The field found is stored as a copy and outlives the
    // temporary presentation.
    const std::optional<BusinessDetailFieldPresentation> status =
        findField(presentReport(reportWith(key.toUtf8().constData(), codeJson)), label);
    // Ends the test when the field is missing, before the optional is dereferenced below.
    QVERIFY(status);
    QCOMPARE(status->value, shown);
    QCOMPARE(status->kind, BusinessDetailValueKind::status);
    QCOMPARE(businessDetailToneText(status->tone), businessDetailToneText(tone));
}

// The date is cut to its day, so 2026-12-02T08:00:00 becomes 2026-12-02. A text that is no date is
// kept and trimmed. A missing date gives an empty cell, unlike other missing cells of the table,
// which show a dash.
void TestReportLedgerBusinessDetail::reportRowsCarryTheReportDate_data()
{
    QTest::addColumn<QString>("reportDateJson");
    QTest::addColumn<QString>("date");
    QTest::newRow("date and time") << R"("2026-12-02T08:00:00")"
                                   << "2026-12-02";
    QTest::newRow("unreadable, trimmed") << R"(" 上周三 ")"
                                         << "上周三";
    QTest::newRow("missing date is not dashed") << "null"
                                                << "";
}

// The report date appears twice, as a field and in the table rows, and both must show the same
// text. Items have no date of their own in the baseline record.
void TestReportLedgerBusinessDetail::reportRowsCarryTheReportDate()
{
    QFETCH(QString, reportDateJson);
    QFETCH(QString, date);
    const BusinessDetailPresentation presentation = presentReport(reportWith("reportDate", reportDateJson));
    QCOMPARE(fieldValue(presentation, "用工日期"), date);
    // The two size checks come first for a reason: taking the first table needs one to exist, and
    // the loop would pass without checking anything if there were no rows.
    QCOMPARE(presentation.tables.size(), 1);
    QCOMPARE(presentation.tables.first().rows.size(), 2);
    for (const QStringList &row : presentation.tables.first().rows) {
        // Index 1 is the date column, the second one in the column list of presentsWholeReport.
        QCOMPARE(row.at(1), date);
    }
}

// Three ways to end up without usable rows. In the last one the list has three elements, but
// reading drops them all because none is an object, so the presenter sees an empty list.
void TestReportLedgerBusinessDetail::noItemsNoTable_data()
{
    QTest::addColumn<QString>("itemsJson");
    QTest::newRow("empty list") << "[]";
    QTest::newRow("null") << "null";
    QTest::newRow("only elements that are no objects") << R"([1, "刘强", null])";
}

void TestReportLedgerBusinessDetail::noItemsNoTable()
{
    QFETCH(QString, itemsJson);
    const BusinessDetailPresentation presentation = presentReport(reportWith("items", itemsJson));
    // An empty table must be left out altogether, not shown with a bare heading, while the two
    // sections stay as they are.
    QVERIFY(presentation.tables.isEmpty());
    QCOMPARE(sectionTitles(presentation),
             QStringList({QStringLiteral("用工信息"), QStringLiteral("状态信息")}));
}

// Outer blanks are removed and inner ones kept. A remark of blanks counts as missing.
void TestReportLedgerBusinessDetail::reportRemark_data()
{
    QTest::addColumn<QString>("remarkJson");
    QTest::addColumn<QString>("shown");
    QTest::newRow("missing") << "null"
                             << "";
    QTest::newRow("blanks") << R"("   ")"
                            << "";
    QTest::newRow("trimmed") << R"(" 夜班 加急 ")"
                             << "夜班 加急";
}

// The remark has a section of its own, placed last, which exists only when text is left after
// trimming. The expected titles are therefore built from the expected text, and one body serves
// the rows with and without a remark.
void TestReportLedgerBusinessDetail::reportRemark()
{
    QFETCH(QString, remarkJson);
    QFETCH(QString, shown);
    const BusinessDetailPresentation presentation = presentReport(reportWith("remark", remarkJson));
    QStringList titles = {QStringLiteral("用工信息"), QStringLiteral("状态信息")};
    if (!shown.isEmpty()) {
        titles.append(QStringLiteral("其他信息"));
    }
    QCOMPARE(sectionTitles(presentation), titles);
    if (!shown.isEmpty()) {
        // The last argument asks for a field across the full width, as it does for the material
        // name in the ledger's expected sections.
        QVERIFY(presentation.sections.last().fields ==
                QList<BusinessDetailFieldPresentation>{field("备注", shown.toUtf8().constData(),
                                                             BusinessDetailValueKind::plain,
                                                             BusinessDetailTone::normal, true)});
    }
}

// Shows how absent values are told apart. Optional fields are empty for a null and, in the case of
// the manager id, for an empty text too; plain text fields such as the bill number turn a null
// into an empty string. Ids may arrive as numbers and are kept as text.
void TestReportLedgerBusinessDetail::ledgerRecordReading()
{
    const InventoryLedgerVo entry = InventoryLedgerVo::fromJson(reportJsonOf(QString::fromUtf8(stockEntry)));
    QCOMPARE(entry.ledgerId, QStringLiteral("7301"));
    QCOMPARE(entry.materialId, QStringLiteral("55"));
    QCOMPARE(entry.projectId, std::optional<QString>(QStringLiteral("1004")));
    QVERIFY(!entry.projectManagerId);
    QVERIFY(!entry.clientPrincipalSnapshot);
    // The blanks around the name are still there after reading. Trimming is left to the
    // presentation, which shows the name without them.
    QCOMPARE(entry.projectNameSnapshot, std::optional<QString>(QStringLiteral(" 金桥厂区污水站改造 ")));
    QCOMPARE(entry.refBillNo, QString());
    QCOMPARE(entry.createBy, QStringLiteral("3"));
    QCOMPARE(entry.flowInstanceId, std::optional<QString>(QStringLiteral("9901")));
    // The decimal keeps the scale of the source text, so 465.00 does not shrink to 465.
    QCOMPARE(entry.unitPrice.toString(), QStringLiteral("465.00"));

    // An object without any keys must decode without an exception: texts are empty, optionals
    // unset and amounts zero.
    const InventoryLedgerVo empty = InventoryLedgerVo::fromJson(Json::object());
    QCOMPARE(empty.ledgerId, QString());
    QCOMPARE(empty.materialName, QString());
    QVERIFY(!empty.projectId && !empty.projectNameSnapshot && !empty.flowInstanceId);
    QVERIFY(empty.quantity.isZero() && empty.totalAmount.isZero());
}

// Numbers are read leniently. Decimal text, padded or not, and JSON numbers are taken with their
// digits, so 1200.0 does not become 1200. A null, empty text, words, a boolean or a list gives
// zero instead of an error, in contrast to the text fields in ledgerTextOfWrongType.
void TestReportLedgerBusinessDetail::ledgerNumbers_data()
{
    QTest::addColumn<QString>("numberJson");
    QTest::addColumn<QString>("read");
    QTest::newRow("decimal text") << R"("12.5")"
                                  << "12.5";
    QTest::newRow("text with blanks") << R"(" 7.25 ")"
                                      << "7.25";
    QTest::newRow("integer") << "3"
                             << "3";
    QTest::newRow("number keeps its digits") << "1200.0"
                                             << "1200.0";
    QTest::newRow("null") << "null"
                          << "0";
    QTest::newRow("empty text") << R"("")"
                                << "0";
    QTest::newRow("words") << R"("十二")"
                           << "0";
    QTest::newRow("boolean") << "true"
                             << "0";
    QTest::newRow("list") << "[1]"
                          << "0";
}

void TestReportLedgerBusinessDetail::ledgerNumbers()
{
    QFETCH(QString, numberJson);
    QFETCH(QString, read);
    // Runs each table row against all four numeric fields, so they are held to the same reading
    // rule.
    for (const char *key : {"quantity", "currentStock", "unitPrice", "totalAmount"}) {
        const InventoryLedgerVo entry = entryWith(key, numberJson);
        // Maps the key to the member it should have filled. The last branch takes whatever is
        // left, so a key added to the loop needs a branch here, or its test would look at the
        // total amount.
        const Decimal value = QString::fromLatin1(key) == QLatin1String("quantity")       ? entry.quantity
                              : QString::fromLatin1(key) == QLatin1String("currentStock") ? entry.currentStock
                              : QString::fromLatin1(key) == QLatin1String("unitPrice")    ? entry.unitPrice
                                                                                          : entry.totalAmount;
        QCOMPARE(value.toString(), read);
    }
}

// Text fields are strict where numbers are lenient: a value of another JSON type must throw. That
// holds for the optional snapshots as well. It does not extend to ids, since the baseline record
// passes materialId and createBy as numbers.
void TestReportLedgerBusinessDetail::ledgerTextOfWrongType_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("valueJson");
    QTest::newRow("material name as a number") << "materialName"
                                               << "5";
    QTest::newRow("project snapshot as a number") << "projectNameSnapshot"
                                                  << "1004";
    QTest::newRow("manager snapshot as an object") << "projectManagerNameSnapshot"
                                                   << R"({"name": "经理"})";
    QTest::newRow("status as a boolean") << "status"
                                         << "true";
}

void TestReportLedgerBusinessDetail::ledgerTextOfWrongType()
{
    QFETCH(QString, key);
    QFETCH(QString, valueJson);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    record[key.toStdString()] = reportJsonOf(valueJson);
    // Decoding stands inside the macro and the record is built outside it, so the exception caught
    // can only come from decoding.
    QVERIFY_THROWS_EXCEPTION(TypeError, InventoryLedgerVo::fromJson(record));
}

// Resolves the unchanged baseline entry and checks the whole result, first item by item for a
// readable failure and then as one object.
void TestReportLedgerBusinessDetail::resolvesWholeEntry()
{
    using Tone = InventoryDetailTone;
    using Type = InventoryDetailInfoValueType;
    const InventoryFlowDetailPresentation flow = InventoryFlowDetailPresentation::resolve(
        InventoryLedgerVo::fromJson(reportJsonOf(QString::fromUtf8(stockEntry))));

    InventoryFlowDetailPresentation expected;
    expected.title = QStringLiteral("库存详情");
    // The project name comes from the snapshot, trimmed. projectSection covers what takes its
    // place when it is blank.
    expected.headerTitle = QStringLiteral("金桥厂区污水站改造");
    // The header shows the approval, rejected, and not the bill status, which is completed in this
    // entry.
    expected.status = {QStringLiteral("已驳回"), Tone::danger};
    expected.headerMeta = {{QStringLiteral("操作类型"), QStringLiteral("入库")},
                           {QStringLiteral("创建人"), QStringLiteral("陈杰")}};
    // The defaults describe an ordinary item, so the entries below name a tone, emphasis or width
    // only where it departs from that.
    const auto item = [](const char *label, const char *value, Type type = Type::plain,
                         Tone tone = Tone::normal, bool emphasized = false, bool fullWidth = false) {
        return InventoryDetailInfoItemPresentation{
            QString::fromUtf8(label), QString::fromUtf8(value), type, tone, emphasized, fullWidth};
    };
    // Traces the number styles: quantity 18 gets a sign and its unit, +18 立方米; stock 42000 gets
    // separators, 42,000 立方米; the amounts get a currency sign and two decimals but no separators,
    // ¥8370.00. The null client principal becomes a dash, and the creation time loses its seconds.
    expected.sections = {
        {QStringLiteral("入库流水"),
         {item("申请人", "陈杰"), item("物料名称", "C30 商品混凝土", Type::plain, Tone::normal, true, true),
          item("单位", "立方米"), item("操作类型", "入库"),
          item("数量", "+18 立方米", Type::plain, Tone::success, true),
          item("当前库存", "42,000 立方米", Type::plain, Tone::normal, true), item("库存单价", "¥465.00"),
          item("总金额", "¥8370.00", Type::amount, Tone::primary, true)}},
        {QStringLiteral("项目基础信息"),
         {item("项目名称", "金桥厂区污水站改造", Type::plain, Tone::normal, false, true),
          item("客户名称", "上海嘉定汽车配件有限公司"), item("客户负责人", "-"),
          item("项目负责人", "马俊峰")}},
        {QStringLiteral("状态信息"),
         {item("单据状态", "已完成", Type::status, Tone::success),
          item("审批状态", "已驳回", Type::status, Tone::danger),
          item("创建时间", "2026-11-30 10:30", Type::plain, Tone::muted)}}};
    // Has to come before the loop, which uses the same index on both section lists. If the counts
    // differed, the access below could run past the end.
    QCOMPARE(flowSectionTitles(flow), flowSectionTitles(expected));
    for (qsizetype index = 0; index < expected.sections.size(); ++index) {
        const auto &items = flow.sections[index].items;
        const auto &wanted = expected.sections[index].items;
        // Guards the inner loop in the same way, since it indexes the actual items by the
        // positions of the expected ones.
        QCOMPARE(items.size(), wanted.size());
        for (qsizetype position = 0; position < wanted.size(); ++position) {
            // On failure the message gives the expected label with the actual value and tone,
            // because a bare comparison of two structures would not say which item differs.
            QVERIFY2(items[position] == wanted[position],
                     qPrintable(wanted[position].label + QStringLiteral(": ") + items[position].value +
                                QLatin1Char(' ') + toneName(items[position].tone)));
        }
    }
    // The loops above look at sections only. The title, the header and its metadata are compared
    // here.
    QVERIFY(flow == expected);
}

// The section title is made of the operation label followed by 流水, and an unknown code, trimmed,
// serves as its own label. Without an operation the item shows a dash, but the title switches to a
// fixed text, so no title starts with a dash.
void TestReportLedgerBusinessDetail::operationSection_data()
{
    QTest::addColumn<QString>("operationJson");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("title");
    QTest::newRow("inbound") << R"("inbound")"
                             << "入库"
                             << "入库流水";
    QTest::newRow("outbound") << R"("outbound")"
                              << "出库"
                              << "出库流水";
    QTest::newRow("unknown code") << R"(" transfer ")"
                                  << "transfer"
                                  << "transfer流水";
    QTest::newRow("empty") << R"("")"
                           << "-"
                           << "库存流水";
    QTest::newRow("missing") << "null"
                             << "-"
                             << "库存流水";
}

void TestReportLedgerBusinessDetail::operationSection()
{
    QFETCH(QString, operationJson);
    QFETCH(QString, label);
    QFETCH(QString, title);
    const InventoryFlowDetailPresentation flow =
        InventoryFlowDetailPresentation::resolve(entryWith("operationType", operationJson));
    QCOMPARE(flow.sections.first().title, title);
    QCOMPARE(findItem(flow, QStringLiteral("操作类型"))->value, label);
    // The header repeats the operation label from the section, dash included, and the creator
    // after it must not be affected by the operation.
    QVERIFY(flow.headerMeta ==
            QList<InventoryDetailHeaderMetaPresentation>(
                {{QStringLiteral("操作类型"), label}, {QStringLiteral("创建人"), QStringLiteral("陈杰")}}));
}

void TestReportLedgerBusinessDetail::quantityText_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("quantityJson");
    QTest::addColumn<QString>("text");
    QTest::addColumn<InventoryDetailTone>("tone");
    QTest::newRow("consumption") << "箱"
                                 << "-3"
                                 << "-3 箱" << InventoryDetailTone::danger;
    QTest::newRow("fractional entry") << "箱"
                                      << "2.5"
                                      << "+2.5 箱" << InventoryDetailTone::success;
    QTest::newRow("zero") << "箱"
                          << "0"
                          << "0 箱" << InventoryDetailTone::normal;
    QTest::newRow("trailing zeros dropped") << " 箱 "
                                            << R"("1.50")"
                                            << "+1.5 箱" << InventoryDetailTone::success;
    QTest::newRow("two decimals at most") << "箱"
                                          << R"("-1.236")"
                                          << "-1.24 箱" << InventoryDetailTone::danger;
    QTest::newRow("no unit") << ""
                             << "1000"
                             << "+1000" << InventoryDetailTone::success;
}

void TestReportLedgerBusinessDetail::quantityText()
{
    QFETCH(QString, unit);
    QFETCH(QString, quantityJson);
    QFETCH(QString, text);
    QFETCH(InventoryDetailTone, tone);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    // The unit goes in as plain text, while the quantity is a JSON fragment, so the table can
    // offer it as a number or as a quoted text.
    record["unitName"] = JsonText::toStd(unit);
    record["quantity"] = reportJsonOf(quantityJson);
    const std::optional<InventoryDetailInfoItemPresentation> quantity =
        findItem(InventoryFlowDetailPresentation::resolve(InventoryLedgerVo::fromJson(record)),
                 QStringLiteral("数量"));
    // Keeps the two lines below from dereferencing an empty optional if the item is ever renamed
    // or dropped.
    QVERIFY(quantity);
    QCOMPARE(quantity->value, text);
    QCOMPARE(toneName(quantity->tone), toneName(tone));
}

// Separators are used for whole numbers only, and what counts is the value, not its spelling:
// 1200.0 is whole and gives 1,200, while 1000.5 stays without a separator. With a negative number
// the groups are counted from the right and the minus stays in front.
void TestReportLedgerBusinessDetail::stockText_data()
{
    QTest::addColumn<QString>("stockJson");
    QTest::addColumn<QString>("text");
    QTest::newRow("one million") << "1000000"
                                 << "1,000,000 个";
    QTest::newRow("whole with a fraction part of zero") << "1200.0"
                                                        << "1,200 个";
    QTest::newRow("negative") << "-1234567"
                              << "-1,234,567 个";
    QTest::newRow("below a thousand") << "999"
                                      << "999 个";
    QTest::newRow("fraction without separators") << "1000.5"
                                                 << "1000.5 个";
}

void TestReportLedgerBusinessDetail::stockText()
{
    QFETCH(QString, stockJson);
    QFETCH(QString, text);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    // A fixed unit keeps the rows about the number alone.
    record["unitName"] = "个";
    record["currentStock"] = reportJsonOf(stockJson);
    QCOMPARE(findItem(InventoryFlowDetailPresentation::resolve(InventoryLedgerVo::fromJson(record)),
                      QStringLiteral("当前库存"))
                 ->value,
             text);
}

// Amounts have exactly two decimals and no separators. Rounding goes to the nearest cent, with
// 0.005 going up to 0.01 and 1234567.891 going to 1234567.89. Unreadable text and null were
// already turned into zero by reading, so they appear as ¥0.00 and not as a dash.
void TestReportLedgerBusinessDetail::moneyText_data()
{
    QTest::addColumn<QString>("unitPriceJson");
    QTest::addColumn<QString>("totalJson");
    QTest::addColumn<QString>("unitPrice");
    QTest::addColumn<QString>("total");
    QTest::newRow("whole amounts") << "3"
                                   << "1500"
                                   << "¥3.00"
                                   << "¥1500.00";
    QTest::newRow("no separators, rounded") << R"("0.005")"
                                            << R"("1234567.891")"
                                            << "¥0.01"
                                            << "¥1234567.89";
    QTest::newRow("unreadable is zero") << R"("n/a")"
                                        << "null"
                                        << "¥0.00"
                                        << "¥0.00";
}

// Both amounts are set in one record, so a row also shows that the unit price and the total do not
// get mixed up.
void TestReportLedgerBusinessDetail::moneyText()
{
    QFETCH(QString, unitPriceJson);
    QFETCH(QString, totalJson);
    QFETCH(QString, unitPrice);
    QFETCH(QString, total);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    record["unitPrice"] = reportJsonOf(unitPriceJson);
    record["totalAmount"] = reportJsonOf(totalJson);
    const InventoryFlowDetailPresentation flow =
        InventoryFlowDetailPresentation::resolve(InventoryLedgerVo::fromJson(record));
    QCOMPARE(findItem(flow, QStringLiteral("库存单价"))->value, unitPrice);
    QCOMPARE(findItem(flow, QStringLiteral("总金额"))->value, total);
}

// The labels belong to the ledger presentation itself: resolve is given the entry and no
// dictionary. Codes it does not know are trimmed and shown as they are. The fallback tones differ
// by field, warning for the bill status and muted for the approval, and they also apply to the
// dash shown for an empty or null code.
void TestReportLedgerBusinessDetail::ledgerStatuses_data()
{
    QTest::addColumn<QString>("statusJson");
    QTest::addColumn<QString>("approveJson");
    QTest::addColumn<QString>("bill");
    QTest::addColumn<InventoryDetailTone>("billTone");
    QTest::addColumn<QString>("approval");
    QTest::addColumn<InventoryDetailTone>("approvalTone");
    QTest::newRow("settled and approved")
        << R"("settled")"
        << R"("approved")"
        << "已结清" << InventoryDetailTone::success << "已通过" << InventoryDetailTone::success;
    QTest::newRow("voided and pending")
        << R"("voided")"
        << R"("pending")"
        << "已作废" << InventoryDetailTone::danger << "审批中" << InventoryDetailTone::warning;
    QTest::newRow("draft, not submitted")
        << R"("draft")"
        << R"("not_submitted")"
        << "草稿" << InventoryDetailTone::warning << "未提交" << InventoryDetailTone::muted;
    QTest::newRow("unknown codes trimmed")
        << R"(" archived ")"
        << R"(" withdrawn ")"
        << "archived" << InventoryDetailTone::warning << "withdrawn" << InventoryDetailTone::muted;
    QTest::newRow("empty") << R"("")"
                           << "null"
                           << "-" << InventoryDetailTone::warning << "-" << InventoryDetailTone::muted;
}

void TestReportLedgerBusinessDetail::ledgerStatuses()
{
    QFETCH(QString, statusJson);
    QFETCH(QString, approveJson);
    QFETCH(QString, bill);
    QFETCH(InventoryDetailTone, billTone);
    QFETCH(QString, approval);
    QFETCH(InventoryDetailTone, approvalTone);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    record["status"] = reportJsonOf(statusJson);
    record["approveStatus"] = reportJsonOf(approveJson);
    const InventoryFlowDetailPresentation flow =
        InventoryFlowDetailPresentation::resolve(InventoryLedgerVo::fromJson(record));
    // Using value() makes a missing item throw and fail the test, where a plain dereference would
    // be undefined.
    const InventoryDetailInfoItemPresentation billItem = findItem(flow, QStringLiteral("单据状态")).value();
    const InventoryDetailInfoItemPresentation approvalItem =
        findItem(flow, QStringLiteral("审批状态")).value();
    QCOMPARE(billItem.value, bill);
    QCOMPARE(toneName(billItem.tone), toneName(billTone));
    QCOMPARE(approvalItem.value, approval);
    QCOMPARE(toneName(approvalItem.tone), toneName(approvalTone));
    QVERIFY(billItem.valueType == InventoryDetailInfoValueType::status);
    // The header status is the approval status.
    QVERIFY(flow.status == (InventoryDetailStatusPresentation{approval, approvalTone}));
}

// The project section exists when at least one snapshot has text, and a single client principal is
// enough. The header title falls back in steps: project name, then material name, then the general
// title. A snapshot of blanks counts as missing in both rules.
void TestReportLedgerBusinessDetail::projectSection_data()
{
    QTest::addColumn<QString>("projectNameJson");
    QTest::addColumn<QString>("principalJson");
    QTest::addColumn<QString>("materialJson");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QString>("headerTitle");
    QTest::newRow("no project snapshot") << "null"
                                         << "null"
                                         << R"(" 水泥 ")" << QStringList{"入库流水", "状态信息"} << "水泥";
    QTest::newRow("blank snapshots") << R"("  ")"
                                     << R"("")"
                                     << R"("")" << QStringList{"入库流水", "状态信息"} << "库存详情";
    QTest::newRow("only the client principal")
        << "null"
        << R"(" 王经理 ")"
        << R"("水泥")" << QStringList{"入库流水", "项目基础信息", "状态信息"} << "水泥";
}

void TestReportLedgerBusinessDetail::projectSection()
{
    QFETCH(QString, projectNameJson);
    QFETCH(QString, principalJson);
    QFETCH(QString, materialJson);
    QFETCH(QStringList, titles);
    QFETCH(QString, headerTitle);
    Json record = reportJsonOf(QString::fromUtf8(stockEntry));
    record["projectNameSnapshot"] = reportJsonOf(projectNameJson);
    // The client name and the manager are cleared for all rows, because either would keep the
    // project section alive. The project id and number stay in the record, which shows that they
    // do not bring the section about.
    record["clientNameSnapshot"] = nullptr;
    record["projectManagerNameSnapshot"] = nullptr;
    record["clientPrincipalSnapshot"] = reportJsonOf(principalJson);
    record["materialName"] = reportJsonOf(materialJson);
    const InventoryFlowDetailPresentation flow =
        InventoryFlowDetailPresentation::resolve(InventoryLedgerVo::fromJson(record));
    QCOMPARE(flowSectionTitles(flow), titles);
    QCOMPARE(flow.headerTitle, headerTitle);
    // Once the section is there, its missing name is shown as a dash and still takes the full
    // width, and the principal is trimmed.
    if (titles.contains(QStringLiteral("项目基础信息"))) {
        QCOMPARE(findItem(flow, QStringLiteral("项目名称"))->value, QStringLiteral("-"));
        QVERIFY(findItem(flow, QStringLiteral("项目名称"))->fullWidth);
        QCOMPARE(findItem(flow, QStringLiteral("客户负责人"))->value, QStringLiteral("王经理"));
    }
}

// Checks the step from the inventory's own presentation to the general one. The header title
// becomes the subtitle, the header status becomes the status label and tone, and value types and
// tones are carried over. The emphasis on items such as the current stock has no counterpart in
// the expected fields.
void TestReportLedgerBusinessDetail::ledgerEntryPresentedFromItsOwnDetail()
{
    const InventoryLedgerVo entry = InventoryLedgerVo::fromJson(reportJsonOf(QString::fromUtf8(stockEntry)));
    const InventoryFlowDetailPresentation flow = InventoryFlowDetailPresentation::resolve(entry);
    const BusinessDetailPresentation presentation = InventoryLedgerBusinessDetail::present(entry);

    BusinessDetailPresentation expected;
    expected.title = QStringLiteral("库存详情");
    expected.subtitle = QStringLiteral("金桥厂区污水站改造");
    expected.statusLabel = QStringLiteral("已驳回");
    expected.statusTone = BusinessDetailTone::danger;
    expected.metadata = {{QStringLiteral("操作类型"), QStringLiteral("入库")},
                         {QStringLiteral("创建人"), QStringLiteral("陈杰")}};
    expected.sections = {
        {QStringLiteral("入库流水"),
         {field("申请人", "陈杰"),
          field("物料名称", "C30 商品混凝土", BusinessDetailValueKind::plain, BusinessDetailTone::normal,
                true),
          field("单位", "立方米"), field("操作类型", "入库"),
          field("数量", "+18 立方米", BusinessDetailValueKind::plain, BusinessDetailTone::success),
          field("当前库存", "42,000 立方米"), field("库存单价", "¥465.00"),
          field("总金额", "¥8370.00", BusinessDetailValueKind::amount, BusinessDetailTone::primary)}},
        {QStringLiteral("项目基础信息"),
         {field("项目名称", "金桥厂区污水站改造", BusinessDetailValueKind::plain, BusinessDetailTone::normal,
                true),
          field("客户名称", "上海嘉定汽车配件有限公司"), field("客户负责人", "-"),
          field("项目负责人", "马俊峰")}},
        {QStringLiteral("状态信息"),
         {statusField("单据状态", "已完成", BusinessDetailTone::success),
          statusField("审批状态", "已驳回", BusinessDetailTone::danger),
          field("创建时间", "2026-11-30 10:30", BusinessDetailValueKind::plain, BusinessDetailTone::muted)}}};
    // The text form is compared first and the objects after it, so a difference that the text does
    // not show still fails the test.
    QCOMPARE(presentationText(presentation), presentationText(expected));
    QVERIFY(presentation == expected);
    // Nothing is made up on the way: one field per item of the inventory's own sections.
    QCOMPARE(presentation.sections.size(), flow.sections.size());
    for (qsizetype index = 0; index < flow.sections.size(); ++index) {
        QCOMPARE(presentation.sections[index].fields.size(), flow.sections[index].items.size());
    }
}

// The shown list holds the establishing, entry and exit dates and then the manager. An empty
// projectJson makes the served project answer with a refusal. Without a usable project id no
// project request may be made; with one, a single request is expected even if it fails.
void TestReportLedgerBusinessDetail::reportProjectDates_data()
{
    QTest::addColumn<QString>("projectIdJson");
    QTest::addColumn<QString>("projectJson");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<int>("projectReads");
    const QString refused;
    QTest::newRow("no project id") << "null" << refused << QStringList{"", "", "", "刘志军"} << 0;
    QTest::newRow("blank project id") << R"("  ")" << refused << QStringList{"", "", "", "刘志军"} << 0;
    QTest::newRow("failed project read") << "1001" << refused << QStringList{"", "", "", "刘志军"} << 1;
    // The padded id must still reach the path for 1001. Both times are cut to the day, and
    // projectManagerName is preferred when both manager keys have text.
    QTest::newRow("dates and manager name")
        << R"(" 1001 ")"
        << R"({"projectId": 1001, "establishDate": "2026-01-05 09:00:00", "entryDate": "2026-01-10T08:00:00",
               "exitDate": null, "projectManagerName": "李工", "projectManager": "周工"})"
        << QStringList{"2026-01-05", "2026-01-10", "", "李工"} << 1;
    QTest::newRow("projectManager when the name is missing")
        << "1001"
        << R"({"exitDate": "2026-06-30", "projectManagerName": null, "projectManager": "周工"})"
        << QStringList{"", "", "2026-06-30", "周工"} << 1;
    // A blank name is not the same as a null one. A null passes on to projectManager, as in the
    // row before, but a blank name skips it and the snapshot from the report is shown.
    QTest::newRow("blank manager name gives way to the snapshot")
        << "1001"
        << R"({"projectManagerName": "   ", "projectManager": "周工"})" << QStringList{"", "", "", "刘志军"}
        << 1;
    // A date that cannot be read is trimmed and shown as it stands, as the report date is.
    QTest::newRow("no manager at all")
        << "1001"
        << R"({"establishDate": " 年初 "})" << QStringList{"年初", "", "", "刘志军"} << 1;
}

// Loads a report together with its project and dictionaries. Dates and manager are extras:
// whatever happens to the project request, the report must come back with its scene label and
// table.
void TestReportLedgerBusinessDetail::reportProjectDates()
{
    QFETCH(QString, projectIdJson);
    QFETCH(QString, projectJson);
    QFETCH(QStringList, shown);
    QFETCH(int, projectReads);
    ordered_json report = ordered_json::parse(laborReport);
    report["projectId"] = ordered_json::parse(projectIdJson.toStdString());
    WorkflowSeed seed;
    seed.records["/erp/production/report/6801"] = report;
    BusinessDetailWorld world(seed, reportDictionaries());
    QVERIFY(world.signedIn);
    // The project is served in all rows, including those that must not ask for it, so a count of
    // zero there comes from the provider not asking.
    serveProject(world, "1001",
                 projectJson.isEmpty()
                     ? std::nullopt
                     : std::optional<ordered_json>(ordered_json::parse(projectJson.toStdString())));
    const TodoBusinessDetailProvider<ProductionReportBusinessDetail> provider(world.api(), world.reader());
    // The id is passed with blanks around it, while the record is seeded under the bare one, so
    // the load works only if the id is trimmed.
    const auto outcome = awaitOutcome(provider.load(QStringLiteral(" 6801 ")));
    // The project never fails the report.
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    const QStringList dates = {fieldValue(*outcome.value, "立项时间"), fieldValue(*outcome.value, "进场时间"),
                               fieldValue(*outcome.value, "撤场时间"),
                               fieldValue(*outcome.value, "项目经理")};
    QCOMPARE(dates, shown);
    QCOMPARE(fieldValue(*outcome.value, "用工场景"), QStringLiteral("现场用工"));
    QCOMPARE(outcome.value->tables.size(), 1);
    QCOMPARE(world.count("/erp/production/report/6801"), std::size_t(1));
    // Counts requests for any project, so one made with a wrong or empty id would be noticed too.
    QCOMPARE(world.count("/erp/project/*"), std::size_t(projectReads));
    for (const char *type : {"erp_report_scene_type", "erp_employment_type", "erp_skill_level",
                             "erp_price_work_type", "erp_bill_status", "erp_approve_status"}) {
        QCOMPARE(world.dictionaryReads(type), std::size_t(1));
    }
    // With one read for each of the six types above, a total of six rules out a request for any
    // other dictionary.
    QCOMPARE(world.dictionaryReads(), std::size_t(6));
}

// The report comes first, and the project and dictionaries follow only after it has been read. No
// report is seeded, so the load ends with the server's message. The project is served all the
// same, so its count of zero means that it was not requested.
void TestReportLedgerBusinessDetail::failedReportReadStartsNothingElse()
{
    BusinessDetailWorld world(WorkflowSeed(), reportDictionaries());
    QVERIFY(world.signedIn);
    serveProject(world, "1001", ordered_json::object());
    const TodoBusinessDetailProvider<ProductionReportBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("6801")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("数据不存在"));
    QCOMPARE(world.count("/erp/production/report/6801"), std::size_t(1));
    QCOMPARE(world.count("/erp/project/*"), std::size_t(0));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
}

// The request itself succeeds here, but the items are a text. The load must end with the format
// error from decoding, before any dictionary is read, and not with an empty presentation.
void TestReportLedgerBusinessDetail::malformedReportFailsTheLoad()
{
    ordered_json report = ordered_json::parse(laborReport);
    report["items"] = "刘强";
    WorkflowSeed seed;
    seed.records["/erp/production/report/6801"] = report;
    BusinessDetailWorld world(seed, reportDictionaries());
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<ProductionReportBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("6801")));
    QVERIFY(outcome.done && !outcome.value);
    QVERIFY2(isFormatError(outcome.error), qPrintable(failureMessage(outcome.error)));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
}

// One dictionary fails while another answers late. The load must report the failing one's message,
// yet all six dictionaries and the project must have been requested by then, so one failure does
// not cut the others short. Unlike a refused project, a failed dictionary fails the whole load.
void TestReportLedgerBusinessDetail::reportFailedDictionaryFailsAfterAllEnded()
{
    WorkflowSeed seed;
    seed.records["/erp/production/report/6801"] = ordered_json::parse(laborReport);
    BusinessDetailWorld world(seed, reportDictionaries());
    QVERIFY(world.signedIn);
    serveProject(world, "1001", ordered_json::object());
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_skill_level",
                                Fault::envelopeCode(500, "字典服务不可用"));
    world.fixture.service.fault("GET", "/system/dict/data/type/erp_approve_status", Fault::delay(200));
    const TodoBusinessDetailProvider<ProductionReportBusinessDetail> provider(world.api(), world.reader());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral("6801")));
    QVERIFY(outcome.done && !outcome.value);
    QCOMPARE(apiMessageOf(outcome.error), QStringLiteral("字典服务不可用"));
    QCOMPARE(world.count("/erp/project/1001"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(6));
}

// The ledger provider is built without a dictionary reader, since the entry brings all that its
// presentation needs. The loaded result must equal the one presented directly from the same JSON,
// and the padded id must be trimmed to find the record.
void TestReportLedgerBusinessDetail::ledgerFetchReadsTheEntryOnly()
{
    WorkflowSeed seed;
    seed.records["/erp/purchase/inventory/7301"] = ordered_json::parse(stockEntry);
    BusinessDetailWorld world(seed, reportDictionaries());
    QVERIFY(world.signedIn);
    const TodoBusinessDetailProvider<InventoryLedgerBusinessDetail> provider(world.api());
    const auto outcome = awaitOutcome(provider.load(QStringLiteral(" 7301 ")));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(presentationText(*outcome.value),
             presentationText(InventoryLedgerBusinessDetail::present(
                 InventoryLedgerVo::fromJson(reportJsonOf(QString::fromUtf8(stockEntry))))));
    QCOMPARE(world.count("/erp/purchase/inventory/7301"), std::size_t(1));
    QCOMPARE(world.dictionaryReads(), std::size_t(0));
}

// The moc file has to be included after this class because a class with Q_OBJECT defined in a
// source file gets its meta-object code that way. Without it the build fails at linking.
APP_TEST_GUILESS_MAIN(TestReportLedgerBusinessDetail)
#include "test_report_ledger_business_detail.moc"
