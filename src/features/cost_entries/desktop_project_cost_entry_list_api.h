#pragma once

#include "core/decimal.h"
#include "core/list/paged_list.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/desktop_project_cost_entry_list_query.h"
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "features/cost_entries/project_cost_entry_business_detail_vo.h"

#include <QtCore/QList>

struct DesktopListSortRule;

// What makes the cost entry list its own over "/erp/project/cost-entry": its amount total is the
// "personal-summary" of the query (the user's own in the factory domain, every visible entry in av),
// sent with the page and sort, and both deletes are refused under "costEntryIds".
struct DesktopProjectCostEntryListTraits
{
    using Row = DesktopProjectCostEntryListRow;
    using Query = DesktopProjectCostEntryListQuery;
    using Detail = ProjectCostEntryBusinessDetailVo;
    using Page = DesktopProjectCostEntryListResult;
    static constexpr QString Row::*rowId = &Row::costEntryId;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail)
    {
        return detail.costEntryId.value_or(QString()).trimmed();
    }
    // Without a column the service's own order applies; "不支持的成本录入排序字段" for any other.
    static DesktopListSortRule sortRule();
    // Exactly two decimals ("1234.50").
    static QString summaryTextOf(const Decimal &total) { return total.toFixed2(); }
};

// The cost entry list's reads and deletes, and the cost types of its filter. Both domains use the
// factory paths; the av adapter's operations map them to its routes. Every failure is thrown.
class DesktopProjectCostEntryListApi final : public PagedListApi<DesktopProjectCostEntryListTraits>
{
public:
    // Uses the raw get and the delete; by default the management realm's client, read at each call.
    explicit DesktopProjectCostEntryListApi(ApiOperations operations = ApiOperations::management());

    // The enabled cost types.
    QCoro::Task<QList<CostEntryTypeOption>> costTypeOptions() const;

private:
    ApiOperations::RawGet m_rawGet;
};

extern template class PagedListApi<DesktopProjectCostEntryListTraits>;
