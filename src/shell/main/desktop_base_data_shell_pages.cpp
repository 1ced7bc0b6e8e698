/*
 * Turns what the shell answers about one feature code into the access record of a base-data page
 * and into a busy reporter for that code. Each right is built once as a live check, then called
 * once to fill the matching flag. The callbacks hold the shell state through a QPointer, so they
 * don't keep it alive.
 */
#include "shell/main/desktop_base_data_shell_pages.h"

#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/desktop_workspace_controller.h"

DesktopBaseDataAccess desktopBaseDataAccess(QPointer<DesktopShellState> state, const QString &code,
                                            bool exports, std::function<bool()> alive)
{
    const auto allows = [state, code, alive](DesktopFeatureAction action) {
        return [state, code, alive, action] { return alive() && desktopShellAllows(state, code, action); };
    };
    // `alive` must hold a callable: this check runs a few lines below, before the function
    // returns, and calling an empty std::function throws.
    const auto enters = [state, code, alive] { return alive() && desktopShellEnters(state, code); };
    DesktopBaseDataAccess access;
    access.canReadNow = enters;
    access.read = enters();
    access.canCreateNow = allows(DesktopFeatureAction::create);
    access.create = access.canCreateNow();
    access.canEditNow = allows(DesktopFeatureAction::edit);
    access.edit = access.canEditNow();
    access.canDeleteNow = allows(DesktopFeatureAction::delete_);
    access.remove = access.canDeleteNow();
    if (exports) {
        access.canExportNow = allows(DesktopFeatureAction::export_);
        access.exportList = access.canExportNow();
    } else {
        access.canExportNow = [] { return false; };
    }
    return access;
}

std::function<void(bool busy)> desktopBaseDataBusy(QPointer<DesktopShellState> state, const QString &code)
{
    return [state, code](bool busy) {
        // A report arriving after the shell state is destroyed or no longer current is dropped.
        if (state && state->isCurrent()) {
            state->workspace()->setBusy(code, busy);
        }
    };
}
