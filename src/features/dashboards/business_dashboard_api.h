#pragma once

#include "core/net/api_operations.h"
#include "features/dashboards/business_dashboard_summary.h"

#include <QCoro/QCoroTask>

// The factory domain's business summary ("/erp/dashboard/summary"). A failed envelope throws
// ApiException with the service's message or "获取经营数据失败"; data that is not an object throws
// ApiException "经营数据响应格式错误".
class BusinessDashboardApi final
{
public:
    // Uses the operations' get; by default the management realm's client.
    explicit BusinessDashboardApi(ApiOperations operations = ApiOperations::management());

    // Both dates are sent as given ("yyyy-MM-dd HH:mm:ss" from the controller).
    QCoro::Task<BusinessDashboardSummary> getSummary(QString beginDate, QString endDate) const;

private:
    ApiOperations m_operations;
};
