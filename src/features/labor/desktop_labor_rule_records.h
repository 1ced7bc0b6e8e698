#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QtGlobal>

#include <optional>

// One daily period of the labour calculation rule: a normal or an overtime pay period between two
// "HH:mm" times (an end before the start runs past midnight; the service decides).
struct DesktopLaborRulePeriod
{
    static inline const QString normal = QStringLiteral("normal");
    static inline const QString overtime = QStringLiteral("overtime");

    QString periodType;
    QString startTime;
    QString endTime;

    // "periodType", "startTime", "endTime".
    Json toJson() const;

    friend bool operator==(const DesktopLaborRulePeriod &, const DesktopLaborRulePeriod &) = default;
};

// The values of the rule editor: the minutes of one normal and one overtime shift and the periods in
// display order.
struct DesktopLaborRuleDraft
{
    qint64 normalShiftMinutes = 480;
    qint64 overtimeShiftMinutes = 360;
    QList<DesktopLaborRulePeriod> periods;

    // "normalShiftMinutes", "overtimeShiftMinutes" as JSON integers, then "periods" in order.
    Json toJson() const;
    // The compact JSON text of toJson: two drafts edit the same values when their fingerprints agree.
    QString fingerprint() const;
    // The first failure text, none when the draft may be published.
    std::optional<QString> validate() const;

    // A minute input's value: the text read as a whole number (blanks around it allowed), 0 when it
    // is none or does not fit a 64-bit integer.
    static qint64 minutesOf(const QString &text);

    friend bool operator==(const DesktopLaborRuleDraft &, const DesktopLaborRuleDraft &) = default;
};

// The tenant's current labour calculation rule as the service reports it.
struct DesktopLaborRule
{
    qint64 ruleVersion = 0;
    // The tenant has published a rule of its own.
    bool configured = false;
    // The service calculates on the old fixed basis.
    bool compatibilityMode = false;
    // Empty when the service sent none.
    QString statusMessage;
    DesktopLaborRuleDraft draft;

    // The "data" object of the current rule. Throws FormatError "用工核算规则响应格式异常" unless
    // "ruleVersion" and both minute values are JSON integers within 64 bits, "configured" and
    // "compatibilityMode" booleans and "periods" a list; FormatError "计薪时段响应格式异常" for a
    // period that is no object, TypeError for one whose three values are not all texts.
    static DesktopLaborRule fromJson(const Json &data);

    friend bool operator==(const DesktopLaborRule &, const DesktopLaborRule &) = default;
};
