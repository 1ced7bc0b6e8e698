#pragma once

#include "shell/main/desktop_shell_feature.h"

class DesktopApprovalDetailController;
class DesktopShellState;

// The approval objects one shell shares between its pages: the approval detail that list pages show
// in their detail dialogs. Until the approval inbox exists it is the controller with nothing loaded.
class DesktopApprovalsShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalsShellFeature)

public:
    explicit DesktopApprovalsShellFeature(DesktopShellState &state);
    ~DesktopApprovalsShellFeature() override;

    static void registerModule();

    void dispose() override;

    DesktopApprovalDetailController *approvalDetail() const { return m_approvalDetail; }

private:
    DesktopApprovalDetailController *m_approvalDetail;
    bool m_disposed = false;
};
