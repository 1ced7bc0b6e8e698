#include "features/desktop_features.h"

#include "features/projects/shell/desktop_projects_shell_feature.h"

void registerDesktopFeatures()
{
    DesktopProjectsShellFeature::registerModule();
}
