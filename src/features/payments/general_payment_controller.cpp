/*
 * Loads the general payment form's option lists and publishes them as one set. loadOptions starts
 * its reads together, waits for all of them, and only then replaces the lists or records an error.
 * Listeners are told once when loading begins and once when it ends.
 */
#include "features/payments/general_payment_controller.h"

#include "core/async/settled.h"
#include "core/errors.h"
#include "features/payments/general_payment_repository.h"

#include <QtCore/QPointer>

#include <exception>

// Matches the extern template in the header: the base's code is generated here, and users of the
// header link against it.
template class PaymentFormControllerOf<GeneralPaymentGateway>;

// A missing gateway is replaced before the base is built, so loadOptions can use it without a null
// test.
GeneralPaymentController::GeneralPaymentController(std::shared_ptr<GeneralPaymentGateway> gateway,
                                                   bool filterReserveByLabel, QObject *parent)
    : PaymentFormControllerOf(gateway ? std::move(gateway) : std::make_shared<GeneralPaymentRepository>(),
                              parent)
    , m_filterReserveByLabel(filterReserveByLabel)
{}

GeneralPaymentController::~GeneralPaymentController() = default;

QList<DictOptionVo> GeneralPaymentController::withoutReserveFund(const QList<DictOptionVo> &options)
{
    QList<DictOptionVo> kept;
    for (const DictOptionVo &option : options) {
        // Matches anywhere in the label, so "备用金报销" is dropped as well as "备用金".
        if (!option.label.trimmed().contains(reserveFundLabel)) {
            kept.append(option);
        }
    }
    return kept;
}

QCoro::Task<void> GeneralPaymentController::loadOptions(bool force)
{
    // Empty fee types stand for "not loaded", so a load that left none is repeated on the next
    // call. Forcing skips that test only, not the one for a running load.
    if (isDisposed() || m_loadingOptions || (!force && !m_feeTypeOptions.isEmpty())) {
        co_return;
    }
    // Set before listeners are notified, so a listener that calls loadOptions again returns at the
    // guard.
    m_loadingOptions = true;
    m_optionsError.reset();
    notifyListeners();
    // The controller may be destroyed during the awaits; `self` reveals that, and the shared
    // pointer copy keeps the gateway alive for its reads.
    const QPointer<GeneralPaymentController> self(this);
    const std::shared_ptr<GeneralPaymentGateway> gateway = m_gateway;
    // A QCoro task starts when it is called, so the reads are under way before the first co_await.
    QCoro::Task<QList<DictOptionVo>> feeTypeRead = gateway->loadDict(QStringLiteral("erp_admin_fee_type"));
    QCoro::Task<QList<DictOptionVo>> methodRead = gateway->loadDict(QStringLiteral("erp_payment_method"));
    QCoro::Task<QList<DictOptionVo>> invoiceTypeRead = gateway->loadDict(QStringLiteral("erp_invoice_type"));
    QCoro::Task<QList<DictOptionVo>> taxRateRead = gateway->loadDict(QStringLiteral("erp_tax_rate"));
    QCoro::Task<QList<SupplierVo>> supplierRead = gateway->loadSupplierOptions();
    std::exception_ptr failure;
    // A failure is stored instead of thrown, so the remaining reads are still awaited.
    QList<DictOptionVo> feeTypes = co_await settled(std::move(feeTypeRead), &failure);
    QList<DictOptionVo> methods = co_await settled(std::move(methodRead), &failure);
    QList<DictOptionVo> invoiceTypes = co_await settled(std::move(invoiceTypeRead), &failure);
    QList<DictOptionVo> taxRates = co_await settled(std::move(taxRateRead), &failure);
    QList<SupplierVo> suppliers = co_await settled(std::move(supplierRead), &failure);
    // `self` is tested first because isDisposed would touch a destroyed object.
    if (!self || isDisposed()) {
        co_return;
    }
    if (failure) {
        m_optionsError = AppError::messageOf(failure);
    } else {
        m_feeTypeOptions = m_filterReserveByLabel ? withoutReserveFund(feeTypes) : std::move(feeTypes);
        m_paymentMethodOptions = m_filterReserveByLabel ? withoutReserveFund(methods) : std::move(methods);
        m_invoiceTypeOptions = std::move(invoiceTypes);
        m_taxRateOptions = std::move(taxRates);
        m_supplierOptions = std::move(suppliers);
    }
    // Cleared after success and failure alike, and before the notification, so listeners see the
    // load as finished.
    m_loadingOptions = false;
    notifyListeners();
}
