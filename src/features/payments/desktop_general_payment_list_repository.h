#pragma once

#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_general_payment_list_api.h"

#include <optional>

class ApiClient;

// The general payment list's reads and deletes in the factory domain; the av repository answers the
// same operations over its own API.
class DesktopGeneralPaymentListRepository
{
public:
    // Without an API, the factory routes on the management client; the fee type dictionary and the
    // attachments are read on the given client, else the management realm's.
    explicit DesktopGeneralPaymentListRepository(
        std::optional<DesktopGeneralPaymentListApi> api = std::nullopt, ApiClient *formClient = nullptr);
    virtual ~DesktopGeneralPaymentListRepository();
    DesktopGeneralPaymentListRepository(const DesktopGeneralPaymentListRepository &) = delete;
    DesktopGeneralPaymentListRepository &operator=(const DesktopGeneralPaymentListRepository &) = delete;

    const DesktopGeneralPaymentListApi &api() const { return m_api; }

    virtual QCoro::Task<DesktopGeneralPaymentListResult> loadPage(DesktopGeneralPaymentListQuery query) const;
    QCoro::Task<Decimal> loadSummary(DesktopGeneralPaymentListQuery query) const;
    // The total's text, which reads back to the same number (1200 as "1200.0").
    virtual QCoro::Task<QString> loadSummaryText(DesktopGeneralPaymentListQuery query) const;
    // The "erp_admin_fee_type" dictionary.
    virtual QCoro::Task<DesktopGeneralPaymentFeeTypeLabels> loadFeeTypeLabels() const;
    virtual QCoro::Task<Json> loadDetail(QString paymentId) const;
    // The stored files of the comma-separated ids, in the reply's order.
    virtual QCoro::Task<QList<DesktopGeneralPaymentAttachment>> loadAttachments(QString ids) const;
    // Deletes through the list API.
    virtual QCoro::Task<void> remove(QString paymentId) const;
    virtual QCoro::Task<void> removeMany(QStringList paymentIds) const;

private:
    DesktopGeneralPaymentListApi m_api;
    ApiClient *m_formClient;
};
