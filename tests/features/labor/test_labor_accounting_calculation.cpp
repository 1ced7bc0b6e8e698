/*
 * Pins down the decimal arithmetic of labour lines, row by row, as texts with two places. A line
 * is made from three typed texts and two shift lengths in minutes; its results are then read as
 * texts or as JSON numbers, and finished lines are summed into totals. Rounding happens at each
 * step and halves go away from zero, so the order of rounding shows in the expected values. Stored
 * entries follow a more lenient path that keeps what typed input would turn into 0.
 */
#include "core/errors.h"
#include "features/labor/labor_accounting_calculation.h"
#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

// The exact arithmetic of a labour line and of a report's totals.
class TestLaborAccountingCalculation final : public QObject
{
    Q_OBJECT

private slots:
    void line_data();
    void line();
    void jsonNumbersComeFromTheTwoPlaceTexts_data();
    void jsonNumbersComeFromTheTwoPlaceTexts();
    void shiftLengthsBelowOneMinuteFail_data();
    void shiftLengthsBelowOneMinuteFail();
    void totals_data();
    void totals();
    void storedEntries_data();
    void storedEntries();
};

void TestLaborAccountingCalculation::line_data()
{
    QTest::addColumn<QString>("shifts");
    QTest::addColumn<int>("normalMinutes");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<int>("overtimeMinutes");
    QTest::addColumn<QString>("price");
    // normal shifts, overtime hours, price, overtime shifts, work hours, amount
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("positivePrice");

    // Three shifts of 480 minutes are 24 hours, plus 2.5 makes 26.50. Overtime is 2.5 / 6 =
    // 0.4166..., rounded to 0.42 shifts, and (3 + 0.42) * 150 = 513.00.
    QTest::newRow("worked example") << "3" << 480 << "2.5" << 360 << "150"
                                    << QStringList{"3.00", "2.50", "150.00", "0.42", "26.50", "513.00"}
                                    << true;
    QTest::newRow("a whole overtime shift")
        << "1" << 480 << "6" << 360 << "200"
        << QStringList{"1.00", "6.00", "200.00", "1.00", "14.00", "400.00"} << true;
    // 0.03 hours / 6 is exactly 0.005. Rounding halves to even would give 0.00 and an amount of
    // nothing.
    QTest::newRow("quotient 0.005 goes up, not to even")
        << "0" << 480 << "0.03" << 360 << "1" << QStringList{"0.00", "0.03", "1.00", "0.01", "0.03", "0.01"}
        << true;
    // 0.05 * 0.50 is exactly 0.025, which must become 0.03.
    QTest::newRow("amount 0.025 goes up")
        << "0.05" << 480 << "0" << 360 << "0.50"
        << QStringList{"0.05", "0.00", "0.50", "0.00", "0.40", "0.03"} << true;
    // A shift of 390 minutes is 6.5 hours, so 0.01 shifts are 0.065 hours, shown as 0.07.
    QTest::newRow("normal hours 0.065 go up")
        << "0.01" << 390 << "0" << 360 << "10" << QStringList{"0.01", "0.00", "10.00", "0.00", "0.07", "0.10"}
        << true;
    // 1 / 6 is rounded to 0.17 before it is multiplied: 0.17 * 300 = 51.00. The unrounded quotient
    // would give 50.00.
    QTest::newRow("the rounded overtime enters the amount")
        << "0" << 480 << "1" << 360 << "300" << QStringList{"0.00", "1.00", "300.00", "0.17", "1.00", "51.00"}
        << true;
    // The entries are rounded before use: 1.01 shifts, 2.68 hours, price 0.13. The amount is (1.01
    // + 0.45) * 0.13 = 0.1898, so 0.19; with the entries as typed it would come to 0.18.
    QTest::newRow("entries rounded half away: 1.005, 2.675")
        << "1.005" << 480 << "2.675" << 360 << "0.125"
        << QStringList{"1.01", "2.68", "0.13", "0.45", "10.76", "0.19"} << true;
    QTest::newRow("negative, empty and letters count as 0")
        << "-2" << 480 << "" << 360 << "abc" << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}
        << false;
    QTest::newRow("lone point, lone sign, blank inside")
        << "." << 480 << "+" << 360 << "1 0" << QStringList{"0.00", "0.00", "0.00", "0.00", "0.00", "0.00"}
        << false;
    // 100 / 6 gives 16.67 overtime shifts, and (7 + 16.67) * 0.5 = 11.835 goes up to 11.84.
    QTest::newRow("blanks around, exponent, lone leading and trailing point")
        << " 7 " << 480 << "1e2" << 360 << ".5"
        << QStringList{"7.00", "100.00", "0.50", "16.67", "156.00", "11.84"} << true;
    // 0.15 / 6 is exactly 0.025 and becomes 0.03, so the amount is 1.03 * 20 = 20.60.
    QTest::newRow("signed exponent and trailing point")
        << "+1." << 480 << "1.5e-1" << 360 << "2E1"
        << QStringList{"1.00", "0.15", "20.00", "0.03", "8.15", "20.60"} << true;
    // Whether a price is positive is decided after rounding: 0.004 becomes 0.00 and no longer
    // counts, though the 8 work hours remain.
    QTest::newRow("price 0.004 rounds to nothing")
        << "1" << 480 << "0" << 360 << "0.004" << QStringList{"1.00", "0.00", "0.00", "0.00", "8.00", "0.00"}
        << false;
    // One text is refused for its 201 digits, the other for its exponent of 1001. Both fall back
    // to 0 without failing the line, and the price of 5 still counts.
    QTest::newRow("text the bounded reader refuses counts as 0")
        << QString(201, QLatin1Char('1')) << 480 << "1e1001" << 360 << "5"
        << QStringList{"0.00", "0.00", "5.00", "0.00", "0.00", "0.00"} << true;
    // The amount has 22 digits, more than a double can hold, so arithmetic in floating point would
    // fail this row.
    QTest::newRow("ten digits before the point stay exact")
        << "9999999999.99" << 480 << "0" << 360 << "9999999999.99"
        << QStringList{"9999999999.99", "0.00",           "9999999999.99",
                       "0.00",          "79999999999.92", "99999999999800000000.00"}
        << true;
}

void TestLaborAccountingCalculation::line()
{
    QFETCH(QString, shifts);
    QFETCH(int, normalMinutes);
    QFETCH(QString, hours);
    QFETCH(int, overtimeMinutes);
    QFETCH(QString, price);
    QFETCH(QStringList, texts);
    const LaborAccountingCalculation line =
        LaborAccountingCalculation::fromInput(shifts, normalMinutes, hours, overtimeMinutes, price);
    // The six results are compared as one list, so their order here must match the order of the
    // texts column.
    QCOMPARE((QStringList{line.normalShiftCountText(), line.overtimeHoursText(), line.unitPriceText(),
                          line.overtimeShiftCountText(), line.workHoursText(), line.amountText()}),
             texts);
    QTEST(line.hasPositiveUnitPrice(), "positivePrice");
}

// The JSON value must carry the rounded text, as in 0.42 and not 0.41666..., and whole values keep
// their ".0".
void TestLaborAccountingCalculation::jsonNumbersComeFromTheTwoPlaceTexts_data()
{
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("overtimeShifts");
    QTest::addColumn<QString>("overtimePrice");
    QTest::newRow("worked example") << "2.5"
                                    << "150"
                                    << "0.42"
                                    << "150.0";
    QTest::newRow("half a shift, a fraction of a price") << "3"
                                                         << "1.50"
                                                         << "0.5"
                                                         << "1.5";
    // 12 hours make 2.0 shifts, which holds only while the default overtime shift is 360 minutes;
    // changing that default changes the expected shifts in these rows.
    QTest::newRow("whole shifts") << "12"
                                  << "2"
                                  << "2.0"
                                  << "2.0";
    QTest::newRow("nothing") << ""
                             << ""
                             << "0.0"
                             << "0.0";
    QTest::newRow("ten digits") << "0"
                                << "1234567890.12"
                                << "0.0"
                                << "1234567890.12";
}

void TestLaborAccountingCalculation::jsonNumbersComeFromTheTwoPlaceTexts()
{
    QFETCH(QString, hours);
    QFETCH(QString, price);
    const LaborAccountingCalculation line = LaborAccountingCalculation::fromInput(
        QStringLiteral("1"), LaborAccountingCalculation::defaultNormalShiftMinutes, hours,
        LaborAccountingCalculation::defaultOvertimeShiftMinutes, price);
    // An integer would be written as "2" instead of "2.0", so the number type is checked before
    // the text.
    QVERIFY(line.overtimeShiftCountJson().is_number_float());
    QVERIFY(line.overtimeUnitPriceJson().is_number_float());
    QTEST(QString::fromStdString(line.overtimeShiftCountJson().dump()), "overtimeShifts");
    QTEST(QString::fromStdString(line.overtimeUnitPriceJson().dump()), "overtimePrice");
}

// Zero is tried for each length on its own, so a guard on only one of them would be noticed; -1
// covers values below zero.
void TestLaborAccountingCalculation::shiftLengthsBelowOneMinuteFail_data()
{
    QTest::addColumn<int>("normalMinutes");
    QTest::addColumn<int>("overtimeMinutes");
    QTest::newRow("normal 0") << 0 << 360;
    QTest::newRow("overtime 0") << 480 << 0;
    QTest::newRow("negative") << -1 << 360;
}

void TestLaborAccountingCalculation::shiftLengthsBelowOneMinuteFail()
{
    QFETCH(int, normalMinutes);
    QFETCH(int, overtimeMinutes);
    // Stays null if nothing is thrown. The failure is kept and compared after the try block, so a
    // missing exception does not pass unnoticed.
    std::exception_ptr failure;
    try {
        LaborAccountingCalculation::fromInput(QStringLiteral("1"), normalMinutes, QStringLiteral("1"),
                                              overtimeMinutes, QStringLiteral("1"));
    } catch (...) {
        failure = std::current_exception();
    }
    // The same message is expected whichever of the two lengths is wrong.
    QCOMPARE(failureOf(failure), QStringLiteral("argument: 班次分钟数必须大于 0"));
}

void TestLaborAccountingCalculation::totals_data()
{
    QTest::addColumn<QList<QStringList>>("lines");
    QTest::addColumn<QString>("workHours");
    QTest::addColumn<QString>("amount");
    // An empty report still has totals, shown as 0.00 and not as empty text.
    QTest::newRow("no lines") << QList<QStringList>{} << "0.00"
                              << "0.00";
    // The second line adds 8 hours and 200 to the worked example: 26.50 + 8 = 34.50 and 513 + 200
    // = 713.00.
    QTest::newRow("the worked example and one plain line")
        << QList<QStringList>{{"3", "2.5", "150"}, {"1", "0", "200"}} << "34.50"
        << "713.00";
    // Each line's 0.025 is already 0.03 when it is summed, giving 0.06. Summing first and rounding
    // afterwards would give 0.05, which would not match the lines shown.
    QTest::newRow("sums of rounded lines")
        << QList<QStringList>{{"0.05", "0", "0.50"}, {"0.05", "0", "0.50"}} << "0.80"
        << "0.06";
}

void TestLaborAccountingCalculation::totals()
{
    QFETCH(QList<QStringList>, lines);
    QList<LaborAccountingCalculation> calculations;
    for (const QStringList &line : lines) {
        // The inner lists hold shifts, overtime hours and price in that order; the shift lengths
        // are fixed at 480 and 360 minutes.
        calculations.append(
            LaborAccountingCalculation::fromInput(line.at(0), 480, line.at(1), 360, line.at(2)));
    }
    const LaborAccountingTotals totals = LaborAccountingTotals::sum(calculations);
    QTEST(totals.workHoursText(), "workHours");
    QTEST(totals.amountText(), "amount");
}

// Unlike typed input, a stored value keeps its sign, and text that is no number comes back
// unchanged instead of as 0, so existing data stays visible.
void TestLaborAccountingCalculation::storedEntries_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a whole number") << "1"
                                    << "1.00";
    // The double nearest to 1.005 lies slightly below it and would round to 1.00; the decimal text
    // gives 1.01.
    QTest::newRow("a half rounds away from zero, not as a double would") << "1.005"
                                                                         << "1.01";
    QTest::newRow("blanks around") << " 2.5 "
                                   << "2.50";
    QTest::newRow("exponent") << "1e2"
                              << "100.00";
    QTest::newRow("a negative value kept") << "-2"
                                           << "-2.00";
    QTest::newRow("text that is no number stays") << "两班"
                                                  << "两班";
    QTest::newRow("empty stays") << ""
                                 << "";
}

void TestLaborAccountingCalculation::storedEntries()
{
    QFETCH(QString, stored);
    QTEST(LaborAccountingCalculation::normalizedStoredEntry(stored), "shown");
}

APP_TEST_GUILESS_MAIN(TestLaborAccountingCalculation)
#include "test_labor_accounting_calculation.moc"
