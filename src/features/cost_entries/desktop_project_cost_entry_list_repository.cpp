/*
 * Passes each cost entry list call on to one API object chosen at construction. The methods return
 * the API's task as it is instead of awaiting it, so its result or failure reaches whoever awaits
 * the task.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

// An API handed in is moved into the member; without one, a default-constructed API takes its
// place.
DesktopProjectCostEntryListRepository::DesktopProjectCostEntryListRepository(
    std::optional<DesktopProjectCostEntryListApi> api)
    : m_api(api ? std::move(*api) : DesktopProjectCostEntryListApi())
{}

DesktopProjectCostEntryListRepository::~DesktopProjectCostEntryListRepository() = default;

QCoro::Task<DesktopProjectCostEntryListResult>
DesktopProjectCostEntryListRepository::loadPage(DesktopProjectCostEntryListQuery query) const
{
    // Moved on, because this plain function returns, and its parameter ends, possibly before the
    // task has finished.
    return m_api.list(std::move(query));
}

QCoro::Task<Decimal>
DesktopProjectCostEntryListRepository::loadPersonalSummary(DesktopProjectCostEntryListQuery query) const
{
    return m_api.personalSummary(std::move(query));
}

QCoro::Task<ProjectCostEntryBusinessDetailVo>
DesktopProjectCostEntryListRepository::loadDetail(QString costEntryId) const
{
    return m_api.detail(std::move(costEntryId));
}

QCoro::Task<QList<CostEntryTypeOption>> DesktopProjectCostEntryListRepository::loadCostTypeOptions() const
{
    return m_api.costTypeOptions();
}

QCoro::Task<void> DesktopProjectCostEntryListRepository::remove(QString costEntryId) const
{
    return m_api.remove(std::move(costEntryId));
}

QCoro::Task<void> DesktopProjectCostEntryListRepository::removeMany(QStringList costEntryIds) const
{
    return m_api.removeMany(std::move(costEntryIds));
}
