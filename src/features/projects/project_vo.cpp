/*
 * Builds a selector's project from one JSON row.
 */
#include "features/projects/project_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

ProjectVo ProjectVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    ProjectVo project;
    // The id is read from the raw value, so 42 and "42" give the same text; loadAvSelectorProjects
    // uses that text as its key.
    project.projectId = readStringId(fields.value("projectId"));
    project.projectName = fields.text("projectName");
    project.projectNo = fields.text("projectNo");
    project.clientName = fields.text("clientName");
    project.clientPrincipal = fields.text("clientPrincipal");
    project.projectManagerId = readStringId(fields.value("projectManagerId"));
    project.projectManagerName = fields.text("projectManagerName");
    return project;
}
