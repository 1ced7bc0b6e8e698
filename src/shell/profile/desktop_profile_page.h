#pragma once

#include "core/files/desktop_file_choosers.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class DesktopButton;
class DesktopElidedLabel;
class DesktopErrorNotice;
class DesktopProfileAvatar;
class DesktopStateStack;
class DesktopTextInput;
class DesktopUserProfileController;
class QBoxLayout;
class QButtonGroup;
class QNetworkAccessManager;
class QRadioButton;

// The signed-in user's own profile: identity, the editable basic data and the avatar. It takes the
// controller from its creator and never disposes it; every opening fetches the profile again.
class DesktopProfilePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopProfilePage)

public:
    static constexpr int wideBreakpoint = 900;

    DesktopProfilePage(DesktopUserProfileController *controller, QWidget *parent = nullptr,
                       DesktopFileChooser chooser = systemFileChooser());
    ~DesktopProfilePage() override;

    // "0", "male", "男" give "0"; "1", "female", "女" give "1"; "2", "unknown", "未知" give "2"; else none.
    static std::optional<QString> normaliseSex(const QString &stored);
    // The first failed check's message, in the order the form checks them; none when all pass.
    static std::optional<QString> validationMessage(const QString &nickName, const QString &phone,
                                                    const QString &email, const std::optional<QString> &sex);
    // Every character that is not an ASCII digit removed.
    static QString digitsOf(const QString &text);

    bool isWideLayout() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildScreen();
    QWidget *buildIdentityPanel();
    QWidget *buildFormPanel();
    void onControllerChanged();
    void copyProfileIntoFields();
    void refresh();
    void applyLayout(int width);
    void selectSex(const std::optional<QString> &sex);
    void startSave();
    void startAvatarChange();
    void showRemoteAvatar(const std::optional<QString> &url);
    QCoro::Task<void> save(QString nickName, QString email, QString phone, QString sex);
    QCoro::Task<void> changeAvatar();
    QCoro::Task<void> loadProfile();

    QPointer<DesktopUserProfileController> m_controller;
    DesktopFilePicker m_picker;
    std::optional<QString> m_sex;
    std::optional<QString> m_copiedUserId;
    std::optional<QString> m_avatarPreviewPath;
    std::optional<QUrl> m_remoteAvatarUrl;

    DesktopStateStack *m_states;
    QWidget *m_screen;
    DesktopErrorNotice *m_notice;
    QWidget *m_panels;
    QBoxLayout *m_panelsLayout;
    QWidget *m_identityPanel;
    DesktopProfileAvatar *m_avatar;
    QList<DesktopElidedLabel *> m_infoValues;
    DesktopTextInput *m_nickName;
    DesktopTextInput *m_phone;
    DesktopTextInput *m_email;
    QButtonGroup *m_sexGroup;
    QRadioButton *m_male;
    QRadioButton *m_female;
    DesktopButton *m_saveButton;
    QNetworkAccessManager *m_network;
};
