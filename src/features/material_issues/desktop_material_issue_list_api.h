#pragma once

#include "core/list/paged_list.h"
#include "features/material_issues/desktop_material_issue_list_query.h"
#include "features/material_issues/desktop_material_issue_list_record.h"

// The material issue list's reads and deletes over "/erp/production/material-issue": the factory
// routes through the management client, or the operations the av adapter hands in. ArgumentError
// "issueId" on a blank detail id, "出入库申请详情与当前记录不一致" for another application's detail,
// "出入库申请身份无效" for ids a delete refuses.
class DesktopMaterialIssueListApi final : public PagedListApi<DesktopMaterialIssueListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopMaterialIssueListTraits>;
