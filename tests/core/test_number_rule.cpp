/*
 * Checks how a rule made of a label, a scale, a sign and optional bounds turns typed text into an
 * exact figure or a message naming the broken rule. The read tests cover finished text, including
 * the rule that rounds extra decimals instead of refusing them. The typed tests cover text still
 * being entered: what prefix is kept, whether an input takes it, and what the user is told about a
 * refused edit. The display tests turn sent figures back into text. Kept prefixes and shown reals
 * are read back, so that typing, display and reading agree.
 */
#include "core/number_rule.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

#include <cmath>

class TestNumberRule final : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void formsOwnTextReplacesOnlyItsFault();
    void wholeNumbersAndBounds_data();
    void wholeNumbersAndBounds();
    void roundsWhereTheFormRounds_data();
    void roundsWhereTheFormRounds();
    void typedPrefix_data();
    void typedPrefix();
    void displayQuantity_data();
    void displayQuantity();
    void displayFixed_data();
    void displayFixed();
    void displayReal_data();
    void displayReal();
    void typedRefusal_data();
    void typedRefusal();
};

void TestNumberRule::read_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("positive");
    // The figure's text as kept, or the message that names the broken rule.
    QTest::addColumn<QString>("value");
    // In this table exactly one of value and message is filled per row, so a reading that gives
    // both, or neither, fails.
    QTest::addColumn<QString>("message");

    QTest::newRow("blanks around") << " 12 " << true << "12"
                                   << "";
    QTest::newRow("cents kept") << "10004.00" << true << "10004.00"
                                << "";
    QTest::newRow("grouped") << "1,280.50" << true << "1280.50"
                             << "";
    QTest::newRow("zeros past the cents") << "12.350" << true << "12.350"
                                          << "";
    QTest::newRow("fifteen digits") << "1234567890123.45" << true << "1234567890123.45"
                                    << "";
    QTest::newRow("sub-cent") << "1.005" << true << ""
                              << "金额最多保留 2 位小数";
    // Not taken for zero: without rounding, the third decimal is the fault that gets reported. The
    // rounding table below treats a similar figure, 0.004, as zero.
    QTest::newRow("sub-cent of zero") << "0.001" << true << ""
                                      << "金额最多保留 2 位小数";
    QTest::newRow("negative") << "-1" << true << ""
                              << "金额必须大于 0";
    // The same -1 breaks both rules, but the wording follows the rule's sign: "must be above 0"
    // for Positive, "cannot be below 0" for NonNegative.
    QTest::newRow("negative, zero allowed") << "-1" << false << ""
                                            << "金额不能小于 0";
    QTest::newRow("zero") << "0.00" << true << ""
                          << "金额必须大于 0";
    QTest::newRow("zero allowed") << "0" << false << "0"
                                  << "";
    QTest::newRow("thirty digits") << "123456789012345678901234567890" << true << ""
                                   << "金额最多 15 位有效数字";
    QTest::newRow("sixteen whole digits") << "1000000000000000" << true << ""
                                          << "金额最多 15 位有效数字";
    // Text that would be a number in another notation gets advice of its own, not the general
    // "must be a number" message.
    QTest::newRow("exponent") << "1e3" << true << ""
                              << "金额请直接写出数字，不用科学计数法";
    QTest::newRow("full-width digits") << QStringLiteral("１２") << true << ""
                                       << "金额请用半角数字输入";
    // One full-width character is enough for this message, even among half-width digits; here both
    // the 2 and the point are full-width.
    QTest::newRow("full-width point") << QStringLiteral("1２．5") << true << ""
                                      << "金额请用半角数字输入";
    QTest::newRow("letters") << "abc" << true << ""
                             << "金额须为数字";
    QTest::newRow("plus") << "+1" << true << ""
                          << "金额须为数字";
    QTest::newRow("bad grouping") << "1,0000" << true << ""
                                  << "金额须为数字";
    // Blanks are trimmed before the check for emptiness, so two spaces ask for an entry rather
    // than complain about a non-number.
    QTest::newRow("empty") << "  " << true << ""
                           << "请输入金额";
    // What an input holds while a figure is typed reads as that figure.
    QTest::newRow("leading point") << ".5" << true << "0.5"
                                   << "";
    QTest::newRow("trailing point") << "5." << true << "5"
                                    << "";
    // Both allowances work together: the comma is checked as grouping and dropped, and the bare
    // point at the end goes too, leaving 1000.
    QTest::newRow("grouped, trailing point") << "1,000." << true << "1000"
                                             << "";
    QTest::newRow("lone point") << "." << true << ""
                                << "金额须为数字";
    QTest::newRow("two points") << "5.." << true << ""
                                << "金额须为数字";
    // The text behind the minus is still understood as a grouped number, so the message names the
    // sign and not the format.
    QTest::newRow("negative grouped") << "-1,000" << false << ""
                                      << "金额不能小于 0";
    QTest::newRow("negative leading point") << "-.5" << false << ""
                                            << "金额不能小于 0";
}

void TestNumberRule::read()
{
    QFETCH(QString, text);
    QFETCH(bool, positive);
    QFETCH(QString, value);
    QFETCH(QString, message);

    const NumberRule::Rule rule = NumberRule::money(
        QStringLiteral("金额"), positive ? NumberRule::Sign::Positive : NumberRule::Sign::NonNegative);
    const NumberRule::Reading reading = NumberRule::read(text, rule);
    QCOMPARE(reading.value ? reading.value->toString() : QString(), value);
    QCOMPARE(reading.message, message);
    // ok() and an empty message must agree, so a caller may test either one.
    QCOMPARE(reading.ok(), message.isEmpty());
}

void TestNumberRule::formsOwnTextReplacesOnlyItsFault()
{
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("付款金额"));
    // The texts are keyed by fault, so replacing Zero and Negative leaves Scale on its standard
    // wording, which is built from the label: 付款金额 followed by the two-decimal message.
    rule.texts[NumberRule::Fault::Zero] = QStringLiteral("付款金额必须大于 0");
    rule.texts[NumberRule::Fault::Negative] = QStringLiteral("付款金额必须大于 0");

    QCOMPARE(NumberRule::read(u"0", rule).message, QStringLiteral("付款金额必须大于 0"));
    // The fault is compared as well as the message, since callers can look up their own text by
    // it.
    QCOMPARE(NumberRule::read(u"1.005", rule).fault, NumberRule::Fault::Scale);
    QCOMPARE(NumberRule::read(u"1.005", rule).message, QStringLiteral("付款金额最多保留 2 位小数"));
}

void TestNumberRule::roundsWhereTheFormRounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("positive");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("message");

    // The default rule refuses this same text for its third decimal; with PastScale::Round it is
    // rounded instead.
    QTest::newRow("half a cent up") << "1.005" << true << "1.01"
                                    << "";
    QTest::newRow("grouped") << "1,000.005" << true << "1000.01"
                             << "";
    // The nearest double to 2.675 is slightly smaller and would round to 2.67, so this row holds
    // only for decimal arithmetic.
    QTest::newRow("exact half") << "2.675" << true << "2.68"
                                << "";
    // Rounding must happen in one step. Going through three decimals first would make 1.005 and
    // then 1.01.
    QTest::newRow("below half a cent") << "1.0049" << true << "1.00"
                                       << "";
    QTest::newRow("cents kept as typed") << "1.50" << true << "1.50"
                                         << "";
    // Zero is judged after rounding: 0.004 becomes 0.00, which a Positive rule refuses.
    QTest::newRow("rounds to zero") << "0.004" << true << ""
                                    << "金额必须大于 0";
    // The rounded figure keeps the rule's two decimals, so the result reads 0.00 and not 0.
    QTest::newRow("rounds to zero, zero allowed") << "0.004" << false << "0.00"
                                                  << "";
    // The sign is judged on the figure as typed. Checked after rounding, this would be 0.00 and
    // would pass a NonNegative rule.
    QTest::newRow("negative below a cent") << "-0.004" << false << ""
                                           << "金额不能小于 0";
    // Digits are counted after rounding as well: 12345678901234.57 has 14 + 2 = 16 of them, one
    // too many.
    QTest::newRow("sixteen digits once rounded") << "12345678901234.567" << true << ""
                                                 << "金额最多 15 位有效数字";
    // The carry runs through all the nines and adds a whole digit. The two zero decimals do not
    // count, so the result has thirteen significant digits and fits.
    QTest::newRow("carried into fewer digits") << "999999999999.995" << true << "1000000000000.00"
                                               << "";
}

void TestNumberRule::roundsWhereTheFormRounds()
{
    QFETCH(QString, text);
    QFETCH(bool, positive);
    QFETCH(QString, value);
    QFETCH(QString, message);

    NumberRule::Rule rule = NumberRule::money(
        QStringLiteral("金额"), positive ? NumberRule::Sign::Positive : NumberRule::Sign::NonNegative);
    // Set after money() has built the rule; the sign and the digit limit stay in force.
    rule.pastScale = NumberRule::PastScale::Round;
    const NumberRule::Reading reading = NumberRule::read(text, rule);
    QCOMPARE(reading.value ? reading.value->toString() : QString(), value);
    QCOMPARE(reading.message, message);
}

void TestNumberRule::typedPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("rounds");
    QTest::addColumn<QString>("kept");
    // Whether an input takes the kept text at all (false: the edit is refused).
    QTest::addColumn<bool>("taken");

    QTest::newRow("cents") << "12.34" << 2 << false << "12.34" << true;
    // The prefix is cut, not rounded: the third decimal is dropped, and 12.35 would change digits
    // the user has already typed.
    QTest::newRow("past the cents") << "12.345" << 2 << false << "12.34" << true;
    QTest::newRow("letter ends it") << "1a2" << 2 << false << "1" << true;
    QTest::newRow("leading point") << ".5" << 2 << false << ".5" << true;
    QTest::newRow("trailing point") << "5." << 2 << false << "5." << true;
    QTest::newRow("second point") << "5.1.2" << 2 << false << "5.1" << true;
    // A character that cannot belong to the figure ends the prefix, so a minus at the start leaves
    // nothing. The empty text is still taken, which lets an input be cleared.
    QTest::newRow("sign") << "-5" << 2 << false << "" << true;
    // Stricter than read, which accepts well-formed grouping: while typing, the comma ends the
    // prefix and leaves 1.
    QTest::newRow("grouping") << "1,000" << 2 << false << "1" << true;
    QTest::newRow("full-width") << QStringLiteral("１２") << 2 << false << "" << true;
    QTest::newRow("blank first") << " 5" << 2 << false << "" << true;
    // With a scale of 0 the point itself is cut, not just the digits after it.
    QTest::newRow("whole numbers") << "5.5" << 0 << false << "5" << true;
    // A rounding rule lifts the cut at the scale, because the decimals past it are needed to round
    // correctly later.
    QTest::newRow("rounding field takes more") << "1.0005" << 2 << true << "1.0005" << true;
    QTest::newRow("fifteen digits") << "123456789012345" << 2 << false << "123456789012345" << true;
    // The digit limit does not shorten the prefix. All sixteen digits come back, and takesTyped is
    // what refuses the edit.
    QTest::newRow("sixteen digits") << "1234567890123456" << 2 << false << "1234567890123456" << false;
    QTest::newRow("sixteen with cents") << "12345678901234.56" << 2 << false << "12345678901234.56" << false;
    // Seventeen characters of digits, but zero decimals do not count, so typing the cents after a
    // full fifteen-digit figure stays possible.
    QTest::newRow("zero cents past fifteen")
        << "123456789012345.00" << 2 << false << "123456789012345.00" << true;
}

void TestNumberRule::typedPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(bool, rounds);
    QFETCH(QString, kept);
    QFETCH(bool, taken);

    NumberRule::Rule rule =
        NumberRule::quantity(QStringLiteral("金额"), scale, NumberRule::Sign::NonNegative);
    if (rounds) {
        rule.pastScale = NumberRule::PastScale::Round;
    }
    QCOMPARE(NumberRule::typedPrefix(text, rule), kept);
    QCOMPARE(NumberRule::takesTyped(kept, rule), taken);
    // What an input holds reads as a figure, or becomes one as it is typed on.
    if (taken && !kept.isEmpty() && !kept.endsWith(QLatin1Char('.'))) {
        QVERIFY2(NumberRule::read(kept, rule).ok(), qPrintable(NumberRule::read(kept, rule).message));
    }
}

void TestNumberRule::wholeNumbersAndBounds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    QTest::newRow("whole") << "24"
                           << "";
    // Accepted as whole because the decimals are zero; the scale limits the value, not the way it
    // is written.
    QTest::newRow("whole with zero decimals") << "3.00"
                                              << "";
    // A scale of 0 has wording of its own, "must be a whole number", in place of a count of
    // allowed decimals.
    QTest::newRow("fraction") << "2.5"
                              << "班数须为整数";
    QTest::newRow("above the bound") << "99999"
                                     << "班数不能大于 24";
    // This breaks both the digit limit and the bound of 24; the digit limit is reported first.
    QTest::newRow("thirty digits") << "123456789012345678901234567890"
                                   << "班数最多 15 位有效数字";
}

void TestNumberRule::wholeNumbersAndBounds()
{
    QFETCH(QString, text);
    QFETCH(QString, message);

    NumberRule::Rule rule = NumberRule::quantity(QStringLiteral("班数"), 0, NumberRule::Sign::NonNegative);
    // The bound is inclusive: 24 itself passes, and the message quotes the bound.
    rule.max = Decimal(24);
    QCOMPARE(NumberRule::read(text, rule).message, message);
}

void TestNumberRule::displayQuantity_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    // Quantities lose their trailing zeros, so 120.0 becomes 120 and 2.50 becomes 2.5, whereas
    // displayFixed pads to a set number of places.
    QTest::newRow("float form") << "120.0"
                                << "120";
    QTest::newRow("trailing zero") << "2.50"
                                   << "2.5";
    QTest::newRow("kept") << "0.42"
                          << "0.42";
    QTest::newRow("negative") << "-3.0"
                              << "-3";
    QTest::newRow("blanks around") << " 8 "
                                   << "8";
    QTest::newRow("dash stays") << "-"
                                << "-";
    QTest::newRow("exponent stays") << "1e3"
                                    << "1e3";
}

void TestNumberRule::displayQuantity()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QCOMPARE(NumberRule::displayQuantity(sent), shown);
}

void TestNumberRule::displayFixed_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("float zero") << "0.0"
                                << "0.00";
    QTest::newRow("whole") << "2"
                           << "2.00";
    QTest::newRow("one place") << "1.5"
                               << "1.50";
    // Half to even would give 0.42 here; halves go away from zero, as they do for money.
    QTest::newRow("half away from zero") << "0.425"
                                         << "0.43";
    QTest::newRow("negative") << "-0.5"
                              << "-0.50";
    QTest::newRow("empty stays") << ""
                                 << "";
    QTest::newRow("exponent stays") << "1e3"
                                    << "1e3";
}

void TestNumberRule::displayFixed()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QCOMPARE(NumberRule::displayFixed(sent, 2), shown);
}

void TestNumberRule::displayReal_data()
{
    QTest::addColumn<double>("sent");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("shown");
    // Adding doubles leaves such a tail. Rounded to six places it is 31.310000, and the zeros at
    // the end are then dropped.
    QTest::newRow("sum's residue") << 31.310000000000002 << 6 << "31.31";
    QTest::newRow("six places kept") << 121.473701 << 6 << "121.473701";
    QTest::newRow("one place") << 31.2 << 6 << "31.2";
    // One decimal stays even for a whole figure, unlike displayQuantity, which would show 30.
    QTest::newRow("whole") << 30.0 << 6 << "30.0";
    // Rounded as the decimal it is written as: the seventh place is a 5, so the sixth goes up,
    // whichever side of the half the stored double lies on.
    QTest::newRow("half away from zero") << 0.0000005 << 6 << "0.000001";
    QTest::newRow("negative") << -121.4737015 << 6 << "-121.473702";
    // Once nothing is left after rounding the minus goes too, so "-0.0" is never expected; the
    // next row asks the same of a negative zero.
    QTest::newRow("negative rounding to zero") << -0.0000004 << 6 << "0.0";
    QTest::newRow("negative zero") << -0.0 << 6 << "0.0";
    // Large figures are written out in full, because the readers refuse an exponent.
    QTest::newRow("large") << 1e20 << 2 << "100000000000000000000.0";
    QTest::newRow("tiny") << 1e-7 << 6 << "0.0";
    QTest::newRow("two places") << 860.5 << 2 << "860.5";
    QTest::newRow("not a number") << std::nan("") << 6 << "";
    QTest::newRow("infinite") << HUGE_VAL << 6 << "";
}

void TestNumberRule::displayReal()
{
    QFETCH(double, sent);
    QFETCH(int, places);
    QFETCH(QString, shown);
    QCOMPARE(NumberRule::displayReal(sent, places), shown);
    // What is shown reads back within the places, so the form's own check takes it.
    if (!shown.isEmpty()) {
        // Dereferencing the parse result relies on the comparison above having passed, as QCOMPARE
        // leaves the function on a mismatch. Stripping zeros first keeps the ".0" of a whole
        // figure from counting as a decimal place.
        QVERIFY(Decimal::parse(shown)->stripTrailingZeros().scale() <= places);
    }
}

void TestNumberRule::typedRefusal_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("told");
    QTest::newRow("taken") << "12.5"
                           << "";
    // An empty input is no refused edit, so nothing is told here, although read would ask for an
    // entry.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("a minus") << "-1"
                             << "数量必须大于 0";
    // The minus alone is enough to name the sign rule, before any digit follows. The next row
    // shows that its position does not matter either.
    QTest::newRow("a lone minus") << "-"
                                  << "数量必须大于 0";
    QTest::newRow("a minus inside") << "1-"
                                    << "数量必须大于 0";
    QTest::newRow("a third decimal") << "1.234"
                                     << "数量最多保留 2 位小数";
    QTest::newRow("a letter") << "1a"
                              << "数量须为数字";
    // The second point is what makes this no number; the single decimal before it is within the
    // scale.
    QTest::newRow("a second point") << "1.2."
                                    << "数量须为数字";
    QTest::newRow("full-width") << "１"
                                << "数量请用半角数字输入";
    QTest::newRow("an exponent") << "1e3"
                                 << "数量请直接写出数字，不用科学计数法";
}

void TestNumberRule::typedRefusal()
{
    QFETCH(QString, typed);
    QFETCH(QString, told);
    // The rule is built from the label alone, so the messages expected above also pin its
    // defaults: two decimals and a figure above zero.
    QCOMPARE(NumberRule::typedRefusal(typed, NumberRule::quantity(QStringLiteral("数量"))), told);
}

APP_TEST_GUILESS_MAIN(TestNumberRule)
#include "test_number_rule.moc"
