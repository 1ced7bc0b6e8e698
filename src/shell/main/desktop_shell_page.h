#pragma once

#include "shell/app/desktop_main_screen_factory.h"
#include "shell/main/desktop_shell_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class DesktopShellBannerCard;
class DesktopShellTopBar;
class DesktopSidebar;
class DesktopWorkspaceHost;
class DesktopWorkspaceTabs;

// The main screen of one management scope: sidebar, top bar, tab strip and the page of the active tab.
// The application root makes a new one for every scope; an old one ignores every later event.
class DesktopShellPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellPage)

public:
    static QString closeConfirmationTitle();
    // The question before closing tabs: those with unsaved changes lose them; those whose last save
    // went out without an answer may have stored their record.
    static QString closeConfirmationMessage(const QStringList &titles, const QStringList &maybeSaved = {});

    explicit DesktopShellPage(DesktopMainScreenArguments arguments, DesktopShellServices services = {},
                              QWidget *parent = nullptr);
    ~DesktopShellPage() override;

    DesktopShellState *state() const { return m_state; }
    DesktopSidebar *sidebar() const { return m_sidebar; }
    DesktopShellTopBar *topBar() const { return m_topBar; }
    DesktopWorkspaceTabs *tabs() const { return m_tabs; }
    DesktopWorkspaceHost *host() const { return m_host; }

    // Shows the state now instead of after the pending events.
    void rebuildNow();

    // The announcement card; hidden while there is none or the window is in the background.
    DesktopShellBannerCard *banner() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void scheduleRebuild();
    void rebuild();
    void rebuildHost();
    void placeBanner();
    static QCoro::Task<bool> confirmDiscard(QPointer<DesktopShellPage> self, QStringList titles,
                                            QStringList maybeSaved);
    static QCoro::Task<void> runSignOut(QPointer<DesktopShellPage> self);

    DesktopShellState *m_state;
    DesktopSidebar *m_sidebar = nullptr;
    DesktopShellTopBar *m_topBar = nullptr;
    DesktopWorkspaceTabs *m_tabs = nullptr;
    DesktopWorkspaceHost *m_host = nullptr;
    // A child of the window, so that it stands above the window's dialogs.
    QPointer<DesktopShellBannerCard> m_banner;
    bool m_rebuildPending = false;
    bool m_signingOut = false;
};
