/*
 * Converts the entry type to and from its service code, falling back to a project payment for
 * anything unknown.
 */
#include "features/cost_entries/cost_entry_type.h"

QString costEntryTypeCode(CostEntryType type)
{
    return type == CostEntryType::adminPayment ? QStringLiteral("admin_payment")
                                               : QStringLiteral("project_payment");
}

CostEntryType costEntryTypeFromCode(const QString &code)
{
    return code == QLatin1String("admin_payment") ? CostEntryType::adminPayment
                                                  : CostEntryType::projectPayment;
}

CostEntryType costEntryTypeFromJson(const Json &value)
{
    // Null is settled first, so the text reader is never handed a null value.
    return value.is_null() ? CostEntryType::projectPayment : costEntryTypeFromCode(JsonText::textOf(value));
}
