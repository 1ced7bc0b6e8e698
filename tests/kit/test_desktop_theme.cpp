/*
 * Checks the desktop theme against fixed values and against its own rendering: palette colours,
 * font choice, icon glyphs and the scroll bars of the kit style. The theme is applied to the
 * application once, before the first test, and the tests that read the application's font, palette
 * or style depend on that. Table-driven tests take their rows from the slot with the same name
 * plus _data. The scroll bar tests keep no reference pictures; they paint the same bar in two ways
 * and compare the pixels.
 */
#include "kit/icons/desktop_icon_engine.h"
#include "kit/icons/desktop_icon_names.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"
#include "support/icon_font_glyphs.h"
#include "support/test_main.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleOptionSlider>

class TestDesktopTheme final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paletteRoles_data();
    void paletteRoles();
    void fontFamiliesEndWithTheCjkFallback();
    void fontsArePixelSized();
    void iconFontIsEmbedded();
    void everyIconNameMatchesItsLigature();
    void unknownIconDrawsNothing();
    void iconEnginePaintsInItsColour();
    void themeUsesTheKitStyle();
    void aTallScrollBarPaintsAsAtOnce_data();
    void aTallScrollBarPaintsAsAtOnce();
    void scrollBarsDrawAlikeInBothDirections();
};

void TestDesktopTheme::initTestCase()
{
    // The theme changes application-wide state, so it has to be in place before a test reads
    // QApplication's style, palette or font.
    applyDesktopTheme(*qApp);
}

void TestDesktopTheme::paletteRoles_data()
{
    QTest::addColumn<QColor>("role");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("primary text") << DesktopPalette::primaryText << QColor(0x30, 0x31, 0x33);
    QTest::newRow("accent") << DesktopPalette::accent << QColor(0x40, 0x9E, 0xFF);
    QTest::newRow("error") << DesktopPalette::error << QColor(0xF5, 0x6C, 0x6C);
    QTest::newRow("disabled fill") << DesktopPalette::disabledFill << QColor(0xF5, 0xF7, 0xFA);
    // The comparison includes alpha: 0x80 is 128 of 255, so the barrier is black at about half
    // opacity.
    QTest::newRow("barrier") << DesktopPalette::barrier << QColor(0, 0, 0, 0x80);
    // This row goes through the tone lookup instead of a palette constant, so it covers the
    // mapping as well as the colour.
    QTest::newRow("modal warning") << desktopModalToneColor(DesktopModalActionTone::Warning)
                                   << QColor(0xB9, 0x82, 0x4E);
}

void TestDesktopTheme::paletteRoles()
{
    QFETCH(QColor, role);
    QFETCH(QColor, expected);
    QCOMPARE(role, expected);
}

void TestDesktopTheme::fontFamiliesEndWithTheCjkFallback()
{
    // Order matters here: Qt tries the families from first to last, so the last one serves
    // characters the earlier ones lack.
    const QStringList families = DesktopThemeFonts::families();
    QCOMPARE(families.first(), QStringLiteral("MiSans"));
    QCOMPARE(families.last(), QStringLiteral("Noto Sans CJK SC"));
    QCOMPARE(DesktopThemeFonts::font(14).families(), families);
}

void TestDesktopTheme::fontsArePixelSized()
{
    const QFont font = DesktopThemeFonts::font(18, QFont::DemiBold);
    QCOMPARE(font.pixelSize(), 18);
    // A QFont holds its size in pixels or in points; pointSize() is -1 once the size was set in
    // pixels.
    QCOMPARE(font.pointSize(), -1);
    QCOMPARE(font.weight(), QFont::DemiBold);
    QCOMPARE(QApplication::font().pixelSize(), 14);
}

void TestDesktopTheme::iconFontIsEmbedded()
{
    QVERIFY(DesktopThemeFonts::install());
    QVERIFY(QFontDatabase::families().contains(DesktopThemeFonts::iconFamily()));
    const QRawFont raw = QRawFont::fromFont(DesktopThemeFonts::iconFont(24));
    QVERIFY(raw.isValid());
    // Font matching substitutes another family when the wanted one cannot be found, so a valid raw
    // font alone would not prove that the icon font was picked.
    QCOMPARE(raw.familyName(), DesktopThemeFonts::iconFamily());
    QVERIFY(raw.supportsCharacter(char32_t(0xe5cd)));
}

void TestDesktopTheme::everyIconNameMatchesItsLigature()
{
    // The font turns an icon's name into its glyph; the table must point at the same glyph.
    const QFont font = DesktopThemeFonts::iconFont(24);
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QString &name : desktopIconNames()) {
        // Dereferenced without a test, so each listed name must have a code point in the table.
        const char32_t codepoint = *desktopIconCodepoint(name);
        // fromUcs4 also handles code points above 0xFFFF, which take two UTF-16 units.
        const QList<quint32> direct = raw.glyphIndexesForString(QString::fromUcs4(&codepoint, 1));
        const QList<quint32> shaped = shapedGlyphs(name, font);
        // Glyph 0 is the font's "missing" glyph, so a code point the font lacks fails here.
        QVERIFY2(direct.size() == 1 && direct.first() != 0, qPrintable(name));
        // A name without a ligature would shape to a glyph per letter, five for "close", and could
        // not equal the single direct glyph.
        QVERIFY2(shaped == direct, qPrintable(name));
    }
}

void TestDesktopTheme::unknownIconDrawsNothing()
{
    QVERIFY(!desktopIconCodepoint(QStringLiteral("no_such_icon")));
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so both this image and the reference need the fill before
    // they can be compared.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DesktopIconEngine::paintIcon(&painter, QRectF(0, 0, 24, 24), QStringLiteral("no_such_icon"), Qt::red);
    painter.end();
    QCOMPARE(image, [] {
        QImage empty(24, 24, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());
}

void TestDesktopTheme::iconEnginePaintsInItsColour()
{
    const QIcon icon = desktopIcon(QStringLiteral("close"), QColor(255, 0, 0));
    const QImage image = icon.pixmap(QSize(32, 32)).toImage();
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // Antialiased edge pixels are skipped; only nearly opaque ones must show the requested
            // red.
            if (pixel.alpha() > 200) {
                QVERIFY(pixel.red() > 200 && pixel.green() < 40 && pixel.blue() < 40);
                ++red;
            }
        }
    }
    // The loop also passes for an empty image, so enough solid pixels must have been counted.
    QVERIFY(red > 20);
}

void TestDesktopTheme::themeUsesTheKitStyle()
{
    QVERIFY(qobject_cast<DesktopStyle *>(QApplication::style()));
    QCOMPARE(QApplication::style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter), 0x2022);
    QCOMPARE(QApplication::palette().color(QPalette::Window), DesktopPalette::pageBackground);
}

// The kit style paints tall scroll bars band by band; the pixels are the ones it paints at once.
void TestDesktopTheme::aTallScrollBarPaintsAsAtOnce_data()
{
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("value");
    QTest::addColumn<qreal>("ratio");
    QTest::addRow("vertical, at the top") << Qt::Vertical << 700 << 0 << 1.0;
    QTest::addRow("vertical, handle across bands") << Qt::Vertical << 517 << 333 << 1.0;
    // The same bar at ratio 2 is painted into 20 by 1034 pixels instead of 10 by 517.
    QTest::addRow("vertical, twice the pixels") << Qt::Vertical << 517 << 333 << 2.0;
    QTest::addRow("vertical, one band") << Qt::Vertical << 60 << 50 << 1.0;
    QTest::addRow("horizontal") << Qt::Horizontal << 900 << 400 << 1.0;
}

void TestDesktopTheme::aTallScrollBarPaintsAsAtOnce()
{
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, length);
    QFETCH(int, value);
    QFETCH(qreal, ratio);
    auto *style = qobject_cast<DesktopStyle *>(QApplication::style());
    QVERIFY(style);
    QScrollBar bar(orientation);
    // The range comes before the value, because setValue clamps to the current range.
    bar.setRange(0, 1000);
    bar.setPageStep(200);
    bar.setValue(value);
    bar.resize(orientation == Qt::Vertical ? QSize(10, length) : QSize(length, 10));
    // QScrollBar::initStyleOption is protected, so the slider fields are copied from the bar by
    // hand.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = orientation;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    if (orientation == Qt::Horizontal) {
        // initFrom does not set this flag from the bar's orientation.
        option.state |= QStyle::State_Horizontal;
    }
    const auto paint = [&](bool atOnce) {
        // The image is sized in device pixels while the painter keeps working in the bar's own
        // coordinates.
        QImage image(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::white);
        QPainter on(&image);
        if (atOnce) {
            // The handle's rectangle comes from the style itself, so the two images can differ
            // only through the painting path.
            DesktopStyle::paintScrollBar(
                option,
                style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar), &on);
        } else {
            style->drawComplexControl(QStyle::CC_ScrollBar, &option, &on, &bar);
        }
        return image;
    };
    const QImage whole = paint(true);
    QCOMPARE(paint(false), whole);
    // Something was painted: not the plain fill.
    QImage blank(bar.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    blank.setDevicePixelRatio(ratio);
    blank.fill(Qt::white);
    QVERIFY(whole != blank);
}

// Both directions draw alike: a light track, a darker handle where the value puts it and as long as the
// share shown; the horizontal bar is the vertical one turned.
void TestDesktopTheme::scrollBarsDrawAlikeInBothDirections()
{
    const auto paint = [](Qt::Orientation orientation) {
        QScrollBar bar(orientation);
        // The handle's share is page / (range + page) = 100 / (300 + 100), so it covers 100 of the
        // 400 pixels.
        bar.setRange(0, 300);
        bar.setPageStep(100);
        bar.setValue(0);
        bar.resize(orientation == Qt::Vertical ? QSize(10, 400) : QSize(400, 10));
        return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage vertical = paint(Qt::Vertical);
    const QImage horizontal = paint(Qt::Horizontal);
    // This matrix swaps x and y: the vertical pixel (5, 50) has to match the horizontal pixel (50,
    // 5), and 10 by 400 becomes 400 by 10.
    QCOMPARE(horizontal,
             vertical.transformed(QTransform(0, 1, 1, 0, 0, 0)).convertToFormat(QImage::Format_RGB32));
    // At the start a quarter of the bar is the handle, the rest the track.
    const QColor handle = vertical.pixelColor(5, 50);
    const QColor track = vertical.pixelColor(5, 300);
    QCOMPARE(track, DesktopPalette::disabledFill);
    QVERIFY2(handle.lightness() < track.lightness() - 30, qPrintable(handle.name() + track.name()));
    // Position 120 lies just past the handle's end at 100, so a handle that is too long fails
    // here.
    QCOMPARE(vertical.pixelColor(5, 120), track);
}

APP_TEST_MAIN(TestDesktopTheme)
#include "test_desktop_theme.moc"
