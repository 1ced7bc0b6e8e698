/*
 * Checks the settlement arithmetic and the texts made from it: costs, profit, bonus, amount
 * formatting, ratio lookup and amounts in Chinese capitals. The figure tests fill a
 * SettlementFigureInputs, change what they are about and pass it to SettlementFigures::of, which
 * returns the computed results. The other tests call the formatting functions directly, mostly
 * from data rows. Amounts are written as decimal text and parsed to Decimal, so the expected cents
 * do not depend on binary floating point.
 */
#include "features/settlements/settlement_amount_capitals.h"
#include "features/settlements/settlement_figures.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

Decimal amount(const QString &text)
{
    return Decimal::fromText(text);
}

// An empty text stands for a missing amount, which lets a data row write "" where the tested
// function should get no value.
std::optional<Decimal> maybe(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(amount(text));
}

// The full set with cost entries and allocated expenses: every kind automatic but other, bonus in use.
DesktopSettlementCapability fullSuite()
{
    DesktopSettlementCapability capability;
    capability.laborCost = DesktopSettlementCostMode::automatic;
    capability.materialCost = DesktopSettlementCostMode::automatic;
    capability.paymentAmount = DesktopSettlementCostMode::automatic;
    capability.reimbursementAmount = DesktopSettlementCostMode::automatic;
    capability.otherCost = DesktopSettlementCostMode::manual;
    capability.costEntryAmount = DesktopSettlementCostMode::automatic;
    capability.allocatedCost = DesktopSettlementCostMode::automatic;
    capability.performanceBonus = true;
    return capability;
}

// The costs without the allocated share are 352.40 + 200.50 + 120 + 34.78 + 21.02 + 10 = 738.70.
// Two tests expect results worked out from these numbers, so changing one input changes their
// expectations too.
SettlementFigureInputs workedExample()
{
    SettlementFigureInputs inputs;
    inputs.capability = fullSuite();
    inputs.receivable = amount(QStringLiteral("888.88"));
    inputs.otherTyped = amount(QStringLiteral("10"));
    inputs.laborService = amount(QStringLiteral("352.40"));
    inputs.materialService = amount(QStringLiteral("200.50"));
    inputs.payment = amount(QStringLiteral("120"));
    inputs.reimbursement = amount(QStringLiteral("34.78"));
    inputs.costEntry = amount(QStringLiteral("21.02"));
    inputs.allocatedRatio = amount(QStringLiteral("0.03"));
    inputs.bonusRatio = amount(QStringLiteral("0.05"));
    return inputs;
}

} // namespace

class TestSettlementFigures final : public QObject
{
    Q_OBJECT

private slots:
    void workedExample_data();
    void workedExample();
    void typedCostsCountByTheirModes();
    void noBonusWithoutProfitOrBonusPart_data();
    void noBonusWithoutProfitOrBonusPart();
    void formatAmount_data();
    void formatAmount();
    void ratioTexts();
    void ratioForValue_data();
    void ratioForValue();
    void capitals_data();
    void capitals();
};

// The difference column holds the message for the user, and an empty text means that there is
// none. The lines are measured against a bonus total of 6.18.
void TestSettlementFigures::workedExample_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("difference");

    QTest::newRow("split to the cent") << QStringList{"5.18", "1"} << "";
    QTest::newRow("two cents missing") << QStringList{"5.16", "1"} << "奖金金额未分配完毕，还差 0.02 元";
    QTest::newRow("one cent missing") << QStringList{"5.17", "1"} << "奖金金额未分配完毕，还差 0.01 元";
    // 5.19 + 1 = 6.19 is more than 6.18, so the message changes from what is still missing to what
    // is too much.
    QTest::newRow("one cent over") << QStringList{"5.19", "1"} << "已分配超过奖金总额，多出 0.01 元";
    QTest::newRow("no lines") << QStringList{} << "奖金金额未分配完毕，还差 6.18 元";
    QTest::newRow("a blank line counts as nothing") << QStringList{"6.18", ""} << "";
}

void TestSettlementFigures::workedExample()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, difference);

    // The leading colons are needed: inside the class the plain name finds the test slot, which
    // returns nothing.
    SettlementFigureInputs inputs = ::workedExample();
    for (const QString &line : lines) {
        // The blank line of the last row becomes an empty optional here, so the list may hold
        // entries without an amount.
        inputs.bonusLines.append(maybe(line));
    }
    const SettlementFigures figures = SettlementFigures::of(inputs);
    // 888.88 × 0.03 = 26.6664, rounded to 26.67 before it enters the total: 738.70 + 26.67 =
    // 765.37.
    QCOMPARE(figures.allocatedCost.toString(), QStringLiteral("26.67"));
    // Added exactly, never rounded.
    QCOMPARE(figures.totalCost, amount(QStringLiteral("765.37")));
    // 888.88 − 765.37 = 123.51.
    QCOMPARE(figures.profit.toString(), QStringLiteral("123.51"));
    // 123.51 / 888.88 is about 13.89501 percent, just above the half, so two places give 13.90.
    QCOMPARE(settlementProfitRateText(figures.profitPercent), QStringLiteral("13.90%"));
    // 6.1755 halves away from zero.
    QCOMPARE(figures.bonusTotal.toString(), QStringLiteral("6.18"));
    QVERIFY(figures.hasBonus());
    // An absent difference is turned into an empty text to match the rows where the bonus is split
    // completely.
    QCOMPARE(settlementBonusDifference(figures.bonusTotal, figures.allocatedBonusTotal).value_or(QString()),
             difference);
}

void TestSettlementFigures::typedCostsCountByTheirModes()
{
    // A manual tenant types labour and material; the service's figures of hidden kinds never count.
    SettlementFigureInputs inputs;
    // The modes not set here keep their defaults and add nothing to the total.
    inputs.capability.manualSettlement = true;
    inputs.capability.laborCost = DesktopSettlementCostMode::manual;
    inputs.capability.materialCost = DesktopSettlementCostMode::manual;
    inputs.capability.otherCost = DesktopSettlementCostMode::manual;
    inputs.receivable = amount(QStringLiteral("1000"));
    inputs.laborTyped = amount(QStringLiteral("100.10"));
    inputs.materialTyped = amount(QStringLiteral("200.20"));
    inputs.otherTyped = amount(QStringLiteral("0.05"));
    // A service figure next to a typed labor cost. If it were counted, the total would no longer
    // be 300.35.
    inputs.laborService = amount(QStringLiteral("999"));
    const SettlementFigures figures = SettlementFigures::of(inputs);
    QCOMPARE(figures.displayLaborCost.toString(), QStringLiteral("100.10"));
    // 100.10 + 200.20 + 0.05 = 300.35, which leaves 699.65 of the 1000.
    QCOMPARE(figures.totalCost, amount(QStringLiteral("300.35")));
    QCOMPARE(figures.profit.toString(), QStringLiteral("699.65"));
    // The profit is positive, but the inputs have neither the bonus flag nor a bonus ratio, so the
    // total stays zero.
    QCOMPARE(figures.bonusTotal, Decimal());

    // Other cost counts only where it is typed.
    inputs.capability.otherCost = DesktopSettlementCostMode::hidden;
    // The typed 0.05 is still in the inputs; only its mode has changed. The figures are computed
    // anew from the inputs, so the earlier result is not affected.
    QCOMPARE(SettlementFigures::of(inputs).totalCost, amount(QStringLiteral("300.30")));
    // Without a receivable the rate waits.
    inputs.receivable.reset();
    QCOMPARE(settlementProfitRateText(SettlementFigures::of(inputs).profitPercent), QStringLiteral("待计算"));
}

void TestSettlementFigures::noBonusWithoutProfitOrBonusPart_data()
{
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<bool>("bonusPart");
    QTest::addColumn<QString>("profit");

    // The receivable equals the 738.70 of costs, which puts the profit on the boundary: zero earns
    // no bonus, just like a loss.
    QTest::newRow("profit exactly 0") << "738.70" << true << "0.00";
    QTest::newRow("a loss") << "500" << true << "-238.70";
    // 888.88 − 738.70 = 150.18 is a real profit, so here only the missing bonus part keeps the
    // bonus at zero.
    QTest::newRow("no bonus part") << "888.88" << false << "150.18";
}

void TestSettlementFigures::noBonusWithoutProfitOrBonusPart()
{
    QFETCH(QString, receivable);
    QFETCH(bool, bonusPart);
    QFETCH(QString, profit);

    SettlementFigureInputs inputs = ::workedExample();
    inputs.capability.performanceBonus = bonusPart;
    // Without the ratio the costs stay at 738.70 for any receivable. With it, three percent of the
    // receivable would be added and the first row would no longer end at exactly zero.
    inputs.allocatedRatio.reset();
    inputs.receivable = amount(receivable);
    const SettlementFigures figures = SettlementFigures::of(inputs);
    QCOMPARE(figures.profit.toFixed2(), profit);
    QCOMPARE(figures.bonusTotal, Decimal());
    QVERIFY(!figures.hasBonus());
}

void TestSettlementFigures::formatAmount_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("symbol");
    QTest::addColumn<QString>("text");

    QTest::newRow("grouped with the symbol") << "1000000" << true << "¥ 1,000,000.00";
    // The minus stands between the symbol and the digits, and the grouping counts digits only. The
    // third decimal, 9, rounds .219 to .22.
    QTest::newRow("negative, rounded") << "-9876543.219" << true << "¥ -9,876,543.22";
    QTest::newRow("zero without the symbol") << "0" << false << "0.00";
    // The sign of the rounded value: no "-0.00".
    QTest::newRow("tiny negative") << "-0.004" << false << "0.00";
    // The nearest double to 2.675 lies slightly below it and would round to 2.67, so this row
    // holds only with decimal arithmetic.
    QTest::newRow("half away from zero") << "2.675" << false << "2.68";
    QTest::newRow("small") << "999.5" << true << "¥ 999.50";
}

void TestSettlementFigures::formatAmount()
{
    QFETCH(QString, value);
    QFETCH(bool, symbol);
    QFETCH(QString, text);

    QCOMPARE(formatSettlementAmount(amount(value), symbol), text);
}

void TestSettlementFigures::ratioTexts()
{
    // Ratios are fractions, not percentages: 0.05 is shown as 5.00%.
    QCOMPARE(settlementRatioLabel(QStringLiteral("项目奖金比例"), amount(QStringLiteral("0.05"))),
             QStringLiteral("项目奖金比例 (5.00%)"));
    QCOMPARE(settlementPercentText(amount(QStringLiteral("0.125"))), QStringLiteral("12.50%"));
}

void TestSettlementFigures::ratioForValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");

    QTest::newRow("exact") << "0.05"
                           << "11"
                           << "项目奖金比例";
    // The distance to 0.03 is 0.0000005, inside the tolerance, so the offered ratio is returned
    // with its own id and name.
    QTest::newRow("within a millionth") << "0.0300005"
                                        << "21"
                                        << "待摊费用";
    // A value that matches no offered ratio still gives a result, with an empty id and the
    // percentage as its name.
    QTest::newRow("none offered") << "0.125"
                                  << ""
                                  << "12.50%";
    // The distance is exactly 0.000001 and must not match, so the tolerance leaves out its own
    // bound. The name is the rounded percentage of 3.0001.
    QTest::newRow("just beyond a millionth") << "0.030001"
                                             << ""
                                             << "3.00%";
}

void TestSettlementFigures::ratioForValue()
{
    QFETCH(QString, value);
    QFETCH(QString, id);
    QFETCH(QString, name);

    const QList<DesktopSettlementRatio> ratios = {
        {QStringLiteral("11"), QStringLiteral("项目奖金比例"), amount(QStringLiteral("0.05"))},
        {QStringLiteral("21"), QStringLiteral("待摊费用"), amount(QStringLiteral("0.03"))}};
    const std::optional<DesktopSettlementRatio> ratio = settlementRatioForValue(ratios, amount(value));
    // QVERIFY leaves the slot on failure, so the optional is not dereferenced when empty.
    QVERIFY(ratio);
    QCOMPARE(ratio->id, id);
    QCOMPARE(ratio->name, name);
    // Only a missing value gives no ratio at all, unlike a value that nothing matches.
    QVERIFY(!settlementRatioForValue(ratios, std::nullopt));
}

// The integer part is read in sections of four digits, with 万, 亿 and 万亿 as their units. Zeros
// inside a number shrink to one 零, and 整 closes an amount without cents.
void TestSettlementFigures::capitals_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("zero") << "0"
                          << "";
    QTest::newRow("negative") << "-5"
                              << "";
    QTest::newRow("1") << "1"
                       << "壹元整";
    QTest::newRow("10") << "10"
                        << "壹拾元整";
    // Two zeros in a row are written as a single 零.
    QTest::newRow("1001") << "1001"
                          << "壹仟零壹元整";
    // The zero at the end is not written, only the one between the digits.
    QTest::newRow("1010") << "1010"
                          << "壹仟零壹拾元整";
    QTest::newRow("1100") << "1100"
                          << "壹仟壹佰元整";
    QTest::newRow("1234.56") << "1234.56"
                             << "壹仟贰佰叁拾肆元伍角陆分";
    QTest::newRow("1234.5") << "1234.5"
                            << "壹仟贰佰叁拾肆元伍角";
    // The empty jiao place is marked by 零 before the fen.
    QTest::newRow("1.05") << "1.05"
                          << "壹元零伍分";
    // The digits split into 1, 0000 and 0001. The middle section is empty, so it leaves no 万, just
    // one 零.
    QTest::newRow("a zero section between") << "100000001"
                                            << "壹亿零壹元整";
    QTest::newRow("10010000") << "10010000"
                              << "壹仟零壹万元整";
    QTest::newRow("100000000") << "100000000"
                               << "壹亿元整";
    // Rounding is on the exact amount.
    QTest::newRow("2.675") << "2.675"
                           << "贰元陆角捌分";
    // The nearest double to 1.005 lies just below it and would lose the cent; the decimal value
    // gives 1.01.
    QTest::newRow("1.005") << "1.005"
                           << "壹元零壹分";
    QTest::newRow("1.004") << "1.004"
                           << "壹元整";
    // A lower section with leading zeros is joined by one 零.
    QTest::newRow("10005") << "10005"
                           << "壹万零伍元整";
    // The sections are 1200 and 0005. The zeros on both sides of 万 still give only one 零.
    QTest::newRow("12000005") << "12000005"
                              << "壹仟贰佰万零伍元整";
    // No 零 after 元 when the yuan ends in zero sections.
    QTest::newRow("100000000.5") << "100000000.5"
                                 << "壹亿元伍角";
    // The 零 here belongs to the empty jiao place, not to the zeros of the yuan.
    QTest::newRow("100000000.05") << "100000000.05"
                                  << "壹亿元零伍分";
    // Below one yuan: no 元.
    QTest::newRow("0.5") << "0.5"
                         << "伍角";
    QTest::newRow("0.05") << "0.05"
                          << "伍分";
    // The amount rounds to 0.00 and is then treated like zero, with no text.
    QTest::newRow("0.004") << "0.004"
                           << "";
    // Four full sections, the largest amount to the cent that still gets a text.
    QTest::newRow("sixteen digits")
        << "9999999999999999.99"
        << "玖仟玖佰玖拾玖万亿玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分";
    QTest::newRow("a trillion") << "1000000000000"
                                << "壹万亿元整";
    // Seventeen digits would need a fifth section, so the result is empty.
    QTest::newRow("10^16 and up") << "10000000000000000"
                                  << "";
}

void TestSettlementFigures::capitals()
{
    QFETCH(QString, value);
    QFETCH(QString, text);

    QCOMPARE(settlementAmountInCapitals(maybe(value)), text);
}

APP_TEST_GUILESS_MAIN(TestSettlementFigures)
#include "test_settlement_figures.moc"
