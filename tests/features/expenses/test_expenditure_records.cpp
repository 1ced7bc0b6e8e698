/*
 * Checks the value types behind the expenditure board by calling them directly, with no controller
 * and no waiting. A query turns card clicks and stored filters into fields, a policy built from
 * capability codes decides which cards, expense types and columns exist and which filters may
 * stay, and free functions write the cells and labels. The cases are mostly tables in which
 * several fields are joined with "|", so one text shows what was kept and what was emptied.
 */
#include "features/expenses/desktop_expenditure_models.h"
#include "features/expenses/desktop_expenditure_policy.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// The policy's own order is kept, so the comparison fixes the order of the cards as well as their
// presence.
QStringList metricKeys(const DesktopExpenditurePolicy &policy)
{
    QStringList keys;
    for (const DesktopExpenditureMetric &metric : policy.metrics()) {
        keys.append(metric.key);
    }
    return keys;
}

// As with the cards, the order counts: a column that moves fails the test just like one that is
// missing.
QStringList columnKeys(const DesktopExpenditurePolicy &policy)
{
    QStringList keys;
    for (const DesktopExpenditureColumn &column : expenditureColumns(policy)) {
        keys.append(column.key);
    }
    return keys;
}

// Empty parts are skipped so that an empty text gives an empty set. A plain split would give a set
// holding one empty code.
QSet<QString> codesOf(const QString &joined)
{
    QSet<QString> codes;
    for (const QString &code : joined.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        codes.insert(code);
    }
    return codes;
}

// The payment status and the cost type are left unset on purpose of the defaults: an unset payment
// status is written as 未付 in the cells. Tests overwrite the fields they vary.
DesktopExpenditureRow sampleRow()
{
    DesktopExpenditureRow row;
    row.rowKey = QStringLiteral("r1");
    row.supplierName = QStringLiteral("甲建材");
    row.expenseType = QStringLiteral("项目付款");
    row.businessDate = QStringLiteral("2026-03-05T09:00:00");
    row.paymentMethod = QStringLiteral("cash");
    row.projectNames = QStringLiteral("城南花园");
    row.invoiceStatus = QStringLiteral("issued");
    row.expenseAmount = QStringLiteral("12.5");
    return row;
}

} // namespace

// The board's records without the service: the cards' filters, the policy over capability sets with
// its columns and cells, and the labels.
class TestExpenditureRecords final : public QObject
{
    Q_OBJECT

private slots:
    void togglesCards_data();
    void togglesCards();
    void readsStoredFilters();
    void followsTheCapabilities_data();
    void followsTheCapabilities();
    void normalizesUnderThePolicy_data();
    void normalizesUnderThePolicy();
    void writesTheCells_data();
    void writesTheCells();
    void labelsMethodsCostsAndPayments_data();
    void labelsMethodsCostsAndPayments();
};

// Each case lists card clicks in order, then the four filter fields and the active cards that must
// result.
void TestExpenditureRecords::togglesCards_data()
{
    QTest::addColumn<QStringList>("cards");
    // expenseType|payableType|paymentStatus|paymentMethod after the clicks.
    QTest::addColumn<QString>("filters");
    QTest::addColumn<QStringList>("active");
    // The second click on an active card takes its filter away again, and with no filter left
    // "all" counts as active.
    QTest::newRow("paid twice") << QStringList{"paid", "paid"} << "|||" << QStringList{"all"};
    // Both cards work through the expense type, so the later click replaces the earlier one
    // instead of adding to it.
    QTest::newRow("reimbursement then project payables")
        << QStringList{"reimbursement", "projectPayable"} << "挂账付款|project||"
        << QStringList{"projectPayable"};
    // Payment status, payment method and expense type are separate groups, so one card of each can
    // be active together. The expected cards follow the order in which togglesCards asks for them,
    // not the order of the clicks.
    QTest::newRow("one of each group")
        << QStringList{"unpaid", "bankTransfer", "wage"} << "工资发放||unpaid|bank_transfer"
        << QStringList{"unpaid", "wage", "bankTransfer"};
    QTest::newRow("all clears the groups")
        << QStringList{"unpaid", "cash", "adminPayable", "all"} << "|||" << QStringList{"all"};
    // The total keeps the expense type 挂账付款 and empties only the payable type, so it widens the
    // choice from the admin payables to both kinds.
    QTest::newRow("payable total") << QStringList{"adminPayable", "payableTotal"} << "挂账付款|||"
                                   << QStringList{"payableTotal"};
    // An unknown key is not ignored: the payable type goes from "project" to empty while the
    // expense type stays, which is the same state as a click on payableTotal.
    QTest::newRow("unknown card empties the payable type")
        << QStringList{"projectPayable", "mystery"} << "挂账付款|||" << QStringList{"payableTotal"};
}

void TestExpenditureRecords::togglesCards()
{
    QFETCH(QStringList, cards);
    // A fixed day keeps the test independent of the date it runs on. The year's range then starts
    // at 2026-01-01, which the last check expects to survive the clicks.
    DesktopExpenditureQuery query = DesktopExpenditureQuery::currentYear(QDate(2026, 5, 1));
    // Starting on page 4 makes the reset visible. A new filter can leave fewer pages, so a click
    // must lead back to page 1.
    query.pageNum = 4;
    for (const QString &card : cards) {
        // toggleCard returns the changed query and its result is assigned back, so each click
        // builds on the one before.
        query = query.toggleCard(card);
    }
    QCOMPARE(query.pageNum, 1);
    QTEST(QStringList({query.expenseType, query.payableType, query.paymentStatus, query.paymentMethod})
              .join('|'),
          "filters");
    QStringList active;
    // "mystery" is asked for as well, which shows that an unknown card never counts as active,
    // even after it was clicked.
    for (const char *card :
         {"all", "paid", "unpaid", "projectPayment", "adminPayment", "payableTotal", "projectPayable",
          "adminPayable", "wage", "reimbursement", "cash", "bankTransfer", "mystery"}) {
        if (query.cardActive(card)) {
            active.append(card);
        }
    }
    QTEST(active, "active");
    QCOMPARE(query.beginTime, QStringLiteral("2026-01-01 00:00:00"));
}

// Stored filters are taken as they are. Blanks around a value stay, and a field missing from the
// list is empty instead of getting a default.
void TestExpenditureRecords::readsStoredFilters()
{
    const DesktopExpenditureQuery query = DesktopExpenditureQuery::fromFilters(
        {{"supplierName", " 甲 "}, {"costType", "11"}, {"endTime", "2026-06-30 23:59:59"}}, 3, 20,
        QStringLiteral("expenseAmount"), QStringLiteral("ascending"));
    QCOMPARE(query.pageNum, 3);
    QCOMPARE(query.pageSize, 20);
    QCOMPARE(query.supplierName, QStringLiteral(" 甲 "));
    // No beginTime was stored, so it is empty here, whereas currentYear would have filled in the
    // first of January.
    QCOMPARE(query.beginTime, QString());
    // Twelve entries come out although three went in, so unset filters are written too. The
    // position of costType is checked because the order is part of the result.
    QCOMPARE(query.toFilters().size(), 12);
    QCOMPARE(query.toFilters().at(3), (QPair<QString, QString>{"costType", "11"}));
    QCOMPARE(query.orderByColumn, QStringLiteral("expenseAmount"));
}

// The cases go from no code to the wider sets and name the cards, expense types and columns for
// each. Cards for the payment status are there even with no code.
void TestExpenditureRecords::followsTheCapabilities_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QStringList>("metrics");
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QStringList>("columns");
    // The columns without costType and invoiceStatus, shared by the three cases whose codes bring
    // neither invoices nor cost entries.
    const QStringList fewColumns{"supplierName", "expenseType",   "businessDate", "paymentMethod",
                                 "projectNames", "expenseAmount", "paymentStatus"};
    QTest::newRow("none") << "" << QStringList{"all", "paid", "unpaid"} << QStringList{} << fewColumns;
    // This code brings both extra columns, costType and invoiceStatus, but no wage card.
    QTest::newRow("cost entries")
        << "project_cost_entry"
        << QStringList{"all",           "paid",         "unpaid",         "projectPayment",
                       "adminPayment",  "payableTotal", "projectPayable", "adminPayable",
                       "reimbursement", "cash",         "bankTransfer"}
        << QStringList{"项目付款", "综合付款", "报销付款", "挂账付款"}
        << QStringList{"supplierName", "expenseType",   "costType",      "businessDate", "paymentMethod",
                       "projectNames", "expenseAmount", "invoiceStatus", "paymentStatus"};
    // With the three codes together the only expense type is 工资发放, although performance_bonus by
    // itself gives 绩效发放 in the next case. The outcome depends on the set as a whole and not on
    // each code separately.
    QTest::newRow("wages and manual settlement")
        << "production_report,performance_bonus,manual_settlement"
        << QStringList{"all", "paid", "unpaid", "wage"} << QStringList{"工资发放"} << fewColumns;
    QTest::newRow("performance alone") << "performance_bonus" << QStringList{"all", "paid", "unpaid"}
                                       << QStringList{"绩效发放"} << fewColumns;
    // General payments show the invoice column but no cost type, and of the payable cards only the
    // total and the admin one.
    QTest::newRow("general payments")
        << "admin_payment"
        << QStringList{"all",          "paid",          "unpaid", "adminPayment", "payableTotal",
                       "adminPayable", "reimbursement", "cash",   "bankTransfer"}
        << QStringList{"综合付款", "报销付款", "挂账付款"}
        << QStringList{"supplierName", "expenseType",   "businessDate",  "paymentMethod",
                       "projectNames", "expenseAmount", "invoiceStatus", "paymentStatus"};
}

void TestExpenditureRecords::followsTheCapabilities()
{
    QFETCH(QString, codes);
    const DesktopExpenditurePolicy policy(codesOf(codes));
    QTEST(metricKeys(policy), "metrics");
    QTEST(policy.expenseTypes(), "types");
    QTEST(columnKeys(policy), "columns");
    // Two policies built separately from the same codes must be equal. The controller's test
    // depends on this when it hands over an equal policy and expects no new load.
    QCOMPARE(policy, DesktopExpenditurePolicy(codesOf(codes)));
}

// Every case starts with the same payment method "cash", invoice status "issued", cost type "11"
// and payment status "paid", so an empty place in the result marks a filter the policy removed.
void TestExpenditureRecords::normalizesUnderThePolicy_data()
{
    QTest::addColumn<QString>("codes");
    QTest::addColumn<QString>("expenseType");
    QTest::addColumn<QString>("payableType");
    // expenseType|payableType|paymentMethod|invoiceStatus|costType|paymentStatus after normalize.
    QTest::addColumn<QString>("kept");
    // Only the payment status is left, as it needs no code.
    QTest::newRow("empty set") << ""
                               << "挂账付款"
                               << "project"
                               << "|||||paid";
    // The wage type goes and the payable type goes with it, while method and invoice status stay.
    // The cost type is dropped because project_payment has no such column.
    QTest::newRow("wage without production reports") << "project_payment"
                                                     << "工资发放"
                                                     << "admin"
                                                     << "||cash|issued||paid";
    QTest::newRow("admin payable under admin") << "admin_payment"
                                               << "挂账付款"
                                               << "admin"
                                               << "挂账付款|admin|cash|issued||paid";
    // The payable type "project" stays beside 报销付款, so normalize looks at what the codes permit
    // and not at whether the two fields fit together.
    QTest::newRow("cost entries keep everything") << "project_cost_entry"
                                                  << "报销付款"
                                                  << "project"
                                                  << "报销付款|project|cash|issued|11|paid";
}

void TestExpenditureRecords::normalizesUnderThePolicy()
{
    QFETCH(QString, codes);
    QFETCH(QString, expenseType);
    QFETCH(QString, payableType);
    DesktopExpenditureQuery query;
    query.expenseType = expenseType;
    query.payableType = payableType;
    query.paymentMethod = QStringLiteral("cash");
    query.invoiceStatus = QStringLiteral("issued");
    query.costType = QStringLiteral("11");
    query.paymentStatus = QStringLiteral("paid");
    query.pageNum = 3;
    const DesktopExpenditureQuery normalized = DesktopExpenditurePolicy(codesOf(codes)).normalize(query);
    QTEST(QStringList({normalized.expenseType, normalized.payableType, normalized.paymentMethod,
                       normalized.invoiceStatus, normalized.costType, normalized.paymentStatus})
              .join('|'),
          "kept");
    // Normalizing keeps the page, unlike a card click, which goes back to page 1.
    QCOMPARE(normalized.pageNum, 3);
}

// The screen and the export differ only in the amount. The date is cut to its day in both.
void TestExpenditureRecords::writesTheCells_data()
{
    QTest::addColumn<QString>("businessDate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("exporting");
    QTest::addColumn<QStringList>("cells");
    // The date ends at the "T" and the amount is filled up to two places, so "12.5" becomes
    // "12.50".
    QTest::newRow("screen, date before T")
        << "2026-03-05T09:00:00"
        << "12.5" << false
        << QStringList{"甲建材", "项目付款", "2026-03-05", "现金", "城南花园", "12.50", "已开", "未付"};
    // Here the date ends at a blank instead of a "T", and the amount stays "12.5" as the service
    // sent it.
    QTest::newRow("export keeps the amount")
        << "2026-03-05 09:00"
        << "12.5" << true
        << QStringList{"甲建材", "项目付款", "2026-03-05", "现金", "城南花园", "12.5", "已开", "未付"};
    // "0.125" lies exactly between 0.12 and 0.13. Rounding half to even would give 0.12, so this
    // case settles the direction.
    QTest::newRow("half away from zero")
        << "2026-03-05"
        << "0.125" << false
        << QStringList{"甲建材", "项目付款", "2026-03-05", "现金", "城南花园", "0.13", "已开", "未付"};
    // A missing amount is "-" on the screen but an empty cell in the export, as the next case
    // shows.
    QTest::newRow("no amount on screen")
        << "2026-03-05"
        << "" << false
        << QStringList{"甲建材", "项目付款", "2026-03-05", "现金", "城南花园", "-", "已开", "未付"};
    QTest::newRow("no amount in export")
        << "2026-03-05"
        << "" << true
        << QStringList{"甲建材", "项目付款", "2026-03-05", "现金", "城南花园", "", "已开", "未付"};
}

void TestExpenditureRecords::writesTheCells()
{
    QFETCH(QString, businessDate);
    QFETCH(QString, amount);
    QFETCH(bool, exporting);
    DesktopExpenditureRow row = sampleRow();
    row.businessDate = businessDate;
    // An empty text in the table stands for no amount at all, which the row holds as an empty
    // optional and not as an empty text.
    row.expenseAmount = amount.isEmpty() ? std::nullopt : std::optional<QString>(amount);
    // This policy has the invoice column and no cost type column, which gives the eight cells of
    // each case.
    const DesktopExpenditurePolicy policy({QStringLiteral("project_payment")});
    // Both label sets are empty, so 现金 for "cash" comes from the built-in names.
    QTEST(expenditureCells(row, policy, {}, {}, exporting), "cells");
}

// Each case covers one method, one cost type and one payment status together, so a case name
// describes only part of what it checks.
void TestExpenditureRecords::labelsMethodsCostsAndPayments_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("methodLabel");
    QTest::addColumn<QString>("costType");
    QTest::addColumn<QString>("costTypeName");
    QTest::addColumn<QString>("costLabel");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("paymentLabel");
    // The loaded name 现金付款 replaces the built-in 现金. An empty cost type reads 未设置 and an empty
    // payment status 未付.
    QTest::newRow("dictionary wins") << "cash"
                                     << "现金付款"
                                     << ""
                                     << ""
                                     << "未设置"
                                     << ""
                                     << "未付";
    QTest::newRow("built-in credit") << "credit"
                                     << "供应商挂账"
                                     << "11"
                                     << ""
                                     << "人工费"
                                     << "paid"
                                     << "已付";
    // An unknown method shows its code in the label, while an unknown cost type reads 未识别 without
    // one.
    QTest::newRow("unknown method") << "cheque"
                                    << "未识别（cheque）"
                                    << "99"
                                    << ""
                                    << "未识别"
                                    << "pending"
                                    << "审批中";
    // The code 99 has no loaded label, so the name carried by the row is used. A payment status
    // without a label is shown as it came.
    QTest::newRow("no method, named cost") << ""
                                           << "-"
                                           << "99"
                                           << "机械费"
                                           << "机械费"
                                           << "refunded"
                                           << "refunded";
}

void TestExpenditureRecords::labelsMethodsCostsAndPayments()
{
    QFETCH(QString, method);
    QFETCH(QString, costType);
    QFETCH(QString, costTypeName);
    QFETCH(QString, payment);
    // Only "cash" and "11" are loaded. The other codes have to take the fallback paths, which
    // keeps those apart from the dictionary lookup.
    DesktopExpenditureOptions methods;
    methods.insert(QStringLiteral("cash"), QStringLiteral("现金付款"));
    DesktopExpenditureOptions costs;
    costs.insert(QStringLiteral("11"), QStringLiteral("人工费"));
    DesktopExpenditureRow row = sampleRow();
    row.costType = costType;
    row.costTypeName = costTypeName;
    QTEST(expenditureMethodLabel(method, methods), "methodLabel");
    QTEST(expenditureCostLabel(row, costs), "costLabel");
    QTEST(expenditurePaymentLabel(payment), "paymentLabel");
}

// No widget is needed for values and texts, so the test runs without a GUI application.
APP_TEST_GUILESS_MAIN(TestExpenditureRecords)
#include "test_expenditure_records.moc"
