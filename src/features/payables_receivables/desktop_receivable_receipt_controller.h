#pragma once

#include "core/change_notifier.h"
#include "features/payables_receivables/desktop_receivable_receipt_request.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class DesktopReceivableRepository;

// One opening of the receipt dialog: the batch, its one idempotency key (from
// the secure random source), the one pending request a failed submission keeps
// for its retry (sent again unchanged, never by itself), and the board's
// refresh after the service took it. Refusals of the request show as their
// message, failures as their text form.
class DesktopReceivableReceiptController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopReceivableReceiptController)

public:
    using Refresh = std::function<QCoro::Task<void>()>;

    DesktopReceivableReceiptController(DesktopReceivableDetail detail, Refresh refresh,
                                       std::shared_ptr<DesktopReceivableRepository> repository,
                                       QObject *parent = nullptr);
    ~DesktopReceivableReceiptController() override;

    const DesktopReceivableDetail &detail() const { return m_detail; }
    const QString &idempotencyKey() const { return m_key; }
    const std::optional<DesktopReceivableReceiptRequest> &pending() const { return m_pending; }
    bool isSubmitting() const { return m_submitting; }
    bool isSubmitted() const { return m_submitted; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &refreshError() const { return m_refreshError; }

    // Drops the refusal of an amount or mode no request was sent with, once the user changes them;
    // the failure of a kept request stays until it is retried.
    void forgetRefusal();
    QCoro::Task<bool> submitFull();
    QCoro::Task<bool> submitPartial(QString amountText);
    // Sends the pending request again, with its key.
    QCoro::Task<bool> retry();
    QCoro::Task<void> refreshSavedData();

private:
    QCoro::Task<bool> submitBuilt(std::function<DesktopReceivableReceiptRequest()> build);

    DesktopReceivableDetail m_detail;
    Refresh m_refresh;
    std::shared_ptr<DesktopReceivableRepository> m_repository;
    QString m_key;
    std::optional<DesktopReceivableReceiptRequest> m_pending;
    bool m_submitting = false;
    bool m_submitted = false;
    std::optional<QString> m_error;
    std::optional<QString> m_refreshError;
};
