/*
 * Builds the band's widgets once in the constructor and afterwards refreshes them from the
 * snapshot that setInputs receives. User input leaves through the callbacks in m_actions, each
 * tested before the call because an empty std::function throws when invoked. The avatar takes a
 * longer path: showAvatar turns the address into a source and asks the loader for it, and
 * applyAvatar hands the loaded picture, or none, to the avatar view. The account menu is made on
 * demand, and its picks run through chooseAccountAction, which other code can call directly.
 */
#include "shell/main/desktop_shell_top_bar.h"

#include "core/preview/desktop_attachment_preview_gateway.h"
#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/rich_text/desktop_rich_text_area.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_shell_company_badge.h"
#include "shell/main/desktop_unread_badge.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolButton>

// The round avatar of the account button: the picture when there is one, else the person icon on
// the accent colour.
class DesktopShellTopBar::AvatarView final : public QWidget
{
    Q_DISABLE_COPY_MOVE(AvatarView)

public:
    // Has to match the layout below: the 20 pixel icon with 4 pixels of margin on each side gives
    // 28.
    static constexpr int diameter = 28;

    AvatarView()
        : m_icon(new DesktopIconView(QStringLiteral("person"), 20, DesktopPalette::white))
    {
        setObjectName(QStringLiteral("desktop-shell-avatar"));
        setFixedSize(diameter, diameter);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(m_icon);
    }

    void setPicture(const QPixmap &picture)
    {
        // Scales until the shorter side fills the circle: a 100x50 picture becomes 56x28, and
        // paintEvent cuts off what sticks out. A null picture clears the current one.
        m_picture = picture.isNull() ? QPixmap()
                                     : picture.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding,
                                                      Qt::SmoothTransformation);
        // The icon is a child widget and would be drawn over the picture if it stayed visible.
        m_icon->setVisible(m_picture.isNull());
        update();
    }

    bool hasPicture() const { return !m_picture.isNull(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath circle;
        circle.addEllipse(QRectF(0, 0, diameter, diameter));
        if (m_picture.isNull()) {
            // Only the disc is painted here; Qt draws the icon child on top of it afterwards.
            painter.fillPath(circle, DesktopPalette::accent);
            return;
        }
        painter.setClipPath(circle);
        // Centres the scaled picture: one 56 pixels wide starts at (28 - 56) / 2 = -14, so the
        // clip drops 14 pixels on the left and on the right.
        painter.drawPixmap(
            QPointF((diameter - m_picture.width()) / 2.0, (diameter - m_picture.height()) / 2.0), m_picture);
    }

private:
    DesktopIconView *m_icon;
    QPixmap m_picture;
};

DesktopShellTopBar::DesktopShellTopBar(Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_toggle(new DesktopIconButton(QStringLiteral("menu"), QStringLiteral("展开或收起导航"), 32, 20))
    , m_crumbChevron(new DesktopIconView(QStringLiteral("chevron_right"), 16, DesktopPalette::secondaryText))
    , m_title(new DesktopElidedLabel)
    , m_company(new DesktopShellCompanyBadge)
    , m_bell(new DesktopIconButton(QStringLiteral("notifications"), QStringLiteral("消息"), 32, 20))
    , m_bellBadge(new DesktopUnreadBadge(0, true, m_bell))
    , m_account(new QToolButton)
    , m_avatar(new AvatarView)
    , m_avatarLoader(new DesktopRichTextImageLoader(this))
{
    setObjectName(QStringLiteral("desktop-shell-top-bar"));
    setFixedHeight(barHeight);
    m_toggle->setObjectName(QStringLiteral("desktop-shell-nav-toggle"));
    m_toggle->setColor(DesktopPalette::regularText);
    m_toggle->setOnPressed([this] {
        if (m_actions.toggleNavigation) {
            m_actions.toggleNavigation();
        }
    });
    auto *home = new QLabel(QStringLiteral("首页"));
    home->setObjectName(QStringLiteral("desktop-shell-crumb-home"));
    home->setTextFormat(Qt::PlainText);
    home->setFont(DesktopThemeFonts::font(14));
    m_crumbChevron->setObjectName(QStringLiteral("desktop-shell-crumb-chevron"));
    m_title->setObjectName(QStringLiteral("desktop-shell-crumb-title"));
    m_title->setMaxLines(1);
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
    m_bell->setObjectName(QStringLiteral("desktop-shell-bell"));
    m_bell->setColor(DesktopPalette::regularText);
    m_bell->setOnPressed([this] {
        if (m_actions.openMessages) {
            m_actions.openMessages();
        }
    });
    m_bellBadge->setObjectName(QStringLiteral("desktop-shell-bell-badge"));
    // The badge is a child of the bell and sits in no layout, so its position is set by hand.
    m_bellBadge->move(18, 2);

    m_account->setObjectName(QStringLiteral("desktop-shell-account"));
    m_account->setToolTip(QStringLiteral("账户操作"));
    m_account->setAutoRaise(true);
    m_account->setCursor(Qt::PointingHandCursor);
    auto *accountRow = new QHBoxLayout(m_account);
    accountRow->setContentsMargins(6, 0, 6, 0);
    accountRow->setSpacing(6);
    accountRow->addWidget(m_avatar);
    // The loader sends no token, client id or cookie, so the picture's host learns nothing of the session.
    connect(m_avatarLoader, &DesktopRichTextImageLoader::finished, this, [this] { applyAvatar(); });
    auto *accountText = new QLabel(QStringLiteral("账户"));
    accountText->setTextFormat(Qt::PlainText);
    accountText->setFont(DesktopThemeFonts::font(14));
    accountRow->addWidget(accountText);
    accountRow->addWidget(
        new DesktopIconView(QStringLiteral("arrow_drop_down"), 18, DesktopPalette::regularText));
    // A QToolButton computes its size hint from its own text and icon, not from a layout placed
    // inside it, so the size is fixed to make room for the row.
    m_account->setFixedSize(104, 40);
    connect(m_account, &QToolButton::clicked, this, [this] {
        QMenu *menu = accountMenu();
        // Lines up the menu's right edge with the button's: a menu 150 wide starts at 104 - 150 =
        // -46 from the button's left edge. popup() returns at once, and the choice arrives later
        // through the menu's triggered signal.
        menu->popup(m_account->mapToGlobal(
            QPoint(m_account->width() - menu->sizeHint().width(), m_account->height())));
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 12, 0);
    row->setSpacing(8);
    row->addWidget(m_toggle);
    row->addWidget(home);
    row->addWidget(m_crumbChevron);
    // The title is the one item with a stretch factor, so it takes the spare width and pushes
    // company, bell and account to the right.
    row->addWidget(m_title, 1);
    row->addWidget(m_company);
    row->addWidget(m_bell);
    row->addWidget(m_account);
    // Brings the children to their empty state before the first real update. It comes last because
    // it touches nearly all of them, and because the layout has given them a parent by now; a
    // widget shown without one opens as its own window.
    setInputs({});
}

void DesktopShellTopBar::setInputs(const DesktopShellTopBarInputs &inputs)
{
    m_inputs = inputs;
    const bool hasTitle = !inputs.title.isEmpty();
    m_crumbChevron->setVisible(hasTitle);
    m_title->setText(inputs.title);
    m_company->setVisible(
        DesktopShellCompanyBadge::isPresent(inputs.companyName, inputs.companyLoading, inputs.companyError));
    // The handler looks up m_actions when it is invoked and does nothing if no reload was
    // supplied.
    m_company->setState(inputs.companyName, inputs.companyLoading, inputs.companyError, [this] {
        if (m_actions.reloadCompany) {
            m_actions.reloadCompany();
        }
    });
    // The badge's width limit depends on the bar's width, so it is set both here and on each
    // resize.
    layoutCompany();
    m_bellBadge->setCount(inputs.unreadTotal);
    m_bellBadge->raise();
    showAvatar(inputs.avatarUrl);
}

void DesktopShellTopBar::showAvatar(const std::optional<QString> &address)
{
    // A missing address and one that yields no source both end up as an empty optional, which
    // applyAvatar shows as the icon.
    const std::optional<QUrl> source =
        address ? DesktopAttachmentPreviewGateway::sourceUri(*address) : std::nullopt;
    // Updates often repeat the same address, and those must not start the load again. The
    // constructor's call also returns here, with both sides empty; the avatar view already starts
    // out with its icon.
    if (source == m_avatarSource) {
        return;
    }
    // Stored before loading because applyAvatar looks up whatever source is current.
    m_avatarSource = source;
    if (source) {
        // An address seen before answers from the loader at once and emits nothing.
        m_avatarLoader->load(*source);
    }
    // Needed even right after a load was started: it shows a picture the loader already holds, and
    // otherwise removes the previous address's picture while the new one is on its way.
    applyAvatar();
}

void DesktopShellTopBar::applyAvatar()
{
    QPixmap picture;
    // Asks for the current source, not for the one that just finished, so a late answer for an
    // earlier address cannot replace the picture.
    if (m_avatarSource &&
        m_avatarLoader->state(*m_avatarSource) == DesktopRichTextImageLoader::State::Loaded) {
        picture = QPixmap::fromImage(m_avatarLoader->image(*m_avatarSource));
    }
    m_avatar->setPicture(picture);
}

bool DesktopShellTopBar::showsAvatarPicture() const
{
    return m_avatar->hasPicture();
}

void DesktopShellTopBar::layoutCompany()
{
    m_company->setMaximumBadgeWidth(DesktopShellCompanyBadge::widthFor(width()));
}

void DesktopShellTopBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutCompany();
}

QMenu *DesktopShellTopBar::accountMenu()
{
    if (!m_accountMenu) {
        m_accountMenu = new QMenu(this);
        m_accountMenu->setObjectName(QStringLiteral("desktop-account-menu"));
        QAction *profile = m_accountMenu->addAction(
            desktopIcon(QStringLiteral("person"), DesktopPalette::regularText), QStringLiteral("个人中心"));
        profile->setObjectName(QStringLiteral("desktop-account-profile"));
        profile->setData(int(DesktopAccountAction::profile));
        m_accountMenu->addSeparator();
        QAction *logout = m_accountMenu->addAction(
            desktopIcon(QStringLiteral("logout"), DesktopPalette::regularText), QStringLiteral("退出登录"));
        logout->setObjectName(QStringLiteral("desktop-account-logout"));
        logout->setData(int(DesktopAccountAction::logout));
        // One connection serves the whole menu, so each action added to it needs its data set:
        // without data toInt() gives 0, which is the value of profile.
        connect(m_accountMenu, &QMenu::triggered, this, [this](QAction *action) {
            chooseAccountAction(static_cast<DesktopAccountAction>(action->data().toInt()));
        });
    }
    return m_accountMenu;
}

void DesktopShellTopBar::chooseAccountAction(DesktopAccountAction action)
{
    // There is no default case, so a new enumerator does nothing until it gets a case here.
    switch (action) {
    case DesktopAccountAction::profile:
        if (m_actions.openProfile) {
            m_actions.openProfile();
        }
        break;
    case DesktopAccountAction::logout:
        if (m_actions.signOut) {
            m_actions.signOut();
        }
        break;
    }
}

void DesktopShellTopBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), DesktopPalette::white);
    painter.setPen(DesktopPalette::divider);
    // The divider takes the bottom pixel row, y = 49 at the fixed height of 50.
    painter.drawLine(0, height() - 1, width(), height() - 1);
}
