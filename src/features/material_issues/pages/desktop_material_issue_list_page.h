#pragma once

#include "features/material_issues/desktop_material_issue_list_export.h"
#include "kit/list_page/desktop_list_page_of.h"

#include <functional>
#include <optional>

class DesktopApprovalDetailController;
class DesktopMaterialIssueListController;

// What the shell hands the material issue list page; it pushes a new set on each of its updates.
// `create` opens a new outbound application, `createInbound` a new inbound one.
struct DesktopMaterialIssueListPageInputs
    : DesktopListPageInputs<DesktopMaterialIssueListController, DesktopMaterialIssueListRow>
{
    // Shell-owned, outlives the page.
    DesktopApprovalDetailController *approvalDetail = nullptr;
    std::function<void()> createInbound;
    // The user may see a task list: the approval status column, filter, setting and sort exist.
    bool approvalsVisible = true;
    // The av domain's in-approval code ("pending") in the status filter instead of "approving".
    bool av = false;
    // The av shell's export over its adapter; without one the page exports the factory routes.
    std::optional<DesktopMaterialIssueListExport> exporter;
};

using DesktopMaterialIssueListPageBase =
    DesktopListPageOf<DesktopMaterialIssueListPageInputs, DesktopMaterialIssueListController>;

// The material issue applications (出入库申请) on the shared list page: the application-time scope, the
// project, direction and approval filters, the seven columns, "新增出库", "新增入库", "修改" and the batch
// delete of editable drafts, the detail dialog "出入库申请详情" with its lines, total and approval, the
// export "出入库申请" and the page state kept in the destination's context.
class DesktopMaterialIssueListPage final : public DesktopMaterialIssueListPageBase
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopMaterialIssueListPage)

public:
    explicit DesktopMaterialIssueListPage(DesktopMaterialIssueListPageInputs inputs,
                                          QWidget *parent = nullptr);
    ~DesktopMaterialIssueListPage() override;
};
