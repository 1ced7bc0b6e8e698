#include "features/payments/av_project_payment_list_repository.h"

namespace {

QCoro::Task<QList<DesktopProjectPaymentAttachment>>
projectAttachmentsOf(QCoro::Task<QList<UploadResult>> files)
{
    const QList<UploadResult> read = co_await std::move(files);
    co_return desktopProjectPaymentAttachmentsOf(read);
}

} // namespace

AvProjectPaymentListRepository::AvProjectPaymentListRepository(AvProjectPaymentApi api)
    : m_avApi(std::move(api))
{}

AvProjectPaymentQuery AvProjectPaymentListRepository::avQueryOf(const DesktopProjectPaymentListQuery &query)
{
    AvProjectPaymentQuery avQuery = avPaymentQueryOf<AvProjectPaymentQuery>(query);
    avQuery.projectNameSnapshot = query.projectName;
    avQuery.paymentStage = query.paymentStage;
    return avQuery;
}

QCoro::Task<DesktopProjectPaymentListResult>
AvProjectPaymentListRepository::loadPage(DesktopProjectPaymentListQuery query) const
{
    return avPaymentRowsOf<DesktopProjectPaymentListResult, DesktopProjectPaymentListRow>(
        m_avApi.list(avQueryOf(query)));
}

QCoro::Task<QString>
AvProjectPaymentListRepository::loadSummaryText(DesktopProjectPaymentListQuery query) const
{
    return m_avApi.summary(avQueryOf(query));
}

QCoro::Task<Json> AvProjectPaymentListRepository::loadDetail(QString paymentId) const
{
    return avPaymentDetailMapOf(m_avApi.detail(std::move(paymentId)));
}

QCoro::Task<QList<DesktopProjectPaymentAttachment>>
AvProjectPaymentListRepository::loadAttachments(QString ids) const
{
    return projectAttachmentsOf(m_avApi.attachments(std::move(ids)));
}

QCoro::Task<void> AvProjectPaymentListRepository::remove(QString paymentId) const
{
    return m_avApi.removeMany({std::move(paymentId)});
}

QCoro::Task<void> AvProjectPaymentListRepository::removeMany(QStringList paymentIds) const
{
    return m_avApi.removeMany(std::move(paymentIds));
}
