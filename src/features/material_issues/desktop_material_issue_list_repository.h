#pragma once

#include "features/material_issues/desktop_material_issue_list_api.h"

#include <optional>

// The material issue list's operations over the API of the active domain: the factory routes by
// default, the av adapter's operations when the shell hands over the av one.
class DesktopMaterialIssueListRepository
{
public:
    // Without an API, the factory routes on the management client.
    explicit DesktopMaterialIssueListRepository(
        std::optional<DesktopMaterialIssueListApi> api = std::nullopt);
    virtual ~DesktopMaterialIssueListRepository();
    DesktopMaterialIssueListRepository(const DesktopMaterialIssueListRepository &) = delete;
    DesktopMaterialIssueListRepository &operator=(const DesktopMaterialIssueListRepository &) = delete;

    const DesktopMaterialIssueListApi &api() const { return m_api; }

    QCoro::Task<DesktopMaterialIssueListResult> loadPage(DesktopMaterialIssueListQuery query) const;
    QCoro::Task<MaterialIssueDetailVo> loadDetail(QString issueId) const;
    QCoro::Task<void> remove(QString issueId) const;
    QCoro::Task<void> removeMany(QStringList issueIds) const;

private:
    DesktopMaterialIssueListApi m_api;
};
