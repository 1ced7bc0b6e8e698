#include "core/export/desktop_list_export_run.h"
#include "features/payables_receivables/desktop_receivable_export.h"

#include "receivable_world.h"
#include "support/chosen_save_path.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;

DesktopReceivableQuery wholeBoard()
{
    DesktopReceivableQuery query;
    // Small on purpose: four applications at two a page force a second list read, which the first
    // test counts.
    query.pageSize = 2;
    query.orderByColumn = QStringLiteral("createTime");
    query.isAsc = QStringLiteral("descending");
    return query;
}

} // namespace

// The board's workbook: fifteen text columns read page by page over the applied
// query, the row cap with its refusal, the cancel that turns the progress to
// "正在取消", and the av export reads under the export right.
class TestReceivableExport : public QObject
{
    Q_OBJECT

private slots:
    void writesFifteenTextColumns();
    void refusesAboveTheRowCap();
    void cancelsWhileReading();
    void readsTheAvExportUnderItsRight();
};

void TestReceivableExport::writesFifteenTextColumns()
{
    ReceivableWorld world;
    QCOMPARE(DesktopReceivableExport::headers().size(), qsizetype(15));
    const Outcome<std::optional<QByteArray>> bytes = awaitOutcome(
        DesktopReceivableExport(world.repository()).build(wholeBoard(), [] { return false; }, {}));
    // Two optionals are nested here: the outer is empty when the task failed, the inner when it
    // ended without a workbook. Both must be filled before the bytes are dereferenced below.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    // Page by page with the applied page size.
    QCOMPARE(world.routes->queries("list").size(), std::size_t(2));
    QTemporaryDir dir;
    const QStringList sheet = workbookReadBack(**bytes.value, dir);
    // An empty read-back is taken to mean that openpyxl is not installed, so the cell checks are
    // skipped; the header count and the page reads have been checked by then.
    if (sheet.isEmpty()) {
        QSKIP("python3-openpyxl is missing");
    }
    QCOMPARE(sheet.value(0), DesktopReceivableExport::listName());
    QCOMPARE(sheet.value(1), DesktopReceivableExport::headers().join(QLatin1Char('|')));
    // The list name, the header line and four application rows.
    QCOMPARE(sheet.size(), 6);
    // The bars separate the fifteen cells. Where an application has several items, their values
    // share one cell joined by a slash, as in "1000.00 / 2500.50", and amounts keep their two
    // decimals because they are text.
    QCOMPARE(sheet.value(2), QStringLiteral("项目开票|上海宏图科技有限公司|上海智联科技有限公司|"
                                            "91310000MA1K00101|2026-03-02 09:15:00|"
                                            "技术服务费 / 设备款|special / normal|advance / final|6 / "
                                            "13|1000.00 / 2500.50|1000.00|"
                                            "2500.50|智慧园区一期 / 智慧园区二期|8000.00|未标记"));
}

void TestReceivableExport::refusesAboveTheRowCap()
{
    ReceivableWorld world;
    world.routes->change([](ReceivableRoutesSeed &seed) {
        // The total is one above the cap of 5000 while the page holds a single row, so the refusal
        // has to come from the reported total and not from counting rows.
        seed.replies["GET /erp/finance/query/receivable/list"] = {
            {"code", 200}, {"total", 5001}, {"rows", OrderedJson::array({{{"invoiceApplyId", "1"}}})}};
    });
    const Outcome<std::optional<QByteArray>> bytes = awaitOutcome(
        DesktopReceivableExport(world.repository()).build(wholeBoard(), [] { return false; }, {}));
    QCOMPARE(failureOf(bytes.error),
             QStringLiteral("state: 当前筛选结果超过 5000 条，请缩小筛选范围后再导出"));
    // One page read: the seeded reply stands for the service, so count what reached it.
    std::size_t reads = 0;
    for (const ServiceRequest &request : world.fixture.service.requests()) {
        reads += request.path == "/erp/finance/query/receivable/list" ? 1 : 0;
    }
    QCOMPARE(reads, std::size_t(1));
}

void TestReceivableExport::cancelsWhileReading()
{
    ReceivableWorld world;
    // Every list read is held for 300 ms, which leaves time to cancel while the first one is still
    // pending.
    world.fixture.service.fault("GET", "/erp/finance/query/receivable/list", Fault::delay(300).persistent());
    DesktopListExportRun run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("never.xlsx"));
    QCoro::Task<DesktopListExportOutcome> task =
        DesktopReceivableExport(world.repository())
            .run(
                wholeBoard(), &run, [] { return true; },
                [path](DesktopSaveDialogRequest) { return chosenPath(path); });
    // The task is already under way before anything awaits it, so the run state can be checked and
    // cancelled at once.
    QVERIFY(run.isRunning());
    run.requestCancel();
    QCOMPARE(run.progressText(), QStringLiteral("正在取消"));
    const Outcome<DesktopListExportOutcome> outcome = awaitOutcome(std::move(task));
    // Cancelling is an ordinary outcome and not an error, and the chosen path must stay unwritten.
    QVERIFY(!outcome.error);
    QVERIFY(outcome.value != DesktopListExportOutcome::saved);
    QVERIFY(!QFile::exists(path));
}

void TestReceivableExport::readsTheAvExportUnderItsRight()
{
    ReceivableWorld world(true);
    const Outcome<std::optional<QByteArray>> bytes = awaitOutcome(
        DesktopReceivableExport(world.av->receivableExport()).build(wholeBoard(), [] { return false; }, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureOf(bytes.error)));
    // Counting on the av path shows that this repository reads its own endpoint.
    QCOMPARE(world.fixture.service.requestCount("GET", "/av/finance/query/receivable/list"), std::size_t(1));
    // The right is withdrawn only after one build has succeeded, so the refusal below can be laid
    // to this flag alone.
    world.mayExport->store(false);
    const Outcome<std::optional<QByteArray>> refused = awaitOutcome(
        DesktopReceivableExport(world.av->receivableExport()).build(wholeBoard(), [] { return false; }, {}));
    QCOMPARE(failureOf(refused.error), QStringLiteral("state: 当前无此操作权限"));
}

APP_TEST_MAIN(TestReceivableExport)
#include "test_receivable_export.moc"
