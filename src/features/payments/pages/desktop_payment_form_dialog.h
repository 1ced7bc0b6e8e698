#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopGeneralPaymentController;
class DesktopProjectPaymentController;
class QWidget;

// Shows the form for a new project payment in a modal dialog: true after a save, false when it was
// closed otherwise. A given controller stays the caller's; without one the dialog makes a factory
// controller and disposes it when it ends. A close asks before unsaved changes are dropped and is
// refused while attachments are picked or uploaded or a save runs.
QCoro::Task<bool> showDesktopProjectPaymentDialog(std::function<bool()> canSubmit, QWidget *context,
                                                  DesktopProjectPaymentController *controller = nullptr);

// Shows the form for a new general payment in a modal dialog: true after a save, false when it was
// closed otherwise. A given controller stays the caller's; without one the dialog makes a factory
// controller and disposes it when it ends. A close asks before unsaved changes are dropped and is
// refused while attachment work or a save runs.
QCoro::Task<bool> showDesktopGeneralPaymentDialog(std::function<bool()> canSubmit, QWidget *context,
                                                  DesktopGeneralPaymentController *controller = nullptr);
