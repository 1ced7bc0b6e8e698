#pragma once

#include "core/list/paged_list.h"
#include "features/projects/desktop_project_list_query.h"
#include "features/projects/desktop_project_record.h"

struct DesktopListSortRule;

// What makes the project list its own over "/erp/project": long pages read on the thread pool, both
// deletes refused under "projectIds", and a detail of another project, or a malformed one, failing
// "项目详情与当前项目不一致" or "项目详情响应格式异常" with the body's code.
struct DesktopProjectListTraits
{
    using Row = DesktopProjectListRow;
    using Query = DesktopProjectListQuery;
    using Detail = DesktopProjectDetail;
    using Page = DesktopProjectListResult;
    static constexpr QString Row::*rowId = &Row::projectId;
    // An export reads a hundred rows a page: pages this long are read where their JSON was decoded.
    static constexpr qsizetype readRowsOnPoolFrom = 64;
    static PagedListRouteTexts routeTexts();
    static QString detailIdOf(const Detail &detail) { return detail.row.projectId; }
    // Newest establishment first; "尚未确认该项目排序字段" for any other column.
    static DesktopListSortRule sortRule();
};

// One page of projects, one project's detail and the deletion of projects. Both domains use the
// factory paths; the av adapter's operations map them to its routes.
class DesktopProjectListApi final : public PagedListApi<DesktopProjectListTraits>
{
public:
    using PagedListApi::PagedListApi;
};

extern template class PagedListApi<DesktopProjectListTraits>;
