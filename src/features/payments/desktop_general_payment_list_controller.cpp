#include "features/payments/desktop_general_payment_list_controller.h"

#include "core/async/ignoring_failure.h"
#include "features/payments/av_admin_payment_repository.h"

template class DesktopPaymentListRepositoryOf<DesktopGeneralPaymentListApi, GeneralPaymentRepository>;
template class AvPaymentListRepositoryOf<AvAdminPaymentRepository, DesktopGeneralPaymentListRepository,
                                         AvAdminPaymentApi>;
template class DesktopListController<DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery, Json>;
template class DesktopRepositoryListController<
    DesktopGeneralPaymentListRepository, DesktopGeneralPaymentListRow, DesktopGeneralPaymentListQuery, Json>;
template class DesktopPaymentListController<DesktopGeneralPaymentListRepository>;

QCoro::Task<void> DesktopGeneralPaymentListController::loadFeeTypeLabels(bool force)
{
    if (isDisposed()) {
        co_return;
    }
    if (!m_runningLabels) {
        if (m_feeTypeLabelsLoaded && !force) {
            co_return;
        }
        // Held before the load starts: a load that ends at once has already let go of it.
        const SharedResult<void> started;
        m_runningLabels = started;
        ignoringFailure(runFeeTypeLabelLoad(this, repository(), m_labelStamp.next(), started));
        co_await started;
        co_return;
    }
    const SharedResult<void> running = *m_runningLabels;
    co_await running;
}

QCoro::Task<void> DesktopGeneralPaymentListController::runFeeTypeLabelLoad(
    QPointer<DesktopGeneralPaymentListController> self,
    std::shared_ptr<DesktopGeneralPaymentListRepository> repository, quint64 ticket, SharedResult<void> done)
{
    self->m_feeTypeLabelsError.reset();
    self->notifyListeners();
    QCoro::Task<std::optional<DesktopListPaging::Reply<DesktopGeneralPaymentFeeTypeLabels>>> read =
        DesktopListPaging::Stamped<DesktopGeneralPaymentFeeTypeLabels>::await(
            self.data(), self->m_labelStamp, ticket,
            [repository] { return repository->loadFeeTypeLabels(); });
    std::optional<DesktopListPaging::Reply<DesktopGeneralPaymentFeeTypeLabels>> reply =
        co_await std::move(read);
    if (reply) {
        if (reply->value) {
            self->m_feeTypeLabels = std::move(*reply->value);
            self->m_feeTypeLabelsLoaded = true;
        } else {
            self->m_feeTypeLabelsError = std::move(reply->failure);
        }
        self->m_runningLabels.reset();
        self->notifyListeners();
    }
    // Every caller waiting on the load goes on, also when the controller went meanwhile.
    done.setDone();
}

void DesktopGeneralPaymentListController::dispose()
{
    if (isDisposed()) {
        return;
    }
    m_labelStamp.invalidate();
    DesktopPaymentListController::dispose();
}

QCoro::Task<void> DesktopGeneralPaymentListController::loadBesidePage()
{
    return loadFeeTypeLabels();
}
