/*
 * Collects what the form loads in one shared State and lets a save through only when that State
 * can back it. An edit load supplies the record's project and, if present, its loan; a loan read
 * supplies the loan of one project and name; the dictionary reads supply the permitted invoice
 * types and tax rates. These must finish before the submit or update that relies on them. The
 * loads and saves run as static coroutines that hold State themselves and never reach back to the
 * repository object.
 */
#include "features/expenses/av_expense_apply_repository.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"
#include "features/av/av_amount.h"
#include "features/expenses/expense_apply_api.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/project_selector.h"

namespace {

const QString savePath = QStringLiteral("/av/reimbursement/save");
const QString preconditionText = QStringLiteral("请选择项目、报销人并等待借款金额加载");
const QString invalidInvoiceText = QStringLiteral("请选择有效的发票类型和税点");

// Overwrites the number toJson wrote under the key with its exact form, so it has to run after
// toJson. An amount without an exact form is refused with the caller's text.
void putExact(Json &body, const char *key, const Decimal &amount, const QString &refusal)
{
    const std::optional<Json> number = avExactAmountNumber(amount);
    if (!number) {
        throw StateError(refusal);
    }
    body[key] = *number;
}

// An absent or empty value passes, as the field may be left open. Any other value must have come
// with the loaded dictionary; if that dictionary was never loaded, the value is refused just like
// an unknown one.
void requireListed(const QHash<QString, QSet<QString>> &dictionaries, const QString &type,
                   const std::optional<QString> &value)
{
    if (!value || value->isEmpty()) {
        return;
    }
    const auto found = dictionaries.constFind(type);
    if (found == dictionaries.cend() || !found->contains(*value)) {
        throw StateError(invalidInvoiceText);
    }
}

} // namespace

AvExpenseApplyRepository::AvExpenseApplyRepository(std::shared_ptr<AvProjectFormTransport> transport)
    : m_state(std::make_shared<State>())
{
    m_state->transport = std::move(transport);
}

AvExpenseApplyRepository::~AvExpenseApplyRepository() = default;

// Project "7" and name "abc" give "7:abc". Nothing is trimmed here, so "abc " makes a different
// key, and whoever stores a loan must spell the name as the later request does.
QString AvExpenseApplyRepository::loanKey(const QString &projectId, const QString &reimbursementUserName)
{
    return projectId + QLatin1Char(':') + reimbursementUserName;
}

QCoro::Task<QList<ExpenseProjectVo>> AvExpenseApplyRepository::loadProjectOptions(QString keyword)
{
    return loadAvSelectorProjects(m_state, std::move(keyword));
}

QCoro::Task<Decimal> AvExpenseApplyRepository::loadCashLoanAmount(QString projectId,
                                                                  QString reimbursementUserName)
{
    return runLoan(m_state, std::move(projectId), std::move(reimbursementUserName));
}

QCoro::Task<Decimal> AvExpenseApplyRepository::runLoan(std::shared_ptr<State> state, QString projectId,
                                                       QString name)
{
    QueryParameters query;
    query.append({QStringLiteral("reimbursementUserName"), name});
    const Json data = co_await state->transport->get(
        ExpenseApplyApi::cashLoanPath(QStringLiteral("/av"), projectId), query);
    // The amount may arrive as a number or as text, so 12.5 and " 12.5 " are both read. Any other
    // kind, null included, leaves it empty and is refused below.
    std::optional<Decimal> amount;
    if (data.is_number()) {
        amount = Decimal::fromJson(data);
    } else if (data.is_string()) {
        amount = Decimal::parse(JsonText::textOf(data).trimmed());
    }
    if (!amount || !ExpenseApplyApi::isExactLoan(*amount)) {
        throw StateError(QStringLiteral("借款金额响应无效"));
    }
    // Stored only once the amount has passed. A refused answer leaves an earlier loan of the same
    // project and name in place, and a later good one replaces it.
    state->loans.insert(loanKey(projectId, name), *amount);
    co_return *amount;
}

QCoro::Task<QList<DictOptionVo>> AvExpenseApplyRepository::loadTaxRateDict()
{
    return runDict(m_state, expenseTaxRateDict);
}

QCoro::Task<QList<DictOptionVo>> AvExpenseApplyRepository::loadInvoiceTypeDict()
{
    return runDict(m_state, expenseInvoiceTypeDict);
}

// Gives the form the full options and keeps their bare values for requireListed. The set is stored
// after the last row has been converted, so a failing read leaves the previous set untouched.
QCoro::Task<QList<DictOptionVo>> AvExpenseApplyRepository::runDict(std::shared_ptr<State> state,
                                                                   QString dictType)
{
    const QList<Json> rows = co_await state->transport->rows(dictDataPath(dictType));
    QList<DictOptionVo> options;
    QSet<QString> values;
    for (const Json &row : rows) {
        DictOptionVo option = DictOptionVo::fromJson(row);
        values.insert(option.value);
        options.append(std::move(option));
    }
    state->dictionaries.insert(dictType, values);
    co_return options;
}

QCoro::Task<ExpenseApplyEditData> AvExpenseApplyRepository::loadForEdit(QString reimbursementId)
{
    return runLoadForEdit(m_state, std::move(reimbursementId));
}

QCoro::Task<ExpenseApplyEditData> AvExpenseApplyRepository::runLoadForEdit(std::shared_ptr<State> state,
                                                                           QString id)
{
    const Json data = co_await state->transport->get(QStringLiteral("/av/reimbursement/") +
                                                     encodePathSegment(id.trimmed()));
    if (!data.is_object()) {
        throw StateError(QStringLiteral("报销申请详情响应格式异常"));
    }
    ExpenseApplyEditData edit = ExpenseApplyEditData::fromJson(data);
    // A record without an id counts as one with an empty id. Both sides are trimmed, so " 9 "
    // still matches "9". Nothing is remembered until this has passed.
    if (edit.request.reimbursementId.value_or(QString()).trimmed() != id.trimmed()) {
        throw StateError(QStringLiteral("报销申请详情与当前单据不一致"));
    }
    // Lets an update pass the project check without the user choosing the project again.
    state->projects.insert(edit.project.projectId, edit.project);
    // A record without a loan adds no entry, so its update needs a successful loan read first.
    if (edit.request.loanAmount) {
        // The form saves under the reimbursee's trimmed name: the loan it carries counts for that one.
        state->loans.insert(loanKey(edit.project.projectId, edit.request.reimbursementUserName.trimmed()),
                            *edit.request.loanAmount);
    }
    co_return edit;
}

QCoro::Task<void> AvExpenseApplyRepository::submit(ExpenseApplyRequest request)
{
    return save(m_state, std::move(request), false);
}

QCoro::Task<void> AvExpenseApplyRepository::update(ExpenseApplyRequest request)
{
    return save(m_state, std::move(request), true);
}

// The order of the checks decides which refusal is seen when several apply: record id, then
// project, name and loan, then the expense, the invoice status, the exact amounts and last the
// dictionary values.
Json AvExpenseApplyRepository::checkedBody(const State &state, const ExpenseApplyRequest &request,
                                           bool isUpdate)
{
    const bool hasId = !request.reimbursementId.value_or(QString()).trimmed().isEmpty();
    if (isUpdate && !hasId) {
        throw StateError(QStringLiteral("修改缺少报销单号"));
    }
    if (!isUpdate && hasId) {
        throw StateError(QStringLiteral("新增不能提交原单"));
    }
    const QString projectId = request.projectId.value_or(QString());
    const auto project = state.projects.constFind(projectId);
    // Looked up under the name exactly as the request carries it. A loan loaded for another name
    // or project doesn't count, so changing either needs a new loan read.
    const auto loan = state.loans.constFind(loanKey(projectId, request.reimbursementUserName));
    if (project == state.projects.cend() || request.reimbursementUserName.trimmed().isEmpty() ||
        loan == state.loans.cend()) {
        throw StateError(preconditionText);
    }
    // Zero is allowed; an absent or negative expense is not. The amount is dereferenced further
    // down, which relies on this check.
    if (!request.actualExpense || request.actualExpense->isNegative()) {
        throw StateError(QStringLiteral("实际支出不能小于 0"));
    }
    // The snapshot and the money are the gateway's own, in the record's places.
    ExpenseApplyRequest rebuilt = request;
    rebuilt.projectNo = project->projectNo;
    rebuilt.projectNameSnapshot = project->projectName;
    rebuilt.clientNameSnapshot = project->clientName;
    rebuilt.clientPrincipalSnapshot = project->clientPrincipal;
    rebuilt.projectManagerId = project->projectManagerId;
    rebuilt.projectManagerNameSnapshot = project->projectManagerName;
    rebuilt.loanAmount = *loan;
    // Calculated from the checked expense and the remembered loan, so whatever reimbursement
    // amount the request held is replaced.
    rebuilt.reimbursementAmount = calculateReimbursementAmount(*request.actualExpense, *loan);
    // The approval and payment states a request carries are not passed on.
    rebuilt.approveStatus.reset();
    rebuilt.paymentStatus.reset();
    Json body = rebuilt.toJson();
    // An absent status counts as empty and is accepted; it then takes the dictionary branch below,
    // like "unissued" and "issued".
    const QString status = request.invoiceStatus.value_or(QString());
    if (!status.isEmpty() && status != QLatin1String("unissued") && status != QLatin1String("issued") &&
        status != QLatin1String("not_required")) {
        throw StateError(QStringLiteral("请选择有效的发票状态"));
    }
    putExact(body, "actualExpense", *rebuilt.actualExpense, QStringLiteral("实际支出最多 15 位有效数字"));
    putExact(body, "loanAmount", *rebuilt.loanAmount, QStringLiteral("借款金额最多 15 位有效数字"));
    putExact(body, "reimbursementAmount", *rebuilt.reimbursementAmount,
             QStringLiteral("报销金额最多 15 位有效数字"));
    // Both fields get fixed values whatever the request held, so this case works even with no
    // dictionary loaded.
    if (status == QLatin1String("not_required")) {
        body["invoiceType"] = "not_required";
        body["taxRate"] = "none";
    } else {
        requireListed(state.dictionaries, expenseInvoiceTypeDict, request.invoiceType);
        requireListed(state.dictionaries, expenseTaxRateDict, request.taxRate);
    }
    return body;
}

// The authorization comes first, so its failure is seen ahead of the form's own refusals. The body
// is complete before the transport is asked to send, and a new record and a change share one path,
// differing only in the transport call.
QCoro::Task<void> AvExpenseApplyRepository::save(std::shared_ptr<State> state, ExpenseApplyRequest request,
                                                 bool isUpdate)
{
    state->transport->authorize();
    Json body = checkedBody(*state, request, isUpdate);
    if (isUpdate) {
        co_await state->transport->update(savePath, std::move(body));
    } else {
        co_await state->transport->save(savePath, std::move(body));
    }
}

QCoro::Task<OssUploadResult> AvExpenseApplyRepository::uploadAttachment(QString localPath, QString fileName)
{
    return m_state->transport->upload(localPath.trimmed(), std::move(fileName));
}

QCoro::Task<QList<UploadResult>> AvExpenseApplyRepository::loadAttachments(QString ids)
{
    return m_state->transport->projectAttachments(std::move(ids));
}
