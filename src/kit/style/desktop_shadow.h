#pragma once

#include <QtCore/QList>
#include <QtCore/QMargins>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <utility>

class QPainter;

struct DesktopShadowLayer
{
    QColor color;
    QPointF offset;
    qreal blurRadius = 0;
    qreal spread = 0;
};

// The kit's soft two-layer panel shadow (slate at 8 %).
QList<DesktopShadowLayer> desktopPanelShadow();
// The blur radius as a Gaussian sigma, the toolkit's conversion (0 for a radius of 0).
qreal desktopShadowSigma(qreal blurRadius);
// How far the layers reach beyond the rectangle they shadow.
QMargins desktopShadowExtent(const QList<DesktopShadowLayer> &layers);
// Paints the layers of a rounded rectangle (only outside the rectangle itself).
void paintDesktopShadow(QPainter &painter, const QRectF &rect, qreal radius,
                        const QList<DesktopShadowLayer> &layers);

// Paints a shadow behind a target widget: a sibling stacked under it, sized to the shadow's reach,
// so the target keeps its own geometry and repaints of its content never redraw the shadow.
class DesktopShadowCaster final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShadowCaster)

public:
    DesktopShadowCaster(QWidget *target, QList<DesktopShadowLayer> layers, qreal radius);

    void setRadius(qreal radius);
    void setLayers(QList<DesktopShadowLayer> layers);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
    QList<DesktopShadowLayer> m_layers;
    qreal m_radius;
    // The shadow as painted, in the four bands along the caster's edges that hold all of it.
    QList<std::pair<QPoint, QImage>> m_bands;
    QSize m_cacheSize;
};
