/*
 * Takes the shell from a submitted form to what the user sees next. The decision reaches the shell
 * only through the host interface, while the handle stores host, tab id and row so that a page can
 * trigger it later without arguments. A resubmission ends early through the host; other forms go
 * through close, reload and activation in that order.
 */
#include "shell/forms/desktop_form_submission_completion.h"

void completeDesktopFormSubmission(DesktopFormCompletionHost &host, const QString &formTabId,
                                   const DesktopFormCompletionRow &row)
{
    if (!host.isCurrent() || !host.isTabOpen(formTabId)) {
        return;
    }
    if (host.hasResubmitSeed(formTabId)) {
        if (row.reloadsForResubmission && row.reloadList && host.isTabOpen(row.listFeatureCode)) {
            row.reloadList();
        }
        host.finishResubmission(formTabId);
        return;
    }
    // Read before the close, because afterwards the form's tab can no longer be the active one.
    const bool wasActive = host.activeTabId() == formTabId;
    host.closeFormTab(formTabId);
    const bool listOpen = host.isTabOpen(row.listFeatureCode);
    if (listOpen && row.reloadList) {
        row.reloadList();
    }
    // A tab the user switched to during the save keeps the front.
    if (!wasActive) {
        return;
    }
    if (listOpen) {
        host.activateTab(row.listFeatureCode);
    } else {
        host.openWorkbench();
    }
}

DesktopFormTabHandle::DesktopFormTabHandle(DesktopFormCompletionHost *host, QString tabId,
                                           DesktopFormCompletionRow row)
    : m_host(host)
    , m_tabId(std::move(tabId))
    , m_row(std::move(row))
{}

void DesktopFormTabHandle::complete() const
{
    if (m_host) {
        completeDesktopFormSubmission(*m_host, m_tabId, m_row);
    }
}

std::function<void()> DesktopFormTabHandle::completion() const
{
    // The callback carries its own copy of the handle and may outlive this object, but the host is
    // a plain pointer and must outlive the callback.
    const DesktopFormTabHandle handle = *this;
    return [handle] { handle.complete(); };
}
