/*
 * Tests the invoice application export at two levels. The builder reads the list page by page
 * through a repository and turns the rows into workbook bytes, while the full run adds progress
 * text, cancelling, permission checks and the save dialog. Apart from the first test, which goes
 * over HTTP to a local service, replies come from a fake that is either filled with queued pages
 * beforehand or answered by hand while the export waits. Each build ends in one of three ways that
 * the tests keep apart: bytes, an error, or a value that holds nothing because the export was
 * cancelled.
 */
#include "core/export/desktop_list_export_run.h"
#include "features/invoices/desktop_invoice_apply_export.h"

#include "invoice_apply_list_fixture.h"
#include "support/api_fixture.h"
#include "support/chosen_save_path.h"
#include "support/failure_text.h"
#include "support/fake_list_requests.h"
#include "support/generated_pages.h"
#include "support/query_values.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

const QString exportListPath = QStringLiteral("/erp/finance/invoice/list");

// Builds one successful list reply. The total is passed separately from the ids so that a page can
// contradict it, which the refusal cases rely on. The signature also lets generatedPages call it
// for each page.
Json exportPageOf(const QStringList &ids, qint64 total)
{
    Json rows = Json::array();
    for (const QString &id : ids) {
        rows.push_back({{"invoiceApplyId", JsonText::toStd(id)},
                        {"invoiceTitle", JsonText::toStd(QStringLiteral("抬头") + id)}});
    }
    return {{"code", 200}, {"total", total}, {"rows", rows}};
}

// The caller keeps its own pointer to the same fake, so it can queue replies and inspect the
// requests while the repository is in use.
std::shared_ptr<DesktopInvoiceApplyListRepository>
repositoryOver(const std::shared_ptr<FakeListRequests> &fake)
{
    const ApiOperations operations = fakeListOperations(fake);
    return std::make_shared<DesktopInvoiceApplyListRepository>(
        DesktopInvoiceApplyListApi(operations.rawGet, operations.del));
}

// Stands in for the save dialog by answering with a fixed path. When a list is given, each request
// is recorded through the raw pointer, so that list must outlive the export.
DesktopSaveLocationChooser chooserTo(const QString &path, QList<DesktopSaveDialogRequest> *dialogs = nullptr)
{
    return [path, dialogs](DesktopSaveDialogRequest request) {
        if (dialogs) {
            dialogs->append(request);
        }
        return chosenPath(path);
    };
}

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data supplies the rows for
// the slot of the same name, which then runs once per row.
class TestInvoiceApplyExport final : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheStoredApplications();
    void writesTextColumns_data();
    void writesTextColumns();
    void withoutApprovalDropsItsFilterAndSort();
    void readsEveryPageAtTheQueryPageSize();
    void emptyListWritesTheHeaderOnly();
    void refusals_data();
    void refusals();
    void cancelWhileAPageLoadsEndsWithoutResult();
    void savesUnderTheListName();
    void cancelKeepsTheProgressText();
    void stopsSilently_data();
    void stopsSilently();
};

void TestInvoiceApplyExport::exportsTheStoredApplications()
{
    ApiFixture fixture{LocalService::Protocol::Http};
    const InvoiceApplyListFixture::InvoiceApplyListRoutes routes =
        InvoiceApplyListFixture::install(fixture.service);
    QVERIFY(fixture.signIn());
    const ApiOperations operations = ApiOperations::of(*fixture.client);
    const DesktopInvoiceApplyExport exporter(std::make_shared<DesktopInvoiceApplyListRepository>(
        DesktopInvoiceApplyListApi(operations.rawGet, operations.del)));
    DesktopInvoiceApplyListQuery query;
    // The service holds four applications, so a page size of 3 forces a second read: progress goes
    // from 3 of 4 to 4 of 4.
    query.pageSize = 3;
    QList<std::pair<qint64, qint64>> progress;
    const auto bytes = awaitOutcome(exporter.build(
        query, {},
        [&progress](qint64 read, qint64 total) {
            progress.append({read, total});
        },
        true));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(progress, (QList<std::pair<qint64, qint64>>{{3, 4}, {4, 4}}));
    const std::vector<ServiceFields> queries = routes.list->listQueries(false);
    QCOMPARE(queries.size(), std::size_t(2));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // An empty read-back means the workbook could not be opened by the Python helper. The checks
    // above need no workbook reader and have already run by then.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Title line, header line and four applications.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines[0], QStringLiteral("发票申请"));
    // Eleven separators make twelve columns, the approval column included.
    QCOMPARE(lines[1].count(QLatin1Char('|')), 11);
    QCOMPARE(lines[2],
             QStringLiteral(
                 "项目开票|张敏|2026-03-02 09:15:00|上海智联科技有限公司|技术服务费 / 设备款|专票 / 普票|"
                 "预付款 / 尾款|6% / 13%|1000.00 / 2500.50|智慧园区一期 / 智慧园区二期|3500.50|审批中"));
    // The title mixes an ampersand, full-width brackets, a percent sign, a plus and a hash, and
    // must come back from the workbook unchanged.
    QVERIFY2(
        lines[4].startsWith(QStringLiteral("项目开票|王芳|2026-01-20 10:00:00|A&B 联合体（上海）100%+#|")),
        qPrintable(lines[4]));
}

void TestInvoiceApplyExport::writesTextColumns_data()
{
    QTest::addColumn<bool>("withApproval");
    QTest::newRow("approvals shown") << true;
    QTest::newRow("approvals hidden") << false;
}

void TestInvoiceApplyExport::writesTextColumns()
{
    QFETCH(bool, withApproval);
    auto fake = FakeListRequests::create();
    // The three rows cover different shapes of data: line summaries present, only the plain keys
    // present, and almost nothing present. Ids come as padded text and as numbers, and the amount
    // comes as a number, as text and as null.
    fake->queuedGets[exportListPath].append(JsonText::parse(R"({"code":200,"total":3,"rows":[
        {"invoiceApplyId":" 7 ","applyType":"project","createByName":"张三","createTime":"2026-03-05 09:30:00",
         "invoiceTitle":"甲公司","invoiceItemSummary":"设计费 / 施工费","invoiceTypeSummary":"special / normal",
         "invoiceStageSummary":"advance / final","taxRateSummary":"6 / none","invoiceAmountSummary":"",
         "projectNames":"一号楼 / 二号楼","invoiceAmount":1200.5,"approveStatus":"approving"},
        {"invoiceApplyId":8,"applyType":"no_project","invoiceItem":"咨询费","invoiceType":"",
         "invoiceStage":"middle","taxRate":"13%","invoiceAmount":"80.00","approveStatus":"on_hold"},
        {"invoiceApplyId":9,"applyType":"","invoiceAmount":null}]})"));
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    const auto bytes = awaitOutcome(exporter.build(DesktopInvoiceApplyListQuery{}, {}, {}, withApproval));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Codes become labels, and a bare rate gains a percent sign: "6 / none" turns into "6% / 无",
    // while "13%" stays as it is. Missing applicant, time, title, item and project stay blank,
    // whereas missing type, stage, rate and amount summary give "-". The null amount therefore
    // shows "-" in the summary column and a blank in the last one.
    QStringList expected{
        QStringLiteral("发票申请"),
        QStringLiteral(
            "类型|申请人|提交时间|开票抬头|开票项目汇总|开票类型汇总|开票阶段汇总|税点汇总|开票金额汇总|"
            "项目名称|开票金额"),
        // Two lines without an amount summary: "-" for each.
        QStringLiteral(
            "项目开票|张三|2026-03-05 09:30:00|甲公司|设计费 / 施工费|专票 / 普票|预付款 / 尾款|6% / 无|"
            "- / -|一号楼 / 二号楼|1200.5"),
        // The plain keys stand in for missing summaries; one line takes the row's amount; an empty
        // type code gives "-".
        QStringLiteral("无项目开票||||咨询费|-|中期款|13%|80.00||80.00"),
        QStringLiteral("-|||||-|-|-|-||"),
    };
    // The approval column comes last, so it can simply be appended to each expected line. A code
    // without a label, such as on_hold, is written as it came, and a missing one gives "-".
    if (withApproval) {
        expected[1] += QStringLiteral("|审批状态");
        expected[2] += QStringLiteral("|审批中");
        expected[3] += QStringLiteral("|on_hold");
        expected[4] += QStringLiteral("|-");
    }
    QCOMPARE(lines, expected);
}

void TestInvoiceApplyExport::withoutApprovalDropsItsFilterAndSort()
{
    auto fake = FakeListRequests::create();
    fake->queuedGets[exportListPath] = generatedPages(1, 10, exportPageOf);
    DesktopInvoiceApplyListQuery query;
    // Both the filter and the sort refer to the approval status, which this export is told to
    // leave out.
    query.approveStatus = QStringLiteral("approved");
    query.orderByColumn = QStringLiteral("approveStatus");
    query.isAsc = QStringLiteral("ascending");
    query.invoiceTitle = QStringLiteral("甲&公司=1");
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    const auto bytes = awaitOutcome(exporter.build(query, {}, {}, false));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(fake->gets.size(), 1);
    const QueryParameters &sent = fake->gets[0].query;
    QCOMPARE(valueOf(sent, "approveStatus"), QStringLiteral("<absent>"));
    // The direction is replaced along with the column: the ascending order asked for does not
    // carry over to createTime.
    QCOMPARE(valueOf(sent, "orderByColumn"), QStringLiteral("createTime"));
    QCOMPARE(valueOf(sent, "isAsc"), QStringLiteral("descending"));
    QCOMPARE(valueOf(sent, "invoiceTitle"), QStringLiteral("甲&公司=1"));

    // Another sort stays without approvals.
    fake->gets.clear();
    // The second export gets its own queued page, and the recorded requests were cleared so that
    // index 0 means its first request.
    fake->queuedGets[exportListPath] = generatedPages(1, 10, exportPageOf);
    query.orderByColumn = QStringLiteral("invoiceAmount");
    const auto sorted = awaitOutcome(exporter.build(query, {}, {}, false));
    QVERIFY2(sorted.value && *sorted.value, qPrintable(failureMessage(sorted.error)));
    QCOMPARE(valueOf(fake->gets[0].query, "orderByColumn"), QStringLiteral("invoiceAmount"));
    QCOMPARE(valueOf(fake->gets[0].query, "isAsc"), QStringLiteral("ascending"));
    QCOMPARE(valueOf(fake->gets[0].query, "approveStatus"), QStringLiteral("<absent>"));
}

void TestInvoiceApplyExport::readsEveryPageAtTheQueryPageSize()
{
    auto fake = FakeListRequests::create();
    fake->queuedGets[exportListPath] = generatedPages(5, 2, exportPageOf);
    DesktopInvoiceApplyListQuery query;
    // The page the user is looking at must not matter. The export starts from page 1 although the
    // query says 4.
    query.pageNum = 4;
    query.pageSize = 2;
    query.invoiceIssuerId = QStringLiteral("11");
    query.approveStatus = QStringLiteral("approving");
    query.beginTime = QStringLiteral("2026-01-01 00:00:00");
    QList<std::pair<qint64, qint64>> progress;
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    const auto bytes = awaitOutcome(exporter.build(
        query, {},
        [&progress](qint64 read, qint64 total) {
            progress.append({read, total});
        },
        true));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(fake->gets.size(), 3);
    // Five rows at two per page take three requests, holding 2, 2 and 1 rows. Each must equal the
    // original query with only the page number changed, so filters cannot get lost on later pages.
    for (int page = 1; page <= 3; ++page) {
        QCOMPARE(fake->gets[page - 1].path, exportListPath);
        QCOMPARE(fake->gets[page - 1].query, query.withPage(page).toQueryParameters());
    }
    QCOMPARE(valueOf(fake->gets[0].query, "approveStatus"), QStringLiteral("approving"));
    QCOMPARE(progress, (QList<std::pair<qint64, qint64>>{{2, 5}, {4, 5}, {5, 5}}));
}

void TestInvoiceApplyExport::emptyListWritesTheHeaderOnly()
{
    auto fake = FakeListRequests::create();
    // The second page is there only to be left alone: a total of 0 ends the reading after one
    // request.
    fake->queuedGets[exportListPath] = {exportPageOf({}, 0), exportPageOf({"1"}, 1)};
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    const auto bytes = awaitOutcome(exporter.build(DesktopInvoiceApplyListQuery{}, {}, {}, true));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(fake->gets.size(), 1);
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The title line and the header line, with no rows below.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[1].count(QLatin1Char('|')), 11);
}

void TestInvoiceApplyExport::refusals_data()
{
    QTest::addColumn<QList<Json>>("pages");
    QTest::addColumn<QString>("failure");
    // These cases assume the page size of 2 set in refusals(). Here two of three rows are read
    // when the second page reports a total of 4.
    QTest::newRow("total grows") << QList<Json>{exportPageOf({"1", "2"}, 3), exportPageOf({"3"}, 4)}
                                 << "state: 导出期间数据已变化，请重新导出";
    // The second page brings the count to the expected 3, so counting alone would accept it. Only
    // the repeated id 2 gives it away.
    QTest::newRow("id on two pages") << QList<Json>{exportPageOf({"1", "2"}, 3), exportPageOf({"2"}, 3)}
                                     << "state: 导出数据存在重复或缺少身份，请刷新后重试";
    // Two of three rows have arrived when a page without rows comes back. It has to end in an
    // error, not in a short workbook or endless reading.
    QTest::newRow("empty page before the total")
        << QList<Json>{exportPageOf({"1", "2"}, 3), exportPageOf({}, 3)} << "state: 导出数据不完整，请重试";
    QTest::newRow("more rows than the total")
        << QList<Json>{exportPageOf({"1", "2", "3"}, 2)} << "state: 导出数据不完整，请重试";
    // The service's own message is passed on with the surrounding spaces removed.
    QTest::newRow("service refusal") << QList<Json>{exportPageOf({"1", "2"}, 3),
                                                    Json{{"code", 500}, {"msg", " 系统繁忙 "}}}
                                     << "api: 系统繁忙";
}

void TestInvoiceApplyExport::refusals()
{
    QFETCH(QList<Json>, pages);
    QFETCH(QString, failure);
    auto fake = FakeListRequests::create();
    fake->queuedGets[exportListPath] = pages;
    DesktopInvoiceApplyListQuery query;
    query.pageSize = 2;
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    const auto outcome = awaitOutcome(exporter.build(query, {}, {}, true));
    // A refusal finishes with an error and no value at all, unlike a cancel, which finishes with
    // an empty value.
    QVERIFY(outcome.done);
    QVERIFY(!outcome.value);
    QCOMPARE(failureOf(outcome.error), failure);
}

void TestInvoiceApplyExport::cancelWhileAPageLoadsEndsWithoutResult()
{
    // Nothing is queued, so each request stays open until the test answers it. That allows the
    // cancel to fall between a request and its reply.
    auto fake = FakeListRequests::create();
    DesktopInvoiceApplyListQuery query;
    query.pageSize = 2;
    bool cancelled = false;
    const DesktopInvoiceApplyExport exporter(repositoryOver(fake));
    auto build = exporter.build(
        query, [&cancelled] { return cancelled; }, {}, true);
    const QList<Json> pages = generatedPages(7, 2, exportPageOf);
    for (int page = 0; page < 2; ++page) {
        // Pages are requested one at a time: the next request appears only after the previous
        // reply has been set.
        QCOMPARE(fake->gets.size(), page + 1);
        fake->gets[page].reply.setValue(pages[page]);
    }
    QCOMPARE(fake->gets.size(), 3);
    // The third of four pages is already on its way. Its reply is still delivered, but the export
    // then stops and the fourth page is never requested.
    cancelled = true;
    fake->gets[2].reply.setValue(pages[2]);
    const auto outcome = awaitOutcome(std::move(build));
    QVERIFY(outcome.done && !outcome.error);
    // The outer value is present and the inner one is empty, which is how the builder reports a
    // cancel without an error.
    QVERIFY(outcome.value && !*outcome.value);
    QCOMPARE(fake->gets.size(), 3);
}

void TestInvoiceApplyExport::savesUnderTheListName()
{
    auto fake = FakeListRequests::create();
    fake->queuedGets[exportListPath] = generatedPages(3, 10, exportPageOf);
    DesktopListExportRun run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
    QList<DesktopSaveDialogRequest> dialogs;
    // The first callable says whether approvals are shown, the second whether the user may export.
    // Both stay true here, so nothing interrupts the run.
    const auto outcome = awaitOutcome(runDesktopInvoiceApplyExport(
        DesktopInvoiceApplyExport(repositoryOver(fake)), DesktopInvoiceApplyListQuery{}, [] { return true; },
        &run, [] { return true; }, chooserTo(path, &dialogs)));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*outcome.value, DesktopListExportOutcome::saved);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("保存发票申请"));
    QVERIFY(QRegularExpression(QStringLiteral("^发票申请_[0-9]+\\.xlsx$"))
                .match(dialogs[0].proposedName)
                .hasMatch());
    QVERIFY(QFile::exists(path));
    QVERIFY(!run.isRunning());
    // The file is read back from the chosen path. An empty result only leaves out the content
    // checks, since the saving itself has been verified above.
    const QStringList lines = workbookReadBack(path);
    if (!lines.isEmpty()) {
        QCOMPARE(lines[0], QStringLiteral("发票申请"));
        // Title line, header line and three applications.
        QCOMPARE(lines.size(), 5);
    }
}

void TestInvoiceApplyExport::cancelKeepsTheProgressText()
{
    auto fake = FakeListRequests::create();
    DesktopListExportRun run;
    QStringList texts;
    // Collects each new progress text once in a row, so that the end of the test can look at
    // everything shown, not just the last state.
    connect(&run, &ChangeNotifier::changed, this, [&run, &texts] {
        if (texts.isEmpty() || texts.last() != run.progressText()) {
            texts.append(run.progressText());
        }
    });
    DesktopInvoiceApplyListQuery query;
    query.pageSize = 2;
    QTemporaryDir dir;
    auto task = runDesktopInvoiceApplyExport(
        DesktopInvoiceApplyExport(repositoryOver(fake)), query, [] { return true; }, &run,
        [] { return true; }, chooserTo(dir.filePath(QStringLiteral("never.xlsx"))));
    // The run shows its starting text as soon as it is launched, before any page has been
    // answered.
    QCOMPARE(run.progressText(), QStringLiteral("正在导出"));
    fake->gets[0].reply.setValue(generatedPages(5, 2, exportPageOf)[0]);
    QCOMPARE(run.progressText(), QStringLiteral("已读取 2 / 5 条"));
    run.requestCancel();
    QVERIFY(run.isCancelRequested());
    // No cancelling state of its own: the progress stays until the export ends.
    QCOMPARE(run.progressText(), QStringLiteral("已读取 2 / 5 条"));
    // The second page was requested before the cancel, so the task can end only once that reply
    // arrives.
    fake->gets[1].reply.setValue(generatedPages(5, 2, exportPageOf)[1]);
    const auto outcome = awaitOutcome(std::move(task));
    // A cancelled run ends with the value stopped and no error. The third page is not requested
    // and no file is written.
    QCOMPARE(outcome.value, std::optional(DesktopListExportOutcome::stopped));
    QVERIFY(!outcome.error);
    QCOMPARE(fake->gets.size(), 2);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.xlsx"))));
    QVERIFY(!run.isRunning());
    QVERIFY(!texts.contains(QStringLiteral("正在取消")));
}

void TestInvoiceApplyExport::stopsSilently_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("export right lost") << "right";
    QTest::newRow("approvals hidden") << "hidden";
    QTest::newRow("approvals shown") << "shown";
    QTest::newRow("page gone") << "gone";
}

// Changes one condition while the first page is still loading and expects the run to end as
// stopped, with no error, no further request and no file.
void TestInvoiceApplyExport::stopsSilently()
{
    QFETCH(QString, change);
    auto fake = FakeListRequests::create();
    // Allocated on the heap so that the "gone" case can destroy it in the middle of the export.
    auto *run = new DesktopListExportRun;
    bool mayExport = true;
    // Approvals start hidden only in the "shown" case, so the flip below covers both directions.
    // The callables capture these flags by reference and see the change at once.
    bool approvals = change != QLatin1String("shown");
    DesktopInvoiceApplyListQuery query;
    query.pageSize = 2;
    QTemporaryDir dir;
    auto task = runDesktopInvoiceApplyExport(
        DesktopInvoiceApplyExport(repositoryOver(fake)), query, [&approvals] { return approvals; }, run,
        [&mayExport] { return mayExport; }, chooserTo(dir.filePath(QStringLiteral("never.xlsx"))));
    QCOMPARE(fake->gets.size(), 1);
    if (change == QLatin1String("right")) {
        mayExport = false;
    } else if (change == QLatin1String("gone")) {
        // The task still holds the pointer it was given and must cope with the run having been
        // destroyed. Clearing the local pointer keeps the end of the test from deleting it twice.
        delete run;
        run = nullptr;
    } else {
        approvals = !approvals;
    }
    fake->gets[0].reply.setValue(generatedPages(5, 2, exportPageOf)[0]);
    const auto outcome = awaitOutcome(std::move(task));
    QCOMPARE(outcome.value, std::optional(DesktopListExportOutcome::stopped));
    QVERIFY(!outcome.error);
    // One page of three was read: the change takes effect when the pending reply arrives, before
    // another request goes out.
    QCOMPARE(fake->gets.size(), 1);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("never.xlsx"))));
    if (run) {
        QVERIFY(!run->isRunning());
        delete run;
    }
}

// The test class with Q_OBJECT is declared in this source file, so the moc output has to be
// included here, after the class, for its meta-object code to be compiled.
APP_TEST_MAIN(TestInvoiceApplyExport)
#include "test_invoice_apply_export.moc"
