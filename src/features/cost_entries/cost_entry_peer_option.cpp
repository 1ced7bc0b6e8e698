/*
 * Reads one peer company from a service map; the id is stored under "profileId", while the texts
 * use their field names as keys.
 */
#include "features/cost_entries/cost_entry_peer_option.h"

#include "core/api_response.h"
#include "core/json_fields.h"

CostEntryPeerOption CostEntryPeerOption::fromJson(const Json &map)
{
    const JsonFields fields(map);
    CostEntryPeerOption option;
    option.id = readStringId(fields.value("profileId"));
    option.customerShortName = fields.text("customerShortName");
    option.bankName = fields.text("bankName");
    option.bankAccount = fields.text("bankAccount");
    return option;
}
