#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One cost entry type as the service returns it: the base data that classifies cost entries of a
// project ("project_payment") or of the company ("admin_payment").
struct DesktopCostEntryType
{
    // Trimmed, never empty.
    QString typeId;
    // As the service holds it, not trimmed.
    QString typeName;
    // "project_payment" or "admin_payment" in valid data; any other text is kept as it came.
    QString entryType;
    // "enabled" or "disabled" in valid data.
    QString status;
    QString remark;
    // A whole number or a fraction; none when the service has none.
    std::optional<Decimal> sortOrder;

    // Throws FormatError "成本录入类型缺少记录身份" for a blank id and "成本录入类型排序值异常" for a
    // sort order that is not a number.
    static DesktopCostEntryType fromJson(const Json &json);
};

// One page of types and the count of all matching ones.
struct DesktopCostEntryTypeListResult
{
    QList<DesktopCostEntryType> rows;
    qint64 total = 0;
};

// "项目付款", "综合付款", "未设置" for the empty code and "未识别类型" for any other.
QString costEntryTypeLabel(const QString &code);
// "启用", "停用", and "未知状态" for any other code, the empty one included.
QString costEntryTypeStatusLabel(const QString &code);
// The sort order's number in its shortest form ("3", "1.5"); empty when there is none.
QString costEntryTypeSortOrderText(const std::optional<Decimal> &sortOrder);
