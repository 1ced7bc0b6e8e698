/*
 * Runs the form's loads and saves against a gateway and tells listeners about the outcome. Option
 * loading keeps its own loading flag and error, while saves go through the submit state of the
 * form mixin, which must be claimed before save is called. Each coroutine that outlasts a
 * suspension holds the gateway by shared pointer, and those that report back to the controller
 * watch it through a QPointer, since it may be destroyed while a reply is pending.
 */
#include "features/invoices/invoice_apply_controller.h"

#include "core/async/settled.h"
#include "core/errors.h"
#include "features/invoices/invoice_apply_repository.h"

#include <QtCore/QPointer>

using namespace invoiceform;

InvoiceApplyController::InvoiceApplyController(std::shared_ptr<InvoiceApplyGateway> gateway,
                                               InvoiceApplyFailureText failureText, QObject *parent)
    : ChangeNotifier(parent)
    , m_gateway(gateway ? std::move(gateway) : std::make_shared<InvoiceApplyRepository>())
    , m_failureText(std::move(failureText))
{}

InvoiceApplyController::~InvoiceApplyController() = default;

// Joins the mixin's hook to the notifier, so submit state changes and option changes reach the
// same listeners.
void InvoiceApplyController::notifyFormStateListeners()
{
    notifyListeners();
}

QString InvoiceApplyController::failureText(std::exception_ptr failure) const
{
    return m_failureText ? m_failureText(std::move(failure)) : AppError::messageOf(std::move(failure));
}

QCoro::Task<void> InvoiceApplyController::loadOptions(bool force)
{
    // Force skips only the check for loaded types; it does not start a second load beside a
    // running one. A load that succeeded with no apply types is repeated on the next call.
    if (isDisposed() || m_loading || (!force && !m_applyTypes.isEmpty())) {
        co_return;
    }
    // Set before the first suspension, so a call made while the reads are pending is turned away
    // above.
    m_loading = true;
    m_optionsError.reset();
    notifyListeners();
    // The frame can outlive the controller, so what is needed after a suspension is kept in
    // locals.
    const QPointer<InvoiceApplyController> self(this);
    const std::shared_ptr<InvoiceApplyGateway> gateway = m_gateway;
    // All seven tasks are created before the first is awaited. A QCoro task starts when it is
    // called, so the reads overlap; awaiting each one where it is created would run them one after
    // another.
    QCoro::Task<QList<DictOption>> applyTypeRead =
        gateway->loadDict(QStringLiteral("erp_invoice_apply_type"));
    QCoro::Task<QList<DictOption>> invoiceTypeRead = gateway->loadDict(QStringLiteral("erp_invoice_type"));
    QCoro::Task<QList<DictOption>> stageRead = gateway->loadDict(QStringLiteral("erp_invoice_stage"));
    QCoro::Task<QList<DictOption>> taxRateRead = gateway->loadDict(QStringLiteral("erp_tax_rate"));
    QCoro::Task<QList<InvoiceProfileVo>> profileRead = gateway->loadProfiles();
    QCoro::Task<QList<InvoiceItemVo>> itemRead = gateway->loadInvoiceItems();
    QCoro::Task<QList<InvoiceIssuerVo>> issuerRead = gateway->loadIssuers();
    std::exception_ptr failure;
    // A failed read is noted in failure instead of being thrown, so the remaining reads are still
    // awaited to their end.
    QList<DictOption> applyTypes = co_await settled(std::move(applyTypeRead), &failure);
    QList<DictOption> invoiceTypes = co_await settled(std::move(invoiceTypeRead), &failure);
    QList<DictOption> stages = co_await settled(std::move(stageRead), &failure);
    QList<DictOption> taxRates = co_await settled(std::move(taxRateRead), &failure);
    QList<InvoiceProfileVo> profiles = co_await settled(std::move(profileRead), &failure);
    QList<InvoiceItemVo> items = co_await settled(std::move(itemRead), &failure);
    QList<InvoiceIssuerVo> issuers = co_await settled(std::move(issuerRead), &failure);
    // The pointer is tested first because isDisposed may not be called on a destroyed object.
    if (!self || isDisposed()) {
        co_return;
    }
    if (failure) {
        m_optionsError = failureText(failure);
    } else {
        // Nothing suspends between these moves and the notification, so listeners do not see new
        // lists mixed with old ones.
        m_applyTypes = std::move(applyTypes);
        m_invoiceTypes = std::move(invoiceTypes);
        m_invoiceStages = std::move(stages);
        m_taxRates = std::move(taxRates);
        m_profiles = std::move(profiles);
        m_invoiceItems = std::move(items);
        m_issuers = std::move(issuers);
    }
    // Cleared after success and failure alike, and before listeners are told, so they read the
    // finished state.
    m_loading = false;
    notifyListeners();
}

QCoro::Task<bool> InvoiceApplyController::submit(InvoiceApplyRequest request)
{
    if (!tryBeginFormSubmit(FormSubmitPhase::saving)) {
        co_return false;
    }
    co_return co_await answered(save(std::move(request), false));
}

QCoro::Task<void> InvoiceApplyController::update(InvoiceApplyRequest request)
{
    // With no result to return, a busy state is reported by throwing, where submit answers false.
    if (!tryBeginFormSubmit(FormSubmitPhase::saving)) {
        throw StateError(savingMessage);
    }
    co_await save(std::move(request), true);
}

QCoro::Task<void> InvoiceApplyController::save(InvoiceApplyRequest request, bool existing)
{
    const QPointer<InvoiceApplyController> self(this);
    const std::shared_ptr<InvoiceApplyGateway> gateway = m_gateway;
    // Owns copies of the gateway and the request, so the write needs nothing from the controller.
    // The flag picks the operation.
    std::function<QCoro::Task<void>()> write = [gateway, request, existing] {
        return existing ? gateway->update(request) : gateway->submit(request);
    };
    co_await runSave(self, std::move(write), FormSubmitPhase::saving, m_failureText);
}

namespace {

// The stored application and, when it names a profile, that profile's projects.
QCoro::Task<InvoiceApplyEditData> readInvoiceApplyEditData(std::shared_ptr<InvoiceApplyGateway> gateway,
                                                           QString invoiceApplyId)
{
    InvoiceApplyEditData data;
    data.request = co_await gateway->loadForEdit(std::move(invoiceApplyId));
    // The projects can only be asked for once the first reply has given the profile, hence two
    // reads in sequence. Without a profile the list stays empty; a failed project read fails the
    // whole load.
    if (!data.request.profileId.isEmpty()) {
        data.projects = co_await gateway->loadProjects(data.request.profileId, QString());
    }
    co_return data;
}

} // namespace

QCoro::Task<InvoiceApplyEditData> InvoiceApplyController::loadForEdit(QString invoiceApplyId)
{
    const QPointer<InvoiceApplyController> self(this);
    const std::shared_ptr<InvoiceApplyGateway> gateway = m_gateway;
    std::function<QCoro::Task<InvoiceApplyEditData>()> load = [gateway, invoiceApplyId] {
        return readInvoiceApplyEditData(gateway, invoiceApplyId);
    };
    co_return co_await runEditLoad(self, std::move(load));
}

QCoro::Task<QList<InvoiceProjectVo>> InvoiceApplyController::loadProjects(QString profileId, QString keyword)
{
    // The local pointer keeps the gateway alive until the reply, even if the controller goes
    // first.
    const std::shared_ptr<InvoiceApplyGateway> gateway = m_gateway;
    co_return co_await gateway->loadProjects(std::move(profileId), std::move(keyword));
}
