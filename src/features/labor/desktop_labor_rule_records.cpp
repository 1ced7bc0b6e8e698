/*
 * Converts the labour calculation rule between JSON and the editor's values and checks a draft
 * before it is published. Reading is strict about types: a wrong one throws, and no half-filled
 * rule is returned. Reading does not apply the draft's own checks, so ranges, clock times and the
 * need for a normal period matter only in validate. The JSON written for a publish also serves as
 * the text by which two drafts are compared.
 */
#include "features/labor/desktop_labor_rule_records.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

const QString ruleMalformed = QStringLiteral("用工核算规则响应格式异常");
const QString periodMalformed = QStringLiteral("计薪时段响应格式异常");

// Both ends are allowed; 1440 minutes are 24 hours, so a shift is at most one full day.
bool inShiftRange(qint64 minutes)
{
    return minutes >= 1 && minutes <= 1440;
}

bool isClockTime(const QString &text)
{
    // Hours need two digits and end at 23: "09:30" matches, "9:30" and "24:00" do not.
    static const QRegularExpression time(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return time.match(text).hasMatch();
}

// A JSON integer that fits 64 bits; an unsigned one beyond it is refused rather than wrapped.
qint64 ruleInteger(const Json &data, const char *key)
{
    const Json &value = JsonFields::member(data, key);
    // Unsigned values need their own branch first, because is_number_integer holds for them as
    // well and the signed read below would wrap 9223372036854775808 to a negative number.
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
            throw FormatError(ruleMalformed);
        }
        return qint64(value.get<quint64>());
    }
    // A fraction is refused even when it is whole, such as 480.0, and so is a number sent as text.
    if (!value.is_number_integer()) {
        throw FormatError(ruleMalformed);
    }
    return value.get<qint64>();
}

bool ruleFlag(const Json &data, const char *key)
{
    const Json &value = JsonFields::member(data, key);
    if (!value.is_boolean()) {
        throw FormatError(ruleMalformed);
    }
    return value.get<bool>();
}

QString periodText(const Json &period, const char *key)
{
    const Json &value = JsonFields::member(period, key);
    if (!value.is_string()) {
        throw TypeError(periodMalformed);
    }
    return JsonText::textOf(value);
}

} // namespace

Json DesktopLaborRulePeriod::toJson() const
{
    return Json{{"periodType", JsonText::toStd(periodType)},
                {"startTime", JsonText::toStd(startTime)},
                {"endTime", JsonText::toStd(endTime)}};
}

Json DesktopLaborRuleDraft::toJson() const
{
    Json lines = Json::array();
    for (const DesktopLaborRulePeriod &period : periods) {
        lines.push_back(period.toJson());
    }
    return Json{{"normalShiftMinutes", normalShiftMinutes},
                {"overtimeShiftMinutes", overtimeShiftMinutes},
                {"periods", std::move(lines)}};
}

QString DesktopLaborRuleDraft::fingerprint() const
{
    // The periods form a JSON array, so swapping two of them changes the fingerprint although the
    // set is the same.
    return QString::fromStdString(toJson().dump());
}

std::optional<QString> DesktopLaborRuleDraft::validate() const
{
    if (!inShiftRange(normalShiftMinutes) || !inShiftRange(overtimeShiftMinutes)) {
        return QStringLiteral("每班分钟数须为 1–1440 的整数");
    }
    if (periods.isEmpty()) {
        return QStringLiteral("至少配置一个计薪时段");
    }
    // Every period is checked by itself before the mix is looked at, so a bad time is reported
    // ahead of a missing normal period. Start and end are not compared: "22:00" to "06:00" passes.
    for (const DesktopLaborRulePeriod &period : periods) {
        const bool knownType = period.periodType == DesktopLaborRulePeriod::normal ||
                               period.periodType == DesktopLaborRulePeriod::overtime;
        if (!knownType || !isClockTime(period.startTime) || !isClockTime(period.endTime)) {
            return QStringLiteral("请完整填写时段类型与时间（HH:mm）");
        }
    }
    const bool hasNormal =
        std::any_of(periods.cbegin(), periods.cend(), [](const DesktopLaborRulePeriod &period) {
            return period.periodType == DesktopLaborRulePeriod::normal;
        });
    // A lone overtime period from "18:00" to "22:00" passes the loop and is stopped here.
    if (!hasNormal) {
        return QStringLiteral("至少配置一个正常计薪时段");
    }
    return std::nullopt;
}

qint64 DesktopLaborRuleDraft::minutesOf(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    // The 0 for unreadable text lies outside the allowed 1 to 1440, so validate refuses it instead
    // of publishing a guessed value.
    return ok ? value : 0;
}

DesktopLaborRule DesktopLaborRule::fromJson(const Json &data)
{
    DesktopLaborRule rule;
    rule.ruleVersion = ruleInteger(data, "ruleVersion");
    rule.draft.normalShiftMinutes = ruleInteger(data, "normalShiftMinutes");
    rule.draft.overtimeShiftMinutes = ruleInteger(data, "overtimeShiftMinutes");
    rule.configured = ruleFlag(data, "configured");
    rule.compatibilityMode = ruleFlag(data, "compatibilityMode");
    const Json &periods = JsonFields::member(data, "periods");
    if (!periods.is_array()) {
        throw FormatError(ruleMalformed);
    }
    // An empty list is accepted and leaves a draft without periods, which validate would refuse at
    // a publish.
    for (const Json &period : periods) {
        if (!period.is_object()) {
            throw FormatError(periodMalformed);
        }
        rule.draft.periods.append({periodText(period, "periodType"), periodText(period, "startTime"),
                                   periodText(period, "endTime")});
    }
    // Unlike the values above, a missing status message does not fail the read.
    rule.statusMessage = JsonText::textOrEmpty(JsonFields::member(data, "statusMessage"));
    return rule;
}
