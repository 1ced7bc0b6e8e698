#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_paint_cache.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"

namespace {

constexpr QRgb paintCacheBackdrop = 0xFFFAFAFA;

// The image `cache` paints `text` into, over an image filled with `fill` and a backdrop stated as
// `backdrop` (none: the glyphs are drawn as they are).
QImage paintedCell(DesktopTablePaintCache &cache, const QRect &rect, const QString &text, Qt::Alignment align,
                   int maxLines, QRgb fill, std::optional<QRgb> backdrop)
{
    QImage image(QSize(360, 120), QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    QPainter painter(&image);
    const DesktopTablePaintCache::Backdrop stated{backdrop ? QColor::fromRgba(*backdrop) : QColor(),
                                                  rect.adjusted(-8, -20, 8, 20)};
    cache.paintText(painter, rect, text, DesktopThemeFonts::font(14), QColor(0xFF303133), align, maxLines,
                    backdrop ? &stated : nullptr);
    return image;
}

} // namespace

class TestDesktopTablePaintCache final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void aTextPaintedAgainIsItsPicture_data();
    void aTextPaintedAgainIsItsPicture();
    void aTableRepaintsTheSamePixels();
    void aShortListFillsTheRestOfItsViewport_data();
    void aShortListFillsTheRestOfItsViewport();
};

void TestDesktopTablePaintCache::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopTablePaintCache::aTextPaintedAgainIsItsPicture_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("align");
    QTest::addColumn<int>("maxLines");

    const QString remark =
        QStringLiteral("备注内容较长，需要在两行内显示并在末尾加上省略号，以检查多行文字的绘制");
    QTest::newRow("left") << QRect(20, 40, 200, 40) << QStringLiteral("某某建设集团有限公司")
                          << int(Qt::AlignLeft) << 1;
    QTest::newRow("right, odd width")
        << QRect(21, 41, 151, 39) << QStringLiteral("1,234.50") << int(Qt::AlignRight) << 1;
    QTest::newRow("centre, odd room")
        << QRect(17, 33, 97, 41) << QStringLiteral("XM-2024-100123") << int(Qt::AlignHCenter) << 1;
    QTest::newRow("elided") << QRect(20, 40, 120, 40) << QStringLiteral("城南片区道路改造工程第12标段")
                            << int(Qt::AlignLeft) << 1;
    QTest::newRow("two lines") << QRect(20, 30, 180, 60) << remark << int(Qt::AlignLeft) << 2;
    QTest::newRow("above the image's top")
        << QRect(20, -13, 200, 40) << QStringLiteral("A&B 联合体 Tokyo") << int(Qt::AlignLeft) << 1;
    QTest::newRow("left of the image")
        << QRect(-37, 40, 200, 40) << QStringLiteral("已通过 2024-01-01") << int(Qt::AlignHCenter) << 1;
}

// The picture of a text over its backdrop lands on the very pixels its glyphs would have, wherever
// the cell stands; it is what the paints show once the text was painted often enough (a backdrop
// stated wrongly shows through).
void TestDesktopTablePaintCache::aTextPaintedAgainIsItsPicture()
{
    QFETCH(QRect, rect);
    QFETCH(QString, text);
    QFETCH(int, align);
    QFETCH(int, maxLines);

    DesktopTablePaintCache glyphs;
    const QImage drawn =
        paintedCell(glyphs, rect, text, Qt::Alignment(align), maxLines, paintCacheBackdrop, std::nullopt);

    DesktopTablePaintCache pictures;
    for (int use = 1; use <= DesktopTablePaintCache::picturedFromUse + 1; ++use) {
        const QImage painted = paintedCell(pictures, rect, text, Qt::Alignment(align), maxLines,
                                           paintCacheBackdrop, paintCacheBackdrop);
        QVERIFY2(painted == drawn, qPrintable(QStringLiteral("paint %1").arg(use)));
    }

    // Over white, the picture made over the grey backdrop brings its grey along.
    const QImage overWhite =
        paintedCell(pictures, rect, text, Qt::Alignment(align), maxLines, 0xFFFFFFFF, paintCacheBackdrop);
    QVERIFY(overWhite !=
            paintedCell(glyphs, rect, text, Qt::Alignment(align), maxLines, 0xFFFFFFFF, std::nullopt));
}

// Rows painted again (their texts now copied from pictures, their backgrounds and grid painted per
// row) look exactly as they did when first painted, striped, with the current row and scrolled.
void TestDesktopTablePaintCache::aTableRepaintsTheSamePixels()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    table->setColumns({
        DesktopTableColumn{.key = "code", .title = "编号", .width = 130},
        DesktopTableColumn{.key = "name", .title = "名称", .minWidth = 160, .emphasized = true},
        DesktopTableColumn{.key = "amount", .title = "金额", .width = 110, .textAlign = Qt::AlignRight},
        DesktopTableColumn{.key = "remark", .title = "备注", .minWidth = 160, .maxLines = 2},
    });
    table->setStriped(true);
    table->setRowNumberStart(1);
    table->setMinimumTableWidth(900);
    QList<DesktopTableRowData> rows;
    for (int i = 0; i < 60; ++i) {
        const QString id = QString::number(i);
        rows.append(DesktopTableRowData{id,
                                        {QStringLiteral("XM-") + id, QStringLiteral("城南片区道路改造工程"),
                                         QStringLiteral("1,000.50"),
                                         QStringLiteral("备注内容较长，需要在两行内显示并在末尾加上省略号")},
                                        id});
    }
    table->setRows(rows);
    table->setSelectedId(QStringLiteral("3"));
    window.resize(760, 520);
    // Grabbed before the window paints, so the first grab is the rows' first paint: each text's
    // first showing is drawn glyph by glyph, the repeated ones come from their pictures.
    window.show();
    QTableView *body = table->bodyView();
    body->verticalScrollBar()->setValue(23);
    body->horizontalScrollBar()->setValue(37);

    const QImage first = body->viewport()->grab().toImage();
    // Painted again until every text of the rows is copied from its picture.
    for (int paint = 2; paint <= DesktopTablePaintCache::picturedFromUse + 1; ++paint) {
        const QImage again = body->viewport()->grab().toImage();
        QVERIFY2(again == first, qPrintable(QStringLiteral("paint %1").arg(paint)));
    }
}

// The viewport is not filled by Qt before its paint: what the rows leave (below the last row, right of
// the last column, a list without rows) must still come out in the row colour.
void TestDesktopTablePaintCache::aShortListFillsTheRestOfItsViewport_data()
{
    QTest::addColumn<int>("rowCount");
    QTest::addRow("no rows") << 0;
    QTest::addRow("two rows") << 2;
}

void TestDesktopTablePaintCache::aShortListFillsTheRestOfItsViewport()
{
    QFETCH(int, rowCount);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    table->setColumns({DesktopTableColumn{.key = "code", .title = "编号", .width = 120},
                       DesktopTableColumn{.key = "name", .title = "名称", .width = 160}});
    QList<DesktopTableRowData> rows;
    for (int i = 0; i < rowCount; ++i) {
        rows.append(DesktopTableRowData{QString::number(i),
                                        {QStringLiteral("XM-%1").arg(i), QStringLiteral("道路")},
                                        QString::number(i)});
    }
    table->setRows(rows);
    window.resize(900, 520);
    window.show();
    QTableView *body = table->bodyView();
    const QImage painted = body->viewport()->grab().toImage();
    const int rowsBottom =
        rowCount > 0 ? body->rowViewportPosition(rowCount - 1) + body->rowHeight(rowCount - 1) : 0;
    const int columnsRight = body->columnViewportPosition(1) + body->columnWidth(1);
    QVERIFY(rowsBottom + 20 < painted.height());
    QVERIFY(columnsRight + 20 < painted.width());
    const QColor row = DesktopTablePalette::row;
    for (const QPoint &point : {QPoint(4, rowsBottom + 4), QPoint(painted.width() / 2, painted.height() - 4),
                                QPoint(painted.width() - 4, painted.height() - 4),
                                QPoint(columnsRight + 10, rowsBottom > 0 ? rowsBottom / 2 : 4)}) {
        QCOMPARE(painted.pixelColor(point), row);
    }
}

APP_TEST_MAIN(TestDesktopTablePaintCache)
#include "test_desktop_table_paint_cache.moc"
