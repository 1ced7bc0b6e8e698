#pragma once

#include "core/base_data/desktop_base_data_repository.h"
#include "features/workflow_admin/desktop_workflow_spel_api.h"

// The expression library's data access: forwards one to one to the API it holds, by default over the
// management realm's client.
class DesktopWorkflowSpelRepository final
    : public DesktopBaseDataRepository<DesktopWorkflowSpelApi, DesktopWorkflowSpel, DesktopWorkflowSpelQuery,
                                       DesktopWorkflowSpelForm>
{
public:
    using DesktopBaseDataRepository::DesktopBaseDataRepository;
};
