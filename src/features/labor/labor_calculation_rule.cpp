/*
 * Reads a calculation rule from JSON and writes it back as a report snapshot. fromJson checks the
 * id, then the version, then both shift lengths, and throws at the first that fails, so the rule
 * it returns has all four values filled and in range.
 */
#include "features/labor/labor_calculation_rule.h"

#include "core/errors.h"
#include "core/json_fields.h"

#include <QtCore/QRegularExpression>

#include <optional>

namespace {

// The text form of a whole number, sign and surrounding blanks allowed; a floating-point number
// ("7.0"), a fraction, letters, null and a missing value are none.
std::optional<qint64> wholeNumber(const Json &value)
{
    if (value.is_null()) {
        return std::nullopt;
    }
    static const QRegularExpression whole(QStringLiteral("^\\s*[+-]?[0-9]+\\s*$"));
    // Matching the text form lets 480 and " 480 " through alike, while 7.0 fails at its point.
    const QString text = JsonText::textOf(value);
    if (!whole.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    // Digits too many for 64 bits pass the pattern but fail the conversion, which gives none.
    const qint64 number = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

int minutesOf(const Json &map, const char *key)
{
    const std::optional<qint64> minutes = wholeNumber(JsonFields::member(map, key));
    // Both ends are allowed: 1 and 1440, the minutes of a full day, pass, while 0 and 1441 throw.
    if (!minutes || *minutes < 1 || *minutes > 1440) {
        throw StateError(LaborCalculationRule::incompleteMessage);
    }
    return int(*minutes);
}

} // namespace

LaborCalculationRule LaborCalculationRule::fromJson(const Json &map, bool current)
{
    static const QRegularExpression positiveId(QStringLiteral("^[1-9][0-9]*$"));
    LaborCalculationRule rule;
    // The id stays text, so its length is not limited by an integer type. A missing one reads as
    // empty and fails the pattern, as "0" and "007" do.
    rule.calculationRuleId =
        JsonText::textOrEmpty(JsonFields::member(map, current ? "ruleId" : "calculationRuleId"));
    if (!positiveId.match(rule.calculationRuleId).hasMatch()) {
        throw StateError(missingMessage);
    }
    const std::optional<qint64> version =
        wholeNumber(JsonFields::member(map, current ? "ruleVersion" : "calculationRuleVersion"));
    if (!version || *version <= 0) {
        throw StateError(incompleteMessage);
    }
    rule.calculationRuleVersion = *version;
    rule.normalShiftMinutes = minutesOf(map, "normalShiftMinutes");
    rule.overtimeShiftMinutes = minutesOf(map, "overtimeShiftMinutes");
    return rule;
}

// Writes the snapshot names even for a rule read with current set, so what came in as "ruleId"
// leaves as "calculationRuleId" and is read back without that flag.
Json LaborCalculationRule::toJson() const
{
    Json json = Json::object();
    json["calculationRuleId"] = JsonText::toStd(calculationRuleId);
    json["calculationRuleVersion"] = calculationRuleVersion;
    json["normalShiftMinutes"] = normalShiftMinutes;
    json["overtimeShiftMinutes"] = overtimeShiftMinutes;
    return json;
}
