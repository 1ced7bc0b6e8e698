#include "features/payments/desktop_project_payment_list_query.h"

#include "core/list/desktop_list_query_fields.h"
#include "features/payments/payment_list_query.h"

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::currentYear(const QDateTime &now)
{
    return paymentListCurrentYear<DesktopProjectPaymentListQuery>(now, QStringLiteral("submitDate"));
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::copyWith(
    std::optional<int> page, std::optional<QString> approve, std::optional<std::optional<QString>> begin,
    std::optional<std::optional<QString>> end, std::optional<QString> orderBy,
    std::optional<QString> direction) const
{
    return paymentListQueryWith(*this, page, std::move(approve), std::move(begin), std::move(end),
                                std::move(orderBy), std::move(direction));
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::withPage(int page) const
{
    return copyWith(page);
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::withOrderBy(const QString &column,
                                                                           const QString &direction) const
{
    return copyWith(1, std::nullopt, std::nullopt, std::nullopt, column, direction);
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::withDateRange(std::optional<QString> begin,
                                                                             std::optional<QString> end) const
{
    return copyWith(1, std::nullopt, std::move(begin), std::move(end));
}

namespace {

const DesktopListFilterFields<DesktopProjectPaymentListQuery> &filterFields()
{
    using Query = DesktopProjectPaymentListQuery;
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

QueryParameters DesktopProjectPaymentListQuery::toQueryParameters() const
{
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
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
