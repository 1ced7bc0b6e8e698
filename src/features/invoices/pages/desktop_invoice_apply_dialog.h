#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopInvoiceApplyController;
class QWidget;

// Shows the form for a new invoice application in a modal dialog: true after a save, false when it
// was closed otherwise. The controller stays the caller's; a close asks before unsaved changes are
// dropped and is refused while a save runs.
QCoro::Task<bool> showDesktopInvoiceApplyDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopInvoiceApplyController *controller);
