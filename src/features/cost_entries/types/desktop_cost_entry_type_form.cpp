/*
 * Carries a cost entry type between the stored record, the editable form and the request body. A
 * form starts from a record or from the blank defaults, and toJson checks it before building
 * anything, so a refused form yields no partial body.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_form.h"

#include "core/errors.h"

DesktopCostEntryTypeForm DesktopCostEntryTypeForm::fromRecord(const DesktopCostEntryType &record)
{
    // Filled by position, so the order must follow the struct's fields; swapping two of the
    // neighbouring strings would still compile.
    return {record.typeId, record.typeName, record.entryType, record.status, record.remark, record.sortOrder};
}

DesktopCostEntryTypeForm DesktopCostEntryTypeForm::blank()
{
    return {QString(), QString(), QStringLiteral("project_payment"), QStringLiteral("enabled"),
            QString(), Decimal(0)};
}

Json DesktopCostEntryTypeForm::toJson() const
{
    if (typeName.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("typeName"), QStringLiteral("类型名称不能为空"));
    }
    if (entryType != QLatin1String("project_payment") && entryType != QLatin1String("admin_payment")) {
        throw ArgumentError(QStringLiteral("entryType"), QStringLiteral("请选择录入类型"), entryType);
    }
    if (status != QLatin1String("enabled") && status != QLatin1String("disabled")) {
        throw ArgumentError(QStringLiteral("status"), QStringLiteral("请选择状态"), status);
    }
    // No sort order passes, and so does 0.
    if (sortOrder && sortOrder->isNegative()) {
        throw ArgumentError(QStringLiteral("sortOrder"), QStringLiteral("排序不能小于零"),
                            sortOrder->toString());
    }
    Json body = Json::object();
    if (!typeId.isEmpty()) {
        body["typeId"] = JsonText::toStd(typeId);
    }
    body["typeName"] = JsonText::toStd(typeName);
    body["entryType"] = JsonText::toStd(entryType);
    // Three cases: none is sent as null, a value toQint64 can give as a JSON integer, and the
    // rest, such as 2.5, as a double.
    if (!sortOrder) {
        body["sortOrder"] = nullptr;
    } else if (const std::optional<qint64> whole = sortOrder->toQint64()) {
        body["sortOrder"] = *whole;
    } else {
        body["sortOrder"] = sortOrder->toDouble();
    }
    body["status"] = JsonText::toStd(status);
    body["remark"] = JsonText::toStd(remark);
    return body;
}
