/*
 * Builds a project option from one selector row. Both ids go through readStringId, so they are
 * held as text whatever their JSON form, and the three dates are read as optional so that a
 * missing date stays distinct from a text.
 */
#include "features/labor/labor_project_option_vo.h"

#include "core/api_response.h"
#include "core/json_fields.h"

LaborProjectOptionVo LaborProjectOptionVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    LaborProjectOptionVo project;
    project.projectId = readStringId(fields.value("projectId"));
    project.projectNo = fields.text("projectNo");
    project.projectName = fields.text("projectName");
    project.clientName = fields.text("clientName");
    project.clientPrincipal = fields.text("clientPrincipal");
    project.projectManagerId = readStringId(fields.value("projectManagerId"));
    project.projectManagerName = fields.text("projectManagerName");
    project.establishDate = fields.optionalText("establishDate");
    project.entryDate = fields.optionalText("entryDate");
    project.exitDate = fields.optionalText("exitDate");
    return project;
}
