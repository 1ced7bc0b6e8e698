#pragma once

#include "features/labor/desktop_labor_accounting_list_api.h"

#include <optional>

// The labour accounting list's operations over the API of the active domain: the factory routes by
// default, the av adapter's mapped operations when the shell hands over the av one.
class DesktopLaborAccountingListRepository
{
public:
    // Without an API, the factory routes on the management client.
    explicit DesktopLaborAccountingListRepository(
        std::optional<DesktopLaborAccountingListApi> api = std::nullopt);
    virtual ~DesktopLaborAccountingListRepository();
    DesktopLaborAccountingListRepository(const DesktopLaborAccountingListRepository &) = delete;
    DesktopLaborAccountingListRepository &operator=(const DesktopLaborAccountingListRepository &) = delete;

    const DesktopLaborAccountingListApi &api() const { return m_api; }

    QCoro::Task<DesktopLaborAccountingListResult> loadPage(DesktopLaborAccountingListQuery query) const;
    QCoro::Task<ProductionReportVo> loadDetail(QString reportId) const;
    QCoro::Task<void> remove(QString reportId) const;
    QCoro::Task<void> removeMany(QStringList reportIds) const;

private:
    DesktopLaborAccountingListApi m_api;
};
