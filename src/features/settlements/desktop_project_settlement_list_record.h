#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/paged_list_routes.h"

#include <QtCore/QString>

struct DesktopListSortRule;
struct DesktopProjectSettlementListQuery;

// One settlement as the settlement list and its export show it, in both business domains. Every field
// but the id is the value's text form as sent (a number's too), empty when absent or null.
struct DesktopProjectSettlementListRow
{
    // "settlementId", trimmed, never empty: the identity of selection, detail, edit and delete.
    QString settlementId;
    // "projectNameSnapshot".
    QString projectName;
    // As sent; the table shows its day only.
    QString settlementDate;
    QString finalReceivableAmount;
    QString totalCostAmount;
    QString paymentAmount;
    QString reimbursementAmount;
    QString profitAmount;
    QString bonusAmount;
    QString approveStatus;

    // Throws FormatError "项目结算列表行缺少 settlementId" when the trimmed id is empty.
    static DesktopProjectSettlementListRow fromJson(const Json &map);

    friend bool operator==(const DesktopProjectSettlementListRow &,
                           const DesktopProjectSettlementListRow &) = default;
};

using DesktopProjectSettlementListResult = DesktopListPaging::Page<DesktopProjectSettlementListRow>;

// The settlement list as one paged list: the settlements of "/erp/project/settlement/" by
// "settlementId", sorted by any of its nine data columns, the latest settlement date first while
// unsorted; the detail is the service's record as sent.
struct DesktopProjectSettlementListTraits
{
    using Row = DesktopProjectSettlementListRow;
    using Query = DesktopProjectSettlementListQuery;
    using Detail = Json;
    using Page = DesktopProjectSettlementListResult;
    static constexpr QString Row::*rowId = &Row::settlementId;
    // "结算身份无效" for ids a delete refuses, "删除结算失败" for a refused delete.
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail);
    // "不支持的项目结算排序字段" for any other column; ascending, descending, then unsorted.
    static DesktopListSortRule sortRule();
};
