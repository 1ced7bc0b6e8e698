#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopProjectCostEntryController;
class QWidget;

// Shows the form for a new cost entry in a modal dialog: true after a save, false when it was closed
// otherwise. The controller stays the caller's; a close asks before unsaved changes are dropped and is
// refused while attachments upload or a save runs.
QCoro::Task<bool> showDesktopProjectCostEntryDialog(std::function<bool()> canSubmit, QWidget *context,
                                                    DesktopProjectCostEntryController *controller);
