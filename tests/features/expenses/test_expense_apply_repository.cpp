/*
 * Checks the expense repository directly, without a controller: the request it sends, how it reads
 * a reply, and which failure comes out. Each test makes a new world and a repository on its
 * client, awaits one or more calls, and compares the result or the failure text with a data row.
 * Faults replace the regular replies where a test needs odd content. Failures are compared as text
 * through failureOf(), so kind and message are checked together.
 */
#include "core/errors.h"
#include "features/expenses/expense_apply_repository.h"

#include "features/expenses/expense_apply_world.h"
#include "service/fault.h"
#include "support/failure_codes.h"
#include "support/failure_text.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// Nothing is shared between the tests, as each run builds its own world and repository. The
// recorded requests therefore belong to that run alone.
class TestExpenseApplyRepository final : public QObject
{
    Q_OBJECT

private slots:
    void loansOfTheReimbursee_data();
    void loansOfTheReimbursee();
    void dictionaries();
    void fallbacks_data();
    void fallbacks();
    void readsForEditWithItsOwnId_data();
    void readsForEditWithItsOwnId();
    void writesTheBodyAsBuilt();
    void attachments();
};

// The loan column holds the amount for a good reply and the failure text for a bad one. An empty
// reply leaves the regular route in place, and an empty target means that the address is not
// checked.
void TestExpenseApplyRepository::loansOfTheReimbursee_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("loan");
    QTest::addColumn<QString>("target");
    // The name travels as percent-encoded UTF-8, three bytes for each of its characters.
    QTest::newRow("a number")
        << "1006"
        << "演示管理员"
        << ""
        << "150.0"
        << "/erp/reimbursement/project/1006/"
           "cash-loan-amount?reimbursementUserName=%E6%BC%94%E7%A4%BA%E7%AE%A1%E7%90%86%E5%91%98";
    QTest::newRow("a text") << "1006"
                            << "张伟"
                            << ""
                            << "80.5"
                            << "";
    // The slashes of the id are encoded, so "1/../2" stays a single segment. Sent as they are,
    // they would turn the address into a path to another project.
    QTest::newRow("the id is one path segment")
        << "1/../2"
        << "x"
        << ""
        << "0"
        << "/erp/reimbursement/project/1%2F..%2F2/cash-loan-amount?reimbursementUserName=x";
    // A quoted text is accepted as a loan only if it is a usable number. This one and the three
    // rows after it all end in the same format failure and never in a zero, which would look like
    // a person without a loan.
    QTest::newRow("NaN is no loan") << "1006"
                                    << "a"
                                    << R"("NaN")"
                                    << "api: 借款金额数据格式异常"
                                    << "";
    // Looks like a correct number but is beyond the range of a double, where it would become
    // infinity.
    QTest::newRow("1e999 is no loan") << "1006"
                                      << "a"
                                      << R"("1e999")"
                                      << "api: 借款金额数据格式异常"
                                      << "";
    // Thirteen digits before the point and three after it make 16. The amount is refused and not
    // rounded.
    QTest::newRow("16 digits are more than the service keeps") << "1006"
                                                               << "a"
                                                               << R"("1234567890123.456")"
                                                               << "api: 借款金额数据格式异常"
                                                               << "";
    QTest::newRow("an object is no loan") << "1006"
                                          << "a"
                                          << R"({"amount":1})"
                                          << "api: 借款金额数据格式异常"
                                          << "";
}

void TestExpenseApplyRepository::loansOfTheReimbursee()
{
    QFETCH(QString, projectId);
    QFETCH(QString, name);
    QFETCH(QString, reply);
    QFETCH(QString, target);
    ExpenseApplyWorld world;
    // The reply is JSON text and is wrapped in a successful envelope, so the failure comes from
    // the content and not from the status.
    if (!reply.isEmpty()) {
        world.fixture.service.fault("GET", "/erp/reimbursement/project/*",
                                    Fault::reply(ServiceBody::ok(ServiceBody::parse(reply.toStdString()))));
    }
    ExpenseApplyRepository repository(*world.fixture.client);
    const auto loan = awaitOutcome(repository.loadCashLoanAmount(projectId, name));
    QVERIFY(loan.done);
    // The choice depends on whether there is a value, not on its size, so a loan of 0 is printed
    // as "0" and not taken for a failure.
    QTEST(loan.value ? loan.value->toString() : failureOf(loan.error), "loan");
    if (!target.isEmpty()) {
        // The service records the address as it was sent, still encoded, which is what these rows
        // are about.
        QCOMPARE(QString::fromStdString(world.fixture.service.requests().back().target), target);
    }
}

// Each dictionary has its own address and is read by one request. The two calls are awaited one
// after the other, so the order of the recorded requests is fixed.
void TestExpenseApplyRepository::dictionaries()
{
    ExpenseApplyWorld world;
    ExpenseApplyRepository repository(*world.fixture.client);
    const auto rates = awaitOutcome(repository.loadTaxRateDict());
    const auto types = awaitOutcome(repository.loadInvoiceTypeDict());
    QVERIFY(rates.value && types.value);
    QCOMPARE(rates.value->size(), 4);
    QCOMPARE(rates.value->last().value, QStringLiteral("none"));
    QCOMPARE(types.value->first().label, QStringLiteral("专票"));
    QCOMPARE(world.routes->requests(),
             (std::vector<std::string>{"GET /system/dict/data/type/erp_tax_rate",
                                       "GET /system/dict/data/type/erp_invoice_type"}));
}

// Every operation has its own message for a refusal without text. A single blank counts as no text
// too, as the dictionary row shows, while the last row proves that a real text from the service
// takes precedence.
void TestExpenseApplyRepository::fallbacks_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("failure");
    QTest::newRow("loan") << "loan"
                          << "GET"
                          << "/erp/reimbursement/project/*"
                          << ""
                          << "api: 获取借款金额失败";
    QTest::newRow("dictionary") << "dict"
                                << "GET"
                                << "/system/dict/data/type/*"
                                << " "
                                << "api: 获取字典失败";
    QTest::newRow("read") << "read"
                          << "GET"
                          << "/erp/reimbursement/*"
                          << ""
                          << "api: 获取报销申请失败";
    QTest::newRow("submit") << "submit"
                            << "POST"
                            << "/erp/reimbursement"
                            << ""
                            << "api: 提交报销申请失败";
    // Saving a change uses the same address as submitting and differs by the method, so the fault
    // has to name PUT to hit it.
    QTest::newRow("update") << "update"
                            << "PUT"
                            << "/erp/reimbursement"
                            << ""
                            << "api: 保存报销申请失败";
    QTest::newRow("the service's text") << "update"
                                        << "PUT"
                                        << "/erp/reimbursement"
                                        << "单据已审批"
                                        << "api: 单据已审批";
}

void TestExpenseApplyRepository::fallbacks()
{
    QFETCH(QString, operation);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QString, message);
    ExpenseApplyWorld world;
    world.fixture.service.fault(method.toStdString(), path.toStdString(),
                                Fault::envelopeCode(500, message.toStdString()));
    ExpenseApplyRepository repository(*world.fixture.client);
    // One request serves both submit and update. The calls that only read ignore it.
    ExpenseApplyRequest request;
    request.reimbursementId = QStringLiteral("6602");
    std::exception_ptr error;
    if (operation == "loan") {
        error = awaitOutcome(repository.loadCashLoanAmount("1006", "a")).error;
    } else if (operation == "dict") {
        error = awaitOutcome(repository.loadTaxRateDict()).error;
    } else if (operation == "read") {
        error = awaitOutcome(repository.loadForEdit("6602")).error;
    } else if (operation == "submit") {
        error = awaitOutcome(repository.submit(request)).error;
    } else {
        error = awaitOutcome(repository.update(request)).error;
    }
    QTEST(failureOf(error), "failure");
    // Replacing the message must not lose the code: the 500 from the envelope is still in the
    // error, whichever text was chosen.
    QCOMPARE(bodyCodeOf(error), std::optional<int>(500));
}

// The record that comes back must carry the id that was asked for. Blanks around the stored id are
// ignored, but a different or empty id is a failure, because the form would otherwise edit and
// save the wrong record. The text "none" stands for no failure.
void TestExpenseApplyRepository::readsForEditWithItsOwnId_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("storedId");
    QTest::addColumn<QString>("failure");
    QTest::newRow("its own id, blanks around") << "6602"
                                               << " 6602 "
                                               << "none";
    QTest::newRow("another record's") << "6602"
                                      << "6603"
                                      << "api: 报销申请详情与当前业务单据不一致";
    QTest::newRow("a record without id") << "6602"
                                         << ""
                                         << "api: 报销申请详情与当前业务单据不一致";
}

void TestExpenseApplyRepository::readsForEditWithItsOwnId()
{
    QFETCH(QString, asked);
    QFETCH(QString, storedId);
    ExpenseApplyWorld world;
    // The fault replaces the whole record by two fields, so reading has to cope with all others
    // missing. The project id is a number here on purpose.
    world.fixture.service.fault(
        "GET", "/erp/reimbursement/*",
        Fault::reply(ServiceBody::ok({{"reimbursementId", storedId.toStdString()}, {"projectId", 1006}})));
    ExpenseApplyRepository repository(*world.fixture.client);
    const auto read = awaitOutcome(repository.loadForEdit(asked));
    QTEST(failureOf(read.error), "failure");
    // Only the first row gets this far. The number 1006 from the reply has become the text "1006".
    if (read.value) {
        QCOMPARE(read.value->project.projectId, QStringLiteral("1006"));
    }
}

void TestExpenseApplyRepository::writesTheBodyAsBuilt()
{
    ExpenseApplyWorld world;
    ExpenseApplyRepository repository(*world.fixture.client);
    // Fields that are not set have to be absent from the body, and the keys follow the order of
    // the request type and not that of the assignments: actualExpense is set before loanAmount
    // here but is written after it.
    ExpenseApplyRequest request;
    request.projectId = QStringLiteral("1006");
    request.reimbursementUserName = QStringLiteral("演示管理员");
    request.actualExpense = Decimal::fromText(QStringLiteral("100"));
    request.loanAmount = Decimal::fromText(QStringLiteral("150"));
    // The amount keeps its sign and is written as the number -50.0, so the second decimal of the
    // input is not carried over.
    request.reimbursementAmount = Decimal::fromText(QStringLiteral("-50.00"));
    QVERIFY(!awaitOutcome(repository.submit(request)).error);
    const auto created = world.routes->created(false);
    QCOMPARE(created.size(), std::size_t(1));
    QCOMPARE(QString::fromStdString(created.front().dump()),
             QStringLiteral(
                 R"({"projectId":"1006","reimbursementUserName":"演示管理员","reimbursementAmount":-50.0,)"
                 R"("loanAmount":150.0,"actualExpense":100.0})"));
    // With an id added, the same request goes out as an update and is counted separately from the
    // created one.
    request.reimbursementId = QStringLiteral("6602");
    QVERIFY(!awaitOutcome(repository.update(request)).error);
    QCOMPARE(world.routes->updated(false).size(), std::size_t(1));
}

// The ids come as one text separated by commas, the form in which a saved request holds them. Each
// id gives one entry with the file name known to the service.
void TestExpenseApplyRepository::attachments()
{
    ExpenseApplyWorld world;
    ExpenseApplyRepository repository(*world.fixture.client);
    const auto listed = awaitOutcome(repository.loadAttachments(QStringLiteral("11,12")));
    QVERIFY2(listed.value, qPrintable(failureOf(listed.error)));
    QCOMPARE(listed.value->size(), 2);
    QCOMPARE(listed.value->first().name, QStringLiteral("发票.pdf"));
    // A blank text means no attachments. The result is an empty list and not a failure, so a
    // record without files can be opened like any other.
    const auto none = awaitOutcome(repository.loadAttachments(QStringLiteral(" ")));
    QVERIFY(none.value && none.value->isEmpty());
}

// These tests create no widgets, so they start through the main macro without a GUI.
APP_TEST_GUILESS_MAIN(TestExpenseApplyRepository)
#include "test_expense_apply_repository.moc"
