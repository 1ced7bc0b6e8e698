#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/dashboards/customer_rank_types.h"

#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

// One ranked customer as the service sends it: the name and the six amounts as exact decimals. The
// not-invoiced amount may be inexact; it then has no value and shows "待分摊".
class DesktopCustomerRankingRow
{
public:
    DesktopCustomerRankingRow() = default;

    // Lenient: a missing, null or empty amount is 0; an amount that is not a decimal (or a boolean, list
    // or object) fails with FormatError "客户排名金额格式异常".
    static DesktopCustomerRankingRow fromJson(const Json &json);

    const QString &clientName() const { return m_clientName; }
    bool unissuedAmountExact() const { return m_unissuedAmountExact; }
    // None for the not-invoiced amount when it is not exact.
    std::optional<Decimal> value(CustomerRankMetric metric) const;
    // Two decimals, halves away from zero, or "待分摊".
    QString display(CustomerRankMetric metric) const;
    // Ranked for the metric: no value, or above zero.
    bool included(CustomerRankMetric metric) const;

private:
    QString m_clientName;
    bool m_unissuedAmountExact = false;
    QMap<CustomerRankMetric, Decimal> m_amounts;
};

// The same row read strictly, as the av domain sends it: "clientName" a text, "unissuedAmountExact" a
// boolean, "rankNo" an integer above 0 and "unissuedAmbiguousInvoiceCount" one of at least 0 (else
// FormatError "AV 客户排名事实格式异常"), every amount present and not blank (an inexact not-invoiced
// amount may be absent; else "AV 客户排名金额缺失或格式异常").
class AvCustomerRankingRow final : public DesktopCustomerRankingRow
{
public:
    static AvCustomerRankingRow fromJson(const Json &json);

private:
    explicit AvCustomerRankingRow(DesktopCustomerRankingRow row)
        : DesktopCustomerRankingRow(std::move(row))
    {}
};
