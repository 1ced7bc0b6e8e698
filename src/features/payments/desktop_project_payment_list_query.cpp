#include "features/payments/desktop_project_payment_list_query.h"

#include "core/list/desktop_list_query_fields.h"

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::currentYear(const QDateTime &now)
{
    const QString year = QString::number(now.toLocalTime().date().year());
    DesktopProjectPaymentListQuery query;
    query.beginTime = year + QStringLiteral("-01-01 00:00:00");
    query.endTime = year + QStringLiteral("-12-31 23:59:59");
    query.orderByColumn = QStringLiteral("submitDate");
    query.isAsc = QStringLiteral("descending");
    return query;
}

DesktopProjectPaymentListQuery DesktopProjectPaymentListQuery::copyWith(
    std::optional<int> page, std::optional<QString> approve, std::optional<std::optional<QString>> begin,
    std::optional<std::optional<QString>> end, std::optional<QString> orderBy,
    std::optional<QString> direction) const
{
    DesktopProjectPaymentListQuery copy = *this;
    if (page) {
        copy.pageNum = *page;
    }
    if (approve) {
        copy.approveStatus = std::move(*approve);
    }
    if (begin) {
        copy.beginTime = std::move(*begin);
    }
    if (end) {
        copy.endTime = std::move(*end);
    }
    if (orderBy) {
        copy.orderByColumn = std::move(*orderBy);
    }
    if (direction) {
        copy.isAsc = std::move(*direction);
    }
    return copy;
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
