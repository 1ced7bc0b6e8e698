#pragma once

#include "core/state/write_outcome.h"

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>

class QWidget;

// Before a write whose last send got no answer goes again: true at once when `unknown` is false, else
// the answer to the question (WriteOutcome's words of `act`) asked over `context`; false once `context`
// is gone.
QCoro::Task<bool> confirmDesktopResend(QPointer<QWidget> context, bool unknown,
                                       WriteOutcome::Act act = WriteOutcome::Act::save);
