/*
 * Draws icons as glyphs of an icon font, looked up by name, so they are rendered at the size asked
 * for. QIcon reaches paintIcon through the engine's paint and pixmap, while DesktopIconView calls
 * it directly from its paint event; both therefore share the same scaling and centring.
 */
#include "kit/icons/desktop_icon_engine.h"

#include "kit/icons/desktop_icon_names.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtGui/QPixmap>

DesktopIconEngine::DesktopIconEngine(QString name, QColor color, QColor disabledColor)
    : m_name(std::move(name))
    , m_color(color)
    , m_disabledColor(disabledColor)
{}

void DesktopIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State)
{
    QColor color = m_color;
    if (mode == QIcon::Disabled) {
        // Without a valid disabled colour a fixed grey stands in.
        color = m_disabledColor.isValid() ? m_disabledColor : QColor(0xA8, 0xAB, 0xB2);
    }
    paintIcon(painter, rect, m_name, color);
}

QPixmap DesktopIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap pixmap(size);
    // A new pixmap has undefined contents, so it is cleared before the glyph is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
}

QIconEngine *DesktopIconEngine::clone() const
{
    return new DesktopIconEngine(m_name, m_color, m_disabledColor);
}

QString DesktopIconEngine::key() const
{
    return QStringLiteral("DesktopIconEngine");
}

void DesktopIconEngine::paintIcon(QPainter *painter, const QRectF &rect, const QString &name,
                                  const QColor &color)
{
    const std::optional<char32_t> codepoint = desktopIconCodepoint(name);
    // A name without a codepoint draws nothing and raises no error.
    if (!codepoint || rect.isEmpty()) {
        return;
    }
    // The glyph takes the largest centred square: in a 24 by 16 rectangle the side is 16, starting
    // 4 from the left.
    const qreal side = qMin(rect.width(), rect.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // A font's pixel size must be above zero, hence the lower bound of 1.
    painter->setFont(DesktopThemeFonts::iconFont(qMax(1, qRound(side))));
    painter->setPen(color);
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter->drawText(square, Qt::AlignCenter, QString::fromUcs4(&*codepoint, 1));
    painter->restore();
}

QIcon desktopIcon(const QString &name, const QColor &color, const QColor &disabledColor)
{
    // QIcon takes ownership of the engine.
    return QIcon(new DesktopIconEngine(name, color, disabledColor));
}

DesktopIconView::DesktopIconView(const QString &name, int size, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_color(color)
{
    setFixedSize(size, size);
    // Clicks pass to the widget beneath, so an icon inside a text box does not block focusing it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopIconView::setIconName(const QString &name)
{
    m_name = name;
    update();
}

void DesktopIconView::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void DesktopIconView::setIconSize(int size)
{
    setFixedSize(size, size);
    update();
}

void DesktopIconView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DesktopIconEngine::paintIcon(&painter, rect(), m_name, m_color);
}
