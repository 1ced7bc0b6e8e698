/*
 * Checks the finance detail lists of the demo tenants, wages, bonuses and the reimbursement
 * review, against figures worked out from their own rows and from the settlements behind them.
 * DetailWorld joins a signed-in tenant with the av adapter and hands out the read and payment
 * functions that fit the tenant. Two templates carry most of the work: one loads a list, adds it
 * up and pays a selection across pages, the other compares an exported workbook with the table on
 * screen. The bonus test goes further back, rebuilding the expected lines from each approved
 * settlement before and after one more is approved. Helpers contain test macros that return from
 * the helper alone, so a caller that must stop asks whether the test has failed.
 */
#include "core/decimal.h"
#include "core/json.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/expenses/desktop_financial_reimbursement_columns.h"
#include "features/expenses/desktop_financial_reimbursement_controller.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_details/av_financial_detail_repositories.h"
#include "features/finance_reports/desktop_finance_detail_columns.h"
#include "features/finance_reports/desktop_financial_performance_controller.h"
#include "features/finance_reports/desktop_financial_wage_controller.h"
#include "features/finance_reports/desktop_personal_performance_api.h"

#include "support/demo_tenant_world.h"
#include "support/demo_waiting_settlement.h"
#include "support/export_matches_table.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

#include <map>
#include <set>

namespace {

// The page's payment as the batch payment dialog ends it: the submit of the ids.
QCoro::Task<bool> demoDetailPay(std::shared_ptr<const DesktopFinancialBatchPaymentRepository> payments,
                                QStringList ids)
{
    // The repository comes as a shared pointer by value, so the coroutine's frame holds a share of
    // it while submit is suspended, whatever the caller does with its own.
    co_await payments->submit(std::move(ids));
    co_return true;
}

// The tenant and its means of reading and paying. The adapter exists for av only, and its being
// null is what the methods go by to choose the factory way. It is built from the scope, registry
// and client of demo, so demo is declared first: it is constructed before the adapter and
// destroyed after it.
struct DetailWorld
{
    DemoTenantWorld demo;
    std::unique_ptr<AvFinancialDetailRepositories> adapter;

    explicit DetailWorld(bool av)
        : demo(av)
    {
        if (av) {
            // The same callback, which grants whatever it is asked, stands in all four checks, so
            // no missing right can hide a list or block a payment in these tests.
            const auto yes = [](const QString &) { return true; };
            adapter = std::make_unique<AvFinancialDetailRepositories>(
                AvFinancialDetailChecks{yes, yes, yes, yes}, *demo.fixture.scope(), *demo.fixture.registry,
                demo.fixture.client.get());
        }
    }

    ApiOperations::RawGet read(const QString &code) const
    {
        // The adapter gives a read function for the code of one detail page, while the factory
        // tenant has a single read function for all of them and ignores the code.
        return adapter ? adapter->readFunction(code) : demo.operations().rawGet;
    }

    std::shared_ptr<const DesktopFinancialBatchPaymentRepository>
    payments(DesktopFinancialBatchPaymentType type) const
    {
        // Both branches make the same kind of api for the given type. The av one gets the
        // adapter's post and download functions, the factory one only the tenant's post.
        return std::make_shared<const DesktopFinancialBatchPaymentRepository>(
            type, adapter ? DesktopFinancialBatchPaymentApi(type, adapter->paymentPostFunction(),
                                                            adapter->paymentDownloadFunction())
                          : DesktopFinancialBatchPaymentApi(type, demo.operations().post));
    }
};

// Loads, checks the summary against every row of the filter, pays one payable row of page 1 and one
// of page 2 and checks that the paid and unpaid totals moved by their amounts.
template <typename Controller, typename Api, typename AmountOf, typename IdOf>
void paysAcrossPages(Controller &list, const Api &api, AmountOf amountOf, IdOf idOf, const DetailWorld &world,
                     DesktopFinancialBatchPaymentType type)
{
    // Finishing is not the same as succeeding: the controller keeps a failed load in its error,
    // which is checked separately before the total and the summary are read.
    QVERIFY(awaitOutcome(list.load()).done);
    QVERIFY2(!list.error(), qPrintable(list.error().value_or(QString())));
    // More than ten rows guarantee a second page of ten: with 11 rows page 2 still holds one.
    // Whether that row can be paid shows in the size check after the selection.
    QVERIFY2(list.total() > 10, qPrintable(QString::number(list.total())));
    // The summary is copied before the payment, since the controller replaces its own afterwards.
    const auto before = *list.summary();
    // The filter is that of the controller with a larger page, so the rows added up below belong
    // to the same selection as the summary, as long as they fit into 100.
    auto everything = list.query();
    everything.pageSize = 100;
    const auto all = awaitOutcome(api.list(everything));
    QVERIFY(all.value);
    Decimal total;
    Decimal paid;
    for (const auto &row : all.value->rows) {
        // The callers supply the accessor, as the amount has a different name in each kind of row.
        // A missing amount counts as zero.
        const Decimal amount = Decimal::fromText(amountOf(row).value_or(QStringLiteral("0")));
        total += amount;
        if (row.paymentStatus == QLatin1String("paid")) {
            paid += amount;
        }
    }
    // Total and paid amount are compared to the cent as texts with two decimals, before anything
    // is paid, so an error in the summary is not mistaken for one in the payment.
    QCOMPARE(Decimal::fromText(*before.totalAmount).toFixed2(), total.toFixed2());
    QCOMPARE(Decimal::fromText(*before.paidAmount).toFixed2(), paid.toFixed2());
    QStringList picked;
    Decimal moved;
    // One row is taken from each page: the first that can be paid. Its amount is added at once,
    // while its page is still loaded.
    for (const int page : {1, 2}) {
        QVERIFY(awaitOutcome(list.changePage(page, 10)).done);
        for (const auto &row : list.rows()) {
            if (row.canPay()) {
                const QString id = idOf(row);
                list.toggleSelection(id);
                picked.append(id);
                moved += Decimal::fromText(amountOf(row).value_or(QStringLiteral("0")));
                break;
            }
        }
    }
    // Lists are compared in order, so this shows that the change of page neither dropped nor
    // reordered the first choice. The size check fails if one of the pages had nothing to pay.
    QCOMPARE(list.selection(), picked);
    QCOMPARE(picked.size(), 2);
    const auto payments = world.payments(type);
    // The lambda copies the shared pointer into the coroutine's parameter, so the running payment
    // does not depend on the lambda's own capture.
    const auto result =
        awaitOutcome(list.paySelected([payments](QStringList ids) { return demoDetailPay(payments, ids); }));
    QVERIFY2(result.value && *result.value, qPrintable(failureOf(result.error)));
    // The list and its summary may still be loading when the payment has returned. Reading the
    // summary before both flags are down could give the old figures.
    QVERIFY(waitUntil([&] { return !list.isBusy() && !list.isSummaryLoading(); }));
    // Paid 300.00 and unpaid 450.00 with picks of 60.00 and 90.00 must become 450.00 and 300.00.
    // The total stays the same, so only the two parts are compared.
    QCOMPARE(Decimal::fromText(*list.summary()->paidAmount).toFixed2(),
             (Decimal::fromText(*before.paidAmount) + moved).toFixed2());
    QCOMPARE(Decimal::fromText(*list.summary()->unpaidAmount).toFixed2(),
             (Decimal::fromText(*before.unpaidAmount) - moved).toFixed2());
}

// Turns a field into text whether it was sent as text or as a number: "2001" and 2001 both give
// 2001, and null gives an empty text. Strings are taken out with get because dump would put them
// in quotes, and ids would then not match.
QString textOf(const Json &value)
{
    return value.is_null()
               ? QString()
               : QString::fromStdString(value.is_string() ? value.get<std::string>() : value.dump());
}

// One bonus line of a settlement's 奖金分配 as the settlement's detail sends it.
struct SettlementBonusLine
{
    // The first three fields repeat what belongs to the settlement, the last three are the line's
    // own. The order matters, as the struct is filled by position.
    QString settlementId;
    QString projectName;
    QString settlementDate;
    QString userId;
    QString userName;
    Decimal amount;
};

// The bonus lines of the tenant's approved settlements by their ids, each settlement's detail checked
// on the way: its lines are people of the tenant as the user list names them, they add up to its
// 奖金总额, which is its 奖金比例 of a positive profit to the cent (none without a profit), and it sends
// its 利润率 and 成本录入金额.
std::map<QString, SettlementBonusLine> approvedSettlementBonuses(const DetailWorld &world, bool av)
{
    // Each failed read or mismatch is logged and ends in an empty map. The callers require lines
    // in the result, so the empty map fails their test and the log says why.
    const ApiOperations operations = world.demo.operations();
    const QString root = av ? QStringLiteral("/av") : QStringLiteral("/erp");
    // Maps a user id to the pair of name and department, the two things each bonus line is
    // compared with.
    std::map<QString, std::pair<QString, QString>> people;
    const auto users = awaitOutcome(operations.rawGet(QStringLiteral("/system/user/list"),
                                                      {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                                       {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    if (!users.value) {
        qWarning("user list: %s", qPrintable(failureOf(users.error)));
        return {};
    }
    for (const Json &user : users.value->value("rows", Json::array())) {
        people[textOf(user.value("userId", Json()))] = {textOf(user.value("nickName", Json())),
                                                        textOf(user.value("deptName", Json()))};
    }
    // The service is asked for approved settlements only, so lines of a waiting one are absent
    // until it is approved.
    const auto listed =
        awaitOutcome(operations.rawGet(root + QStringLiteral("/project/settlement/list"),
                                       {{QStringLiteral("pageNum"), QStringLiteral("1")},
                                        {QStringLiteral("pageSize"), QStringLiteral("100")},
                                        {QStringLiteral("approveStatus"), QStringLiteral("approved")}}));
    if (!listed.value) {
        qWarning("settlement list: %s", qPrintable(failureOf(listed.error)));
        return {};
    }
    std::map<QString, SettlementBonusLine> lines;
    for (const Json &row : listed.value->value("rows", Json::array())) {
        const QString id = textOf(row.value("settlementId", Json()));
        // The rows of the list serve for their ids only; figures and bonus lines are read from the
        // detail of each settlement.
        const auto read =
            awaitOutcome(operations.rawGet(root + QStringLiteral("/project/settlement/") + id, {}));
        if (!read.value) {
            qWarning("settlement %s: %s", qPrintable(id), qPrintable(failureOf(read.error)));
            return {};
        }
        // An answer without data becomes an empty object, and value() then gives its default for
        // each field where indexing a const object would not be allowed.
        const Json detail = read.value->value("data", Json::object());
        const Decimal receivable = Decimal::fromText(textOf(detail.value("finalReceivableAmount", Json())));
        const Decimal profit = Decimal::fromText(textOf(detail.value("profitAmount", Json())));
        const Decimal bonus = Decimal::fromText(textOf(detail.value("bonusAmount", Json())));
        const Decimal rate = Decimal::fromText(textOf(detail.value("bonusRate", Json())));
        // The rate is a fraction, not a percentage: a profit of 1000.00 at 0.05 gives a bonus of
        // 50.00. A profit of zero or a loss gives a bonus of zero and not a negative one.
        const Decimal expected = profit > Decimal() ? (profit * rate).round(2) : Decimal();
        // The factor of 100 comes before the division, so the rounding falls on the percentage. A
        // profit of 1 on 3 gives 33.33%, where rounding first would give 33.00%. Without a
        // positive receivable there is nothing to divide by, and the expected text is empty.
        const QString profitRate =
            receivable > Decimal()
                ? (profit * Decimal::fromText(u"100")).divide(receivable, 2).toFixed2() + QLatin1Char('%')
                : QString();
        // The rate must be exactly the expected text, while the entered cost only has to be there,
        // as nothing else in the detail is used to work it out.
        const bool figuresSent = textOf(detail.value("profitRate", Json())) == profitRate &&
                                 !textOf(detail.value("costEntryAmount", Json())).isEmpty();
        Decimal split;
        bool everyoneKnown = true;
        // One pass does three things: it adds up the split, checks the person on each line and
        // keeps the line for the caller.
        for (const Json &line : detail.value("bonusItems", Json::array())) {
            SettlementBonusLine kept{id,
                                     textOf(detail.value("projectNameSnapshot", Json())),
                                     textOf(detail.value("settlementDate", Json())),
                                     textOf(line.value("userId", Json())),
                                     textOf(line.value("userName", Json())),
                                     Decimal::fromText(textOf(line.value("bonusAmount", Json())))};
            // find is used instead of indexing because operator[] would insert an unknown id with
            // empty names. The order of the conditions below matters, as the iterator is read only
            // after it is known not to be the end.
            const auto person = people.find(kept.userId);
            // Once false, the flag stays false through the remaining lines, so one unknown person,
            // wrong department or amount not above zero spoils the whole settlement.
            everyoneKnown =
                everyoneKnown && person != people.end() && person->second.first == kept.userName &&
                person->second.second == textOf(line.value("deptName", Json())) && kept.amount > Decimal();
            split += kept.amount;
            // The line's own id is the key, and the same id is what the performance list shows for
            // its rows, so the two can be matched later.
            lines[textOf(line.value("bonusItemId", Json()))] = kept;
        }
        // For a profit of 1000.00 at 0.05, lines of 30.00 and 20.00 pass, while 30.00 and 19.99
        // fail on the split. Lines already gathered from earlier settlements are dropped as well.
        if (bonus != expected || split != bonus || !everyoneKnown || !figuresSent) {
            qWarning("settlement %s: bonus %s, expected %s, split %s, people known %d, 利润率 %s (%s)",
                     qPrintable(id), qPrintable(bonus.toFixed2()), qPrintable(expected.toFixed2()),
                     qPrintable(split.toFixed2()), everyoneKnown,
                     qPrintable(textOf(detail.value("profitRate", Json()))), qPrintable(profitRate));
            return {};
        }
    }
    return lines;
}

} // namespace

// The finance reports of both demo tenants: each detail list adds up from its rows over several pages
// and pays a selection across pages through the batch payment of details (the av tenant through its
// adapter, its reimbursement review too).
class TestDemoFinanceReportFlows final : public QObject
{
    Q_OBJECT

private slots:
    // The slots with a _data partner run once for each of its rows. The one without, the av
    // review, needs the adapter and so has a single tenant.
    void wagesPayAcrossPages_data();
    void wagesPayAcrossPages();
    void everyWageIsItsShiftsAtTheLinePrice_data();
    void everyWageIsItsShiftsAtTheLinePrice();
    void performancePaysAcrossPages_data();
    void performancePaysAcrossPages();
    void theAvReviewPaysThroughTheAdapter();
    void eachWorkbookIsItsTable_data();
    void eachWorkbookIsItsTable();
    void bonusesAreTheApprovedSettlementsSplits_data();
    void bonusesAreTheApprovedSettlementsSplits();
};

void TestDemoFinanceReportFlows::wagesPayAcrossPages_data()
{
    // The flag decides whether DetailWorld builds its adapter, and with it which read and payment
    // functions the same test body goes through.
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoFinanceReportFlows::wagesPayAcrossPages()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    const ApiOperations::RawGet read = world.read(AvFinancialDetailCodes::wage);
    DesktopFinancialWageController wages(
        {}, std::make_shared<const DesktopFinancialWageRepository>(DesktopFinancialWageApi(read)));
    // The outcome of the wait is not looked at; what counts is the state the controller ends in,
    // with no dictionary in error and all reported as loaded.
    awaitOutcome(wages.loadDictionaries());
    QVERIFY(wages.dictionaryErrors().isEmpty());
    QVERIFY(wages.dictionariesLoaded());
    // The api passed here is a second one over the same read function, so the rows it lists come
    // from the same source as the controller's but do not pass through its state. The two lambdas
    // tell the template which fields hold the amount and the id.
    paysAcrossPages(
        wages, DesktopFinancialWageApi(read),
        [](const DesktopFinancialWageRow &row) { return row.salaryAmount; },
        [](const DesktopFinancialWageRow &row) { return row.itemId; }, world,
        DesktopFinancialBatchPaymentType::wage);
}

void TestDemoFinanceReportFlows::everyWageIsItsShiftsAtTheLinePrice_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

// A wage line is a labour line: its overtime shifts are paid at the line's own shift price, so what
// the page shows in 班数 times 单价 is 报工工资, on every line of the year.
void TestDemoFinanceReportFlows::everyWageIsItsShiftsAtTheLinePrice()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    // No controller is involved here: the rows are read straight from the api, as only their
    // figures matter.
    const DesktopFinancialWageApi api(world.read(AvFinancialDetailCodes::wage));
    DesktopFinancialWageQuery everything = DesktopFinancialWageQuery::currentYear();
    everything.pageSize = 100;
    const auto all = awaitOutcome(api.list(everything));
    QVERIFY2(all.value, qPrintable(failureOf(all.error)));
    // A short or empty list would let the loop below pass with little or nothing checked.
    QVERIFY(all.value->rows.size() > 10);
    // Every line pays a worker of the tenant's 工人档案 at the worker's shift price (the lines named the
    // same eight people in both tenants, none of them a worker of either).
    const auto members = awaitOutcome(world.demo.operations().rawGet(
        av ? QStringLiteral("/av/worker/members/list") : QStringLiteral("/erp/worker/members/list"),
        {{QStringLiteral("pageNum"), QStringLiteral("1")},
         {QStringLiteral("pageSize"), QStringLiteral("100")}}));
    QVERIFY2(members.value, qPrintable(failureOf(members.error)));
    // The price is kept under the worker's name, because the name is what a wage line is matched
    // by below. For a repeated name the later entry wins.
    std::map<QString, QString> workerPrices;
    for (const Json &member : members.value->value("rows", Json::array())) {
        const std::string status = member.value("auditStatus", std::string());
        // The type is tested before the price is taken out as a string, since get would throw on
        // null. Workers whose audit is pending or rejected are left out, so a wage line paying one
        // of them fails as unknown; a missing status is accepted.
        if (member.value("normalUnitPrice", Json()).is_string() && status != "pending" &&
            status != "rejected") {
            workerPrices[QString::fromStdString(member.value("workerNameSnapshot", std::string()))] =
                QString::fromStdString(member["normalUnitPrice"].get<std::string>());
        }
    }
    QVERIFY(workerPrices.size() >= 2);
    int withOvertime = 0;
    for (const DesktopFinancialWageRow &row : all.value->rows) {
        // Both amounts are optional and are dereferenced several times below, so their presence is
        // settled first.
        QVERIFY(row.normalUnitPrice && row.salaryAmount);
        const auto worker = workerPrices.find(row.userName);
        QVERIFY2(worker != workerPrices.end(), qPrintable(row.userName));
        // Decimals are compared here and not their texts, so the comparison is one of values.
        QCOMPARE(Decimal::fromText(*row.normalUnitPrice), Decimal::fromText(worker->second));
        // A missing overtime count is read as zero, and the overtime price is then not checked at
        // all.
        const Decimal overtime = Decimal::fromText(row.overtimeShiftCount.value_or(QStringLiteral("0")));
        if (!overtime.isZero()) {
            ++withOvertime;
            // An overtime price that is missing becomes an empty text, which is compared like any
            // other and has to equal the normal price.
            QCOMPARE(Decimal::fromText(row.overtimeUnitPrice.value_or(QString())),
                     Decimal::fromText(*row.normalUnitPrice));
        }
        // With 1.5 shifts at 800 the wage has to be 1200.00. The count is the text the row shows,
        // so the check covers what a reader of the page could work out. The failure message spells
        // out the product that did not hold.
        QVERIFY2((Decimal::fromText(row.shiftCount()) * Decimal::fromText(*row.normalUnitPrice)).toFixed2() ==
                     Decimal::fromText(*row.salaryAmount).toFixed2(),
                 qPrintable(row.userName + QLatin1Char(' ') + row.shiftCount() + QLatin1String(" × ") +
                            *row.normalUnitPrice + QLatin1String(" ≠ ") + *row.salaryAmount));
    }
    // The overtime check sits behind a condition, so this makes sure that it ran for at least one
    // line.
    QVERIFY(withOvertime > 0);
}

void TestDemoFinanceReportFlows::performancePaysAcrossPages_data()
{
    QTest::addColumn<bool>("av");
    QTest::newRow("factory") << false;
    QTest::newRow("av") << true;
}

void TestDemoFinanceReportFlows::performancePaysAcrossPages()
{
    QFETCH(bool, av);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    const ApiOperations::RawGet read = world.read(AvFinancialDetailCodes::performance);
    DesktopFinancialPerformanceController bonuses(
        {},
        std::make_shared<const DesktopFinancialPerformanceRepository>(DesktopFinancialPerformanceApi(read)));
    // The project options are loaded before the lists, as the second half of the test needs them
    // to turn a project's name into its id.
    awaitOutcome(bonuses.loadProjects());
    QVERIFY2(!bonuses.projectsError(), qPrintable(bonuses.projectsError().value_or(QString())));
    QVERIFY(!bonuses.projects().isEmpty());
    paysAcrossPages(
        bonuses, DesktopFinancialPerformanceApi(read),
        [](const DesktopFinancialPerformanceRow &row) { return row.bonusAmount; },
        [](const DesktopFinancialPerformanceRow &row) { return row.bonusItemId; }, world,
        DesktopFinancialBatchPaymentType::performance);
    // Kept as the unfiltered count; paying changes the state of bonuses but not the filter, so it
    // is still the number to compare with.
    const int all = bonuses.total();
    // A project of the options (that of a listed bonus) filters the bonuses to its own.
    QVERIFY(!bonuses.rows().isEmpty());
    // The name is copied, because applying the filter replaces the rows it is read from.
    const QString projectName = bonuses.rows().first().projectNameSnapshot;
    DesktopFinancialPerformanceQuery one = bonuses.query();
    // Rows show the project by name while the filter takes an id, so the options are searched for
    // the name. If two had the same name, the last would be used.
    for (const DesktopFinancialPerformanceProject &project : bonuses.projects()) {
        if (project.projectName == projectName) {
            one.projectId = project.projectId;
        }
    }
    QVERIFY2(!one.projectId.isEmpty(), qPrintable(projectName));
    QVERIFY(awaitOutcome(bonuses.applyQuery(one)).done);
    // The filtered count must lie strictly between zero and the full count. A filter that was
    // ignored would give the full count, and one that matched nothing would give zero.
    QVERIFY(bonuses.total() > 0);
    QVERIFY(bonuses.total() < all);
    // The rows of the loaded page are checked by name, which ties the id sent in the filter back
    // to what the list shows.
    for (const DesktopFinancialPerformanceRow &row : bonuses.rows()) {
        QCOMPARE(row.projectNameSnapshot, projectName);
    }
}

void TestDemoFinanceReportFlows::theAvReviewPaysThroughTheAdapter()
{
    DetailWorld world(true);
    QVERIFY(world.demo.signedIn);
    // The world was built for av, so the adapter is there and can be used without a check. It
    // gives a full set of operations for the review, where the detail pages take a read function
    // only.
    const ApiOperations operations = world.adapter->operationsFor(AvFinancialDetailCodes::reimbursement);
    DesktopFinancialReimbursementController review(
        nullptr, std::make_shared<const DesktopFinancialReimbursementRepository>(
                     DesktopFinancialReimbursementApi(operations)));
    QVERIFY(awaitOutcome(review.load()).done);
    QVERIFY2(!review.error(), qPrintable(review.error().value_or(QString())));
    QVERIFY(review.summary());
    const DesktopFinancialReimbursementSummary before = *review.summary();
    QStringList picked;
    Decimal moved;
    // One payable row of the first loaded page is enough here; selecting across pages is covered
    // by the other payment tests.
    for (const DesktopFinancialReimbursementRow &row : review.rows()) {
        if (row.canPay()) {
            review.toggleSelection(row.id);
            picked.append(row.id);
            moved += Decimal::fromText(row.reimbursementAmount.value_or(QStringLiteral("0")));
            break;
        }
    }
    QCOMPARE(picked.size(), 1);
    const auto payments = world.payments(DesktopFinancialBatchPaymentType::reimbursement);
    const auto result = awaitOutcome(
        review.paySelected([payments](QStringList ids) { return demoDetailPay(payments, ids); }));
    QVERIFY2(result.value && *result.value, qPrintable(failureOf(result.error)));
    // As after the other payments, the summary is compared only when neither the list nor the
    // summary is still loading.
    QVERIFY(waitUntil([&] { return !review.isBusy() && !review.isSummaryLoading(); }));
    // A paid amount missing before the payment counts as zero, so a first payment of 75.00 has to
    // show as 75.00.
    QCOMPARE(Decimal::fromText(*review.summary()->paidAmount).toFixed2(),
             (Decimal::fromText(before.paidAmount.value_or(QStringLiteral("0"))) + moved).toFixed2());
}

namespace {

// The review's workbook as the list export writes it.
struct ReviewWorkbook
{
    // Gives the controller's static export functions the shape of a workbook object, with headers
    // and cellsOf, so the review can go through the same comparison as the sheets of the other
    // lists.
    QStringList headers() const { return DesktopFinancialReimbursementController::exportHeaders(); }
    QStringList cellsOf(const DesktopFinancialReimbursementRow &row) const
    {
        return DesktopFinancialReimbursementController::exportCells(row);
    }
};

// Loads the list's first 100 rows and compares the workbook's headers and cells with the table's.
template <typename Controller, typename Row, typename Workbook>
void compareDetailWorkbook(Controller &list, const DesktopListColumnTable<Row> &table,
                           const Workbook &workbook, const QStringList &ownCells)
{
    // The size of 100 puts the rows on one page, and the error is checked apart from the finished
    // load. An empty list is refused, since comparing no rows would prove nothing.
    QVERIFY(awaitOutcome(list.changePage(1, 100)).done);
    QVERIFY2(!list.error(), qPrintable(list.error().value_or(QString())));
    QVERIFY(!list.rows().isEmpty());
    compareExportWithTable(table, workbook, list.rows(), ownCells);
}

// A finance detail's sheet as the list export writes it.
template <typename Row>
struct SheetWorkbook
{
    // The sheet is held by value, so the workbook stays usable after the temporary returned by
    // exportSheet has gone.
    DesktopFinanceDetailSheet<Row> sheet;

    QStringList headers() const { return sheet.headers; }
    QStringList cellsOf(const Row &row) const { return sheet.cellsOf(row); }
};

} // namespace

void TestDemoFinanceReportFlows::eachWorkbookIsItsTable_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("av");
    // The workbook's own cells: the amounts as received (the performance remark is on screen only).
    QTest::addColumn<QStringList>("ownCells");
    // Each list names the columns where its workbook keeps its own text. They are the same for
    // both tenants, so each set is written once and used in two rows.
    const QStringList review{QStringLiteral("reimbursementAmount")};
    const QStringList wage{QStringLiteral("unitPrice"), QStringLiteral("salaryAmount")};
    const QStringList bonus{QStringLiteral("bonusAmount")};
    QTest::newRow("review, factory") << "review" << false << review;
    QTest::newRow("review, av") << "review" << true << review;
    QTest::newRow("wage, factory") << "wage" << false << wage;
    QTest::newRow("wage, av") << "wage" << true << wage;
    QTest::newRow("performance, factory") << "performance" << false << bonus;
    QTest::newRow("performance, av") << "performance" << true << bonus;
}

void TestDemoFinanceReportFlows::eachWorkbookIsItsTable()
{
    QFETCH(QString, list);
    QFETCH(bool, av);
    QFETCH(QStringList, ownCells);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    // The name in the data row selects the list, and whatever is neither review nor wage is taken
    // as performance. A new kind of list needs its own branch before that last one.
    if (list == QLatin1String("review")) {
        // For av the adapter's operations for the review are used, for factory the tenant's own;
        // the controller and the comparison are the same for both.
        const ApiOperations operations =
            world.adapter ? world.adapter->operationsFor(AvFinancialDetailCodes::reimbursement)
                          : world.demo.operations();
        DesktopFinancialReimbursementController review(
            nullptr, std::make_shared<const DesktopFinancialReimbursementRepository>(
                         DesktopFinancialReimbursementApi(operations)));
        compareDetailWorkbook(review, DesktopFinancialReimbursementColumns::textColumns(), ReviewWorkbook(),
                              ownCells);
    } else if (list == QLatin1String("wage")) {
        DesktopFinancialWageController wages(
            {}, std::make_shared<const DesktopFinancialWageRepository>(
                    DesktopFinancialWageApi(world.read(AvFinancialDetailCodes::wage))));
        // The dictionaries have to be there before the table and the sheet are made, because the
        // wage columns look up their options in the controller.
        awaitOutcome(wages.loadDictionaries());
        QVERIFY(wages.dictionariesLoaded());
        // The lambda refers to the controller and does not own it, so the table made from it may
        // be used only while wages exists, which holds for this branch.
        const auto options = [&wages](const QString &dictionary) { return wages.options(dictionary); };
        // The sheet is taken before the helper loads the rows. That works because it carries
        // headers and a way to turn a row into cells, and each row is passed to it later.
        compareDetailWorkbook(wages, DesktopFinanceDetailColumns::wageTable(options),
                              SheetWorkbook<DesktopFinancialWageRow>{wages.exportSheet()}, ownCells);
    } else {
        DesktopFinancialPerformanceController bonuses(
            {}, std::make_shared<const DesktopFinancialPerformanceRepository>(
                    DesktopFinancialPerformanceApi(world.read(AvFinancialDetailCodes::performance))));
        // The performance table takes no options, so this branch has no dictionaries to load
        // first.
        compareDetailWorkbook(bonuses, DesktopFinanceDetailColumns::performanceTable(),
                              SheetWorkbook<DesktopFinancialPerformanceRow>{bonuses.exportSheet()}, ownCells);
    }
}

void TestDemoFinanceReportFlows::bonusesAreTheApprovedSettlementsSplits_data()
{
    // The rows come from a shared helper and have to supply the three columns fetched in the test:
    // av, settlementId and taskId.
    addWaitingSettlementRows();
}

// 绩效明细 lists the bonus lines of the approved settlements and no others, with their people, amounts,
// projects and days; 个人绩效 the signed-in user's lines of them; both totals add up; approving a
// settlement in 我的待办 brings its lines.
void TestDemoFinanceReportFlows::bonusesAreTheApprovedSettlementsSplits()
{
    QFETCH(bool, av);
    QFETCH(QString, settlementId);
    QFETCH(QString, taskId);
    DetailWorld world(av);
    QVERIFY(world.demo.signedIn);
    // The same read function serves the list of all bonuses and the personal one, so for av both
    // go through the adapter under the performance code.
    const ApiOperations::RawGet read = world.read(AvFinancialDetailCodes::performance);
    const DesktopFinancialPerformanceApi details(read);
    const DesktopPersonalPerformanceApi personal(read);
    // The check is a lambda because it runs twice, before and after the approval. A failing macro
    // in it leaves only the lambda, so the test asks for a failure after each call.
    const auto checkListed = [&](const std::map<QString, SettlementBonusLine> &lines) {
        DesktopFinancialPerformanceQuery query;
        // The window of two full years and the page of 200 are wide on purpose: the settlements
        // were gathered without any date filter, and a line outside the window would be missing
        // from the count.
        query.pageSize = 200;
        query.beginTime = QStringLiteral("2025-01-01 00:00:00");
        query.endTime = QStringLiteral("2026-12-31 23:59:59");
        const auto page = awaitOutcome(details.list(query));
        QVERIFY2(page.value, qPrintable(failureOf(page.error)));
        // Equal counts together with the lookup of each row rule out a line from a settlement that
        // is not approved. With 30 expected lines, a 31st would fail here and a foreign one in its
        // place would fail in the loop.
        QCOMPARE(page.value->rows.size(), qsizetype(lines.size()));
        Decimal total;
        for (const DesktopFinancialPerformanceRow &row : page.value->rows) {
            const auto line = lines.find(row.bonusItemId);
            QVERIFY2(line != lines.end(), qPrintable(row.bonusItemId));
            QCOMPARE(row.userName, line->second.userName);
            QCOMPARE(row.projectNameSnapshot, line->second.projectName);
            QCOMPARE(row.settlementDate, line->second.settlementDate);
            QCOMPARE(Decimal::fromText(row.bonusAmount.value_or(QString())), line->second.amount);
            // The amount is added from the settlement's side, so the summary below is compared
            // with the source and not with the list it belongs to.
            total += line->second.amount;
        }
        const auto summary = awaitOutcome(details.summary(query));
        QVERIFY2(summary.value, qPrintable(failureOf(summary.error)));
        QCOMPARE(Decimal::fromText(summary.value->totalAmount.value_or(QString())), total);

        DesktopPersonalPerformanceQuery own;
        own.pageSize = 200;
        // The personal query covers the same window, otherwise its lines could not be compared
        // with those picked from the same map.
        own.beginDate = query.beginTime;
        own.endDate = query.endTime;
        const auto mine = awaitOutcome(personal.list(own, QStringLiteral("1")));
        QVERIFY2(mine.value, qPrintable(failureOf(mine.error)));
        std::set<QString> expected;
        Decimal ownTotal;
        // The expected lines are those of user 1, the id given to the personal list as well; their
        // ids and their sum are gathered in one pass.
        for (const auto &[id, line] : lines) {
            if (line.userId == QLatin1String("1")) {
                expected.insert(id);
                ownTotal += line.amount;
            }
        }
        // If the user had no bonus at all, two empty sets would be equal and the personal list
        // would not be tested.
        QVERIFY(!expected.empty());
        std::set<QString> shown;
        for (const DesktopPersonalPerformanceRow &row : mine.value->rows) {
            shown.insert(row.bonusItemId);
        }
        // Sets are compared, so the order in which the personal list shows its lines does not
        // matter.
        QCOMPARE(shown, expected);
        const auto ownSummary = awaitOutcome(personal.summary(own, QStringLiteral("1")));
        QVERIFY2(ownSummary.value, qPrintable(failureOf(ownSummary.error)));
        QCOMPARE(Decimal::fromText(ownSummary.value->totalAmount), ownTotal);
    };
    const std::map<QString, SettlementBonusLine> before = approvedSettlementBonuses(world, av);
    // More than ten lines give the comparison substance, and the same check catches the empty map
    // that stands for a failed read.
    QVERIFY(before.size() > 10);
    checkListed(before);
    if (QTest::currentTestFailed()) {
        return;
    }

    const auto approved = awaitOutcome(
        TodoApi::of(*world.demo.fixture.client, world.demo.fixture.scope()).completeApprovalTask(taskId, {}));
    // An approval counts only if the call finished and left no error; otherwise the settlements
    // would be read again with nothing changed.
    QVERIFY2(approved.done && !approved.error, qPrintable(failureOf(approved.error)));
    const std::map<QString, SettlementBonusLine> after = approvedSettlementBonuses(world, av);
    QStringList added;
    // Lines that were not there before must all belong to the settlement just approved. They are
    // gathered by id, since the first of them is paid at the end.
    for (const auto &[id, line] : after) {
        if (before.count(id) == 0) {
            QCOMPARE(line.settlementId, settlementId);
            added.append(id);
        }
    }
    QVERIFY(!added.isEmpty());
    // This also proves that no old line was lost: with 24 lines before and 3 added there must be
    // 27, and one that vanished would leave 26.
    QCOMPARE(after.size(), before.size() + std::size_t(added.size()));
    // The full check runs again, so the list, both summaries and the personal page have to follow
    // the approval and not just the settlement's detail.
    checkListed(after);
    if (QTest::currentTestFailed()) {
        return;
    }

    // The lines it brought are paid like any other, through the batch payment of details.
    const auto paid =
        awaitOutcome(world.payments(DesktopFinancialBatchPaymentType::performance)->submit(added.mid(0, 1)));
    // Only the first of the new lines was submitted. An answer without error is not yet proof of
    // payment, so the line is read back below.
    QVERIFY2(paid.done && !paid.error, qPrintable(failureOf(paid.error)));
    DesktopFinancialPerformanceQuery query;
    query.pageSize = 200;
    const auto page = awaitOutcome(details.list(query));
    QVERIFY2(page.value, qPrintable(failureOf(page.error)));
    const auto row =
        std::find_if(page.value->rows.begin(), page.value->rows.end(),
                     [&](const DesktopFinancialPerformanceRow &r) { return r.bonusItemId == added.first(); });
    // The line has to be found before its status is read, as the end iterator must not be
    // dereferenced.
    QVERIFY(row != page.value->rows.end());
    QCOMPARE(row->paymentStatus, QStringLiteral("paid"));
}

// The moc code is included after this because the class with Q_OBJECT lives in this source and has
// no header of its own.
APP_TEST_MAIN(TestDemoFinanceReportFlows)
#include "test_demo_finance_report_flows.moc"
