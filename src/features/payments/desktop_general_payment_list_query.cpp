/*
 * Builds the general payment list query and turns it into request parameters. The filter table
 * ties each stored name to its member, and the key, read and write methods all go through it.
 * toQueryParameters names the same six filters itself, so a new filter must be added in both
 * places to be stored and sent.
 */
#include "features/payments/desktop_general_payment_list_query.h"

#include "core/list/desktop_list_query_fields.h"
#include "features/payments/payment_list_query.h"

namespace {

// Used both for the current-year query and as the fallback when parameters are built, so the two
// must stay the same column.
const QString defaultColumn = QStringLiteral("createTime");
const QString defaultDirection = QStringLiteral("descending");

} // namespace

DesktopGeneralPaymentListQuery DesktopGeneralPaymentListQuery::currentYear(const QDateTime &now)
{
    return paymentListCurrentYear<DesktopGeneralPaymentListQuery>(now, defaultColumn);
}

namespace {

const DesktopListFilterFields<DesktopGeneralPaymentListQuery> &filterFields()
{
    using Query = DesktopGeneralPaymentListQuery;
    // Member pointers let one entry serve both reading and writing a filter; the table is built on
    // first use and then shared.
    static const DesktopListFilterFields<Query> fields{
        {QStringLiteral("feeType"), &Query::feeType},
        {QStringLiteral("paymentMethod"), &Query::paymentMethod},
        {QStringLiteral("supplierName"), &Query::supplierName},
        {QStringLiteral("payeeName"), &Query::payeeName},
        {QStringLiteral("invoiceStatus"), &Query::invoiceStatus},
        {QStringLiteral("approveStatus"), &Query::approveStatus},
    };
    return fields;
}

} // namespace

QStringList DesktopGeneralPaymentListQuery::filterKeys()
{
    return filterFields().keys();
}

QString DesktopGeneralPaymentListQuery::filterValue(const QString &key) const
{
    return filterFields().value(*this, key);
}

void DesktopGeneralPaymentListQuery::setFilterValue(const QString &key, const QString &value)
{
    filterFields().set(*this, key, value);
}

QueryParameters DesktopGeneralPaymentListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, "feeType", feeType);
    appendTrimmedListParameter(parameters, "paymentMethod", paymentMethod);
    appendTrimmedListParameter(parameters, "supplierName", supplierName);
    appendTrimmedListParameter(parameters, "payeeName", payeeName);
    appendTrimmedListParameter(parameters, "invoiceStatus", invoiceStatus);
    appendTrimmedListParameter(parameters, "approveStatus", approveStatus);
    appendDesktopListDateRange(parameters, beginTime, endTime);
    // The service always receives a sort: no sort is its newest-first order.
    const QString column = orderByColumn.trimmed();
    // Column and direction fall back separately, and blanks count as empty: no column with
    // "ascending" sends "createTime" "ascending", while "feeType" without a direction sends
    // "feeType" "descending".
    const QString direction = isAsc.trimmed();
    parameters.append({QStringLiteral("orderByColumn"), column.isEmpty() ? defaultColumn : column});
    parameters.append({QStringLiteral("isAsc"), direction.isEmpty() ? defaultDirection : direction});
    return parameters;
}
