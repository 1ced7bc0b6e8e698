/*
 * Checks the workflow timeline from its time text down to its pixels. A raw time string is
 * shortened by the formatter, whose result the header shows beside or below its title depending on
 * width and text scale. Entries stacked without gaps are then measured for avatar, badge and the
 * line that joins one to the next, and the copy glyph is painted into an image and sampled.
 */
#include "kit/layout/desktop_elided_label.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/timeline/desktop_workflow_copy_icon.h"
#include "kit/timeline/desktop_workflow_time.h"
#include "kit/timeline/desktop_workflow_timeline_header.h"
#include "kit/timeline/desktop_workflow_timeline_item.h"
#include "support/test_main.h"

#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

class TestDesktopWorkflowTimeline final : public QObject
{
    Q_OBJECT

private slots:
    void formatsTheTime_data();
    void formatsTheTime();
    void utcTimesAreShownLocal();
    void headerStacksWhenNarrow_data();
    void headerStacksWhenNarrow();
    void itemGeometry();
    void copyIconHasItsSize();
};

void TestDesktopWorkflowTimeline::formatsTheTime_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Year and seconds are dropped from the shown text, so 2024-03-05 08:07:09 becomes 03-05
    // 08:07.
    QTest::newRow("blank separated") << "2024-03-05 08:07:09"
                                     << "03-05 08:07";
    QTest::newRow("padded") << "  2024-03-05 08:07:09 "
                            << "03-05 08:07";
    QTest::newRow("iso local") << "2024-12-25T23:59:00"
                               << "12-25 23:59";
    // Text that does not parse as a time is still shown, only trimmed of its blanks.
    QTest::newRow("not a date") << "  稍后 "
                                << "稍后";
    QTest::newRow("empty") << ""
                           << "";
}

void TestDesktopWorkflowTimeline::formatsTheTime()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(formatDesktopWorkflowTime(text), shown);
}

void TestDesktopWorkflowTimeline::utcTimesAreShownLocal()
{
    // The expected text goes through the machine's own zone, so the test holds in whatever zone it
    // runs. At UTC+8, for example, 08:07 UTC must show as 16:07.
    const QDateTime local = QDateTime(QDate(2024, 3, 5), QTime(8, 7, 9), Qt::UTC).toLocalTime();
    QCOMPARE(formatDesktopWorkflowTime(QStringLiteral("2024-03-05T08:07:09Z")),
             local.toString(QStringLiteral("MM-dd HH:mm")));
}

void TestDesktopWorkflowTimeline::headerStacksWhenNarrow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<bool>("row");
    QTest::newRow("300 stacks") << 300 << 1.0 << false;
    QTest::newRow("320 is a row") << 320 << 1.0 << true;
    // Same width as the row case above; the scale of 1.25 alone is enough to make the header
    // stack.
    QTest::newRow("larger text needs more") << 320 << 1.25 << false;
}

void TestDesktopWorkflowTimeline::headerStacksWhenNarrow()
{
    QFETCH(int, width);
    QFETCH(qreal, scale);
    QFETCH(bool, row);
    // The scale is static state shared by the whole process, so it is set before the header is
    // built and put back to 1.0 further down.
    DesktopThemeFonts::setTextScaleFactor(scale);
    DesktopWorkflowTimelineHeader header(QStringLiteral("部门负责人审批"),
                                         QStringLiteral("2024-03-05 08:07:09"));
    // The height follows from the width, since a stacked header needs room for two lines, so it is
    // asked for the very width under test.
    header.resize(width, header.heightForWidth(width));
    header.show();
    QApplication::processEvents();
    QCOMPARE(header.isRowLayout(), row);
    QCOMPARE(header.timeLabel()->text(), QStringLiteral("03-05 08:07"));
    const QRect title = header.titleLabel()->geometry();
    const QRect time = header.timeLabel()->geometry();
    if (row) {
        // Sharing a row means that the vertical spans overlap; the tops need not be equal.
        QVERIFY(time.top() < title.bottom() && title.top() < time.bottom());
        // The time may take at most half of the header, 160 pixels at width 320, which keeps the
        // rest for the title.
        QVERIFY(time.width() <= width / 2);
        QVERIFY(title.right() + DesktopWorkflowTimelineHeader::timeGap <= time.left());
    } else {
        QVERIFY(time.top() > title.bottom());
    }
    DesktopThemeFonts::setTextScaleFactor(1.0);
    // A time of blanks only counts as no time at all.
    DesktopWorkflowTimelineHeader untimed(QStringLiteral("抄送"), QStringLiteral("   "));
    QVERIFY(!untimed.showsTime());
}

void TestDesktopWorkflowTimeline::itemGeometry()
{
    QWidget column;
    auto *layout = new QVBoxLayout(&column);
    // Without margins and spacing the entries touch, so whatever sticks out below the first one
    // lands on the second.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    DesktopWorkflowTimelineItem::Look look;
    look.statusIcon = QStringLiteral("check");
    look.badgeColor = QColor(0x67, 0xC2, 0x3A);
    look.avatarColor = QColor(0x40, 0x9E, 0xFF);
    auto *first =
        new DesktopWorkflowTimelineItem(DesktopWorkflowTimelineItem::avatarLetter(QStringLiteral("张")), look,
                                        new QLabel(QStringLiteral("提交")));
    // The same look is reused for the second entry. The first was built while the flag was still
    // false, and the checks below rely on it keeping its connector.
    look.last = true;
    auto *last = new DesktopWorkflowTimelineItem(new DesktopWorkflowCopyIcon, look,
                                                 new QLabel(QStringLiteral("抄送")));
    layout->addWidget(first);
    layout->addWidget(last);
    column.resize(400, 400);
    column.show();
    QApplication::processEvents();
    QVERIFY(first->height() >= DesktopWorkflowTimelineItem::minimumEntryHeight);
    QCOMPARE(first->avatarRect(), QRect(0, 0, 42, 42));
    // The badge overhangs the avatar by 5 pixels on the right (30 + 17 against 42) and by 2 at the
    // bottom (27 + 17 against 42).
    QCOMPARE(first->badgeRect(), QRect(30, 27, 17, 17));
    const QRect line = first->connectorRect();
    QCOMPARE(line.left(), 20);
    QCOMPARE(line.width(), 4);
    // The badge fills rows 27 to 43, so a line starting at 45 leaves one row free beneath it.
    QCOMPARE(line.top(), 45);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. The line ends 17 pixels
    // below its entry: an entry 100 high has a line from row 45 to row 116.
    QCOMPARE(line.bottom() + 1, first->height() + 17);
    QVERIFY(last->connectorRect().isNull());
    // The drawn line is a sibling under the entries that reaches into the next one.
    auto *connector = column.findChild<QWidget *>(QStringLiteral("desktop-workflow-connector"));
    QVERIFY(connector && connector->isVisible());
    // connectorRect() is relative to the entry, while the drawn widget is placed in the column, so
    // the entry's position has to be added.
    QCOMPARE(connector->geometry(), line.translated(first->pos()));
    QVERIFY(connector->geometry().bottom() > last->geometry().top());
    QCOMPARE(column.findChildren<QWidget *>(QStringLiteral("desktop-workflow-connector")).size(), 1);
}

void TestDesktopWorkflowTimeline::copyIconHasItsSize()
{
    DesktopWorkflowCopyIcon icon;
    QCOMPARE(icon.size(), QSize(27, 27));
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    // The glyph is painted into a rectangle of 32 by 32 although the widget is 27 by 27, so it has
    // to follow the rectangle it is given.
    DesktopWorkflowCopyIcon::paintGlyph(painter, QRectF(0, 0, 32, 32));
    painter.end();
    // White inside the speaker, untouched outside the glyph.
    QCOMPARE(image.pixelColor(15, 16), QColor(Qt::white));
    QCOMPARE(image.pixelColor(1, 1), QColor(Qt::black));
}

APP_TEST_MAIN(TestDesktopWorkflowTimeline)
#include "test_desktop_workflow_timeline.moc"
