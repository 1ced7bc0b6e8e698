#include "features/payments/desktop_project_payment_list_api.h"

namespace {

PagedListRouteTexts projectPaymentTexts()
{
    return {
        .prefix = QStringLiteral("/erp/project/payment/"),
        .idKey = QStringLiteral("paymentId"),
        .listFailed = QStringLiteral("获取项目付款列表失败"),
        .listMalformed = QStringLiteral("项目付款列表响应格式异常"),
        .rowMalformed = QStringLiteral("项目付款列表行格式异常"),
        .summaryFailed = QStringLiteral("获取项目付款合计失败"),
        .summaryMalformed = QStringLiteral("项目付款合计响应格式异常"),
        .detailFailed = QStringLiteral("获取项目付款详情失败"),
        .detailBlankId = QStringLiteral("项目付款身份不能为空"),
        .detailMalformed = QStringLiteral("项目付款详情响应格式异常"),
        .detailMismatch = QStringLiteral("项目付款详情与当前记录不一致"),
        .idsInvalid = QStringLiteral("项目付款身份无效"),
        .removeFailed = QStringLiteral("删除项目付款失败"),
        .removeManyFailed = QStringLiteral("批量删除项目付款失败"),
    };
}

} // namespace

DesktopProjectPaymentListApi::DesktopProjectPaymentListApi(ApiOperations operations)
    : m_routes(std::move(operations), projectPaymentTexts())
{}

QCoro::Task<DesktopProjectPaymentListResult>
DesktopProjectPaymentListApi::list(DesktopProjectPaymentListQuery query) const
{
    return pagedListPage<DesktopProjectPaymentListResult, DesktopProjectPaymentListRow>(
        m_routes, query.toQueryParameters());
}

QCoro::Task<Decimal> DesktopProjectPaymentListApi::summary(DesktopProjectPaymentListQuery query) const
{
    return m_routes.summary(query.toQueryParameters());
}

QCoro::Task<Json> DesktopProjectPaymentListApi::detail(QString paymentId) const
{
    return m_routes.detail(std::move(paymentId));
}

QCoro::Task<void> DesktopProjectPaymentListApi::remove(QString paymentId) const
{
    return m_routes.remove(std::move(paymentId));
}

QCoro::Task<void> DesktopProjectPaymentListApi::removeMany(QStringList paymentIds) const
{
    return m_routes.removeMany(std::move(paymentIds));
}
