#pragma once

#include "features/projects/desktop_project_list_repository.h"

#include <memory>

class AvProjectManagementRepositories;

// The project list of the av domain over the area's adapter: the shared API over the adapter's
// routes with the project delete, and the two status dictionaries read through the adapter (labels
// kept as sent). Built on first use, the same for that adapter afterwards.
std::shared_ptr<DesktopProjectListRepository>
avProjectListRepository(AvProjectManagementRepositories &adapter);
