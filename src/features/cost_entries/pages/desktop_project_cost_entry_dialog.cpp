/*
 * Opens the new cost entry form by giving the shared form page dialog the page type, its options
 * type and the question about dropping the entry, and returns that dialog's task.
 */
#include "features/cost_entries/pages/desktop_project_cost_entry_dialog.h"

#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopProjectCostEntryDialog(std::function<bool()> canSubmit, QWidget *context,
                                                    DesktopProjectCostEntryController *controller)
{
    return showDesktopFormPageDialog<DesktopProjectCostEntryPage, DesktopProjectCostEntryPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增成本录入？"));
}
