/*
 * Checks the shell's icon names in two separate ways. One test asks the icon font whether each
 * listed name resolves to a single real glyph, another paints each name into a small image and
 * counts the pixels that received ink. A third compares the list with what the sidebar lookups
 * return, including lookups of unknown keys. The fonts are installed once before the tests, since
 * the glyph and ink checks depend on them.
 */
#include "kit/icons/desktop_icon_names.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/main/desktop_shell_icons.h"
#include "support/icon_font_glyphs.h"
#include "support/test_main.h"

#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QRawFont>
#include <QtTest/QTest>

namespace {

// A name draws as an icon when the kit's table gives it a code point the font has, or else when
// the font's ligatures turn the whole name into one real glyph; otherwise it shapes into its
// letters, which this font leaves blank.
bool drawsAsIcon(const QString &name, const QFont &font, const QRawFont &raw)
{
    if (const std::optional<char32_t> codepoint = desktopIconCodepoint(name)) {
        // A code point above U+FFFF becomes two UTF-16 units but still has to map to one glyph.
        // Index 0 is the font's missing-glyph entry, so it counts as a failure.
        const QList<quint32> direct = raw.glyphIndexesForString(QString::fromUcs4(&*codepoint, 1));
        return direct.size() == 1 && direct.first() != 0;
    }
    const QList<quint32> shaped = shapedGlyphs(name, font);
    return shaped.size() == 1 && shaped.first() != 0;
}

int inkedPixels(const QString &name)
{
    QImage image(24, 24, QImage::Format_ARGB32_Premultiplied);
    // Starting from full transparency means that a pixel with alpha above zero can only come from
    // the paint call.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DesktopShellIcons::paint(&painter, QRectF(0, 0, 24, 24), name, Qt::black);
    painter.end();
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            inked += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
        }
    }
    return inked;
}

} // namespace

class TestDesktopShellIcons final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void namesCoverEverySidebarLookup();
    void everyNameDrawsAsAnIcon();
    void everyNamePaintsInk();
};

void TestDesktopShellIcons::initTestCase()
{
    QVERIFY(DesktopThemeFonts::install());
}

void TestDesktopShellIcons::namesCoverEverySidebarLookup()
{
    const QStringList names = DesktopShellIcons::allIconNames();
    for (const QString &name :
         {DesktopShellIcons::featureIcon(QStringLiteral("labor_accounting")),
          DesktopShellIcons::featureIcon(QStringLiteral("no_such_feature")),
          DesktopShellIcons::sectionIcon(QStringLiteral("财务管理")),
          DesktopShellIcons::sectionIcon(QStringLiteral("没有这个分区")), DesktopShellIcons::homeIcon(),
          DesktopShellIcons::messagesIcon(), DesktopShellIcons::groupChevronIcon()}) {
        QVERIFY2(names.contains(name), qPrintable(name));
    }
    // The set drops duplicates, so the sizes agree only when no name is listed twice.
    QCOMPARE(names.size(), QSet<QString>(names.cbegin(), names.cend()).size());
}

void TestDesktopShellIcons::everyNameDrawsAsAnIcon()
{
    const QFont font = DesktopThemeFonts::iconFont(24);
    const QRawFont raw = QRawFont::fromFont(font);
    QVERIFY(raw.isValid());
    // Font matching can quietly substitute another family, and the glyph checks below would then
    // judge the wrong font.
    QCOMPARE(raw.familyName(), DesktopThemeFonts::iconFamily());
    QStringList blank;
    for (const QString &name : DesktopShellIcons::allIconNames()) {
        if (!drawsAsIcon(name, font, raw)) {
            blank.append(name);
        }
    }
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("no glyph in the icon font: ") + blank.join(u", ")));
}

void TestDesktopShellIcons::everyNamePaintsInk()
{
    QStringList blank;
    for (const QString &name : DesktopShellIcons::allIconNames()) {
        // The image has 576 pixels. A name that inks 9 of them is reported as blank, one that inks
        // 10 passes.
        if (inkedPixels(name) < 10) {
            blank.append(name);
        }
    }
    QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("painted nothing: ") + blank.join(u", ")));
}

APP_TEST_MAIN(TestDesktopShellIcons)
#include "test_desktop_shell_icons.moc"
