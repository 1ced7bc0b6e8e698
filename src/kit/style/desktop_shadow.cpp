#include "kit/style/desktop_shadow.h"

#include "kit/style/desktop_palette.h"

#include <QtCore/QEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

// Separable Gaussian blur of the alpha channel of a premultiplied image of one colour. Each sum
// takes the taps inside the image in order; the loops walk plain arrays, which keeps a build
// without optimisation from spending a call on every tap.
void blurAlpha(QImage &image, qreal sigma)
{
    if (sigma <= 0) {
        return;
    }
    const int radius = int(std::ceil(sigma * 3));
    std::vector<float> kernelValues(size_t(radius * 2 + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        const float value = float(std::exp(-(i * i) / (2 * sigma * sigma)));
        kernelValues[size_t(i + radius)] = value;
        sum += value;
    }
    for (float &value : kernelValues) {
        value /= sum;
    }
    // kernel[k] is the weight of the tap k pixels away (-radius <= k <= radius).
    const float *const kernel = kernelValues.data() + radius;
    const int width = image.width();
    const int height = image.height();
    std::vector<float> alphaValues(size_t(width * height));
    std::vector<float> passValues(alphaValues.size());
    float *const alpha = alphaValues.data();
    float *const pass = passValues.data();
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        float *row = alpha + y * width;
        for (int x = 0; x < width; ++x) {
            row[x] = float(qAlpha(line[x]));
        }
    }
    for (int y = 0; y < height; ++y) {
        const float *row = alpha + y * width;
        float *out = pass + y * width;
        for (int x = 0; x < width; ++x) {
            const int first = std::max(-radius, -x);
            const int last = std::min(radius, width - 1 - x);
            float value = 0;
            for (int k = first; k <= last; ++k) {
                value += row[x + k] * kernel[k];
            }
            out[x] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        const int first = std::max(-radius, -y);
        const int last = std::min(radius, height - 1 - y);
        float *out = alpha + y * width;
        for (int x = 0; x < width; ++x) {
            const float *column = pass + x;
            float value = 0;
            for (int k = first; k <= last; ++k) {
                value += column[(y + k) * width] * kernel[k];
            }
            out[x] = value;
        }
    }
    for (int y = 0; y < height; ++y) {
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        const float *row = alpha + y * width;
        for (int x = 0; x < width; ++x) {
            const int a = qBound(0, int(std::lround(row[x])), 255);
            line[x] = qRgba(0, 0, 0, a);
        }
    }
}

QImage blurredShape(const QSizeF &shapeSize, qreal radius, qreal sigma, int margin, const QColor &color)
{
    const QSize size(int(std::ceil(shapeSize.width())) + margin * 2,
                     int(std::ceil(shapeSize.height())) + margin * 2);
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        maskPainter.drawRoundedRect(QRectF(margin, margin, shapeSize.width(), shapeSize.height()), radius,
                                    radius);
    }
    blurAlpha(mask, sigma);
    QImage tinted(size, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(color);
    QPainter tintPainter(&tinted);
    tintPainter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    tintPainter.drawImage(0, 0, mask);
    return tinted;
}

// The blurred shapes already made, by everything that makes one: every panel, card and dialog of
// the kit casts one of a few shadows, so each is blurred once per process instead of at every new
// size of every caster. Painting happens on the GUI thread; the lock keeps an image painted
// elsewhere safe all the same.
QImage cachedBlurredShape(const QSizeF &shapeSize, qreal radius, qreal sigma, int margin, const QColor &color)
{
    using Key = std::tuple<qreal, qreal, qreal, qreal, int, QRgb>;
    static std::mutex mutex;
    static std::map<Key, QImage> shapes;
    const Key key{shapeSize.width(), shapeSize.height(), radius, sigma, margin, color.rgba()};
    std::lock_guard lock(mutex);
    const auto found = shapes.find(key);
    if (found != shapes.end()) {
        return found->second;
    }
    // Shapes smaller than their corners are blurred at their own size; a long session of resized
    // small shapes would otherwise keep each of them.
    if (shapes.size() >= 256) {
        shapes.clear();
    }
    return shapes.emplace(key, blurredShape(shapeSize, radius, sigma, margin, color)).first->second;
}

// Large shapes are blurred once at a small size and stretched along their straight edges, which
// gives the same picture: away from the corners the blur only depends on the distance to the edge.
void paintBlurredShape(QPainter &painter, const QRectF &shape, qreal radius, qreal sigma, const QColor &color)
{
    const int margin = int(std::ceil(sigma * 3));
    const int corner = int(std::ceil(radius)) + margin;
    const int small = corner * 2 + 1;
    if (shape.width() <= small || shape.height() <= small) {
        if (!shape.isEmpty()) {
            painter.drawImage(QPointF(shape.left() - margin, shape.top() - margin),
                              cachedBlurredShape(shape.size(), radius, sigma, margin, color));
        }
        return;
    }
    const QImage image = cachedBlurredShape(QSizeF(small, small), radius, sigma, margin, color);
    const qreal edge = margin + corner;
    const QRectF target = shape.adjusted(-margin, -margin, margin, margin);
    const qreal xs[4] = {target.left(), target.left() + edge, target.right() - edge, target.right()};
    const qreal ys[4] = {target.top(), target.top() + edge, target.bottom() - edge, target.bottom()};
    const qreal sx[4] = {0, edge, edge + 1, qreal(image.width())};
    const qreal sy[4] = {0, edge, edge + 1, qreal(image.height())};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            painter.drawImage(QRectF(QPointF(xs[column], ys[row]), QPointF(xs[column + 1], ys[row + 1])),
                              image,
                              QRectF(QPointF(sx[column], sy[row]), QPointF(sx[column + 1], sy[row + 1])));
        }
    }
}

} // namespace

QList<DesktopShadowLayer> desktopPanelShadow()
{
    QColor color = DesktopPalette::slate;
    color.setAlphaF(0.08f);
    return {{color, QPointF(0, 1), 2, 0}, {color, QPointF(0, 6), 16, 0}};
}

qreal desktopShadowSigma(qreal blurRadius)
{
    return blurRadius > 0 ? blurRadius * 0.57735 + 0.5 : 0;
}

QMargins desktopShadowExtent(const QList<DesktopShadowLayer> &layers)
{
    QMargins extent;
    for (const DesktopShadowLayer &layer : layers) {
        const int reach = int(std::ceil(desktopShadowSigma(layer.blurRadius) * 3 + layer.spread));
        extent.setLeft(qMax(extent.left(), reach - int(std::floor(layer.offset.x()))));
        extent.setRight(qMax(extent.right(), reach + int(std::ceil(layer.offset.x()))));
        extent.setTop(qMax(extent.top(), reach - int(std::floor(layer.offset.y()))));
        extent.setBottom(qMax(extent.bottom(), reach + int(std::ceil(layer.offset.y()))));
    }
    return extent;
}

void paintDesktopShadow(QPainter &painter, const QRectF &rect, qreal radius,
                        const QList<DesktopShadowLayer> &layers)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the area outside the shadowed rectangle is painted, so translucent surfaces stay clean.
    QPainterPath outside;
    outside.setFillRule(Qt::OddEvenFill);
    outside.addRect(rect.adjusted(-64, -64, 64, 64));
    outside.addRoundedRect(rect, radius, radius);
    painter.setClipPath(outside, Qt::IntersectClip);
    for (const DesktopShadowLayer &layer : layers) {
        const qreal sigma = desktopShadowSigma(layer.blurRadius);
        const QRectF shape =
            rect.translated(layer.offset).adjusted(-layer.spread, -layer.spread, layer.spread, layer.spread);
        paintBlurredShape(painter, shape, radius, sigma, layer.color);
    }
    painter.restore();
}

DesktopShadowCaster::DesktopShadowCaster(QWidget *target, QList<DesktopShadowLayer> layers, qreal radius)
    : QWidget(target->parentWidget())
    , m_target(target)
    , m_layers(std::move(layers))
    , m_radius(radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void DesktopShadowCaster::setRadius(qreal radius)
{
    m_radius = radius;
    m_cacheSize = {};
    update();
}

void DesktopShadowCaster::setLayers(QList<DesktopShadowLayer> layers)
{
    m_layers = std::move(layers);
    m_cacheSize = {};
    follow();
}

bool DesktopShadowCaster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // A widget without a window yet hears only these; a notice hidden before its page is shown
        // must take its shadow with it.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ZOrderChange:
            follow();
            break;
        case QEvent::ParentChange:
            setParent(m_target->parentWidget());
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DesktopShadowCaster::follow()
{
    if (!m_target || parentWidget() != m_target->parentWidget() || !parentWidget()) {
        hide();
        return;
    }
    setGeometry(m_target->geometry().marginsAdded(desktopShadowExtent(m_layers)));
    setVisible(m_target->isVisibleTo(parentWidget()));
    if (isVisible() || !isHidden()) {
        stackUnder(m_target);
    }
}

void DesktopShadowCaster::paintEvent(QPaintEvent *)
{
    if (!m_target) {
        return;
    }
    if (m_cacheSize != size()) {
        // The shadow is clipped away inside the target, so everything farther inside than its corner
        // radius stays clear: only four bands along the edges are kept, not an image of the whole
        // caster (about a megabyte for a card of the sign-in page's size).
        const QMargins extent = desktopShadowExtent(m_layers);
        const QRectF shape(rect().marginsRemoved(extent));
        const int reach = int(std::ceil(m_radius)) + 1;
        const int top = std::min(height(), extent.top() + reach);
        const int bottom = std::max(top, height() - extent.bottom() - reach);
        const int left = std::min(width(), extent.left() + reach);
        const int right = std::max(left, width() - extent.right() - reach);
        const QRect bands[] = {QRect(0, 0, width(), top), QRect(0, bottom, width(), height() - bottom),
                               QRect(0, top, left, bottom - top),
                               QRect(right, top, width() - right, bottom - top)};
        m_bands.clear();
        for (const QRect &band : bands) {
            if (band.isEmpty()) {
                continue;
            }
            QImage image(band.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter bandPainter(&image);
            bandPainter.translate(-band.topLeft());
            paintDesktopShadow(bandPainter, shape, m_radius, m_layers);
            bandPainter.end();
            m_bands.append({band.topLeft(), std::move(image)});
        }
        m_cacheSize = size();
    }
    QPainter painter(this);
    for (const auto &[origin, image] : m_bands) {
        painter.drawImage(origin, image);
    }
}
