#pragma once

#include <QCoro/QCoroTask>

#include <utility>

// Runs a task and drops its failure, for operations that keep their own failure state (a
// controller's error text, a dialog's message) and whose caller has nothing to add: started and left
// running, or awaited only for its end. A dropped task's failure would otherwise escape the event loop.
template <typename T>
QCoro::Task<void> ignoringFailure(QCoro::Task<T> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}
