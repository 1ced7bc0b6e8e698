#include "features/desktop_features.h"

#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/projects/shell/desktop_projects_shell_feature.h"

void registerDesktopFeatures()
{
    DesktopApprovalsShellFeature::registerModule();
    DesktopProjectsShellFeature::registerModule();
}
