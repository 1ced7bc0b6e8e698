/*
 * Lays out the approval view opened from a notice: a fixed header above a detail panel. The
 * facade, the completion action and the file services are passed straight on to the detail panel,
 * which does the work.
 */
#include "features/approvals/pages/notice_approval_workspace.h"

#include "kit/layout/desktop_panel.h"
#include "kit/list/desktop_workspace_header.h"

#include <QtWidgets/QVBoxLayout>

NoticeApprovalWorkspace::NoticeApprovalWorkspace(DesktopApprovalDetailController *facade,
                                                 DesktopApprovalAsyncAction onComplete,
                                                 DesktopApprovalCommentComposerServices files,
                                                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("notice-approval-workspace"));
    auto *header = new DesktopWorkspaceHeader(QStringLiteral("审批详情"),
                                              QStringLiteral("查看通知关联的业务与审批进度"), {});
    header->setObjectName(QStringLiteral("notice-approval-workspace-header"));

    DesktopApprovalDetailPanelInputs inputs;
    // Only these three inputs are set; the others keep their defaults.
    inputs.facade = facade;
    inputs.onComplete = std::move(onComplete);
    inputs.files = std::move(files);
    m_panel = new DesktopApprovalDetailPanel(std::move(inputs));
    auto *panel = new DesktopPanel(m_panel, 8);
    panel->setObjectName(QStringLiteral("notice-approval-workspace-panel"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);
    column->addWidget(header);
    // The stretch of 1 gives the panel the height the header leaves over.
    column->addWidget(panel, 1);
}
