#pragma once

#include "core/net/http_types.h"
#include "features/projects/project_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>

class AvProjectFormTransport;

// The project selector's query, in either domain: page 1 of 50 selectable projects, the trimmed
// keyword as "projectName" when it is not blank.
QueryParameters projectSelectorQuery(const QString &keyword);
// The av selector's projects for the keyword, read on a form's transport.
QCoro::Task<QList<ProjectVo>> readAvSelectorProjects(std::shared_ptr<AvProjectFormTransport> transport,
                                                     QString keyword);
