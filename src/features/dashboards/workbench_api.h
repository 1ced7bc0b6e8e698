#pragma once

#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/dashboards/workbench_summary_vo.h"

#include <QCoro/QCoroTask>

#include <optional>

class ApiClient;

// The workbench summary ("/mobile/workbench").
class WorkbenchApi final
{
public:
    // Uses the operations' get; by default the management realm's client.
    explicit WorkbenchApi(ApiOperations operations = ApiOperations::management());
    static WorkbenchApi of(ApiClient &client, std::optional<ManagementDomainScope> scope = std::nullopt);

    // A failed envelope throws ApiException with the service's message, or "获取工作台摘要失败";
    // a malformed summary throws FormatError.
    QCoro::Task<WorkbenchSummaryVo> getWorkbenchSummary() const;

private:
    ApiOperations m_operations;
};
