#pragma once

#include "core/json.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

// The tenant's labour calculation rule a report was worked out with: its identity and the two shift
// lengths. A report carries it as a snapshot, its four keys among the report's own.
struct LaborCalculationRule
{
    static inline const QString missingMessage = QStringLiteral("计算规则快照缺失，请核实原单规则后重试");
    static inline const QString incompleteMessage =
        QStringLiteral("计算规则快照不完整，请核实原单规则后重试");

    // A positive decimal integer without a leading zero.
    QString calculationRuleId;
    qint64 calculationRuleVersion = 0;
    // 1 to 1440 each.
    int normalShiftMinutes = 0;
    int overtimeShiftMinutes = 0;

    // A report's snapshot ("calculationRuleId", "calculationRuleVersion"), or with `current` the rule
    // as the rule service reports it ("ruleId", "ruleVersion"); the minutes under "normalShiftMinutes"
    // and "overtimeShiftMinutes" in both. The version and minutes are whole numbers, as JSON integers
    // or as texts of digits with an optional sign and blanks around them. Throws StateError
    // missingMessage for an id that is missing or malformed, incompleteMessage for a version or minutes
    // that are missing, not whole or out of range.
    static LaborCalculationRule fromJson(const Json &map, bool current = false);
    // The snapshot keys in order: the id as text, the three numbers.
    Json toJson() const;

    friend bool operator==(const LaborCalculationRule &, const LaborCalculationRule &) = default;
};
