/*
 * Fills the option lists of the payment form on demand. Each load wraps one gateway call in a
 * fetch and passes it to loadOptions with member pointers to the loading flag and the list it
 * serves, so a single body guards, awaits and stores for suppliers, departments and dictionaries
 * alike. Listeners are notified when a load starts and again when it ends.
 */
#include "features/payments/project_payment_controller.h"

#include "features/payments/project_payment_repository.h"

#include <QtCore/QPointer>

template class PaymentFormControllerOf<ProjectPaymentGateway>;

ProjectPaymentController::ProjectPaymentController(std::shared_ptr<ProjectPaymentGateway> gateway,
                                                   QObject *parent)
    : PaymentFormControllerOf(gateway ? std::move(gateway) : std::make_shared<ProjectPaymentRepository>(),
                              parent)
{}

ProjectPaymentController::~ProjectPaymentController() = default;

template <typename Option>
QCoro::Task<void> ProjectPaymentController::loadOptions(OptionsFetch<Option> fetch,
                                                        bool ProjectPaymentController::*loading,
                                                        QList<Option> ProjectPaymentController::*options)
{
    // A call made during a running load returns at once and does not wait for that load's result.
    if (this->*loading || !(this->*options).isEmpty() || isDisposed()) {
        co_return;
    }
    this->*loading = true;
    notifyListeners();
    // The controller may be destroyed while the fetch is awaited; this pointer lives in the
    // coroutine and shows it.
    const QPointer<ProjectPaymentController> self(this);
    std::optional<QList<Option>> fetched;
    try {
        fetched = co_await fetch();
    } catch (...) {
        // The list stays as it was; the page offers the choice again.
    }
    // No member may be touched after the await until this has passed.
    if (!self) {
        co_return;
    }
    if (fetched) {
        this->*options = std::move(*fetched);
    }
    // Cleared after a failure too; a flag left set would block later loads at the guard above.
    this->*loading = false;
    notifyListeners();
}

QCoro::Task<void>
ProjectPaymentController::loadDictOptions(QString dictType, bool ProjectPaymentController::*loading,
                                          QList<DictOptionVo> ProjectPaymentController::*options)
{
    // The fetch holds its own share of the gateway, which therefore outlives a controller
    // destroyed during the load.
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<DictOptionVo> fetch = [gateway, dictType] { return gateway->loadDict(dictType); };
    co_await loadOptions(fetch, loading, options);
}

QCoro::Task<void> ProjectPaymentController::loadSupplierOptions()
{
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<SupplierVo> fetch = [gateway] { return gateway->loadSuppliers(QString(), 1, 50); };
    co_await loadOptions(fetch, &ProjectPaymentController::m_loadingSuppliers,
                         &ProjectPaymentController::m_supplierOptions);
}

QCoro::Task<void> ProjectPaymentController::loadDeptOptions()
{
    const std::shared_ptr<ProjectPaymentGateway> gateway = m_gateway;
    const OptionsFetch<DictOptionVo> fetch = [gateway] { return gateway->loadDepartments(); };
    co_await loadOptions(fetch, &ProjectPaymentController::m_loadingDepts,
                         &ProjectPaymentController::m_deptOptions);
}
