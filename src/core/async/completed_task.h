#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <exception>
#include <utility>

// A task that is already done: what an operation that has nothing to do (after disposal, say) returns
// when its callers await it like any other.
inline QCoro::Task<void> completedTask()
{
    co_return;
}

// A task already done with the value: an answer known before anything is sent (a refused submit's
// outcome, say).
template <typename T>
QCoro::Task<T> completedTask(T value)
{
    co_return std::move(value);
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

// A task that fails with StateError(text) when awaited: the refusal of an operation that sends
// nothing, met where its callers await it.
template <typename T = void>
QCoro::Task<T> refusedTask(QString text)
{
    return failedTask<T>(std::make_exception_ptr(StateError(std::move(text))));
}
