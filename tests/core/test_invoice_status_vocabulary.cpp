/*
 * Pins how invoice status codes become labels, tones and filter options. One table of rows drives
 * label, labelOr, tone and find with the same code, so the places where they differ stand side by
 * side: label trims and falls back to the code itself, while the other three take the code exactly
 * as given. A second test fixes the order of the filter options and of the plain code list.
 */
#include "core/dict/invoice_status_vocabulary.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

// Lets the enum travel through a test data column, which stores its values as QVariant.
Q_DECLARE_METATYPE(InvoiceStatusTone)

class TestInvoiceStatusVocabulary final : public QObject
{
    Q_OBJECT

private slots:
    void labels_data();
    void labels();
    void filterOptionsKeepTheirOrder();
};

void TestInvoiceStatusVocabulary::labels_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("shown");
    // What labelOr returns when its fallback is "other"; that word in this column therefore also
    // marks a row whose code has no exact match.
    QTest::addColumn<QString>("orElse");
    QTest::addColumn<InvoiceStatusTone>("tone");
    QTest::newRow("unissued") << "unissued"
                              << "未开"
                              << "未开" << InvoiceStatusTone::info;
    QTest::newRow("issued") << "issued"
                            << "已开"
                            << "已开" << InvoiceStatusTone::success;
    QTest::newRow("not required") << "not_required"
                                  << "无需"
                                  << "无需" << InvoiceStatusTone::warning;
    // A list trims what it shows; a caller with its own fallback matches the code as given.
    QTest::newRow("padded") << " issued "
                            << "已开"
                            << "other" << InvoiceStatusTone::info;
    QTest::newRow("blank") << "  "
                           << "-"
                           << "other" << InvoiceStatusTone::info;
    QTest::newRow("unknown") << "voided"
                             << "voided"
                             << "other" << InvoiceStatusTone::info;
    // This is the code of the combined filter option, not of a status, so label shows it unchanged
    // and the tone is the default one.
    QTest::newRow("either without invoice") << "unissued,not_required"
                                            << "unissued,not_required"
                                            << "other" << InvoiceStatusTone::info;
    QTest::newRow("case differs") << "Issued"
                                  << "Issued"
                                  << "other" << InvoiceStatusTone::info;
}

void TestInvoiceStatusVocabulary::labels()
{
    QFETCH(QString, code);
    QFETCH(QString, orElse);
    QTEST(InvoiceStatusVocabulary::label(code), "shown");
    QTEST(InvoiceStatusVocabulary::labelOr(code, QStringLiteral("other")), "orElse");
    QTEST(InvoiceStatusVocabulary::tone(code), "tone");
    // Derives the expectation from the row: "issued" has a label of its own and must be found,
    // while " issued " fell back to "other" and must not be.
    QCOMPARE(InvoiceStatusVocabulary::find(code).has_value(), orElse != QLatin1String("other"));
}

void TestInvoiceStatusVocabulary::filterOptionsKeepTheirOrder()
{
    using Options = QList<QPair<QString, QString>>;
    const Options three{{QStringLiteral("unissued"), QStringLiteral("未开")},
                        {QStringLiteral("issued"), QStringLiteral("已开")},
                        {QStringLiteral("not_required"), QStringLiteral("无需")}};
    // The combined option joins two codes with a comma and their labels with a slash, and stands
    // last.
    const Options four =
        three + Options{{QStringLiteral("unissued,not_required"), QStringLiteral("未开/无需")}};
    const QStringList codes{QStringLiteral("unissued"), QStringLiteral("issued"),
                            QStringLiteral("not_required")};
    QCOMPARE(InvoiceStatusVocabulary::filterOptions(), three);
    // The argument adds the combined option; without it, as in the line before, the list ends at
    // three.
    QCOMPARE(InvoiceStatusVocabulary::filterOptions(true), four);
    QCOMPARE(InvoiceStatusVocabulary::codes(), codes);
}

APP_TEST_GUILESS_MAIN(TestInvoiceStatusVocabulary)
#include "test_invoice_status_vocabulary.moc"
