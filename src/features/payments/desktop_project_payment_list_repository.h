#pragma once

#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/desktop_project_payment_list_api.h"

#include <optional>

class ApiClient;

// The project payment list's reads in the factory domain; the av repository answers the same
// operations over its own API.
class DesktopProjectPaymentListRepository
{
public:
    // Without an API, the factory routes on the management client; attachments are read on the
    // given client, else the management realm's.
    explicit DesktopProjectPaymentListRepository(
        std::optional<DesktopProjectPaymentListApi> api = std::nullopt,
        ApiClient *attachmentClient = nullptr);
    virtual ~DesktopProjectPaymentListRepository();
    DesktopProjectPaymentListRepository(const DesktopProjectPaymentListRepository &) = delete;
    DesktopProjectPaymentListRepository &operator=(const DesktopProjectPaymentListRepository &) = delete;

    const DesktopProjectPaymentListApi &api() const { return m_api; }

    virtual QCoro::Task<DesktopProjectPaymentListResult> loadPage(DesktopProjectPaymentListQuery query) const;
    QCoro::Task<Decimal> loadSummary(DesktopProjectPaymentListQuery query) const;
    // The total's text, which reads back to the same number.
    virtual QCoro::Task<QString> loadSummaryText(DesktopProjectPaymentListQuery query) const;
    virtual QCoro::Task<Json> loadDetail(QString paymentId) const;
    // The stored files of the comma-separated ids, in the reply's order.
    virtual QCoro::Task<QList<DesktopProjectPaymentAttachment>> loadAttachments(QString ids) const;
    // Deletes through the list API.
    virtual QCoro::Task<void> remove(QString paymentId) const;
    virtual QCoro::Task<void> removeMany(QStringList paymentIds) const;

private:
    DesktopProjectPaymentListApi m_api;
    ApiClient *m_attachmentClient;
};
