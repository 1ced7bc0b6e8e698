#pragma once

#include "features/av/av_route_adapter.h"
#include "features/material_issues/desktop_material_issue_list_export.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

#include <functional>
#include <memory>
#include <optional>

// The av adapter of the material issue list, one per av workspace: the list's repository (reads mapped
// to the av routes) and the export over the same reads under the export right. Every request is bound
// to the scope it was built in and checked, before and after, against that scope ("登录状态已变化，
// 请重新进入出入库申请") and the enter right with the call's own ("当前无此操作权限"). A delete reads
// every application again, one after the other, and sends one DELETE only when each is still an
// editable draft ("单据状态已变化，请刷新后重试" otherwise, and nothing is deleted).
class AvMaterialIssueRepositories final : public AvRouteAdapter
{
public:
    using Check = std::function<bool()>;

    // Throws ArgumentError "出入库申请 AV 适配需要 AV 管理会话" unless the scope is of the av domain
    // and the client (the management realm's by default) serves that realm.
    AvMaterialIssueRepositories(Check canDelete, Check canExport, Check canEnter, ManagementDomainScope scope,
                                SessionRegistry &registry, ApiClient *client = nullptr);
    ~AvMaterialIssueRepositories() override;

    // Made on first use, the same afterwards.
    std::shared_ptr<DesktopMaterialIssueListRepository> issues();
    // Made on first use, the same afterwards: its reads need the export right besides the enter right.
    const DesktopMaterialIssueListExport &exporter();

    // The operations the list API is given: reads under the enter right and, with a right named, that
    // right too; the delete re-reading each application first.
    ApiOperations listOperations(QString right = {}) const;

private:
    std::shared_ptr<DesktopMaterialIssueListRepository> m_issues;
    std::optional<DesktopMaterialIssueListExport> m_exporter;
};
