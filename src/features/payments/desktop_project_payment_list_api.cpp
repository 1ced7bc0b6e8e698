#include "features/payments/desktop_project_payment_list_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace {

const QString listPath = QStringLiteral("/erp/project/payment/list");
const QString summaryPath = QStringLiteral("/erp/project/payment/amount-summary");
const QString paymentPrefix = QStringLiteral("/erp/project/payment/");

// The body's code; a failed one throws with "msg", else the operation's own text.
int checkedCode(const Json &body, const QString &fallback)
{
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

QCoro::Task<DesktopProjectPaymentListResult> listWith(ApiOperations::RawGet get,
                                                      DesktopProjectPaymentListQuery query)
{
    const Json body = co_await get(listPath, query.toQueryParameters());
    const int code = checkedCode(body, QStringLiteral("获取项目付款列表失败"));
    const Json &rows = JsonFields::member(body, "rows");
    const std::optional<qint64> total = Envelope::total(JsonFields::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(QStringLiteral("项目付款列表响应格式异常"), std::nullopt, code);
    }
    DesktopProjectPaymentListResult result;
    result.total = *total;
    result.rows.reserve(qsizetype(rows.size()));
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(QStringLiteral("项目付款列表行格式异常"));
            }
            result.rows.append(DesktopProjectPaymentListRow::fromJson(row));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
    co_return result;
}

QCoro::Task<Decimal> summaryWith(ApiOperations::RawGet get, DesktopProjectPaymentListQuery query)
{
    // The total covers every page in the list's order, so neither is sent.
    QueryParameters parameters;
    for (auto &parameter : query.toQueryParameters()) {
        static const QStringList skipped{QStringLiteral("pageNum"), QStringLiteral("pageSize"),
                                         QStringLiteral("orderByColumn"), QStringLiteral("isAsc")};
        if (!skipped.contains(parameter.first)) {
            parameters.append(std::move(parameter));
        }
    }
    const Json body = co_await get(summaryPath, std::move(parameters));
    checkedCode(body, QStringLiteral("获取项目付款合计失败"));
    // A number is read from its shortest text, so 0.1 stays 0.1.
    const std::optional<Decimal> total = Decimal::fromJson(JsonFields::member(body, "data"));
    if (!total) {
        throw ApiException(QStringLiteral("项目付款合计响应格式异常"));
    }
    co_return *total;
}

QCoro::Task<Json> detailWith(ApiOperations::RawGet get, QString paymentId)
{
    const QString id = paymentId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(QStringLiteral("paymentId"), QStringLiteral("项目付款身份不能为空"));
    }
    const Json body = co_await get(paymentPrefix + encodePathSegment(id), {});
    checkedCode(body, QStringLiteral("获取项目付款详情失败"));
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(QStringLiteral("项目付款详情响应格式异常"));
    }
    if (JsonFields(data).text("paymentId").trimmed() != id) {
        throw ApiException(QStringLiteral("项目付款详情与当前记录不一致"));
    }
    co_return data;
}

QCoro::Task<void> removeWith(ApiOperations::Delete remove, QStringList paymentIds, QString argument,
                             QString fallback)
{
    QStringList ids;
    for (const QString &id : paymentIds) {
        const QString encoded = encodePathSegment(id.trimmed());
        if (!ids.contains(encoded)) {
            ids.append(encoded);
        }
    }
    const bool invalid =
        paymentIds.isEmpty() || std::any_of(paymentIds.cbegin(), paymentIds.cend(), [](const QString &id) {
            return id.trimmed().isEmpty() || id.contains(QLatin1Char(','));
        });
    if (invalid) {
        throw ArgumentError(argument, QStringLiteral("项目付款身份无效"));
    }
    const ApiResponse response = co_await remove(paymentPrefix + ids.join(QLatin1Char(',')));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? fallback : response.message, std::nullopt,
                           response.code);
    }
}

} // namespace

DesktopProjectPaymentListApi::DesktopProjectPaymentListApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<DesktopProjectPaymentListResult>
DesktopProjectPaymentListApi::list(DesktopProjectPaymentListQuery query) const
{
    return listWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<Decimal> DesktopProjectPaymentListApi::summary(DesktopProjectPaymentListQuery query) const
{
    return summaryWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<Json> DesktopProjectPaymentListApi::detail(QString paymentId) const
{
    return detailWith(m_operations.rawGet, std::move(paymentId));
}

QCoro::Task<void> DesktopProjectPaymentListApi::remove(QString paymentId) const
{
    return removeWith(m_operations.del, QStringList{std::move(paymentId)}, QStringLiteral("id"),
                      QStringLiteral("删除项目付款失败"));
}

QCoro::Task<void> DesktopProjectPaymentListApi::removeMany(QStringList paymentIds) const
{
    return removeWith(m_operations.del, std::move(paymentIds), QStringLiteral("ids"),
                      QStringLiteral("批量删除项目付款失败"));
}
