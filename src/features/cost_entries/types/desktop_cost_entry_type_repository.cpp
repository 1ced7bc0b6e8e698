/*
 * Hands each call to the API object it holds by value, moving the arguments along and returning
 * the API's own task, so results and failures reach the caller as the API gives them; nothing is
 * checked or cached here.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_repository.h"

DesktopCostEntryTypeRepository::DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopCostEntryTypeListResult>
DesktopCostEntryTypeRepository::list(DesktopCostEntryTypeQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<DesktopCostEntryType> DesktopCostEntryTypeRepository::detail(QString id) const
{
    return m_api.detail(std::move(id));
}

QCoro::Task<void> DesktopCostEntryTypeRepository::create(DesktopCostEntryTypeForm form) const
{
    return m_api.create(std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeRepository::update(DesktopCostEntryTypeForm form) const
{
    return m_api.update(std::move(form));
}

QCoro::Task<void> DesktopCostEntryTypeRepository::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}
