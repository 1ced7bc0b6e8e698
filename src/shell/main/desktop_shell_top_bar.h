#pragma once

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopElidedLabel;
class DesktopIconButton;
class DesktopIconView;
class DesktopShellCompanyBadge;
class DesktopUnreadBadge;
class QLabel;
class QMenu;
class QToolButton;

// The account menu's choices, in menu order.
enum class DesktopAccountAction
{
    profile,
    logout
};

// What the shell hands the top bar on every update.
struct DesktopShellTopBarInputs
{
    QString title;
    int unreadTotal = 0;
    std::optional<QString> avatarUrl;
    std::optional<QString> companyName;
    bool companyLoading = false;
    std::optional<QString> companyError;
};

// The band above the workspace: navigation toggle, breadcrumb, company, bell and account menu.
class DesktopShellTopBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellTopBar)

public:
    struct Actions
    {
        std::function<void()> toggleNavigation;
        std::function<void()> openMessages;
        std::function<void()> openProfile;
        std::function<void()> signOut;
        std::function<void()> reloadCompany;
    };

    static constexpr int barHeight = 50;

    explicit DesktopShellTopBar(Actions actions, QWidget *parent = nullptr);

    void setInputs(const DesktopShellTopBarInputs &inputs);
    const DesktopShellTopBarInputs &inputs() const { return m_inputs; }

    // Runs the account menu's choice, as picking it in the menu does.
    void chooseAccountAction(DesktopAccountAction action);
    // The account menu, made on first use; it opens below the account button.
    QMenu *accountMenu();
    DesktopShellCompanyBadge *companyBadge() const { return m_company; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutCompany();

    Actions m_actions;
    DesktopShellTopBarInputs m_inputs;
    DesktopIconButton *m_toggle;
    QWidget *m_crumbChevron;
    DesktopElidedLabel *m_title;
    DesktopShellCompanyBadge *m_company;
    DesktopIconButton *m_bell;
    DesktopUnreadBadge *m_bellBadge;
    QToolButton *m_account;
    DesktopIconView *m_avatar;
    QMenu *m_accountMenu = nullptr;
};
