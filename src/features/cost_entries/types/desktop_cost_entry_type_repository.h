#pragma once

#include "features/cost_entries/types/desktop_cost_entry_type_api.h"

// The cost entry types' data access: forwards one to one to its API object.
class DesktopCostEntryTypeRepository final
{
public:
    // Without an API, the default operations of the management realm's client.
    explicit DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi api = DesktopCostEntryTypeApi());

    QCoro::Task<DesktopCostEntryTypeListResult> list(DesktopCostEntryTypeQuery query) const;
    QCoro::Task<DesktopCostEntryType> detail(QString id) const;
    QCoro::Task<void> create(DesktopCostEntryTypeForm form) const;
    QCoro::Task<void> update(DesktopCostEntryTypeForm form) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopCostEntryTypeApi m_api;
};
