#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/paged_list_routes.h"
#include "features/labor/production_report_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

struct DesktopListSortRule;
struct DesktopLaborAccountingListQuery;

// One labour report as the labour accounting list and its export show it, in both business domains.
// Every field is the value's text form as sent (a number's too), empty when absent or null.
struct DesktopLaborAccountingListRow
{
    // Trimmed, never empty: the identity of selection, detail, edit and delete.
    QString reportId;
    QString projectNameSnapshot;
    QString clientNameSnapshot;
    QString clientPrincipalSnapshot;
    QString projectManagerNameSnapshot;
    // As sent; the list shows its day only.
    QString reportDate;
    // Code of "erp_report_scene_type".
    QString sceneType;
    // A decimal text, shown and exported as sent.
    QString totalSalaryAmount;
    QString approveStatus;

    // Throws FormatError "用工核算列表行缺少 reportId" when the trimmed id is empty.
    static DesktopLaborAccountingListRow fromJson(const Json &map);

    friend bool operator==(const DesktopLaborAccountingListRow &,
                           const DesktopLaborAccountingListRow &) = default;
};

// One page of the labour accounting list: the rows in the service's order and the total over all pages.
using DesktopLaborAccountingListResult = DesktopListPaging::Page<DesktopLaborAccountingListRow>;

// The labour accounting list as one paged list: the reports of "/erp/production/report/" by
// "reportId", sorted by any of its eight columns, the latest report date first.
struct DesktopLaborAccountingListTraits
{
    using Row = DesktopLaborAccountingListRow;
    using Query = DesktopLaborAccountingListQuery;
    using Detail = ProductionReportVo;
    using Page = DesktopLaborAccountingListResult;
    static constexpr QString Row::*rowId = &Row::reportId;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail) { return detail.reportId.trimmed(); }
    // "不支持的用工核算排序字段" for any other column; a sort cycled off drops the loaded detail.
    static DesktopListSortRule sortRule();
};
