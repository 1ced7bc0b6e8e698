/*
 * Sends one receipt for a receivable batch and keeps it for resending until the service accepts
 * it. submitFull and submitPartial each hand submitBuilt a builder; the built request is stored in
 * m_pending and retry sends it. A failure leaves m_pending in place, so the next retry sends the
 * same request. Success sets m_submitted, which closes the controller to further sends and opens
 * refreshSavedData.
 */
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/state/write_outcome.h"
#include "features/payables_receivables/desktop_receivable_api.h"

#include <QtCore/QPointer>

// A null repository is replaced by a default-made one, so m_repository can be used without a
// check. The key is made here once, so partial amounts tried after a refusal still carry the same
// key.
DesktopReceivableReceiptController::DesktopReceivableReceiptController(
    DesktopReceivableDetail detail, Refresh refresh, std::shared_ptr<DesktopReceivableRepository> repository,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_detail(std::move(detail))
    , m_refresh(std::move(refresh))
    , m_repository(repository ? std::move(repository) : std::make_shared<DesktopReceivableRepository>())
    , m_key(DesktopReceivableReceiptRequest::newIdempotencyKey())
{}

DesktopReceivableReceiptController::~DesktopReceivableReceiptController() = default;

QCoro::Task<bool> DesktopReceivableReceiptController::submitFull()
{
    const DesktopReceivableDetail detail = m_detail;
    return submitBuilt([detail] { return DesktopReceivableReceiptRequest::full(detail); });
}

QCoro::Task<bool> DesktopReceivableReceiptController::submitPartial(QString amountText)
{
    const DesktopReceivableDetail detail = m_detail;
    const QString key = m_key;
    return submitBuilt([detail, key, amountText] {
        return DesktopReceivableReceiptRequest::partial(amountText, detail, key);
    });
}

QCoro::Task<bool>
DesktopReceivableReceiptController::submitBuilt(std::function<DesktopReceivableReceiptRequest()> build)
{
    if (isDisposed() || m_submitting || m_submitted) {
        co_return false;
    }
    // A kept request may already have reached the service; building another here would replace it,
    // so only retry may send from this point.
    if (m_pending) {
        m_error = QStringLiteral("已有待确认的回款请求，请重试原请求");
        notifyListeners();
        co_return false;
    }
    try {
        // build throws before the assignment, so a refusal leaves m_pending empty and a corrected
        // amount can be submitted.
        m_pending = build();
    } catch (const FormatError &refusal) {
        m_error = refusal.message();
        notifyListeners();
        co_return false;
    }
    co_return co_await retry();
}

void DesktopReceivableReceiptController::forgetRefusal()
{
    if (isDisposed() || m_pending || m_submitting || !m_error) {
        return;
    }
    m_error.reset();
    notifyListeners();
}

QCoro::Task<bool> DesktopReceivableReceiptController::retry()
{
    if (isDisposed() || !m_pending || m_submitting || m_submitted) {
        co_return false;
    }
    // The controller may be destroyed while the send is awaited, so self is tested before a member
    // is touched again.
    QPointer<DesktopReceivableReceiptController> self(this);
    m_submitting = true;
    m_error.reset();
    notifyListeners();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> sending = m_repository->submitReceipt(*m_pending);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return false;
    }
    if (failure) {
        m_error = WriteOutcome::failureText(failure, failureListText(failure), WriteOutcome::Act::receive);
        m_submitting = false;
        if (!isDisposed()) {
            notifyListeners();
        }
        // The receipt may be recorded: the board behind reads it again. The retry stays the same
        // request with the same key.
        if (isOutcomeUnknown(failure) && m_refresh && !isDisposed()) {
            ignoringFailure(m_refresh());
        }
        co_return false;
    }
    // Must precede refreshSavedData, which returns at once without it. m_submitting stays true
    // until the refresh ends.
    m_submitted = true;
    co_await refreshSavedData();
    if (!self) {
        co_return true;
    }
    m_submitting = false;
    if (!isDisposed()) {
        notifyListeners();
    }
    co_return true;
}

QCoro::Task<void> DesktopReceivableReceiptController::refreshSavedData()
{
    if (isDisposed() || !m_submitted || !m_refresh) {
        co_return;
    }
    QPointer<DesktopReceivableReceiptController> self(this);
    m_refreshError.reset();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> refreshing = m_refresh();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    // A failed refresh goes to m_refreshError alone: m_error and the submit result stay as they
    // were, and this method can be called again.
    if (failure) {
        m_refreshError = failureListText(failure);
    }
    if (!isDisposed()) {
        notifyListeners();
    }
}
