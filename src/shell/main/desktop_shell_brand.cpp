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
    // The image is fitted into its box, which is taller than the band and clipped to it.
    const QSizeF box(m_collapsed ? 54.0 : 92.4, 61.6);
    QSizeF fitted = renderer.defaultSize().toSizeF();
    fitted.scale(box, Qt::KeepAspectRatio);
    if (m_collapsed) {
        // Only the mark, which fills the left third of the image.
        fitted.scale(QSizeF(box.width() * 2.6, box.height()), Qt::KeepAspectRatio);
    }
    const QPointF origin(m_collapsed ? 0 : (width() - box.width()) / 2.0, (bandHeight - box.height()) / 2.0);
    renderer.render(&painter, QRectF(origin + QPointF(0, (box.height() - fitted.height()) / 2.0), fitted));
}
