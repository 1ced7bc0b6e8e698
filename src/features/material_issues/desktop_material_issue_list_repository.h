#pragma once

#include "features/material_issues/desktop_material_issue_list_api.h"

// The material issue list's operations over the API of the active domain: the factory routes by
// default, the av adapter's operations when the shell hands over the av one.
class DesktopMaterialIssueListRepository final : public PagedListRepository<DesktopMaterialIssueListApi>
{
public:
    using PagedListRepository::PagedListRepository;
};

extern template class PagedListRepository<DesktopMaterialIssueListApi>;
