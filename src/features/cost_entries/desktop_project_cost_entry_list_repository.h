#pragma once

#include "features/cost_entries/desktop_project_cost_entry_list_api.h"

#include <optional>

// The cost entry list's operations over the API of the active domain: the factory routes by
// default, the av adapter's mapped operations when the shell hands over the av one.
class DesktopProjectCostEntryListRepository
{
public:
    // Without an API, the factory routes on the management client.
    explicit DesktopProjectCostEntryListRepository(
        std::optional<DesktopProjectCostEntryListApi> api = std::nullopt);
    virtual ~DesktopProjectCostEntryListRepository();
    DesktopProjectCostEntryListRepository(const DesktopProjectCostEntryListRepository &) = delete;
    DesktopProjectCostEntryListRepository &operator=(const DesktopProjectCostEntryListRepository &) = delete;

    const DesktopProjectCostEntryListApi &api() const { return m_api; }

    QCoro::Task<DesktopProjectCostEntryListResult> loadPage(DesktopProjectCostEntryListQuery query) const;
    QCoro::Task<Decimal> loadPersonalSummary(DesktopProjectCostEntryListQuery query) const;
    QCoro::Task<ProjectCostEntryBusinessDetailVo> loadDetail(QString costEntryId) const;
    QCoro::Task<QList<CostEntryTypeOption>> loadCostTypeOptions() const;
    QCoro::Task<void> remove(QString costEntryId) const;
    QCoro::Task<void> removeMany(QStringList costEntryIds) const;

private:
    DesktopProjectCostEntryListApi m_api;
};
