/*
 * Runs a list write as one coroutine: begin, write, then reload or end, with a write's failure
 * held back until the busy state is settled.
 */
#include "core/async/desktop_reloading_write.h"

QCoro::Task<void> runDesktopReloadingWrite(QPointer<QObject> owner, std::function<QCoro::Task<void>()> write,
                                           DesktopReloadingWrite steps)
{
    steps.begin();
    std::exception_ptr failure;
    try {
        QCoro::Task<void> running = write();
        co_await std::move(running);
    } catch (...) {
        failure = std::current_exception();
    }
    // `owner` is tested first because the steps may reach into it, as `opensBy` captures its
    // members by reference.
    if (owner && (failure || !steps.current())) {
        steps.end();
    } else if (owner) {
        QCoro::Task<void> reloading = steps.reload();
        co_await std::move(reloading);
        if (owner) {
            steps.end();
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
