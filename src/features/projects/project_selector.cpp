/*
 * Reads the projects that other forms offer for choice. Both domains share projectSelectorQuery
 * and differ in path and means: the factory read goes through a Get operation and the envelope
 * reader, the av read through a form's transport. ProjectOptionSource wraps the factory read
 * behind a virtual method so that a form can be given another source.
 */
#include "features/projects/project_selector.h"

#include "core/net/envelope_rows.h"
#include "features/project_management/av_project_form_transport.h"

QueryParameters projectSelectorQuery(const QString &keyword)
{
    // The page is fixed, so a project beyond the first 50 matches is reached only by a narrower
    // keyword.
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
    // The coroutine holds its own shared pointer, which keeps the transport alive until the rows
    // arrive.
    const QList<Json> rows = co_await transport->rows(QStringLiteral("/av/selector/project/options"),
                                                      projectSelectorQuery(keyword));
    QList<ProjectVo> projects;
    for (const Json &row : rows) {
        projects.append(ProjectVo::fromJson(row));
    }
    co_return projects;
}

QCoro::Task<QList<ProjectVo>> readSelectorProjects(ApiOperations::Get get, QString keyword)
{
    return readEnvelopeRows<ProjectVo>(std::move(get), QStringLiteral("/erp/selector/project/options"),
                                       projectSelectorQuery(keyword), QStringLiteral("获取项目列表失败"),
                                       QStringLiteral("项目选项响应格式异常"));
}

ProjectOptionSource::ProjectOptionSource()
    : m_operations(ApiOperations::management())
{}

ProjectOptionSource::ProjectOptionSource(ApiOperations operations)
    : m_operations(std::move(operations))
{}

ProjectOptionSource::~ProjectOptionSource() = default;

QCoro::Task<QList<ProjectVo>> ProjectOptionSource::listProjectOptions(QString keyword) const
{
    // The operation is passed by value, so the running read does not refer back to this source.
    return readSelectorProjects(m_operations.get, std::move(keyword));
}
