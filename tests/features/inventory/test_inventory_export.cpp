/*
 * Checks the workbook export of the inventory ledger, from the page reads it makes to the cells it
 * writes. One test runs against the fixture's service; the others run over FakeListRequests, with
 * generated pages queued up front or answered by hand. A build reads page after page, reports the
 * rows read so far with the total, and ends with a workbook, a failure, or no workbook when
 * cancelled. The bytes are read back through openpyxl, and those checks are skipped where it is
 * not installed.
 */
#include "core/errors.h"
#include "features/inventory/desktop_inventory_export.h"

#include "service/inventory_routes.h"
#include "support/api_fixture.h"
#include "support/failure_text.h"
#include "support/fake_list_requests.h"
#include "support/generated_pages.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

// The fake's queue is keyed by path, so this has to equal the path the ledger list call asks for.
const QString ledgerExportPath = QStringLiteral("/erp/purchase/inventory/list");

// Builds one successful page in the service's shape; generatedPages calls it with the ids of a
// page and the total of the whole list.
Json ledgerExportPage(const QStringList &ids, qint64 total)
{
    // An explicit array keeps "rows" an array when ids is empty; a default Json would be null.
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"ledgerId", JsonText::toStd(id)},
                        {"materialName", JsonText::toStd(QStringLiteral("物料 ") + id)},
                        {"quantity", 1}});
    }
    return {{"code", 200}, {"total", total}, {"rows", rows}};
}

// Stacks the real repository and api on the fake, so only the transport is replaced. The fake is
// shared: the test keeps its own pointer to queue answers and to look at the recorded reads.
DesktopInventoryExport exporterOver(const std::shared_ptr<FakeListRequests> &fake)
{
    return DesktopInventoryExport(
        std::make_shared<InventoryRepository>(std::make_shared<InventoryApi>(fakeListOperations(fake))));
}

using Progress = QList<std::pair<qint64, qint64>>;

// The types of the written cells of the first sheet's rows from the second on, "s" for text, as
// openpyxl reads them.
QStringList cellTypesOf(const QByteArray &bytes, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("types.xlsx"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        // An empty list makes the caller's count of 11 rows fail, so a write that falls short does
        // not go unnoticed.
        return {};
    }
    // Closing flushes the buffered bytes before the Python process opens the same path.
    file.close();
    // Prints one line per row, one letter per filled cell. Row 1 is the header and is skipped;
    // empty cells are left out, so a row without project data gives a shorter line, not a
    // different letter.
    return openpyxlLines(
        QStringLiteral("import sys, openpyxl\n"
                       "sheet = openpyxl.load_workbook(sys.argv[1]).active\n"
                       "for row in sheet.iter_rows(min_row=2):\n"
                       "    print(''.join(c.data_type for c in row if c.value is not None))\n"),
        path);
}

} // namespace

class TestInventoryExport final : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheFilteredLedger();
    void readsPagesOfAHundred();
    void emptyLedgerWritesTheHeaderOnly();
    void refusals_data();
    void refusals();
    void cancelGivesNoWorkbook_data();
    void cancelGivesNoWorkbook();
};

void TestInventoryExport::exportsTheFilteredLedger()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    InventorySeed seed = sampleInventorySeed();
    // The newest outbound row gets the awkward values: a name that looks like a formula, a
    // quantity with one decimal, and a total that rounds to zero from below. It comes back as the
    // first data row.
    seed.ledgers[1]["materialName"] = "=SUM(A1:A9)";
    seed.ledgers[1]["quantity"] = "-2.5";
    seed.ledgers[1]["totalAmount"] = "-0.004";
    const auto routes = installInventoryRoutes(fixture.service, seed);
    QVERIFY(fixture.signIn());
    const DesktopInventoryExport exporter(std::make_shared<InventoryRepository>(
        std::make_shared<InventoryApi>(ApiOperations::of(*fixture.client))));
    DesktopInventoryFilter filter;
    filter.operation = DesktopInventoryOperation::outbound;
    // A blank name counts as no filter: the sent query below carries the key with an empty value.
    filter.materialName = QStringLiteral(" ");
    filter.beginTime = QStringLiteral("2026-01-01 00:00:00");
    filter.endTime = QStringLiteral("2026-12-31 23:59:59");
    Progress progress;
    const auto bytes = awaitOutcome(exporter.build(
        filter, {},
        [&progress](qint64 read, qint64 total) {
            progress.append({read, total});
        },
        QStringLiteral("createTime"), QStringLiteral("descending")));
    // There are two levels of optional: the outer one is filled when the call ended without an
    // error, the inner one when it produced a workbook. A cancelled build fills only the outer
    // one.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // 11 rows fit into one page of 100, so progress is reported once, already complete.
    QCOMPARE(progress, (Progress{{11, 11}}));
    const ServiceFields sent = routes->ledgerQueries().back();
    QCOMPARE(queryValue(sent, QStringLiteral("pageSize")), std::optional<QString>(QStringLiteral("100")));
    QCOMPARE(queryValue(sent, QStringLiteral("operationType")),
             std::optional<QString>(QStringLiteral("outbound")));
    // An optional holding an empty QString means the key was sent blank; a key that was not sent
    // gives an empty optional, as the paging test checks.
    QCOMPARE(queryValue(sent, QStringLiteral("approveStatus")), std::optional<QString>(QString()));
    QCOMPARE(queryValue(sent, QStringLiteral("materialName")), std::optional<QString>(QString()));
    QCOMPARE(queryValue(sent, QStringLiteral("params[beginTime]")),
             std::optional<QString>(QStringLiteral("2026-01-01 00:00:00")));
    QCOMPARE(queryValue(sent, QStringLiteral("orderByColumn")),
             std::optional<QString>(QStringLiteral("createTime")));
    QCOMPARE(queryValue(sent, QStringLiteral("isAsc")), std::optional<QString>(QStringLiteral("descending")));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // The request checks above have already run by now, so a machine without openpyxl skips the
    // workbook part alone.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet's name, the header row and 11 data rows.
    QCOMPARE(lines.size(), 13);
    QCOMPARE(lines[0], QStringLiteral("库存流水"));
    QCOMPARE(
        lines[1],
        QStringLiteral("物料名称|单位|项目名称|客户名称|项目负责人|操作类型|申领人|变动数量|当前库存|单价|"
                       "总金额|审批状态|创建时间"));
    // Newest first; the formula-looking name stays a text, amounts keep two decimals and never "-0.00".
    QCOMPARE(lines[2],
             QStringLiteral("=SUM(A1:A9)|吨|项目 1001|客户公司 1|经理 1|出库|陈杰|-2.50|103.00|3820.50|0.00|"
                            "审批中|2026-12-27 09:01:00"));
    // A row without a project snapshot leaves those cells empty.
    QCOMPARE(lines[4], QStringLiteral("防水卷材|卷||||出库|陈杰|-7.00|115.00|128.00|896.00|审批中|"
                                      "2026-12-23 09:05:00"));
    const QStringList types = cellTypesOf(**bytes.value, dir);
    QCOMPARE(types.size(), 11);
    for (const QString &row : types) {
        // Amounts and dates are written as texts too, so a row passes only if all its filled cells
        // have type "s".
        QVERIFY2(!row.isEmpty() && row.count(QLatin1Char('s')) == row.size(), qPrintable(row));
    }
}

void TestInventoryExport::readsPagesOfAHundred()
{
    auto fake = FakeListRequests::create();
    // 250 rows at 100 a page make three answers, of 100, 100 and 50 rows.
    fake->queuedGets[ledgerExportPath] = generatedPages(250, 100, ledgerExportPage);
    Progress progress;
    const auto bytes = awaitOutcome(exporterOver(fake).build({}, {},
                                                             [&progress](qint64 read, qint64 total) {
                                                                 progress.append({read, total});
                                                             },
                                                             {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // The first number is the running sum of rows read, not the size of the latest page.
    QCOMPARE(progress, (Progress{{100, 250}, {200, 250}, {250, 250}}));
    QCOMPARE(fake->gets.size(), 3);
    for (int index = 0; index < 3; ++index) {
        QCOMPARE(queryValue(fake->gets[index].query, QStringLiteral("pageNum")),
                 std::optional<QString>(QString::number(index + 1)));
        QCOMPARE(queryValue(fake->gets[index].query, QStringLiteral("pageSize")),
                 std::optional<QString>(QStringLiteral("100")));
        // Neither sort nor range when none is held.
        QVERIFY(!queryValue(fake->gets[index].query, QStringLiteral("orderByColumn")));
        QVERIFY(!queryValue(fake->gets[index].query, QStringLiteral("params[beginTime]")));
    }
}

void TestInventoryExport::emptyLedgerWritesTheHeaderOnly()
{
    auto fake = FakeListRequests::create();
    // Even an empty ledger needs one page read, as the total of 0 comes with it; progress then
    // reports 0 of 0.
    fake->queuedGets[ledgerExportPath] = generatedPages(0, 100, ledgerExportPage);
    Progress progress;
    const auto bytes = awaitOutcome(exporterOver(fake).build({}, {},
                                                             [&progress](qint64 read, qint64 total) {
                                                                 progress.append({read, total});
                                                             },
                                                             {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(progress, (Progress{{0, 0}}));
    QCOMPARE(fake->gets.size(), 1);
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], QStringLiteral("库存流水"));
    QVERIFY(lines[1].startsWith(QStringLiteral("物料名称|单位|")));
}

void TestInventoryExport::refusals_data()
{
    QTest::addColumn<QList<Json>>("pages");
    QTest::addColumn<QString>("failure");
    const QList<Json> full = generatedPages(250, 100, ledgerExportPage);
    // Each case copies the good pages and spoils one point. Here page 1 says 250 and page 2 says
    // 251, which the export takes as the list having changed under it.
    QList<Json> grown = full;
    grown[1]["total"] = 251;
    QTest::newRow("total changed on page 2") << grown << "state: 导出期间数据已变化，请重新导出";
    QList<Json> repeated = full;
    // Page 2 starts with an id already read on page 1. Without this check a row that moved between
    // pages would be written twice.
    repeated[1]["rows"][0]["ledgerId"] = "1";
    QTest::newRow("an id of page 1 again") << repeated << "state: 导出数据存在重复或缺少身份，请刷新后重试";
    QList<Json> nameless = full;
    nameless[0]["rows"][5]["ledgerId"] = nullptr;
    QTest::newRow("a row without id") << nameless << "state: 导出数据存在重复或缺少身份，请刷新后重试";
    QList<Json> shortened = full;
    shortened[2]["rows"] = Json::array();
    QTest::newRow("empty page 3 at 200 of 250") << shortened << "state: 导出数据不完整，请重试";
    QList<Json> refused = full;
    // The service's refusal keeps its own text and its "api" kind, where the export's own checks
    // give "state".
    refused[1] = {{"code", 500}, {"msg", "库存服务维护中"}};
    QTest::newRow("a refused page passes through") << refused << "api: 库存服务维护中";
}

void TestInventoryExport::refusals()
{
    QFETCH(QList<Json>, pages);
    QFETCH(QString, failure);
    auto fake = FakeListRequests::create();
    fake->queuedGets[ledgerExportPath] = pages;
    // The cancel and progress callbacks are left empty, so the export has to cope without them.
    const auto bytes = awaitOutcome(exporterOver(fake).build({}, {}, {}, {}, {}));
    QVERIFY(bytes.done);
    // No partial workbook is handed out, even when good pages came before the bad one.
    QVERIFY(!bytes.value);
    QCOMPARE(failureOf(bytes.error), failure);
}

void TestInventoryExport::cancelGivesNoWorkbook_data()
{
    QTest::addColumn<bool>("cancelAtStart");
    QTest::addColumn<int>("answeredBeforeCancel");
    QTest::addColumn<int>("reads");
    QTest::addColumn<Progress>("progress");
    // Already cancelled at the start: no read is made, so the answering loop has nothing to do.
    QTest::newRow("before any read") << true << 0 << 0 << Progress{};
    QTest::newRow("while page 1 is read") << false << 0 << 1 << Progress{};
    // Three reads count although progress stops at page 1: the rows of pages 2 and 3 are not taken
    // any more.
    QTest::newRow("while page 2 is read") << false << 1 << 3 << Progress{{100, 250}};
    // -1: once the last page was taken, before the workbook is closed.
    QTest::newRow("after the last read") << false << -1 << 3 << Progress{{100, 250}, {200, 250}, {250, 250}};
}

void TestInventoryExport::cancelGivesNoWorkbook()
{
    QFETCH(bool, cancelAtStart);
    QFETCH(int, answeredBeforeCancel);
    QFETCH(int, reads);
    QFETCH(Progress, progress);
    auto fake = FakeListRequests::create();
    const QList<Json> pages = generatedPages(250, 100, ledgerExportPage);
    bool cancelled = cancelAtStart;
    Progress shown;
    auto outcome = std::make_shared<Outcome<std::optional<QByteArray>>>();
    // The exporter is a temporary that is gone after this statement, while the answers come later;
    // the running build has to keep alive what it needs. cancelled and shown are captured by
    // reference and must outlive the build.
    auto recorder = recordOutcome(exporterOver(fake).build(
                                      {}, [&cancelled] { return cancelled; },
                                      [&shown, &cancelled, answeredBeforeCancel](qint64 read, qint64 total) {
                                          shown.append({read, total});
                                          // Only the row with -1 cancels here, when read reaches
                                          // the total at 250; a flag set earlier stays set.
                                          cancelled =
                                              cancelled || (answeredBeforeCancel < 0 && read == total);
                                      },
                                      {}, {}),
                                  outcome);
    // Every read waits for its answer; the cancel comes while a read is under way, or with the
    // progress of the last page.
    for (int answered = 0; answered < fake->gets.size(); ++answered) {
        // With -1 this does not match, which leaves the cancel to the progress callback.
        if (answered == answeredBeforeCancel) {
            cancelled = true;
        }
        // Answering a page can bring new reads, so the loop asks for the size of gets again on
        // each turn. value() gives a default Json past the last page instead of asserting.
        fake->gets[answered].reply.setValue(pages.value(answered));
    }
    QVERIFY(waitUntil([&outcome] { return outcome->done; }));
    QVERIFY(!outcome->error);
    // A cancel is an ordinary ending: no error, an outer value, and no workbook inside it.
    QVERIFY(outcome->value && !*outcome->value);
    QCOMPARE(fake->gets.size(), reads);
    QCOMPARE(shown, progress);
}

APP_TEST_GUILESS_MAIN(TestInventoryExport)
#include "test_inventory_export.moc"
