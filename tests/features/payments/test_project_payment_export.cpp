/*
 * Exports the project payment list from a local HTTP service and checks the requests, the
 * progress, the workbook and the outcome. An export reads the list page by page from page 1,
 * reports progress after each page and turns the rows into workbook bytes; run adds the permission
 * check, cancelling and the save dialog around that. Tests steer the service through the shared
 * route state or through delays, sometimes from inside the progress callback, which is the point
 * between two pages. Workbook contents are compared only where the Python reader is available, so
 * request and progress checks come first.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_project_payment_export.h"

#include "service/project_payment_routes.h"
#include "service/service_reply.h"
#include "support/api_fixture.h"
#include "support/chosen_save_path.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

using OrderedJson = nlohmann::ordered_json;
using Progress = QList<std::pair<qint64, qint64>>;

// Used to filter recorded requests, to attach delays and, after "GET ", as the key of a
// replacement reply, so all of these must agree on this one path.
const std::string listRoute = "/erp/project/payment/list";

// Only the id differs between payments. The ids must be distinct, because an export that meets the
// same id twice is refused.
OrderedJson payment(int id)
{
    return {{"paymentId", std::to_string(id)},
            {"projectNameSnapshot", "滨江改造"},
            {"projectManagerNameSnapshot", "李工"},
            {"payeeName", "张三"},
            {"submitDate", "2026-03-01 09:00:00"},
            {"paymentAmount", "100.00"},
            {"paymentMethod", "cash"},
            {"paymentStage", "advance"},
            {"invoiceStatus", "unissued"},
            {"createByName", "管理员"},
            {"approveStatus", "approving"}};
}

// Ids run from 1 to count in list order, so with pages of 10 a count of 25 gives pages of 10, 10
// and 5.
std::vector<OrderedJson> payments(int count)
{
    std::vector<OrderedJson> rows;
    for (int id = 1; id <= count; ++id) {
        rows.push_back(payment(id));
    }
    return rows;
}

DesktopProjectPaymentListQuery pagedQuery(int pageSize)
{
    DesktopProjectPaymentListQuery query;
    query.pageSize = pageSize;
    return query;
}

// Serves both kinds of payment list from the same rows; the business domain chosen at sign-in
// defaults to factory.
struct ProjectExportWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<ProjectPaymentRoutesState> routes;
    // Consulted by the repository that avExport builds; factoryExport does not use it.
    bool readable = true;

    explicit ProjectExportWorld(std::vector<OrderedJson> rows,
                                ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        ProjectPaymentRoutesSeed seed;
        // Copy first, move second: in the other order the factory list would be copied from a
        // moved-from vector.
        seed.payments = rows;
        seed.avPayments = std::move(rows);
        routes = installProjectPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    DesktopProjectPaymentExport factoryExport()
    {
        return DesktopProjectPaymentExport(std::make_shared<DesktopProjectPaymentListRepository>(
            DesktopProjectPaymentListApi(ApiOperations::of(*fixture.client))));
    }

    // The lambda captures this and reads the flag when it is called, so a test can withdraw the
    // right later. The world must therefore outlive the export and stay where it is.
    DesktopProjectPaymentExport avExport()
    {
        return DesktopProjectPaymentExport(
            std::make_shared<AvProjectPaymentListRepository>(AvProjectPaymentApi(
                [this] { return readable; }, *fixture.scope(), *fixture.registry, {}, fixture.client.get())));
    }

    // Returns only GET requests to the given route, so traffic such as other routes' calls does
    // not disturb the counts.
    std::vector<ServiceRequest> listReads(const std::string &route = listRoute) const
    {
        return fixture.service.requests("GET", route);
    }
};

} // namespace

class TestProjectPaymentExport final : public QObject
{
    Q_OBJECT

private slots:
    void writesLabelsInTheExportOrder();
    void readsEveryPageInTurn();
    void emptyListWritesTheTitleRowOnly();
    void refusals_data();
    void refusals();
    void cancelDuringTheSecondRequestSavesNothing();
    void savesUnderTheListName();
    void avListExportsTheApprovalStatus();
};

void TestProjectPaymentExport::writesLabelsInTheExportOrder()
{
    // Mixes one code without a label, one blank code and one known code in a single row, so each
    // column is seen to be translated on its own.
    OrderedJson unknown = payment(2);
    unknown["paymentMethod"] = "peer_company";
    unknown["paymentStage"] = " ";
    unknown["invoiceStatus"] = "not_required";
    unknown["approveStatus"] = "on_hold";
    // A number here, while the other payments send the text "100.00"; the sheet must show 1200.5
    // and not 1200.50.
    unknown["paymentAmount"] = 1200.5;
    OrderedJson last = payment(3);
    last["paymentMethod"] = "credit";
    last["paymentStage"] = "final";
    last["invoiceStatus"] = "issued";
    last["approveStatus"] = "approved";
    ProjectExportWorld world({payment(1), unknown, last});
    const auto bytes = awaitOutcome(world.factoryExport().build(DesktopProjectPaymentListQuery{}, {}, {}));
    // The outcome's value can itself be empty, so both levels are checked before the double
    // dereference below.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // Reading the sheet back needs a Python package. Without it the test is skipped, though the
    // build above has already been verified.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name, the title row and three payments.
    QCOMPARE(lines.size(), 5);
    // The only worksheet.
    QCOMPARE(lines[0], QStringLiteral("项目付款"));
    // Fixes the order of the ten columns; the rows below must follow it cell by cell.
    QCOMPARE(lines[1], QStringLiteral("项目名称|项目负责人|收款人|付款提交日期|付款金额|付款方式|付款类型|"
                                      "发票情况|审批状态|申请人"));
    QCOMPARE(lines[2], QStringLiteral("滨江改造|李工|张三|2026-03-01 09:00:00|100.00|现金|预付款|未开|审批中|"
                                      "管理员"));
    // An unknown code shows itself, a blank one "-"; the amount as sent.
    QCOMPARE(lines[3], QStringLiteral("滨江改造|李工|张三|2026-03-01 09:00:00|1200.5|peer_company|-|无需|"
                                      "on_hold|管理员"));
    // Covers a second set of known codes: credit, final, issued and approved each have a label of
    // their own.
    QCOMPARE(lines[4], QStringLiteral("滨江改造|李工|张三|2026-03-01 09:00:00|100.00|供应商挂账|尾款|已开|"
                                      "已通过|管理员"));
}

void TestProjectPaymentExport::readsEveryPageInTurn()
{
    ProjectExportWorld world(payments(25));
    // Any day in 2026 puts the start of the range at 2026-01-01 00:00:00, which the requests are
    // checked for below. The page size is left as it comes and must show up as 10.
    DesktopProjectPaymentListQuery query =
        DesktopProjectPaymentListQuery::currentYear(QDateTime(QDate(2026, 12, 14), QTime(10, 0)));
    // The page the user is looking at must not matter: the export still starts at page 1.
    query.pageNum = 4;
    // The padding must be gone when the name reaches the query.
    query.payeeName = QStringLiteral(" 张三 ");
    query.paymentStage = QStringLiteral("advance");
    Progress progress;
    // Each page is asked for only once the one before was read.
    std::vector<std::size_t> readsAtProgress;
    // Notes, next to the progress itself, how many list requests had reached the service at that
    // moment.
    const auto onProgress = [&](qint64 read, qint64 total) {
        progress.append({read, total});
        readsAtProgress.push_back(world.listReads().size());
    };
    const auto bytes = awaitOutcome(world.factoryExport().build(query, {}, onProgress));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    // The first number is the running count of rows read, not the page number: 10, then 20, then
    // 20 + 5 = 25.
    QCOMPARE(progress, (Progress{{10, 25}, {20, 25}, {25, 25}}));
    // Reading ahead would show up as a higher count, for instance 2 at the first progress call.
    QCOMPARE(readsAtProgress, (std::vector<std::size_t>{1, 2, 3}));
    const std::vector<ServiceRequest> reads = world.listReads();
    QCOMPARE(reads.size(), std::size_t(3));
    for (int page = 1; page <= 3; ++page) {
        // Pages count from 1, the vector from 0.
        const ServiceRequest &read = reads[std::size_t(page - 1)];
        QCOMPARE(read.queryValue("pageNum"), std::optional(std::to_string(page)));
        QCOMPARE(read.queryValue("pageSize"), std::optional(std::string("10")));
        QCOMPARE(read.queryValue("payeeName"), std::optional(std::string("张三")));
        QCOMPARE(read.queryValue("paymentStage"), std::optional(std::string("advance")));
        QCOMPARE(read.queryValue("params[beginTime]"), std::optional(std::string("2026-01-01 00:00:00")));
        QCOMPARE(read.queryValue("orderByColumn"), std::optional(std::string("submitDate")));
        QCOMPARE(read.queryValue("isAsc"), std::optional(std::string("descending")));
    }

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name, the title row and 25 payments.
    QCOMPARE(lines.size(), 27);
}

void TestProjectPaymentExport::emptyListWritesTheTitleRowOnly()
{
    ProjectExportWorld world({});
    Progress progress;
    const auto bytes = awaitOutcome(world.factoryExport().build(DesktopProjectPaymentListQuery{}, {},
                                                                [&progress](qint64 read, qint64 total) {
                                                                    progress.append({read, total});
                                                                }));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    // One request is still needed to learn that the list is empty.
    QCOMPARE(world.listReads().size(), std::size_t(1));
    // Progress is reported once even with nothing to read, as 0 of 0.
    QCOMPARE(progress, (Progress{{0, 0}}));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // Only the sheet name and the title row; an empty list is a valid export, not an error.
    QCOMPARE(lines.size(), 2);
}

// Each row changes the service's data after the given number of pages has been read and names the
// text with which the export must give up.
void TestProjectPaymentExport::refusals_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("changeAfterPage");
    QTest::addColumn<QString>("message");
    // The total goes from 25 to 26. Payment 10 also slides onto page 2 and would repeat, yet the
    // changed total is what must be reported.
    QTest::newRow("a payment added between pages") << "add" << 1 << "导出期间数据已变化，请重新导出";
    QTest::newRow("a payment moved onto an earlier page")
        << "move" << 1 << "导出数据存在重复或缺少身份，请刷新后重试";
    // The total stays 25 but only 20 rows have arrived, so the export must fail instead of saving
    // a short list.
    QTest::newRow("an empty third page of 25") << "empty" << 2 << "导出数据不完整，请重试";
}

void TestProjectPaymentExport::refusals()
{
    QFETCH(QString, change);
    QFETCH(int, changeAfterPage);
    QFETCH(QString, message);
    ProjectExportWorld world(payments(25));
    int pagesRead = 0;
    const auto onProgress = [&](qint64, qint64) {
        // The callback runs once per page, so the change happens exactly once, after the page
        // asked for and before the next request.
        if (++pagesRead != changeAfterPage) {
            return;
        }
        world.routes->change([&change](ProjectPaymentRoutesSeed &seed) {
            if (change == QLatin1String("add")) {
                seed.payments.insert(seed.payments.begin(), payment(26));
            } else if (change == QLatin1String("move")) {
                // The last payment goes first: the total stays, page 2 starts with page 1's last row.
                std::rotate(seed.payments.begin(), seed.payments.end() - 1, seed.payments.end());
            } else {
                // Replaces the reply of the list route as a whole; keeping the total at 25 leaves
                // the missing rows as the only sign of trouble.
                seed.replies["GET " + listRoute] = {
                    {"code", 200}, {"rows", OrderedJson::array()}, {"total", 25}};
            }
        });
    };
    const auto outcome = awaitOutcome(world.factoryExport().build(pagedQuery(10), {}, onProgress));
    QVERIFY(outcome.done);
    // A refused export must not hand over the rows it had already read.
    QVERIFY(!outcome.value);
    QCOMPARE(failureMessage(outcome.error), message);
    // The outcome holds an exception pointer, so its type can only be tested by throwing it again.
    // Any other type fails the test even if the text matches.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const StateError &) {
    } catch (...) {
        QFAIL("not a state error");
    }
    // Reading stops at the page that reveals the change: 2 requests for the first two rows, 3 for
    // the last.
    QCOMPARE(world.listReads().size(), std::size_t(changeAfterPage + 1));
}

void TestProjectPaymentExport::cancelDuringTheSecondRequestSavesNothing()
{
    // Three pages are needed, so that a cancel during the second still leaves one that must not be
    // requested.
    ProjectExportWorld world(payments(25));
    // The second page is slow enough to be cancelled while it is on its way.
    world.fixture.service.fault("GET", listRoute, Fault::delay(10));
    // The longer delay has to be queued second, since it is meant for page 2.
    world.fixture.service.fault("GET", listRoute, Fault::delay(1000));
    DesktopListExportRun run;
    int dialogs = 0;
    // Only counts how often it is asked; the dialog must not open after a cancel.
    const DesktopSaveLocationChooser chooser = [&dialogs](DesktopSaveDialogRequest) {
        ++dialogs;
        return chosenPath(std::nullopt);
    };
    // The task is kept and not awaited yet, so that the test can cancel while it is still running.
    auto exporting = world.factoryExport().run(
        pagedQuery(10), &run, [] { return true; }, chooser);
    // Waits until the second request has reached the service while its reply is still held back;
    // an earlier cancel would test a different moment.
    QVERIFY(waitUntil([&world] { return world.listReads().size() == 2; }));
    // Page 1 is counted, page 2 is not, because its reply has not arrived.
    QCOMPARE(run.progressText(), QStringLiteral("已读取 10 / 25 条"));
    run.requestCancel();
    // The task is moved into awaitOutcome and must not be used afterwards.
    const auto outcome = awaitOutcome(std::move(exporting));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // Cancelling is a normal outcome with a value, not an error.
    QCOMPARE(*outcome.value, DesktopListExportOutcome::stopped);
    QCOMPARE(dialogs, 0);
    // Page 3 was not requested.
    QCOMPARE(world.listReads().size(), std::size_t(2));
    QVERIFY(!run.isRunning());
}

void TestProjectPaymentExport::savesUnderTheListName()
{
    ProjectExportWorld world(payments(3));
    DesktopListExportRun run;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("saved.xlsx"));
    QList<DesktopSaveDialogRequest> dialogs;
    // The path is copied into the chooser, while the requests are collected by reference for the
    // checks below.
    const DesktopSaveLocationChooser chooser = [&dialogs, path](DesktopSaveDialogRequest request) {
        dialogs.append(request);
        return chosenPath(path);
    };
    const auto outcome = awaitOutcome(world.factoryExport().run(
        DesktopProjectPaymentListQuery{}, &run, [] { return true; }, chooser));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    QCOMPARE(*outcome.value, DesktopListExportOutcome::saved);
    QCOMPARE(dialogs.size(), 1);
    QCOMPARE(dialogs[0].title, QStringLiteral("保存项目付款"));
    // The digits vary from run to run, so only the shape of the name is compared; the anchors rule
    // out anything before or after it.
    QVERIFY(QRegularExpression(QStringLiteral("^项目付款_[0-9]+\\.xlsx$"))
                .match(dialogs[0].proposedName)
                .hasMatch());
    QVERIFY(QFile::exists(path));
    // The run is free again after saving, and the refused export below reuses it.
    QVERIFY(!run.isRunning());

    // Without the export right nothing is read.
    world.fixture.service.clearRequests();
    const auto refused = awaitOutcome(world.factoryExport().run(
        DesktopProjectPaymentListQuery{}, &run, [] { return false; }, chooser));
    // A missing right ends like a cancel, as stopped and without an error.
    QCOMPARE(refused.value, std::optional(DesktopListExportOutcome::stopped));
    QVERIFY(world.listReads().empty());
}

void TestProjectPaymentExport::avListExportsTheApprovalStatus()
{
    // The status "back" on the first payment sets it apart from the second, which keeps
    // "approving".
    OrderedJson returned = payment(1);
    returned["approveStatus"] = "back";
    ProjectExportWorld world({returned, payment(2)}, ManagementBusinessDomain::av);
    const auto bytes = awaitOutcome(world.avExport().build(DesktopProjectPaymentListQuery{}, {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(world.listReads("/av/project/payment/list").size(), std::size_t(1));
    // The factory list holds the same rows, so only the recorded routes show that the export read
    // the right one.
    QVERIFY(world.listReads().empty());
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines.size(), 4);
    // Index 8 is the ninth column of the title row; the payments below it are read at the same
    // index.
    QCOMPARE(lines[1].split(QLatin1Char('|')).at(8), QStringLiteral("审批状态"));
    QCOMPARE(lines[2].split(QLatin1Char('|')).at(8), QStringLiteral("已退回"));
    QCOMPARE(lines[3].split(QLatin1Char('|')).at(8), QStringLiteral("审批中"));

    // A read right lost while exporting stops it with the API's text.
    world.readable = false;
    const auto refused = awaitOutcome(world.avExport().build(DesktopProjectPaymentListQuery{}, {}, {}));
    QVERIFY(refused.error);
    // The text is passed through to the caller unchanged.
    QCOMPARE(failureMessage(refused.error), QStringLiteral("当前无读取权限"));
}

APP_TEST_MAIN(TestProjectPaymentExport)
#include "test_project_payment_export.moc"
