/*
 * Builds a fixed-width announcement card and fills it from a banner. The constructor sets up the
 * looks and the layout once; setBanner then swaps the texts and the two actions and fits the
 * height, so one card can show successive banners. The close button runs the close action, and a
 * left click released on the card runs the open action. Either action may be empty, which makes
 * its click do nothing.
 */
#include "shell/main/desktop_shell_banner_card.h"

#include "kit/forms/desktop_button.h"
#include "kit/icons/desktop_icon_engine.h"
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

DesktopShellBannerCard::DesktopShellBannerCard(QWidget *parent)
    : QFrame(parent)
    , m_title(new DesktopElidedLabel)
    , m_body(new DesktopElidedLabel)
    , m_close(new DesktopIconButton(QStringLiteral("close"), QStringLiteral("关闭提醒"), 24, 16))
{
    setObjectName(QStringLiteral("desktop-shell-banner"));
    setFixedWidth(cardWidth);
    setCursor(Qt::PointingHandCursor);
    // The object name set above is what the #desktop-shell-banner selector matches; changing one
    // without the other loses the background and border. The id also keeps the rule off the child
    // widgets.
    setStyleSheet(
        QStringLiteral("#desktop-shell-banner { background: %1; border: 1px solid %2; border-radius: 10px; }")
            .arg(DesktopPalette::white.name(), DesktopPalette::cardBorder.name()));
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);

    // Service texts stay text: the elided labels draw plain text only.
    m_title->setObjectName(QStringLiteral("desktop-shell-banner-title"));
    m_title->setFont(DesktopThemeFonts::font(14, QFont::DemiBold));
    m_title->setColor(DesktopPalette::primaryText);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_title->setFullTextToolTip(true);
    m_body->setObjectName(QStringLiteral("desktop-shell-banner-body"));
    m_body->setFont(DesktopThemeFonts::font(13));
    m_body->setColor(DesktopPalette::secondaryText);
    m_body->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_body->setMaxLines(bodyLines);
    m_body->setFullTextToolTip(true);
    m_close->setObjectName(QStringLiteral("desktop-shell-banner-close"));
    m_close->setColor(DesktopPalette::secondaryText);
    m_close->setOnPressed([this] {
        // The action is copied before the call, because it may lead to setBanner, which would
        // replace m_closeAction while it is still running.
        if (std::function<void()> close = m_closeAction) {
            close();
        }
    });

    auto *icon = new DesktopIconView(QStringLiteral("notifications_active"), 22, DesktopPalette::accent);
    auto *text = new QVBoxLayout;
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(4);
    text->addWidget(m_title);
    text->addWidget(m_body);
    // Constructed on the card, this layout makes the icon, labels and button its children, which
    // is how the parentless widgets made above get their owner.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 8, 12);
    row->setSpacing(10);
    row->addWidget(icon, 0, Qt::AlignTop);
    // The stretch of 1 gives the text column the width left over by the icon and the button.
    row->addLayout(text, 1);
    row->addWidget(m_close, 0, Qt::AlignTop);
}

void DesktopShellBannerCard::setBanner(const DesktopShellBanner &banner)
{
    m_title->setText(banner.title.isEmpty() ? QStringLiteral("收到新消息") : banner.title);
    m_body->setText(banner.body);
    // A hidden label takes no room in the layout, so a banner without a body gets a lower card.
    // This has to come before the height is computed.
    m_body->setVisible(!banner.body.isEmpty());
    m_open = banner.open;
    m_closeAction = banner.close;
    // As high as the lines the texts take at the card's width, never cutting a line.
    setFixedHeight(layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(cardWidth)
                                                 : layout()->totalSizeHint().height());
}

QString DesktopShellBannerCard::title() const
{
    return m_title->text();
}

QString DesktopShellBannerCard::body() const
{
    return m_body->text();
}

void DesktopShellBannerCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the card still delivers its release here, with a position outside
    // rect(), so moving away before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        // Copied for the same reason as the close action: opening may replace m_open during the
        // call.
        if (std::function<void()> open = m_open) {
            open();
        }
    }
}
