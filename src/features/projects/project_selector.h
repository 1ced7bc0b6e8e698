#pragma once

#include "core/net/api_operations.h"
#include "core/net/http_types.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class AvProjectFormTransport;

// Where a form reads the projects it offers: the factory's selectable projects by default; an av form
// or a test gives its own.
class ProjectOptionSource
{
public:
    // Over the management realm's client, read at each call.
    ProjectOptionSource();
    explicit ProjectOptionSource(ApiOperations operations);
    virtual ~ProjectOptionSource();
    ProjectOptionSource(const ProjectOptionSource &) = delete;
    ProjectOptionSource &operator=(const ProjectOptionSource &) = delete;

    // readSelectorProjects on this source's operations.
    virtual QCoro::Task<QList<ProjectVo>> listProjectOptions(QString keyword = {}) const;

private:
    ApiOperations m_operations;
};

// The project selector's query, in either domain: page 1 of 50 selectable projects, the trimmed
// keyword as "projectName" when it is not blank.
QueryParameters projectSelectorQuery(const QString &keyword);
// The factory selector's projects for the keyword, in the service's order: null data is no project,
// object elements are projects and the others skipped; data of any other shape throws TypeError.
// "获取项目列表失败".
QCoro::Task<QList<ProjectVo>> readSelectorProjects(ApiOperations::Get get, QString keyword);
// The av selector's projects for the keyword, read on a form's transport.
QCoro::Task<QList<ProjectVo>> readAvSelectorProjects(std::shared_ptr<AvProjectFormTransport> transport,
                                                     QString keyword);
// The same on the transport of an av form's state, each project kept under its id in the state's
// `projects` once all are read, so that a save can check the project against what was offered.
template <typename State>
QCoro::Task<QList<ProjectVo>> loadAvSelectorProjects(std::shared_ptr<State> state, QString keyword)
{
    const QList<ProjectVo> projects = co_await readAvSelectorProjects(state->transport, std::move(keyword));
    for (const ProjectVo &project : projects) {
        state->projects.insert(project.projectId, project);
    }
    co_return projects;
}
