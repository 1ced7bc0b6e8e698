#pragma once

#include "features/payments/av_project_payment_api.h"
#include "features/payments/desktop_project_payment_list_repository.h"

// The project payment list's reads in the av domain, in the factory list's shapes.
class AvProjectPaymentListRepository final : public DesktopProjectPaymentListRepository
{
public:
    explicit AvProjectPaymentListRepository(AvProjectPaymentApi api);

    const AvProjectPaymentApi &avApi() const { return m_avApi; }

    QCoro::Task<DesktopProjectPaymentListResult>
    loadPage(DesktopProjectPaymentListQuery query) const override;
    // The total's text as the service sent it.
    QCoro::Task<QString> loadSummaryText(DesktopProjectPaymentListQuery query) const override;
    QCoro::Task<Json> loadDetail(QString paymentId) const override;
    QCoro::Task<QList<DesktopProjectPaymentAttachment>> loadAttachments(QString ids) const override;
    // Both through the av API's delete of a list of ids.
    QCoro::Task<void> remove(QString paymentId) const override;
    QCoro::Task<void> removeMany(QStringList paymentIds) const override;

    // The av query of a list query; the av-only filters stay empty.
    static AvProjectPaymentQuery avQueryOf(const DesktopProjectPaymentListQuery &query);

private:
    AvProjectPaymentApi m_avApi;
};
