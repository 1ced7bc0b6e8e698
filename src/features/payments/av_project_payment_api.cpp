/*
 * Supplies the project payment part of the shared av list client: the template instantiation, the
 * texts, path and detail fields of its kind, and the step from a query to request parameters.
 * toQueryParameters checks paging and time range first, then collects the filters through a table
 * of member pointers. A new filter needs both a member in the query and a row in that table.
 */
#include "features/payments/av_project_payment_api.h"

#include "core/list/desktop_list_query_fields.h"

#include <utility>

// Matches the extern declaration in the header: the template's members are compiled here once, and
// other units link against them.
template class AvPaymentListApi<AvProjectPaymentQuery>;

// In the detail map's order; the ids are marked.
const AvPaymentListKind AvProjectPaymentQuery::listKind{
    QStringLiteral("AV 项目付款"),
    QStringLiteral("AV 项目付款详情与当前项目不一致"),
    QStringLiteral("/av/project/payment/"),
    {{"supplierId", true},
     {"billNo"},
     {"projectId", true},
     {"projectNo"},
     {"projectNameSnapshot"},
     {"clientNameSnapshot"},
     {"clientPrincipalSnapshot"},
     {"projectManagerId", true},
     {"projectManagerNameSnapshot"},
     {"submitDate"},
     {"deptName"},
     {"centralSupplierFlag"},
     {"paymentStage"},
     {"paymentAmount"},
     {"paymentMethod"},
     {"supplierName"},
     {"payeeName"},
     {"bankName"},
     {"bankAccount"},
     {"invoiceStatus"},
     {"invoiceType"},
     {"taxRate"},
     {"attachmentUrl"},
     {"status"},
     {"approveStatus"},
     {"remark"},
     {"createTime"},
     {"createByName"}},
};

QueryParameters AvProjectPaymentQuery::toQueryParameters() const
{
    // Runs first so that a refused page or range throws before any parameter is built.
    checkAvPaymentListPaging(listKind, pageNum, pageSize, beginTime, endTime);
    using Query = AvProjectPaymentQuery;
    // Built on the first call and shared by later ones, which works because it holds member
    // pointers and no values of a particular query.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectNameSnapshot"), &Query::projectNameSnapshot},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("paymentStage"), &Query::paymentStage},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
        {QStringLiteral("supplierName"), &Query::supplierName},
        {QStringLiteral("centralSupplierFlag"), &Query::centralSupplierFlag},
        {QStringLiteral("invoiceType"), &Query::invoiceType},
        {QStringLiteral("taxRate"), &Query::taxRate},
        {QStringLiteral("status"), &Query::status},
        {QStringLiteral("billNo"), &Query::billNo},
        {QStringLiteral("projectId"), &Query::projectId},
        {QStringLiteral("projectNo"), &Query::projectNo},
    };
    return fields.parameters(*this);
}
