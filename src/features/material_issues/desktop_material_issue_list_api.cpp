#include "features/material_issues/desktop_material_issue_list_api.h"

namespace {

PagedListRouteTexts materialIssueListTexts()
{
    return {
        .prefix = QStringLiteral("/erp/production/material-issue/"),
        .idKey = QStringLiteral("issueId"),
        .listFailed = QStringLiteral("获取出入库申请列表失败"),
        .listMalformed = QStringLiteral("出入库申请列表响应格式异常"),
        .rowMalformed = QStringLiteral("出入库申请列表行格式异常"),
        .summaryFailed = {},
        .summaryMalformed = {},
        .detailFailed = QStringLiteral("获取出入库申请详情失败"),
        .detailBlankId = {},
        .detailMalformed = QStringLiteral("出入库申请详情响应格式异常"),
        .detailMismatch = QStringLiteral("出入库申请详情与当前记录不一致"),
        .idsInvalid = QStringLiteral("出入库申请身份无效"),
        .removeFailed = QStringLiteral("删除出入库申请失败"),
        .removeManyFailed = QStringLiteral("删除出入库申请失败"),
    };
}

QCoro::Task<MaterialIssueDetailVo> readMaterialIssueListDetail(PagedListRoutes routes, QString issueId)
{
    const Json data = co_await routes.detail(std::move(issueId));
    co_return MaterialIssueDetailVo::fromJson(data);
}

} // namespace

DesktopMaterialIssueListApi::DesktopMaterialIssueListApi(ApiOperations operations)
    : m_routes(std::move(operations), materialIssueListTexts())
{}

QCoro::Task<DesktopMaterialIssueListResult>
DesktopMaterialIssueListApi::list(DesktopMaterialIssueListQuery query) const
{
    return pagedListPage<DesktopMaterialIssueListResult, DesktopMaterialIssueListRow>(
        m_routes, query.toQueryParameters());
}

QCoro::Task<MaterialIssueDetailVo> DesktopMaterialIssueListApi::detail(QString issueId) const
{
    return readMaterialIssueListDetail(m_routes, std::move(issueId));
}

QCoro::Task<void> DesktopMaterialIssueListApi::removeMany(QStringList issueIds) const
{
    return m_routes.removeMany(std::move(issueIds));
}

QCoro::Task<void> DesktopMaterialIssueListApi::remove(QString issueId) const
{
    return m_routes.remove(std::move(issueId));
}
