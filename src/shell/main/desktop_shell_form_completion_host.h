#pragma once

#include "shell/forms/desktop_form_submission_completion.h"

#include <QtCore/QPointer>

class DesktopShellState;

// Form completion over the shell's own workspace tabs, edit record ids and router.
class DesktopShellFormCompletionHost final : public DesktopFormCompletionHost
{
public:
    explicit DesktopShellFormCompletionHost(DesktopShellState *state);

    bool isCurrent() const override;
    bool isTabOpen(const QString &tabId) const override;
    QString activeTabId() const override;
    // The tab holds the resubmission of a returned record.
    bool hasResubmitSeed(const QString &tabId) const override;
    void finishResubmission(const QString &tabId) override;
    void closeFormTab(const QString &tabId) override;
    void activateTab(const QString &tabId) override;
    void openWorkbench() override;

private:
    QPointer<DesktopShellState> m_state;
};
