/*
 * Runs the expenditure board against the demo service for both tenants and checks that its figures
 * agree with one another and with the pages they come from. Each test signs in to a new demo world
 * and reads through the repositories of that tenant, so both run the same checks. Rows are fetched
 * in one large page and added up as decimals, then compared with the service's summaries, the
 * payment lists or the exported sheet. One test also writes: it changes an invoice status and
 * reads everything again.
 */
#include "core/decimal.h"
#include "features/expenses/av_expenditure_repositories.h"
#include "features/expenses/desktop_expenditure_api.h"
#include "features/expenses/desktop_expenditure_controller.h"
#include "features/expenses/desktop_expenditure_export.h"
#include "features/expenses/desktop_expenditure_invoice.h"
#include "features/expenses/desktop_expenditure_list_columns.h"
#include "features/finance_actions/desktop_payable_invoice.h"
#include "features/payables_receivables/av_finance_dashboard_repositories.h"
#include "shell/navigation/desktop_menu_resolver.h"

#include "support/demo_tenant_world.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

// The tenant's board and invoice repositories: the factory routes, or the av adapter's.
struct DemoExpenditureBoard
{
    // Set for the av tenant and null for the factory. The board keeps it because both other
    // repositories are taken from it.
    std::shared_ptr<AvFinanceDashboardRepositories> av;
    std::shared_ptr<DesktopExpenditureRepository> repository;
    std::shared_ptr<const DesktopPayableInvoiceRepository> invoices;

    explicit DemoExpenditureBoard(DemoTenantWorld &world)
    {
        if (world.av) {
            // Grants all the checks with one function, assigned through the chain, so that what
            // the tests see depends on the data and not on rights.
            AvFinanceDashboardChecks checks;
            checks.expenditureEdit = checks.expenditureExport = checks.receivableExport =
                checks.expenditureView = checks.receivableView =
                    checks.receivableDetail = [] { return true; };
            av = std::make_shared<AvFinanceDashboardRepositories>(
                checks, *world.fixture.scope(), *world.fixture.registry, world.fixture.client.get());
            repository = AvExpenditureRepositories::over(av).expenditure;
            invoices = av->expenditureInvoices();
        } else {
            // The factory needs no adapter: the board reads through rawGet, and the invoices also
            // get put, since changing a status is a write.
            const ApiOperations operations = world.operations();
            repository =
                std::make_shared<DesktopExpenditureRepository>(DesktopExpenditureApi(operations.rawGet));
            invoices = std::make_shared<const DesktopPayableInvoiceRepository>(
                DesktopPayableInvoiceApi(operations.rawGet, operations.put));
        }
    }
};

// An otherwise default query whose page is meant to hold the whole board. The sums below are right
// as long as it does: with more than 500 rows the totals of the page would fall short of the
// summary, and this size would have to grow.
DesktopExpenditureQuery everything()
{
    DesktopExpenditureQuery query;
    query.pageSize = 500;
    return query;
}

} // namespace

// The demo service gives both tenants an expenditure board reached from their menus: rows of every
// source whose summary adds up exactly from the rows, payables whose invoice status can be changed
// and whose history grows, and the options of the filters.
class TestDemoExpenditure final : public QObject
{
    Q_OBJECT

private slots:
    void eachTenantsMenuLeadsToItsBoard_data();
    void eachTenantsMenuLeadsToItsBoard();
    void summaryAddsUpAndInvoicesChange_data();
    void summaryAddsUpAndInvoicesChange();
    void everyPagesOutgoingMoneyIsOnTheBoard_data();
    void everyPagesOutgoingMoneyIsOnTheBoard();
    void theWorkbookIsTheTable_data();
    void theWorkbookIsTheTable();
};

// The two tenants reach the board under different feature names, so the expected name is part of
// the row.
void TestDemoExpenditure::eachTenantsMenuLeadsToItsBoard_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("feature");
    QTest::newRow("factory") << false << QStringLiteral("expenditure_dashboard");
    QTest::newRow("av") << true << QStringLiteral("av_expenditure_dashboard");
}

void TestDemoExpenditure::eachTenantsMenuLeadsToItsBoard()
{
    QFETCH(bool, av);
    QFETCH(QString, feature);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    // The menu is read from the service and resolved by the same code that turns a reply into
    // features, so a route the resolver does not know fails here even if the service sends it.
    const auto reply = awaitOutcome(world.operations().get(QStringLiteral("/system/menu/getRouters"), {}));
    QVERIFY2(reply.value, qPrintable(failureMessage(reply.error)));
    const OrderedTextSet features =
        DesktopMenuResolver::resolve(DesktopMenuRoute::parseList(reply.value->data));
    QVERIFY(features.contains(feature));
}

void TestDemoExpenditure::summaryAddsUpAndInvoicesChange_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// First adds up the rows and compares them with the summary, then changes one payable's invoice
// status. The order matters little to the sums but a lot to the second half, which needs the
// history before the change as well as after it.
void TestDemoExpenditure::summaryAddsUpAndInvoicesChange()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoExpenditureBoard board(world);
    const auto page = awaitOutcome(board.repository->loadPage(everything()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    QSet<QString> sources;
    // Decimals keep the cents exact, so the totals can be compared for equality without a
    // tolerance.
    Decimal total;
    Decimal paid;
    for (const DesktopExpenditureRow &row : page.value->rows) {
        sources.insert(row.sourceType);
        // A row without an amount counts as zero here. A paid row is expected to have one, so its
        // amount is taken directly.
        total += Decimal::fromText(row.expenseAmount.value_or(QStringLiteral("0")));
        if (row.paymentStatus == QLatin1String("paid")) {
            paid += Decimal::fromText(*row.expenseAmount);
        }
    }
    // Seven different sources must be present, or a sum that adds up would say nothing about the
    // kinds that are missing.
    QCOMPARE(sources.size(), 7);
    const auto summary = awaitOutcome(board.repository->loadSummary(everything()));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    QCOMPARE(Decimal::fromText(*summary.value->value(QStringLiteral("totalPayableAmount"))), total);
    QCOMPARE(Decimal::fromText(*summary.value->value(QStringLiteral("paidAmount"))), paid);
    const auto methods = awaitOutcome(board.repository->methods());
    QVERIFY2(methods.value, qPrintable(failureOf(methods.error)));
    QVERIFY(methods.value->contains(QStringLiteral("cash")));

    // An editable payment's invoice status changes and its history grows by one.
    std::optional<DesktopExpenditureRow> editable;
    // Takes the first row that may be edited and is still unissued, so that saving "issued" is a
    // real change. If the demo data had none, the check after the loop would fail rather than skip
    // the rest.
    for (const DesktopExpenditureRow &row : page.value->rows) {
        if (row.canEditInvoice() && row.invoiceStatus == QLatin1String("unissued")) {
            editable = row;
            break;
        }
    }
    QVERIFY(editable);
    // Two keys are in use: recordKey names the payable whose invoice history is read, and rowKey
    // finds the row on the board again.
    const auto before = awaitOutcome(board.invoices->records(editable->recordKey));
    QVERIFY2(before.value, qPrintable(failureOf(before.error)));
    // Both permission callbacks say yes, so the save depends on the row and the service alone.
    DesktopExpenditureInvoiceController invoice([] { return true; }, [] { return true; }, board.invoices,
                                                *editable);
    // A failed save and one that reports false both end as false here.
    QVERIFY(awaitOutcome(invoice.save(QStringLiteral("issued"))).value.value_or(false));
    const auto after = awaitOutcome(board.invoices->records(editable->recordKey));
    QVERIFY2(after.value, qPrintable(failureOf(after.error)));
    QCOMPARE(after.value->size(), before.value->size() + 1);
    // Reads the board from the service again instead of looking at the row in hand, which is a
    // copy from before the change.
    const auto reread = awaitOutcome(board.repository->loadPage(everything()));
    QVERIFY2(reread.value, qPrintable(failureOf(reread.error)));
    for (const DesktopExpenditureRow &row : reread.value->rows) {
        if (row.rowKey == editable->rowKey) {
            QCOMPARE(row.invoiceStatus, QStringLiteral("issued"));
        }
    }
}

void TestDemoExpenditure::everyPagesOutgoingMoneyIsOnTheBoard_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// The board's wages, bonuses, reimbursements and payments are the records 工资明细, 绩效明细, 报销明细,
// 项目付款 and 综合付款 list: the same totals, none dated after today; a payment in approval awaits it on
// the board, a reimbursement is on it once approved, and drafts and rejected payments are not on it.
void TestDemoExpenditure::everyPagesOutgoingMoneyIsOnTheBoard()
{
    QFETCH(bool, av);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoExpenditureBoard board(world);
    const ApiOperations operations = world.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // Reads one figure from a summary of another page. Services send amounts as text or as
    // numbers, so a text is taken as it is and anything else in its JSON form. A failed request
    // gives -1, which no sum of outgoing money can be, and the check that the totals are above
    // zero then catches it.
    const auto total = [&](const QString &path, const QueryParameters &query, const char *key) {
        const auto body = awaitOutcome(operations.rawGet(root + path, query));
        if (!body.value) {
            return Decimal::fromText(QStringLiteral("-1"));
        }
        const Json value = body.value->value("data", Json::object()).value(key, Json());
        return Decimal::fromText(
            QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump()));
    };
    const Decimal wages = total(QStringLiteral("/finance/query/worker-wage/summary"), {}, "totalAmount");
    const Decimal bonuses =
        total(QStringLiteral("/finance/query/worker-performance/summary"), {}, "totalAmount");
    // The domains differ in more than the root here: av has its reimbursement summary under
    // another name.
    const QString reimbursementSummary =
        av ? QStringLiteral("/reimbursement/amount-summary") : QStringLiteral("/reimbursement/summary");
    const Decimal approved = total(
        reimbursementSummary, {{QStringLiteral("approveStatus"), QStringLiteral("approved")}}, "totalAmount");
    // Also rules out empty data, for which the comparisons below would hold with nothing on either
    // side.
    QVERIFY(wages > Decimal() && bonuses > Decimal() && approved > Decimal());

    const auto summary = awaitOutcome(board.repository->loadSummary(everything()));
    QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
    QCOMPARE(Decimal::fromText(*summary.value->value(QStringLiteral("wagePaymentAmount"))), wages);
    const auto page = awaitOutcome(board.repository->loadPage(everything()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    Decimal boardBonuses;
    Decimal boardApproved;
    QStringList reimbursements;
    // Uses the real date of the machine, so the demo data must not lie ahead of the day the test
    // runs. ISO dates order the same way as text, and ten characters cut off the time.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    for (const DesktopExpenditureRow &row : page.value->rows) {
        // Work is reported and bonuses settled on days past.
        QVERIFY2(row.businessDate.left(10) <= today,
                 qPrintable(row.rowKey + QLatin1Char(' ') + row.businessDate));
        // Bonuses and reimbursements are summed from the rows, while wages were compared through
        // the summary's own figure. Reimbursements are checked both ways, by rows and by summary.
        if (row.sourceType == QLatin1String("performance")) {
            boardBonuses += Decimal::fromText(*row.expenseAmount);
        } else if (row.sourceType == QLatin1String("reimbursement")) {
            boardApproved += Decimal::fromText(*row.expenseAmount);
            reimbursements.append(row.rowKey);
        }
    }
    QCOMPARE(boardBonuses, bonuses);
    QCOMPARE(boardApproved, approved);
    QCOMPARE(Decimal::fromText(*summary.value->value(QStringLiteral("reimbursementPayableAmount"))),
             approved);
    // Compares payment by payment and not just by total, so two mistakes that cancel out would
    // still show.
    for (const bool project : {true, false}) {
        const QString kind = project ? QStringLiteral("project") : QStringLiteral("admin");
        const auto listed =
            awaitOutcome(operations.rawGet(root + QLatin1Char('/') + kind + QStringLiteral("/payment/list"),
                                           {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                            {QStringLiteral("pageSize"), QStringLiteral("500")}}));
        QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
        QMap<QString, Decimal> expected;
        for (const Json &payment : listed.value->value("rows", Json::array())) {
            const std::string approval = payment.value("approveStatus", std::string());
            const Json amount = payment.value("paymentAmount", Json());
            // Approved payments and those still in approval belong on the board; a payment in
            // another state is left out of the expectation, so finding it on the board makes the
            // maps differ.
            if (approval == "approved" || approval == "pending" || approval == "approving") {
                const Json id = payment.value("paymentId", Json());
                // Builds the key the board uses from the kind and the id: payment 15 of a project
                // becomes project-payment-15. The id may come as text or as a number, and both
                // have to give the same key.
                expected.insert(
                    kind + QStringLiteral("-payment-") +
                        QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump()),
                    Decimal::fromText(QString::fromStdString(amount.is_string() ? amount.get<std::string>()
                                                                                : amount.dump())));
            }
        }
        // Without a payment to compare, two empty maps would be equal and prove nothing.
        QVERIFY(!expected.isEmpty());
        QMap<QString, Decimal> onBoard;
        for (const DesktopExpenditureRow &row : page.value->rows) {
            if (row.rowKey.startsWith(kind + QStringLiteral("-payment-"))) {
                onBoard.insert(row.rowKey, Decimal::fromText(*row.expenseAmount));
            }
        }
        // Map equality covers missing rows, rows too many and differing amounts at once.
        QCOMPARE(onBoard, expected);
    }
    if (!av) {
        // 6602 waits for its own approval today: a claim, no money owed yet.
        QVERIFY(!reimbursements.isEmpty());
        QVERIFY(!reimbursements.contains(QStringLiteral("reimbursement-6602")));
    }
}

// The codes decide which columns exist. With production_report alone there is no invoice column,
// so its own-cell list shrinks to the amount.
void TestDemoExpenditure::theWorkbookIsTheTable_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("codes");
    // The workbook's own cells: the amount as received; the invoice label also of a row of no payable,
    // which shows a plain "-" on screen.
    QTest::addColumn<QStringList>("ownCells");
    const QString every = QStringLiteral("project_cost_entry,production_report,performance_bonus");
    const QStringList own{QStringLiteral("expenseAmount"), QStringLiteral("invoiceStatus")};
    QTest::newRow("factory, every column") << false << every << own;
    QTest::newRow("av, every column") << true << every << own;
    QTest::newRow("factory, no cost type nor invoice")
        << false << QStringLiteral("production_report") << QStringList{QStringLiteral("expenseAmount")};
}

// Builds the screen's table and the sheet from the same policy, rows and option lists, so a
// difference between them lies in the columns or the way a cell is written. Columns named in
// ownCells are the ones where the workbook is allowed to differ.
void TestDemoExpenditure::theWorkbookIsTheTable()
{
    QFETCH(bool, av);
    QFETCH(QString, codes);
    QFETCH(QStringList, ownCells);
    DemoTenantWorld world(av);
    QVERIFY(world.signedIn);
    DemoExpenditureBoard board(world);
    const auto page = awaitOutcome(board.repository->loadPage(everything()));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    // The options of methods and cost types go into both sides, so each can turn codes into labels
    // from the same source.
    const auto methods = awaitOutcome(board.repository->methods());
    QVERIFY2(methods.value, qPrintable(failureOf(methods.error)));
    const auto costTypes = awaitOutcome(board.repository->costTypes());
    QVERIFY2(costTypes.value, qPrintable(failureOf(costTypes.error)));
    const QList<DesktopExpenditureRow> &rows = page.value->rows;
    // Rows of no payable among them, whose invoice cell the workbook fills and the screen does not.
    QVERIFY(std::any_of(rows.cbegin(), rows.cend(),
                        [](const DesktopExpenditureRow &row) { return row.recordKey.isEmpty(); }));
    QSet<QString> codeSet;
    for (const QString &code : codes.split(QLatin1Char(','))) {
        codeSet.insert(code);
    }
    const DesktopExpenditurePolicy policy(codeSet);
    compareExportWithTable(
        DesktopExpenditureListColumns::columnTable(policy, {*methods.value, *costTypes.value}),
        DesktopExpenditureSheet(policy, *methods.value, *costTypes.value), rows, ownCells);
}

// The class is defined in this source file, so its generated moc code has to be included at the
// end, after the definition.
APP_TEST_MAIN(TestDemoExpenditure)
#include "test_demo_expenditure.moc"
