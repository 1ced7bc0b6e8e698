#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// One person's line of a labour report as it travels: texts, the counts and prices as two-place texts,
// and the overtime shifts and overtime price as JSON numbers. The line's hours and amount are the
// service's to work out again, so they are not sent.
struct LaborReportItemBo
{
    // The service's id of a stored line; none for a new one.
    std::optional<QString> itemId;
    // Empty for a person typed in by hand.
    QString userId;
    QString userName;
    // Codes of "erp_price_work_type", "erp_employment_type" and "erp_skill_level".
    QString workType;
    QString employmentType;
    QString skillLevel;
    QString normalShiftCount;
    QString normalUnitPrice;
    QString overtimeHours;
    // JSON numbers, kept as read.
    Json overtimeShiftCount = 0;
    Json overtimeUnitPrice = 0;
    QString remark;

    // Texts are the values' text forms, empty when missing or null ("itemId" none then); the two
    // numbers stay as they are when they are numbers, else their trimmed text read as a number, and 0
    // when that fails.
    static LaborReportItemBo fromJson(const Json &map);
    // "itemId" first and only when not empty, then every other key in a fixed order.
    Json toJson() const;

    friend bool operator==(const LaborReportItemBo &, const LaborReportItemBo &) = default;
};
