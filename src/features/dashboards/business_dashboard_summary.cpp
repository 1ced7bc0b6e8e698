/*
 * Builds the summary from loosely typed JSON without letting a single bad number spoil the rest.
 * BusinessDashboardSummary::fromJson reads the fixed count keys, then the keys of
 * dashboardAmounts(), then the fee list, and sends the numbers through parseCount and parseAmount,
 * which fall back to 0 instead of reporting an error.
 */
#include "features/dashboards/business_dashboard_summary.h"

#include "core/json_fields.h"

#include <cmath>
#include <limits>

qint64 BusinessDashboardSummary::parseCount(const Json &value)
{
    if (value.is_number_integer()) {
        return value.get<qint64>();
    }
    if (value.is_number_unsigned()) {
        const quint64 unsignedValue = value.get<quint64>();
        return unsignedValue > quint64(std::numeric_limits<qint64>::max())
                   ? std::numeric_limits<qint64>::max()
                   : qint64(unsignedValue);
    }
    if (value.is_number_float()) {
        // Truncation drops the fraction toward zero, 12.9 to 12 and -12.9 to -12. Magnitudes from
        // 9.2e18 up give 0, because the cast is undefined beyond the qint64 range, which ends near
        // 9.22e18.
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || std::abs(number) >= 9.2e18) {
            return 0;
        }
        return qint64(number);
    }
    if (value.is_null()) {
        return 0;
    }
    bool ok = false;
    // Text must be a whole base-10 integer once trimmed: " 42 " gives 42, while "12.9" gives 0 and
    // not 12.
    const qint64 parsed = JsonText::textOf(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

Decimal BusinessDashboardSummary::parseAmount(const Json &value)
{
    if (value.is_null()) {
        return Decimal();
    }
    if (value.is_number()) {
        return Decimal::fromJson(value).value_or(Decimal());
    }
    return Decimal::parse(JsonText::textOf(value).trimmed()).value_or(Decimal());
}

BusinessDashboardFeeItem BusinessDashboardFeeItem::fromJson(const Json &map)
{
    BusinessDashboardFeeItem item;
    const Json &feeType = JsonFields::member(map, "feeType");
    item.feeType = feeType.is_null() ? QString() : JsonText::textOf(feeType);
    item.totalAmount = BusinessDashboardSummary::parseAmount(JsonFields::member(map, "totalAmount"));
    return item;
}

BusinessDashboardSummary BusinessDashboardSummary::fromJson(const Json &map)
{
    BusinessDashboardSummary summary;
    summary.projectCount = parseCount(JsonFields::member(map, "projectCount"));
    summary.processingProjectCount = parseCount(JsonFields::member(map, "processingProjectCount"));
    summary.settledProjectCount = parseCount(JsonFields::member(map, "settledProjectCount"));
    summary.closedProjectCount = parseCount(JsonFields::member(map, "closedProjectCount"));
    for (DashboardAmount amount : dashboardAmounts()) {
        // The byte array has to stay alive during the lookup because constData points into it.
        const QByteArray key = dashboardAmountKey(amount).toLatin1();
        summary.amounts.insert(amount, parseAmount(JsonFields::member(map, key.constData())));
    }
    const Json &items = JsonFields::member(map, "adminExpenseItems");
    if (items.is_array()) {
        for (const Json &element : items) {
            if (element.is_object()) {
                summary.adminExpenseItems.append(BusinessDashboardFeeItem::fromJson(element));
            }
        }
    }
    return summary;
}
