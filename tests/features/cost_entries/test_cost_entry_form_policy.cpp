/*
 * Checks the rules that decide how the cost entry form treats its payment fields, without building
 * the form. A policy is made from three inputs, the domain, the chosen cost type and the chosen
 * payment method, and then asked for the method in force, the state of the bank and payee fields,
 * the texts and the allowed methods. Most cases are table rows; the helpers turn plain column
 * values into the optionals the policy takes.
 */
#include "features/cost_entries/cost_entry_form_policy.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

// Stands for an empty optional, because the method columns are plain ints.
constexpr int none = -1;

std::optional<CostPaymentMethod> methodOf(int value)
{
    return value == none ? std::nullopt : std::optional(static_cast<CostPaymentMethod>(value));
}

// Id and entry type are the same for every name, so a row that behaves like a loan can only have
// been recognised by its name. An empty name means no type was chosen.
std::optional<CostEntryTypeOption> typeNamed(const QString &name)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    return CostEntryTypeOption{QStringLiteral("1"), name, QStringLiteral("project_payment")};
}

// "yes"/"no" per method in the form's order: bank transfer, cash, credit, peer company.
QString allowedMethods(const CostEntryFormPolicy &policy)
{
    // One text for all methods keeps a row to a single column. A reserve loan gives
    // "no,yes,no,no": only cash is allowed.
    QStringList answers;
    for (const CostPaymentMethod method : costPaymentMethods()) {
        answers.append(policy.allowsPaymentMethod(method) ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    return answers.join(QLatin1Char(','));
}

} // namespace

class TestCostEntryFormPolicy final : public QObject
{
    Q_OBJECT

private slots:
    void answers_data();
    void answers();
    void payeeTexts_data();
    void payeeTexts();
    void nothingChosen();
};

// The chosen column is what the user picked and inForce what the policy makes of it; they differ
// only in the loan rows.
void TestCostEntryFormPolicy::answers_data()
{
    QTest::addColumn<bool>("av");
    QTest::addColumn<QString>("costType");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("inForce");
    QTest::addColumn<bool>("bankVisible");
    QTest::addColumn<bool>("bankEditable");
    QTest::addColumn<bool>("payeeEditable");
    // The rows stream plain literals into this column; Qt Test stores them as QString, read as
    // UTF-8.
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("allowed");

    const int transfer = int(CostPaymentMethod::bankTransfer);
    const int cash = int(CostPaymentMethod::cash);
    const int credit = int(CostPaymentMethod::credit);
    const int peer = int(CostPaymentMethod::peerCompany);
    const QString material = QStringLiteral("材料费");
    const QString loan = QStringLiteral("备用金借款");
    const QString factoryChoices = QStringLiteral("yes,yes,yes,no");
    // The av form offers the peer company method, which the factory form refuses.
    const QString avChoices = QStringLiteral("yes,yes,yes,yes");
    const QString loanChoices = QStringLiteral("no,yes,no,no");

    QTest::newRow("factory transfer")
        << false << material << transfer << transfer << true << true << true << "收款人" << factoryChoices;
    // Cash hides the bank fields in the factory form and turns the payee into the person
    // reimbursed.
    QTest::newRow("factory cash") << false << material << cash << cash << false << false << true << "报销人"
                                  << factoryChoices;
    QTest::newRow("factory loan forces cash")
        << false << loan << transfer << cash << false << false << true << "报销人" << loanChoices;
    // Credit still shows the bank fields but locks them together with the payee.
    QTest::newRow("factory credit") << false << material << credit << credit << true << false << false
                                    << "收款人" << factoryChoices;
    QTest::newRow("factory nothing chosen")
        << false << QString() << none << none << false << false << true << "收款人" << factoryChoices;
    QTest::newRow("av transfer") << true << material << transfer << transfer << true << true << true
                                 << "收款人" << avChoices;
    // Unlike the factory form, the av form keeps the bank fields visible and editable for cash.
    QTest::newRow("av cash") << true << material << cash << cash << true << true << true << "报销人"
                             << avChoices;
    // The loan overrides the chosen peer company with cash. The bank fields stay visible here but
    // are locked, which plain av cash does not do.
    QTest::newRow("av loan forces cash")
        << true << loan << peer << cash << true << false << true << "报销人" << loanChoices;
    QTest::newRow("av credit") << true << material << credit << credit << true << false << false << "收款人"
                               << avChoices;
    QTest::newRow("av peer company") << true << material << peer << peer << true << true << true << "收款人"
                                     << avChoices;
    QTest::newRow("av nothing chosen")
        << true << QString() << none << none << true << true << true << "收款人" << avChoices;
    // The loan name followed by two more characters is an ordinary type, so the chosen transfer
    // stays in force.
    QTest::newRow("name merely containing the loan")
        << false << QStringLiteral("备用金借款归还") << transfer << transfer << true << true << true
        << "收款人" << factoryChoices;
    // Blanks around the name are ignored, so the chosen credit becomes cash as for the exact name.
    QTest::newRow("loan with blanks around") << false << QStringLiteral(" 备用金借款 ") << credit << cash
                                             << false << false << true << "报销人" << loanChoices;
}

void TestCostEntryFormPolicy::answers()
{
    QFETCH(bool, av);
    QFETCH(QString, costType);
    QFETCH(int, chosen);
    QFETCH(int, inForce);
    const CostEntryFormPolicy policy = CostEntryFormPolicy::from(av, typeNamed(costType), methodOf(chosen));
    // Compared by hand because the int column has to become an optional first; the QTEST lines
    // below compare directly with the column they name.
    QCOMPARE(policy.paymentMethod(), methodOf(inForce));
    QTEST(policy.bankFieldsVisible(), "bankVisible");
    QTEST(policy.bankFieldsEditable(), "bankEditable");
    QTEST(policy.payeeEditable(), "payeeEditable");
    QTEST(policy.payeeLabel(), "label");
    QTEST(allowedMethods(policy), "allowed");
}

// Only cash asks for the person reimbursed; credit and no method at all share the payee wording.
void TestCostEntryFormPolicy::payeeTexts_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<QString>("missing");
    QTest::newRow("cash") << int(CostPaymentMethod::cash) << "请输入报销人"
                          << "请填写报销人";
    QTest::newRow("credit") << int(CostPaymentMethod::credit) << "请输入收款人"
                            << "请填写收款人";
    QTest::newRow("none") << none << "请输入收款人"
                          << "请填写收款人";
}

void TestCostEntryFormPolicy::payeeTexts()
{
    QFETCH(int, method);
    const CostEntryFormPolicy policy = CostEntryFormPolicy::from(true, std::nullopt, methodOf(method));
    QTEST(policy.payeeHint(), "hint");
    QTEST(policy.missingPayeeMessage(), "missing");
}

// With neither type nor method the policy must still answer: no loan, and no peer company in the
// factory form.
void TestCostEntryFormPolicy::nothingChosen()
{
    const CostEntryFormPolicy factory = CostEntryFormPolicy::from(false, std::nullopt, std::nullopt);
    QVERIFY(!factory.isReserveLoan());
    QVERIFY(!factory.allowsPaymentMethod(CostPaymentMethod::peerCompany));
    // A loan type forces cash even when nothing was chosen.
    const CostEntryFormPolicy loan =
        CostEntryFormPolicy::from(true, typeNamed(QStringLiteral("备用金借款")), std::nullopt);
    QVERIFY(loan.isReserveLoan());
    QCOMPARE(loan.paymentMethod(), std::optional(CostPaymentMethod::cash));
}

// No widgets are involved, so the test runs without a GUI application.
APP_TEST_GUILESS_MAIN(TestCostEntryFormPolicy)
#include "test_cost_entry_form_policy.moc"
