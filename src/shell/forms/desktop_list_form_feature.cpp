/*
 * Carries the shared life cycle of a feature that pairs a list with a form. Notifiers and contexts
 * gathered by the header's templates are tracked through guarded pointers; release() unhooks them
 * from the shell and dispose() then ends the held ones. The callbacks handed out guard the feature
 * by pointer and recheck state when called, so they can outlast it. Form completion passes through
 * one method that either runs the full sequence or reloads just the list.
 */
#include "shell/forms/desktop_list_form_feature.h"

#include "core/workspace/desktop_workspace_context_controller.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/navigation/desktop_navigation_entry.h"

DesktopListFormFeature::DesktopListFormFeature(DesktopShellState &state, QString code)
    : m_state(&state)
    , m_code(std::move(code))
    , m_dialog(std::make_shared<DesktopFormDialogFlag>())
{}

DesktopListFormFeature::~DesktopListFormFeature()
{
    // A subclass's override doesn't run from here, so whatever a subclass holds beyond this class
    // must be disposed by the subclass's own destructor.
    DesktopListFormFeature::dispose();
}

void DesktopListFormFeature::dispose()
{
    // An explicit dispose() followed by the destructor gets false here the second time, so held
    // objects are disposed once.
    if (!release()) {
        return;
    }
    for (const QPointer<ChangeNotifier> &notifier : m_held) {
        if (notifier) {
            notifier->dispose();
        }
    }
    for (const QPointer<DesktopWorkspaceContextController> &context : m_heldContexts) {
        if (context) {
            context->dispose();
        }
    }
}

bool DesktopListFormFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

DesktopWorkspaceContextController *DesktopListFormFeature::heldContext()
{
    // The feature is the context's QObject parent, which frees it; the list entry exists so
    // dispose() can end it earlier.
    return m_heldContexts.emplace_back(new DesktopWorkspaceContextController(this)).data();
}

bool DesktopListFormFeature::isLive() const
{
    return m_state && !m_disposed && m_state->isCurrent();
}

std::function<bool()> DesktopListFormFeature::currentCheck() const
{
    QPointer<const DesktopListFormFeature> self(this);
    // Unlike isLive(), this follows the shell alone and doesn't look at m_disposed.
    return [self] { return self && self->m_state && self->m_state->isCurrent(); };
}

DesktopFormFeatureAccess DesktopListFormFeature::access() const
{
    return access(m_code);
}

DesktopFormFeatureAccess DesktopListFormFeature::access(const QString &code) const
{
    QPointer<const DesktopListFormFeature> self(this);
    // True means gone here, while the callback baseDataAccess() passes means still live; keep the
    // two polarities apart.
    return DesktopFormFeatureAccess(m_state, code, [self] { return !self || self->m_disposed; });
}

QString DesktopListFormFeature::domainCode(const QString &code) const
{
    return access(code).feature();
}

DesktopBaseDataAccess DesktopListFormFeature::baseDataAccess(const QString &code, bool exports) const
{
    QPointer<const DesktopListFormFeature> self(this);
    return desktopBaseDataAccess(m_state, code, exports, [self] { return self && !self->m_disposed; });
}

bool DesktopListFormFeature::release()
{
    if (m_disposed) {
        return false;
    }
    // Set before the disconnects, so a nested call already returns false.
    m_disposed = true;
    for (const QPointer<QObject> &notifier : m_watched) {
        if (notifier) {
            disconnect(notifier, nullptr, m_state, nullptr);
        }
    }
    m_watched.clear();
    return true;
}

void DesktopListFormFeature::openEditTab(const QString &tabId, const QString &title,
                                         DesktopDestination destination, const QString &recordId,
                                         const QString &rightCode)
{
    if (!isLive() || (!rightCode.isEmpty() && !access(rightCode).allows(DesktopFeatureAction::edit))) {
        return;
    }
    m_state->openEditTab(DesktopNavigationEntry(tabId, title, destination), recordId);
}

void DesktopListFormFeature::completeListOnly(const std::function<void()> &complete)
{
    // The completion may destroy the feature, so the flag is reset only if it still exists.
    // completeForm() sees the flag only when `complete` reaches it before returning.
    QPointer<DesktopListFormFeature> self(this);
    m_reloadingListOnly = true;
    complete();
    if (self) {
        m_reloadingListOnly = false;
    }
}

void DesktopListFormFeature::completeForm(const QString &formTabId, const DesktopFormCompletionRow &row)
{
    // The shell is used unchecked: completeFormTab() has already returned for a missing shell or a
    // disposed feature.
    DesktopFormCompletionHost &host = m_state->formCompletion();
    if (m_reloadingListOnly) {
        if (host.isCurrent() && row.reloadList && host.isTabOpen(row.listFeatureCode)) {
            row.reloadList();
        }
        return;
    }
    completeDesktopFormSubmission(host, formTabId, row);
}
