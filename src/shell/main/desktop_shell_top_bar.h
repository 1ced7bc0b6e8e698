#pragma once

#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class DesktopElidedLabel;
class DesktopIconButton;
class DesktopIconView;
class DesktopRichTextImageLoader;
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
    // Whether the account button shows the avatar's picture rather than the person icon.
    bool showsAvatarPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class AvatarView;

    void layoutCompany();
    // Starts loading the picture of a new avatar address; a blank or unusable one shows the icon.
    void showAvatar(const std::optional<QString> &address);
    // Shows the current address's picture once it has loaded, the icon until then or when it failed.
    void applyAvatar();

    Actions m_actions;
    DesktopShellTopBarInputs m_inputs;
    DesktopIconButton *m_toggle;
    QWidget *m_crumbChevron;
    DesktopElidedLabel *m_title;
    DesktopShellCompanyBadge *m_company;
    DesktopIconButton *m_bell;
    DesktopUnreadBadge *m_bellBadge;
    QToolButton *m_account;
    AvatarView *m_avatar;
    DesktopRichTextImageLoader *m_avatarLoader;
    std::optional<QUrl> m_avatarSource;
    QMenu *m_accountMenu = nullptr;
};
