/*
 * Builds the sign-in page and runs a login from the form to the result. The controller's changed
 * signal leads to changed(), which copies the loading and error state into the widgets; submit()
 * checks the form and starts runSubmit, which awaits the login and then records the user name or
 * shows the error. Recent user names are read from the preferences after construction and written
 * back after a successful login. The coroutines reach the page through a QPointer and test it
 * after waiting, because the page may be destroyed meanwhile.
 */
#include "shell/sign_in/desktop_login_page.h"

#include "core/async/next_tick.h"
#include "core/auth/desktop_auth_controller.h"
#include "core/storage/preference_store.h"
#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_panel.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/sign_in/desktop_captcha_box.h"
#include "shell/sign_in/desktop_legal_document_dialog.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollArea>

// Kept outside the unnamed namespace below, where Q_INIT_RESOURCE could not be used. It must run
// before a picture loads its asset, so the constructor calls it first.
static void initDesktopAppResources()
{
    Q_INIT_RESOURCE(desktop_app_resources);
}

namespace {

const QString backgroundAsset = QStringLiteral(":/assets/images/login_background.svg");
const QString logoAsset = QStringLiteral(":/assets/images/login_logo.svg");
const QString userAgreementTitle = QStringLiteral("《用户协议》");
const QString privacyPolicyTitle = QStringLiteral("《隐私政策》");
const QString userAgreementAsset = QStringLiteral("docs/legal/user_agreement.html");
const QString privacyPolicyAsset = QStringLiteral("docs/legal/privacy_policy.html");

// A picture from the assets, drawn to cover the widget or to fit inside it.
class DesktopLoginPicture final : public QWidget
{
public:
    DesktopLoginPicture(const QString &asset, bool cover, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_renderer(asset)
        , m_cover(cover)
    {
        // The covering background lets mouse events pass through; the picture that fits inside its
        // widget does not.
        setAttribute(Qt::WA_TransparentForMouseEvents, cover);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_cover) {
            painter.fillRect(rect(), Qt::transparent);
        } else {
            painter.fillRect(rect(), DesktopPalette::pageBackground);
        }
        // With an asset that cannot be rendered the widget keeps just the fill painted above.
        if (!m_renderer.isValid()) {
            return;
        }
        // For a 1000 by 500 picture in an 800 by 800 widget, covering gives 1600 by 800 at x =
        // -400, with both sides cut off, and fitting gives 800 by 400 at y = 200.
        const QSizeF natural = m_renderer.defaultSize();
        const QSizeF scaled =
            natural.scaled(QSizeF(size()), m_cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        m_renderer.render(
            &painter,
            QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled));
    }

private:
    QSvgRenderer m_renderer;
    bool m_cover;
};

// Plain text format shows markup characters as they are, which matters for the captcha error,
// whose text comes from the controller. The label has no parent until a layout takes it.
QLabel *plainLabel(const QString &text, int pixelSize, QFont::Weight weight, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(pixelSize, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

DesktopButton *linkButton(const QString &text)
{
    auto *button = new DesktopButton(text, DesktopButton::Variant::Text);
    button->setMinimumButtonSize(QSize(0, 24));
    button->setHorizontalPadding(0);
    return button;
}

} // namespace

DesktopLoginAgreementCheck::DesktopLoginAgreementCheck(QWidget *parent)
    : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("desktop-login-agreement"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("同意《用户协议》和《隐私政策》"));
}

QSize DesktopLoginAgreementCheck::sizeHint() const
{
    return {20, 20};
}

// Enter leaves the check as it is and emits submitted(), which the page connects to submit().
// Other keys, among them Space, which toggles the check, go to the base class.
void DesktopLoginAgreementCheck::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit submitted();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DesktopLoginAgreementCheck::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At the hinted 20 by 20 size this is a 14 by 14 circle centred on (10, 10), and the tick
    // below runs through (6.5, 10), (9, 12.5) and (13.5, 7.5).
    const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QColor tone = isEnabled() ? DesktopPalette::accent : DesktopPalette::disabledText;
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        painter.drawEllipse(circle);
        QPen tick(Qt::white, 1.6);
        tick.setCapStyle(Qt::RoundCap);
        tick.setJoinStyle(Qt::RoundJoin);
        painter.setPen(tick);
        const QPointF c = circle.center();
        painter.drawPolyline(QPolygonF({c + QPointF(-3.5, 0), c + QPointF(-1, 2.5), c + QPointF(3.5, -2.5)}));
    } else {
        painter.setPen(QPen(hasFocus() ? DesktopPalette::accent : DesktopPalette::border, 1));
        painter.setBrush(isEnabled() ? DesktopPalette::white : DesktopPalette::disabledFill);
        // The extra half pixel keeps the 1 pixel outline inside the circle that the checked state
        // fills.
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

DesktopLoginPage::DesktopLoginPage(QWidget *parent)
    : DesktopLoginPage(new DesktopAuthController, &PreferenceStore::instance(), parent)
{}

// The order of steps matters: the brand and the card are built before they are added to the
// arrangement, and applyWidth() and changed() come last because they use the widgets without null
// checks.
DesktopLoginPage::DesktopLoginPage(DesktopAuthController *controller, PreferenceStore *preferences,
                                   QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
    , m_preferences(preferences)
{
    initDesktopAppResources();
    setObjectName(QStringLiteral("desktop-login-page"));
    // As a child of the page the controller is deleted with it, after the destructor body has run.
    m_controller->setParent(this);

    // Created before the scroll area, so it lies beneath it in the stacking order; resizeEvent
    // gives both the full page rectangle.
    m_background = new DesktopLoginPicture(backgroundAsset, true, this);
    m_background->setObjectName(QStringLiteral("desktop-login-background"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("desktop-login-scroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *centering = new QHBoxLayout(content);
    centering->setContentsMargins(24, 24, 24, 24);
    m_box = new QWidget;
    m_box->setObjectName(QStringLiteral("desktop-login-content"));
    m_box->setMaximumWidth(1040);
    m_arrangement = new QBoxLayout(QBoxLayout::LeftToRight, m_box);
    m_arrangement->setContentsMargins(0, 0, 0, 0);
    m_arrangement->setSpacing(72);
    centering->addWidget(m_box, 1, Qt::AlignVCenter);
    m_scroll->setWidget(content);

    buildBrand();
    buildCard();
    m_arrangement->addWidget(m_brand, 1, Qt::AlignVCenter);
    m_arrangement->addWidget(m_card, 0, Qt::AlignVCenter);

    // Connected before the first captcha load, so that a change signalled during that call already
    // reaches the page.
    connect(m_controller, &ChangeNotifier::changed, this, &DesktopLoginPage::changed);
    // The load is not awaited; its progress, picture and error arrive through changed().
    auto captcha = m_controller->loadCaptcha();
    loadRecentUsernames(QPointer(this));
    if (const std::optional<QString> notice = m_controller->sessionRestoreNotice()) {
        QPointer<DesktopLoginPage> self(this);
        const QString text = *notice;
        // The page is not yet visible inside its constructor, so the toast waits for the event
        // loop. If the page is still hidden by then, the notice is dropped.
        QTimer::singleShot(0, this, [self, text] {
            if (self && self->isVisible()) {
                self->showError(text);
            }
        });
    }
    applyWidth(width());
    // Takes over the controller's present state without waiting for a signal.
    changed();
}

DesktopLoginPage::~DesktopLoginPage()
{
    // Disconnecting comes first so that a signal sent during disposal cannot reach a page that is
    // being torn down.
    disconnect(m_controller, nullptr, this, nullptr);
    if (m_ownsController) {
        m_controller->dispose();
    }
}

void DesktopLoginPage::buildBrand()
{
    m_brand = new QWidget;
    m_brand->setObjectName(QStringLiteral("desktop-login-brand"));
    auto *column = new QVBoxLayout(m_brand);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *logo = new DesktopLoginPicture(logoAsset, false);
    logo->setObjectName(QStringLiteral("desktop-login-logo"));
    logo->setFixedSize(194, 78);
    column->addWidget(logo, 0, Qt::AlignLeft);
    column->addSpacing(8);
    column->addWidget(
        plainLabel(QStringLiteral("管理端专业桌面版"), 22, QFont::DemiBold, DesktopPalette::primaryText));
    column->addWidget(plainLabel(QStringLiteral("让每一个决策，都有数据支撑。"), 16, QFont::Normal,
                                 DesktopPalette::regularText));
    column->addWidget(plainLabel(QStringLiteral("审批、库存、项目与用工，一屏协同处理。"), 14, QFont::Normal,
                                 DesktopPalette::secondaryText));
}

// Creates the form's widgets and wires them to the page. Every way to sign in, by button, by Enter
// in a field or by Enter on the agreement check, ends in submit(), so its checks cannot be passed
// by.
void DesktopLoginPage::buildCard()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(6);
    heading->addWidget(
        plainLabel(QStringLiteral("登录管理端"), 22, QFont::DemiBold, DesktopPalette::primaryText));
    heading->addWidget(plainLabel(QStringLiteral("使用管理账号登录桌面工作区"), 13, QFont::Normal,
                                  DesktopPalette::secondaryText));
    column->addLayout(heading);
    column->addSpacing(4);

    m_account = new DesktopTextInput;
    m_account->setFieldKey(QStringLiteral("desktop-login-account"));
    m_account->setHint(QStringLiteral("请输入账号"));
    m_account->setPrefixIcon(QStringLiteral("person"));
    m_account->setMinimumBoxHeight(40);
    // Remembers that the user has typed here, even if the field is emptied again, so that
    // loadRecentUsernames does not fill in a name afterwards.
    connect(m_account, &DesktopTextInput::textEdited, this, [this] { m_accountTouched = true; });
    m_recentMenu = new DesktopSelectMenu;
    m_recentMenu->setObjectName(QStringLiteral("desktop-login-recent-menu"));
    m_recentTrigger =
        new DesktopIconButton(QStringLiteral("arrow_drop_down"), QStringLiteral("选择最近登录账号"), 36, 20);
    m_recentTrigger->setObjectName(QStringLiteral("desktop-login-recent-trigger"));
    m_recentTrigger->setOnPressed([this] { m_recentMenu->toggle(); });
    m_recentMenu->setTrigger(m_recentTrigger);
    m_account->setTrailing(m_recentMenu);
    // Shown once remembered names exist.
    m_recentMenu->hide();
    column->addWidget(m_account);

    m_password = new DesktopTextInput;
    m_password->setFieldKey(QStringLiteral("desktop-login-password"));
    m_password->setHint(QStringLiteral("请输入密码"));
    m_password->setPrefixIcon(QStringLiteral("lock"));
    m_password->setMinimumBoxHeight(40);
    m_password->setObscure(true);
    column->addWidget(m_password);

    auto *captchaRow = new QHBoxLayout;
    captchaRow->setSpacing(12);
    m_captcha = new DesktopTextInput;
    m_captcha->setFieldKey(QStringLiteral("desktop-login-captcha"));
    m_captcha->setHint(QStringLiteral("请输入验证码"));
    m_captcha->setPrefixIcon(QStringLiteral("verified_user"));
    m_captcha->setMinimumBoxHeight(40);
    captchaRow->addWidget(m_captcha, 1);
    m_captchaBox = new DesktopCaptchaBox;
    connect(m_captchaBox, &QAbstractButton::clicked, this, &DesktopLoginPage::refreshCaptcha);
    captchaRow->addWidget(m_captchaBox, 0, Qt::AlignVCenter);
    column->addLayout(captchaRow);

    auto *agreementRow = new QHBoxLayout;
    agreementRow->setSpacing(2);
    m_agreement = new DesktopLoginAgreementCheck;
    // m_agreed mirrors the check, and submit() reads this copy rather than the widget.
    connect(m_agreement, &QAbstractButton::toggled, this, [this](bool on) { m_agreed = on; });
    connect(m_agreement, &DesktopLoginAgreementCheck::submitted, this, [this] { submit(); });
    agreementRow->addWidget(m_agreement);
    agreementRow->addSpacing(4);
    agreementRow->addWidget(
        plainLabel(QStringLiteral("同意"), 13, QFont::Normal, DesktopPalette::regularText));
    m_userAgreementLink = linkButton(userAgreementTitle);
    m_userAgreementLink->setObjectName(QStringLiteral("desktop-login-user-agreement"));
    m_userAgreementLink->setOnPressed(
        [this] { showLegalDocument(QPointer(this), userAgreementTitle, userAgreementAsset); });
    agreementRow->addWidget(m_userAgreementLink);
    agreementRow->addWidget(plainLabel(QStringLiteral("和"), 13, QFont::Normal, DesktopPalette::regularText));
    m_privacyPolicyLink = linkButton(privacyPolicyTitle);
    m_privacyPolicyLink->setObjectName(QStringLiteral("desktop-login-privacy-policy"));
    m_privacyPolicyLink->setOnPressed(
        [this] { showLegalDocument(QPointer(this), privacyPolicyTitle, privacyPolicyAsset); });
    agreementRow->addWidget(m_privacyPolicyLink);
    agreementRow->addStretch(1);
    column->addLayout(agreementRow);

    m_submit = new DesktopButton(QStringLiteral("登录"), DesktopButton::Variant::Filled);
    m_submit->setObjectName(QStringLiteral("desktop-login-submit"));
    m_submit->setMinimumButtonSize(QSize(64, 46));
    m_submit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_submit->setOnPressed([this] { submit(); });
    // Enter in any of the three fields signs in as the button does.
    for (DesktopTextInput *input : {m_account, m_password, m_captcha}) {
        connect(input, &DesktopTextInput::submitted, this, [this] { submit(); });
    }
    column->addWidget(m_submit);

    m_captchaError = plainLabel(QString(), 12, QFont::Normal, DesktopPalette::error);
    m_captchaError->setObjectName(QStringLiteral("desktop-login-captcha-error"));
    m_captchaError->setWordWrap(true);
    m_captchaError->hide();
    column->addWidget(m_captchaError);

    m_card = new DesktopPanel(body, 14, true, QMargins(32, 32, 32, 32));
    m_card->setObjectName(QStringLiteral("desktop-login-card"));
}

// The background and the scroll area belong to no layout, so they are placed by hand, and the new
// width may switch the arrangement.
void DesktopLoginPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_background->setGeometry(rect());
    m_scroll->setGeometry(rect());
    applyWidth(width());
}

// Focuses the account field on the first showing only; later ones leave the focus alone. The call
// is deferred to the event loop, and the QPointer covers an editor deleted before then.
void DesktopLoginPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce) {
        return;
    }
    m_shownOnce = true;
    QPointer<QWidget> editor = m_account->editor();
    QTimer::singleShot(0, this, [editor] {
        if (editor) {
            editor->setFocus(Qt::OtherFocusReason);
        }
    });
}

// Switches between brand and card side by side and the card alone. A width equal to
// wideLayoutMinimumWidth already counts as wide. Calling it again with the same width changes
// nothing.
void DesktopLoginPage::applyWidth(int width)
{
    const bool wide = width >= wideLayoutMinimumWidth;
    m_wide = wide;
    m_brand->setVisible(wide);
    if (wide) {
        m_arrangement->setDirection(QBoxLayout::LeftToRight);
        m_card->setFixedWidth(420);
        m_arrangement->setAlignment(m_card, Qt::AlignVCenter);
    } else {
        m_arrangement->setDirection(QBoxLayout::TopToBottom);
        // setFixedWidth(420) sets both the minimum and the maximum, so both have to be released
        // here or the card would stay 420 wide. Clearing the alignment lets it fill the column.
        m_card->setMinimumWidth(0);
        m_card->setMaximumWidth(QWIDGETSIZE_MAX);
        m_arrangement->setAlignment(m_card, Qt::Alignment());
    }
}

// Reads the whole state again at each signal, since the signal does not say what changed. Running
// it twice gives the same result.
void DesktopLoginPage::changed()
{
    const bool captchaLoading = m_controller->captchaLoading();
    const bool loginLoading = m_controller->loginLoading();
    const std::optional<QString> captchaError = m_controller->captchaError();
    m_captchaBox->setState(captchaLoading, m_controller->captchaImage(), captchaError.has_value());
    // A new captcha can be asked for only while neither a captcha nor a login is in progress, the
    // same condition that refreshCaptcha checks.
    m_captchaBox->setEnabled(!captchaLoading && !loginLoading);
    m_agreement->setEnabled(!loginLoading);
    m_userAgreementLink->setActive(!loginLoading);
    m_privacyPolicyLink->setActive(!loginLoading);
    m_submit->setBusy(loginLoading);
    m_submit->setActive(!m_controller->isLoading());
    m_captchaError->setText(captchaError.value_or(QString()));
    m_captchaError->setVisible(captchaError.has_value());
}

// Rebuilds the menu from m_rememberedNames, so it has to be called after every change to that
// list. With no names the menu is hidden together with its trigger.
void DesktopLoginPage::refreshRecentMenu()
{
    QList<QWidget *> items;
    for (const QString &name : std::as_const(m_rememberedNames)) {
        auto *item = new DesktopMenuItemButton(name);
        // The name is captured by value because the loop's reference is gone by the time the item
        // is pressed.
        item->setOnPressed([this, name] { m_account->setText(name); });
        items.append(item);
    }
    m_recentMenu->setItems(items);
    m_recentMenu->setVisible(!m_rememberedNames.isEmpty());
}

void DesktopLoginPage::refreshCaptcha()
{
    if (m_controller->captchaLoading() || m_controller->loginLoading()) {
        return;
    }
    // A typed code belongs to the old picture, so it is cleared before the new one is requested.
    m_captcha->setText(QString());
    auto load = m_controller->loadCaptcha();
}

void DesktopLoginPage::showError(const QString &message)
{
    DesktopToast::showError(this, message);
}

// Checks run in a fixed order: a running load ends the call silently, then the agreement, then the
// three fields. The first failure shows one message and stops.
void DesktopLoginPage::submit()
{
    if (m_controller->isLoading()) {
        return;
    }
    if (!m_agreed) {
        showError(QStringLiteral("请先同意《用户协议》和《隐私政策》"));
        return;
    }
    const QString account = m_account->text().trimmed();
    // The password is taken exactly as typed, since spaces may be part of it; the account and the
    // code are trimmed.
    const QString password = m_password->text();
    const QString code = m_captcha->text().trimmed();
    // Nothing goes to the service without all three: the first empty field is named by its own hint.
    const std::pair<DesktopTextInput *, QString> required[] = {{m_account, QStringLiteral("请输入账号")},
                                                               {m_password, QStringLiteral("请输入密码")},
                                                               {m_captcha, QStringLiteral("请输入验证码")}};
    for (const auto &[input, hint] : required) {
        // Two spaces count as empty in the account or captcha field but as a password of length
        // two in the password field.
        const bool empty = input == m_password ? password.isEmpty() : input->text().trimmed().isEmpty();
        if (empty) {
            input->setFocus(Qt::OtherFocusReason);
            showError(hint);
            return;
        }
    }
    runSubmit(QPointer(this), code, password, account);
}

// Takes its arguments by value, so they live in the coroutine's frame while it is suspended, long
// after submit() has returned.
QCoro::Task<void> DesktopLoginPage::runSubmit(QPointer<DesktopLoginPage> self, QString code, QString password,
                                              QString username)
{
    // Copied before the wait, because self may be null afterwards and the name still has to be
    // stored. The list is therefore the one from the time of submitting.
    QPointer<DesktopAuthController> controller = self->m_controller;
    PreferenceStore *preferences = self->m_preferences;
    QStringList remembered = self->m_rememberedNames;
    bool succeeded = false;
    try {
        // The user name is passed without a move because it is needed again after the wait.
        succeeded = co_await controller->login(std::move(code), std::move(password), username);
    } catch (...) {
        succeeded = false;
    }
    if (succeeded) {
        if (self) {
            self->recordSuccessfulUsername(username);
        } else {
            // The root usually replaced the page already; the list is written all the same.
            const QString name = username.trimmed();
            if (!name.isEmpty() && preferences) {
                preferences->setStringList(PreferenceKeys::recentUsernames,
                                           withRecentUsername(name, remembered));
            }
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    // The controller is a child of the page but is checked separately; without it, or without a
    // message from it, the general text is shown.
    const std::optional<QString> message = controller ? controller->errorMessage() : std::nullopt;
    self->showError(message.value_or(QStringLiteral("登录失败")));
}

// Updates the list in memory, the menu and the preferences together so that they agree. A blank
// name changes none of them.
void DesktopLoginPage::recordSuccessfulUsername(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    m_rememberedNames = withRecentUsername(trimmed, m_rememberedNames);
    refreshRecentMenu();
    if (m_preferences) {
        m_preferences->setStringList(PreferenceKeys::recentUsernames, m_rememberedNames);
    }
}

// Keeps the first occurrence of each trimmed name, in order, and stops at maximumRecentUsernames.
// With room for two or more, " ada ", "", "ada", "bob" becomes "ada", "bob". The comparison is
// case-sensitive.
QStringList DesktopLoginPage::cleanRecentUsernames(const QStringList &names)
{
    QStringList cleaned;
    for (const QString &name : names) {
        const QString trimmed = name.trimmed();
        if (trimmed.isEmpty() || cleaned.contains(trimmed)) {
            continue;
        }
        cleaned.append(trimmed);
        if (cleaned.size() == maximumRecentUsernames) {
            break;
        }
    }
    return cleaned;
}

// Puts the name in front and removes its older entry: "bob" added to "ada", "bob" gives "bob",
// "ada". The oldest names fall off beyond the maximum. The caller must pass a trimmed name that is
// not empty, as both callers do.
QStringList DesktopLoginPage::withRecentUsername(const QString &trimmedName, const QStringList &remembered)
{
    QStringList names{trimmedName};
    for (const QString &name : remembered) {
        if (name != trimmedName) {
            names.append(name);
        }
    }
    return names.mid(0, maximumRecentUsernames);
}

QCoro::Task<void> DesktopLoginPage::loadRecentUsernames(QPointer<DesktopLoginPage> self)
{
    // The names arrive after the first frame, as from any storage.
    co_await nextTick();
    if (!self) {
        co_return;
    }
    QStringList names;
    try {
        if (self->m_preferences) {
            names = cleanRecentUsernames(self->m_preferences->getStringList(PreferenceKeys::recentUsernames));
        }
    } catch (...) {
        // A failed read is treated as having no remembered names, so the page works without them.
        names.clear();
    }
    self->m_rememberedNames = names;
    self->refreshRecentMenu();
    // The first name is the one that signed in last, since withRecentUsername puts it in front. It
    // is filled in only if the user has not typed and the field is still empty.
    if (!self->m_accountTouched && self->m_account->text().isEmpty() && !names.isEmpty()) {
        self->m_account->setText(names.first());
    }
}

// Waits one tick, so the file is read after the button's press handler has returned. The title and
// the path are the coroutine's own copies.
QCoro::Task<void> DesktopLoginPage::showLegalDocument(QPointer<DesktopLoginPage> self, QString title,
                                                      QString assetPath)
{
    co_await nextTick();
    const std::optional<QString> text = DesktopLegalDocumentDialog::loadAsset(assetPath);
    // Nothing opens when the document cannot be read, or when the page was destroyed or hidden
    // during the wait.
    if (!text || !self || !self->isVisible()) {
        co_return;
    }
    co_await DesktopLegalDocumentDialog::show(self, title, DesktopLegalDocumentDialog::bodyOf(*text));
}
