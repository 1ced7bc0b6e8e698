/*
 * Checks the export of the cost entry list, from the page requests to the saved workbook. build()
 * reads the list one page at a time from page 1, checks each page against the total and the ids
 * seen so far, and yields the workbook bytes. run() adds the right check and the choice of a save
 * path and reports an outcome. Page replies are queued in the fake or set by hand, and finished
 * workbooks are read back as text lines: the sheet name, the header, then the rows. Reading back
 * needs python3-openpyxl, and without it those tests are skipped.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "cost_entry_list_fake.h"
#include "features/cost_entries/desktop_project_cost_entry_list_export.h"

#include "support/chosen_save_path.h"
#include "support/generated_pages.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {} // namespace

class TestDesktopProjectCostEntryListExport final : public QObject
{
    Q_OBJECT

private slots:
    void writesCodesAsStored();
    void readsEveryPageWithTheQuery();
    void readsOnePageAtATime();
    void emptyListWritesTheHeaderOnly();
    void refusals_data();
    void refusals();
    void cancelledFromTheStartSendsNothing();
    void savesUnderTheListName();
};

void TestDesktopProjectCostEntryListExport::writesCodesAsStored()
{
    auto fake = CostEntryListFake::create();
    // The amounts come once as a number and once as a string, and the dates once with a time and
    // once without, so that the workbook can be seen to keep each as it was sent.
    fake->queuedGets[costEntryListPath].append(JsonText::parse(R"({"code":200,"total":2,"rows":[
        {"costEntryId":1,"entryType":"project_payment","projectNameSnapshot":"一号楼","costType":"3",
         "costTypeName":"材料","costDate":"2026-03-05 00:00:00","costAmount":1200.5,
         "paymentMethod":"bank_transfer","payeeName":"张三","supplierName":"甲供应商","createByName":"李四",
         "approveStatus":"approving"},
        {"costEntryId":2,"entryType":"admin_payment","projectNameSnapshot":"","costType":"9","costTypeName":"",
         "costDate":"2026-04-01","costAmount":"80.00","paymentMethod":"peer_company","payeeName":"王五",
         "approveStatus":"on_hold"}]})"));
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    const auto bytes = awaitOutcome(exporter.build(DesktopProjectCostEntryListQuery{}, {}, {}));
    // The outer optional is set when the task returned normally, the inner one when a workbook was
    // built. Both are needed before the double dereference below.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // No lines means that the reader is missing, not that the workbook is empty: even an export
    // without rows gives a sheet name and a header.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Four lines: the sheet name, the header and two rows.
    QCOMPARE(lines.size(), 4);
    // The only worksheet.
    QCOMPARE(lines[0], QStringLiteral("成本录入"));
    QCOMPARE(lines[1],
             QStringLiteral(
                 "录入类型|项目名称|成本类型|成本日期|成本金额|付款方式|收款人|供应商|录入人|审批状态"));
    // The entry type and payment method stay codes, while the known status approving is written as
    // 审批中 and the type name 材料 is preferred to the id 3.
    QCOMPARE(lines[2],
             QStringLiteral("project_payment|一号楼|材料|2026-03-05 00:00:00|1200.5|bank_transfer|张三|"
                            "甲供应商|李四|审批中"));
    // A company cost: no project fallback, the cost type id, an unknown status unchanged.
    QCOMPARE(lines[3], QStringLiteral("admin_payment||9|2026-04-01|80.00|peer_company|王五|||on_hold"));
}

void TestDesktopProjectCostEntryListExport::readsEveryPageWithTheQuery()
{
    auto fake = CostEntryListFake::create();
    // 95 rows at ten a page make ten pages, the last of them with five rows.
    fake->queuedGets[costEntryListPath] = generatedPages(95, 10, costEntryPage);
    DesktopProjectCostEntryListQuery query;
    // The list stands on page 4, but the export has to begin at page 1.
    query.pageNum = 4;
    // The blanks around the name are removed when the request parameters are built, as checked
    // after the loop.
    query.payeeName = QStringLiteral(" 张三 ");
    query.paymentMethod = QStringLiteral("credit");
    query.beginTime = QStringLiteral("2026-03-01 00:00:00");
    query.orderByColumn = QStringLiteral("costDate");
    query.isAsc = QStringLiteral("descending");
    QList<std::pair<qint64, qint64>> progress;
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    const auto bytes = awaitOutcome(exporter.build(query, {}, [&progress](qint64 read, qint64 total) {
        progress.append({read, total});
    }));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    QCOMPARE(fake->gets.size(), 10);
    for (int page = 1; page <= 10; ++page) {
        const QueryParameters &sent = fake->gets[page - 1].query;
        QCOMPARE(fake->gets[page - 1].path, costEntryListPath);
        // Apart from the page number each request carries the same filters and sort as the list; a
        // page read with another sort could repeat or miss rows.
        QCOMPARE(sent, query.withPage(page).toQueryParameters());
        QCOMPARE(valueOf(sent, "pageSize"), QStringLiteral("10"));
    }
    QCOMPARE(valueOf(fake->gets[0].query, "payeeName"), QStringLiteral("张三"));
    QCOMPARE(progress.size(), 10);
    // Progress is reported once a page, ten times here, and ends with the rows read equal to the
    // total.
    QCOMPARE(progress.last(), (std::pair<qint64, qint64>(95, 95)));
}

void TestDesktopProjectCostEntryListExport::readsOnePageAtATime()
{
    auto fake = CostEntryListFake::create();
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    auto build = exporter.build(DesktopProjectCostEntryListQuery{}, {}, {});
    // The first request goes out as soon as build() is called, before the task is awaited.
    QCOMPARE(fake->gets.size(), 1);
    // Setting the reply resumes the export at once, so the next request can be counted on the
    // following line without running the event loop.
    fake->gets[0].reply.setValue(generatedPages(25, 10, costEntryPage)[0]);
    // The next page is asked for only once the previous one passed the checks.
    QCOMPARE(fake->gets.size(), 2);
    fake->gets[1].reply.setValue(generatedPages(25, 10, costEntryPage)[1]);
    QCOMPARE(fake->gets.size(), 3);
    fake->gets[2].reply.setValue(generatedPages(25, 10, costEntryPage)[2]);
    const auto bytes = awaitOutcome(std::move(build));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // 10 + 10 + 5 rows reach the total of 25, so no fourth page is asked for.
    QCOMPARE(fake->gets.size(), 3);
}

void TestDesktopProjectCostEntryListExport::emptyListWritesTheHeaderOnly()
{
    auto fake = CostEntryListFake::create();
    // The second reply is there to be left over: an export that read on past a total of 0 would
    // fetch it and make a second request.
    fake->queuedGets[costEntryListPath] = {costEntryPage({}, 0), costEntryPage({"1"}, 1)};
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    const auto bytes = awaitOutcome(exporter.build(DesktopProjectCostEntryListQuery{}, {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(fake->gets.size(), 1);
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name and the header, with no row below them.
    QCOMPARE(lines.size(), 2);
}

void TestDesktopProjectCostEntryListExport::refusals_data()
{
    QTest::addColumn<QList<Json>>("pages");
    QTest::addColumn<QString>("message");
    const auto page = [](const QStringList &ids, qint64 total) { return costEntryPage(ids, total); };
    // refusals() reads two rows a page, so three rows need a second page. That page reports 4
    // instead of 3, and rows from two states of the list must not be mixed.
    QTest::newRow("total changed") << QList<Json>{page({"1", "2"}, 3), page({"3"}, 4)}
                                   << "导出期间数据已变化，请重新导出";
    // The total stays 3, so only the repeated id 2 gives the shift away; row 3 would otherwise be
    // missing from the workbook unnoticed.
    QTest::newRow("row shifted onto the next page")
        << QList<Json>{page({"1", "2"}, 3), page({"2"}, 3)} << "导出数据存在重复或缺少身份，请刷新后重试";
    // Two of three rows are read when a page comes back empty. Ending there would save a short
    // list, and asking again might never reach the total.
    QTest::newRow("empty page before the total")
        << QList<Json>{page({"1", "2"}, 3), page({}, 3)} << "导出数据不完整，请重试";
    // Six rows arrive for a total of 5, so the count is already wrong on the first page.
    QTest::newRow("more rows than the total")
        << QList<Json>{page({"1", "2", "3", "4", "5", "6"}, 5)} << "导出数据不完整，请重试";
}

void TestDesktopProjectCostEntryListExport::refusals()
{
    QFETCH(QList<Json>, pages);
    QFETCH(QString, message);
    auto fake = CostEntryListFake::create();
    fake->queuedGets[costEntryListPath] = pages;
    DesktopProjectCostEntryListQuery query;
    // Matches the two-row pages of the data, so that a first page with ids 1 and 2 counts as full.
    query.pageSize = 2;
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    const auto outcome = awaitOutcome(exporter.build(query, {}, {}));
    QVERIFY(outcome.done);
    // Not even the outer optional is set; a set outer with an empty inner one would mean a
    // cancelled export instead of a failed one.
    QVERIFY(!outcome.value);
    QCOMPARE(failureMessage(outcome.error), message);
    try {
        std::rethrow_exception(outcome.error);
    } catch (const StateError &) {
    } catch (...) {
        QFAIL("not a state error");
    }
}

void TestDesktopProjectCostEntryListExport::cancelledFromTheStartSendsNothing()
{
    auto fake = CostEntryListFake::create();
    const DesktopProjectCostEntryListExport exporter(costEntryFakeRepository(fake));
    // The second argument is asked whether to stop, and here it says yes before the first request.
    const auto outcome =
        awaitOutcome(exporter.build(DesktopProjectCostEntryListQuery{}, [] { return true; }, {}));
    QVERIFY(outcome.done && !outcome.error);
    // Cancelling is a normal end: the task returns an empty inner optional and no error.
    QVERIFY(outcome.value && !*outcome.value);
    QVERIFY(fake->gets.isEmpty());
}

void TestDesktopProjectCostEntryListExport::savesUnderTheListName()
{
    auto fake = CostEntryListFake::create();
    fake->queuedGets[costEntryListPath] = generatedPages(3, 10, costEntryPage);
    // The same run object serves both exports below, so the first must have released it before the
    // second starts.
    DesktopListExportRun run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
    QList<DesktopSaveDialogRequest> dialogs;
    // Stands in for the save dialog: it records what was asked for and answers with the temporary
    // path.
    const DesktopSaveLocationChooser chooser = [&dialogs, path](DesktopSaveDialogRequest request) {
        dialogs.append(request);
        return chosenPath(path);
    };
    // The callback given to run() says whether the export is still allowed, so true means go on.
    // This is the opposite sense of the stop callback of build().
    const auto outcome =
        awaitOutcome(DesktopProjectCostEntryListExport(costEntryFakeRepository(fake))
                         .run(
                             DesktopProjectCostEntryListQuery{}, &run, [] { return true; }, chooser));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*outcome.value, DesktopListExportOutcome::saved);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("保存成本录入"));
    QVERIFY(QRegularExpression(QStringLiteral("^成本录入_[0-9]+\\.xlsx$"))
                .match(dialogs[0].proposedName)
                .hasMatch());
    QVERIFY(QFile::exists(path));
    QVERIFY(!run.isRunning());

    // Without the export right nothing is read.
    fake->gets.clear();
    const auto refused =
        awaitOutcome(DesktopProjectCostEntryListExport(costEntryFakeRepository(fake))
                         .run(
                             DesktopProjectCostEntryListQuery{}, &run, [] { return false; }, chooser));
    // A missing right ends in the outcome stopped, not in an error.
    QCOMPARE(refused.value, std::optional(DesktopListExportOutcome::stopped));
    QVERIFY(fake->gets.isEmpty());
}

APP_TEST_MAIN(TestDesktopProjectCostEntryListExport)
#include "test_desktop_project_cost_entry_list_export.moc"
