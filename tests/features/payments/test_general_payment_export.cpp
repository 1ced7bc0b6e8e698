/*
 * Checks the export of general payments to a workbook against a local HTTP service that serves
 * seeded payments and fee type labels. GeneralExportWorld holds the service, the signed-in client
 * and the repositories made on it. DesktopGeneralPaymentExport reads the list page by page through
 * a repository and builds the workbook bytes, which workbookReadBack turns into text lines to
 * compare. PageExport adds the label loading, run state, cancelling and save dialog around an
 * export. Some tests change the seeded data or cancel while pages are being read, so a world has
 * to outlive the repositories and tasks made from it.
 */
#include "core/errors.h"
#include "core/export/desktop_list_export_run.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/desktop_general_payment_export.h"
#include "features/payments/desktop_general_payment_list_controller.h"

#include "service/general_payment_routes.h"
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

const std::string listRoute = "/erp/admin/payment/list";
const std::string feeTypeRoute = "/system/dict/data/type/erp_admin_fee_type";

// One list row as the service sends it. The supplier name is empty and the payee filled, and tests
// overwrite single fields to reach other cases.
OrderedJson payment(int id, const char *feeType = "office")
{
    return {{"paymentId", std::to_string(id)},    {"feeType", feeType},     {"paymentAmount", "320.00"},
            {"paymentMethod", "bank_transfer"},   {"supplierName", ""},     {"payeeName", "杭州立方办公"},
            {"invoiceStatus", "issued"},          {"createByName", "王芳"}, {"approveStatus", "approving"},
            {"createTime", "2026-03-09 10:00:00"}};
}

// Ids run from 1 to count without gaps or repeats, so a repeated id in an export comes from the
// paging. With pages of 10, 25 rows give pages of 10, 10 and 5.
std::vector<OrderedJson> payments(int count)
{
    std::vector<OrderedJson> rows;
    for (int id = 1; id <= count; ++id) {
        rows.push_back(payment(id));
    }
    return rows;
}

// Labels the office code and no other, which leaves the remaining codes to the export's own
// fallbacks.
DesktopGeneralPaymentFeeTypeLabels officeLabel()
{
    return DesktopGeneralPaymentFeeTypeLabels{{{QStringLiteral("office"), QStringLiteral("办公用品")}}};
}

DesktopGeneralPaymentListQuery pagedQuery(int pageSize)
{
    DesktopGeneralPaymentListQuery query;
    query.pageSize = pageSize;
    return query;
}

struct GeneralExportWorld
{
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<GeneralPaymentRoutesState> routes;
    // The av repository asks for this flag through a callback, so a test can withdraw the right
    // after the world is set up.
    bool readable = true;

    explicit GeneralExportWorld(std::vector<OrderedJson> rows,
                                ManagementBusinessDomain domain = ManagementBusinessDomain::factory)
    {
        GeneralPaymentRoutesSeed seed;
        // The rows are copied for the factory list before they are moved into the av list; the
        // other order would leave the factory list without them. With equal rows in both, the
        // request counts tell which list was read.
        seed.payments = rows;
        seed.avPayments = std::move(rows);
        seed.dictionaries["erp_admin_fee_type"] = {{{"dictValue", "office"}, {"dictLabel", "办公用品"}},
                                                   {{"dictValue", "travel"}, {"dictLabel", "差旅费"}}};
        routes = installGeneralPaymentRoutes(fixture.service, std::move(seed));
        fixture.signIn(QStringLiteral("access-1"), domain);
    }

    std::shared_ptr<DesktopGeneralPaymentListRepository> factoryRepository()
    {
        return std::make_shared<DesktopGeneralPaymentListRepository>(
            DesktopGeneralPaymentListApi(ApiOperations::of(*fixture.client)), fixture.client.get());
    }

    std::shared_ptr<DesktopGeneralPaymentListRepository> avRepository()
    {
        // The callback holds this world's address and looks the flag up when called, so the world
        // must stay in place as long as the repository is used.
        return std::make_shared<AvAdminPaymentRepository>(AvAdminPaymentApi(
            [this] { return readable; }, *fixture.scope(), *fixture.registry, {}, fixture.client.get()));
    }

    // Counts requests that reached the service, including those answered with a fault, since a
    // failed read followed by a retry counts as two.
    std::size_t reads(const std::string &route = listRoute) const
    {
        return fixture.service.requests("GET", route).size();
    }
};

// The page's side of an export: the list controller over the repository, its run and save dialog.
struct PageExport
{
    // Members are initialised in the order they are declared. The controller comes first and
    // copies the pointer, then the exporter takes it by move; declaring the exporter first would
    // hand the controller an empty pointer.
    explicit PageExport(std::shared_ptr<DesktopGeneralPaymentListRepository> repository)
        : controller(repository, [] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); })
        , exporter(std::move(repository))
    {
        path = dir.filePath(QStringLiteral("saved.xlsx"));
        // Each request is recorded before it is answered, so an empty dialogs list proves that the
        // export never got as far as asking for a place to save.
        chooser = [this](DesktopSaveDialogRequest request) {
            dialogs.append(request);
            return chosenPath(path);
        };
    }

    // The task works on this object's controller and run by address, so the page must live until
    // the task has ended. Without an argument the right to export is held throughout.
    QCoro::Task<DesktopListExportOutcome> start(std::function<bool()> mayExport = [] { return true; })
    {
        return runDesktopGeneralPaymentExport(&controller, exporter, &run, std::move(mayExport), chooser);
    }

    DesktopGeneralPaymentListController controller;
    DesktopGeneralPaymentExport exporter;
    DesktopListExportRun run;
    QTemporaryDir dir;
    QString path;
    QList<DesktopSaveDialogRequest> dialogs;
    DesktopSaveLocationChooser chooser;
};

} // namespace

class TestGeneralPaymentExport final : public QObject
{
    Q_OBJECT

private slots:
    void writesLabelsInTheExportOrder();
    void readsEveryPageInTurn();
    void emptyListWritesTheHeaderOnly();
    void refusals_data();
    void refusals();
    void failedLabelsRefuseBeforeAnyPageUntilRetried();
    void cancelWhileReadingSavesNothing();
    void avExportStopsWhenTheRightGoes();
};

void TestGeneralPaymentExport::writesLabelsInTheExportOrder()
{
    // Payment 3 carries codes and an amount outside the usual ones: an unlisted fee type and
    // method, an empty invoice status and a numeric amount.
    OrderedJson unknown = payment(3, "parking");
    unknown["paymentMethod"] = "peer_company";
    unknown["invoiceStatus"] = "";
    unknown["approveStatus"] = "back";
    unknown["paymentAmount"] = 1200.5;
    GeneralExportWorld world({payment(1), payment(2, "rent"), unknown, payment(4, " ")});
    const auto bytes = awaitOutcome(DesktopGeneralPaymentExport(world.factoryRepository())
                                        .labelledBy(officeLabel())
                                        .build(pagedQuery(10), {}, {}));
    // The value is checked on two levels because the build result can itself be empty; the read
    // back below dereferences both.
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // An empty read back is taken as a machine without the Python reader. The build has been
    // checked by then, and the cell checks are skipped.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name, the header row and four payments make six lines.
    QCOMPARE(lines.size(), 6);
    // The only worksheet.
    QCOMPARE(lines[0], QStringLiteral("综合付款"));
    QCOMPARE(lines[1], QStringLiteral("费用类型|付款金额|付款方式|收款人|发票情况|申请人|审批状态|提交时间"));
    // The given label, the built-in one, the code itself and "-".
    QCOMPARE(lines[2],
             QStringLiteral("办公用品|320.00|电汇|杭州立方办公|已开|王芳|审批中|2026-03-09 10:00:00"));
    QCOMPARE(lines[3].section(QLatin1Char('|'), 0, 0), QStringLiteral("租赁"));
    // Unlisted codes appear as they are, the empty invoice status becomes "-", and the number
    // 1200.5 is not padded to two decimals.
    QCOMPARE(lines[4],
             QStringLiteral("parking|1200.5|peer_company|杭州立方办公|-|王芳|已退回|2026-03-09 10:00:00"));
    // A fee type of blanks counts as no fee type.
    QCOMPARE(lines[5].section(QLatin1Char('|'), 0, 0), QStringLiteral("-"));
}

void TestGeneralPaymentExport::readsEveryPageInTurn()
{
    GeneralExportWorld world(payments(25));
    DesktopGeneralPaymentListQuery query = pagedQuery(10);
    // The page the user is looking at must not matter: the export starts at page 1 even though the
    // query says 3.
    query.pageNum = 3;
    // The blanks around the payee name are there to be trimmed; the service must receive the bare
    // name.
    query.payeeName = QStringLiteral(" 杭州 ");
    query.feeType = QStringLiteral("office");
    Progress progress;
    std::vector<std::size_t> readsAtProgress;
    const auto onProgress = [&](qint64 read, qint64 total) {
        progress.append({read, total});
        // Taking the request count inside the progress callback shows how many pages had been
        // asked for when each one was reported.
        readsAtProgress.push_back(world.reads());
    };
    const auto bytes = awaitOutcome(DesktopGeneralPaymentExport(world.factoryRepository())
                                        .labelledBy(officeLabel())
                                        .build(query, {}, onProgress));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));

    // Progress is cumulative, so the last page of 5 rows moves it from 20 to 25.
    QCOMPARE(progress, (Progress{{10, 25}, {20, 25}, {25, 25}}));
    // Each page is asked for only once the one before was read.
    QCOMPARE(readsAtProgress, (std::vector<std::size_t>{1, 2, 3}));
    const std::vector<ServiceRequest> reads = world.fixture.service.requests("GET", listRoute);
    for (int page = 1; page <= 3; ++page) {
        const ServiceRequest &read = reads[std::size_t(page - 1)];
        QCOMPARE(read.queryValue("pageNum"), std::optional(std::to_string(page)));
        QCOMPARE(read.queryValue("pageSize"), std::optional(std::string("10")));
        QCOMPARE(read.queryValue("payeeName"), std::optional(std::string("杭州")));
        QCOMPARE(read.queryValue("feeType"), std::optional(std::string("office")));
    }

    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name, the header row and 25 payments.
    QCOMPARE(lines.size(), 27);
}

void TestGeneralPaymentExport::emptyListWritesTheHeaderOnly()
{
    GeneralExportWorld world({});
    Progress progress;
    // No labels are given here, and build still succeeds, as there is no row to label.
    const auto bytes = awaitOutcome(DesktopGeneralPaymentExport(world.factoryRepository())
                                        .build(pagedQuery(10), {}, [&progress](qint64 read, qint64 total) {
                                            progress.append({read, total});
                                        }));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(world.reads(), std::size_t(1));
    // An empty list still reports its single page, with zero read of zero.
    QCOMPARE(progress, (Progress{{0, 0}}));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // The sheet name and the header row remain.
    QCOMPARE(lines.size(), 2);
}

void TestGeneralPaymentExport::refusals_data()
{
    QTest::addColumn<QString>("change");
    // The change is made once this many pages were read, so it first shows on the page after.
    QTest::addColumn<int>("changeAfterPage");
    QTest::addColumn<QString>("message");
    // Removing the last of 25 payments lowers the total to 24 on page 2, which no longer agrees
    // with page 1.
    QTest::newRow("a payment deleted between pages") << "delete" << 1 << "导出期间数据已变化，请重新导出";
    // Payment 25 moves to the front and pushes the others down by one. Page 2 then starts with
    // payment 10, which page 1 already ended with, while the total stays 25.
    QTest::newRow("the same payment on two pages")
        << "move" << 1 << "导出数据存在重复或缺少身份，请刷新后重试";
    // After 20 rows the third page is empty but still claims a total of 25, so neither the total
    // nor a repeated id gives the gap away.
    QTest::newRow("an empty page while rows are missing") << "empty" << 2 << "导出数据不完整，请重试";
}

void TestGeneralPaymentExport::refusals()
{
    QFETCH(QString, change);
    QFETCH(int, changeAfterPage);
    QFETCH(QString, message);
    GeneralExportWorld world(payments(25));
    int pagesRead = 0;
    const auto onProgress = [&](qint64, qint64) {
        // The counter equals changeAfterPage once, so later pages do not repeat the change.
        if (++pagesRead != changeAfterPage) {
            return;
        }
        world.routes->change([&change](GeneralPaymentRoutesSeed &seed) {
            if (change == QLatin1String("delete")) {
                seed.payments.pop_back();
            } else if (change == QLatin1String("move")) {
                std::rotate(seed.payments.begin(), seed.payments.end() - 1, seed.payments.end());
            } else {
                seed.replies["GET " + listRoute] = {
                    {"code", 200}, {"rows", OrderedJson::array()}, {"total", 25}};
            }
        });
    };
    const auto outcome = awaitOutcome(
        DesktopGeneralPaymentExport(world.factoryRepository()).build(pagedQuery(10), {}, onProgress));
    QVERIFY(outcome.done);
    QVERIFY(!outcome.value);
    QCOMPARE(failureMessage(outcome.error), message);
    // The type is checked as well as the text, since a failure from the service could carry a
    // message too.
    try {
        std::rethrow_exception(outcome.error);
    } catch (const StateError &) {
    } catch (...) {
        QFAIL("not a state error");
    }
    // The page that shows the change is the last one read: two reads for a change after page 1,
    // three for one after page 2.
    QCOMPARE(world.reads(), std::size_t(changeAfterPage + 1));
}

void TestGeneralPaymentExport::failedLabelsRefuseBeforeAnyPageUntilRetried()
{
    GeneralExportWorld world(payments(3));
    // The fault is used up by the first label read, so the second export below gets the real
    // labels.
    world.fixture.service.fault("GET", feeTypeRoute, Fault::envelopeCode(500, "字典服务不可用"));
    PageExport page(world.factoryRepository());
    const auto refused = awaitOutcome(page.start());
    QVERIFY(refused.done && refused.error);
    QCOMPARE(failureMessage(refused.error), QStringLiteral("费用类型加载失败，请重试后导出"));
    // Labels come before the list, so a failed label read costs no page request and opens no
    // dialog.
    QCOMPARE(world.reads(), std::size_t(0));
    QVERIFY(page.dialogs.isEmpty());
    // A refused export must release its run, or the retry could not start.
    QVERIFY(!page.run.isRunning());

    // The next export loads the labels that never loaded, then the list.
    const auto saved = awaitOutcome(page.start());
    QVERIFY2(saved.value, qPrintable(failureMessage(saved.error)));
    QCOMPARE(*saved.value, DesktopListExportOutcome::saved);
    // One failed read and one that succeeded.
    QCOMPARE(world.reads(feeTypeRoute), std::size_t(2));
    QCOMPARE(world.reads(), std::size_t(1));
    QCOMPARE(page.dialogs.size(), 1);
    QCOMPARE(page.dialogs[0].title, QStringLiteral("保存综合付款"));
    QVERIFY(QRegularExpression(QStringLiteral("^综合付款_[0-9]+\\.xlsx$"))
                .match(page.dialogs[0].proposedName)
                .hasMatch());
    QVERIFY(!page.run.isRunning());
    // The bytes are read from the path the dialog returned, so this covers the writing of the file
    // as well as the build.
    QFile file(page.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = workbookReadBack(file.readAll(), page.dir);
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    // This label comes from the service's dictionary; no labels were handed to the export here.
    QCOMPARE(lines[2].section(QLatin1Char('|'), 0, 0), QStringLiteral("办公用品"));
}

void TestGeneralPaymentExport::cancelWhileReadingSavesNothing()
{
    GeneralExportWorld world(payments(25));
    // Faults on one route are used up in the order they were added. The first page comes quickly,
    // and the second is held long enough to cancel while it is awaited.
    world.fixture.service.fault("GET", listRoute, Fault::delay(10));
    world.fixture.service.fault("GET", listRoute, Fault::delay(1000));
    PageExport page(world.factoryRepository());
    auto exporting = page.start();
    // Two requests at the service mean that page 1 was handled and page 2 is still on its way.
    QVERIFY(waitUntil([&world] { return world.reads() == 2; }));
    QCOMPARE(page.run.progressText(), QStringLiteral("已读取 10 / 25 条"));
    page.run.requestCancel();
    const auto outcome = awaitOutcome(std::move(exporting));
    QVERIFY2(outcome.value, qPrintable(failureMessage(outcome.error)));
    // Cancelling is an ordinary outcome and not an error, so the task ends with a value.
    QCOMPARE(*outcome.value, DesktopListExportOutcome::stopped);
    QVERIFY(page.dialogs.isEmpty());
    QCOMPARE(world.reads(), std::size_t(2));
    QVERIFY(!page.run.isRunning());
}

void TestGeneralPaymentExport::avExportStopsWhenTheRightGoes()
{
    OrderedJson returned = payment(1, "travel");
    returned["approveStatus"] = "rejected";
    // Both lists hold the same rows, so the two counts below prove that the av route was read and
    // the factory one left alone.
    GeneralExportWorld world({returned, payment(2)}, ManagementBusinessDomain::av);
    const auto bytes = awaitOutcome(DesktopGeneralPaymentExport(world.avRepository())
                                        .labelledBy(officeLabel())
                                        .build(pagedQuery(10), {}, {}));
    QVERIFY2(bytes.value && *bytes.value, qPrintable(failureMessage(bytes.error)));
    QCOMPARE(world.reads("/av/admin/payment/list"), std::size_t(1));
    QCOMPARE(world.reads(), std::size_t(0));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(**bytes.value, dir);
    // There is no skip here, because the refusal further down must be checked even without the
    // Python reader.
    if (!lines.isEmpty()) {
        // The av table hides the approval status; the sheet does not.
        QCOMPARE(lines[1].split(QLatin1Char('|')).at(6), QStringLiteral("审批状态"));
        QCOMPARE(lines[2].split(QLatin1Char('|')).at(6), QStringLiteral("已驳回"));
        // The service's dictionary has a label for travel, but the export was given its labels and
        // shows the bare code for what they lack.
        QCOMPARE(lines[2].split(QLatin1Char('|')).at(0), QStringLiteral("travel"));
    }

    // The new repository looks at the same flag, so the refusal comes from the right being gone
    // and not from the data.
    world.readable = false;
    const auto refused = awaitOutcome(DesktopGeneralPaymentExport(world.avRepository())
                                          .labelledBy(officeLabel())
                                          .build(pagedQuery(10), {}, {}));
    QVERIFY(refused.error);
    QCOMPARE(failureMessage(refused.error), QStringLiteral("当前无读取权限"));
}

// The test class is declared in a source file, so its moc output has to be included here, after
// the class.
APP_TEST_MAIN(TestGeneralPaymentExport)
#include "test_general_payment_export.moc"
