#include "features/payments/av_project_payment_list_repository.h"

namespace {

QCoro::Task<DesktopProjectPaymentListResult> pageOf(QCoro::Task<AvProjectPaymentResult> page)
{
    const AvProjectPaymentResult avPage = co_await std::move(page);
    DesktopProjectPaymentListResult result;
    result.total = avPage.total;
    result.rows.reserve(avPage.records.size());
    for (const AvProjectPaymentRecord &record : avPage.records) {
        result.rows.append(DesktopProjectPaymentListRow::fromJson(record.toDetailJson()));
    }
    co_return result;
}

QCoro::Task<Json> detailOf(QCoro::Task<AvProjectPaymentRecord> detail)
{
    const AvProjectPaymentRecord record = co_await std::move(detail);
    co_return record.toDetailJson();
}

} // namespace

AvProjectPaymentListRepository::AvProjectPaymentListRepository(AvProjectPaymentApi api)
    : m_avApi(std::move(api))
{}

AvProjectPaymentQuery AvProjectPaymentListRepository::avQueryOf(const DesktopProjectPaymentListQuery &query)
{
    AvProjectPaymentQuery avQuery;
    avQuery.pageNum = query.pageNum;
    avQuery.pageSize = query.pageSize;
    avQuery.projectNameSnapshot = query.projectName;
    avQuery.payeeName = query.payeeName;
    avQuery.paymentMethod = query.paymentMethod;
    avQuery.paymentStage = query.paymentStage;
    avQuery.invoiceStatus = query.invoiceStatus;
    avQuery.approveStatus = query.approveStatus;
    avQuery.beginTime = query.beginTime.value_or(QString());
    avQuery.endTime = query.endTime.value_or(QString());
    avQuery.orderByColumn = query.orderByColumn;
    avQuery.isAsc = query.isAsc;
    return avQuery;
}

QCoro::Task<DesktopProjectPaymentListResult>
AvProjectPaymentListRepository::loadPage(DesktopProjectPaymentListQuery query) const
{
    return pageOf(m_avApi.list(avQueryOf(query)));
}

QCoro::Task<QString>
AvProjectPaymentListRepository::loadSummaryText(DesktopProjectPaymentListQuery query) const
{
    return m_avApi.summary(avQueryOf(query));
}

QCoro::Task<Json> AvProjectPaymentListRepository::loadDetail(QString paymentId) const
{
    return detailOf(m_avApi.detail(std::move(paymentId)));
}

QCoro::Task<QList<UploadResult>> AvProjectPaymentListRepository::loadAttachments(QString ids) const
{
    return m_avApi.attachments(std::move(ids));
}
