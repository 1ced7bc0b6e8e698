/*
 * Forwards the list's page, detail and delete calls to the API held in m_api, adding no checks of
 * its own. Arguments are moved on, and the API's task is returned directly rather than awaited
 * here.
 */
#include "features/labor/desktop_labor_accounting_list_repository.h"

// An empty optional gives a default-constructed API; the optional is dereferenced only when it
// holds a value.
DesktopLaborAccountingListRepository::DesktopLaborAccountingListRepository(
    std::optional<DesktopLaborAccountingListApi> api)
    : m_api(api ? std::move(*api) : DesktopLaborAccountingListApi())
{}

DesktopLaborAccountingListRepository::~DesktopLaborAccountingListRepository() = default;

QCoro::Task<DesktopLaborAccountingListResult>
DesktopLaborAccountingListRepository::loadPage(DesktopLaborAccountingListQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<ProductionReportVo> DesktopLaborAccountingListRepository::loadDetail(QString reportId) const
{
    return m_api.detail(std::move(reportId));
}

QCoro::Task<void> DesktopLaborAccountingListRepository::remove(QString reportId) const
{
    return m_api.remove(std::move(reportId));
}

QCoro::Task<void> DesktopLaborAccountingListRepository::removeMany(QStringList reportIds) const
{
    return m_api.removeMany(std::move(reportIds));
}
