/*
 * Passes each list operation on to the API object it holds, adding no checks or error handling of
 * its own.
 */
#include "features/material_issues/desktop_material_issue_list_repository.h"

// An empty optional means a default-constructed API; a given one is moved in.
DesktopMaterialIssueListRepository::DesktopMaterialIssueListRepository(
    std::optional<DesktopMaterialIssueListApi> api)
    : m_api(api ? std::move(*api) : DesktopMaterialIssueListApi())
{}

DesktopMaterialIssueListRepository::~DesktopMaterialIssueListRepository() = default;

QCoro::Task<DesktopMaterialIssueListResult>
DesktopMaterialIssueListRepository::loadPage(DesktopMaterialIssueListQuery query) const
{
    // Hands back the API's own task without awaiting it, so a failure reaches whoever awaits the
    // result.
    return m_api.list(std::move(query));
}

QCoro::Task<MaterialIssueDetailVo> DesktopMaterialIssueListRepository::loadDetail(QString issueId) const
{
    return m_api.detail(std::move(issueId));
}

QCoro::Task<void> DesktopMaterialIssueListRepository::remove(QString issueId) const
{
    return m_api.remove(std::move(issueId));
}

QCoro::Task<void> DesktopMaterialIssueListRepository::removeMany(QStringList issueIds) const
{
    return m_api.removeMany(std::move(issueIds));
}
