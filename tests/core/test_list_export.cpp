/*
 * Runs the list export against a fake paged service and checks the requests it makes, the progress
 * it reports and the workbook it returns. The first page is read alone for its total; after that
 * several requests run side by side, yet their answers are checked and written in page order.
 * Gates in FakeList let a test answer pages in an order of its choice, and RunningExport records
 * what the export does meanwhile. Further tests cover refusals, cancelling, converting long pages
 * on the thread pool, the encoded row block, and writes cut short by a file size limit.
 */
#include "core/async/shared_result.h"
#include "core/errors.h"
#include "core/export/desktop_list_export.h"
#include "core/export/desktop_xlsx_sheet_writer.h"
#include "core/files/excel_workbook_probe.h"
#include "core/files/file_system_error.h"

#include "support/file_size_limit.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Pages of a list whose reply per page number the test lays out. Held pages answer when the test
// releases them, in the order it chooses; a failing page answers with a failure.
struct FakeList
{
    QList<DesktopListExportPage> pages;
    // Page numbers in the order they were asked for, which shows how far ahead the export reads.
    QList<int> requested;
    bool held = false;
    // One gate for each page number, created on first use by the request or by the release.
    QHash<int, SharedResult<void>> gates;
    QSet<int> failing;

    void release(int pageNum) { gates[pageNum].setDone(); }
};

// Takes the list by value, so the coroutine's own copy keeps it alive while the request is
// suspended, even if the export that asked has already ended.
QCoro::Task<DesktopListExportPage> fakePage(std::shared_ptr<FakeList> list, int pageNum)
{
    // Noted before any waiting, so a held request is visible at once.
    list->requested.append(pageNum);
    if (list->held) {
        // A copy, not a reference: other requests may add gates while this one is suspended, and a
        // growing QHash can move its entries.
        const SharedResult<void> gate = list->gates[pageNum];
        co_await gate;
    }
    // Looked at after the gate, so a failure arrives when the test releases the page, like any
    // other answer.
    if (list->failing.contains(pageNum)) {
        throw StateError(QStringLiteral("服务暂不可用"));
    }
    // Page numbers start at 1 and the list at 0. Past the end, value() gives a default page
    // instead of failing.
    co_return list->pages.value(pageNum - 1);
}

DesktopListExportPage page(const QStringList &ids, qint64 total)
{
    DesktopListExportPage result;
    result.total = total;
    for (const QString &id : ids) {
        // Row "1" gets an empty amount, so tests that read the workbook back also meet an empty
        // cell; the other rows hold 1200.0.
        result.rows.append({id,
                            {QStringLiteral("名称 ") + id,
                             id == QStringLiteral("1") ? QString() : QStringLiteral("1200.0")}});
    }
    return result;
}

// The closing 4 is the number of pages that may be in flight at once; the tests with held pages
// depend on it.
DesktopListExportDefinition definitionOf(const std::shared_ptr<FakeList> &list)
{
    return {QStringLiteral("项目立项"),
            {QStringLiteral("项目名称"), QStringLiteral("金额")},
            [list](int pageNum) { return fakePage(list, pageNum); },
            4};
}

// The same page with its cells held as the encoded block the thread pool makes of a long page.
DesktopListExportPage encodedPage(DesktopListExportPage result)
{
    for (DesktopListExportRow &row : result.rows) {
        // Moves the cells into the block and leaves each row with its id alone. Blocks and rows
        // stay in the same order, which is what ties a cell list to its id.
        result.encoded.append(std::exchange(row.cells, {}));
    }
    return result;
}

QStringList ids(int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i) {
        result.append(QString::number(i));
    }
    return result;
}

// `count` pages of ten rows each, held until released.
std::shared_ptr<FakeList> heldList(int count)
{
    auto list = std::make_shared<FakeList>();
    list->held = true;
    for (int i = 0; i < count; ++i) {
        // Page 1 holds ids 1 to 10, page 2 holds 11 to 20, and each page states the full total of
        // count * 10.
        list->pages.append(page(ids(i * 10 + 1, i * 10 + 10), count * 10));
    }
    return list;
}

// One export over a held list, started at once, with what it reported.
struct RunningExport
{
    std::shared_ptr<FakeList> list;
    // Read through a callback, so a test can set it at any moment while the export is waiting.
    bool cancel = false;
    QList<qint64> progress;
    std::shared_ptr<Outcome<std::optional<QByteArray>>> outcome =
        std::make_shared<Outcome<std::optional<QByteArray>>>();
    // Keeps the recording task for as long as the run exists.
    QCoro::Task<void> recorder;

    explicit RunningExport(std::shared_ptr<FakeList> pages)
        : list(std::move(pages))
    {
        // The callbacks capture this, so the object must stay where it was built and outlive the
        // export's last call to them.
        recorder = recordOutcome(DesktopListExport::build(
                                     definitionOf(list), [this] { return cancel; },
                                     [this](qint64 read, qint64) { progress.append(read); }),
                                 outcome);
    }

    void release(const QList<int> &pageNums)
    {
        for (int pageNum : pageNums) {
            list->release(pageNum);
        }
    }
};

// The workbook written to a file and read back; empty when python3-openpyxl is missing.
QString readBack(const QByteArray &bytes)
{
    // Removed again when the function returns, so the file must be closed and read before then.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    file.close();
    return workbookReadBack(path).join(QLatin1Char('\n'));
}

} // namespace

class TestListExport final : public QObject
{
    Q_OBJECT

private slots:
    void readsPageByPage();
    void severalPagesInFlightAreTakenInOrder();
    void refusals_data();
    void refusals();
    void refusalsWhilePagesAreInFlight_data();
    void refusalsWhilePagesAreInFlight();
    void cancelWritesNothing();
    void cancelWhilePagesAreInFlight();
    void shortPagesAreReadOneAtATime();
    void texts();
    void workbookReadsBack();
    void longPagesBecomeCellsOffTheGuiThread_data();
    void longPagesBecomeCellsOffTheGuiThread();
    void encodedRows_data();
    void encodedRows();
    void workbookCutShortFails_data();
    void workbookCutShortFails();
    void fullDiskFailsTheExport();
};

void TestListExport::readsPageByPage()
{
    auto list = std::make_shared<FakeList>();
    // Twenty-three rows in pages of ten: the last page is short, and the total is reached exactly
    // there.
    list->pages = {page(ids(1, 10), 23), page(ids(11, 20), 23), page(ids(21, 23), 23)};
    QStringList progress;
    const auto outcome =
        awaitOutcome(DesktopListExport::build(definitionOf(list), {}, [&](qint64 read, qint64 total) {
            progress.append(DesktopListExport::progressText(read, total));
        }));
    // Two layers: the outer value says the export ended without a failure, and the inner one holds
    // the bytes, or nothing after a cancel.
    QVERIFY2(outcome.value && *outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(list->requested, (QList<int>{1, 2, 3}));
    QCOMPARE(progress, (QStringList{"已读取 10 / 23 条", "已读取 20 / 23 条", "已读取 23 / 23 条"}));
    // An xlsx file is a ZIP archive, and those begin with these two letters.
    QVERIFY((*outcome.value)->startsWith("PK"));

    auto empty = std::make_shared<FakeList>();
    // An empty list is no error: one request, and still a workbook.
    empty->pages = {page({}, 0)};
    const auto none = awaitOutcome(DesktopListExport::build(definitionOf(empty), {}, {}));
    QVERIFY(none.value && *none.value);
    QCOMPARE(empty->requested, (QList<int>{1}));
}

void TestListExport::severalPagesInFlightAreTakenInOrder()
{
    RunningExport run(heldList(10));
    // The first page alone: its total tells how many pages there are.
    QCOMPARE(run.list->requested, QList<int>{1});
    run.release({1});
    // The total of 100 at ten rows per page means ten pages, and four of the nine left are asked
    // for at once.
    QCOMPARE(run.list->requested, (QList<int>{1, 2, 3, 4, 5}));
    QCOMPARE(run.progress, QList<qint64>{10});

    // Later pages answering first wait for their turn, and no request goes past the window.
    run.release({5, 4, 3});
    QCOMPARE(run.progress, QList<qint64>{10});
    QCOMPARE(run.list->requested.size(), 5);
    run.release({2});
    // Page 2 was the one being waited for. With it, the answers of 3, 4 and 5 are taken in the
    // same go, and the four free places go to pages 6 to 9.
    QCOMPARE(run.progress, (QList<qint64>{10, 20, 30, 40, 50}));
    QCOMPARE(run.list->requested, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));

    run.release({9, 8, 7, 6});
    // Four places are free again, but only one page is left to ask for.
    QCOMPARE(run.list->requested, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    run.release({10});
    QVERIFY(waitUntil([&] { return run.outcome->done; }));
    QVERIFY2(run.outcome->value && *run.outcome->value, qPrintable(failureMessage(run.outcome->error)));
    QCOMPARE(run.progress, (QList<qint64>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // Nothing past the last page was asked for.
    QCOMPARE(run.list->requested.size(), 10);

    // Cells are joined by a bar and rows by a line break. The title comes first, then the headers,
    // then the rows; row 1 ends in a bar because its amount is empty.
    QStringList expected{QStringLiteral("项目立项"), QStringLiteral("项目名称|金额"),
                         QStringLiteral("名称 1|")};
    for (int i = 2; i <= 100; ++i) {
        expected.append(QStringLiteral("名称 %1|1200.0").arg(i));
    }
    const QString text = readBack(**run.outcome->value);
    if (text.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(text, expected.join(QLatin1Char('\n')));
}

void TestListExport::refusalsWhilePagesAreInFlight_data()
{
    // A page number of 0 or an empty id leaves that kind of fault out, so each row brings in
    // exactly one.
    QTest::addColumn<int>("changedPage");
    QTest::addColumn<QString>("duplicateId");
    QTest::addColumn<int>("failingPage");
    QTest::addColumn<QString>("message");
    QTest::newRow("total changed on a late page")
        << 3 << QString() << 0 << DesktopListExport::changedWhileReading;
    QTest::newRow("id of page 2 again on page 3")
        << 0 << QStringLiteral("15") << 0 << DesktopListExport::duplicateOrMissingId;
    QTest::newRow("request of page 3 failed") << 0 << QString() << 3 << QStringLiteral("服务暂不可用");
}

void TestListExport::refusalsWhilePagesAreInFlight()
{
    QFETCH(int, changedPage);
    QFETCH(QString, duplicateId);
    QFETCH(int, failingPage);
    QFETCH(QString, message);
    auto list = heldList(6);
    if (changedPage) {
        // The page now states 61 where the first page said 60.
        list->pages[changedPage - 1].total += 1;
    }
    if (!duplicateId.isEmpty()) {
        // Page 3 holds ids 21 to 30, so this turns id 25 into 15, which page 2 has already
        // delivered.
        list->pages[2].rows[4].id = duplicateId;
    }
    if (failingPage) {
        list->failing.insert(failingPage);
    }
    RunningExport run(list);
    run.release({1});
    // Page 3 answers while page 2 is still on its way: checked only in its turn.
    run.release({3, 4});
    QVERIFY(!run.outcome->done);
    QCOMPARE(run.progress, QList<qint64>{10});
    run.release({2});
    QVERIFY(waitUntil([&] { return run.outcome->done; }));
    QCOMPARE(failureMessage(run.outcome->error), message);
    // Page 2 was counted, the refused page 3 was not.
    QCOMPARE(run.progress, (QList<qint64>{10, 20}));
    // The answers still in flight are dropped and nothing more is asked for.
    const QList<int> requested = run.list->requested;
    // Page 6 was asked for when page 2 was taken and freed a place, before page 3 was looked at
    // and ended the export.
    QCOMPARE(requested, (QList<int>{1, 2, 3, 4, 5, 6}));
    // Late answers reach an export that has ended; they must neither start a request nor touch the
    // recorded outcome.
    run.release({5, 6});
    QCOMPARE(run.list->requested, requested);
}

void TestListExport::cancelWhilePagesAreInFlight()
{
    RunningExport run(heldList(10));
    run.release({1, 2});
    QCOMPARE(run.list->requested, (QList<int>{1, 2, 3, 4, 5, 6}));
    run.cancel = true;
    // The next answer, out of turn, ends the export: nothing is written or asked for.
    run.release({4});
    // Checked without waiting: the export has to notice the cancel as soon as any answer arrives,
    // even though page 3 is still missing.
    QVERIFY(run.outcome->done);
    // A cancel is not a failure: no error, and a value whose inner part is empty.
    QVERIFY(!run.outcome->error);
    QVERIFY(run.outcome->value && !*run.outcome->value);
    run.release({3, 5, 6});
    QCOMPARE(run.list->requested, (QList<int>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(run.progress, (QList<qint64>{10, 20}));
}

void TestListExport::shortPagesAreReadOneAtATime()
{
    // The first page promises two pages of three; the service then sends one row per page.
    auto list = std::make_shared<FakeList>();
    // After page 2 only four of six rows are there although the promised pages are used up, so the
    // export has to go on by single pages until it has all six.
    list->pages = {page(ids(1, 3), 6), page({"4"}, 6), page({"5"}, 6), page({"6"}, 6)};
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY2(outcome.value && *outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(list->requested, (QList<int>{1, 2, 3, 4}));
}

void TestListExport::refusals_data()
{
    QTest::addColumn<QList<DesktopListExportPage>>("pages");
    QTest::addColumn<QString>("message");
    // Three was the total at first, and the second page says four: the list changed while it was
    // being read.
    QTest::newRow("total grew") << QList<DesktopListExportPage>{page(ids(1, 2), 3), page({"3"}, 4)}
                                << DesktopListExport::changedWhileReading;
    QTest::newRow("negative total") << QList<DesktopListExportPage>{page({}, -1)}
                                    << DesktopListExport::changedWhileReading;
    // Id 2 is on both pages, as happens when a new row shifts the list between two requests.
    QTest::newRow("repeated id") << QList<DesktopListExportPage>{page(ids(1, 2), 4), page({"2", "3"}, 4)}
                                 << DesktopListExport::duplicateOrMissingId;
    QTest::newRow("missing id") << QList<DesktopListExportPage>{page({"1", ""}, 2)}
                                << DesktopListExport::duplicateOrMissingId;
    // Three rows against a stated total of two.
    QTest::newRow("more than total") << QList<DesktopListExportPage>{page(ids(1, 3), 2)}
                                     << DesktopListExport::incomplete;
    // Two of five rows have come and the next page is empty; going on would not bring the missing
    // three.
    QTest::newRow("empty page early")
        << QList<DesktopListExportPage>{page(ids(1, 2), 5), page({}, 5)} << DesktopListExport::incomplete;
}

void TestListExport::refusals()
{
    QFETCH(QList<DesktopListExportPage>, pages);
    auto list = std::make_shared<FakeList>();
    list->pages = pages;
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY(outcome.done);
    QTEST(failureMessage(outcome.error), "message");
}

void TestListExport::cancelWritesNothing()
{
    auto list = std::make_shared<FakeList>();
    list->pages = {page(ids(1, 10), 30), page(ids(11, 20), 30), page(ids(21, 30), 30)};
    bool cancel = false;
    const auto outcome = awaitOutcome(DesktopListExport::build(
        definitionOf(list), [&cancel] { return cancel; },
        [&cancel](qint64 read, qint64) { cancel = read >= 20; }));
    QVERIFY(outcome.done && !outcome.error);
    QVERIFY(outcome.value && !*outcome.value);
    // Pages 2 and 3 were asked for together once page 1 told the total.
    QCOMPARE(list->requested, (QList<int>{1, 2, 3}));
}

void TestListExport::texts()
{
    QCOMPARE(DesktopListExport::saveDialogTitle(QStringLiteral("项目立项")), QStringLiteral("保存项目立项"));
    // The number is passed in rather than read from the clock, so the proposed name can be
    // compared exactly.
    QCOMPARE(DesktopListExport::proposedFileName(QStringLiteral("项目立项"), 1700000000123),
             QStringLiteral("项目立项_1700000000123.xlsx"));
    QCOMPARE(DesktopListExport::cancelAction, QStringLiteral("取消导出"));
    QCOMPARE(DesktopListExport::cancelling, QStringLiteral("正在取消"));
}

void TestListExport::workbookReadsBack()
{
    auto list = std::make_shared<FakeList>();
    // The first page carries its cells in the rows and the second in the encoded block; both forms
    // have to end up in one sheet, in order.
    list->pages = {page(ids(1, 2), 3), encodedPage(page({"3"}, 3))};
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY(outcome.value && *outcome.value);
    const QString text = readBack(**outcome.value);
    if (text.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(text, QStringLiteral("项目立项\n项目名称|金额\n名称 1|\n名称 2|1200.0\n名称 3|1200.0"));
}

namespace {

struct LoadedRow
{
    QString id;
    QString name;
};

// A page as a caller might load it, with its own row type; the export needs only the rows, the
// total and a way to the id.
struct LoadedPage
{
    QList<LoadedRow> rows;
    qint64 total = 0;
};

} // namespace

void TestListExport::longPagesBecomeCellsOffTheGuiThread_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("onGuiThread");
    // The two rows on either side of the threshold fix where the change happens: one row fewer
    // stays on the calling thread, the exact number already goes to the pool.
    QTest::newRow("a short page stays inline") << int(desktopListExportCellsOnPoolFrom - 1) << true;
    QTest::newRow("a long page goes to the pool") << int(desktopListExportCellsOnPoolFrom) << false;
    QTest::newRow("an export page of a hundred") << 100 << false;
}

// The cells of a long page are made on the thread pool, in the rows' order, and the page's total and
// ids come back with them.
void TestListExport::longPagesBecomeCellsOffTheGuiThread()
{
    QFETCH(int, rows);
    QFETCH(bool, onGuiThread);
    LoadedPage loaded;
    loaded.total = 1000;
    for (int i = 1; i <= rows; ++i) {
        loaded.rows.append({QString::number(i), QStringLiteral("名称 ") + QString::number(i)});
    }
    QThread *const gui = QThread::currentThread();
    // Shared and captured by value, because the callback may run on another thread and must own
    // what it uses there.
    auto threads = std::make_shared<QSet<QThread *>>();
    auto guard = std::make_shared<QMutex>();
    const auto converted =
        awaitOutcome(desktopListExportPage(loaded, &LoadedRow::id, [threads, guard](const LoadedRow &row) {
            // QSet may not be changed by several threads at once, and which thread runs the
            // callback is just what is being tested.
            const QMutexLocker locker(guard.get());
            threads->insert(QThread::currentThread());
            return QStringList{row.name};
        }));
    QVERIFY2(converted.value, qPrintable(failureMessage(converted.error)));
    QCOMPARE(converted.value->total, qint64(1000));
    QCOMPARE(converted.value->rows.size(), qsizetype(rows));
    for (int i = 0; i < rows; ++i) {
        QCOMPARE(converted.value->rows.at(i).id, QString::number(i + 1));
        // A short page keeps its cells in the rows, a converted page has them in the block at the
        // same index.
        const QStringList cells =
            onGuiThread ? converted.value->rows.at(i).cells : converted.value->encoded.cellsAt(i);
        QCOMPARE(cells, QStringList{QStringLiteral("名称 ") + QString::number(i + 1)});
    }
    QCOMPARE(converted.value->encoded.size(), onGuiThread ? qsizetype(0) : qsizetype(rows));
    // One thread makes all the rows of a page; the work is not split between several.
    QCOMPARE(threads->size(), qsizetype(1));
    QCOMPARE(threads->contains(gui), onGuiThread);
}

void TestListExport::encodedRows_data()
{
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<QStringList>>("expected");
    // Outside the basic plane, so the last character takes two UTF-16 units that have to stay
    // together through the encoding.
    const QString astral = QString::fromUcs4(U"名称 \U0001F600");
    const QString nul = QStringLiteral("前") + QChar(u'\0') + QStringLiteral("后");
    const QString lone = QStringLiteral("甲") + QChar(0xD83D);
    // Rows without cells at the start and the end check that the block remembers where each row
    // begins, even when it adds no cells.
    QTest::newRow("empty cells and rows")
        << QList<QStringList>{{}, {QString(), QStringLiteral("1200.0")}, {}}
        << QList<QStringList>{{}, {QString(), QStringLiteral("1200.0")}, {}};
    QTest::newRow("a character beyond the basic plane")
        << QList<QStringList>{{astral, QStringLiteral("A&B <联合体>")}}
        << QList<QStringList>{{astral, QStringLiteral("A&B <联合体>")}};
    // The library reads a cell as a C string: a NUL ends that cell, never the row.
    QTest::newRow("a NUL ends its cell only")
        << QList<QStringList>{{nul, QStringLiteral("下一格")}, {nul}}
        << QList<QStringList>{{QStringLiteral("前"), QStringLiteral("下一格")}, {QStringLiteral("前")}};
    // Replaced by U+FFFD in its own cell, never paired with the next cell's first character.
    QTest::newRow("a lone surrogate stays in its cell")
        << QList<QStringList>{{lone, QStringLiteral("乙")}}
        << QList<QStringList>{
               {QStringLiteral("甲") + QChar(QChar::ReplacementCharacter), QStringLiteral("乙")}};
}

// The encoded block gives back, row by row, the cells as the library will read them.
void TestListExport::encodedRows()
{
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<QStringList>, expected);
    const DesktopXlsxRows encoded(rows);
    // Comes before the loop, so a missing row ends the test here instead of reading past the
    // block.
    QCOMPARE(encoded.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(encoded.cellsAt(i), expected.at(i));
    }
}

namespace {

const QString incompleteWorkbook = QStringLiteral("文件保存失败：导出文件未能完整写入，请检查磁盘空间后重试");

// A sheet of 3,000 rows (a header first) written whole; the failure's text, or empty.
QString writeSheet(QByteArray &bytes)
{
    try {
        DesktopXlsxSheetWriter writer(QStringLiteral("项目立项"), {1});
        // The header goes in as a plain row and the rest as one encoded block, so both ways into
        // the writer meet the size limit.
        writer.appendRow({QStringLiteral("项目名称"), QStringLiteral("金额")});
        QList<QStringList> rows;
        for (int row = 1; row <= 3000; ++row) {
            rows.append({QStringLiteral("名称 %1").arg(row), QStringLiteral("%1.50").arg(row)});
        }
        writer.appendRows(DesktopXlsxRows(rows));
        // Assigned only when finish returns, so bytes keeps its old, empty value after a failure.
        // The test relies on that.
        bytes = writer.finish();
        return {};
    } catch (const FileSystemError &error) {
        return error.message();
    }
}

} // namespace

// The library writes the sheet to temporary files without looking at what the writes returned: a
// file size limit (a full disk does the same) where each of its writes would be cut short must fail
// the workbook, never hand out a short one, and leave no temporary file behind.
void TestListExport::workbookCutShortFails_data()
{
    // How far below the sheet's full size the limit stands; none: half of it.
    QTest::addColumn<qint64>("shortBy");
    QTest::addColumn<bool>("whole");
    // Any negative number selects half the sheet's size, where the cut falls among the rows.
    QTest::newRow("the rows") << qint64(-1) << false;
    QTest::newRow("the last rows") << qint64(2000) << false;
    QTest::newRow("the sheet's last bytes") << qint64(10) << false;
    QTest::newRow("its last byte") << qint64(1) << false;
    // A limit of exactly the sheet's size must not fail, which shows that the check is no stricter
    // than it has to be.
    QTest::newRow("room for it all") << qint64(0) << true;
}

void TestListExport::workbookCutShortFails()
{
    QFETCH(qint64, shortBy);
    QFETCH(bool, whole);
    QTemporaryDir folder;
    // Declared after the folder, so it is destroyed first, before the directory is removed.
    const TemporaryFolder temporary(folder.path());
    QByteArray complete;
    // A first run without a limit gives the sheet's full size, from which the limits are worked
    // out.
    QCOMPARE(writeSheet(complete), QString());
    const std::optional<QHash<QString, qint64>> parts = completeExcelWorkbookParts(complete);
    QVERIFY(parts);
    const qint64 sheet = parts->value(QStringLiteral("xl/worksheets/sheet1.xml"));
    // The lowest limit is half the sheet, and the finished workbook is smaller than that. A cut
    // can therefore fall only on the unpacked sheet, not on the packed result.
    QVERIFY(sheet > 100000 && complete.size() < sheet / 2);

    QByteArray bytes;
    QString failure;
    {
        // Lives only in this block, so the limit is lifted before the checks below. With shortBy
        // 10 it stands ten bytes under the full sheet, with -1 at half.
        const FileSizeLimit limit(shortBy < 0 ? sheet / 2 : sheet - shortBy);
        if (!limit.held()) {
            QSKIP("no file size limit on this system");
        }
        failure = writeSheet(bytes);
    }
    QCOMPARE(failure, whole ? QString() : incompleteWorkbook);
    // A failure must hand out no bytes at all, not a part of a workbook.
    QCOMPARE(bytes.isEmpty(), !whole);
    if (whole) {
        // The run under the limit must give the same parts with the same sizes as the run without
        // one.
        QCOMPARE(completeExcelWorkbookParts(bytes), parts);
    }
    // Holds for the failed and the successful runs alike.
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

// The export fails with the text, before any save dialog, and leaves no file behind.
void TestListExport::fullDiskFailsTheExport()
{
    auto list = std::make_shared<FakeList>();
    for (int i = 0; i < 30; ++i) {
        // Thirty pages of a hundred rows, with ids running from 1 to 3000 without a repeat, so no
        // other refusal can come before the write fails.
        list->pages.append(page(ids(i * 100 + 1, i * 100 + 100), 3000));
    }
    QTemporaryDir folder;
    const TemporaryFolder temporary(folder.path());
    // Far less than the markup of 3,000 rows takes, so the sheet cannot be written whole. Being
    // declared last, the limit is lifted first on the way out.
    const FileSizeLimit limit(64 * 1024);
    if (!limit.held()) {
        QSKIP("no file size limit on this system");
    }
    const auto outcome = awaitOutcome(DesktopListExport::build(definitionOf(list), {}, {}));
    QVERIFY(outcome.done);
    QCOMPARE(failureMessage(outcome.error), incompleteWorkbook);
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

APP_TEST_MAIN(TestListExport)
#include "test_list_export.moc"
