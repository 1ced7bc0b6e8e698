/*
 * Supplies what the shared paged list needs for projects: the route with its messages and the
 * sorting rule, whose columns come from the column table so that the two stay in step.
 */
#include "features/projects/desktop_project_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/projects/desktop_project_list_columns.h"
#include "features/projects/desktop_project_list_repository.h"

// The header declares this instantiation extern, so units using the API link to the one made here.
template class PagedListApi<DesktopProjectListTraits>;
template class PagedListRepository<DesktopProjectListApi>;

PagedListRouteTexts DesktopProjectListTraits::routeTexts()
{
    PagedListRouteTexts texts = PagedListRouteTexts::of(QStringLiteral("/erp/project/"),
                                                        QStringLiteral("projectId"), QStringLiteral("项目"));
    texts.detailMismatch = QStringLiteral("项目详情与当前项目不一致");
    texts.detailFailuresCarryCode = true;
    texts.removeArgument = QStringLiteral("projectIds");
    texts.removeManyArgument = QStringLiteral("projectIds");
    return texts;
}

// The table without party kinds serves both domains, because the type column it lacks is unsorted
// anyway.
DesktopListSortRule DesktopProjectListTraits::sortRule()
{
    // The project number sorts too, though no column shows it.
    static const QStringList columns = QStringList{QStringLiteral("projectNo")} +
                                       DesktopProjectListColumns::columnTable(false).columns().sortNames();
    return {.columns = columns,
            .defaultColumn = QStringLiteral("establishDate"),
            .defaultDirection = QStringLiteral("descending"),
            .unknownColumnText = QStringLiteral("尚未确认该项目排序字段")};
}
