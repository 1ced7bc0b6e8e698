/*
 * Turns service JSON into warning rules and package options, and edited drafts back into JSON.
 * There are two rule readers with one result type: a lenient one that fills gaps with defaults,
 * and a strict one that refuses them, so drafts work alike for both. A draft keeps the loaded rule
 * untouched beside an edited enabled flag and threshold text, which makes finding edits a
 * comparison. The threshold stays text until it is written, and validationError() must have passed
 * before toJson() is called.
 */
#include "features/warning_rules/desktop_warning_rule_records.h"

#include "core/api_response.h"
#include "core/decimal.h"
#include "core/errors.h"
#include "core/json_fields.h"
#include "core/text_values.h"

namespace {

const QString warningRuleFormatMessage = QStringLiteral("预警规则响应格式异常");
const QString avWarningRuleFormatMessage = QStringLiteral("AV 预警规则响应格式异常");
const QString avWarningRuleFieldMessage = QStringLiteral("AV 预警规则字段缺失或格式异常：");

// A JSON number, or a text read as one, as a whole number within the integer range; none for anything
// else (a fraction, an infinity, a text that is no number). The value is judged exactly before any
// conversion, so a huge integral value is refused rather than cast.
std::optional<qint64> wholeNumberOf(const Json &value, bool textsAllowed)
{
    // With texts allowed "7" reads as 7, without them it gives none; the lenient reader allows
    // them and the strict one does not.
    std::optional<Decimal> number;
    if (value.is_number()) {
        number = Decimal::fromJson(value);
    } else if (textsAllowed) {
        number = Decimal::parse(JsonText::textOf(value));
    }
    return number ? number->toQint64() : std::nullopt;
}

QString textOrEmptyOf(const Json &map, const char *key)
{
    return JsonText::textOrEmpty(JsonFields::member(map, key));
}

void readRemark(const Json &map, DesktopWarningRule &rule)
{
    // Tells a missing remark from a null one, so that toJson() can leave the key out, write null
    // or write the text, just as it was received.
    rule.hasRemark = map.is_object() && map.contains("remark");
    const Json &remark = JsonFields::member(map, "remark");
    if (!remark.is_null()) {
        rule.remark = JsonText::textOf(remark);
    }
}

bool isNullOrText(const Json &value)
{
    return value.is_null() || value.is_string();
}

} // namespace

DesktopWarningRule DesktopWarningRule::fromJson(const Json &map)
{
    DesktopWarningRule rule;
    rule.warningType = textOrEmptyOf(map, "warningType");
    rule.offsetUnit = textOrEmptyOf(map, "offsetUnit");
    // The starting 0 lets a unit without threshold pass without looking at offsetValue. A null
    // value also becomes 0, so none is left only for a value that cannot be read as a whole
    // number.
    std::optional<qint64> threshold = qint64(0);
    if (rule.offsetUnit != noThreshold) {
        const Json &value = JsonFields::member(map, "offsetValue");
        threshold = value.is_null() ? std::optional<qint64>(0) : wholeNumberOf(value, true);
    }
    if (rule.warningType.isEmpty() || rule.offsetUnit.isEmpty() || !threshold) {
        throw FormatError(warningRuleFormatMessage);
    }
    rule.warningName = textOrEmptyOf(map, "warningName");
    rule.offsetUnitLabel = textOrEmptyOf(map, "offsetUnitLabel");
    rule.sourceType = textOrEmptyOf(map, "sourceType");
    const Json &enabled = JsonFields::member(map, "enabled");
    // Only a literal false disables the rule; null or the text "false" leaves it enabled.
    rule.enabled = !(enabled.is_boolean() && !enabled.get<bool>());
    rule.offsetValue = *threshold;
    const QString status = textOrEmptyOf(map, "status");
    rule.status = status.isEmpty() ? QStringLiteral("0") : status;
    readRemark(map, rule);
    return rule;
}

DesktopWarningRule AvWarningRule::fromJson(const Json &map)
{
    // The failure names the first bad key in this order. A text of blanks is refused, but an
    // accepted one is kept untrimmed.
    for (const char *key : {"warningType", "warningName", "offsetUnit", "offsetUnitLabel", "status"}) {
        const Json &value = JsonFields::member(map, key);
        if (!value.is_string() || JsonText::textOf(value).trimmed().isEmpty()) {
            throw FormatError(avWarningRuleFieldMessage + QString::fromLatin1(key));
        }
    }
    DesktopWarningRule rule;
    rule.warningType = textOrEmptyOf(map, "warningType");
    rule.warningName = textOrEmptyOf(map, "warningName");
    rule.offsetUnit = textOrEmptyOf(map, "offsetUnit");
    rule.offsetUnitLabel = textOrEmptyOf(map, "offsetUnitLabel");
    rule.status = textOrEmptyOf(map, "status");
    const Json &enabled = JsonFields::member(map, "enabled");
    // A closed set of units, where the lenient reader takes any text that is not empty.
    const bool knownUnit = rule.offsetUnit == QLatin1String("day") ||
                           rule.offsetUnit == QLatin1String("month") ||
                           rule.offsetUnit == DesktopWarningRule::noThreshold;
    if (!enabled.is_boolean() || !knownUnit || !isNullOrText(JsonFields::member(map, "sourceType")) ||
        !isNullOrText(JsonFields::member(map, "remark"))) {
        throw FormatError(avWarningRuleFormatMessage);
    }
    // Here a null threshold is a failure and not 0. For a unit without threshold offsetValue is
    // not looked at and the rule keeps its default.
    if (rule.hasThreshold()) {
        const std::optional<qint64> threshold = wholeNumberOf(JsonFields::member(map, "offsetValue"), false);
        if (!threshold) {
            throw FormatError(avWarningRuleFormatMessage);
        }
        rule.offsetValue = *threshold;
    }
    rule.enabled = enabled.get<bool>();
    rule.sourceType = textOrEmptyOf(map, "sourceType");
    readRemark(map, rule);
    return rule;
}

DesktopWarningPackage DesktopWarningPackage::fromJson(const Json &map)
{
    DesktopWarningPackage package;
    package.packageId = readStringId(JsonFields::member(map, "packageId"));
    // The id is required because packages are selected by it; an empty name is accepted.
    if (package.packageId.isEmpty()) {
        throw FormatError(QStringLiteral("套餐选项响应格式异常"));
    }
    package.packageName = textOrEmptyOf(map, "packageName");
    return package;
}

// The defaults are read from m_rule, as the parameter has been moved from by then, so m_rule has
// to be initialised first.
DesktopWarningRuleDraft::DesktopWarningRuleDraft(DesktopWarningRule rule, std::optional<bool> enabled,
                                                 std::optional<QString> threshold)
    : m_rule(std::move(rule))
    , m_enabled(enabled.value_or(m_rule.enabled))
    , m_threshold(threshold ? *threshold : QString::number(m_rule.offsetValue))
{}

bool DesktopWarningRuleDraft::dirty() const
{
    // Compares texts and not numbers: with 7 loaded, "007" counts as an edit, while typing "7"
    // again makes the draft clean.
    return m_enabled != m_rule.enabled || m_threshold != QString::number(m_rule.offsetValue);
}

namespace {

// The value of a threshold of ASCII digits from 0 to 999, judged on its digits so that no length
// overflows; none otherwise.
std::optional<int> thresholdValue(const QString &threshold)
{
    if (!isAsciiDigits(threshold)) {
        return std::nullopt;
    }
    // Skips leading zeros but keeps the last digit: "0007" leaves "7", "000" leaves "0", and
    // "1000" keeps four digits and is refused below.
    qsizetype first = 0;
    while (first < threshold.size() - 1 && threshold.at(first) == QLatin1Char('0')) {
        ++first;
    }
    // Three significant digits at most: never above 999.
    if (threshold.size() - first > 3) {
        return std::nullopt;
    }
    return threshold.mid(first).toInt();
}

} // namespace

std::optional<QString> DesktopWarningRuleDraft::validationError() const
{
    // A rule without threshold is valid whatever its text, since toJson() writes 0 for it.
    if (!m_rule.hasThreshold() || thresholdValue(m_threshold)) {
        return std::nullopt;
    }
    return thresholdMessage;
}

Json DesktopWarningRuleDraft::toJson() const
{
    qint64 offsetValue = 0;
    if (m_rule.hasThreshold()) {
        // An invalid text here means the caller skipped validationError(), hence a StateError and
        // not a failure of the service.
        const std::optional<int> value = thresholdValue(m_threshold);
        if (!value) {
            throw StateError(thresholdMessage);
        }
        offsetValue = *value;
    }
    Json body = Json::object();
    body["warningType"] = JsonText::toStd(m_rule.warningType);
    body["enabled"] = m_enabled;
    // Written as a number, so "007" goes out as 7.
    body["offsetValue"] = offsetValue;
    body["offsetUnit"] = JsonText::toStd(m_rule.offsetUnit);
    body["status"] = JsonText::toStd(m_rule.status);
    if (m_rule.hasRemark || m_rule.remark) {
        body["remark"] = m_rule.remark ? Json(JsonText::toStd(*m_rule.remark)) : Json(nullptr);
    }
    return body;
}

DesktopWarningRuleDraft DesktopWarningRuleDraft::copyWith(std::optional<bool> enabled,
                                                          std::optional<QString> threshold) const
{
    DesktopWarningRuleDraft copy = *this;
    if (enabled) {
        copy.m_enabled = *enabled;
    }
    // Taken over unchecked, so a draft can hold an invalid text until it is corrected or refused
    // on saving.
    if (threshold) {
        copy.m_threshold = *threshold;
    }
    return copy;
}

DesktopWarningRuleDraft DesktopWarningRuleDraft::saved() const
{
    // Passes through the written form so that the new baseline equals what was sent: an edit to
    // "007" becomes the rule value 7 and the text "7", which is clean. The three fields added
    // below are not part of toJson() and would otherwise come back empty.
    Json body = toJson();
    body["warningName"] = JsonText::toStd(m_rule.warningName);
    body["offsetUnitLabel"] = JsonText::toStd(m_rule.offsetUnitLabel);
    body["sourceType"] = JsonText::toStd(m_rule.sourceType);
    // The lenient reader serves for av rules too, as it accepts what the strict one lets through.
    return DesktopWarningRuleDraft(DesktopWarningRule::fromJson(body));
}
