/*
 * Opens the settlement form page through the shared form dialog helper, giving it the page and
 * options types, the caller's submit condition, the controller and the question asked before
 * discarding.
 */
#include "features/settlements/pages/desktop_project_settlement_dialog.h"

#include "features/settlements/pages/desktop_project_settlement_page.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopProjectSettlementDialog(std::function<bool()> canSubmit, QWidget *context,
                                                     DesktopProjectSettlementController *controller)
{
    return showDesktopFormPageDialog<DesktopProjectSettlementPage, DesktopProjectSettlementPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增项目结算？"));
}
