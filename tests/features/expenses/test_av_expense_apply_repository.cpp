/*
 * Checks that the av expense form's repository saves from what it has read itself rather than from
 * what the form claims. Replies are scripted per path, so no service runs; a test loads the
 * project options, the loan and the dictionaries, then submits or updates and looks at the request
 * that went out or at the refusal. The order matters: a save needs those loads to have finished
 * first. Reading a stored application for editing is shown to replace the project and loan loads.
 */
#include "features/expenses/av_expense_apply_repository.h"

#include "support/av_form_world.h"
#include "support/failure_text.h"
#include "support/test_main.h"

#include <QtTest/QtTest>

namespace {

const QString avSavePath = QStringLiteral("/av/reimbursement/save");
const QString avProjectsPath = QStringLiteral("/av/selector/project/options");
// The project id is part of the path, so the scripted loan answers for project 2003 alone.
const QString avLoanPath = QStringLiteral("/av/reimbursement/project/2003/cash-loan-amount");
const QString avTaxPath = QStringLiteral("/system/dict/data/type/erp_tax_rate");
const QString avTypePath = QStringLiteral("/system/dict/data/type/erp_invoice_type");

QString avGet(const QString &path)
{
    return QStringLiteral("GET ") + path;
}

// Scripts the four reads a complete form makes. The tests lean on these values: project 2003 is
// the one that can be chosen, its loan is 500.00, the tax rates are 3, 6 and none, and the invoice
// types are special and normal.
void scriptReads(ScriptedAvFormRequester &requester)
{
    requester.answer(
        avGet(avProjectsPath),
        avRows(Json::parse(R"([{"projectId":2003,"projectName":"前海车展舞台搭建","projectNo":"XM2003",
        "clientName":"海岸会展","clientPrincipal":"黄伟杰","projectManagerId":"2103","projectManagerName":"何文龙"}])")));
    requester.answer(avGet(avLoanPath), avData("500.00"));
    requester.answer(avGet(avTaxPath), avDictRows({"3", "6", "none"}));
    requester.answer(avGet(avTypePath), avDictRows({"special", "normal"}));
}

// What the form would send for project 2003 and 演示管理员, its snapshot and money made up to be rebuilt.
ExpenseApplyRequest formRequest()
{
    // A valid request apart from the parts to be rebuilt. With the scripted loan, 1850 less 500.00
    // makes 1350, so the 1 in both money fields and the changed project name must not turn up in
    // what is sent.
    ExpenseApplyRequest request;
    request.projectId = QStringLiteral("2003");
    request.projectNameSnapshot = QStringLiteral("改过的名字");
    request.reimbursementUserName = QStringLiteral("演示管理员");
    request.actualExpense = Decimal::fromText(QStringLiteral("1850"));
    request.loanAmount = Decimal(1);
    request.reimbursementAmount = Decimal(1);
    request.invoiceStatus = QStringLiteral("issued");
    request.invoiceType = QStringLiteral("normal");
    request.taxRate = QStringLiteral("3");
    // The two states are filled in as a stored record would have them; the expected body of a save
    // has neither.
    request.approveStatus = QStringLiteral("rejected");
    request.paymentStatus = QStringLiteral("unpaid");
    return request;
}

} // namespace

class TestAvExpenseApplyRepository final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savesWhatItLoadedItself();
    void notRequiredForcesTypeAndTax();
    void refusals_data();
    void refusals();
    void loanReplies_data();
    void loanReplies();
    void readsForEdit_data();
    void readsForEdit();

private:
    std::unique_ptr<AvExpenseApplyRepository> loaded(bool editing, bool dictionaries = true);

    std::unique_ptr<AvFormWorld> m_world;
};

// Qt runs this before each data row as well as each test, so calls recorded and replies changed by
// one row do not reach the next.
void TestAvExpenseApplyRepository::init()
{
    m_world = std::make_unique<AvFormWorld>();
    scriptReads(*m_world->requester);
}

void TestAvExpenseApplyRepository::cleanup()
{
    m_world.reset();
}

// Brings a repository to the point where a save can pass. The outcomes of the loads are not looked
// at here; a load that failed would show up as a refused save. Leaving out the dictionaries gives
// the state of a form whose invoice choices have not arrived.
std::unique_ptr<AvExpenseApplyRepository> TestAvExpenseApplyRepository::loaded(bool editing,
                                                                               bool dictionaries)
{
    auto repository = std::make_unique<AvExpenseApplyRepository>(m_world->transport(editing));
    awaitOutcome(repository->loadProjectOptions());
    awaitOutcome(repository->loadCashLoanAmount(QStringLiteral("2003"), QStringLiteral("演示管理员")));
    if (dictionaries) {
        awaitOutcome(repository->loadTaxRateDict());
        awaitOutcome(repository->loadInvoiceTypeDict());
    }
    return repository;
}

// Compares the whole body as text, so an extra field, a missing one, another order or a number
// sent as text fails the test. The project's number, names and manager come from the options row,
// the loan from its own read, and the amount is their result: 1850 - 500 = 1350.0.
void TestAvExpenseApplyRepository::savesWhatItLoadedItself()
{
    auto repository = loaded(false);
    const auto saved = awaitOutcome(repository->submit(formRequest()));
    m_world->verifySave(saved, QStringLiteral("POST"), avSavePath, QString());
    const Json body = m_world->requester->callsOf(QStringLiteral("POST"), avSavePath).front().body;
    QCOMPARE(dumpOf(body),
             QStringLiteral(
                 R"({"projectId":"2003","projectNo":"XM2003","projectNameSnapshot":"前海车展舞台搭建",)"
                 R"("clientNameSnapshot":"海岸会展","clientPrincipalSnapshot":"黄伟杰",)"
                 R"("projectManagerId":"2103","projectManagerNameSnapshot":"何文龙",)"
                 R"("reimbursementUserName":"演示管理员","reimbursementAmount":1350.0,"loanAmount":500.0,)"
                 R"("actualExpense":1850.0,"invoiceStatus":"issued","invoiceType":"normal","taxRate":"3"})"));
    // The reimbursee has to be part of the loan request, since the path names just the project.
    QCOMPARE(m_world->requester->callsOf(QStringLiteral("GET"), avLoanPath)
                 .front()
                 .queryValue("reimbursementUserName"),
             QStringLiteral("演示管理员"));
}

// The dictionaries are left unloaded and the tax rate 13 is not among the scripted ones, yet the
// save passes: with no invoice required, the type and the rate are replaced before they could be
// checked. The same missing dictionaries refuse an issued invoice in the refusals below.
void TestAvExpenseApplyRepository::notRequiredForcesTypeAndTax()
{
    auto repository = loaded(false, false);
    ExpenseApplyRequest request = formRequest();
    request.invoiceStatus = QStringLiteral("not_required");
    request.invoiceType = QStringLiteral("special");
    request.taxRate = QStringLiteral("13");
    m_world->verifySave(awaitOutcome(repository->submit(request)), QStringLiteral("POST"), avSavePath,
                        QString());
    // The posted value is compared as JSON text, which is why the expected text includes the
    // quotes.
    QCOMPARE(m_world->postedValue(avSavePath, QStringLiteral("invoiceType")),
             QStringLiteral(R"("not_required")"));
    QCOMPARE(m_world->postedValue(avSavePath, QStringLiteral("taxRate")), QStringLiteral(R"("none")"));
}

// Each row departs from a valid save in one point, so its message can be put down to one check.
// Changes are written as field=value; "right" and "dictionaries" are no fields of the request but
// switches for the test.
void TestAvExpenseApplyRepository::refusals_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("changes");
    QTest::addColumn<QString>("message");
    QTest::newRow("the right withdrawn") << false << "right=off"
                                         << "当前无新增权限，请重新进入页面";
    QTest::newRow("an update without its id") << true << ""
                                              << "修改缺少报销单号";
    QTest::newRow("a new application carrying an id") << false << "reimbursementId=8301"
                                                      << "新增不能提交原单";
    QTest::newRow("a project never listed") << false << "projectId=2004"
                                            << "请选择项目、报销人并等待借款金额加载";
    // The loan was loaded for another name, so it must not be used for this one.
    QTest::newRow("a loan of another reimbursee") << false << "reimbursementUserName=周敏"
                                                  << "请选择项目、报销人并等待借款金额加载";
    // The name is matched exactly, without trimming: blanks around the loaded name count as
    // another reimbursee.
    QTest::newRow("the loaded name, blanks around") << false << "reimbursementUserName= 演示管理员 "
                                                    << "请选择项目、报销人并等待借款金额加载";
    QTest::newRow("a negative expense") << false << "actualExpense=-1"
                                        << "实际支出不能小于 0";
    QTest::newRow("an unknown invoice status") << false << "invoiceStatus=partly"
                                               << "请选择有效的发票状态";
    QTest::newRow("a type its dictionary does not list") << false << "invoiceType=electronic"
                                                         << "请选择有效的发票类型和税点";
    QTest::newRow("a tax rate its dictionary does not list") << false << "taxRate=13"
                                                             << "请选择有效的发票类型和税点";
    QTest::newRow("dictionaries never loaded") << false << "dictionaries=none"
                                               << "请选择有效的发票类型和税点";
    // The number has 16 digits, one more than the 15 the message allows; a double cannot hold
    // every number of that length exactly, and the body sends money as JSON numbers.
    QTest::newRow("more digits than a double keeps") << false << "actualExpense=1234567890123456"
                                                     << "实际支出最多 15 位有效数字";
}

void TestAvExpenseApplyRepository::refusals()
{
    QFETCH(bool, editing);
    QFETCH(QString, changes);
    QFETCH(QString, message);
    const AvFieldChanges changed(changes);
    // The dictionary switch has to be read before the repository is loaded, as it decides which
    // loads take place.
    auto repository =
        loaded(editing, changed.value(QStringLiteral("dictionaries")) != QStringLiteral("none"));
    // Applied after the loads, so the right is lost while the form is already filled and the save
    // itself has to notice.
    m_world->applyRight(changed, editing);
    // A field that is not named in the changes keeps its valid value. The test asks whether the
    // key is present rather than whether its value is empty, so a row could also set a field to an
    // empty text.
    ExpenseApplyRequest request = formRequest();
    if (changed.values.contains(QStringLiteral("reimbursementId"))) {
        request.reimbursementId = changed.value(QStringLiteral("reimbursementId"));
    }
    if (changed.values.contains(QStringLiteral("projectId"))) {
        request.projectId = changed.value(QStringLiteral("projectId"));
    }
    if (changed.values.contains(QStringLiteral("reimbursementUserName"))) {
        request.reimbursementUserName = changed.value(QStringLiteral("reimbursementUserName"));
    }
    if (changed.values.contains(QStringLiteral("actualExpense"))) {
        request.actualExpense = Decimal::fromText(changed.value(QStringLiteral("actualExpense")));
    }
    // The three invoice fields are optionals of the same type, so a pointer to the member picks
    // the one to write and a single assignment serves them all.
    for (const char *key : {"invoiceStatus", "invoiceType", "taxRate"}) {
        if (changed.values.contains(QLatin1String(key))) {
            std::optional<QString> ExpenseApplyRequest::*member =
                QLatin1String(key) == QLatin1String("invoiceStatus") ? &ExpenseApplyRequest::invoiceStatus
                : QLatin1String(key) == QLatin1String("invoiceType") ? &ExpenseApplyRequest::invoiceType
                                                                     : &ExpenseApplyRequest::taxRate;
            request.*member = changed.value(QLatin1String(key));
        }
    }
    const auto saved = awaitOutcome(editing ? repository->update(request) : repository->submit(request));
    m_world->verifySave(saved, editing ? QStringLiteral("PUT") : QStringLiteral("POST"), avSavePath, message);
}

// The reply column is raw JSON, which makes the text "500.00" and the number 12.5 different cases.
// The loan column holds either the amount as text or the failure text. A null must fail instead of
// counting as no loan, as the amount to pay out is worked out from it; 1e999 is a well-formed
// number but exceeds the range of a double.
void TestAvExpenseApplyRepository::loanReplies_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("loan");
    QTest::newRow("a text") << R"("500.00")"
                            << "500.00";
    QTest::newRow("a number") << "12.5"
                              << "12.5";
    // An amount received as text keeps its two decimals: "500.00" does not become "500".
    QTest::newRow("none") << "null"
                          << "state: 借款金额响应无效";
    QTest::newRow("no number") << R"("abc")"
                               << "state: 借款金额响应无效";
    QTest::newRow("beyond a double") << R"("1e999")"
                                     << "state: 借款金额响应无效";
}

void TestAvExpenseApplyRepository::loanReplies()
{
    QFETCH(QString, reply);
    // The setup has already scripted a good loan for this path, so the row's reply has to take its
    // place.
    m_world->requester->answerOnly(avGet(avLoanPath), avData(Json::parse(reply.toStdString())));
    AvExpenseApplyRepository repository(m_world->transport(false));
    const auto loan =
        awaitOutcome(repository.loadCashLoanAmount(QStringLiteral("2003"), QStringLiteral("演示管理员")));
    // One column covers both ends: the amount when there is one, otherwise the text of the
    // failure.
    QTEST(loan.value ? loan.value->toString() : failureOf(loan.error), "loan");
}

// The good record has a numeric id while the form asks by text, blanks around the name, and money
// as text. The others fail for different reasons: an array in place of an object, an id other than
// the one asked for, and a path that is not accepted as a read because 83a is not made of digits.
void TestAvExpenseApplyRepository::readsForEdit_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("failure");
    QTest::newRow("its own record")
        << "8301"
        << R"({"reimbursementId":8301,"projectId":2003,"projectNameSnapshot":"前海车展舞台搭建",
                                          "reimbursementUserName":" 演示管理员 ","loanAmount":"500.00","actualExpense":"1850"})"
        << "none";
    QTest::newRow("no object") << "8301"
                               << R"([1])"
                               << "state: 报销申请详情响应格式异常";
    QTest::newRow("another record") << "8301"
                                    << R"({"reimbursementId":8302})"
                                    << "state: 报销申请详情与当前单据不一致";
    QTest::newRow("an id of no digits is no registered read")
        << "83a"
        << R"({})"
        << "state: 未登记的 AV 表单读取：/av/reimbursement/83a";
}

// Loads neither the project options nor the loan, unlike the other saves, to show that the record
// itself supplies both. The reply is scripted for the row's id, including the one that is refused.
void TestAvExpenseApplyRepository::readsForEdit()
{
    QFETCH(QString, id);
    QFETCH(QString, data);
    m_world->requester->answer(avGet(QStringLiteral("/av/reimbursement/") + id),
                               avData(Json::parse(data.toStdString())));
    AvExpenseApplyRepository repository(m_world->transport(true));
    const auto read = awaitOutcome(repository.loadForEdit(id));
    QTEST(failureOf(read.error), "failure");
    // The failure rows end here; what follows needs a request to save.
    if (!read.value) {
        return;
    }
    // What the record carries is enough to save it again: its project and its reimbursee's loan.
    awaitOutcome(repository.loadTaxRateDict());
    awaitOutcome(repository.loadInvoiceTypeDict());
    ExpenseApplyRequest request = read.value->request;
    // The loan is matched by the exact name, as the refusals show, so the blanks of the record are
    // removed before the save.
    request.reimbursementUserName = request.reimbursementUserName.trimmed();
    m_world->verifySave(awaitOutcome(repository.update(request)), QStringLiteral("PUT"), avSavePath,
                        QString());
    // The record has no amount of its own, so 1350.0 can come from nowhere but 1850 less the loan
    // of 500.00.
    QCOMPARE(dumpOf(m_world->requester->callsOf(QStringLiteral("PUT"), avSavePath)
                        .front()
                        .body["reimbursementAmount"]),
             QStringLiteral("1350.0"));
}

// The moc include below is needed because the class with Q_OBJECT is defined in this source file
// and not in a header.
APP_TEST_GUILESS_MAIN(TestAvExpenseApplyRepository)
#include "test_av_expense_apply_repository.moc"
