#pragma once

#include "core/dict/dict_item.h"
#include "features/dashboards/business_dashboard_api.h"

#include <QtCore/QList>

#include <functional>

class DictCache;

// The factory dashboard's reads: the summary and the administrative fee types ("erp_admin_fee_type").
class BusinessDashboardRepository final
{
public:
    // The dictionaries come from the given cache, the process-wide one by default.
    explicit BusinessDashboardRepository(BusinessDashboardApi api = BusinessDashboardApi(),
                                         DictCache *dictionaries = nullptr);

    QCoro::Task<BusinessDashboardSummary> getSummary(QString beginDate, QString endDate) const;
    QCoro::Task<QList<DictItem>> getAdminFeeTypes() const;

private:
    BusinessDashboardApi m_api;
    DictCache *m_dictionaries;
};
