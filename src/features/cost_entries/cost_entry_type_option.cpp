/*
 * Reads one cost type from a service map and recognises the reserve-fund loan by its name.
 */
#include "features/cost_entries/cost_entry_type_option.h"

#include "core/api_response.h"
#include "core/json_fields.h"

bool CostEntryTypeOption::isReserveLoan() const
{
    // Only outer spaces are forgiven; a longer name containing these words does not match.
    return typeName.trimmed() == QStringLiteral("备用金借款");
}

CostEntryTypeOption CostEntryTypeOption::fromJson(const Json &map)
{
    const JsonFields fields(map);
    CostEntryTypeOption option;
    option.id = readStringId(fields.value("typeId"));
    option.typeName = fields.text("typeName");
    option.entryType = fields.text("entryType");
    return option;
}
