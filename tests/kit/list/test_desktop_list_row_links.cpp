/*
 * Checks the row of text links that a table cell paints and answers clicks for. The same function
 * gives the rectangles for painting and for clicking, so the tests find a link by asking for its
 * rectangle and then click its centre or look at its pixels. Whether a link is enabled changes its
 * colour, its part of the signature and whether a click runs it, but not whether the click is
 * taken.
 */
#include "kit/list/desktop_list_row_links.h"
#include "kit/style/desktop_palette.h"

#include "support/test_main.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QtTest>

namespace {

// Wide enough for the three links with room to spare at the sides; the centring and the click
// beside the links depend on that room.
const QSize cellSize(180, 44);

// Only the delete link changes between the tests. The three colours differ, so the delete link can
// be told by its hue.
DesktopListRowLinks::Links warningLinks(bool deletable)
{
    return {{QStringLiteral("detail"), QStringLiteral("详情"), true, DesktopPalette::accent},
            {QStringLiteral("delete"), QStringLiteral("删除"), deletable, DesktopPalette::error},
            {QStringLiteral("goto"), QStringLiteral("前往"), true, DesktopPalette::warning}};
}

} // namespace

// The text links of a row's operations in its actions cell.
class TestDesktopListRowLinks final : public QObject
{
    Q_OBJECT

private slots:
    void linksStandCentredSideBySide();
    void clicks_data();
    void clicks();
    void disabledLinksAreGreyedAndSigned();
};

void TestDesktopListRowLinks::linksStandCentredSideBySide()
{
    // The cell does not start at 0,0, so rectangles that ignored the cell's own position would
    // fail the centring checks.
    const QRect content(QPoint(10, 5), cellSize);
    const QList<QRect> rects = DesktopListRowLinks::rects(content, warningLinks(true));
    QCOMPARE(rects.size(), 3);
    for (qsizetype i = 1; i < rects.size(); ++i) {
        QVERIFY(rects.at(i).left() > rects.at(i - 1).right());
        QCOMPARE(rects.at(i).top(), rects.at(0).top());
    }
    // As much room on either side, within a pixel.
    const int left = rects.first().left() - content.left();
    // Both numbers count free pixels, since right() is the last pixel inside a rectangle. An odd
    // remainder cannot be halved: 3 free pixels give 1 and 2, hence the pixel of tolerance.
    const int right = content.right() - rects.last().right();
    QVERIFY(qAbs(left - right) <= 1);
    QCOMPARE(rects.first().center().y(), content.center().y());
    QCOMPARE(DesktopListRowLinks::rectOf(content, warningLinks(true), QStringLiteral("goto")), rects.at(2));
    // A key that is not among the links gives an empty rectangle, and no links give an empty list.
    QVERIFY(DesktopListRowLinks::rectOf(content, warningLinks(true), QStringLiteral("edit")).isEmpty());
    QVERIFY(DesktopListRowLinks::rects(content, {}).isEmpty());
}

void TestDesktopListRowLinks::clicks_data()
{
    QTest::addColumn<bool>("deletable");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("takesClick");
    QTest::addColumn<QStringList>("ran");
    QTest::newRow("enabled link runs") << true << "delete" << true << QStringList{"delete"};
    // A disabled link still takes the click. If it did not, a click on a greyed delete would open
    // the row instead.
    QTest::newRow("disabled link keeps the click") << false << "delete" << true << QStringList{};
    // No key means a point near the corner of the cell, outside the links, which the cell
    // declines.
    QTest::newRow("beside the links the row opens") << true << QString() << false << QStringList{};
}

void TestDesktopListRowLinks::clicks()
{
    QFETCH(bool, deletable);
    QFETCH(QString, clicked);
    QFETCH(bool, takesClick);
    QFETCH(QStringList, ran);
    QStringList runs;
    const DesktopListRowLinks::Links links = warningLinks(deletable);
    const DesktopTableCell cell =
        DesktopListRowLinks::cell(links, [&runs](const QString &key) { runs.append(key); });
    QVERIFY(cell.paint && cell.onClick);
    const QRect content(QPoint(0, 0), cellSize);
    const QPoint point =
        clicked.isEmpty() ? QPoint(1, 1) : DesktopListRowLinks::rectOf(content, links, clicked).center();
    // The click is passed as a point within the cell together with the cell's size, from which the
    // links' places are worked out again.
    QCOMPARE(cell.onClick(point, cellSize), takesClick);
    QCOMPARE(runs, ran);
}

void TestDesktopListRowLinks::disabledLinksAreGreyedAndSigned()
{
    // The signature lists each key with 1 or 0 for enabled, so it changes when a link is switched
    // on or off.
    QCOMPARE(DesktopListRowLinks::signature(warningLinks(true)), QStringLiteral("detail:1 delete:1 goto:1"));
    QCOMPARE(DesktopListRowLinks::signature(warningLinks(false)), QStringLiteral("detail:1 delete:0 goto:1"));
    // The delete link paints in its own colour while it may run, greyed while not (text is smoothed:
    // a pixel counts by its hue, not its exact colour).
    const auto reddish = [](const QColor &pixel) { return pixel.red() - pixel.blue() > 60; };
    // The limit on lightness keeps out the white ground, which has no hue either: white has
    // lightness 255, while a grey of 160 passes both conditions.
    const auto greyish = [](const QColor &pixel) {
        return pixel.lightness() < 235 && qAbs(pixel.red() - pixel.blue()) < 20;
    };
    // Paints one cell on white and looks for at least one matching pixel inside the delete link,
    // so the colours of its neighbours cannot count. Painting needs no callback, so an empty one
    // is passed.
    const auto paintsIn = [](bool deletable, const std::function<bool(const QColor &)> &like) {
        QImage image(cellSize, QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            // The painter lives in a block of its own so that it has finished with the image
            // before the pixels are read.
            QPainter painter(&image);
            DesktopListRowLinks::cell(warningLinks(deletable), {})
                .paint(painter, QRect(QPoint(0, 0), cellSize));
        }
        const QRect link = DesktopListRowLinks::rectOf(QRect(QPoint(0, 0), cellSize), warningLinks(deletable),
                                                       QStringLiteral("delete"));
        for (int y = link.top(); y <= link.bottom(); ++y) {
            for (int x = link.left(); x <= link.right(); ++x) {
                if (like(image.pixelColor(x, y))) {
                    return true;
                }
            }
        }
        return false;
    };
    QVERIFY(paintsIn(true, reddish));
    // Looking for the other hue as well rules out a link painted partly in each.
    QVERIFY(!paintsIn(true, greyish));
    QVERIFY(paintsIn(false, greyish));
    QVERIFY(!paintsIn(false, reddish));
}

APP_TEST_MAIN(TestDesktopListRowLinks)
#include "test_desktop_list_row_links.moc"
