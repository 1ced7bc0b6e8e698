#pragma once

#include <QCoro/QCoroTask>

// A task that is already done: what an operation that has nothing to do (after disposal, say) returns
// when its callers await it like any other.
inline QCoro::Task<void> completedTask()
{
    co_return;
}
