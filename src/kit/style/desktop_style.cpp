/*
 * Restyles Fusion for a whole application: fixed hints and metrics, one light palette and a
 * hand-drawn scroll bar. The scroll bar's geometry comes from subControlRect alone; drawing asks
 * it for the handle and hit testing for the handle and the track on both sides, so a click lands
 * on what is painted. Whatever is not handled here falls through to the proxied style.
 * applyDesktopTheme ties it together at startup and needs a live QApplication.
 */
#include "kit/style/desktop_style.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

#include <algorithm>

namespace {

// A scroll bar handle under the pointer: between its resting and its dragged grey.
constexpr QColor hoveredScrollHandle = desktopArgb(0xFFA8ABB2);

} // namespace

// QProxyStyle takes ownership of the Fusion instance created here.
DesktopStyle::DesktopStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{}

int DesktopStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                            QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;
    case SH_ToolTip_WakeUpDelay:
        return 500;
    // Zero keeps scroll bars permanently visible instead of fading in over the content; the zero
    // overlap in pixelMetric matches it, so a bar takes its own room beside the view.
    case SH_ScrollBar_Transient:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

int DesktopStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_ScrollBarExtent:
        return 10;
    case PM_ScrollView_ScrollBarOverlap:
        return 0;
    // The shortest handle in pixels, which subControlRect reads back so that a very long document
    // still leaves something to grab.
    case PM_ScrollBarSliderMin:
        return 32;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void DesktopStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    // The cast yields null for an option of another type, and such a call goes to the base style.
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar || !painter || !painter->device()) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect slider = subControlRect(control, option, SC_ScrollBarSlider, widget);
    // Qt hands a fill of 96 lines or more to its thread pool; a tall scroll bar's track and handle
    // are such fills, and on a busy machine waking those threads at every scroll step cost more than
    // the bar. Drawn into pictures of fewer lines, band by band, no fill is that tall.
    constexpr int band = 64;
    const QRect &rect = option->rect;
    if (rect.height() <= band) {
        paintScrollBar(*bar, slider, painter);
        return;
    }
    const qreal ratio = painter->device()->devicePixelRatioF();
    for (int y = rect.top(); y <= rect.bottom(); y += band) {
        // QRect::bottom() is the last row inside, hence the + 1: a bar 150 high from y = 0 gives
        // strips of 64, 64 and 22 rows.
        const QRect strip(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y));
        QImage picture(strip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter on(&picture);
            on.setRenderHints(painter->renderHints());
            // Every strip paints the whole bar in the bar's own coordinates and the picture's
            // edges cut off the rest, so a handle crossing two strips joins without a seam. The
            // enclosing scope ends this painter before its picture is drawn.
            on.translate(-strip.topLeft());
            paintScrollBar(*bar, slider, &on);
        }
        painter->drawImage(strip.topLeft(), picture);
    }
}

void DesktopStyle::paintScrollBar(const QStyleOptionSlider &option, QRect slider, QPainter *painter)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->fillRect(option.rect, DesktopPalette::disabledFill);
    // With nothing to scroll only the track is painted, although subControlRect then reports a
    // handle as long as the bar.
    if (slider.isValid() && option.maximum > option.minimum) {
        // The state flags cover the whole bar, so the active part is checked as well: a pointer
        // over the track leaves the handle at its resting grey. Pressed wins when both hold.
        const bool pressed = (option.activeSubControls & SC_ScrollBarSlider) && (option.state & State_Sunken);
        const bool hovered =
            (option.activeSubControls & SC_ScrollBarSlider) && (option.state & State_MouseOver);
        const QColor handle = pressed   ? DesktopPalette::secondaryText
                              : hovered ? hoveredScrollHandle
                                        : DesktopPalette::placeholder;
        // A 10 by 32 handle shrinks to 6 by 28, and half its shorter side, 3, makes the ends fully
        // round.
        const QRectF shape = QRectF(slider).adjusted(2, 2, -2, -2);
        const qreal radius = std::min(shape.width(), shape.height()) / 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(handle);
        painter->drawRoundedRect(shape, radius, radius);
    }
    painter->restore();
}

QRect DesktopStyle::subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                                   SubControl subControl, const QWidget *widget) const
{
    const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
    if (control != CC_ScrollBar || !bar) {
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
    // No arrow buttons: the track is the whole bar, and the handle's length tells the share shown.
    const QRect &rect = bar->rect;
    const bool horizontal = bar->orientation == Qt::Horizontal;
    const int length = horizontal ? rect.width() : rect.height();
    const int range = bar->maximum - bar->minimum;
    // A bar shorter than the minimum lowers it to its own length; std::clamp needs its lower bound
    // not to exceed the upper one.
    const int least = std::min(length, pixelMetric(PM_ScrollBarSliderMin, bar, widget));
    // The handle takes pageStep / (range + pageStep) of the bar: length 400, range 900 and page
    // 100 give 40, while range 980 and page 20 give 8, raised to 32. The product is 64-bit because
    // length times page can overflow an int.
    const int handle = range <= 0 ? length
                                  : std::clamp(int(qint64(length) * bar->pageStep /
                                                   std::max<qint64>(1, qint64(range) + bar->pageStep)),
                                               least, length);
    // Maps the value onto the travel left beside the handle: with length 400, handle 40 and range
    // 0 to 900, position 450 starts at 180 of 360. upsideDown counts from the other end.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - handle, bar->upsideDown);
    const auto along = [&](int from, int size) {
        return horizontal ? QRect(rect.left() + from, rect.top(), size, rect.height())
                          : QRect(rect.left(), rect.top() + from, rect.width(), size);
    };
    switch (subControl) {
    case SC_ScrollBarGroove:
        return rect;
    case SC_ScrollBarSlider:
        return along(start, handle);
    case SC_ScrollBarSubPage:
        return along(0, start);
    case SC_ScrollBarAddPage:
        return along(start + handle, length - start - handle);
    // Arrow buttons and the other parts get an empty rectangle, so they take no room.
    default:
        return QRect();
    }
}

QStyle::SubControl DesktopStyle::hitTestComplexControl(ComplexControl control,
                                                       const QStyleOptionComplex *option,
                                                       const QPoint &position, const QWidget *widget) const
{
    if (control != CC_ScrollBar || !qstyleoption_cast<const QStyleOptionSlider *>(option)) {
        return QProxyStyle::hitTestComplexControl(control, option, position, widget);
    }
    // The three parts tile the bar without gap or overlap, so their order does not affect the
    // result; at either end of the range one page part is empty and contains no point.
    for (const SubControl part : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
        if (subControlRect(control, option, part, widget).contains(position)) {
            return part;
        }
    }
    return SC_None;
}

// Replaces the incoming palette entirely, so no system colours or dark scheme come through.
void DesktopStyle::polish(QPalette &palette)
{
    palette = desktopPalette();
}

QPalette desktopPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, DesktopPalette::pageBackground);
    palette.setColor(QPalette::WindowText, DesktopPalette::regularText);
    palette.setColor(QPalette::Base, DesktopPalette::white);
    palette.setColor(QPalette::AlternateBase, DesktopPalette::disabledFill);
    palette.setColor(QPalette::Text, DesktopPalette::regularText);
    palette.setColor(QPalette::PlaceholderText, DesktopPalette::placeholder);
    palette.setColor(QPalette::Button, DesktopPalette::white);
    palette.setColor(QPalette::ButtonText, DesktopPalette::regularText);
    palette.setColor(QPalette::Highlight, DesktopPalette::accent);
    palette.setColor(QPalette::HighlightedText, DesktopPalette::white);
    palette.setColor(QPalette::ToolTipBase, DesktopPalette::primaryText);
    palette.setColor(QPalette::ToolTipText, DesktopPalette::white);
    palette.setColor(QPalette::Link, DesktopPalette::accent);
    palette.setColor(QPalette::Mid, DesktopPalette::border);
    // setColor without a group writes the active, inactive and disabled groups alike, so the
    // disabled colours must be set after the general ones or they would be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, DesktopPalette::disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, DesktopPalette::disabledFill);
    return palette;
}

void applyDesktopTheme(QApplication &application)
{
    // Fonts are installed before the application font is requested below. QApplication takes
    // ownership of the style passed to setStyle.
    DesktopThemeFonts::install();
    QApplication::setStyle(new DesktopStyle);
    QApplication::setPalette(desktopPalette());
    QApplication::setFont(DesktopThemeFonts::font(14));
    Q_UNUSED(application);
}
