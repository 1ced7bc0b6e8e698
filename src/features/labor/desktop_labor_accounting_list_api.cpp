#include "features/labor/desktop_labor_accounting_list_api.h"

namespace {

PagedListRouteTexts laborListTexts()
{
    return {
        .prefix = QStringLiteral("/erp/production/report/"),
        .idKey = QStringLiteral("reportId"),
        .listFailed = QStringLiteral("获取用工核算列表失败"),
        .listMalformed = QStringLiteral("用工核算列表响应格式异常"),
        .rowMalformed = QStringLiteral("用工核算列表行格式异常"),
        .summaryFailed = {},
        .summaryMalformed = {},
        .detailFailed = QStringLiteral("获取用工核算详情失败"),
        .detailBlankId = QStringLiteral("用工核算身份不能为空"),
        .detailMalformed = QStringLiteral("用工核算详情响应格式异常"),
        .detailMismatch = QStringLiteral("用工核算详情与当前记录不一致"),
        .idsInvalid = QStringLiteral("用工核算身份无效"),
        .removeFailed = QStringLiteral("删除用工核算失败"),
        .removeManyFailed = QStringLiteral("删除用工核算失败"),
    };
}

QCoro::Task<ProductionReportVo> readLaborReportDetail(PagedListRoutes routes, QString reportId)
{
    const Json data = co_await routes.detail(std::move(reportId));
    co_return ProductionReportVo::fromJson(data);
}

} // namespace

DesktopLaborAccountingListApi::DesktopLaborAccountingListApi(ApiOperations operations)
    : m_routes(std::move(operations), laborListTexts())
{}

QCoro::Task<DesktopLaborAccountingListResult>
DesktopLaborAccountingListApi::list(DesktopLaborAccountingListQuery query) const
{
    return pagedListPage<DesktopLaborAccountingListResult, DesktopLaborAccountingListRow>(
        m_routes, query.toQueryParameters());
}

QCoro::Task<ProductionReportVo> DesktopLaborAccountingListApi::detail(QString reportId) const
{
    return readLaborReportDetail(m_routes, std::move(reportId));
}

QCoro::Task<void> DesktopLaborAccountingListApi::removeMany(QStringList reportIds) const
{
    return m_routes.removeMany(std::move(reportIds));
}

QCoro::Task<void> DesktopLaborAccountingListApi::remove(QString reportId) const
{
    return m_routes.remove(std::move(reportId));
}
