#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QResource>
#include <QtGui/QFontDatabase>

// Static libraries drop resource initialisers that nothing references.
static void initDesktopKitResources()
{
    Q_INIT_RESOURCE(desktop_kit_resources);
}

namespace {
qreal s_textScaleFactor = 1.0;
int s_iconFontId = -2;
} // namespace

QStringList DesktopThemeFonts::families()
{
    return {QStringLiteral("MiSans"),          QStringLiteral("HarmonyOS Sans SC"),
            QStringLiteral("PingFang SC"),     QStringLiteral("Source Han Sans SC"),
            QStringLiteral("Noto Sans SC"),    QStringLiteral("Hiragino Sans GB"),
            QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")};
}

QString DesktopThemeFonts::iconFamily()
{
    return QStringLiteral("Material Icons");
}

QFont DesktopThemeFonts::font(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont DesktopThemeFonts::iconFont(int pixelSize)
{
    install();
    QFont font(iconFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

bool DesktopThemeFonts::install()
{
    if (s_iconFontId == -2) {
        initDesktopKitResources();
        // Registered once the system's fonts are, the embedded font is the one its family name finds.
        // Registered before them, a system copy of the family (Debian's icon font package installs a
        // WOFF2 one) would take its place, to be unpacked at every start, in whatever version it is.
        (void)QFontDatabase::families();
        const QString path = QStringLiteral(":/kit/fonts/MaterialIcons-Regular.ttf");
        // Stored uncompressed in the library, the font is read where it lies: registered by its path,
        // the font database would keep a copy of it on the heap (half a megabyte) for the whole run.
        const QResource resource(path);
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression) {
            s_iconFontId = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                reinterpret_cast<const char *>(resource.data()), qsizetype(resource.size())));
        } else {
            s_iconFontId = QFontDatabase::addApplicationFont(path);
        }
    }
    return s_iconFontId >= 0;
}

qreal DesktopThemeFonts::textScaleFactor()
{
    return s_textScaleFactor;
}

void DesktopThemeFonts::setTextScaleFactor(qreal factor)
{
    s_textScaleFactor = factor > 0 ? factor : 1.0;
}
