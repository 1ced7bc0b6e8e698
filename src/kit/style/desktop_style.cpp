#include "kit/style/desktop_style.h"

#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>

#include <algorithm>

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
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

void DesktopStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    // Qt hands a fill of 96 lines or more to its thread pool; a tall scroll bar's groove and handle
    // are such fills, and on a busy machine waking those threads at every scroll step cost more than
    // the bar. Drawn into pictures of fewer lines, band by band, no fill is that tall.
    constexpr int band = 64;
    if (control != CC_ScrollBar || !option || !painter || !painter->device() ||
        option->rect.height() <= band) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const QRect &rect = option->rect;
    const qreal ratio = painter->device()->devicePixelRatioF();
    for (int y = rect.top(); y <= rect.bottom(); y += band) {
        const QRect strip(rect.left(), y, rect.width(), std::min(band, rect.bottom() + 1 - y));
        QImage picture(strip.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        {
            QPainter on(&picture);
            on.setRenderHints(painter->renderHints());
            on.translate(-strip.topLeft());
            QProxyStyle::drawComplexControl(control, option, &on, widget);
        }
        painter->drawImage(strip.topLeft(), picture);
    }
}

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
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, DesktopPalette::disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Base, DesktopPalette::disabledFill);
    return palette;
}

void applyDesktopTheme(QApplication &application)
{
    DesktopThemeFonts::install();
    QApplication::setStyle(new DesktopStyle);
    QApplication::setPalette(desktopPalette());
    QApplication::setFont(DesktopThemeFonts::font(14));
    Q_UNUSED(application);
}
