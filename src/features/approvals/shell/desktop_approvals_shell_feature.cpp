#include "features/approvals/shell/desktop_approvals_shell_feature.h"

#include "features/approvals/desktop_approval_detail_controller.h"
#include "shell/main/desktop_shell_state.h"

DesktopApprovalsShellFeature::DesktopApprovalsShellFeature(DesktopShellState &state)
    : m_approvalDetail(new DesktopApprovalDetailController(this))
{
    connect(m_approvalDetail, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopApprovalsShellFeature::~DesktopApprovalsShellFeature()
{
    dispose();
}

void DesktopApprovalsShellFeature::registerModule()
{
    // Made before the features whose pages show it, and released first, as the inbox is.
    DesktopShellFeatureModules::registerFeature<DesktopApprovalsShellFeature>(QStringLiteral("approvals"), 10,
                                                                              10);
}

void DesktopApprovalsShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_approvalDetail, nullptr, nullptr, nullptr);
    m_approvalDetail->dispose();
}
