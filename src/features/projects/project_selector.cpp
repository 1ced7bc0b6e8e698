#include "features/projects/project_selector.h"

#include "features/project_management/av_project_form_transport.h"

QueryParameters projectSelectorQuery(const QString &keyword)
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("selectable"), QStringLiteral("true")}};
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    return query;
}

QCoro::Task<QList<ProjectVo>> readAvSelectorProjects(std::shared_ptr<AvProjectFormTransport> transport,
                                                     QString keyword)
{
    const QList<Json> rows = co_await transport->rows(QStringLiteral("/av/selector/project/options"),
                                                      projectSelectorQuery(keyword));
    QList<ProjectVo> projects;
    for (const Json &row : rows) {
        projects.append(ProjectVo::fromJson(row));
    }
    co_return projects;
}
