/*
 * Reads one customer's ranking amounts from JSON and answers what to show and whether the customer
 * counts for a metric. Both row types are filled by the lenient
 * DesktopCustomerRankingRow::fromJson(), but AvCustomerRankingRow checks the fields strictly
 * first. The amounts sit in a map by metric, and display() and included() reach them through
 * value(), so an inexact not-invoiced amount stays hidden from both.
 */
#include "features/dashboards/desktop_customer_ranking_row.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "features/av/av_scoped_reader.h"

namespace {

QByteArray keyOf(CustomerRankMetric metric)
{
    return CustomerRank::name(metric).toLatin1();
}

Decimal rankingAmountOf(const Json &value)
{
    if (value.is_null() || (value.is_string() && value.get<std::string>().empty())) {
        return Decimal();
    }
    if (!value.is_string() && !value.is_number()) {
        throw FormatError(QStringLiteral("客户排名金额格式异常"));
    }
    const std::optional<Decimal> parsed = Decimal::fromJson(value);
    if (!parsed) {
        throw FormatError(QStringLiteral("客户排名金额格式异常"));
    }
    return *parsed;
}

} // namespace

DesktopCustomerRankingRow DesktopCustomerRankingRow::fromJson(const Json &json)
{
    DesktopCustomerRankingRow row;
    const Json &name = JsonFields::member(json, "clientName");
    row.m_clientName = name.is_null() ? QString() : JsonText::textOf(name).trimmed();
    const Json &exact = JsonFields::member(json, "unissuedAmountExact");
    // Only a JSON true counts as exact; a missing flag or the text "true" leaves the amount
    // inexact.
    row.m_unissuedAmountExact = exact.is_boolean() && exact.get<bool>();
    for (CustomerRankMetric metric : CustomerRank::metrics()) {
        const QByteArray key = keyOf(metric);
        row.m_amounts.insert(metric, rankingAmountOf(JsonFields::member(json, key.constData())));
    }
    return row;
}

std::optional<Decimal> DesktopCustomerRankingRow::value(CustomerRankMetric metric) const
{
    if (metric == CustomerRankMetric::unissuedAmount && !m_unissuedAmountExact) {
        return std::nullopt;
    }
    return m_amounts.value(metric);
}

QString DesktopCustomerRankingRow::display(CustomerRankMetric metric) const
{
    const std::optional<Decimal> amount = value(metric);
    return amount ? amount->toFixed2() : QStringLiteral("待分摊");
}

bool DesktopCustomerRankingRow::included(CustomerRankMetric metric) const
{
    const std::optional<Decimal> amount = value(metric);
    // A customer without a value stays in the ranking; 0 and negative amounts drop out.
    return !amount || amount->signum() > 0;
}

AvCustomerRankingRow AvCustomerRankingRow::fromJson(const Json &json)
{
    const QString factError = QStringLiteral("AV 客户排名事实格式异常");
    const Json &exact = JsonFields::member(json, "unissuedAmountExact");
    const Json &rankNo = JsonFields::member(json, "rankNo");
    // Unsigned numbers are read as quint64, because one above the qint64 range could turn negative
    // in the signed read. A fraction such as 1.5 or the text "1" is refused.
    const bool rankValid = rankNo.is_number_unsigned()
                               ? rankNo.get<quint64>() > 0
                               : rankNo.is_number_integer() && rankNo.get<qint64>() > 0;
    if (!JsonFields::member(json, "clientName").is_string() || !exact.is_boolean() || !rankValid ||
        !avIsCount(JsonFields::member(json, "unissuedAmbiguousInvoiceCount"))) {
        throw FormatError(factError);
    }
    for (CustomerRankMetric metric : CustomerRank::metrics()) {
        const QByteArray key = keyOf(metric);
        const Json &value = JsonFields::member(json, key.constData());
        // With the exact flag set, a null amount goes on to the check below and fails.
        if (metric == CustomerRankMetric::unissuedAmount && !exact.get<bool>() && value.is_null()) {
            continue;
        }
        // Tested here because the lenient reader would turn a missing or empty amount into 0. Text
        // that is no number, such as "abc", passes this test and fails in that reader with its own
        // message.
        if ((!value.is_string() && !value.is_number()) || JsonText::textOf(value).trimmed().isEmpty()) {
            throw FormatError(QStringLiteral("AV 客户排名金额缺失或格式异常"));
        }
    }
    return AvCustomerRankingRow(DesktopCustomerRankingRow::fromJson(json));
}
