/*
 * Carries reports of changes, saves and running work from a widget to the nearest enclosing scope.
 * The static mark functions look that scope up from the caller's widget each time and run the
 * matching callback, if one is set. Only the possibly-saved mark is stored here, and its signal is
 * sent only when it really changes.
 */
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtWidgets/QWidget>

DesktopWorkspaceEditScope::DesktopWorkspaceEditScope(QWidget *host, Action onChanged, Action onSaved,
                                                     BusyAction onBusy)
    : QObject(host)
    , m_onChanged(std::move(onChanged))
    , m_onSaved(std::move(onSaved))
    , m_onBusy(std::move(onBusy))
{}

void DesktopWorkspaceEditScope::setCallbacks(Action onChanged, Action onSaved, BusyAction onBusy)
{
    m_onChanged = std::move(onChanged);
    m_onSaved = std::move(onSaved);
    m_onBusy = std::move(onBusy);
    emit callbacksReplaced();
}

QWidget *DesktopWorkspaceEditScope::host() const
{
    return qobject_cast<QWidget *>(parent());
}

DesktopWorkspaceEditScope *DesktopWorkspaceEditScope::maybeOf(const QWidget *place)
{
    for (const QWidget *widget = place; widget; widget = widget->parentWidget()) {
        // Only direct children are searched. A recursive search from an ancestor would also find
        // scopes in neighbouring branches that do not enclose the place.
        if (auto *scope =
                widget->findChild<DesktopWorkspaceEditScope *>(QString(), Qt::FindDirectChildrenOnly)) {
            return scope;
        }
    }
    return nullptr;
}

void DesktopWorkspaceEditScope::markChanged(const QWidget *place)
{
    if (DesktopWorkspaceEditScope *scope = maybeOf(place); scope && scope->m_onChanged) {
        scope->m_onChanged();
    }
}

void DesktopWorkspaceEditScope::markSaved(const QWidget *place)
{
    DesktopWorkspaceEditScope *scope = maybeOf(place);
    if (!scope) {
        return;
    }
    if (scope->m_maybeSaved) {
        // Cleared and announced before the callback runs, so the host's save handler already sees
        // maybeSaved() as false.
        scope->m_maybeSaved = false;
        emit scope->maybeSavedChanged(false);
    }
    if (scope->m_onSaved) {
        scope->m_onSaved();
    }
}

void DesktopWorkspaceEditScope::markMaybeSaved(const QWidget *place)
{
    if (DesktopWorkspaceEditScope *scope = maybeOf(place); scope && !scope->m_maybeSaved) {
        scope->m_maybeSaved = true;
        emit scope->maybeSavedChanged(true);
    }
}

void DesktopWorkspaceEditScope::markBusy(const QWidget *place, bool busy)
{
    if (DesktopWorkspaceEditScope *scope = maybeOf(place); scope && scope->m_onBusy) {
        scope->m_onBusy(busy);
    }
}
