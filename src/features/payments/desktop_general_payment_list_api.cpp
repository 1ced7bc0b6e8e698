#include "features/payments/desktop_general_payment_list_api.h"

namespace {

PagedListRouteTexts generalPaymentTexts()
{
    return {
        .prefix = QStringLiteral("/erp/admin/payment/"),
        .idKey = QStringLiteral("paymentId"),
        .listFailed = QStringLiteral("获取综合付款列表失败"),
        .listMalformed = QStringLiteral("综合付款列表响应格式异常"),
        .rowMalformed = QStringLiteral("综合付款列表行格式异常"),
        .summaryFailed = QStringLiteral("获取综合付款合计失败"),
        .summaryMalformed = QStringLiteral("综合付款合计响应格式异常"),
        .detailFailed = QStringLiteral("获取综合付款详情失败"),
        .detailBlankId = QStringLiteral("综合付款身份不能为空"),
        .detailMalformed = QStringLiteral("综合付款详情响应格式异常"),
        .detailMismatch = QStringLiteral("综合付款详情与当前记录不一致"),
        .idsInvalid = QStringLiteral("综合付款身份无效"),
        .removeFailed = QStringLiteral("删除综合付款失败"),
        .removeManyFailed = QStringLiteral("批量删除综合付款失败"),
    };
}

} // namespace

DesktopGeneralPaymentListApi::DesktopGeneralPaymentListApi(ApiOperations operations)
    : m_routes(std::move(operations), generalPaymentTexts())
{}

QCoro::Task<DesktopGeneralPaymentListResult>
DesktopGeneralPaymentListApi::list(DesktopGeneralPaymentListQuery query) const
{
    return pagedListPage<DesktopGeneralPaymentListResult, DesktopGeneralPaymentListRow>(
        m_routes, query.toQueryParameters());
}

QCoro::Task<Decimal> DesktopGeneralPaymentListApi::summary(DesktopGeneralPaymentListQuery query) const
{
    return m_routes.summary(query.toQueryParameters());
}

QCoro::Task<Json> DesktopGeneralPaymentListApi::detail(QString paymentId) const
{
    return m_routes.detail(std::move(paymentId));
}

QCoro::Task<void> DesktopGeneralPaymentListApi::remove(QString paymentId) const
{
    return m_routes.remove(std::move(paymentId));
}

QCoro::Task<void> DesktopGeneralPaymentListApi::removeMany(QStringList paymentIds) const
{
    return m_routes.removeMany(std::move(paymentIds));
}
