/*
 * Lays out a panel and a list at widths on both sides of a bound, checks their geometry, then
 * resizes across the bound and checks that the arrangement flips. Both starting arrangements are
 * covered, so the change is tried in each direction.
 */
#include "kit/list/desktop_list_side_layout.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>

// A panel beside a list from a given width on, above it below that width.
class TestDesktopListSideLayout final : public QObject
{
    Q_OBJECT

private slots:
    void standsBesideOrAbove_data();
    void standsBesideOrAbove();
};

void TestDesktopListSideLayout::standsBesideOrAbove_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("above");
    QTest::newRow("wide") << 1200 << false;
    // The bound itself still counts as beside: 900 is, 899 is not.
    QTest::newRow("at the bound") << 900 << false;
    QTest::newRow("narrow") << 899 << true;
}

void TestDesktopListSideLayout::standsBesideOrAbove()
{
    QFETCH(int, width);
    QFETCH(bool, above);
    auto *panel = new QWidget;
    panel->setFixedWidth(220);
    auto *list = new QWidget;
    DesktopListSideLayout::Options options;
    options.besideFrom = 900;
    options.heightAbove = 160;
    options.gap = 8;
    DesktopListSideLayout layout(panel, list, options);
    layout.resize(width, 700);
    layout.show();
    QVERIFY(QTest::qWaitForWindowExposed(&layout));
    QCoreApplication::processEvents();
    QCOMPARE(layout.isPanelAbove(), above);
    if (above) {
        QCOMPARE(panel->height(), 160);
        QVERIFY(list->geometry().top() >= panel->geometry().bottom() + 8);
        // The panel was given a fixed width of 220, so the layout has to lift that width to
        // stretch it over the list.
        QCOMPARE(panel->width(), list->width());
    } else {
        QCOMPARE(panel->width(), 220);
        // right() is the panel's last pixel, hence the 1: a panel from 0 to 219 puts the list at
        // 228.
        QCOMPARE(list->geometry().left(), panel->geometry().right() + 1 + 8);
        QCOMPARE(panel->height(), list->height());
    }
    // The other way round once the width changes.
    layout.resize(above ? 1200 : 700, 700);
    QCoreApplication::processEvents();
    QCOMPARE(layout.isPanelAbove(), !above);
    // Back beside the list, the panel must have its 220 again; moved above it, it must have lost
    // them.
    QCOMPARE(panel->width() == 220, above);
}

APP_TEST_MAIN(TestDesktopListSideLayout)
#include "test_desktop_list_side_layout.moc"
