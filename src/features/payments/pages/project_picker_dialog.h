#pragma once

#include "features/payments/desktop_project_payment_controller.h"

#include <QCoro/QCoroTask>

#include <optional>

class QWidget;

// The project chooser of the project payment form, a definition over the kit's picker: a keyword
// search over the controller's project page (the first 50), run once on opening and again on Enter or
// its button; a failed search shows "项目加载失败，请重试" over the list it keeps.
QCoro::Task<std::optional<DesktopProjectPaymentProject>>
showProjectPickerDialog(QWidget *context, DesktopProjectPaymentController *controller);
