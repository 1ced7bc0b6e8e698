/*
 * Checks the forgiving conversions between JSON values, decimals and text. readDouble takes
 * numbers and numeric texts and turns whatever else it is given into zero instead of failing, and
 * JsonFields::number must agree with it. In the other direction, defaultNumberText writes a
 * decimal with at least one fraction digit, while decimalJsonNumber sends whole values without
 * one. Expected values are compared as text, so digits lost in a double would show.
 */
#include "core/json_fields.h"

#include "support/test_main.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QtTest>

class TestLenientNumbers final : public QObject
{
    Q_OBJECT

private slots:
    void readDouble_data();
    void readDouble();
    void missingKeyIsZero();
    void hostileTextIsRefusedFast();
    void defaultNumberText_data();
    void defaultNumberText();
    void decimalJsonNumber_data();
    void decimalJsonNumber();
};

void TestLenientNumbers::readDouble_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("read");
    QTest::newRow("integer") << "3"
                             << "3";
    QTest::newRow("negative integer") << "-42"
                                      << "-42";
    // This is 2^53 + 1, the first whole number a double cannot hold; passing through one would
    // give ...992.
    QTest::newRow("integer beyond a double's digits") << "9007199254740993"
                                                      << "9007199254740993";
    QTest::newRow("unsigned beyond qint64") << "18446744073709551615"
                                            << "18446744073709551615";
    QTest::newRow("float from its shortest text") << "12.5"
                                                  << "12.5";
    // The binary value of 0.1 has a long decimal expansion, so the decimal has to be made from the
    // short text and not from the exact double.
    QTest::newRow("float 0.1 stays 0.1") << "0.1"
                                         << "0.1";
    QTest::newRow("whole float keeps its fraction") << "1200.0"
                                                    << "1200.0";
    QTest::newRow("text") << R"("465.00")"
                          << "465.00";
    QTest::newRow("text with blanks") << R"(" 7.25 ")"
                                      << "7.25";
    // The exponent is worked out: 1.5e3 reads as 1500, with no fraction and no exponent left.
    QTest::newRow("text with exponent") << R"("1.5e3")"
                                        << "1500";
    QTest::newRow("null") << "null"
                          << "0";
    QTest::newRow("true") << "true"
                          << "0";
    QTest::newRow("false") << "false"
                           << "0";
    QTest::newRow("list") << "[1]"
                          << "0";
    QTest::newRow("object") << R"({"value": 1})"
                            << "0";
    QTest::newRow("empty text") << R"("")"
                                << "0";
    QTest::newRow("words") << R"("十二")"
                           << "0";
    // A comma is not taken as a thousands separator; the whole text is refused, not read as 1.
    QTest::newRow("grouped text") << R"("1,200")"
                                  << "0";
    // These three are words that common number parsers accept as special values; here they must
    // give zero so that no such value enters a sum.
    QTest::newRow("nan text") << R"("NaN")"
                              << "0";
    QTest::newRow("infinity text") << R"("Infinity")"
                                   << "0";
    QTest::newRow("inf text") << R"("-inf")"
                              << "0";
}

void TestLenientNumbers::readDouble()
{
    QFETCH(QString, json);
    QFETCH(QString, read);
    // The leading :: is needed because the test method of the same name hides the free function
    // inside the class.
    QCOMPARE(::readDouble(JsonText::parse(json.toUtf8())).toString(), read);
    // The record reader's own form reads the same.
    Json record = Json::object();
    record["value"] = JsonText::parse(json.toUtf8());
    QCOMPARE(JsonFields(record).number("value").toString(), read);
}

void TestLenientNumbers::missingKeyIsZero()
{
    QVERIFY(JsonFields(Json::object()).number("quantity").isZero());
    // A record that is not an object behaves like one without the key.
    QVERIFY(JsonFields(Json::array()).number("quantity").isZero());
}

void TestLenientNumbers::hostileTextIsRefusedFast()
{
    // Huge exponents in both directions and very long digit strings: valid numbers in form, but
    // costly if written out or calculated in full. Refused means read as zero, like other unusable
    // text.
    const QStringList hostile = {QStringLiteral("1e999999999"), QStringLiteral("-1e-999999999"),
                                 QString(5000, QLatin1Char('9')),
                                 QStringLiteral("0.") + QString(100000, QLatin1Char('1'))};
    QElapsedTimer timer;
    timer.start();
    for (const QString &text : hostile) {
        QVERIFY(::readDouble(Json(JsonText::toStd(text))).isZero());
    }
    // The limit of 500 ms is for all four texts together, and the message shows the time actually
    // taken.
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));
}

void TestLenientNumbers::defaultNumberText_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << "3"
                           << "3.0";
    // Trailing zeros go, but one digit stays after the point: 1200.00 gives 1200.0, while 2.50
    // gives 2.5.
    QTest::newRow("whole with zeros") << "1200.00"
                                      << "1200.0";
    QTest::newRow("fraction") << "2.50"
                              << "2.5";
    QTest::newRow("negative fraction") << "-0.75"
                                       << "-0.75";
    QTest::newRow("zero") << "0"
                          << "0.0";
    // The sign is dropped together with the zeros.
    QTest::newRow("negative zero") << "-0.00"
                                   << "0.0";
    // Twenty-three digits, more than a double can carry, so the text has to come from the decimal
    // itself.
    QTest::newRow("many digits") << "12345678901234567890.125"
                                 << "12345678901234567890.125";
}

void TestLenientNumbers::defaultNumberText()
{
    QFETCH(QString, number);
    QFETCH(QString, text);
    QCOMPARE(::defaultNumberText(Decimal::fromText(number)), text);
}

void TestLenientNumbers::decimalJsonNumber_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("json");
    QTest::newRow("whole") << "2"
                           << "2";
    QTest::newRow("whole with zeros goes out whole") << "7.00"
                                                     << "7";
    QTest::newRow("fraction") << "3.5"
                              << "3.5";
    QTest::newRow("tenth") << "0.1"
                           << "0.1";
    QTest::newRow("negative") << "-12.75"
                              << "-12.75";
    // 10^20 is larger than the biggest unsigned 64-bit integer, about 1.8 * 10^19, so it goes out
    // as a floating-point number and dumps with an exponent.
    QTest::newRow("whole beyond 64 bits") << "100000000000000000000"
                                          << "1e+20";
}

void TestLenientNumbers::decimalJsonNumber()
{
    QFETCH(QString, number);
    QFETCH(QString, json);
    // Compares the dumped JSON, since that shows whether the number went out as an integer or as a
    // fraction.
    QCOMPARE(QString::fromStdString(::decimalJsonNumber(Decimal::fromText(number)).dump()), json);
}

APP_TEST_GUILESS_MAIN(TestLenientNumbers)
#include "test_lenient_numbers.moc"
