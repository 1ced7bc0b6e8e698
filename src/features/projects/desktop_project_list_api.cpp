#include "features/projects/desktop_project_list_api.h"

#include "core/list/desktop_list_controller.h"
#include "core/list/paged_list_bodies.h"
#include "features/projects/desktop_project_list_repository.h"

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

DesktopListSortRule DesktopProjectListTraits::sortRule()
{
    return {.columns = {QStringLiteral("projectNo"), QStringLiteral("projectName"),
                        QStringLiteral("clientName"), QStringLiteral("clientPrincipal"),
                        QStringLiteral("establishDate"), QStringLiteral("initialProjectAmount"),
                        QStringLiteral("projectManagerName"), QStringLiteral("entryDate"),
                        QStringLiteral("contractFinalPaymentTime"), QStringLiteral("projectStatus"),
                        QStringLiteral("invoiceStatus"), QStringLiteral("receiptStatus"),
                        QStringLiteral("finalReceivableAmount"), QStringLiteral("totalCostAmount"),
                        QStringLiteral("profitAmount"), QStringLiteral("approveStatus")},
            .defaultColumn = QStringLiteral("establishDate"),
            .defaultDirection = QStringLiteral("descending"),
            .unknownColumnText = QStringLiteral("尚未确认该项目排序字段")};
}
