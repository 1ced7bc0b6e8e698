/*
 * Opens the column settings menu in host windows of three sizes and checks its geometry against
 * the host's own coordinates. Each data row gives a window size and a column count. The test fills
 * the widget, places it, shows the host, opens the menu and saves a picture, and then it measures
 * the panel and its entries. The host must be exposed before the menu opens, since the
 * measurements need real positions.
 */
#include "kit/forms/desktop_select_menu.h"
#include "kit/list/desktop_list_tool_button.h"
#include "kit/style/desktop_shadow.h"
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_column_settings.h"
#include "kit/table/desktop_table_check_box.h"

#include "support/screen_artifact.h"
#include "support/shown_texts.h"
#include "support/test_main.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

// The column settings menu stays inside the window; a label too long for it ends in an ellipsis and
// shows whole as a tooltip.
class TestDesktopColumnSettingsFit final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void menuStaysInsideTheWindow_data();
    void menuStaysInsideTheWindow();
};

void TestDesktopColumnSettingsFit::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopColumnSettingsFit::menuStaysInsideTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("columns");
    QTest::newRow("wide window, few columns") << QSize(1200, 800) << 5;
    QTest::newRow("narrow window") << QSize(300, 800) << 5;
    QTest::newRow("low window, many columns") << QSize(1200, 360) << 24;
}

void TestDesktopColumnSettingsFit::menuStaysInsideTheWindow()
{
    QFETCH(QSize, window);
    QFETCH(int, columns);
    QWidget host;
    host.resize(window);
    auto *settings = new DesktopColumnSettings(&host);
    QList<DesktopColumnSettings::Column> list;
    QStringList visible;
    // Even indexes get a long label and odd ones a short label, so 5 columns give three long and
    // two short.
    for (int i = 0; i < columns; ++i) {
        const QString label =
            i % 2 == 0 ? QStringLiteral("客户对接负责人联系电话及备用联系方式（选填）第%1列").arg(i)
                       : QStringLiteral("金额%1").arg(i);
        list.append({QStringLiteral("c%1").arg(i), label});
        visible.append(QStringLiteral("c%1").arg(i));
    }
    settings->setColumns(list);
    settings->setVisibleColumns(visible);
    // The move below reads the widget's width, so the size has to be settled first.
    settings->adjustSize();
    // The tool bar puts the button at the window's right edge.
    settings->move(window.width() - settings->width() - 16, 12);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    settings->menu()->open();
    QVERIFY(settings->menu()->isOpen());
    // Runs the event loop briefly so that pending layout and painting are done before positions
    // are read.
    QTest::qWait(30);
    QWidget *panel = settings->menu()->panel();
    // The panel widget includes room for its shadow. Taking the shadow extent off the size here
    // and shifting by its left and top below leaves the visible box.
    const QRect menu(panel->mapTo(&host, QPoint(0, 0)),
                     panel->rect().marginsRemoved(desktopShadowExtent(desktopPanelShadow())).size());
    const QRect shownMenu = menu.translated(desktopShadowExtent(desktopPanelShadow()).left(),
                                            desktopShadowExtent(desktopPanelShadow()).top());
    // Saved before the checks, so a failing case still leaves its picture. The tag "wide window,
    // few columns" gives column-settings-wide-window-few-columns.png.
    QVERIFY(saveScreenArtifact(&host, QStringLiteral("column-settings-") +
                                          QString::fromLatin1(QTest::currentDataTag())
                                              .replace(QLatin1Char(' '), QLatin1Char('-'))
                                              .remove(QLatin1Char(',')) +
                                          QStringLiteral(".png")));
    // It keeps a margin to the window's edges, so that its border and shadow show.
    QVERIFY2(host.rect().adjusted(8, 8, -8, -8).contains(shownMenu),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(shownMenu.x())
                            .arg(shownMenu.y())
                            .arg(shownMenu.width())
                            .arg(shownMenu.height())));
    for (DesktopColumnSettingsEntry *entry : settings->entries()) {
        const QRect entryBox(entry->mapTo(&host, QPoint(0, 0)), entry->size());
        // Skips an entry that counts as visible but is wholly clipped, such as one scrolled out of
        // the panel.
        if (!entry->isVisible() || !entry->visibleRegion().isEmpty()) {
            QVERIFY(entryBox.right() <= shownMenu.right());
        }
        // What is left for the text once the check box, the gap and the paddings are taken off the
        // entry's width.
        const int labelWidth = entry->width() - 16 - DesktopTableCheckBox::boxSize - 8 - 16;
        const bool fits = QFontMetrics(entry->font()).horizontalAdvance(entry->text()) <= labelWidth;
        QCOMPARE(shownToolTip(entry), fits ? QString() : entry->text());
    }
}

APP_TEST_MAIN(TestDesktopColumnSettingsFit)
#include "test_desktop_column_settings_fit.moc"
