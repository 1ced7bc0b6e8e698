#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/paged_list_routes.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One project payment as the list and its export show it, in both business domains. Every field is
// the value's text form as sent, empty when absent or null.
struct DesktopProjectPaymentListRow
{
    // Trimmed, never empty.
    QString paymentId;
    QString projectNameSnapshot;
    QString projectManagerNameSnapshot;
    QString payeeName;
    QString submitDate;
    // Decimal text as sent.
    QString paymentAmount;
    QString paymentMethod;
    QString paymentStage;
    QString invoiceStatus;
    QString createByName;
    QString approveStatus;

    // Throws FormatError "项目付款列表行缺少 paymentId" when the trimmed id is empty.
    static DesktopProjectPaymentListRow fromJson(const Json &map);

    friend bool operator==(const DesktopProjectPaymentListRow &,
                           const DesktopProjectPaymentListRow &) = default;
};

// One page of the project payment list: the rows in the service's order and the matching payments
// over all pages.
using DesktopProjectPaymentListResult = DesktopListPaging::Page<DesktopProjectPaymentListRow>;

struct DesktopListSortRule;
struct DesktopProjectPaymentListQuery;

// The project payment list as one paged list: the payments of "/erp/project/payment/" by "paymentId",
// the detail as the service's map, sorted by six columns, the newest submit date first, with its
// amount total.
struct DesktopProjectPaymentListTraits
{
    using Row = DesktopProjectPaymentListRow;
    using Query = DesktopProjectPaymentListQuery;
    using Detail = Json;
    using Page = DesktopProjectPaymentListResult;

    static constexpr QString Row::*rowId = &Row::paymentId;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail);
    // "不支持的项目付款排序字段" for any other column; a sort cycled off drops the loaded detail.
    static DesktopListSortRule sortRule();
    // The total's text, which reads back to the same number.
    static QString summaryTextOf(const Decimal &total) { return total.toString(); }
    // Why the attachments cannot be read: the client they are read on went.
    static inline const QString clientGone = QStringLiteral("附件读取客户端已释放");
};
