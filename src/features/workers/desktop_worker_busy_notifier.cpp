/*
 * Runs one action between two notifications: the flag goes up, the action is awaited, the flag
 * comes down, and then the result or the stored failure is passed on.
 */
#include "features/workers/desktop_worker_busy_notifier.h"

#include <exception>

DesktopWorkerBusyNotifier::DesktopWorkerBusyNotifier(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopWorkerBusyNotifier::~DesktopWorkerBusyNotifier() = default;

QCoro::Task<bool> DesktopWorkerBusyNotifier::runBusy(QPointer<DesktopWorkerBusyNotifier> self,
                                                     std::function<QCoro::Task<bool>()> action)
{
    if (!self || self->isDisposed()) {
        co_return false;
    }
    self->m_busy = true;
    self->notifyListeners();
    // Holds an exception back until the flag is cleared.
    std::exception_ptr failure;
    bool done = false;
    try {
        done = co_await action();
    } catch (...) {
        failure = std::current_exception();
    }
    // Tested again because the notifier may be destroyed during the await.
    if (self) {
        self->m_busy = false;
        self->notifyListeners();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return done;
}

QCoro::Task<bool> DesktopWorkerBusyNotifier::refused()
{
    co_return false;
}
