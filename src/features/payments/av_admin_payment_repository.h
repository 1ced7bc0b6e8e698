#pragma once

#include "features/payments/av_admin_payment_api.h"
#include "features/payments/desktop_general_payment_list_repository.h"

// The general payment list's reads in the av domain, in the factory list's shapes: rows and details
// are the record's nineteen keys, so the detail dialog reads the same keys in both domains.
class AvAdminPaymentRepository final : public DesktopGeneralPaymentListRepository
{
public:
    explicit AvAdminPaymentRepository(AvAdminPaymentApi api);

    const AvAdminPaymentApi &avApi() const { return m_avApi; }

    QCoro::Task<DesktopGeneralPaymentListResult>
    loadPage(DesktopGeneralPaymentListQuery query) const override;
    // The total's text as the service sent it.
    QCoro::Task<QString> loadSummaryText(DesktopGeneralPaymentListQuery query) const override;
    QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> loadFeeTypeLabels() const override;
    QCoro::Task<Json> loadDetail(QString paymentId) const override;
    QCoro::Task<QList<DesktopGeneralPaymentAttachment>> loadAttachments(QString ids) const override;
    // Both through the av API's delete of a list of ids.
    QCoro::Task<void> remove(QString paymentId) const override;
    QCoro::Task<void> removeMany(QStringList paymentIds) const override;

    // The av query of a list query: "billNo" and "status" empty, an absent time empty.
    static AvAdminPaymentQuery avQueryOf(const DesktopGeneralPaymentListQuery &query);

private:
    AvAdminPaymentApi m_avApi;
};
