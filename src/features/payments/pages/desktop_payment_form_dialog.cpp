/*
 * Opens the two payment forms through the shared form dialog. Each function chooses the page and
 * options types and the question asked before unsaved input is dropped, and hands the rest
 * through, a null controller included. Neither is a coroutine, so the helper's task goes straight
 * to the caller with its result or exception.
 */
#include "features/payments/pages/desktop_payment_form_dialog.h"

#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/pages/desktop_general_payment_page.h"
#include "features/payments/pages/desktop_project_payment_page.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopProjectPaymentDialog(std::function<bool()> canSubmit, QWidget *context,
                                                  DesktopProjectPaymentController *controller)
{
    return showDesktopFormPageDialog<DesktopProjectPaymentPage, DesktopProjectPaymentPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增项目付款？"));
}

QCoro::Task<bool> showDesktopGeneralPaymentDialog(std::function<bool()> canSubmit, QWidget *context,
                                                  DesktopGeneralPaymentController *controller)
{
    return showDesktopFormPageDialog<DesktopGeneralPaymentPage, DesktopGeneralPaymentPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增综合付款？"));
}
