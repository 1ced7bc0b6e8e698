/*
 * Joins two sources behind one object: the summary goes through the api, the fee types through a
 * dictionary cache.
 */
#include "features/dashboards/business_dashboard_repository.h"

#include "core/dict/dict_cache.h"

BusinessDashboardRepository::BusinessDashboardRepository(BusinessDashboardApi api, DictCache *dictionaries)
    : m_api(std::move(api))
    , m_dictionaries(dictionaries)
{}

QCoro::Task<BusinessDashboardSummary> BusinessDashboardRepository::getSummary(QString beginDate,
                                                                              QString endDate) const
{
    return m_api.getSummary(std::move(beginDate), std::move(endDate));
}

QCoro::Task<QList<DictItem>> BusinessDashboardRepository::getAdminFeeTypes() const
{
    // The shared instance is looked up at each call, not in the constructor; a given cache is only
    // borrowed and must outlive the calls.
    DictCache &cache = m_dictionaries ? *m_dictionaries : DictCache::instance();
    return cache.get(QStringLiteral("erp_admin_fee_type"));
}
