#pragma once

#include <QCoro/QCoroTask>

// Resumes on a later turn of the event loop: work queued now never runs inside the call that queued it.
QCoro::Task<void> nextTick();
