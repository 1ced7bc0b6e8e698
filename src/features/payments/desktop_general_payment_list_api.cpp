/*
 * Supplies what the shared paged list API needs to know about general payments: routes and
 * messages, the identity of a detail, the sort rule, the text of the total and the named filters.
 * The sort rule, the current-year query and the filter table share one default column, so they
 * agree on the order used when none is chosen.
 */
#include "features/payments/desktop_general_payment_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/payments/desktop_payment_list_columns.h"

template class PagedListApi<DesktopGeneralPaymentListTraits>;

namespace {

const QString latestColumn = QStringLiteral("createTime");

} // namespace

PagedListRouteTexts DesktopGeneralPaymentListTraits::routeTexts()
{
    PagedListRouteTexts texts = PagedListRouteTexts::of(
        QStringLiteral("/erp/admin/payment/"), QStringLiteral("paymentId"), QStringLiteral("综合付款"));
    texts.removeManyFailed = QStringLiteral("批量删除综合付款失败");
    return texts;
}

QString DesktopGeneralPaymentListTraits::detailIdOf(const Detail &detail)
{
    // Trimmed like a row's paymentId, so padding alone cannot make the two differ.
    return JsonText::memberTextOr(detail, "paymentId").trimmed();
}

DesktopListSortRule DesktopGeneralPaymentListTraits::sortRule()
{
    // The accepted sort names are read from the column table, so a change to its sortable columns
    // carries over here.
    static const QStringList columns =
        DesktopPaymentListColumns::generalColumnTable({}).columns().sortNames();
    return {.columns = columns,
            .defaultColumn = latestColumn,
            .unknownColumnText = QStringLiteral("不支持的综合付款排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}

QString DesktopGeneralPaymentListTraits::summaryTextOf(const Decimal &total)
{
    // For example, 12.50 becomes "12.5", while 7.00 strips to 7 with scale 0 and gets ".0"
    // appended, giving "7.0".
    const Decimal shortest = total.stripTrailingZeros();
    return shortest.scale() == 0 ? shortest.toString() + QStringLiteral(".0") : shortest.toString();
}

DesktopGeneralPaymentListQuery DesktopGeneralPaymentListQuery::currentYear(const QDateTime &now)
{
    return ofYear(now, latestColumn);
}

const DesktopListFilterFields<DesktopGeneralPaymentListQuery> &DesktopGeneralPaymentListQuery::filterFields()
{
    using Query = DesktopGeneralPaymentListQuery;
    static const DesktopListFilterFields<Query> fields{
        {
            {QStringLiteral("feeType"), &Query::feeType},
            {QStringLiteral("paymentMethod"), &Query::paymentMethod},
            {QStringLiteral("supplierName"), &Query::supplierName},
            {QStringLiteral("payeeName"), &Query::payeeName},
            {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
            {QStringLiteral("approveStatus"), &Query::approveStatus},
        },
        latestColumn};
    return fields;
}
