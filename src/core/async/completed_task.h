#pragma once

#include <QCoro/QCoroTask>

#include <exception>

// A task that is already done: what an operation that has nothing to do (after disposal, say) returns
// when its callers await it like any other.
inline QCoro::Task<void> completedTask()
{
    co_return;
}

// A task that fails with `failure` when awaited: a call refused before anything was sent, handed to
// callers that await it like any other.
template <typename T = void>
QCoro::Task<T> failedTask(std::exception_ptr failure)
{
    std::rethrow_exception(failure);
    // Never reached; it makes the function a coroutine (`T()` is void for a void task).
    co_return T();
}
