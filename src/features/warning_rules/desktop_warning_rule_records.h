#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One warning type's rule as the service holds it for the tenant or a package template: whether the
// warning is raised and its reminder threshold, counted in the rule's unit ("day", "month", or "none"
// for a rule without threshold), and where its values come from.
struct DesktopWarningRule
{
    static inline const QString noThreshold = QStringLiteral("none");

    QString warningType;
    QString warningName;
    QString offsetUnit;
    QString offsetUnitLabel;
    // "default", "system_template", "package_template", "tenant_config"; empty when not sent.
    QString sourceType;
    // Passed back unchanged; "0" when not sent.
    QString status = QStringLiteral("0");
    bool enabled = true;
    qint64 offsetValue = 0;
    // Passed back unchanged; `hasRemark` tells whether the service's object had the key at all.
    std::optional<QString> remark;
    bool hasRemark = false;

    bool hasThreshold() const { return offsetUnit != noThreshold; }

    // The lenient factory reader: FormatError "预警规则响应格式异常" for a rule without type or unit, or
    // whose threshold is no whole number within the integer range.
    static DesktopWarningRule fromJson(const Json &map);

    friend bool operator==(const DesktopWarningRule &, const DesktopWarningRule &) = default;
};

// The strict reader of the av domain's rules; the record itself is a DesktopWarningRule.
struct AvWarningRule
{
    // FormatError "AV 预警规则字段缺失或格式异常：" + the key for a blank or missing text field, else
    // "AV 预警规则响应格式异常" for any other fault, checked in that order.
    static DesktopWarningRule fromJson(const Json &map);
};

// A service package whose template rules may be edited; "0" is the system default template.
struct DesktopWarningPackage
{
    static inline const QString systemDefaultId = QStringLiteral("0");

    QString packageId;
    QString packageName;

    // FormatError "套餐选项响应格式异常" for an option without id.
    static DesktopWarningPackage fromJson(const Json &map);

    friend bool operator==(const DesktopWarningPackage &, const DesktopWarningPackage &) = default;
};

// A rule being edited: the rule as loaded, and whether it is enabled and its threshold as typed.
class DesktopWarningRuleDraft final
{
public:
    static inline const QString thresholdMessage = QStringLiteral("提醒阈值须为 0–999 的整数");
    static constexpr int maxThreshold = 999;

    DesktopWarningRuleDraft() = default;
    // A missing `enabled` takes the rule's, a missing `threshold` the decimal text of its value.
    explicit DesktopWarningRuleDraft(DesktopWarningRule rule, std::optional<bool> enabled = std::nullopt,
                                     std::optional<QString> threshold = std::nullopt);

    const DesktopWarningRule &rule() const { return m_rule; }
    bool enabled() const { return m_enabled; }
    const QString &threshold() const { return m_threshold; }

    // Enabled or threshold (as text: "07" against 7 is a change) differ from the rule's.
    bool dirty() const;
    // None for a rule without threshold; else the message unless the threshold is ASCII digits whose
    // value lies from 0 to 999. A disabled rule is checked all the same.
    std::optional<QString> validationError() const;
    // The rule as it is written back: "warningType", "enabled", "offsetValue", "offsetUnit", "status",
    // and "remark" when the loaded rule had the key or holds one. Throws StateError for a threshold
    // that does not validate, which is never sent.
    Json toJson() const;
    DesktopWarningRuleDraft copyWith(std::optional<bool> enabled, std::optional<QString> threshold) const;
    // A clean draft whose baseline is what was saved; the source stays as loaded.
    DesktopWarningRuleDraft saved() const;

    friend bool operator==(const DesktopWarningRuleDraft &, const DesktopWarningRuleDraft &) = default;

private:
    DesktopWarningRule m_rule;
    bool m_enabled = true;
    QString m_threshold = QStringLiteral("0");
};
