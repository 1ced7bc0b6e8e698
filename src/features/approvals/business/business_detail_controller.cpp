/*
 * Runs a detail load through an injected loader and publishes its progress as one load state. Each
 * load and each reset takes a new number from one counter, and a finished load publishes only
 * while its number is still the newest. The waiting part works on copies and a guarded pointer, so
 * it can finish after the controller has gone.
 */
#include "features/approvals/business/business_detail_controller.h"

#include "core/errors.h"

#include <exception>
#include <optional>

BusinessDetailController::BusinessDetailController(BusinessDetailLoader loader, QObject *parent)
    : ChangeNotifier(parent)
    , m_loader(std::move(loader))
{}

BusinessDetailController::~BusinessDetailController() = default;

QCoro::Task<BusinessDetailPresentation> BusinessDetailController::load(QString businessId,
                                                                       AppBusinessType businessType)
{
    // If load A takes 1 and load B takes 2, A ending last finds 2 in the counter and leaves the
    // state alone.
    const quint64 requestId = ++m_requestId;
    publish(AppLoadState<BusinessDetailPresentation>::loading());
    return run(QPointer<BusinessDetailController>(this), m_loader, std::move(businessId), businessType,
               requestId);
}

void BusinessDetailController::reset()
{
    ++m_requestId;
    publish(AppLoadState<BusinessDetailPresentation>::initial());
}

QCoro::Task<BusinessDetailPresentation>
BusinessDetailController::run(QPointer<BusinessDetailController> self, BusinessDetailLoader loader,
                              QString businessId, AppBusinessType businessType, quint64 requestId)
{
    std::optional<BusinessDetailPresentation> presentation;
    std::exception_ptr failure;
    try {
        presentation = co_await loader(std::move(businessId), businessType);
    } catch (...) {
        // Kept so that the state is published before the failure goes on to the caller.
        failure = std::current_exception();
    }
    if (self && self->isCurrent(requestId)) {
        self->publish(failure ? AppLoadState<BusinessDetailPresentation>::failure(AppError::from(failure))
                              : AppLoadState<BusinessDetailPresentation>::content(*presentation));
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return *std::move(presentation);
}

bool BusinessDetailController::isCurrent(quint64 requestId) const
{
    return !isDisposed() && m_requestId == requestId;
}

void BusinessDetailController::publish(AppLoadState<BusinessDetailPresentation> state)
{
    m_state = std::move(state);
    notifyListeners();
}
