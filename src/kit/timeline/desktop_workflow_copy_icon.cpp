/*
 * Draws a white glyph from vector paths and keeps it as a pixmap for later paints. paintEvent
 * fills the cache through paintGlyph, which can also be called directly with another painter and
 * rectangle.
 */
#include "kit/timeline/desktop_workflow_copy_icon.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

DesktopWorkflowCopyIcon::DesktopWorkflowCopyIcon(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desktop-workflow-copy-icon"));
    setFixedSize(glyphSize, glyphSize);
    // Lets clicks and hover reach the widget beneath the icon.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DesktopWorkflowCopyIcon::paintGlyph(QPainter &painter, const QRectF &rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(rect.topLeft());
    // At 27 pixels the scale is 27 / 32 = 0.84, so the 2.4 pen below comes out about 2 pixels
    // wide.
    painter.scale(rect.width() / 32.0, rect.height() / 32.0);
    const QColor white(0xFF, 0xFF, 0xFF);

    QPainterPath speaker;
    speaker.moveTo(4, 13.5);
    speaker.lineTo(9.8, 13.5);
    speaker.lineTo(20.5, 6.5);
    speaker.lineTo(20.5, 25.5);
    speaker.lineTo(9.8, 18.5);
    speaker.lineTo(4, 18.5);
    speaker.closeSubpath();
    painter.fillPath(speaker, white);

    QPainterPath handle;
    handle.moveTo(8.5, 18.2);
    handle.lineTo(11.2, 27);
    handle.lineTo(15.4, 27);
    handle.lineTo(12.3, 18.2);
    handle.closeSubpath();
    QColor handleColor = white;
    handleColor.setAlphaF(0.92);
    painter.fillPath(handle, handleColor);

    QPainterPath waves;
    waves.moveTo(23.3, 12.2);
    waves.cubicTo(25, 14.1, 25, 17.9, 23.3, 19.8);
    // A second moveTo starts a separate arc, so one stroke draws both.
    waves.moveTo(26.6, 9.2);
    waves.cubicTo(30, 12.9, 30, 19.1, 26.6, 22.8);
    QPen pen(white, 2.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(waves);
    painter.restore();
}

void DesktopWorkflowCopyIcon::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // Rebuilt when the screen's pixel ratio changes: at ratio 2 the pixmap is 54 by 54 device
    // pixels. The ratio must be set before painting starts, so that paintGlyph can work in logical
    // pixels.
    if (m_cache.isNull() || !qFuzzyCompare(m_cache.devicePixelRatio(), ratio)) {
        m_cache = QPixmap(QSize(glyphSize, glyphSize) * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::transparent);
        QPainter cachePainter(&m_cache);
        paintGlyph(cachePainter, QRectF(0, 0, glyphSize, glyphSize));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}
