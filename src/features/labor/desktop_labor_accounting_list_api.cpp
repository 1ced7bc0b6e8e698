/*
 * Supplies the labour accounting list's route texts and sort rule, and instantiates its API and
 * repository templates.
 */
#include "features/labor/desktop_labor_accounting_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/labor/desktop_labor_accounting_list_columns.h"
#include "features/labor/desktop_labor_accounting_list_repository.h"

// The headers declare both instantiations extern, so code that includes them relies on this pair
// when linking.
template class PagedListApi<DesktopLaborAccountingListTraits>;
template class PagedListRepository<DesktopLaborAccountingListApi>;

PagedListRouteTexts DesktopLaborAccountingListTraits::routeTexts()
{
    return PagedListRouteTexts::of(QStringLiteral("/erp/production/report/"), QStringLiteral("reportId"),
                                   QStringLiteral("用工核算"));
}

DesktopListSortRule DesktopLaborAccountingListTraits::sortRule()
{
    // Built once, on the first call. Sort names come from the column table and do not depend on
    // scene labels, so an empty label map will do.
    static const QStringList columns =
        DesktopLaborAccountingListColumns::columnTableOf({}).columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QStringLiteral("reportDate"),
            .unknownColumnText = QStringLiteral("不支持的用工核算排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}
