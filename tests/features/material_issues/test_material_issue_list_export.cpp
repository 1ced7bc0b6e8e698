/*
 * Exercises the workbook export of the material issue list against routes on a local HTTP service,
 * and the column functions that supply the page's cells, choices and texts. An export test seeds
 * the service, runs build() to its outcome, checks the requests the service recorded, and then
 * reads the workbook back as one text line per sheet row. The progress callback doubles as the
 * hook between two page reads: through it the tests change the stored list or cancel. The
 * read-back comes last because it can end in a skip. The remaining tests call the column functions
 * directly on rows made from JSON and need no service.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "features/material_issues/desktop_material_issue_list_export.h"

#include "features/material_issues/material_issue_seed.h"
#include "kit/list_page/desktop_list_page_definition.h"
#include "service/fault.h"
#include "service/material_issue_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// Serves both to look up recorded reads and to plant faults, so it has to be the very path the
// exporter requests.
const std::string issueExportPath = "/erp/production/material-issue/list";

// The factory list routes over `count` seeded applications and the export on the session's client.
struct IssueExportWorld
{
    // Declared before the exporter and so destroyed after it: the exporter's repository is built
    // on this fixture's client.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;
    DesktopMaterialIssueListExport exporter;

    // The exporter starts on a null repository because the real one needs the fixture's client,
    // and is replaced once the routes are installed and the session is signed in.
    explicit IssueExportWorld(std::vector<nlohmann::ordered_json> applications)
        : exporter(nullptr)
    {
        // The applications move into the seed; afterwards a test reaches the stored list through
        // routes->change().
        MaterialIssueRoutesSeed seed;
        seed.factory.applications = std::move(applications);
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed), {{}, std::nullopt});
        fixture.signIn();
        exporter = DesktopMaterialIssueListExport(std::make_shared<DesktopMaterialIssueListRepository>(
            DesktopMaterialIssueListApi(ApiOperations::of(*fixture.client))));
    }

    // The log grows for the whole life of the fixture. A test that builds twice finds its first
    // request at front() and its latest at back().
    std::vector<ServiceRequest> reads() const { return fixture.service.requests("GET", issueExportPath); }
};

// A query for 2026 as it might stand on a list turned to page 3. The export has to ignore that
// page number and start at page 1, but keep the page size, filters and sort.
DesktopMaterialIssueListQuery issueExportQuery(int pageSize)
{
    DesktopMaterialIssueListQuery query =
        DesktopMaterialIssueListQuery::ofYear(QDateTime(QDate(2026, 12, 14), QTime(9, 0)));
    query.pageNum = 3;
    query.pageSize = pageSize;
    return query;
}

// Project, applicant and time are fixed so that the cell tests can compare whole rows. The status
// and the approval status are separate fields: ticking a row depends on the first, the approval
// column on the second.
DesktopMaterialIssueListRow issueColumnsRow(const char *operationType, const char *amount, const char *status,
                                            const char *approveStatus)
{
    return DesktopMaterialIssueListRow::fromJson(Json{{"issueId", "9"},
                                                      {"projectNameSnapshot", "华东展厅"},
                                                      {"createByName", "张三"},
                                                      {"operationType", operationType},
                                                      {"totalAmount", amount},
                                                      {"createTime", "2026-12-02 10:00:00"},
                                                      {"status", status},
                                                      {"approveStatus", approveStatus}});
}

} // namespace

// The material issue list's workbook over the local service, and what its page shows of an
// application apart from any widget.
class TestMaterialIssueListExport final : public QObject
{
    Q_OBJECT

private slots:
    void exportReadsEveryPageAtTheListsSize();
    void exportWithoutApprovalColumn();
    void emptyListIsTheHeaderAlone();
    // Qt Test finds the data slot by the name with _data added and runs the test once per row, so
    // the two slots must be renamed together.
    void inconsistentPagesFail_data();
    void inconsistentPagesFail();
    void cancelledExportAnswersNothing();
    void columnsByApprovalVisibility();
    void cells_data();
    void cells();
    void filterChoices();
    void selectionRules();
    void texts();
    void detailLines();
};

// 25 applications at size 10 take three reads of 10, 10 and 5 rows. Each read must repeat the same
// size, sort and time range, since a different order between pages could repeat or skip rows.
void TestMaterialIssueListExport::exportReadsEveryPageAtTheListsSize()
{
    std::vector<nlohmann::ordered_json> applications = materialIssueListRows(25);
    // The first two rows are altered to reach the special cells: a numeric amount, an empty
    // operation type and two approval states. From the third row on the seed stays as it was.
    applications[0]["approveStatus"] = "approved";
    applications[0]["totalAmount"] = 1060.5;
    applications[1]["operationType"] = "";
    applications[1]["approveStatus"] = "approving";
    IssueExportWorld world(applications);
    DesktopMaterialIssueListQuery query = issueExportQuery(10);
    query.orderByColumn = QStringLiteral("createTime");
    query.isAsc = QStringLiteral("descending");
    QList<std::pair<qint64, qint64>> progress;
    // The first figure is the running count of rows read, not the page's own count, so the last
    // call is 25 of 25 and not 5 of 25.
    DesktopListExport::Progress onProgress = [&progress](qint64 read, qint64 total) {
        progress.append({read, total});
    };
    // The empty second argument is the cancel check, left out here.
    const auto bytes = awaitOutcome(world.exporter.withApproval(true).build(query, {}, onProgress));
    // The outcome holds two levels: the outer value is missing after a failure, the inner one
    // after a cancel. Both must be present before the bytes are used.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    QCOMPARE(progress, (QList<std::pair<qint64, qint64>>{{10, 25}, {20, 25}, {25, 25}}));
    const auto reads = world.reads();
    QCOMPARE(reads.size(), std::size_t(3));
    // The index counts from 0 and the service's pages from 1, so the first request must carry page
    // 1 although the query said 3.
    for (std::size_t page = 0; page < reads.size(); ++page) {
        QCOMPARE(reads[page].queryValue("pageNum"), std::optional<std::string>(std::to_string(page + 1)));
        QCOMPARE(reads[page].queryValue("pageSize"), std::optional<std::string>("10"));
        QCOMPARE(reads[page].queryValue("orderByColumn"), std::optional<std::string>("createTime"));
        // The year range comes from ofYear(): the date 2026-12-14 gives a begin at the first
        // second of 2026.
        QCOMPARE(reads[page].queryValue("params[beginTime]"),
                 std::optional<std::string>("2026-01-01 00:00:00"));
    }
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // No lines means the workbook could not be read back for want of openpyxl. The request and
    // progress checks above have already run by then.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // One title line, one header line and 25 rows.
    QCOMPARE(lines.size(), 27);
    // The amount 1060.5 reaches the sheet as it was stored, not padded to two places, and the
    // emptied operation type shows as a dash.
    QCOMPARE(lines.mid(0, 4), (QStringList{
                                  "出入库申请",
                                  "项目名称|申请人|操作类型|总金额|申请时间|审批状态",
                                  "华东展厅|张三|出库|1060.5|2026-12-28 09:30:00|已通过",
                                  "西区仓库|张三|-|1071.00|2026-12-27 09:30:00|审批中",
                              }));
    // Rows begin at index 2, after title and header, so index 4 is the third application, the
    // first one left as seeded.
    QCOMPARE(lines.at(3 + 1), QStringLiteral("西区仓库|张三|出库|1081.50|2026-12-26 09:30:00|未提交"));
}

// A user who may not see the approval column must not filter or sort by it either. The export
// drops the approval filter and turns an approval sort into newest first.
void TestMaterialIssueListExport::exportWithoutApprovalColumn()
{
    IssueExportWorld world(materialIssueListRows(3));
    DesktopMaterialIssueListQuery query = issueExportQuery(10);
    query.approveStatus = QStringLiteral("not_submitted");
    query.orderByColumn = QStringLiteral("approveStatus");
    query.isAsc = QStringLiteral("ascending");
    const auto bytes = awaitOutcome(world.exporter.withApproval(false).build(query, {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    // Three rows fit on one page, so the first request is the only one so far.
    const ServiceRequest read = world.reads().front();
    QVERIFY(!read.queryValue("approveStatus"));
    QCOMPARE(read.queryValue("orderByColumn"), std::optional<std::string>("createTime"));
    QCOMPARE(read.queryValue("isAsc"), std::optional<std::string>("descending"));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines.at(1), QStringLiteral("项目名称|申请人|操作类型|总金额|申请时间"));
    // Index 3 is the second application, here with its seeded operation type and without a sixth
    // cell.
    QCOMPARE(lines.at(3), QStringLiteral("西区仓库|张三|入库|1071.00|2026-12-27 09:30:00"));
    // Another sort stays without the approval column.
    query.orderByColumn = QStringLiteral("totalAmount");
    // The query still carries the ascending direction from above. Only a sort by approval is
    // replaced, so both the amount column and that direction must go out unchanged.
    QVERIFY(awaitOutcome(world.exporter.withApproval(false).build(query, {}, {})).value);
    QCOMPARE(world.reads().back().queryValue("orderByColumn"), std::optional<std::string>("totalAmount"));
    QCOMPARE(world.reads().back().queryValue("isAsc"), std::optional<std::string>("ascending"));
}

// An empty list is a valid export and not a failure: the first read is still made, reports a total
// of 0, and ends the paging.
void TestMaterialIssueListExport::emptyListIsTheHeaderAlone()
{
    IssueExportWorld world(std::vector<nlohmann::ordered_json>{});
    const auto bytes = awaitOutcome(world.exporter.withApproval(true).build(issueExportQuery(10), {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    QCOMPARE(world.reads().size(), std::size_t(1));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Comparing the whole list also proves that no blank row follows the header.
    QCOMPARE(lines, (QStringList{"出入库申请", "项目名称|申请人|操作类型|总金额|申请时间|审批状态"}));
}

void TestMaterialIssueListExport::inconsistentPagesFail_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("failure");
    // What happens to the stored list after the first page was read.
    QTest::newRow("one more application") << "add"
                                          << "state: 导出期间数据已变化，请重新导出";
    // Page 1 gave rows 1 to 10. When row 25 becomes the newest, every other row moves down by one,
    // so the old row 10 opens page 2 and its id arrives a second time. The total stays 25, so only
    // the check on ids can notice it.
    QTest::newRow("the last moved first, page 2 repeats an id")
        << "move"
        << "state: 导出数据存在重复或缺少身份，请刷新后重试";
    QTest::newRow("an empty page before the total") << "empty"
                                                    << "state: 导出数据不完整，请重试";
    QTest::newRow("a negative total") << "negative"
                                      << "state: 导出期间数据已变化，请重新导出";
    QTest::newRow("the read fails") << "refuse"
                                    << "api: 服务繁忙";
}

// Progress is reported after a page has been read, so a change made in the first call takes effect
// exactly between page 1 and page 2.
void TestMaterialIssueListExport::inconsistentPagesFail()
{
    QFETCH(QString, change);
    QFETCH(QString, failure);
    IssueExportWorld world(materialIssueListRows(25));
    // Progress may be called again after a later page; the flag keeps the change to a single one.
    bool changed = false;
    DesktopListExport::Progress onProgress = [&](qint64, qint64) {
        if (changed) {
            return;
        }
        changed = true;
        if (change == QLatin1String("add")) {
            world.routes->change([](MaterialIssueRoutesSeed &seed) {
                // Takes the last of a 26-row seed, which raises the total from the 25 reported on
                // page 1 to 26.
                seed.factory.applications.push_back(materialIssueListRows(26).back());
            });
        } else if (change == QLatin1String("move")) {
            world.routes->change([](MaterialIssueRoutesSeed &seed) {
                auto &applications = seed.factory.applications;
                // A date later than the seeded ones puts the last application at the head of the
                // list.
                applications.back()["createTime"] = "2026-12-31 09:30:00";
            });
        } else if (change == QLatin1String("empty")) {
            // The total still agrees with page 1 but no rows come, with only 10 of 25 read. The
            // export has to stop here rather than go on asking or write a short workbook.
            world.fixture.service.fault(
                "GET", issueExportPath,
                Fault::reply(ServiceReply(ServiceBody::parse(R"({"code":200,"rows":[],"total":25})"))));
        } else if (change == QLatin1String("negative")) {
            world.fixture.service.fault(
                "GET", issueExportPath,
                Fault::reply(ServiceReply(ServiceBody::parse(R"({"code":200,"rows":[],"total":-1})"))));
        } else {
            // A refusal by the service keeps its own message and shows as an api failure, while
            // the export's own consistency checks show as state failures.
            world.fixture.service.fault("GET", issueExportPath, Fault::envelopeCode(500, "服务繁忙"));
        }
    };
    const auto outcome =
        awaitOutcome(world.exporter.withApproval(true).build(issueExportQuery(10), {}, onProgress));
    // A failed export yields no value at all, so the 10 rows already read never become a partial
    // workbook.
    QVERIFY(!outcome.value);
    if (change == QLatin1String("negative")) {
        // The list read itself refuses a negative total.
        QCOMPARE(failureOf(outcome.error), QStringLiteral("api: 出入库申请列表响应格式异常"));
        return;
    }
    QCOMPARE(failureOf(outcome.error), failure);
    // The export stops at the second read: page 3 is not requested, and a refused page is not
    // tried again.
    QCOMPARE(world.reads().size(), std::size_t(2));
}

void TestMaterialIssueListExport::cancelledExportAnswersNothing()
{
    IssueExportWorld world(materialIssueListRows(25));
    bool cancelled = false;
    // Set once the first 10 rows are in, so the cancel is pending when the export is about to read
    // page 2.
    DesktopListExport::Progress onProgress = [&cancelled](qint64 read, qint64) { cancelled = read >= 10; };
    const auto outcome = awaitOutcome(world.exporter.withApproval(true).build(
        issueExportQuery(10), [&cancelled] { return cancelled; }, onProgress));
    // A cancelled export is finished and without error, yet its inner value is empty. A caller has
    // to tell this case from a failure and from a finished file.
    QVERIFY(outcome.done);
    QVERIFY(!outcome.error);
    QVERIFY(!*outcome.value);
    // The cancel check runs before the next request goes out, so one read is all the service sees.
    QCOMPARE(world.reads().size(), std::size_t(1));
}

void TestMaterialIssueListExport::columnsByApprovalVisibility()
{
    using namespace DesktopMaterialIssueListColumns;
    QCOMPARE(columnKeys(true), (QStringList{"projectNameSnapshot", "createByName", "operationType",
                                            "totalAmount", "createTime", "approveStatus", "actions"}));
    QCOMPARE(columnKeys(false), (QStringList{"projectNameSnapshot", "createByName", "operationType",
                                             "totalAmount", "createTime", "actions"}));
    QStringList titles;
    QList<qreal> widths;
    QStringList sorted;
    for (const DesktopListColumnSpec &column : columnTable(true).specs()) {
        titles.append(column.title);
        widths.append(column.width);
        // The stretch factor follows the width: 240 gives 12 and 120 gives 6. A new width should
        // be a multiple of 20, because the division is cut to a whole number.
        QCOMPARE(column.flex, int(column.width / 20));
        if (column.sortable) {
            // A column without a sort name of its own is sorted by its key. The applicant column
            // is missing from the expected list because it is not sortable.
            sorted.append(column.sortName.isEmpty() ? column.key : column.sortName);
        }
    }
    // The actions column is not part of the column table, so its title and width are added by hand
    // to compare the full header.
    titles.append(actionsTitle);
    widths.append(actionsWidth);
    QCOMPARE(titles,
             (QStringList{"项目名称", "申请人", "操作类型", "总金额", "申请时间", "审批状态", "操作"}));
    QCOMPARE(widths, (QList<qreal>{240, 120, 120, 140, 200, 140, 90}));
    QCOMPARE(sorted, (QStringList{"projectNameSnapshot", "operationType", "totalAmount", "createTime",
                                  "approveStatus"}));
    // A stored choice keeps its known keys in table order; none may be left.
    QCOMPARE(visibleKeys({"actions", "approveStatus", "nope", "createByName"}, true),
             (QStringList{"createByName", "approveStatus", "actions"}));
    QCOMPARE(visibleKeys({"approveStatus"}, false), QStringList());
}

// The page and the sheet differ only in the amount: the page rounds and pads it to two places, the
// sheet keeps it as read. The tone belongs to the operation type, not to the approval status.
void TestMaterialIssueListExport::cells_data()
{
    QTest::addColumn<QString>("operationType");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("approveStatus");
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("exported");
    QTest::addColumn<int>("tone");
    QTest::newRow("inbound, whole amount")
        << "inbound"
        << "1200"
        << "approved" << QStringList{"入库", "1200.00", "已通过"} << QStringList{"入库", "1200", "已通过"}
        << int(DesktopTagTone::Success);
    // Rounding half to even would give 0.12 here, so 0.125 tells the two rules apart.
    QTest::newRow("outbound, half away from zero")
        << "outbound"
        << "0.125"
        << "approving" << QStringList{"出库", "0.13", "审批中"} << QStringList{"出库", "0.125", "审批中"}
        << int(DesktopTagTone::Warning);
    // An amount that is no number passes through unchanged on both sides instead of turning into
    // 0.00.
    QTest::newRow("no direction, text amount")
        << ""
        << "约 12 元"
        << "not_submitted" << QStringList{"-", "约 12 元", "未提交"} << QStringList{"-", "约 12 元", "未提交"}
        << int(DesktopTagTone::Warning);
    // Codes without a label are shown as they are, and an empty amount stays empty.
    QTest::newRow("unknown direction and status")
        << "transfer"
        << ""
        << "frozen" << QStringList{"transfer", "", "frozen"} << QStringList{"transfer", "", "frozen"}
        << int(DesktopTagTone::Warning);
}

void TestMaterialIssueListExport::cells()
{
    QFETCH(QString, operationType);
    QFETCH(QString, amount);
    QFETCH(QString, approveStatus);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, exported);
    QFETCH(int, tone);
    using namespace DesktopMaterialIssueListColumns;
    // The byte arrays are temporaries that live until the end of this statement, so their pointers
    // are valid during the call. Storing the pointers in variables first would leave them
    // dangling.
    const DesktopMaterialIssueListRow row =
        issueColumnsRow(operationType.toUtf8().constData(), amount.toUtf8().constData(), "draft",
                        approveStatus.toUtf8().constData());
    QCOMPARE((QStringList{cell(row, "operationType"), cell(row, "totalAmount"), cell(row, "approveStatus")}),
             cells);
    QCOMPARE(cell(row, "projectNameSnapshot"), QStringLiteral("华东展厅"));
    QCOMPARE(cell(row, "createTime"), QStringLiteral("2026-12-02 10:00:00"));
    QCOMPARE(cell(row, "actions"), QString());
    QCOMPARE(int(operationTypeTone(row.operationType)), tone);
    // An exporter without a repository is enough, since turning a row into cells reads nothing
    // from the service.
    const QStringList sheet = DesktopMaterialIssueListExport().withApproval(true).cellsOf(row);
    QCOMPARE(sheet,
             (QStringList{"华东展厅", "张三", exported[0], exported[1], "2026-12-02 10:00:00", exported[2]}));
    // The approval cell is the last one, so hiding it leaves the first five unchanged.
    QCOMPARE(DesktopMaterialIssueListExport().withApproval(false).cellsOf(row), sheet.mid(0, 5));
}

void TestMaterialIssueListExport::filterChoices()
{
    using namespace DesktopMaterialIssueListColumns;
    // These choices hold the code first and the label second; the approval choices below hold the
    // label first. Code that reads either list has to respect its order.
    QCOMPARE(operationTypeChoices(), (QList<Choice>{{"outbound", "出库"}, {"inbound", "入库"}}));
    // The empty code stands for no filter. The flag decides the code of the third choice: pending
    // when true, approving when false.
    QCOMPARE(approveStatusChoices(inApprovalCode(true)), (QList<Choice>{{"全部", ""},
                                                                        {"未提交", "not_submitted"},
                                                                        {"审批中", "pending"},
                                                                        {"已通过", "approved"},
                                                                        {"已驳回", "rejected"}}));
    QCOMPARE(approveStatusChoices(inApprovalCode(false)).at(2), (Choice{"审批中", "approving"}));
}

void TestMaterialIssueListExport::selectionRules()
{
    using namespace DesktopMaterialIssueListColumns;
    // Rows 1 (a returned draft), 2 (a draft never submitted), 3 (submitted): only drafts tick, and only
    // under the edit or the delete right (the page's ticks are tested in its own test).
    const DesktopMaterialIssueListRow returned = issueColumnsRow("inbound", "1", "draft", "rejected");
    const DesktopMaterialIssueListRow fresh = issueColumnsRow("outbound", "1", "draft", "not_submitted");
    const DesktopMaterialIssueListRow submitted = issueColumnsRow("outbound", "1", "submitted", "approving");
    // The returned application is rejected but its status is still draft, and the status is what
    // counts. Either right alone is enough, and both together do not open a submitted one.
    QVERIFY(canSelectRow(returned, true, false));
    QVERIFY(canSelectRow(fresh, false, true));
    QVERIFY(!canSelectRow(fresh, false, false));
    QVERIFY(!canSelectRow(submitted, true, true));
}

void TestMaterialIssueListExport::texts()
{
    using namespace DesktopMaterialIssueListColumns;
    // The delete question of the record's noun and measure word.
    const DesktopListPageDefinition::Delete remove = DesktopListPageDefinition::Delete::of(
        QStringLiteral("material-issue-delete-dialog"), recordNoun, recordMeasure,
        DesktopListPageDefinition::Delete::Name::afterNoun);
    QCOMPARE(remove.singleTitle, QStringLiteral("删除出入库申请"));
    QCOMPARE(remove.batchTitle, QStringLiteral("批量删除出入库申请"));
    QCOMPARE(remove.singleText(QStringLiteral("华东展厅")),
             QStringLiteral("确定删除出入库申请“华东展厅”吗？"));
    QCOMPARE(remove.batchText(2), QStringLiteral("确定删除当前页选中的 2 条出入库申请吗？"));
    QCOMPARE(editLabel(QStringLiteral("inbound")), QStringLiteral("编辑入库申请"));
    QCOMPARE(editLabel(QStringLiteral("outbound")), QStringLiteral("编辑出库申请"));
    // An application without an operation type is labelled as outbound.
    QCOMPARE(editLabel(QString()), QStringLiteral("编辑出库申请"));
    // A numeric total is padded to two places, while the dash used as a placeholder passes through
    // as it is.
    QCOMPARE(totalLine(QStringLiteral("1234.5")), QStringLiteral("合计： 1234.50"));
    QCOMPARE(totalLine(QStringLiteral("-")), QStringLiteral("合计： -"));
    QCOMPARE(DesktopMaterialIssueListExport::listName(), QStringLiteral("出入库申请"));
    QCOMPARE(DesktopListExport::saveDialogTitle(DesktopMaterialIssueListExport::listName()),
             QStringLiteral("保存出入库申请"));
}

void TestMaterialIssueListExport::detailLines()
{
    using namespace DesktopMaterialIssueListColumns;
    // Joins title and width into one text, such as a title followed by 180, so that a single
    // comparison covers order, titles and widths.
    const auto titles = [](bool inbound) {
        QStringList list;
        for (const auto &column : detailItemColumns(inbound).columns()) {
            list.append(column.title + QLatin1Char(':') + QString::number(column.width));
        }
        return list;
    };
    // The inbound table has eight columns: the fourth, the quantity that can still be returned, is
    // missing from the outbound one.
    QCOMPARE(titles(true), (QStringList{"物料名称:180", "物料类型:120", "单位:100", "可回库数量:140",
                                        "数量:120", "单价:120", "小计:120", "备注:160"}));
    QCOMPARE(titles(false).size(), 7);
    // Numbers and numeric texts are mixed on purpose; both end up padded to two places.
    const MaterialIssueItem returned = MaterialIssueItem::fromJson(Json{{"materialName", "钢管"},
                                                                        {"materialType", "reusable"},
                                                                        {"unitName", "根"},
                                                                        {"availableReturnQuantity", 4},
                                                                        {"quantity", "2.5"},
                                                                        {"unitPrice", 3},
                                                                        {"totalAmount", "7.5"},
                                                                        {"remark", "回收"}});
    QCOMPARE(detailItemColumns(true).cellsOf(returned),
             (QStringList{"钢管", "复用品", "根", "4.00", "2.50", "3.00", "7.50", "回收"}));
    // Missing fields differ: the unit and the returnable quantity stay blank, while price and
    // subtotal read as 0.00.
    const MaterialIssueItem issued = MaterialIssueItem::fromJson(
        Json{{"materialName", "焊条"}, {"materialType", "consumable"}, {"quantity", 1}});
    QCOMPARE(detailItemColumns(true).cellsOf(issued),
             (QStringList{"焊条", "消耗品", "", "", "1.00", "0.00", "0.00", ""}));
    QCOMPARE(detailItemColumns(false).cellsOf(issued),
             (QStringList{"焊条", "消耗品", "", "1.00", "0.00", "0.00", ""}));
}

// The class with Q_OBJECT lives in this source file, so its moc output is included below, after
// the class it refers to.
APP_TEST_MAIN(TestMaterialIssueListExport)
#include "test_material_issue_list_export.moc"
