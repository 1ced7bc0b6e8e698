#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopLaborAccountingController;
class QWidget;

// Shows the form for a new labour report in the modal dialog "新增用工核算": true after a save, false
// when it was closed otherwise. A given controller stays the caller's; without one the dialog makes a
// factory one and disposes it once it closed. A close asks before unsaved changes are dropped and is
// refused while a save runs.
QCoro::Task<bool> showDesktopLaborAccountingDialog(std::function<bool()> canSubmit, QWidget *context,
                                                   DesktopLaborAccountingController *controller);
