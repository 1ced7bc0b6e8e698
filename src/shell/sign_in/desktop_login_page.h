#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class DesktopAuthController;
class DesktopButton;
class DesktopCaptchaBox;
class DesktopIconButton;
class DesktopSelectMenu;
class DesktopTextInput;
class PreferenceStore;
class QBoxLayout;
class QLabel;
class QScrollArea;

// The round agreement box of the sign-in card.
class DesktopLoginAgreementCheck final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLoginAgreementCheck)

public:
    explicit DesktopLoginAgreementCheck(QWidget *parent = nullptr);
    QSize sizeHint() const override;

signals:
    // Enter while the check has the focus: ticking it is the usual last step before signing in.
    void submitted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The sign-in screen: account, password and captcha, the agreement, and the five accounts that last
// signed in. It never navigates; the application root replaces it once a session is committed.
class DesktopLoginPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopLoginPage)

public:
    static constexpr int wideLayoutMinimumWidth = 900;
    static constexpr int maximumRecentUsernames = 5;

    // Over a controller of its own and the process's preference store.
    explicit DesktopLoginPage(QWidget *parent = nullptr);
    // Takes ownership of the controller.
    DesktopLoginPage(DesktopAuthController *controller, PreferenceStore *preferences,
                     QWidget *parent = nullptr);
    ~DesktopLoginPage() override;

    bool isWide() const { return m_wide; }
    const QStringList &rememberedNames() const { return m_rememberedNames; }
    bool agreed() const { return m_agreed; }

    // Trimmed, without empty names and repeats (the first kept), at most five.
    static QStringList cleanRecentUsernames(const QStringList &names);
    // The name first, then the remembered names other than it, at most five.
    static QStringList withRecentUsername(const QString &trimmedName, const QStringList &remembered);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildBrand();
    void buildCard();
    void applyWidth(int width);
    void changed();
    void refreshRecentMenu();
    void submit();
    void refreshCaptcha();
    void showError(const QString &message);
    void recordSuccessfulUsername(const QString &name);

    static QCoro::Task<void> loadRecentUsernames(QPointer<DesktopLoginPage> self);
    static QCoro::Task<void> runSubmit(QPointer<DesktopLoginPage> self, QString code, QString password,
                                       QString username);
    static QCoro::Task<void> showLegalDocument(QPointer<DesktopLoginPage> self, QString title,
                                               QString assetPath);

    DesktopAuthController *m_controller;
    bool m_ownsController = true;
    PreferenceStore *m_preferences;
    QStringList m_rememberedNames;
    bool m_accountTouched = false;
    bool m_agreed = false;
    bool m_wide = true;
    bool m_shownOnce = false;

    QWidget *m_background;
    QScrollArea *m_scroll;
    QWidget *m_box;
    QBoxLayout *m_arrangement;
    QWidget *m_brand = nullptr;
    QWidget *m_card = nullptr;
    DesktopTextInput *m_account = nullptr;
    DesktopTextInput *m_password = nullptr;
    DesktopTextInput *m_captcha = nullptr;
    DesktopSelectMenu *m_recentMenu = nullptr;
    DesktopIconButton *m_recentTrigger = nullptr;
    DesktopCaptchaBox *m_captchaBox = nullptr;
    DesktopLoginAgreementCheck *m_agreement = nullptr;
    DesktopButton *m_userAgreementLink = nullptr;
    DesktopButton *m_privacyPolicyLink = nullptr;
    DesktopButton *m_submit = nullptr;
    QLabel *m_captchaError = nullptr;
};
