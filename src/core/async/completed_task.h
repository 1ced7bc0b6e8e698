#pragma once

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QtCore/QString>

#include <type_traits>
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

// A task already failed with StateError(text): what an operation refused before anything starts
// returns, so that its callers meet the refusal where they await it.
template <typename T = void>
QCoro::Task<T> refusedTask(QString text)
{
    throw StateError(text);
    if constexpr (std::is_void_v<T>) {
        co_return;
    } else {
        co_return T{};
    }
}
