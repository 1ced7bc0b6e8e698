/*
 * Paints a round, clickable picture from two stored pixmaps and a busy flag. The setters only
 * store their value and request a repaint, and paintEvent then picks the source. The local picture
 * wins over the remote one, so passing a null pixmap to setLocalPicture brings the remote one
 * back. Being busy also disables the button and runs the animation that turns the ring.
 */
#include "shell/profile/desktop_profile_avatar.h"

#include "kit/feedback/desktop_loading_spinner.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QVariantAnimation>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

DesktopProfileAvatar::DesktopProfileAvatar(QWidget *parent)
    : QAbstractButton(parent)
    , m_ringAnimation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("desktop-profile-avatar"));
    setAccessibleName(QStringLiteral("更换头像"));
    setToolTip(QStringLiteral("更换头像"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(diameter, diameter);
    m_ringAnimation->setStartValue(0.0);
    m_ringAnimation->setEndValue(1.0);
    m_ringAnimation->setDuration(1000);
    // A loop count of -1 repeats the one-second run from 0 to 1 until stop is called.
    m_ringAnimation->setLoopCount(-1);
    connect(m_ringAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_ring = value.toReal();
        update();
    });
}

void DesktopProfileAvatar::setLocalPicture(const QPixmap &picture)
{
    m_local = picture;
    update();
}

void DesktopProfileAvatar::setRemotePicture(const QPixmap &picture)
{
    m_remote = picture;
    update();
}

void DesktopProfileAvatar::setBusy(bool busy)
{
    m_busy = busy;
    setEnabled(!busy);
    if (busy) {
        // Starting a running animation does nothing, so repeated calls with true do not make the
        // ring jump.
        m_ringAnimation->start();
    } else {
        m_ringAnimation->stop();
    }
    update();
}

QString DesktopProfileAvatar::shownSource() const
{
    // Keeps the same precedence as paintEvent; change both together.
    if (!m_local.isNull()) {
        return QStringLiteral("local");
    }
    if (!m_remote.isNull()) {
        return QStringLiteral("remote");
    }
    return QStringLiteral("placeholder");
}

QSize DesktopProfileAvatar::sizeHint() const
{
    return {diameter, diameter};
}

void DesktopProfileAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, diameter, diameter);
    QPainterPath clip;
    clip.addEllipse(circle);
    // Set before any drawing, so the square picture, fill and veil are all cut to the circle.
    painter.setClipPath(clip);
    const QPixmap &picture = !m_local.isNull() ? m_local : m_remote;
    if (!picture.isNull()) {
        // The shorter side is scaled to the diameter and the longer one overhangs evenly: 400 by
        // 200 becomes 240 by 120 and is drawn at x = -60, losing 60 on each side.
        const QPixmap scaled =
            picture.scaled(diameter, diameter, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap(QPointF((diameter - scaled.width()) / 2.0, (diameter - scaled.height()) / 2.0),
                           scaled);
    } else {
        painter.fillRect(circle, DesktopPalette::accentContainer);
        painter.setPen(DesktopPalette::accent);
        painter.setFont(DesktopThemeFonts::iconFont(64));
        // The person symbol of the icon font.
        painter.drawText(circle, Qt::AlignCenter, QString(QChar(0xe7fd)));
    }
    if (m_busy) {
        painter.fillRect(circle, DesktopPalette::barrier);
        DesktopProgressRing::paintRing(painter, QRectF(diameter / 2.0 - 14, diameter / 2.0 - 14, 28, 28),
                                       m_ring, Qt::white, 3);
    }
}
