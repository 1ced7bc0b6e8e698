#include "shell/main/desktop_shell_brand.h"

#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

DesktopShellBrand::DesktopShellBrand(bool collapsed, QWidget *parent)
    : QWidget(parent)
    , m_collapsed(collapsed)
    , m_renderer(nullptr)
{
    Q_INIT_RESOURCE(desktop_shell_main_resources);
    m_renderer = new QSvgRenderer(QStringLiteral(":/assets/images/sidebar_logo.svg"), this);
    setObjectName(QStringLiteral("desktop-shell-brand"));
    setAccessibleName(productName());
    setFixedHeight(bandHeight);
}

QString DesktopShellBrand::productName()
{
    return QStringLiteral("Corvane");
}

void DesktopShellBrand::setCollapsed(bool collapsed)
{
    if (collapsed != m_collapsed) {
        m_collapsed = collapsed;
        update();
    }
}

void DesktopShellBrand::paintEvent(QPaintEvent *)
{
    QSvgRenderer &renderer = *m_renderer;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    // Collapsed, only the mark shows: the image's left part, which ends before the name's bars. Cutting
    // the whole image to the narrow band would show the mark with a sliver of the bars beside it.
    const QSizeF image = renderer.defaultSize().toSizeF();
    const QRectF shown =
        m_collapsed ? QRectF(0, 0, image.width() * markShare, image.height()) : QRectF(QPointF(0, 0), image);
    renderer.setViewBox(shown);
    // The image is fitted into its box, which is taller than the band and clipped to it.
    const QSizeF box(m_collapsed ? 54.0 : 92.4, 61.6);
    QSizeF fitted = shown.size();
    fitted.scale(box, Qt::KeepAspectRatio);
    // The whole logo stands at the left of its centred box; the mark alone is centred in the band.
    const qreal left = m_collapsed ? (width() - fitted.width()) / 2.0 : (width() - box.width()) / 2.0;
    const QRectF target(QPointF(left, (bandHeight - fitted.height()) / 2.0), fitted);
    // The renderer draws beyond its view box; what lies outside it stays out.
    painter.setClipRect(target, Qt::IntersectClip);
    renderer.render(&painter, target);
}
