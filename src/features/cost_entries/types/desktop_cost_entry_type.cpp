/*
 * Turns a service row into a cost entry type and its codes into the texts shown to the user.
 * fromJson is strict about the id and the sort order alone; the other fields are stored without a
 * check. An unknown code therefore gets as far as the label functions, which have a fallback text
 * for it.
 */
#include "features/cost_entries/types/desktop_cost_entry_type.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json_fields.h"

DesktopCostEntryType DesktopCostEntryType::fromJson(const Json &json)
{
    const JsonFields fields(json);
    DesktopCostEntryType type;
    type.typeId = readStringId(fields.value("typeId")).trimmed();
    if (type.typeId.isEmpty()) {
        throw FormatError(QStringLiteral("成本录入类型缺少记录身份"));
    }
    type.typeName = fields.text("typeName");
    type.entryType = fields.text("entryType");
    type.status = fields.text("status");
    type.remark = fields.text("remark");
    // Null is allowed and leaves sortOrder without a value. A value that is present but gives no
    // Decimal, such as "abc", rejects the whole row.
    const Json &sortOrder = fields.value("sortOrder");
    if (!sortOrder.is_null()) {
        type.sortOrder = Decimal::fromJson(sortOrder);
        if (!type.sortOrder) {
            throw FormatError(QStringLiteral("成本录入类型排序值异常"));
        }
    }
    return type;
}

QString costEntryTypeLabel(const QString &code)
{
    if (code == QLatin1String("project_payment")) {
        return QStringLiteral("项目付款");
    }
    if (code == QLatin1String("admin_payment")) {
        return QStringLiteral("综合付款");
    }
    return code.isEmpty() ? QStringLiteral("未设置") : QStringLiteral("未识别类型");
}

QString costEntryTypeStatusLabel(const QString &code)
{
    if (code == QLatin1String("enabled")) {
        return QStringLiteral("启用");
    }
    if (code == QLatin1String("disabled")) {
        return QStringLiteral("停用");
    }
    return QStringLiteral("未知状态");
}

QString costEntryTypeSortOrderText(const std::optional<Decimal> &sortOrder)
{
    return sortOrder ? sortOrder->stripTrailingZeros().toString() : QString();
}
