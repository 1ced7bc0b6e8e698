/*
 * Reads one project from a service map and builds the line a project list shows for it.
 */
#include "features/cost_entries/cost_entry_project_option.h"

#include "core/api_response.h"
#include "core/json_fields.h"

CostEntryProjectOption CostEntryProjectOption::fromJson(const Json &map)
{
    const JsonFields fields(map);
    CostEntryProjectOption option;
    option.id = readStringId(fields.value("projectId"));
    option.projectName = fields.text("projectName");
    option.projectNo = fields.text("projectNo");
    option.clientName = fields.text("clientName");
    option.clientPrincipal = fields.text("clientPrincipal");
    option.projectManagerName = fields.text("projectManagerName");
    return option;
}

QString CostEntryProjectOption::menuLabel() const
{
    // Trimming serves only the blank test, and the client is appended as sent: "A" with client "B"
    // gives "A · B", with client "  " just "A".
    return clientName.trimmed().isEmpty() ? projectName : projectName + QStringLiteral(" · ") + clientName;
}
