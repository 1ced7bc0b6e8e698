/*
 * Runs the reimbursement review controller without widgets against a FinancialReimbursementWorld.
 * Each test builds its own world and controller, reads a page through load() or applyQuery(), and
 * then selects, pays, deletes or exports. awaitOutcome() runs the coroutine to its end and gives
 * back its value or error, which failureOf() turns into text. The checks look at the controller's
 * rows, selection and totals, and in places at the requests and records of the service. The rows
 * start as 7201 to 7225 and are changed by the tests, so a world is not shared between them.
 */
#include "core/errors.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"

#include "features/expenses/financial_reimbursement_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"
#include "support/workbook_read_back.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>

namespace {

// The review's controller over the world's factory routes, in 2026.
std::unique_ptr<DesktopFinancialReimbursementController>
reviewController(const FinancialReimbursementWorld &world)
{
    // The clock is fixed at 2026-12-19 10:00, so nothing the controller takes from the current
    // time varies from run to run.
    return std::make_unique<DesktopFinancialReimbursementController>(
        nullptr, world.repository(), [] { return QDateTime(QDate(2026, 12, 19), QTime(10, 0)); });
}

// Ids of the loaded page only, in its order. Rows selected on other pages are not among them.
QStringList reviewRowIds(const DesktopFinancialReimbursementController &controller)
{
    QStringList ids;
    for (const DesktopFinancialReimbursementRow &row : controller.rows()) {
        ids.append(row.id);
    }
    return ids;
}

// The batch payment of the ids on the world's routes, as the page's dialog submits it.
QCoro::Task<bool> reviewPayThrough(std::shared_ptr<const DesktopFinancialBatchPaymentRepository> payments,
                                   QStringList ids, std::shared_ptr<QStringList> handed)
{
    *handed = ids;
    // The list and the shared pointers are parameters by value, so the coroutine's frame keeps
    // them alive while it is suspended here. If submit() throws, true is never returned.
    co_await payments->submit(ids);
    co_return true;
}

// Completes with false and sends nothing, which is how a payment that was not made is reported.
// The co_return is what makes it a coroutine.
QCoro::Task<bool> reviewPayNothing()
{
    co_return false;
}

} // namespace

// The review over the local service: the select-all walk across pages, the payment that moves the
// totals, the delete with its refusals and its step back a page, and the workbook.
class TestDesktopFinancialReimbursementController final : public QObject
{
    Q_OBJECT

private slots:
    void selectsEveryPayableRowAcrossPages();
    void payingEmptiesTheSelectionAndMovesTheTotals();
    void aPaymentNotMadeKeepsEverything();
    // Qt Test calls this slot first, then runs the slot of the same name without the suffix once
    // for each row it added.
    void removesOnlyAnUnpaidGeneralRow_data();
    void removesOnlyAnUnpaidGeneralRow();
    void theLastRowOfAPageGoesBackAPage();
    void exportsTheFilterAsText();
};

void TestDesktopFinancialReimbursementController::selectsEveryPayableRowAcrossPages()
{
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    QVERIFY(awaitOutcome(controller->load()).done);
    // The total counts every row of the filter, while a page holds ten.
    QCOMPARE(controller->total(), qint64(25));
    // A tick on a paid row is refused; one on a payable row counts.
    controller->toggleSelection(QStringLiteral("7204"));
    controller->toggleSelection(QStringLiteral("7201"));
    QCOMPARE(controller->selection(), QStringList{QStringLiteral("7201")});
    const auto walked = awaitOutcome(controller->selectAllEligible());
    // The value is checked to be there before the next line reads it; on a failure the error's
    // text is printed.
    QVERIFY2(walked.value, qPrintable(failureOf(walked.error)));
    QVERIFY(*walked.value);
    // 25 rows less six paid and the one bound to a payment application, in reading order.
    QCOMPARE(controller->selection().size(), 18);
    // 7201 was ticked before the walk and counts once among the 18, so the walk adds no
    // duplicates.
    QCOMPARE(controller->selection().first(), QStringLiteral("7201"));
    QVERIFY(!controller->selection().contains(QStringLiteral("7206")));
    QVERIFY(!controller->selection().contains(QStringLiteral("7208")));
    // Paging keeps the selection, a filter clears it.
    QVERIFY(awaitOutcome(controller->changePage(3, 10)).done);
    // At ten rows a page, page 3 holds the last five of 25 and begins with the 21st.
    QCOMPARE(reviewRowIds(*controller).first(), QStringLiteral("7221"));
    QCOMPARE(controller->selection().size(), 18);
    QVERIFY(awaitOutcome(controller->filterPayment(QStringLiteral("paid"))).done);
    QVERIFY(controller->selection().isEmpty());
    // Nothing of the paid ones may be paid.
    const auto none = awaitOutcome(controller->selectAllEligible());
    // With no payable row the walk ends in a state error and not in an empty success.
    QCOMPARE(failureOf(none.error), QStringLiteral("state: 当前筛选条件下没有可付款的报销明细"));
}

void TestDesktopFinancialReimbursementController::payingEmptiesTheSelectionAndMovesTheTotals()
{
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    QVERIFY(awaitOutcome(controller->load()).done);
    // The summary keeps amounts as optional text, here with one decimal. The later checks go
    // through money(), which gives two.
    QCOMPARE(controller->summary()->unpaidAmount, std::optional<QString>(QStringLiteral("4346.5")));
    controller->toggleSelection(QStringLiteral("7202"));
    QVERIFY(awaitOutcome(controller->changePage(2, 10)).done);
    controller->toggleSelection(QStringLiteral("7211"));
    // Posts through the world's own client, so the payment changes the same records that the
    // review reads again afterwards.
    auto payments = std::make_shared<const DesktopFinancialBatchPaymentRepository>(
        DesktopFinancialBatchPaymentType::reimbursement,
        DesktopFinancialBatchPaymentApi(DesktopFinancialBatchPaymentType::reimbursement,
                                        ApiOperations::of(*world.fixture.client).post));
    auto handed = std::make_shared<QStringList>();
    // The lambda is no coroutine itself. It hands copies of its captures to reviewPayThrough(), so
    // the running task does not depend on the lambda staying alive.
    const auto paid = awaitOutcome(controller->paySelected(
        [payments, handed](QStringList ids) { return reviewPayThrough(payments, std::move(ids), handed); }));
    QVERIFY2(paid.value && *paid.value, qPrintable(failureOf(paid.error)));
    QCOMPARE(*handed, (QStringList{QStringLiteral("7202"), QStringLiteral("7211")}));
    QVERIFY(controller->selection().isEmpty());
    // Rows and summary may still be loading when the payment's outcome arrives, so the totals are
    // read only after both flags have dropped.
    QVERIFY(waitUntil([&] { return !controller->isBusy() && !controller->isSummaryLoading(); }));
    // 111.50 and 210.25 moved from unpaid to paid.
    QCOMPARE(DesktopFinancialReimbursementLabels::money(controller->summary()->unpaidAmount),
             QStringLiteral("4024.75"));
    QCOMPARE(DesktopFinancialReimbursementLabels::money(controller->summary()->paidAmount),
             QStringLiteral("1780.05"));
    // Read from the service's record and not from the controller, to show that the payment reached
    // it.
    QCOMPARE(world.routes->record(false, "7211")->value("paymentStatus", ""), std::string("paid"));
}

void TestDesktopFinancialReimbursementController::aPaymentNotMadeKeepsEverything()
{
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    QVERIFY(awaitOutcome(controller->load()).done);
    controller->toggleSelection(QStringLiteral("7202"));
    // Cleared after the load, so that a count of zero below proves that neither a payment nor a
    // reload was sent.
    world.fixture.service.clearRequests();
    const auto paid = awaitOutcome(controller->paySelected([](QStringList) { return reviewPayNothing(); }));
    // A payment not made is a value of false, not an error.
    QVERIFY(paid.value && !*paid.value);
    QCOMPARE(controller->selection(), QStringList{QStringLiteral("7202")});
    QCOMPARE(reviewRowIds(*controller).size(), 10);
    QCOMPARE(world.fixture.service.requestCount(), std::size_t(0));
}

void TestDesktopFinancialReimbursementController::removesOnlyAnUnpaidGeneralRow_data()
{
    // "none" is what failureOf() gives when there is no error. The refusals share one message,
    // whatever the cause.
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("result");
    QTest::newRow("an unpaid general one") << "7203"
                                           << "none";
    QTest::newRow("a project one") << "7201"
                                   << "state: 只能删除未付且未锁定的综合报销";
    QTest::newRow("bound to a payment application") << "7206"
                                                    << "state: 只能删除未付且未锁定的综合报销";
    QTest::newRow("not on the page") << "7223"
                                     << "state: 只能删除未付且未锁定的综合报销";
}

void TestDesktopFinancialReimbursementController::removesOnlyAnUnpaidGeneralRow()
{
    QFETCH(QString, id);
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    QVERIFY(awaitOutcome(controller->load()).done);
    // Ticks a row other than the one to delete, so that both endings show: a refusal keeps this
    // tick, a deletion clears it.
    controller->toggleSelection(QStringLiteral("7202"));
    world.fixture.service.clearRequests();
    const auto removed = awaitOutcome(controller->removeDetail(id));
    QVERIFY(removed.done);
    QTEST(failureOf(removed.error), "result");
    if (removed.error) {
        // Refused before anything is sent; the selection and rows stay.
        QCOMPARE(world.fixture.service.requestCount("DELETE", "/erp/reimbursement/detail/*"), std::size_t(0));
        QCOMPARE(controller->selection(), QStringList{QStringLiteral("7202")});
        return;
    }
    QVERIFY(!world.routes->record(false, id.toStdString()));
    QVERIFY(controller->selection().isEmpty());
    QCOMPARE(controller->total(), qint64(24));
    QVERIFY(!reviewRowIds(*controller).contains(id));
}

void TestDesktopFinancialReimbursementController::theLastRowOfAPageGoesBackAPage()
{
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    DesktopFinancialReimbursementQuery query = controller->query();
    // Unpaid general ones: 7203, 7206, 7209, 7215, 7218, 7221; the sixth alone on page 2 of five.
    query.reimbursementType = QStringLiteral("admin");
    query.paymentStatus = QStringLiteral("unpaid");
    query.pageNum = 2;
    query.pageSize = 5;
    QVERIFY(awaitOutcome(controller->applyQuery(query)).done);
    // Six rows at five a page leave one row on page 2.
    QCOMPARE(reviewRowIds(*controller), QStringList{QStringLiteral("7221")});
    const auto removed = awaitOutcome(controller->removeDetail(QStringLiteral("7221")));
    QVERIFY2(!removed.error, qPrintable(failureOf(removed.error)));
    // After the deletion five rows fill exactly one page and page 2 would be empty, so the
    // controller reads page 1 instead.
    QCOMPARE(controller->query().pageNum, 1);
    QCOMPARE(reviewRowIds(*controller).size(), 5);
    QCOMPARE(controller->total(), qint64(5));
}

void TestDesktopFinancialReimbursementController::exportsTheFilterAsText()
{
    FinancialReimbursementWorld world;
    auto controller = reviewController(world);
    DesktopFinancialReimbursementQuery query = controller->query();
    query.reimbursementUserName = QStringLiteral("李娜");
    // Less than the twelve matches, so the export has to read several pages: five, five and two
    // rows.
    query.pageSize = 5;
    QVERIFY(awaitOutcome(controller->applyQuery(query)).done);
    auto workbook = std::make_shared<QByteArray>();
    auto progress = std::make_shared<QStringList>();
    const auto saved = awaitOutcome(controller->exportWorkbook(
        [] { return false; },
        [progress](qint64 read, qint64 total) {
            progress->append(QStringLiteral("%1/%2").arg(read).arg(total));
        },
        [workbook](QByteArray bytes, DesktopListExport::CancelQuery) -> QCoro::Task<bool> {
            *workbook = std::move(bytes);
            // This inner coroutine lambda captures nothing, because captures live in the lambda
            // object, which is gone once the statement ends. The bytes are stored before it
            // starts.
            return []() -> QCoro::Task<bool> { co_return true; }();
        }));
    QVERIFY2(saved.value && *saved.value, qPrintable(failureOf(saved.error)));
    // Twelve of 李娜's, read five at a time.
    QCOMPARE(progress->last(), QStringLiteral("12/12"));
    QTemporaryDir dir;
    const QStringList lines = workbookReadBack(*workbook, dir);
    // No lines is taken to mean that the Python reader is missing. The export itself has been
    // checked by then, and only the cell checks are skipped.
    if (lines.isEmpty()) {
        QSKIP("python3-openpyxl is not installed");
    }
    QCOMPARE(lines.value(0), QStringLiteral("报销明细"));
    QCOMPARE(lines.value(1),
             QStringLiteral("报销类型|项目名称|客户名称|客户负责人|项目负责人|报销人|报销日期|报销金额|"
                            "发票情况|发放状态"));
    // The title, the headings and twelve rows make 14 lines, so the page size of five does not
    // limit the export.
    QCOMPARE(lines.size(), 14);
    // 7202: a project one of 2026-12-13 with its time after "T", unpaid, its amount as sent.
    QCOMPARE(lines.value(2), QStringLiteral("项目报销|临港物流仓库钢结构|上海临港物流发展有限公司|陈国良|"
                                            "孙永辉|李娜|2026-12-13|111.50|已开|未付"));
    // 7206: a general one, bound, no project.
    QCOMPARE(lines.value(4), QStringLiteral("综合报销|||||李娜|2026-11-23|155.50|已开|未付"));
}

// The Q_OBJECT class is defined in a .cpp, so its moc output is included below, after the class.
APP_TEST_MAIN(TestDesktopFinancialReimbursementController)
#include "test_desktop_financial_reimbursement_controller.moc"
