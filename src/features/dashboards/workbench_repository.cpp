/*
 * Forwards each summary read to the API object it owns, caching nothing.
 */
#include "features/dashboards/workbench_repository.h"

WorkbenchRepository::WorkbenchRepository(WorkbenchApi api)
    : m_api(std::move(api))
{}

QCoro::Task<WorkbenchSummaryVo> WorkbenchRepository::getWorkbenchSummary() const
{
    return m_api.getWorkbenchSummary();
}
