/*
 * Checks the switch that a list cell paints and handles itself, with no widget behind it.
 * DesktopListSwitchCell::rect gives the track's place within a content rectangle, and the cell's
 * paint and onClick callbacks are tested against that same place. Painting is judged by sampling
 * one pixel of an off-screen image, clicks by calling onClick with a point and the cell's size.
 */
#include "kit/list/desktop_list_switch_cell.h"
#include "kit/style/desktop_palette.h"

#include "support/test_main.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

const QSize switchCellSize(120, 44);

// The colour in the middle of the switch's track, beside its knob.
QColor trackColour(bool on, bool reacts)
{
    QImage image(switchCellSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read, since a QPainter must be
        // finished with its device first.
        QPainter painter(&image);
        DesktopListSwitchCell::cell(on, reacts, {}, QString())
            .paint(painter, QRect(QPoint(0, 0), switchCellSize));
    }
    const QRect track = DesktopListSwitchCell::rect(QRect(QPoint(0, 0), switchCellSize));
    // The knob sits at the end the switch points to: sample the other end.
    return image.pixelColor(on ? track.left() + 6 : track.right() - 6, track.center().y());
}

} // namespace

// The on/off switch of a record in a list's cell.
class TestDesktopListSwitchCell final : public QObject
{
    Q_OBJECT

private slots:
    void standsInTheMiddle();
    void clicks_data();
    void clicks();
    void paintsItsStateAndFadesWhileItCannotReact();
};

void TestDesktopListSwitchCell::standsInTheMiddle()
{
    // The content starts away from the origin, so a track placed without regard to that offset
    // would fail.
    const QRect content(QPoint(10, 4), switchCellSize);
    const QRect track = DesktopListSwitchCell::rect(content);
    QCOMPARE(track.size(), QSize(40, 20));
    // One pixel of slack, because QRect::center() rounds to whole pixels.
    QVERIFY(qAbs(track.center().x() - content.center().x()) <= 1);
    QVERIFY(qAbs(track.center().y() - content.center().y()) <= 1);
}

void TestDesktopListSwitchCell::clicks_data()
{
    QTest::addColumn<bool>("reacts");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<bool>("takesClick");
    QTest::newRow("on the switch") << true << QPoint(0, 0) << true;
    // The track is 40 wide, so it reaches about 20 from its centre: 22 lies just outside and still
    // counts, 30 does not.
    QTest::newRow("just beside it") << true << QPoint(22, 0) << true;
    QTest::newRow("further off opens the row") << true << QPoint(30, 0) << false;
    // Even a click right on the track is declined when the switch cannot react.
    QTest::newRow("a switch that cannot react") << false << QPoint(0, 0) << false;
}

void TestDesktopListSwitchCell::clicks()
{
    QFETCH(bool, reacts);
    QFETCH(QPoint, offset);
    QFETCH(bool, takesClick);
    int toggles = 0;
    const DesktopTableCell cell = DesktopListSwitchCell::cell(
        true, reacts, [&toggles] { ++toggles; }, QStringLiteral("张伟状态"));
    QCOMPARE(cell.toolTip, QStringLiteral("张伟状态"));
    const QPoint centre = DesktopListSwitchCell::rect(QRect(QPoint(0, 0), switchCellSize)).center();
    // The return value says whether the switch used the click. A false leaves it to the row, and
    // the callback must then not have run.
    QCOMPARE(cell.onClick(centre + offset, switchCellSize), takesClick);
    QCOMPARE(toggles, takesClick ? 1 : 0);
}

void TestDesktopListSwitchCell::paintsItsStateAndFadesWhileItCannotReact()
{
    QCOMPARE(trackColour(true, true).rgba(), QColor(DesktopPalette::accent).rgba());
    QCOMPARE(trackColour(false, true).rgba(), QColor(DesktopPalette::border).rgba());
    // Faded: lighter than the reacting switch, of the same hue.
    const QColor faded = trackColour(true, false);
    QVERIFY(faded.lightness() > QColor(DesktopPalette::accent).lightness());
    // More blue than red shows that fading kept the accent's hue and did not turn it grey.
    QVERIFY(faded.blue() > faded.red());
}

APP_TEST_MAIN(TestDesktopListSwitchCell)
#include "test_desktop_list_switch_cell.moc"
