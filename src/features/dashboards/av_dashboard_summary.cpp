/*
 * Turns the service's summary object into exact counts, amounts and fee totals, and formats the
 * amounts for display. fromJson() checks the fields in a fixed order and throws at the first
 * malformed one, so a half-read summary never gets out. The exactness flag links the two halves:
 * it decides whether the unissued total may be missing while parsing, and whether its number is
 * shown afterwards.
 */
#include "features/dashboards/av_dashboard_summary.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "features/av/av_scoped_reader.h"

namespace {

// A text or number that is an exact decimal; the area's two amount messages otherwise.
Decimal amountOf(const Json &value)
{
    // The type is tested first to keep the two messages apart: null or a boolean is reported as
    // missing, while a text that is no decimal is reported as malformed.
    if (!value.is_string() && !value.is_number()) {
        throw FormatError(QStringLiteral("AV 经营数据金额缺失"));
    }
    const std::optional<Decimal> parsed = Decimal::fromJson(value);
    if (!parsed) {
        throw FormatError(QStringLiteral("AV 经营数据金额格式异常"));
    }
    return *parsed;
}

bool isFlag(const Json &value, bool nullable)
{
    return value.is_boolean() || (nullable && value.is_null());
}

} // namespace

AvDashboardFee::AvDashboardFee(QString feeType, Decimal totalAmount)
    : m_feeType(std::move(feeType))
    , m_totalAmount(std::move(totalAmount))
{}

AvDashboardSummary AvDashboardSummary::fromJson(const Json &map)
{
    AvDashboardSummary summary;
    const char *countKeys[] = {"projectCount", "processingProjectCount", "settledProjectCount",
                               "closedProjectCount", "unissuedAmbiguousInvoiceCount"};
    // Five counts are checked but only the first four are kept. Their order here must match the
    // indexes the count getters use, so new checked-only keys belong at the end.
    for (int index = 0; index < 5; ++index) {
        const Json &value = JsonFields::member(map, countKeys[index]);
        if (!avIsCount(value)) {
            throw FormatError(QStringLiteral("AV 经营数据计数异常：") + QLatin1String(countKeys[index]));
        }
        if (index < 4) {
            // The mask clears the top bit so that the cast to a signed type cannot give a negative
            // count. Values up to 9223372036854775807 pass unchanged.
            summary.m_counts[index] = value.is_number_unsigned()
                                          ? qint64(value.get<quint64>() & 0x7fffffffffffffffULL)
                                          : value.get<qint64>();
        }
    }
    // Read before the amounts, because the loop below needs it to judge a missing unissued total.
    // Unlike the two flags that follow, it may not be null.
    const Json &exact = JsonFields::member(map, "unissuedAmountExact");
    if (!exact.is_boolean()) {
        throw FormatError(QStringLiteral("AV 经营数据精确性异常：unissuedAmountExact"));
    }
    summary.m_unissuedAmountExact = exact.get<bool>();
    // These flags are only checked for their type; their values are not kept.
    for (const char *key : {"unissuedProjectDetailExact", "hasMultipleInvoiceIssuers"}) {
        if (!isFlag(JsonFields::member(map, key), true)) {
            throw FormatError(QStringLiteral("AV 经营数据标记异常：") + QLatin1String(key));
        }
    }
    const Json &issuers = JsonFields::member(map, "invoiceIssuerSummaries");
    // Null is accepted, and an array must hold objects only. The issuers are checked for shape and
    // not stored.
    bool issuersValid = issuers.is_null() || issuers.is_array();
    for (auto it = issuers.begin(); issuersValid && issuers.is_array() && it != issuers.end(); ++it) {
        issuersValid = it->is_object();
    }
    if (!issuersValid) {
        throw FormatError(QStringLiteral("AV 经营数据开票主体汇总格式异常"));
    }
    for (DashboardAmount amount : dashboardAmounts()) {
        const QByteArray key = dashboardAmountKey(amount).toLatin1();
        const Json &value = JsonFields::member(map, key.constData());
        // Only this total may be null, and only when declared inexact; it then gets no entry in
        // the map. With the flag true, the same null goes on to amountOf() and fails the read.
        if (amount == DashboardAmount::totalUnissuedAmount && !summary.m_unissuedAmountExact &&
            value.is_null()) {
            continue;
        }
        summary.m_amounts.insert(amount, amountOf(value));
    }
    const Json &items = JsonFields::member(map, "adminExpenseItems");
    // Null leaves the fee list empty.
    if (!items.is_null()) {
        if (!items.is_array()) {
            throw FormatError(QStringLiteral("AV 经营数据综合费用格式异常"));
        }
        for (const Json &element : items) {
            if (!element.is_object()) {
                throw FormatError(QStringLiteral("AV 经营数据综合费用格式异常"));
            }
            const Json &feeType = JsonFields::member(element, "feeType");
            if (!feeType.is_string()) {
                throw FormatError(QStringLiteral("AV 经营数据费用类型异常"));
            }
            summary.m_items.append(
                std::make_shared<const AvDashboardFee>(JsonText::toQString(feeType.get<std::string>()),
                                                       amountOf(JsonFields::member(element, "totalAmount"))));
        }
    }
    return summary;
}

std::optional<Decimal> AvDashboardSummary::amount(DashboardAmount which) const
{
    // An absent amount stays distinct from zero, so callers can tell unknown from nothing owed.
    const auto found = m_amounts.constFind(which);
    return found == m_amounts.cend() ? std::nullopt : std::optional<Decimal>(found.value());
}

QString AvDashboardSummary::amountText(DashboardAmount amount) const
{
    // The flag wins over the value: with an inexact total sent as 12.50, amount() returns 12.50
    // but the text is still the placeholder.
    if (amount == DashboardAmount::totalUnissuedAmount && !m_unissuedAmountExact) {
        return unallocatedText();
    }
    const std::optional<Decimal> value = this->amount(amount);
    return value ? value->toFixed2() : unallocatedText();
}

QString AvDashboardSummary::unallocatedText()
{
    return QStringLiteral("待分摊");
}
