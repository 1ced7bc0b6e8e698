/*
 * Answers form completion's questions and requests by passing them to the shell state. The state
 * is held weakly: once it is destroyed, questions get false or an empty id and requests do
 * nothing, so a submission that finishes late can still call in.
 */
#include "shell/main/desktop_shell_form_completion_host.h"

#include "shell/main/desktop_shell_state.h"

DesktopShellFormCompletionHost::DesktopShellFormCompletionHost(DesktopShellState *state)
    : m_state(state)
{}

bool DesktopShellFormCompletionHost::isCurrent() const
{
    return m_state && m_state->isCurrent();
}

bool DesktopShellFormCompletionHost::isTabOpen(const QString &tabId) const
{
    return m_state && m_state->workspace()->entryFor(tabId).has_value();
}

QString DesktopShellFormCompletionHost::activeTabId() const
{
    // An empty id stands for no state, so callers must not take it for an open tab.
    return m_state ? m_state->workspace()->activeId() : QString();
}

bool DesktopShellFormCompletionHost::hasResubmitSeed(const QString &tabId) const
{
    return m_state && m_state->resubmission(tabId) != nullptr;
}

void DesktopShellFormCompletionHost::finishResubmission(const QString &tabId)
{
    if (m_state) {
        m_state->finishResubmission(tabId);
    }
}

void DesktopShellFormCompletionHost::closeFormTab(const QString &tabId)
{
    if (m_state) {
        m_state->closeFormTab(tabId);
    }
}

void DesktopShellFormCompletionHost::activateTab(const QString &tabId)
{
    if (!m_state) {
        return;
    }
    // The state activates entries, not ids, so the id is looked up first; a tab that has closed
    // meanwhile is left alone.
    if (const std::optional<DesktopNavigationEntry> entry = m_state->workspace()->entryFor(tabId)) {
        m_state->activateWorkspaceEntry(*entry);
    }
}

void DesktopShellFormCompletionHost::openWorkbench()
{
    if (m_state) {
        m_state->openWorkbenchFromTab();
    }
}
