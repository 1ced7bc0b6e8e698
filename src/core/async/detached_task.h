#pragma once

#include <QCoro/QCoroTask>

#include <utility>

// Runs a task whose caller does not wait for it. Its failure has nowhere to go: the operations run
// this way keep their own failure state (a controller's error text), so it is dropped here instead
// of escaping the event loop.
template <typename T>
QCoro::Task<void> runDetachedTask(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}
