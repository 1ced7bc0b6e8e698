/*
 * Instantiates the list templates for general payments and keeps the fee type labels beside the
 * page. Page loads and outside callers go through loadFeeTypeLabels, so they share one load state.
 */
#include "features/payments/desktop_general_payment_list_controller.h"

#include "features/payments/av_admin_payment_repository.h"

template class DesktopTotalledListRepositoryOf<DesktopGeneralPaymentListApi, GeneralPaymentRepository>;
template class AvPaymentListRepositoryOf<AvAdminPaymentRepository, DesktopGeneralPaymentListRepository,
                                         AvAdminPaymentApi>;
template class DesktopListController<DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery, Json>;
template class DesktopRepositoryListController<
    DesktopGeneralPaymentListRepository, DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery, Json>;
template class DesktopTotalledListController<DesktopGeneralPaymentListRepository>;

QCoro::Task<void> DesktopGeneralPaymentListController::loadFeeTypeLabels(bool force)
{
    // The lambda holds its own reference, keeping the repository alive until the load is done with
    // it.
    const std::shared_ptr<DesktopGeneralPaymentListRepository> labels = repository();
    return m_feeTypeLabels.load(
        this, force, [labels] { return labels->loadFeeTypeLabels(); }, [this] { notifyListeners(); });
}

void DesktopGeneralPaymentListController::dispose()
{
    if (isDisposed()) {
        return;
    }
    // Dropped before the base is disposed, because the load's change callback notifies this
    // controller's listeners.
    m_feeTypeLabels.drop();
    DesktopTotalledListController::dispose();
}

QCoro::Task<void> DesktopGeneralPaymentListController::loadBesidePage()
{
    // Not forced, so later page loads reuse labels already loaded.
    return loadFeeTypeLabels();
}
