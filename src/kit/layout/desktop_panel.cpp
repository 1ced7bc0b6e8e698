/*
 * Frames one content widget in a white, bordered, rounded box, with padding held as the margins of
 * its layout.
 */
#include "kit/layout/desktop_panel.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_shadow.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

DesktopPanel::DesktopPanel(QWidget *content, qreal radius, bool shadow, const QMargins &padding,
                           QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("desktop-panel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    // Needs the layout made above, since setContent adds the widget to it.
    setContent(content);
    setShadow(shadow);
}

void DesktopPanel::setContent(QWidget *content)
{
    // Handing in the current widget again must stop here, or the delete below would destroy the
    // widget about to be shown.
    if (m_content == content) {
        return;
    }
    delete m_content;
    m_content = content;
    if (content) {
        layout()->addWidget(content);
    }
}

void DesktopPanel::setRadius(qreal radius)
{
    m_radius = radius;
    // An existing shadow keeps its own radius and must be told; one made later by setShadow starts
    // from m_radius.
    if (m_shadow) {
        m_shadow->setRadius(radius);
    }
    update();
}

void DesktopPanel::setShadow(bool shadow)
{
    if (shadow == hasShadow()) {
        return;
    }
    if (shadow) {
        m_shadow = new DesktopShadowCaster(this, desktopPanelShadow(), m_radius);
    } else {
        delete m_shadow;
        m_shadow = nullptr;
    }
}

void DesktopPanel::setPadding(const QMargins &padding)
{
    layout()->setContentsMargins(padding);
}

QMargins DesktopPanel::padding() const
{
    return layout()->contentsMargins();
}

void DesktopPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(DesktopPalette::panelBorder, 1));
    painter.setBrush(DesktopPalette::white);
    // The half-pixel inset centres the 1-pixel pen on whole pixels, so the border stays sharp and
    // inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}
