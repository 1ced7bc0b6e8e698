/*
 * Requests the summary and turns the response into a value or an ApiException.
 */
#include "features/dashboards/workbench_api.h"

#include "core/errors.h"
#include "core/net/api_client.h"

namespace {

// A free coroutine taking the operation by value: its frame owns the copy, so the WorkbenchApi may
// be destroyed while the request is pending.
QCoro::Task<WorkbenchSummaryVo> workbenchSummaryWith(ApiOperations::Get get)
{
    const ApiResponse response = co_await get(QStringLiteral("/mobile/workbench"), {});
    if (!response.success) {
        // Trimmed first, so a message of blanks also gets the default text.
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? QStringLiteral("获取工作台摘要失败") : message, std::nullopt,
                           response.code);
    }
    co_return WorkbenchSummaryVo::fromJson(response.data);
}

} // namespace

WorkbenchApi::WorkbenchApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

WorkbenchApi WorkbenchApi::of(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    return WorkbenchApi(ApiOperations::of(client, std::move(scope)));
}

QCoro::Task<WorkbenchSummaryVo> WorkbenchApi::getWorkbenchSummary() const
{
    return workbenchSummaryWith(m_operations.get);
}
