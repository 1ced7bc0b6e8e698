#pragma once

#include "core/files/desktop_file_choosers.h"
#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

#include <functional>

class DesktopModalRoute;
class DesktopPayablePaymentController;
class QWidget;

// The payment of the ticked payables of one payee ("发起付款"): the priced preview with an amount per
// payable, checked as typed (a refused amount is told in its row and nothing is sent), the total, the
// preview's export "挂账付款预览", and the confirm step "确认挂账付款". Closes with true once the service
// took the payment, false otherwise. The caller owns the controller and disposes it afterwards.
QCoro::Task<bool>
showDesktopPayablePaymentDialog(QWidget *context, DesktopPayablePaymentController *controller,
                                QList<DesktopProjectPayableRow> rows,
                                std::function<void(DesktopModalRoute *route)> opened = {},
                                DesktopSaveLocationChooser chooser = systemSaveLocationChooser());
