#pragma once

#include <QtWidgets/QProxyStyle>

class QApplication;
class QStyleOptionSlider;

// Fusion with the kit's few global touches; the kit's widgets paint themselves, so no stylesheets.
class DesktopStyle final : public QProxyStyle
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopStyle)

public:
    DesktopStyle();

    int styleHint(StyleHint hint, const QStyleOption *option = nullptr, const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl subControl,
                         const QWidget *widget = nullptr) const override;
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                     const QPoint &position, const QWidget *widget = nullptr) const override;
    // A scroll bar as the kit draws it in either direction: a light track without arrows and a grey
    // rounded handle, darker while hovered or dragged.
    static void paintScrollBar(const QStyleOptionSlider &option, QRect slider, QPainter *painter);
    void polish(QPalette &palette) override;
    using QProxyStyle::polish;
};

// The light palette of the theme.
QPalette desktopPalette();
// Installs the icon font, the style, the palette and the pixel-sized application font.
void applyDesktopTheme(QApplication &application);
