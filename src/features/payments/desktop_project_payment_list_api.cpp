/*
 * Supplies what the shared paged list code needs to know about project payments: route and failure
 * texts, the id of a detail, the sort rule and the filter table.
 */
#include "features/payments/desktop_project_payment_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/payments/desktop_payment_list_columns.h"

template class PagedListApi<DesktopProjectPaymentListTraits>;

PagedListRouteTexts DesktopProjectPaymentListTraits::routeTexts()
{
    // The shared texts are derived from the route, id name and list name; just the batch delete
    // gets its own wording.
    PagedListRouteTexts texts = PagedListRouteTexts::of(
        QStringLiteral("/erp/project/payment/"), QStringLiteral("paymentId"), QStringLiteral("项目付款"));
    texts.removeManyFailed = QStringLiteral("批量删除项目付款失败");
    return texts;
}

QString DesktopProjectPaymentListTraits::detailIdOf(const Detail &detail)
{
    return JsonText::memberTextOr(detail, "paymentId").trimmed();
}

DesktopListSortRule DesktopProjectPaymentListTraits::sortRule()
{
    // Sortable names come from the column table, so a column added there becomes sortable here
    // without a second list.
    static const QStringList columns = DesktopPaymentListColumns::projectColumnTable().columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QStringLiteral("submitDate"),
            .unknownColumnText = QStringLiteral("不支持的项目付款排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::currentYear(const QDateTime &now)
{
    return ofYear(now, QStringLiteral("submitDate"));
}

const DesktopListFilterFields<DesktopProjectPaymentListQuery> &DesktopProjectPaymentListQuery::filterFields()
{
    using Query = DesktopProjectPaymentListQuery;
    // The optional third entry is the name sent to the service where it differs from the stored
    // one. The entries' order is also the order on the wire.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectName"), &Query::projectName, QStringLiteral("projectNameSnapshot")},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("paymentStage"), &Query::paymentStage},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}
