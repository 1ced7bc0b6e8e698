/*
 * Fetches the ranked customers for a query and turns the reply into rows. The repository hands the
 * query to the API class, which builds the parameters and starts listWith(), the coroutine that
 * sends the request, checks the reply's code and reads the rows. Callers get the whole list or an
 * exception; a partly read list is not returned.
 */
#include "features/dashboards/desktop_customer_ranking_repository.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <climits>
#include <exception>

namespace {

const QString rankingListPath = QStringLiteral("/erp/dashboard/customer-rank/list");

// The parameters are taken by value, so the coroutine's frame owns the getter and the query, and
// the API object may be gone before the reply arrives.
QCoro::Task<QList<DesktopCustomerRankingRow>> listWith(ApiOperations::RawGet get, QueryParameters parameters)
{
    const Json body = co_await get(rankingListPath, std::move(parameters));
    bool ok = false;
    const qint64 parsed = JsonText::textOf(JsonFields::member(body, "code")).toLongLong(&ok, 10);
    // The range test comes before the cast: 4294967296 cut down to a 32-bit int would be 0 and
    // pass as success, so such values become -1 instead.
    const int code = ok && parsed >= INT_MIN && parsed <= INT_MAX ? int(parsed) : -1;
    if (code != 0 && code != 200) {
        const Json &message = JsonFields::member(body, "msg");
        throw ApiException(message.is_null() ? QStringLiteral("获取客户排名失败") : JsonText::textOf(message),
                           std::nullopt, code);
    }
    const Json &data = JsonFields::member(body, "data");
    QList<DesktopCustomerRankingRow> rows;
    if (data.is_null()) {
        co_return rows;
    }
    if (!data.is_array()) {
        throw ApiException(QStringLiteral("客户排名响应格式异常"), std::nullopt, code);
    }
    for (const Json &element : data) {
        try {
            if (!element.is_object()) {
                throw FormatError(QStringLiteral("客户排名行格式异常"));
            }
            rows.append(DesktopCustomerRankingRow::fromJson(element));
        } catch (const FormatError &error) {
            // One unreadable row fails the whole list; the original FormatError travels along as
            // the cause.
            throw ApiException(error.message(), std::nullopt, code, std::current_exception());
        }
    }
    co_return rows;
}

} // namespace

DesktopCustomerRankingApi::DesktopCustomerRankingApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<QList<DesktopCustomerRankingRow>>
DesktopCustomerRankingApi::list(DesktopCustomerRankingQuery query) const
{
    // The period is checked before anything is sent: a refused query fails here, at the call.
    QueryParameters parameters = query.toQueryParameters();
    return listWith(m_operations.rawGet, std::move(parameters));
}

DesktopCustomerRankingRepository::DesktopCustomerRankingRepository(DesktopCustomerRankingApi api)
    : m_api(std::move(api))
{}

DesktopCustomerRankingRepository::~DesktopCustomerRankingRepository() = default;

QCoro::Task<QList<DesktopCustomerRankingRow>>
DesktopCustomerRankingRepository::list(DesktopCustomerRankingQuery query) const
{
    return m_api.list(std::move(query));
}
