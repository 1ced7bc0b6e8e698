#pragma once

#include <QCoro/QCoroTask>

#include <functional>

class DesktopProjectSettlementController;
class QWidget;

// The dialog of a new settlement over the context, with the given controller or a factory one it
// makes and disposes; "确定" waits while `canSubmit` answers false. Completes with true once saved.
QCoro::Task<bool>
showDesktopProjectSettlementDialog(std::function<bool()> canSubmit, QWidget *context,
                                   DesktopProjectSettlementController *controller = nullptr);
