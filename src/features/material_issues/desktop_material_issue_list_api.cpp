/*
 * Gives the generic paged list its route texts and sort rule for material issues, and holds the
 * explicit instantiations of its API and repository templates.
 */
#include "features/material_issues/desktop_material_issue_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/material_issues/desktop_material_issue_list_columns.h"
#include "features/material_issues/desktop_material_issue_list_repository.h"

template class PagedListApi<DesktopMaterialIssueListTraits>;
template class PagedListRepository<DesktopMaterialIssueListApi>;

PagedListRouteTexts DesktopMaterialIssueListTraits::routeTexts()
{
    PagedListRouteTexts texts =
        PagedListRouteTexts::of(QStringLiteral("/erp/production/material-issue/"), QStringLiteral("issueId"),
                                QStringLiteral("出入库申请"));
    // A blank detail id is refused by its key alone.
    texts.detailBlankId.clear();
    return texts;
}

// The sortable names come from the table that includes the approval column, whatever the page
// shows, and are computed once for the life of the process. The empty default column and direction
// mean that no sort is chosen at the start.
DesktopListSortRule DesktopMaterialIssueListTraits::sortRule()
{
    // Unsorted is the service's latest application first ("createTime" "descending" on the wire).
    static const QStringList columns =
        DesktopMaterialIssueListColumns::columnTable(true).columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QString(),
            .defaultDirection = QString(),
            .unknownColumnText = QStringLiteral("不支持的出入库申请排序字段"),
            .cyclesThroughUnsorted = true,
            .clearsDetail = true};
}
