#pragma once

#include "shell/main/desktop_shell_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class DesktopApprovalDetailController;
class DesktopApprovalInboxController;
class DesktopShellState;

// The approval objects one shell shares between its pages: the approval inbox with its four task
// lists, the approval detail that list pages show in their detail dialogs, and which list of the
// task section the inbox shows.
class DesktopApprovalsShellFeature final : public DesktopShellFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopApprovalsShellFeature)

public:
    explicit DesktopApprovalsShellFeature(DesktopShellState &state);
    ~DesktopApprovalsShellFeature() override;

    // Registers the module and the facts of the inbox destination.
    static void registerModule();

    void dispose() override;
    void entryOpened(const DesktopNavigationEntry &entry, DesktopEntryOpening how) override;
    // Gaining the waiting tasks loads the list the inbox shows.
    void accessChanged() override;

    DesktopApprovalDetailController *approvalDetail() const { return m_approvalDetail; }
    DesktopApprovalInboxController *inbox() const { return m_inbox; }

    // The approval list an entry of the task section shows.
    static QString approvalKeyOf(const QString &entryId);
    // The list the inbox shows: the one of the task entry last brought to the front.
    const QString &approvalTab() const { return m_approvalTab; }
    // Loads the approval list of a key; the inbox's first load unless replaced.
    void setApprovalListLoader(std::function<void(const QString &key)> loader);

private:
    void loadApprovalList();

    QPointer<DesktopShellState> m_state;
    DesktopApprovalDetailController *m_approvalDetail = nullptr;
    DesktopApprovalInboxController *m_inbox = nullptr;
    QString m_approvalTab = QStringLiteral("wait");
    std::function<void(const QString &key)> m_approvalListLoader;
    bool m_waitingTasksAccessible = false;
    bool m_disposed = false;
};
