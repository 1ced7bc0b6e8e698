/*
 * Shows a user's profile beside a form for editing it, both fed by a controller that holds the
 * profile, its progress flags and its error message. Each change signal first copies the profile
 * into the form and then refreshes the rest of the page. The form is filled once per user id, so
 * typing survives later signals, and a successful save clears that id to take the stored values
 * again. Loading, saving and changing the avatar are coroutines that the page may not outlive, so
 * they check guarded pointers after waiting. The avatar shows a local preview during an upload and
 * otherwise the picture downloaded here.
 */
#include "shell/profile/desktop_profile_page.h"

#include "core/errors.h"
#include "core/preview/desktop_attachment_preview_gateway.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/feedback/desktop_state_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_content_tabs.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/profile/desktop_profile_avatar.h"

#include <QtCore/QEvent>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

namespace {

// An avatar picture larger than the picker lets anyone upload is not one.
constexpr qint64 largestAvatarBytes = DesktopFilePicker::defaultMaxSizeInBytes;

QLabel *panelTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setTextFormat(Qt::PlainText);
    title->setFont(DesktopThemeFonts::font(16, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, DesktopPalette::primaryText);
    title->setPalette(palette);
    return title;
}

// An empty message counts as missing, so a toast or failure view does not come up blank.
QString messageOrFallback(const std::optional<QString> &message, const QString &fallback)
{
    return message && !message->isEmpty() ? *message : fallback;
}

} // namespace

DesktopProfilePage::DesktopProfilePage(DesktopUserProfileController *controller, QWidget *parent,
                                       DesktopFileChooser chooser)
    : QWidget(parent)
    , m_controller(controller)
    , m_picker(std::move(chooser))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("desktop-profile-page"));
    // With no cookie jar, picture downloads neither send cookies nor keep the ones they receive.
    m_network->setCookieJar(nullptr);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_screen = buildScreen();
    // The screen, or while no profile is there its loading view or the failure with its retry.
    m_states = new DesktopStateStack(m_screen);
    m_states->stateView()->setObjectName(QStringLiteral("desktop-profile-state"));
    root->addWidget(m_states);

    connect(m_controller, &ChangeNotifier::changed, this, &DesktopProfilePage::onControllerChanged);
    // The controller may already hold a profile, so its present state is drawn at once. The load
    // comes last, when the signal is connected and the widgets that its changes touch exist.
    copyProfileIntoFields();
    refresh();
    loadProfile();
}

DesktopProfilePage::~DesktopProfilePage()
{
    // Disconnects while this class's members still exist; the base destructor would drop the
    // connection only after they are destroyed.
    if (m_controller) {
        disconnect(m_controller, nullptr, this, nullptr);
    }
}

QWidget *DesktopProfilePage::buildScreen()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("desktop-profile-scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the content follow the viewport's width, which is what resizes the panels and lets
    // eventFilter switch the layout.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("desktop-profile-content"));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);

    m_notice = new DesktopErrorNotice(QString(), content);
    m_notice->setObjectName(QStringLiteral("desktop-profile-notice"));
    m_notice->hide();
    layout->addWidget(m_notice);

    m_panels = new QWidget(content);
    m_panels->setObjectName(QStringLiteral("desktop-profile-panels"));
    // A plain QBoxLayout because its direction changes at run time, which applyLayout relies on.
    m_panelsLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_panels);
    m_panelsLayout->setContentsMargins(0, 0, 0, 0);
    m_identityPanel = buildIdentityPanel();
    m_panelsLayout->addWidget(m_identityPanel, 0, Qt::AlignTop);
    m_panelsLayout->addWidget(buildFormPanel(), 1, Qt::AlignTop);
    // Installed once the layout and the identity panel exist, since a resize leads to applyLayout,
    // which uses both.
    m_panels->installEventFilter(this);
    layout->addWidget(m_panels);
    layout->addStretch();

    scroll->setWidget(content);
    // Passing the breakpoint itself sets up the wide form as the starting state; the first real
    // resize corrects it if the panels are narrower.
    applyLayout(wideBreakpoint);
    return scroll;
}

QWidget *DesktopProfilePage::buildIdentityPanel()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(panelTitle(QStringLiteral("个人信息"), body));

    m_avatar = new DesktopProfileAvatar(body);
    connect(m_avatar, &QAbstractButton::clicked, this, &DesktopProfilePage::startAvatarChange);
    layout->addSpacing(8);
    layout->addWidget(m_avatar, 0, Qt::AlignHCenter);
    layout->addSpacing(8);

    // The order is a contract with refresh, which fills the value labels by index: deptName is at
    // index 3 here and in the list there. A row added, removed or moved here needs the same change
    // there.
    const QList<std::tuple<QString, QString, QString>> rows{
        {QStringLiteral("userName"), QStringLiteral("person"), QStringLiteral("用户名称")},
        {QStringLiteral("phone"), QStringLiteral("notifications"), QStringLiteral("手机号码")},
        {QStringLiteral("email"), QStringLiteral("inbox"), QStringLiteral("用户邮箱")},
        {QStringLiteral("deptName"), QStringLiteral("home"), QStringLiteral("所属部门")},
        {QStringLiteral("roleGroup"), QStringLiteral("verified_user"), QStringLiteral("所属角色")},
        {QStringLiteral("createTime"), QStringLiteral("calendar_today"), QStringLiteral("创建日期")},
    };
    for (const auto &[key, icon, label] : rows) {
        auto *row = new QWidget(body);
        row->setObjectName(QStringLiteral("desktop-profile-info-") + key);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 8, 0, 8);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new DesktopIconView(icon, 16, DesktopPalette::secondaryText, row));
        auto *name = new QLabel(label, row);
        name->setTextFormat(Qt::PlainText);
        name->setFont(DesktopThemeFonts::font(14));
        rowLayout->addWidget(name);
        auto *value = new DesktopElidedLabel(QString(), row);
        value->setObjectName(QStringLiteral("desktop-profile-info-value-") + key);
        value->setMaxLines(1);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFullTextToolTip(true);
        rowLayout->addWidget(value, 1);
        // Appended in row order, so a label's index in m_infoValues is its row's index.
        m_infoValues.append(value);
        layout->addWidget(row);
    }

    auto *panel = new DesktopPanel(body);
    panel->setObjectName(QStringLiteral("desktop-profile-identity"));
    return panel;
}

QWidget *DesktopProfilePage::buildFormPanel()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(panelTitle(QStringLiteral("基本资料"), body));

    // The strip only names the sections; only the basic data is offered here.
    auto *tabs = new DesktopContentTabs(body);
    tabs->setObjectName(QStringLiteral("desktop-profile-tabs"));
    tabs->setTabs({{QStringLiteral("basic"), QStringLiteral("基本资料")},
                   {QStringLiteral("password"), QStringLiteral("修改密码")},
                   {QStringLiteral("thirdParty"), QStringLiteral("第三方应用")},
                   {QStringLiteral("devices"), QStringLiteral("在线设备")}});
    tabs->setSelected(QStringLiteral("basic"));
    layout->addWidget(tabs);

    const auto textInput = [body](const QString &key, Qt::InputMethodHints hints) {
        auto *input = new DesktopTextInput(1, body);
        input->setObjectName(key);
        input->setFieldKey(key + QStringLiteral("-editor"));
        input->setMinimumBoxHeight(32);
        input->setMarksChanged(true);
        input->lineEdit()->setInputMethodHints(hints);
        return input;
    };
    DesktopFormFieldOptions required;
    required.required = true;
    required.labelPosition = DesktopFormLabelPosition::Side;
    // Copied from the required options so that both keep the same label position and differ only
    // in the mark.
    DesktopFormFieldOptions optional = required;
    optional.required = false;

    m_nickName = textInput(QStringLiteral("desktop-profile-nickname"), Qt::ImhNone);
    layout->addWidget(new DesktopFormField(QStringLiteral("用户昵称"), m_nickName, required, body));
    m_phone = textInput(QStringLiteral("desktop-profile-phone"), Qt::ImhDialableCharactersOnly);
    layout->addWidget(new DesktopFormField(QStringLiteral("手机号码"), m_phone, required, body));
    m_email = textInput(QStringLiteral("desktop-profile-email"), Qt::ImhEmailCharactersOnly);
    layout->addWidget(new DesktopFormField(QStringLiteral("邮箱"), m_email, required, body));

    auto *sexBox = new QWidget(body);
    sexBox->setObjectName(QStringLiteral("desktop-profile-sex"));
    auto *sexLayout = new QHBoxLayout(sexBox);
    sexLayout->setContentsMargins(0, 0, 0, 0);
    sexLayout->setSpacing(24);
    m_male = new QRadioButton(QStringLiteral("男"), sexBox);
    m_male->setObjectName(QStringLiteral("desktop-profile-sex-0"));
    m_female = new QRadioButton(QStringLiteral("女"), sexBox);
    m_female->setObjectName(QStringLiteral("desktop-profile-sex-1"));
    m_sexGroup = new QButtonGroup(this);
    // The button ids equal the stored codes, so a clicked id becomes m_sex without a table: a
    // click on m_female gives "1".
    m_sexGroup->addButton(m_male, 0);
    m_sexGroup->addButton(m_female, 1);
    // idClicked reports the user's clicks only, not setChecked, so selectSex can change the
    // buttons without overwriting the "2" it has just stored.
    connect(m_sexGroup, &QButtonGroup::idClicked, this, [this](int id) { m_sex = QString::number(id); });
    sexLayout->addWidget(m_male);
    sexLayout->addWidget(m_female);
    sexLayout->addStretch();
    layout->addWidget(new DesktopFormField(QStringLiteral("性别"), sexBox, optional, body));

    m_saveButton = new DesktopButton(QStringLiteral("保存"), DesktopButton::Variant::Filled, body);
    m_saveButton->setObjectName(QStringLiteral("desktop-profile-save"));
    m_saveButton->setOnPressed([this] { startSave(); });
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(116, 8, 0, 0);
    actions->addWidget(m_saveButton);
    actions->addStretch();
    layout->addLayout(actions);

    auto *panel = new DesktopPanel(body);
    panel->setObjectName(QStringLiteral("desktop-profile-form"));
    return panel;
}

// Watches the panels' own width, which excludes the margins of the surrounding content. The event
// is passed on and not consumed, so the panels still handle their resize.
bool DesktopProfilePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panels && event->type() == QEvent::Resize) {
        applyLayout(m_panels->width());
    }
    return QWidget::eventFilter(watched, event);
}

// Reads the layout's direction instead of keeping a flag, so the answer cannot drift from what is
// shown.
bool DesktopProfilePage::isWideLayout() const
{
    return m_panelsLayout->direction() == QBoxLayout::LeftToRight;
}

void DesktopProfilePage::applyLayout(int width)
{
    // The breakpoint itself counts as wide, which buildScreen relies on.
    const bool wide = width >= wideBreakpoint;
    // Ends the many resizes that stay on one side of the breakpoint, including those a relayout
    // causes itself. The spacing is compared too because the layout is created left to right: by
    // direction alone the first call would look done and leave the panel's width unset.
    if (wide == isWideLayout() && m_panelsLayout->spacing() == (wide ? 24 : 16)) {
        return;
    }
    m_panelsLayout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    m_panelsLayout->setSpacing(wide ? 24 : 16);
    if (wide) {
        m_identityPanel->setFixedWidth(300);
    } else {
        // setFixedWidth pinned both the minimum and the maximum to 300, so both must be released
        // for the stacked panel to take the width available.
        m_identityPanel->setMinimumWidth(0);
        m_identityPanel->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    // Side by side, top alignment keeps the panel at its own height next to a taller form;
    // stacked, it needs no alignment.
    m_panelsLayout->setAlignment(m_identityPanel, wide ? Qt::AlignTop : Qt::Alignment());
}

void DesktopProfilePage::onControllerChanged()
{
    // The fields are filled before refresh may switch from the loading view to the body, so the
    // form does not appear with outdated texts.
    copyProfileIntoFields();
    refresh();
}

void DesktopProfilePage::copyProfileIntoFields()
{
    if (!m_controller) {
        return;
    }
    const std::optional<DesktopUserProfile> profile = m_controller->profile();
    // Keeps what the user is typing: a change signalled by an avatar upload finds the same user id
    // and returns here, while another user's profile replaces all fields. An empty m_copiedUserId
    // equals no id, so resetting it forces the next copy.
    if (!profile || m_copiedUserId == profile->userId) {
        return;
    }
    m_copiedUserId = profile->userId;
    m_nickName->setText(profile->displayName);
    m_phone->setText(profile->phone);
    m_email->setText(profile->email);
    selectSex(normaliseSex(profile->sex));
}

void DesktopProfilePage::selectSex(const std::optional<QString> &sex)
{
    m_sex = sex;
    // "2" counts as chosen but neither choice shows it.
    m_sexGroup->setExclusive(false);
    // An exclusive group does not let its checked button be unchecked, so exclusivity is off while
    // both are set. Otherwise "2" or no value could not clear an earlier choice.
    m_male->setChecked(sex == QStringLiteral("0"));
    m_female->setChecked(sex == QStringLiteral("1"));
    m_sexGroup->setExclusive(true);
}

void DesktopProfilePage::refresh()
{
    if (!m_controller) {
        return;
    }
    const std::optional<DesktopUserProfile> profile = m_controller->profile();
    const std::optional<QString> error = m_controller->errorMessage();
    // Without a profile the body stays hidden. Whatever is not loading counts as a failure, with
    // the fallback text if the controller has no message, and its retry starts a new load.
    if (!profile) {
        if (m_controller->isLoading()) {
            m_states->showLoading(QStringLiteral("加载个人信息"));
        } else {
            m_states->showFailure(messageOrFallback(error, QStringLiteral("个人信息加载失败")),
                                  [this] { loadProfile(); });
        }
        return;
    }
    m_states->showBody();
    // With a profile present an error appears only as a notice above the panels, so a failed
    // reload or save leaves the data and the form usable.
    m_notice->setMessage(error.value_or(QString()));
    m_notice->setVisible(error.has_value());

    // Must stay in the order of the rows in buildIdentityPanel.
    const QStringList values{profile->userName, profile->phone,     profile->email,
                             profile->deptName, profile->roleGroup, QString()};
    for (qsizetype i = 0; i < m_infoValues.size(); ++i) {
        // value returns an empty string past the end of the list, so a row without an entry shows
        // blank instead of reading out of range.
        m_infoValues[i]->setText(values.value(i));
    }
    // Cheap to call on each refresh, since an unchanged address returns at once.
    showRemoteAvatar(profile->avatar);
    m_avatar->setBusy(m_controller->isUploadingAvatar());

    const bool saving = m_controller->isSaving();
    // Locked while saving because a successful save copies the profile into the fields again,
    // which would overwrite anything typed in the meantime.
    for (QWidget *input : {static_cast<QWidget *>(m_nickName), static_cast<QWidget *>(m_phone),
                           static_cast<QWidget *>(m_email), static_cast<QWidget *>(m_male),
                           static_cast<QWidget *>(m_female)}) {
        input->setEnabled(!saving);
    }
    m_saveButton->setText(saving ? QStringLiteral("保存中") : QStringLiteral("保存"));
    m_saveButton->setActive(!saving);
}

void DesktopProfilePage::showRemoteAvatar(const std::optional<QString> &url)
{
    const std::optional<QUrl> source = url ? DesktopAttachmentPreviewGateway::sourceUri(*url) : std::nullopt;
    // The address is remembered when the request starts, not when it succeeds, so refreshes during
    // a download do not start another. A failed download is likewise not repeated until the
    // address changes.
    if (source == m_remoteAvatarUrl) {
        return;
    }
    m_remoteAvatarUrl = source;
    // Drops the old picture first, so the placeholder and not the previous avatar shows while the
    // new one loads or if it fails.
    m_avatar->setRemotePicture(QPixmap());
    if (!source) {
        return;
    }
    // A plain request: the session's token and client id never go to the picture's host.
    QNetworkRequest request(*source);
    // Given in milliseconds: the request is aborted after 20 seconds without any bytes
    // transferred.
    request.setTransferTimeout(20000);
    QNetworkReply *reply = m_network->get(request);
    // Checks both counts because the expected size is -1 when the server does not announce it;
    // then only the received bytes reveal an oversized picture. The abort ends in the finished
    // handler below as an error, which also disposes of the reply.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 expected) {
        if (received > largestAvatarBytes || expected > largestAvatarBytes) {
            reply->abort();
        }
    });
    // Keeps its own copy of the address to recognise a late answer: if the address changes from A
    // to B while A loads, A's reply finds B in m_remoteAvatarUrl and is dropped.
    connect(reply, &QNetworkReply::finished, this, [this, reply, wanted = *source] {
        // Deferred because the reply is still emitting this signal and is read below; it also
        // covers the early return.
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError || m_remoteAvatarUrl != wanted) {
            return;
        }
        QPixmap picture;
        // Data that does not decode as an image is ignored, which leaves the placeholder.
        if (picture.loadFromData(reply->readAll())) {
            m_avatar->setRemotePicture(picture);
        }
    });
}

// Brings codes, English words and Chinese words to one code, ignoring case and outer spaces: "
// Male " becomes "male" and then "0". Anything else gives none, and validationMessage then asks
// for a choice.
std::optional<QString> DesktopProfilePage::normaliseSex(const QString &stored)
{
    const QString value = stored.trimmed().toLower();
    if (value == QLatin1String("0") || value == QLatin1String("male") || value == QStringLiteral("男")) {
        return QStringLiteral("0");
    }
    if (value == QLatin1String("1") || value == QLatin1String("female") || value == QStringLiteral("女")) {
        return QStringLiteral("1");
    }
    if (value == QLatin1String("2") || value == QLatin1String("unknown") || value == QStringLiteral("未知")) {
        return QStringLiteral("2");
    }
    return std::nullopt;
}

QString DesktopProfilePage::digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Compares with ASCII digits because QChar::isDigit also accepts digits of other scripts,
        // which the phone pattern rejects.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    // Separators vanish, but the digits of a country prefix stay: "+86" before an 11-digit number
    // gives 13 digits, which validation refuses.
    return digits;
}

// Returns the message of the first check that fails, in the order of the form, or none if all
// pass. Expects input prepared as in startSave: trimmed texts and a phone number reduced to
// digits.
std::optional<QString> DesktopProfilePage::validationMessage(const QString &nickName, const QString &phone,
                                                             const QString &email,
                                                             const std::optional<QString> &sex)
{
    static const QRegularExpression phonePattern(QStringLiteral("^1[0-9]{10}$"));
    static const QRegularExpression emailPattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                                 QRegularExpression::UseUnicodePropertiesOption);
    if (nickName.isEmpty()) {
        return QStringLiteral("请填写姓名");
    }
    // size counts UTF-16 units, so a character outside the basic plane counts as two towards the
    // 30.
    if (nickName.size() > 30) {
        return QStringLiteral("姓名最多 30 个字符");
    }
    if (!phonePattern.match(phone).hasMatch()) {
        return QStringLiteral("请输入 11 位手机号");
    }
    if (email.isEmpty() || email.size() > 50 || !emailPattern.match(email).hasMatch()) {
        return QStringLiteral("请输入正确的企业邮箱");
    }
    // Only a missing value is refused; "2" passes although neither button shows it.
    if (!sex) {
        return QStringLiteral("请选择性别");
    }
    return std::nullopt;
}

void DesktopProfilePage::startSave()
{
    // Checked here as well as through the button's state, so a second press cannot start an
    // overlapping save.
    if (!m_controller || m_controller->isSaving()) {
        return;
    }
    const QString nickName = m_nickName->text().trimmed();
    const QString phone = digitsOf(m_phone->text());
    const QString email = m_email->text().trimmed();
    if (const std::optional<QString> message = validationMessage(nickName, phone, email, m_sex)) {
        DesktopToast::showError(this, *message);
        return;
    }
    // Reading m_sex is valid only because validationMessage has refused an empty one. The returned
    // task is dropped: a QCoro task starts at once and runs on without its handle.
    save(nickName, email, phone, *m_sex);
}

// Takes the strings by value because the coroutine goes on after startSave and its local variables
// are gone.
QCoro::Task<void> DesktopProfilePage::save(QString nickName, QString email, QString phone, QString sex)
{
    QPointer<DesktopProfilePage> self(this);
    QPointer<DesktopUserProfileController> controller = m_controller;
    bool failed = false;
    try {
        // Bound before the await: GCC 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<void> saving =
            controller->save(std::move(nickName), std::move(email), std::move(phone), std::move(sex));
        co_await std::move(saving);
    } catch (...) {
        // Only noted here, so that success and failure both pass the check below before anything
        // of the page is used.
        failed = true;
    }
    // self must be tested first, since isVisible already reads the page. A hidden page gets no
    // toast and keeps its fields as they are.
    if (!self || !isVisible() || !controller) {
        co_return;
    }
    if (failed) {
        DesktopToast::showError(
            this, messageOrFallback(controller->errorMessage(), QStringLiteral("保存失败，请稍后重试")));
        co_return;
    }
    // The user id is unchanged after a save, so without this reset the copy would return early and
    // the fields would keep the typed texts instead of the controller's values.
    m_copiedUserId.reset();
    copyProfileIntoFields();
    DesktopToast::showSuccess(this, QStringLiteral("个人信息已保存"));
}

void DesktopProfilePage::startAvatarChange()
{
    if (!m_controller || m_controller->isUploadingAvatar()) {
        return;
    }
    changeAvatar();
}

// Picks a file, previews it, uploads it and then removes the preview. Every path on which the page
// still exists with its controller ends with the local picture cleared, so the remote one or the
// placeholder shows again.
QCoro::Task<void> DesktopProfilePage::changeAvatar()
{
    QPointer<DesktopProfilePage> self(this);
    QList<DesktopPickedLocalFile> files;
    try {
        const QStringList pictures{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"),
                                   QStringLiteral("webp")};
        QCoro::Task<QList<DesktopPickedLocalFile>> picking =
            m_picker.pickFiles(pictures, DesktopFilePicker::defaultMaxSizeInBytes);
        files = co_await std::move(picking);
    } catch (...) {
        // The page may have gone while the picker was open, so its members are touched only if it
        // still exists.
        if (self) {
            m_avatarPreviewPath.reset();
            m_avatar->setLocalPicture(QPixmap());
            DesktopToast::showError(this, QStringLiteral("头像上传失败，请稍后重试"));
        }
        co_return;
    }
    // The order matters: m_controller is itself a member of the page and can be read only once
    // self has passed.
    if (!self || !m_controller) {
        co_return;
    }
    // No file picked is not an error, so this ends without a message.
    if (files.isEmpty()) {
        m_avatarPreviewPath.reset();
        m_avatar->setLocalPicture(QPixmap());
        co_return;
    }
    // Only the first file is used, even if the picker returns several.
    const DesktopPickedLocalFile file = files.first();
    if (file.status == DesktopPickedFileStatus::overLimit) {
        DesktopToast::showError(this, messageOrFallback(file.message, QStringLiteral("图片超过大小限制")));
        m_avatarPreviewPath.reset();
        m_avatar->setLocalPicture(QPixmap());
        co_return;
    }
    // Set before the upload so the choice is visible at once, under the busy ring when the
    // controller reports the upload. A file that cannot be decoded gives a null pixmap, and the
    // remote picture stays in view.
    m_avatarPreviewPath = file.path;
    m_avatar->setLocalPicture(QPixmap(file.path));
    QPointer<DesktopUserProfileController> controller = m_controller;
    bool failed = false;
    try {
        QCoro::Task<void> uploading = controller->uploadAvatar(file.path);
        co_await std::move(uploading);
    } catch (...) {
        failed = true;
    }
    // Tested apart from visibility, unlike in save: a hidden page skips the toasts but must still
    // drop its preview below.
    if (!self) {
        co_return;
    }
    if (isVisible() && controller) {
        if (failed) {
            DesktopToast::showError(this, messageOrFallback(controller->errorMessage(),
                                                            QStringLiteral("头像上传失败，请稍后重试")));
        } else {
            DesktopToast::showSuccess(this, QStringLiteral("头像已更新"));
        }
    }
    m_avatarPreviewPath.reset();
    // After a success the picture shown is the one refresh fetched for the controller's avatar
    // address; after a failure the earlier one returns.
    m_avatar->setLocalPicture(QPixmap());
}

// Uses nothing of the page after the wait and so needs no guard for it. The outcome arrives
// through the controller's change signal, which also serves the retry in refresh.
QCoro::Task<void> DesktopProfilePage::loadProfile()
{
    QPointer<DesktopUserProfileController> controller = m_controller;
    if (!controller) {
        co_return;
    }
    try {
        QCoro::Task<void> loading = controller->load();
        co_await std::move(loading);
    } catch (...) {
        // The controller keeps the failure's message; the view shows it.
    }
}
