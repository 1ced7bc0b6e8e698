/*
 * Tests the subtraction behind a reimbursement amount, the mapping of an application from stored
 * JSON to the body sent out, and the project snapshot taken from edit data. The tables feed raw
 * JSON text through JsonText::parse and fromJson, then look either at the fields read or at the
 * output of toJson. Reading leaves a missing or unreadable amount absent, while writing fills in
 * the keys that have to be present, so the two directions are tested apart.
 */
#include "core/decimal.h"
#include "features/expenses/expense_apply_request.h"

#include "support/test_main.h"

#include <QtTest/QtTest>

// QtTest calls a slot named x_data before x to build its rows, so the names of each pair and their
// column types have to stay in step.
class TestExpenseApplyRequest final : public QObject
{
    Q_OBJECT

private slots:
    void cents_data();
    void cents();
    void writesKeysWhenPresent_data();
    void writesKeysWhenPresent();
    void reads_data();
    void reads();
    void editDataTakesTheSnapshot();
};

// Operands stay text up to Decimal::fromText, so no double comes between the row and the
// calculation. The result is signed: 50 against a loan of 80 gives -30.00.
void TestExpenseApplyRequest::cents_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("loan");
    QTest::addColumn<QString>("amount");
    QTest::newRow("expense above the loan") << "1234.5"
                                            << "1000"
                                            << "234.50";
    QTest::newRow("loan above the expense") << "50"
                                            << "80"
                                            << "-30.00";
    QTest::newRow("no residue of binary fractions") << "0.1"
                                                    << "0.2"
                                                    << "-0.10";
    // 0.125 becomes 0.13 and 0.005 becomes 0.01 before the subtraction, which leaves 0.12.
    QTest::newRow("each operand rounded half away from zero") << "0.125"
                                                              << "0.005"
                                                              << "0.12";
    // -0.005 becomes -0.01, so 1.00 minus -0.01 is 1.01; rounding halves upwards would turn the
    // loan into 0.00 and the result into 1.00.
    QTest::newRow("a negative loan's half goes away from zero") << "1"
                                                                << "-0.005"
                                                                << "1.01";
    // These 19 significant digits exceed the 15 to 17 a double can carry, so a detour through
    // double would lose the cents.
    QTest::newRow("beyond a double's digits stays exact") << "12345678901234567.89"
                                                          << "0.01"
                                                          << "12345678901234567.88";
}

void TestExpenseApplyRequest::cents()
{
    QFETCH(QString, actual);
    QFETCH(QString, loan);
    const Decimal amount = calculateReimbursementAmount(Decimal::fromText(actual), Decimal::fromText(loan));
    QTEST(amount.toFixed2(), "amount");
}

void TestExpenseApplyRequest::writesKeysWhenPresent_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("sent");
    // An absent user name is sent as empty text and an absent actual expense as 0.0; the other
    // keys are dropped when they have no value.
    QTest::newRow("a new application: the two keys always sent")
        << R"({})"
        << R"({"reimbursementUserName":"","actualExpense":0.0})";
    QTest::newRow("a whole amount goes as a number with its fraction")
        << R"({"reimbursementUserName":"王五","loanAmount":"100","actualExpense":100,"reimbursementAmount":"0.00"})"
        << R"({"reimbursementUserName":"王五","reimbursementAmount":0.0,"loanAmount":100.0,"actualExpense":100.0})";
    QTest::newRow("an empty remark is left out, a blank one kept")
        << R"({"remark":"","reimbursementUserName":"a"})"
        << R"({"reimbursementUserName":"a","actualExpense":0.0})";
    // The stored keys stand in exactly the reverse of the sent order, so the output order can't be
    // inherited from the input. Numeric ids such as 6601 leave as text, taxRate stays the text
    // "3", the remark keeps its outer blanks, and the date gains its T and milliseconds.
    QTest::newRow("every key in the record's order")
        << R"({"paymentStatus":"unpaid","approveStatus":"rejected","sourceBillNo":"B1","sourceId":"9","sourceType":"s",
              "reimbursementType":"project","remark":" r ","attachmentUrl":"1,2","taxRate":"3","invoiceType":"normal",
              "invoiceStatus":"issued","actualExpense":"12.5","loanAmount":2,"reimbursementAmount":10.5,
              "reimbursementDate":"2026-12-09 10:30:00","reimbursementUserName":"张伟","projectManagerNameSnapshot":"经理",
              "projectManagerId":31,"clientPrincipalSnapshot":"负责人","clientNameSnapshot":"客户","projectNameSnapshot":"项目",
              "projectNo":"XM1","projectId":12,"reimbursementId":6601})"
        << R"({"reimbursementId":"6601","projectId":"12","projectNo":"XM1","projectNameSnapshot":"项目","clientNameSnapshot":"客户",
              "clientPrincipalSnapshot":"负责人","projectManagerId":"31","projectManagerNameSnapshot":"经理",
              "reimbursementUserName":"张伟","reimbursementDate":"2026-12-09T10:30:00.000","reimbursementAmount":10.5,
              "loanAmount":2.0,"actualExpense":12.5,"invoiceStatus":"issued","invoiceType":"normal","taxRate":"3",
              "attachmentUrl":"1,2","remark":" r ","reimbursementType":"project","sourceType":"s","sourceId":"9",
              "sourceBillNo":"B1","approveStatus":"rejected","paymentStatus":"unpaid"})";
}

void TestExpenseApplyRequest::writesKeysWhenPresent()
{
    QFETCH(QString, stored);
    QFETCH(QString, sent);
    const Json body = ExpenseApplyRequest::fromJson(JsonText::parse(stored.toUtf8())).toJson();
    // Dumped text is compared because 100 and 100.0 are equal as JSON values but differ when
    // written. Parsing the expected text first removes its line breaks and indentation.
    QCOMPARE(QString::fromStdString(body.dump()),
             QString::fromStdString(JsonText::parse(sent.toUtf8()).dump()));
}

void TestExpenseApplyRequest::reads_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("loan");
    QTest::addColumn<QString>("date");
    // Neither "abc" nor empty text turns into zero here; the 0.0 default belongs to toJson alone.
    QTest::newRow("an actual expense of no number is absent, never 0")
        << R"({"actualExpense":"abc","loanAmount":""})"
        << "<none>"
        << "<none>"
        << "<none>";
    QTest::newRow("texts and numbers read exactly") << R"({"actualExpense":" 860.50 ","loanAmount":0.1})"
                                                    << "860.50"
                                                    << "0.1"
                                                    << "<none>";
    QTest::newRow("infinity and nan are no amounts") << R"({"actualExpense":"Infinity","loanAmount":"NaN"})"
                                                     << "<none>"
                                                     << "<none>"
                                                     << "<none>";
    QTest::newRow("a blank between date and time") << R"({"reimbursementDate":"2026-12-09 10:30:05"})"
                                                   << "<none>"
                                                   << "<none>"
                                                   << "2026-12-09T10:30:05.000";
    QTest::newRow("a day alone is its midnight") << R"({"reimbursementDate":"2026-12-06"})"
                                                 << "<none>"
                                                 << "<none>"
                                                 << "2026-12-06T00:00:00.000";
    // Text that can't be parsed as a date isn't dropped: it comes back as text, with its outer
    // blanks trimmed.
    QTest::newRow("a date of no form goes back as stored") << R"({"reimbursementDate":" 下周一 "})"
                                                           << "<none>"
                                                           << "<none>"
                                                           << "下周一";
}

void TestExpenseApplyRequest::reads()
{
    QFETCH(QString, stored);
    const ExpenseApplyRequest request = ExpenseApplyRequest::fromJson(JsonText::parse(stored.toUtf8()));
    // The marker keeps an empty optional distinct from a zero amount, and toString keeps the
    // scale, so 860.50 doesn't shrink to 860.5.
    const auto shown = [](const std::optional<Decimal> &amount) {
        return amount ? amount->toString() : QStringLiteral("<none>");
    };
    QTEST(shown(request.actualExpense), "actual");
    QTEST(shown(request.loanAmount), "loan");
    QTEST(request.reimbursementDate.value_or(QStringLiteral("<none>")), "date");
}

void TestExpenseApplyRequest::editDataTakesTheSnapshot()
{
    const ExpenseApplyEditData data = ExpenseApplyEditData::fromJson(JsonText::parse(
        R"({"reimbursementId":"6602","projectId":1006,"projectNo":"XM1006","projectNameSnapshot":"松江大学城食堂翻新",
            "clientNameSnapshot":"上海松江教育后勤有限公司","clientPrincipalSnapshot":"孙丽华","projectManagerId":31,
            "projectManagerNameSnapshot":"朱红梅"})"));
    // The expected value is filled by position, with the project's name before its number, unlike
    // the JSON above. The numeric ids 1006 and 31 have to arrive as text.
    QCOMPARE(data.project, (ExpenseProjectVo{"1006", "松江大学城食堂翻新", "XM1006",
                                             "上海松江教育后勤有限公司", "孙丽华", "31", "朱红梅"}));
    // An empty object still yields a project, with an empty id; QString() equals any empty string,
    // so null and empty both pass.
    QCOMPARE(ExpenseApplyEditData::fromJson(Json::object()).project.projectId, QString());
}

APP_TEST_GUILESS_MAIN(TestExpenseApplyRequest)
#include "test_expense_apply_request.moc"
