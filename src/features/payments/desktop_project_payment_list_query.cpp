/*
 * Gives the list query its current-year start, access to its filters by name, and its form on the
 * wire. Named access goes through one table of member pointers, while toQueryParameters spells the
 * filters out itself. A new filter therefore has to be added in both places.
 */
#include "features/payments/desktop_project_payment_list_query.h"

#include "core/list/desktop_list_query_fields.h"
#include "features/payments/payment_list_query.h"

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::currentYear(const QDateTime &now)
{
    return paymentListCurrentYear<DesktopProjectPaymentListQuery>(now, QStringLiteral("submitDate"));
}

namespace {

const DesktopListFilterFields<DesktopProjectPaymentListQuery> &filterFields()
{
    using Query = DesktopProjectPaymentListQuery;
    // One member pointer serves both reading and writing, so filterValue and setFilterValue cannot
    // disagree about a key.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("projectName"), &Query::projectName},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("paymentStage"), &Query::paymentStage},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

} // namespace

QStringList DesktopProjectPaymentListQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopProjectPaymentListQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopProjectPaymentListQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

// Parameters are appended in the order they are sent: paging, filters, date range, then sort.
QueryParameters DesktopProjectPaymentListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    // The service's name differs from the filter key here: a value set under "projectName" is sent
    // as "projectNameSnapshot".
    appendTrimmedListParameter(parameters, "projectNameSnapshot", projectName);
    appendTrimmedListParameter(parameters, "payeeName", payeeName);
    appendTrimmedListParameter(parameters, "paymentMethod", paymentMethod);
    appendTrimmedListParameter(parameters, "paymentStage", paymentStage);
    appendTrimmedListParameter(parameters, "invoiceStatus", invoiceStatus);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    appendTrimmedListParameter(parameters, "orderByColumn", orderByColumn);
    appendTrimmedListParameter(parameters, "isAsc", isAsc);
    return parameters;
}
