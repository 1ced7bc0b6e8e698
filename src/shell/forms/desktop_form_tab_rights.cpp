/*
 * Answers whether the shell currently grants something, reading its state at the moment of the
 * question. The two shell queries refuse on a null or no longer current shell before they touch
 * navigation. The submit check packs the same caution into a closure that a form tab can keep and
 * call again before each save.
 */
#include "shell/forms/desktop_form_tab_rights.h"

#include "shell/forms/desktop_form_resubmission.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_workspace_controller.h"

bool desktopShellAllows(const DesktopShellState *state, const QString &code, DesktopFeatureAction action)
{
    return state && state->isCurrent() && state->navigation()->canPerformFeatureAction(code, action);
}

bool desktopShellEnters(const DesktopShellState *state, const QString &code)
{
    return state && state->isCurrent() && state->navigation()->canEnterFeature(code);
}

QString desktopFormTabId(const DesktopDestinationPageRequest &request)
{
    return request.entry ? request.entry->id() : QString();
}

std::function<bool()> desktopFormTabSubmitCheck(DesktopFormTabRights rights, const QString &tabId,
                                                std::shared_ptr<DesktopFormResubmission> seed, bool editing)
{
    return [rights = std::move(rights), tabId, seed = std::move(seed), editing] {
        // Fetched on every call instead of captured, so a feature that has let go of the shell
        // makes the check fail.
        DesktopShellState *state = rights.shell ? rights.shell() : nullptr;
        if (!state || !state->isCurrent() || !state->workspace()->entryFor(tabId)) {
            return false;
        }
        // With a seed, neither the create nor the edit right is asked and `editing` has no effect;
        // the comparison below is by pointer, not by content.
        if (!seed) {
            return rights.allows &&
                   rights.allows(editing ? DesktopFeatureAction::edit : DesktopFeatureAction::create);
        }
        // A newer resubmission of the same record replaced this one: the old page may not save.
        return state->resubmission(tabId) == seed;
    };
}
