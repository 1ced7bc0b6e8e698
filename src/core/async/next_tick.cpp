/*
 * Wakes the awaiting coroutine from a zero-delay timer through a shared result.
 */
#include "core/async/next_tick.h"

#include "core/async/shared_result.h"

#include <QtCore/QTimer>

QCoro::Task<void> nextTick()
{
    SharedResult<void> tick;
    QTimer::singleShot(0, [tick]() mutable { tick.setDone(); });
    co_await tick;
}
