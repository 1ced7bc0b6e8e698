/*
 * Fetches one period's totals through an injected get operation and turns the reply into a
 * BusinessDashboardSummary. getSummary hands a copy of that operation to a free coroutine, which
 * checks the envelope, then the kind of the data, and only then parses.
 */
#include "features/dashboards/business_dashboard_api.h"

#include "core/errors.h"

namespace {

const QString summaryPath = QStringLiteral("/erp/dashboard/summary");

// Takes everything by value, so the suspended coroutine holds its own operation and dates and does
// not depend on the BusinessDashboardApi that started it.
QCoro::Task<BusinessDashboardSummary> summaryWith(ApiOperations::Get get, QString beginDate, QString endDate)
{
    QueryParameters query{{QStringLiteral("beginDate"), std::move(beginDate)},
                          {QStringLiteral("endDate"), std::move(endDate)}};
    const ApiResponse response = co_await get(summaryPath, std::move(query));
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("获取经营数据失败") : response.message,
                           std::nullopt, response.code);
    }
    if (!response.data.is_object()) {
        throw ApiException(QStringLiteral("经营数据响应格式错误"), std::nullopt, response.code);
    }
    co_return BusinessDashboardSummary::fromJson(response.data);
}

} // namespace

BusinessDashboardApi::BusinessDashboardApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<BusinessDashboardSummary> BusinessDashboardApi::getSummary(QString beginDate,
                                                                       QString endDate) const
{
    return summaryWith(m_operations.get, std::move(beginDate), std::move(endDate));
}
