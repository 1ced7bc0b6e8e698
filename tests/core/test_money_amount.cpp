/*
 * Checks how a money amount's text becomes an exact Decimal, and how a sent figure becomes text
 * for the screen. Reading is strict: outer blanks and well-formed thousands commas are dropped,
 * while a sign, an exponent, a non-zero digit past the cents or a sixteenth significant digit
 * refuses the text. The positive reader also bars zero. Display is lenient: it pads or rounds to
 * two decimals and hands back text that is no plain number. Qt Test runs the slot ending in _data
 * first, then its namesake once per row.
 */
#include "core/money_amount.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

class TestMoneyAmount final : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void positive_data();
    void positive();
    void displayText_data();
    void displayText();
};

void TestMoneyAmount::parse_data()
{
    QTest::addColumn<QString>("text");
    // The amount's text as it is kept; empty when the text is refused.
    QTest::addColumn<QString>("expected");

    QTest::newRow("whole") << "1200"
                           << "1200";
    QTest::newRow("cents kept") << "10004.00"
                                << "10004.00";
    QTest::newRow("one decimal") << " 0.5 "
                                 << "0.5";
    QTest::newRow("zero") << "0"
                          << "0";
    QTest::newRow("grouped") << "1,280.50"
                             << "1280.50";
    QTest::newRow("grouped millions") << "12,345,678"
                                      << "12345678";
    QTest::newRow("fifteen digits") << "1234567890123.45"
                                    << "1234567890123.45";
    QTest::newRow("fifteen whole digits") << "999999999999999"
                                          << "999999999999999";
    // Seventeen digits are written after the four zeros are added to 13 + 2, but the zeros in
    // front are dropped before counting, so fifteen remain.
    QTest::newRow("leading zeros do not count") << "00001234567890123.45"
                                                << "1234567890123.45";
    QTest::newRow("sub-cent") << "1.005"
                              << "";
    // The limit concerns value, not length: the third decimal is 0, so no part of a cent is lost.
    // The kept text still has all three decimals.
    QTest::newRow("zeros past the cents") << "12.350"
                                          << "12.350";
    QTest::newRow("sub-cent behind zeros") << "1.0001"
                                           << "";
    QTest::newRow("sixteen digits") << "12345678901234.56"
                                    << "";
    // Zeros at the end of a whole number do count, so this has sixteen digits although a single
    // one is non-zero.
    QTest::newRow("sixteen whole digits") << "1000000000000000"
                                          << "";
    // Zeros at the end of the decimals do not count: seventeen digits are written, fifteen are
    // significant.
    QTest::newRow("fifteen digits and zero cents") << "123456789012345.00"
                                                   << "123456789012345.00";
    QTest::newRow("thirty digits") << "123456789012345678901234567890"
                                   << "";
    QTest::newRow("negative") << "-1"
                              << "";
    QTest::newRow("plus") << "+1"
                          << "";
    QTest::newRow("exponent") << "1e3"
                              << "";
    QTest::newRow("letters") << "abc"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("lone point") << "."
                                << "";
    // An input holds these while the amount is typed: they read as the amount.
    QTest::newRow("trailing point") << "5."
                                    << "5";
    QTest::newRow("leading point") << ".5"
                                   << "0.5";
    QTest::newRow("nan") << "NaN"
                         << "";
    QTest::newRow("blank inside") << "1 000"
                                  << "";
    // Groups after the first comma must hold exactly three digits, so commas cannot simply be
    // stripped; that would read this as 100.
    QTest::newRow("bad grouping") << "1,0,0"
                                  << "";
    QTest::newRow("group of four") << "1,0000"
                                   << "";
    QTest::newRow("leading comma") << ",100"
                                   << "";
    QTest::newRow("comma in fraction") << "1.0,0"
                                       << "";
    // These are digits to Unicode, so a check built on QChar::isDigit would let them through.
    QTest::newRow("full-width digits") << "１２"
                                       << "";
}

void TestMoneyAmount::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);

    const std::optional<Decimal> amount = MoneyAmount::parse(text);
    // A refused text becomes a null QString, which compares equal to the empty expected column.
    QCOMPARE(amount ? amount->toString() : QString(), expected);
    // Whatever parse accepts must also pass fits, which keeps the two limits in step.
    if (amount) {
        QVERIFY(MoneyAmount::fits(*amount));
    }
}

void TestMoneyAmount::positive_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("cent") << "0.01" << true;
    QTest::newRow("zero") << "0" << false;
    QTest::newRow("zero cents") << "0.00" << false;
    // Above zero, yet refused: the limit on decimals applies here as it does in parse.
    QTest::newRow("sub-cent") << "0.005" << false;
    QTest::newRow("negative") << "-5" << false;
}

void TestMoneyAmount::positive()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    QCOMPARE(MoneyAmount::parsePositive(text).has_value(), accepted);
}

void TestMoneyAmount::displayText_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("shown");
    QTest::newRow("float form") << "28600.0"
                                << "28600.00";
    QTest::newRow("whole") << "10002"
                           << "10002.00";
    QTest::newRow("two decimals kept") << "10002.00"
                                       << "10002.00";
    QTest::newRow("one decimal") << "0.5"
                                 << "0.50";
    // Rounding works on the decimal digits. As a double, 1.005 lies just below the half and would
    // give 1.00.
    QTest::newRow("half away from zero") << "1.005"
                                         << "1.01";
    QTest::newRow("negative") << "-12.5"
                              << "-12.50";
    // Halves move away from zero on the negative side too; rounding half up or half to even would
    // give -0.12.
    QTest::newRow("negative half") << "-0.125"
                                   << "-0.13";
    QTest::newRow("blanks around") << " 12 "
                                   << "12.00";
    QTest::newRow("dash stays") << "-"
                                << "-";
    QTest::newRow("empty stays") << ""
                                 << "";
    QTest::newRow("exponent stays") << "1e3"
                                    << "1e3";
    QTest::newRow("label stays") << "待分摊"
                                 << "待分摊";
    // Display has no fifteen-digit limit: parse refuses this same text, but here it is shown in
    // full, without passing through a double.
    QTest::newRow("thirty digits exact") << "123456789012345678901234567890"
                                         << "123456789012345678901234567890.00";
}

void TestMoneyAmount::displayText()
{
    QFETCH(QString, sent);
    QFETCH(QString, shown);
    QCOMPARE(MoneyAmount::displayText(sent), shown);
}

APP_TEST_GUILESS_MAIN(TestMoneyAmount)
#include "test_money_amount.moc"
