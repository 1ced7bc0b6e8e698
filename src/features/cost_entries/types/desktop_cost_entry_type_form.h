#pragma once

#include "core/decimal.h"
#include "core/json.h"
#include "features/cost_entries/types/desktop_cost_entry_type.h"

#include <QtCore/QString>

#include <optional>

// The values of the cost entry type form dialog; an empty typeId is a new type.
struct DesktopCostEntryTypeForm
{
    QString typeId;
    QString typeName;
    QString entryType;
    QString status;
    QString remark;
    std::optional<Decimal> sortOrder;

    static DesktopCostEntryTypeForm fromRecord(const DesktopCostEntryType &record);
    // A new type: "project_payment", "enabled", sort order 0, no name and no remark.
    static DesktopCostEntryTypeForm blank();

    // The request body ("typeId" only when set; the name and remark as entered; a null sort order
    // when there is none). Throws ArgumentError with the first broken rule: "类型名称不能为空",
    // "请选择录入类型", "请选择状态", "排序不能小于零".
    Json toJson() const;
};
