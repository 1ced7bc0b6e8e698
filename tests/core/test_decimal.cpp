/*
 * Pins down an exact decimal type: how text, JSON and integers become a value, which digits and
 * scale come out of arithmetic, division and rounding, how values compare, and how they turn into
 * text, qint64 or double. Most results are compared as text, because 1.0 == 1.00 holds for the
 * values and would hide a wrong scale. Operands usually come from dec(), which throws on bad text,
 * so a mistyped row cannot pass as some other number. Apart from constants the tests share no
 * state and need no order.
 */
#include "core/decimal.h"

#include "core/errors.h"
#include "core/json.h"
#include "support/test_main.h"
#include "support/test_metatypes.h"

#include <QtTest/QtTest>

#include <limits>

// Lets the enum be a column type in the test tables and be read back with QFETCH. The macro
// specialises a Qt template, so it has to stay outside the unnamed namespace below.
Q_DECLARE_METATYPE(RoundingMode)

namespace {

// 22 significant digits, 20 of them before the point. A double keeps about 17 and the unscaled
// number exceeds 64 bits, so a detour through either type would change the text.
const QString big = QStringLiteral("12345678901234567890.12");

Decimal dec(const QString &text)
{
    return Decimal::fromText(text);
}

} // namespace

// A new test must be declared among the private slots, or Qt Test will not run it. As the class
// lives in a .cpp file, its generated .moc has to be included after it.
class TestDecimal final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void parsePlain_data();
    void parsePlain();
    void fromTextThrowsFormatError();
    void fromJson_data();
    void fromJson();
    void integers();
    void toQint64_data();
    void toQint64();
    void arithmetic_data();
    void arithmetic();
    void round_data();
    void round();
    void toFixed_data();
    void toFixed();
    void divide_data();
    void divide();
    void divisionByZeroThrows();
    void negativePlacesAreRefused();
    void compare_data();
    void compare();
    void stripTrailingZeros_data();
    void stripTrailingZeros();
    void significantDigits_data();
    void significantDigits();
    void toDouble_data();
    void toDouble();
};

void TestDecimal::parse_data()
{
    QTest::addColumn<QString>("text");
    // Empty when the text must be refused.
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "12"
                             << "12";
    // The scale, meaning the number of fraction digits, belongs to the value: trailing zeros
    // survive parsing and go only through stripTrailingZeros().
    QTest::newRow("scale kept") << "1200.0"
                                << "1200.0";
    QTest::newRow("negative fraction") << "-0.50"
                                       << "-0.50";
    QTest::newRow("plus sign, blanks") << " +7 "
                                       << "7";
    QTest::newRow("tab and newline") << "\t3\n"
                                     << "3";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
    QTest::newRow("trailing point") << "5."
                                    << "5";
    QTest::newRow("negative leading point") << "-.5"
                                            << "-0.5";
    QTest::newRow("leading zeros") << "00012.340"
                                   << "12.340";
    // Zero carries no sign, whatever its scale. Otherwise "-0" could reach the output and equal
    // values would print differently.
    QTest::newRow("negative zero") << "-0"
                                   << "0";
    QTest::newRow("negative zero fraction") << "-0.00"
                                            << "0.00";
    QTest::newRow("exponent") << "1.5e3"
                              << "1500";
    QTest::newRow("negative exponent") << "2E-2"
                                       << "0.02";
    // The exponent is taken off the scale: 1.50 has scale 2, minus 1 leaves scale 1, so 15.0. For
    // 1.5e3 the result would be 1 - 3 = -2, and zeros are filled in instead to reach scale 0:
    // 1500.
    QTest::newRow("exponent keeps fraction") << "1.50e1"
                                             << "15.0";
    QTest::newRow("exponent plus") << "1e+21"
                                   << "1000000000000000000000";
    QTest::newRow("fraction exponent") << "1.5e-1"
                                       << "0.15";
    QTest::newRow("point before exponent") << "5.e2"
                                           << "500";
    QTest::newRow("20 digits") << big << big;
    // Exponents up to 1000 in either direction are accepted; the rows with 1001 below mark the
    // other side of the limit.
    QTest::newRow("largest exponent") << "1e1000" << QStringLiteral("1") + QString(1000, QLatin1Char('0'));
    QTest::newRow("smallest exponent")
        << "1e-1000" << QStringLiteral("0.") + QString(999, QLatin1Char('0')) + QStringLiteral("1");
    // The length limit is 200 characters and the sign counts: "-" plus 199 digits just fits, while
    // 201 digits are refused further down.
    QTest::newRow("longest text") << QStringLiteral("-") + QString(199, QLatin1Char('9'))
                                  << QStringLiteral("-") + QString(199, QLatin1Char('9'));

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("lone plus") << "+"
                               << "";
    QTest::newRow("lone minus") << "-"
                                << "";
    QTest::newRow("lone point") << "."
                                << "";
    QTest::newRow("sign and point") << "-."
                                    << "";
    QTest::newRow("exponent without digits") << "1e"
                                             << "";
    QTest::newRow("exponent sign only") << "1e+"
                                        << "";
    QTest::newRow("exponent without mantissa") << "e5"
                                               << "";
    QTest::newRow("exponent with fraction") << "1e2.5"
                                            << "";
    QTest::newRow("nan") << "nan"
                         << "";
    QTest::newRow("NaN") << "NaN"
                         << "";
    QTest::newRow("inf") << "inf"
                         << "";
    QTest::newRow("-Infinity") << "-Infinity"
                               << "";
    QTest::newRow("hex") << "0x1A"
                         << "";
    // A comma is refused in both roles, as a thousands mark and as a decimal mark, so "1,000" can
    // become neither 1000 nor 1.
    QTest::newRow("grouping comma") << "1,000"
                                    << "";
    QTest::newRow("decimal comma") << "1,5"
                                   << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    // Blanks are dropped around the number but not between the sign and the digits.
    QTest::newRow("blank inside") << "- 5"
                                  << "";
    QTest::newRow("two signs") << "+-5"
                               << "";
    QTest::newRow("trailing letter") << "12a"
                                     << "";
    // QChar::isDigit() is true for these characters, so a parser relying on it would let them in.
    // Only ASCII 0 to 9 count.
    QTest::newRow("full-width digit") << QStringLiteral("１") << "";
    QTest::newRow("arabic-indic digit") << QStringLiteral("٣") << "";
    QTest::newRow("exponent too large") << "1e1001"
                                        << "";
    QTest::newRow("exponent too small") << "1e-1001"
                                        << "";
    // Without the exponent limit these 11 characters would ask for a billion digits of memory.
    QTest::newRow("huge exponent") << "1e999999999"
                                   << "";
    QTest::newRow("huge negative exponent") << "1e-999999999"
                                            << "";
    // At 152 characters this passes the length limit, but the exponent overflows any built-in
    // integer. It must be refused, not wrapped round to a small number.
    QTest::newRow("endless exponent") << QStringLiteral("1e") + QString(150, QLatin1Char('9')) << "";
    QTest::newRow("text too long") << QString(201, QLatin1Char('9')) << "";
    QTest::newRow("ten thousand digits") << QString(10000, QLatin1Char('1')) << "";
    // 200 blanks and one digit make 201 characters: the length is checked before the blanks are
    // trimmed, so padding counts.
    QTest::newRow("padded too long") << QString(200, QLatin1Char(' ')) + QStringLiteral("1") << "";
}

void TestDecimal::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const std::optional<Decimal> value = Decimal::parse(text);
    // An empty expected text can stand for refusal because no accepted number prints as an empty
    // string.
    QCOMPARE(value.has_value(), !expected.isEmpty());
    if (value) {
        QCOMPARE(value->toString(), expected);
    }
}

// The strict form: ASCII digits, optionally followed by a point and more digits. Signs, blanks and
// exponents, which parse() accepts, give no value here.
void TestDecimal::parsePlain_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("whole") << "12"
                           << "12";
    QTest::newRow("fraction kept") << "12.50"
                                   << "12.50";
    QTest::newRow("leading zeros") << "007.1"
                                   << "7.1";
    QTest::newRow("many fraction digits") << "0.123456789012345678"
                                          << "0.123456789012345678";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("sign") << "-1"
                          << "";
    QTest::newRow("plus") << "+1"
                          << "";
    QTest::newRow("blank around") << " 1 "
                                  << "";
    QTest::newRow("exponent") << "1e3"
                              << "";
    QTest::newRow("grouping") << "1,200.00"
                              << "";
    QTest::newRow("NaN") << "NaN"
                         << "";
    QTest::newRow("infinity") << "Infinity"
                              << "";
    QTest::newRow("lone point") << "."
                                << "";
    // parse() reads ".5" as 0.5 and "5." as 5; the plain form wants digits on both sides of the
    // point.
    QTest::newRow("no whole digits") << ".5"
                                     << "";
    QTest::newRow("trailing point") << "5."
                                    << "";
    QTest::newRow("two points") << "1.2.3"
                                << "";
    QTest::newRow("full-width digit") << QStringLiteral("１2") << "";
    // The same length limit applies as in parse(): 201 digits are too many.
    QTest::newRow("text too long") << QString(201, QLatin1Char('9')) << "";
}

void TestDecimal::parsePlain()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const std::optional<Decimal> value = Decimal::parsePlain(text);
    QCOMPARE(value.has_value(), !expected.isEmpty());
    if (value) {
        QCOMPARE(value->toString(), expected);
    }
}

void TestDecimal::fromTextThrowsFormatError()
{
    // Surrounding blanks are accepted as in parse(), and the scale is kept.
    QCOMPARE(Decimal::fromText(u" 2.50 ").toString(), QStringLiteral("2.50"));
    QVERIFY_THROWS_EXCEPTION(FormatError, Decimal::fromText(u"12,5"));
    try {
        // The message quotes the refused text, but cut short: 5000 digits must still give fewer
        // than 100 characters, so that huge input does not end up whole in a log or dialog.
        Decimal::fromText(QString(5000, QLatin1Char('7')));
        QFAIL("no exception");
    } catch (const FormatError &error) {
        QVERIFY(error.message().startsWith(QStringLiteral("Not a decimal number: \"777")));
        QVERIFY(error.message().size() < 100);
    }
}

void TestDecimal::fromJson_data()
{
    QTest::addColumn<Json>("value");
    // Empty when the value must be refused.
    QTest::addColumn<QString>("expected");

    QTest::newRow("string") << Json("12.50") << "12.50";
    QTest::newRow("string with blanks") << Json(" -3 ") << "-3";
    QTest::newRow("string exponent") << Json("2E-2") << "0.02";
    QTest::newRow("bad string") << Json("abc") << "";
    QTest::newRow("string nan") << Json("NaN") << "";
    QTest::newRow("long string") << Json(std::string(1000, '1')) << "";
    QTest::newRow("integer") << Json(42) << "42";
    QTest::newRow("negative integer") << Json(-7) << "-7";
    // The two integer limits need separate handling: the largest quint64 read as signed would be
    // -1, and the smallest qint64 has no positive counterpart in its type.
    QTest::newRow("int64 min") << Json(std::numeric_limits<qint64>::min()) << "-9223372036854775808";
    QTest::newRow("uint64 max") << Json(std::numeric_limits<quint64>::max()) << "18446744073709551615";
    // Doubles of this size lie 256 apart, so reading the integer through a double would lose the
    // final 1.
    QTest::newRow("parsed integer stays exact")
        << JsonText::parse("1790000000000000001") << "1790000000000000001";
    // The double nearest to 0.1 is really 0.1000000000000000055 and so on. The expected text is
    // the shortest one that reads back as the same double, not the exact binary value.
    QTest::newRow("0.1") << Json(0.1) << "0.1";
    // A whole number held as a double keeps one fraction digit, unlike the integer 42 above. 1e21
    // below comes out without one.
    QTest::newRow("1200.0") << Json(1200.0) << "1200.0";
    QTest::newRow("parsed 1200.0") << JsonText::parse("1200.0") << "1200.0";
    QTest::newRow("-2.675") << Json(-2.675) << "-2.675";
    QTest::newRow("1e21") << Json(1e21) << "1000000000000000000000";
    QTest::newRow("1e-7") << Json(1e-7) << "0.0000001";
    // NaN and the infinities have no decimal value, so they give an empty result just as a wrong
    // JSON type does.
    QTest::newRow("nan") << Json(std::numeric_limits<double>::quiet_NaN()) << "";
    QTest::newRow("infinity") << Json(std::numeric_limits<double>::infinity()) << "";
    QTest::newRow("-infinity") << Json(-std::numeric_limits<double>::infinity()) << "";
    // Null and bool are not converted: a missing amount must not turn into 0, nor true into 1.
    QTest::newRow("null") << Json() << "";
    QTest::newRow("bool") << Json(true) << "";
    QTest::newRow("array") << Json::array({1}) << "";
    QTest::newRow("object") << Json::object({{"a", 1}}) << "";
}

void TestDecimal::fromJson()
{
    QFETCH(Json, value);
    QFETCH(QString, expected);

    const std::optional<Decimal> decimal = Decimal::fromJson(value);
    QCOMPARE(decimal.has_value(), !expected.isEmpty());
    if (decimal) {
        QCOMPARE(decimal->toString(), expected);
    }
}

void TestDecimal::integers()
{
    QCOMPARE(Decimal().toString(), QStringLiteral("0"));
    QVERIFY(Decimal().isZero());
    // Negating the smallest qint64 overflows, so its magnitude, 9223372036854775808, has to be
    // formed in a wider or unsigned type.
    QCOMPARE(Decimal(std::numeric_limits<qint64>::min()).toString(), QStringLiteral("-9223372036854775808"));
    QCOMPARE(Decimal(std::numeric_limits<qint64>::max()).toString(), QStringLiteral("9223372036854775807"));
    QCOMPARE(Decimal::fromUnsigned(std::numeric_limits<quint64>::max()).toString(),
             QStringLiteral("18446744073709551615"));
    // The value is the first argument divided by ten to the power of the second: 12345 / 100 =
    // 123.45. If there are too few digits, zeros are put in front, so -5 with scale 3 is -0.005.
    QCOMPARE(Decimal::fromUnscaled(12345, 2).toString(), QStringLiteral("123.45"));
    QCOMPARE(Decimal::fromUnscaled(-5, 3).toString(), QStringLiteral("-0.005"));
    QCOMPARE(Decimal::fromUnscaled(-5, 3).scale(), 3);

    // A moved-from value stays usable; copies are independent.
    Decimal a = dec(big);
    Decimal copy = a;
    // Changing the copy must leave the source alone; the check on the moved value below would show
    // shared digits. Adding 1, of scale 0, keeps the two fraction digits.
    copy += Decimal(1);
    Decimal moved = std::move(a);
    QCOMPARE(moved.toString(), big);
    QCOMPARE(copy.toString(), QStringLiteral("12345678901234567891.12"));
    a = Decimal(3);
    QCOMPARE(a.toString(), QStringLiteral("3"));

    QCOMPARE(dec(QStringLiteral("-2.5")).signum(), -1);
    // The sign follows the value, not the text: "-0.00" is neither negative nor positive.
    QCOMPARE(dec(QStringLiteral("-0.00")).signum(), 0);
    QCOMPARE(dec(QStringLiteral("0.01")).signum(), 1);
    QVERIFY(dec(QStringLiteral("-0.01")).isNegative());
    QVERIFY(!dec(QStringLiteral("-0.00")).isNegative());
    QCOMPARE(dec(QStringLiteral("-2.50")).abs().toString(), QStringLiteral("2.50"));
    QCOMPARE((-dec(QStringLiteral("2.50"))).toString(), QStringLiteral("-2.50"));
    // Negating zero must not bring in a minus sign.
    QCOMPARE((-Decimal()).toString(), QStringLiteral("0"));
}

void TestDecimal::toQint64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("max") << "9223372036854775807" << true << std::numeric_limits<qint64>::max();
    // For rows that do not fit, the number in the last column is never compared. It is still
    // written as qint64(0), since a table cell must have exactly the type of its column.
    QTest::newRow("above max") << "9223372036854775808" << false << qint64(0);
    QTest::newRow("min") << "-9223372036854775808" << true << std::numeric_limits<qint64>::min();
    QTest::newRow("below min") << "-9223372036854775809" << false << qint64(0);
    QTest::newRow("huge") << "1e30" << false << qint64(0);
    // What counts is whether the value is whole, not whether its scale is 0: -12.000 converts,
    // while 12.5 is refused and not cut to 12.
    QTest::newRow("whole with scale") << "-12.000" << true << qint64(-12);
    QTest::newRow("fraction") << "12.5" << false << qint64(0);
    QTest::newRow("zero") << "0.00" << true << qint64(0);
}

void TestDecimal::toQint64()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QFETCH(qint64, expected);

    const std::optional<qint64> value = dec(text).toQint64();
    QCOMPARE(value.has_value(), fits);
    if (value) {
        QCOMPARE(*value, expected);
    }
}

void TestDecimal::arithmetic_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QChar>("operation");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("expected");

    // In doubles this sum is 0.30000000000000004.
    QTest::newRow("0.1 + 0.2") << "0.1" << QChar('+') << "0.2"
                               << "0.3";
    QTest::newRow("scale of sum") << "1.5" << QChar('+') << "2.25"
                                  << "3.75";
    QTest::newRow("negative sum") << "-1.5" << QChar('+') << "0.25"
                                  << "-1.25";
    // Sums and differences take the larger of the two scales, so 1.00 - 1 is 0.00, not 0.
    QTest::newRow("difference to zero") << "1.00" << QChar('-') << "1"
                                        << "0.00";
    QTest::newRow("minus negative") << "5" << QChar('-') << "-5"
                                    << "10";
    QTest::newRow("below zero") << "0.10" << QChar('-') << "0.3"
                                << "-0.20";
    // The scales add up in a product: 15 * 225 = 3375 with scale 1 + 2 = 3 gives 3.375.
    QTest::newRow("scale of product") << "1.5" << QChar('*') << "2.25"
                                      << "3.375";
    QTest::newRow("negatives multiply") << "-2" << QChar('*') << "-3.0"
                                        << "6.0";
    // A zero product keeps the summed scale of 3 but loses the sign.
    QTest::newRow("product with zero") << "-2.5" << QChar('*') << "0.00"
                                       << "0.000";
    QTest::newRow("20 digits sum") << big << QChar('+') << "98765432109876543210.98"
                                   << "111111111011111111101.10";
    QTest::newRow("20 digits difference") << big << QChar('-') << "98765432109876543210.98"
                                          << "-86419753208641975320.86";
    // 0.12 + 0.88 carries into the whole part, and the two zeros of the fraction remain.
    QTest::newRow("20 digits carry") << big << QChar('+') << "0.88"
                                     << "12345678901234567891.00";
    // The product has 44 digits, more than even a 128-bit integer can hold, so the digits need
    // storage that grows.
    QTest::newRow("20 digits product") << big << QChar('*') << "98765432109876543210.98"
                                       << "1219326311370217952261414418287658588617.5176";
    QTest::newRow("20 digits negative product") << big << QChar('*') << "-100"
                                                << "-1234567890123456789012.00";
}

void TestDecimal::arithmetic()
{
    QFETCH(QString, left);
    QFETCH(QChar, operation);
    QFETCH(QString, right);
    QFETCH(QString, expected);

    const Decimal a = dec(left);
    const Decimal b = dec(right);
    Decimal result;
    // The compound operator works on its own copy of the left operand, so both forms start from
    // the same value and must give the same text.
    Decimal assigned = a;
    switch (operation.toLatin1()) {
    case '+':
        result = a + b;
        assigned += b;
        break;
    case '-':
        result = a - b;
        assigned -= b;
        break;
    // Any sign other than + and - is multiplied, so a new operation in the table needs its own
    // case here.
    default:
        result = a * b;
        assigned *= b;
        break;
    }
    QCOMPARE(result.toString(), expected);
    QCOMPARE(assigned.toString(), expected);
}

void TestDecimal::round_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<RoundingMode>("mode");
    QTest::addColumn<QString>("expected");

    const auto up = RoundingMode::HalfUp;
    const auto even = RoundingMode::HalfEven;
    const auto down = RoundingMode::Down;
    QTest::newRow("half cent up") << "2.345" << 2 << up << "2.35";
    // HalfUp sends a tie away from zero, so negative numbers mirror positive ones: -2.345 becomes
    // -2.35, not -2.34.
    QTest::newRow("negative half cent") << "-2.345" << 2 << up << "-2.35";
    QTest::newRow("below half") << "2.344" << 2 << up << "2.34";
    // As doubles, 1.005 and 2.675 lie slightly below the tie and would round down to 1.00 and
    // 2.67. Exact digits make them true ties.
    QTest::newRow("1.005") << "1.005" << 2 << up << "1.01";
    QTest::newRow("2.675") << "2.675" << 2 << up << "2.68";
    QTest::newRow("0.125") << "0.125" << 2 << up << "0.13";
    QTest::newRow("to zero") << "0.004" << 2 << up << "0.00";
    // The minus sign goes when rounding leaves nothing but zeros, whereas -0.005 in the next row
    // is a tie and keeps it as -0.01.
    QTest::newRow("negative to zero") << "-0.004" << 2 << up << "0.00";
    QTest::newRow("negative half") << "-0.005" << 2 << up << "-0.01";
    QTest::newRow("many digits") << "0.41666666" << 2 << up << "0.42";
    // The carry runs through all the nines and adds a digit: 9.995 becomes 10.00.
    QTest::newRow("carry") << "9.995" << 2 << up << "10.00";
    QTest::newRow("20 digits") << "12345678901234567890.125" << 2 << up << "12345678901234567890.13";
    // Rounding to more places than the value has pads it with zeros.
    QTest::newRow("extends scale") << "12" << 2 << up << "12.00";
    QTest::newRow("same scale") << "-1.50" << 2 << up << "-1.50";
    QTest::newRow("to integer") << "2.5" << 0 << up << "3";
    QTest::newRow("negative to integer") << "-2.5" << 0 << up << "-3";
    QTest::newRow("four places") << "0.13345" << 4 << up << "0.1335";
    QTest::newRow("down") << "2.349" << 2 << down << "2.34";
    // Down drops digits towards zero, not towards the smaller number, so -2.349 gives -2.34.
    QTest::newRow("negative down") << "-2.349" << 2 << down << "-2.34";
    QTest::newRow("down extends") << "1" << 1 << down << "1.0";
    // On a tie HalfEven picks the neighbour whose last digit is even: 2.345 goes to 2.34, and
    // 2.355 to 2.36.
    QTest::newRow("even down") << "2.345" << 2 << even << "2.34";
    QTest::newRow("even up") << "2.355" << 2 << even << "2.36";
    // All the dropped digits count: 51 of 100 is above half, so this is no tie and rounds up,
    // although the first dropped digit is 5.
    QTest::newRow("even above half") << "2.3451" << 2 << even << "2.35";
    QTest::newRow("negative even") << "-2.345" << 2 << even << "-2.34";
    QTest::newRow("even to integer") << "2.5" << 0 << even << "2";
    QTest::newRow("odd to integer") << "3.5" << 0 << even << "4";
}

void TestDecimal::round()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(RoundingMode, mode);
    QFETCH(QString, expected);

    const Decimal rounded = dec(text).round(places, mode);
    QCOMPARE(rounded.toString(), expected);
    // The result has exactly the requested scale, whether digits were cut off or zeros added.
    QCOMPARE(rounded.scale(), places);
}

void TestDecimal::toFixed_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("places");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << "12" << 2 << "12.00";
    // This row and the last one fix the rounding mode, which toFixed() does not take: ties go away
    // from zero. HalfEven would give 0.00 here and 0.1234 there.
    QTest::newRow("half cent") << "0.005" << 2 << "0.01";
    QTest::newRow("negative half cent") << "-0.005" << 2 << "-0.01";
    QTest::newRow("no negative zero") << "-0.004" << 2 << "0.00";
    QTest::newRow("negative zero") << "-0.0" << 2 << "0.00";
    QTest::newRow("zero") << "0" << 2 << "0.00";
    QTest::newRow("one fraction digit") << "20000.5" << 2 << "20000.50";
    QTest::newRow("scale kept") << "1200.0" << 2 << "1200.00";
    QTest::newRow("20 digits") << big << 2 << big;
    QTest::newRow("no places") << "-7.5" << 0 << "-8";
    QTest::newRow("four places") << "0.12345" << 4 << "0.1235";
}

void TestDecimal::toFixed()
{
    QFETCH(QString, text);
    QFETCH(int, places);
    QFETCH(QString, expected);

    QCOMPARE(dec(text).toFixed(places), expected);
    // toFixed2() has to agree with toFixed(2), so the two-place rows serve both.
    if (places == 2) {
        QCOMPARE(dec(text).toFixed2(), expected);
    }
}

void TestDecimal::divide_data()
{
    QTest::addColumn<QString>("dividend");
    QTest::addColumn<QString>("divisor");
    QTest::addColumn<int>("scale");
    QTest::addColumn<RoundingMode>("mode");
    QTest::addColumn<QString>("expected");

    const auto up = RoundingMode::HalfUp;
    QTest::newRow("150 / 360") << "150"
                               << "360" << 2 << up << "0.42";
    // 1.8 / 360 is exactly 0.005, a tie. The rounding must look at the exact remainder, as an
    // approximate quotient could fall on either side.
    QTest::newRow("exact half") << "1.8"
                                << "360" << 2 << up << "0.01";
    QTest::newRow("one third") << "1"
                               << "3" << 5 << up << "0.33333";
    QTest::newRow("two thirds") << "2"
                                << "3" << 2 << up << "0.67";
    QTest::newRow("negative dividend") << "-2"
                                       << "3" << 2 << up << "-0.67";
    // The quotient is -0.125. Its sign comes from both operands, and the tie again goes away from
    // zero.
    QTest::newRow("negative divisor half") << "1"
                                           << "-8" << 2 << up << "-0.13";
    QTest::newRow("both negative") << "-1"
                                   << "-8" << 2 << up << "0.13";
    QTest::newRow("half even") << "1"
                               << "8" << 2 << RoundingMode::HalfEven << "0.12";
    QTest::newRow("down") << "2"
                          << "3" << 2 << RoundingMode::Down << "0.66";
    QTest::newRow("to integer") << "10"
                                << "4" << 0 << up << "3";
    QTest::newRow("fraction divisor") << "1.00"
                                      << "0.5" << 2 << up << "2.00";
    // The divisor has three fraction digits and the result none, so the dividend must first be
    // scaled up by 1000: 7000 / 1.
    QTest::newRow("divisor with more scale") << "7"
                                             << "0.001" << 0 << up << "7000";
    QTest::newRow("zero dividend") << "0"
                                   << "5" << 2 << up << "0.00";
    // -0.001 rounds to zero at two places, and the sign goes with it.
    QTest::newRow("tiny negative quotient") << "-1"
                                            << "1000" << 2 << up << "0.00";
    // Both long quotients come out even at two places, so these rows test long division and not
    // rounding.
    QTest::newRow("20 digits") << big << "2" << 2 << up << "6172839450617283945.06";
    QTest::newRow("20 digits by three") << big << "3" << 2 << up << "4115226300411522630.04";
}

void TestDecimal::divide()
{
    QFETCH(QString, dividend);
    QFETCH(QString, divisor);
    QFETCH(int, scale);
    QFETCH(RoundingMode, mode);
    QFETCH(QString, expected);

    QCOMPARE(dec(dividend).divide(dec(divisor), scale, mode).toString(), expected);
}

// Zero is recognised by value, so "-0.00" with its scale of 2 is refused like a plain 0. The error
// is a StateError, not the ArgumentError used for a bad scale.
void TestDecimal::divisionByZeroThrows()
{
    QVERIFY_THROWS_EXCEPTION(StateError, Decimal(1).divide(Decimal(), 2));
    QVERIFY_THROWS_EXCEPTION(StateError, Decimal(1).divide(dec(QStringLiteral("-0.00")), 2));
}

// A scale below zero is refused wherever a caller can pass one: round() does not take -1 as
// rounding to tens.
void TestDecimal::negativePlacesAreRefused()
{
    QVERIFY_THROWS_EXCEPTION(ArgumentError, Decimal(1).round(-1));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, Decimal(1).toFixed(-1));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, Decimal(1).divide(Decimal(3), -1));
    QVERIFY_THROWS_EXCEPTION(ArgumentError, Decimal::fromUnscaled(1, -1));
}

void TestDecimal::compare_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<int>("order");

    QTest::newRow("1.0 == 1.00") << "1.0"
                                 << "1.00" << 0;
    QTest::newRow("-0 == 0") << "-0"
                             << "0" << 0;
    QTest::newRow("zeros of other scales") << "0.00"
                                           << "-0.0" << 0;
    QTest::newRow("exponent form") << "1.5e3"
                                   << "1500.000" << 0;
    // The scales must be aligned before the digits are compared: 15 is less than 149, but 150 is
    // more.
    QTest::newRow("greater with less scale") << "1.5"
                                             << "1.49" << 1;
    // For two negative numbers the larger magnitude is the smaller value: 150 against 149 gives
    // less.
    QTest::newRow("negative") << "-1.5"
                              << "-1.49" << -1;
    QTest::newRow("sign decides") << "-100"
                                  << "0.001" << -1;
    // The two differ by 0.01 in the last of 22 digits; as doubles they would be equal.
    QTest::newRow("20 digits") << big << "12345678901234567890.13" << -1;
    QTest::newRow("integer against fraction") << "10"
                                              << "9.99999" << 1;
}

void TestDecimal::compare()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(int, order);

    const Decimal a = dec(left);
    const Decimal b = dec(right);
    QCOMPARE(a == b, order == 0);
    QCOMPARE(a != b, order != 0);
    QCOMPARE(a < b, order < 0);
    QCOMPARE(a > b, order > 0);
    // The same order seen from the other side, with the operands swapped.
    QCOMPARE(b<a, order> 0);
    QCOMPARE(a <= b, order <= 0);
    // Equal values must hash alike, or 1.0 and 1.00 would be separate keys in a hash table.
    // Unequal values are not checked, since their hashes may collide.
    if (order == 0) {
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(std::hash<Decimal>()(a), std::hash<Decimal>()(b));
    }
}

void TestDecimal::stripTrailingZeros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << "1200.0"
                           << "1200";
    // Only zeros after the point may go. Stripping those of 1200 would need a scale below 0.
    QTest::newRow("no point") << "1200"
                              << "1200";
    QTest::newRow("fraction") << "-1.2300"
                              << "-1.23";
    // A zero loses its whole fraction and ends at scale 0.
    QTest::newRow("zero") << "0.000"
                          << "0";
    QTest::newRow("nothing to strip") << "0.5"
                                      << "0.5";
}

void TestDecimal::stripTrailingZeros()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    QCOMPARE(dec(text).stripTrailingZeros().toString(), expected);
}

void TestDecimal::significantDigits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digits");
    // Counting runs from the first to the last non-zero digit, so 1200 has two. Zeros in between
    // count: 0.0305 has three, from 305.
    QTest::newRow("zeros before the point are no digits") << "1200" << 2;
    QTest::newRow("nor zeros after the last digit") << "12.50" << 3;
    QTest::newRow("nor leading zeros of a fraction") << "-0.0305" << 3;
    QTest::newRow("zero has none") << "0.000" << 0;
    // 15 is the number of decimal digits a double is sure to preserve, so this row and the next
    // lie on either side of that limit.
    QTest::newRow("fifteen") << "123456789.012345" << 15;
    QTest::newRow("sixteen") << "1.000000000000001" << 16;
}

void TestDecimal::significantDigits()
{
    QFETCH(QString, text);
    QTEST(dec(text).significantDigits(), "digits");
}

void TestDecimal::toDouble_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("0.1") << "0.1" << 0.1;
    QTest::newRow("negative") << "-2.50" << -2.5;
    // QCOMPARE allows doubles a small relative difference, so this checks that the result is
    // close, not that its last bit is right.
    QTest::newRow("20 digits") << big << 12345678901234567890.12;
    // Values beyond the range of double become infinity with the matching sign, not an exception.
    QTest::newRow("too large") << "1e1000" << std::numeric_limits<double>::infinity();
    QTest::newRow("too large negative") << "-1e1000" << -std::numeric_limits<double>::infinity();
    // Far below the smallest double, so the result is 0.0. Against zero QCOMPARE leaves no
    // tolerance.
    QTest::newRow("too small") << "1e-1000" << 0.0;
}

void TestDecimal::toDouble()
{
    QFETCH(QString, text);
    QFETCH(double, expected);

    QCOMPARE(dec(text).toDouble(), expected);
}

APP_TEST_MAIN(TestDecimal)
#include "test_decimal.moc"
