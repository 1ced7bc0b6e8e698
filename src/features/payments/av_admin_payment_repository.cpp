#include "features/payments/av_admin_payment_repository.h"

namespace {

QCoro::Task<QList<DesktopGeneralPaymentAttachment>> attachmentsOf(QCoro::Task<QList<UploadResult>> files)
{
    const QList<UploadResult> read = co_await std::move(files);
    co_return attachmentRowsOf(read);
}

} // namespace

AvAdminPaymentRepository::AvAdminPaymentRepository(AvAdminPaymentApi api)
    : m_avApi(std::move(api))
{}

AvAdminPaymentQuery AvAdminPaymentRepository::avQueryOf(const DesktopGeneralPaymentListQuery &query)
{
    AvAdminPaymentQuery avQuery = avPaymentQueryOf<AvAdminPaymentQuery>(query);
    avQuery.feeType = query.feeType;
    avQuery.supplierName = query.supplierName;
    return avQuery;
}

QCoro::Task<DesktopGeneralPaymentListResult>
AvAdminPaymentRepository::loadPage(DesktopGeneralPaymentListQuery query) const
{
    return avPaymentRowsOf<DesktopGeneralPaymentListResult, DesktopGeneralPaymentListRow>(
        m_avApi.list(avQueryOf(query)));
}

QCoro::Task<QString> AvAdminPaymentRepository::loadSummaryText(DesktopGeneralPaymentListQuery query) const
{
    return m_avApi.summary(avQueryOf(query));
}

QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> AvAdminPaymentRepository::loadFeeTypeLabels() const
{
    return m_avApi.feeTypeLabels();
}

QCoro::Task<Json> AvAdminPaymentRepository::loadDetail(QString paymentId) const
{
    return avPaymentDetailMapOf(m_avApi.detail(std::move(paymentId)));
}

QCoro::Task<QList<DesktopGeneralPaymentAttachment>>
AvAdminPaymentRepository::loadAttachments(QString ids) const
{
    return attachmentsOf(m_avApi.attachments(std::move(ids)));
}

QCoro::Task<void> AvAdminPaymentRepository::remove(QString paymentId) const
{
    return m_avApi.removeMany({std::move(paymentId)});
}

QCoro::Task<void> AvAdminPaymentRepository::removeMany(QStringList paymentIds) const
{
    return m_avApi.removeMany(std::move(paymentIds));
}
