#pragma once

#include "core/async/shared_result.h"

#include <QtCore/QList>

#include <exception>

// Replies of a fake gateway's operations, header-only because every test file builds into its own
// executable.

// The replies of one operation: a value or a failure at once, or held for the test to hand over later.
template <typename T>
struct HeldReplies
{
    T value{};
    std::exception_ptr failure;
    bool hold = false;
    QList<SharedResult<T>> held;

    SharedResult<T> next()
    {
        SharedResult<T> reply;
        if (hold) {
            held.append(reply);
        } else if (failure) {
            reply.setException(failure);
        } else {
            reply.setValue(value);
        }
        return reply;
    }
};

// The reply of a write: held into `held` when `hold`, else done or failed at once.
inline SharedResult<void> nextHeldWrite(bool hold, QList<SharedResult<void>> &held,
                                        const std::exception_ptr &failure)
{
    SharedResult<void> reply;
    if (hold) {
        held.append(reply);
    } else if (failure) {
        reply.setException(failure);
    } else {
        reply.setDone();
    }
    return reply;
}

template <typename T>
QCoro::Task<T> awaitHeldReply(SharedResult<T> reply)
{
    co_return co_await reply;
}

inline QCoro::Task<void> awaitHeldWrite(SharedResult<void> reply)
{
    co_await reply;
}
