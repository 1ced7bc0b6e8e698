/*
 * Fills the project fields once in read and wraps the result in the entry or exit type, so both
 * kinds are read by the same rules.
 */
#include "features/dashboards/calendar_project_vo.h"

#include "core/json_fields.h"

CalendarProjectVo CalendarProjectVo::read(const Json &map)
{
    const JsonFields fields(map);
    CalendarProjectVo project;
    project.projectId = fields.text("projectId");
    project.projectNo = fields.text("projectNo");
    project.projectName = fields.text("projectName");
    project.clientName = fields.nonEmptyText("clientName");
    project.clientPrincipal = fields.nonEmptyText("clientPrincipal");
    project.projectManagerName = fields.nonEmptyText("projectManagerName");
    project.entryDate = fields.nonEmptyText("entryDate");
    project.exitDate = fields.nonEmptyText("exitDate");
    project.projectStatus = fields.nonEmptyText("projectStatus");
    return project;
}

EntryProjectVo EntryProjectVo::fromJson(const Json &map)
{
    // Aggregate initialisation places the shared part as the base; giving EntryProjectVo a
    // constructor of its own would end that, and ExitProjectVo relies on the same.
    return EntryProjectVo{read(map)};
}

ExitProjectVo ExitProjectVo::fromJson(const Json &map)
{
    return ExitProjectVo{read(map)};
}
