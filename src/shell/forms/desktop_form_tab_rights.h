#pragma once

#include "shell/forms/desktop_form_page_options.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

class DesktopFormResubmission;

// What a feature's form tabs ask of their feature when they check: the shell while the feature still
// serves it (null once it let go of it), and whether the user may perform an action on the feature now.
struct DesktopFormTabRights
{
    std::function<DesktopShellState *()> shell;
    std::function<bool(DesktopFeatureAction action)> allows;
};

// Whether the shell still serves its scope and its user may perform the action on the feature.
bool desktopShellAllows(const DesktopShellState *state, const QString &code, DesktopFeatureAction action);
// Whether the shell still serves its scope and its user may enter the feature.
bool desktopShellEnters(const DesktopShellState *state, const QString &code);

// The id of the tab a destination page is asked for; empty for the workbench.
QString desktopFormTabId(const DesktopDestinationPageRequest &request);

// The submit check of a form tab: the shell is current, the tab still open, and the create or edit
// right holds; for a resubmission, the tab still holds the very resubmission it was given.
std::function<bool()> desktopFormTabSubmitCheck(DesktopFormTabRights rights, const QString &tabId,
                                                std::shared_ptr<DesktopFormResubmission> seed, bool editing);

// What every form tab's page options get: cancel closes the tab; while the shell is served, a save
// ends in `complete` of the tab, a save whose outcome is unknown in `reloadList` of it (the tab stays),
// and the tab's resubmission or edited record comes with its submit check. False when the shell is no
// longer served: the options then only cancel.
template <typename Controller>
bool bindDesktopFormTab(DesktopFormPageOptions<Controller> &options,
                        const DesktopDestinationPageRequest &request, const DesktopFormTabRights &rights,
                        std::function<void(const QString &tabId)> complete,
                        std::function<void(const QString &tabId)> reloadList = {})
{
    const QString tabId = desktopFormTabId(request);
    options.onCancel = request.closeActiveWorkspace;
    DesktopShellState *state = rights.shell ? rights.shell() : nullptr;
    if (!state) {
        return false;
    }
    options.onSubmitted = [complete = std::move(complete), tabId] {
        if (complete) {
            complete(tabId);
        }
    };
    options.onMaybeSaved = [reloadList = std::move(reloadList), tabId] {
        if (reloadList) {
            reloadList(tabId);
        }
    };
    options.resubmit = state->resubmission(tabId);
    options.editBusinessId = state->editRecordId(tabId);
    options.canSubmit =
        desktopFormTabSubmitCheck(rights, tabId, options.resubmit, options.editBusinessId.has_value());
    return true;
}
