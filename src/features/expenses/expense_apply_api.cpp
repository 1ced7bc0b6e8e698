/*
 * Carries out the expense form's requests through a set of replaceable operations, so the same
 * code runs over the management client or over functions passed in. Reads check the envelope first
 * and the shape of the data second, because a failed answer should give the server's message and
 * not a complaint about format. Project options, dictionaries and both writes are handed to shared
 * helpers; the loan and the detail are checked here.
 */
#include "features/expenses/expense_apply_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"
#include "features/projects/project_selector.h"

#include <cmath>

namespace {

const QString recordPath = QStringLiteral("/erp/reimbursement");

} // namespace

ExpenseApplyApi::ExpenseApplyApi()
    : m_operations(ApiOperations::management())
{}

ExpenseApplyApi::ExpenseApplyApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

ExpenseApplyApi::~ExpenseApplyApi() = default;

// The id is encoded as one segment, so a slash inside it cannot change the route. The root is a
// parameter because the two domains differ only there.
QString ExpenseApplyApi::cashLoanPath(const QString &root, const QString &projectId)
{
    return root + QStringLiteral("/reimbursement/project/") + encodePathSegment(projectId) +
           QStringLiteral("/cash-loan-amount");
}

// A double keeps any decimal of up to 15 significant digits: 123456789012.345 passes,
// 1234567890123.456 has 16 and does not. The finite check is separate because a short number can
// still have an exponent too large for a double, such as 1e400.
bool ExpenseApplyApi::isExactLoan(const Decimal &amount)
{
    return amount.significantDigits() <= 15 && std::isfinite(amount.toDouble());
}

QCoro::Task<QList<ExpenseProjectVo>> ExpenseApplyApi::listProjectOptions(QString keyword) const
{
    return readSelectorProjects(m_operations.get, std::move(keyword));
}

QCoro::Task<Decimal> ExpenseApplyApi::getCashLoanAmount(QString projectId,
                                                        QString reimbursementUserName) const
{
    const QString path = cashLoanPath(QStringLiteral("/erp"), projectId);
    QueryParameters query;
    query.append({QStringLiteral("reimbursementUserName"), reimbursementUserName});
    const ApiResponse response = co_await m_operations.get(path, query);
    Envelope::ensureSuccess(response, QStringLiteral("获取借款金额失败"));
    const Json &data = response.data;
    // Stays empty when the data is neither number nor text, so null, an object and unreadable text
    // end in the same error below. No loan is ever assumed to be 0.
    std::optional<Decimal> amount;
    if (data.is_number()) {
        amount = Decimal::fromJson(data);
    } else if (data.is_string()) {
        amount = Decimal::parse(JsonText::textOf(data).trimmed());
    }
    // The order matters: the amount is dereferenced only once it is known to exist.
    if (!amount || !isExactLoan(*amount)) {
        throw ApiException(loanMalformedText, std::nullopt, response.code);
    }
    co_return *amount;
}

QCoro::Task<QList<DictOptionVo>> ExpenseApplyApi::listDict(QString dictType) const
{
    return readEnvelopeRows<DictOptionVo>(m_operations.get, dictDataPath(dictType), {},
                                          QStringLiteral("获取字典失败"), QStringLiteral("字典响应格式异常"));
}

QCoro::Task<Json> ExpenseApplyApi::getDetail(QString reimbursementId) const
{
    static const QString fallback = QStringLiteral("获取报销申请失败");
    const ApiResponse response =
        co_await m_operations.get(recordPath + QLatin1Char('/') + encodePathSegment(reimbursementId), {});
    Envelope::ensureSuccess(response, fallback);
    if (!response.data.is_object()) {
        // Reached when the envelope succeeded but holds no record; the body code is passed on with
        // the operation's own text.
        throw ApiException(fallback, std::nullopt, response.code);
    }
    Json data = response.data;
    co_return data;
}

// Not a coroutine itself: it returns the helper's task, and update does the same with put. Both
// use one path, so the HTTP method alone tells a new application from a changed one.
QCoro::Task<void> ExpenseApplyApi::submit(Json body) const
{
    return writeEnvelopeRecord(m_operations.post, recordPath, std::move(body),
                               QStringLiteral("提交报销申请失败"));
}

QCoro::Task<void> ExpenseApplyApi::update(Json body) const
{
    return writeEnvelopeRecord(m_operations.put, recordPath, std::move(body),
                               QStringLiteral("保存报销申请失败"));
}
