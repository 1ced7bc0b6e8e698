/*
 * Checks the rules that decide which payables can be paid together and for how much, by calling
 * the code directly without a service. payableCents turns money text into whole cents or throws.
 * DesktopPayableSelection keeps ticked rows in the order of ticking: the rows already held fix the
 * payee, and later toggles, page ticks and fresh pages are measured against it. An optional
 * eligibility function narrows the rule for one kind of row. The last test covers the check of a
 * typed amount against an item's unpaid cents.
 */
#include "features/payables_receivables/av_project_payable_repositories.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_payable_selection.h"

#include "payable_rows.h"
#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

#include <functional>

// The money parser of the payable payment and the one-payee selection across pages.
class TestPayableSelection : public QObject
{
    Q_OBJECT

private slots:
    void parsesCents_data();
    void parsesCents();
    void tellsEligibility_data();
    void tellsEligibility();
    void keepsOnePayee();
    void ticksThePageOfThePayee();
    void reconcilesAFreshPage();
    void readsTypedAmountsByTheMoneyRule_data();
    void readsTypedAmountsByTheMoneyRule();
};

// A single decimal counts as tens of cents, so 12.5 gives 1250 and not 1205. Rows that fail carry
// 0 cents, because the test's result variable keeps its initial value when the parser throws.
void TestPayableSelection::parsesCents_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("failure");
    const QString malformed = QStringLiteral("format: 金额必须为非负数且最多两位小数");
    QTest::newRow("whole") << QStringLiteral("12") << qint64(1200) << QString();
    QTest::newRow("one decimal") << QStringLiteral("12.5") << qint64(1250) << QString();
    QTest::newRow("cents") << QStringLiteral("0.05") << qint64(5) << QString();
    QTest::newRow("blanks around") << QStringLiteral(" 7.10 ") << qint64(710) << QString();
    QTest::newRow("three decimals") << QStringLiteral("12.345") << qint64(0) << malformed;
    QTest::newRow("sign") << QStringLiteral("-3") << qint64(0) << malformed;
    QTest::newRow("thousands") << QStringLiteral("1,000") << qint64(0) << malformed;
    QTest::newRow("empty") << QString() << qint64(0) << malformed;
    QTest::newRow("letters") << QStringLiteral("12a") << qint64(0) << malformed;
    // This is the largest signed 64-bit value read as cents. One cent more no longer fits and must
    // be reported as out of range instead of wrapping to a negative amount; the text itself is
    // well formed, hence the different message.
    QTest::newRow("largest") << QStringLiteral("92233720368547758.07") << qint64(9223372036854775807LL)
                             << QString();
    QTest::newRow("beyond 64 bits") << QStringLiteral("92233720368547758.08") << qint64(0)
                                    << QStringLiteral("format: 金额超出可处理范围");
    QTest::newRow("many digits") << QStringLiteral("99999999999999999999999") << qint64(0)
                                 << QStringLiteral("format: 金额超出可处理范围");
}

void TestPayableSelection::parsesCents()
{
    QFETCH(QString, text);
    QFETCH(qint64, cents);
    QFETCH(QString, failure);
    std::exception_ptr error;
    qint64 parsed = 0;
    // The exception is kept and compared as text after the try block, so an unexpected throw shows
    // up as a readable mismatch.
    try {
        parsed = payableCents(text);
    } catch (...) {
        error = std::current_exception();
    }
    QCOMPARE(error ? failureOf(error) : QString(), failure);
    QCOMPARE(parsed, cents);
    if (!error) {
        // The overload for JSON values has to agree with the text one. It is compared only for
        // text that parses, so refusals through JSON are not covered here.
        QCOMPARE(payableCents(Json(text.toStdString())), cents);
    }
}

// The av column chooses the eligibility function. The two settled rows are identical and differ
// only in that column, which shows that the payment status matters to the av rule and not to the
// default one.
void TestPayableSelection::tellsEligibility_data()
{
    QTest::addColumn<DesktopProjectPayableRow>("row");
    QTest::addColumn<bool>("av");
    QTest::addColumn<bool>("eligible");
    const QString payee = QStringLiteral("华东钢材");
    QTest::newRow("open") << payableRowOf(QStringLiteral("1"), payee) << false << true;
    QTest::newRow("one cent") << payableRowOf(QStringLiteral("1"), payee, QStringLiteral("0.01")) << false
                              << true;
    QTest::newRow("nothing unpaid") << payableRowOf(QStringLiteral("1"), payee, QStringLiteral("0.00"))
                                    << false << false;
    QTest::newRow("zero") << payableRowOf(QStringLiteral("1"), payee, QStringLiteral("0")) << false << false;
    // An unpaid amount that cannot be read makes the row ineligible without throwing, so one bad
    // row does not break the asking code.
    QTest::newRow("three decimals") << payableRowOf(QStringLiteral("1"), payee, QStringLiteral("1.005"))
                                    << false << false;
    QTest::newRow("held by an application")
        << payableRowOf(QStringLiteral("1"), payee, QStringLiteral("5"), QStringLiteral("88")) << false
        << false;
    DesktopProjectPayableRow supplierOnly = payableRowOf(QStringLiteral("1"), payee);
    // An empty payee name alone does not rule a row out, while a name of two blanks does. The
    // fallback therefore depends on the field being empty as it stands, before trimming.
    supplierOnly.payeeName.clear();
    QTest::newRow("supplier stands in") << supplierOnly << false << true;
    DesktopProjectPayableRow blanks = payableRowOf(QStringLiteral("1"), payee);
    blanks.payeeName = QStringLiteral("  ");
    QTest::newRow("blank payee") << blanks << false << false;
    DesktopProjectPayableRow settled = payableRowOf(QStringLiteral("1"), payee);
    settled.paymentStatus = QStringLiteral("settled");
    QTest::newRow("settled, factory") << settled << false << true;
    QTest::newRow("settled, av") << settled << true << false;
    DesktopProjectPayableRow paid = payableRowOf(QStringLiteral("1"), payee);
    paid.paymentStatus = QStringLiteral("paid");
    // The status "paid" does not block an av row that still has an unpaid amount; among the
    // statuses tried here only "settled" does.
    QTest::newRow("paid status, av") << paid << true << true;
}

void TestPayableSelection::tellsEligibility()
{
    QFETCH(DesktopProjectPayableRow, row);
    QFETCH(bool, av);
    QFETCH(bool, eligible);
    // An empty function selects the default rule.
    const DesktopPayableSelection selection(
        av ? DesktopPayableSelection::Eligibility(&AvProjectPayableRepositories::paymentEligible)
           : DesktopPayableSelection::Eligibility());
    QCOMPARE(selection.isEligible(row), eligible);
    // With nothing ticked there is no payee to clash with, so canSelect comes down to eligibility
    // alone. The effect of a ticked payee is left to keepsOnePayee.
    QCOMPARE(selection.canSelect(row), eligible);
}

// The toggle of b1 is ignored without an error because a1 has already fixed the payee. " 甲 "
// counts as 甲, since payee names are compared without the blanks around them.
void TestPayableSelection::keepsOnePayee()
{
    DesktopPayableSelection selection;
    const DesktopProjectPayableRow a1 = payableRowOf(QStringLiteral("a1"), QStringLiteral("甲"));
    const DesktopProjectPayableRow a2 = payableRowOf(QStringLiteral("a2"), QStringLiteral(" 甲 "));
    const DesktopProjectPayableRow b1 = payableRowOf(QStringLiteral("b1"), QStringLiteral("乙"));
    selection.toggle(a1);
    selection.toggle(b1);
    selection.toggle(a2);
    QCOMPARE(selection.orderedKeys(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
    // A ticked row clicked again is unticked; the next one is the reference then.
    selection.toggle(a1);
    QCOMPARE(selection.orderedKeys(), QStringList{QStringLiteral("a2")});
    // Unticking a1 does not free the payee: a2 remains and holds it. Only an empty selection, as
    // after clear(), accepts another payee again.
    QVERIFY(!selection.canSelect(b1));
    selection.clear();
    QVERIFY(selection.canSelect(b1));
}

// The returned text is a refusal and nullopt means success. A page with several payees and nothing
// ticked is refused as a whole and ticks nothing.
void TestPayableSelection::ticksThePageOfThePayee()
{
    const QList<DesktopProjectPayableRow> page{
        payableRowOf(QStringLiteral("a1"), QStringLiteral("甲")),
        payableRowOf(QStringLiteral("b1"), QStringLiteral("乙")),
        payableRowOf(QStringLiteral("a2"), QStringLiteral("甲")),
        payableRowOf(QStringLiteral("a3"), QStringLiteral("甲"), QStringLiteral("0")),
    };
    DesktopPayableSelection selection;
    QCOMPARE(selection.selectCurrentPage(page),
             std::optional<QString>(QStringLiteral("本页存在多个收款方，请先勾选一条记录")));
    QVERIFY(selection.isEmpty());
    // Ticking a2 settles the payee. The page tick then adds a1 behind it, giving a2, a1; b1 is
    // left out for its payee and a3 for having nothing unpaid.
    selection.toggle(page[2]);
    QCOMPARE(selection.selectCurrentPage(page), std::nullopt);
    QCOMPARE(selection.orderedKeys(), (QStringList{QStringLiteral("a2"), QStringLiteral("a1")}));
    // A page of one payee with nothing ticked takes all its eligible rows.
    DesktopPayableSelection fresh;
    QCOMPARE(fresh.selectCurrentPage({page[0], page[2], page[3]}), std::nullopt);
    QCOMPARE(fresh.orderedKeys(), (QStringList{QStringLiteral("a1"), QStringLiteral("a2")}));
}

void TestPayableSelection::reconcilesAFreshPage()
{
    DesktopPayableSelection selection;
    selection.toggle(payableRowOf(QStringLiteral("a1"), QStringLiteral("甲")));
    selection.toggle(payableRowOf(QStringLiteral("a2"), QStringLiteral("甲")));
    selection.toggle(payableRowOf(QStringLiteral("a3"), QStringLiteral("甲")));
    // a1 moved on, a2 was paid by an application, a3 belongs to another payee now; a4 of another page stays.
    selection.toggle(payableRowOf(QStringLiteral("a4"), QStringLiteral("甲")));
    DesktopProjectPayableRow a1 =
        payableRowOf(QStringLiteral("a1"), QStringLiteral("甲"), QStringLiteral("40.00"));
    // Rows found on the fresh page are replaced or dropped, and a key that is not on it is kept as
    // it was. Dropping absent keys would lose ticks made on other pages.
    selection.reconcile(
        {a1,
         payableRowOf(QStringLiteral("a2"), QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("7")),
         payableRowOf(QStringLiteral("a3"), QStringLiteral("丙"))});
    QCOMPARE(selection.orderedKeys(), (QStringList{QStringLiteral("a1"), QStringLiteral("a4")}));
    // The key alone would not prove the refresh; the new amount shows that the stored row itself
    // was exchanged.
    QCOMPARE(selection.rows().first().unpaidAmount, QStringLiteral("40.00"));
}

// An empty refusal stands for an accepted amount, and the item has 100.00 unpaid.
void TestPayableSelection::readsTypedAmountsByTheMoneyRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    const QString malformed = QStringLiteral("金额必须为非负数且最多两位小数");
    const QString range = QStringLiteral("付款金额必须大于零且不超过未付金额");
    QTest::newRow("all unpaid") << QStringLiteral("100") << QString();
    // Typed amounts may carry grouping commas, which payableCents refuses. "1,000" is read as
    // 100000 cents and fails only for exceeding 10000, whereas "1,00.5" has a group of the wrong
    // length and is malformed.
    QTest::newRow("grouped") << QStringLiteral("1,000") << range;
    QTest::newRow("badly grouped") << QStringLiteral("1,00.5") << malformed;
    QTest::newRow("part") << QStringLiteral("0.01") << QString();
    QTest::newRow("zero") << QStringLiteral("0") << range;
    QTest::newRow("above unpaid") << QStringLiteral("100.01") << range;
    QTest::newRow("three decimals") << QStringLiteral("1.005") << malformed;
    QTest::newRow("empty") << QString() << malformed;
    QTest::newRow("sign") << QStringLiteral("-1") << malformed;
}

void TestPayableSelection::readsTypedAmountsByTheMoneyRule()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    DesktopPayablePaymentItem item;
    item.sourceKey = QStringLiteral("a1");
    item.unpaidCents = 10000;
    item.proposedCents = 10000;
    // The check is static and needs only the item and the text, so neither a preview nor a
    // controller has to exist. It returns the bare message, without the prefix that the
    // controller's error() shows.
    QCOMPARE(DesktopPayablePaymentController::amountRefusal(item, typed).value_or(QString()), refusal);
}

APP_TEST_GUILESS_MAIN(TestPayableSelection)
#include "test_payable_selection.moc"
