/*
 * Turns the service's JSON into bonus rows, totals and project options, and date texts into plain
 * days. The fromJson functions read through JsonFields with two helpers: firstText falls back from
 * one key to the next, and requiredAmount refuses a text that is no number. A missing identity or
 * a bad amount throws, so the caller gets a complete value or none.
 */
#include "features/finance_reports/desktop_personal_performance_record.h"

#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

namespace {

// The first key's text unless it is absent or null, then the others' in turn.
QString firstText(const JsonFields &fields, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // Only an unset optional moves on to the next key; a set but empty text ends the search
        // and is returned.
        if (std::optional<QString> text = fields.optionalText(key)) {
            return *text;
        }
    }
    return {};
}

// The trimmed amount as sent; FormatError "个人绩效字段 <key> 格式异常" unless it reads as a number.
QString requiredAmount(const JsonFields &fields, const char *key)
{
    const QString text = fields.text(key).trimmed();
    // The parsed number is only a test and is dropped. Returning the text keeps "1200.50" from
    // losing its last zero.
    if (text.isEmpty() || !Decimal::parse(text)) {
        throw FormatError(QStringLiteral("个人绩效字段 %1 格式异常").arg(QLatin1String(key)));
    }
    return text;
}

} // namespace

DesktopPersonalPerformanceRow DesktopPersonalPerformanceRow::fromJson(const Json &json)
{
    const JsonFields fields(json);
    DesktopPersonalPerformanceRow row;
    // Trimmed before the test, so an identity of blanks is refused like an empty one.
    row.bonusItemId = firstText(fields, {"bonusItemId", "id"}).trimmed();
    if (row.bonusItemId.isEmpty()) {
        throw FormatError(QStringLiteral("个人绩效列表行缺少 bonusItemId"));
    }
    row.settlementDate = fields.text("settlementDate");
    row.projectName = firstText(fields, {"projectNameSnapshot", "projectName"});
    row.clientName = firstText(fields, {"clientNameSnapshot", "clientName"});
    row.clientPrincipal = firstText(fields, {"clientPrincipalSnapshot", "clientPrincipal"});
    row.projectManagerName = firstText(fields, {"projectManagerNameSnapshot", "projectManagerName"});
    row.bonusAmount = requiredAmount(fields, "bonusAmount");
    row.remark = fields.text("remark");
    row.paymentStatus = fields.text("paymentStatus");
    row.paymentApplyId = fields.text("paymentApplyId");
    return row;
}

DesktopPersonalPerformanceSummary DesktopPersonalPerformanceSummary::fromJson(const Json &json)
{
    DesktopPersonalPerformanceSummary summary;
    // The member's default "0" never stands in for a bad total: it is overwritten or the call
    // throws.
    summary.totalAmount = requiredAmount(JsonFields(json), "totalAmount");
    return summary;
}

DesktopPersonalPerformanceProject DesktopPersonalPerformanceProject::fromJson(const Json &json)
{
    const JsonFields fields(json);
    DesktopPersonalPerformanceProject project;
    project.projectId = firstText(fields, {"projectId", "id"}).trimmed();
    if (project.projectId.isEmpty()) {
        throw FormatError(QStringLiteral("个人绩效项目选项缺少 projectId"));
    }
    project.projectName = firstText(fields, {"projectName", "label", "name"});
    return project;
}

std::optional<QString> desktopPersonalPerformanceDay(const QString &text)
{
    // A calendar date, then nothing, or a time after "T" or one blank.
    static const QRegularExpression dated(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})(?:[T "
                       "]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?(?:Z|[+-]\\d{2}:?\\d{2})?)?$"));
    // Trimmed first because the pattern is anchored at both ends. "2024-05-06T08:30:00Z" matches,
    // "2024-5-6" does not.
    const QRegularExpressionMatch match = dated.match(text.trimmed());
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    // The day is taken as written, with no shift between time zones.
    const QDate day(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // The pattern only counts digits, so "2024-02-30" gets this far and is refused here.
    if (!day.isValid()) {
        return std::nullopt;
    }
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}
