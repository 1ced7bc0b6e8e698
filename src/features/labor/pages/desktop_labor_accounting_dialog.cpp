/*
 * Opens the labour form page through the shared form dialog template, passing on the caller's
 * submit check, context and controller together with the question for giving up a new entry.
 */
#include "features/labor/pages/desktop_labor_accounting_dialog.h"

#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopLaborAccountingDialog(std::function<bool()> canSubmit, QWidget *context,
                                                   DesktopLaborAccountingController *controller)
{
    return showDesktopFormPageDialog<DesktopLaborAccountingPage, DesktopLaborAccountingPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增用工核算？"));
}
