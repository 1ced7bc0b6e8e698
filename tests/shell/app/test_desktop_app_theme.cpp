/*
 * Builds the desktop theme and compares its colours, sizes and font families with fixed expected
 * values, then applies the theme to the running application and reads the result back. The colour
 * test is driven by a data table with one row per role, so a wrong colour is reported by its row
 * name. Only the last test changes the shared QApplication; the others work on a theme value of
 * their own.
 */
#include "kit/style/desktop_app_theme.h"
#include "kit/style/desktop_theme_fonts.h"
#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

class TestDesktopAppTheme final : public QObject
{
    Q_OBJECT

private slots:
    void colourRoles_data();
    void colourRoles();
    void shapes();
    void appliedThemeUsesFusionPaletteAndPixelFont();
};

void TestDesktopAppTheme::colourRoles_data()
{
    const DesktopTheme theme = buildDesktopTheme();
    QTest::addColumn<QColor>("role");
    // A streamed value must have exactly its column's type, so the hex values below are unsigned
    // ints like quint32.
    QTest::addColumn<quint32>("argb");
    QTest::newRow("primary") << theme.colors.primary << 0xFF409EFFu;
    QTest::newRow("on primary") << theme.colors.onPrimary << 0xFFFFFFFFu;
    QTest::newRow("primary container") << theme.colors.primaryContainer << 0xFFEBF5FFu;
    QTest::newRow("on primary container") << theme.colors.onPrimaryContainer << 0xFF303133u;
    QTest::newRow("on surface") << theme.colors.onSurface << 0xFF606266u;
    QTest::newRow("on surface variant") << theme.colors.onSurfaceVariant << 0xFF909399u;
    QTest::newRow("error") << theme.colors.error << 0xFFF56C6Cu;
    QTest::newRow("page background") << theme.colors.pageBackground << 0xFFF5F7FBu;
    QTest::newRow("outline") << theme.colors.outline << 0xFFDCDFE6u;
    QTest::newRow("outline variant") << theme.colors.outlineVariant << 0xFFEBEEF5u;
    QTest::newRow("disabled") << theme.colors.disabled << 0xFFA8ABB2u;
    QTest::newRow("disabled button ground") << theme.buttons.disabledGround << 0xFFF5F7FAu;
    QTest::newRow("input hint") << theme.inputs.hint << 0xFFC0C4CCu;
    QTest::newRow("disabled input border") << theme.inputs.disabledBorder << 0xFFE4E7EDu;
    QTest::newRow("weekday") << theme.datePicker.weekdayText << 0xFF515A6Eu;
    QTest::newRow("menu hover ground") << theme.menus.itemHoverGround << 0xFFF5F7FAu;
}

void TestDesktopAppTheme::colourRoles()
{
    QFETCH(QColor, role);
    QFETCH(quint32, argb);
    // rgba() packs alpha, red, green and blue into one number, so the opacity is compared too:
    // 0xFF409EFF means alpha 255, red 64, green 158, blue 255.
    QCOMPARE(role.rgba(), QRgb(argb));
}

void TestDesktopAppTheme::shapes()
{
    const DesktopTheme theme = buildDesktopTheme();
    QCOMPARE(theme.fontFamilies.first(), QStringLiteral("MiSans"));
    // Starts after the first family, checked above, and covers indexes 1 to 6 in order; families
    // after them are not compared.
    QCOMPARE(theme.fontFamilies.mid(1, 6),
             QStringList({"HarmonyOS Sans SC", "PingFang SC", "Source Han Sans SC", "Noto Sans SC",
                          "Hiragino Sans GB", "Microsoft YaHei"}));
    QCOMPARE(theme.buttons.minimumSize, QSize(64, 32));
    QCOMPARE(theme.buttons.padding, QMargins(15, 4, 15, 4));
    QCOMPARE(theme.buttons.radius, 10.0);
    QCOMPARE(theme.menus.maximumHeight, 320);
    QCOMPARE(theme.menus.itemMinimumHeight, 34);
    QCOMPARE(theme.menus.border.radius(), 10.0);
    QCOMPARE(theme.dialogRadius, 14.0);
    QCOMPARE(theme.dialogTitlePixelSize, 18);
    QCOMPARE(theme.inputs.contentPadding, QMargins(11, 4, 11, 4));
    QCOMPARE(theme.cardRadius, 4.0);
    QCOMPARE(theme.datePicker.radius, 10.0);
    QVERIFY(theme.roundCheckBoxes);
}

void TestDesktopAppTheme::appliedThemeUsesFusionPaletteAndPixelFont()
{
    applyDesktopAppTheme(*qApp);
    // A proxy style is accepted by its class, whatever name it reports.
    QVERIFY(QApplication::style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) == 0 ||
            QApplication::style()->inherits("QProxyStyle"));
    // These two repeat the "page background" and "on surface" values of the table, which ties the
    // palette to the theme's colours.
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xF5, 0xF7, 0xFB));
    QCOMPARE(QApplication::palette().color(QPalette::Text), QColor(0x60, 0x62, 0x66));
    // pixelSize() is -1 for a font sized in points, so this also shows that the size was set in
    // pixels.
    QCOMPARE(QApplication::font().pixelSize(), 14);
    QCOMPARE(QApplication::font().families(), DesktopThemeFonts::families());
}

APP_TEST_MAIN(TestDesktopAppTheme)
#include "test_desktop_app_theme.moc"
