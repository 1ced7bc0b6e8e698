/*
 * Checks how an editable table lays out and paints its cells, by building one in a real, shown
 * window and measuring it. Tests get the table from a helper, hand over columns and rows of plain
 * fixed-height widgets, then wait for the layout to settle before comparing rectangles or grabbed
 * pixels. The column width arithmetic alone is tested without a window. The window is the only
 * state the tests share, and it is made anew around every test function and data row.
 */
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_editable_table.h"
#include "kit/table/desktop_table_palette.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"
#include "support/test_support.h"

#include <cmath>

namespace {

using Widths = QList<qreal>;

// The base widths add up to 400. The tests rely on that: a 300 wide place is too narrow, 400 fits
// exactly and 600 leaves 200 to spare.
const QList<DesktopEditableColumn> threeColumns{{"名称", 100}, {"数量", 100}, {"备注", 200}};

// The fixed height lets a test predict the row height. The widget has no parent, so it belongs to
// the caller until a table takes it.
QWidget *cell(int height = 24)
{
    auto *widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

// Ids count from zero ("line-0", "line-1"), so a row's id tells its index.
QList<DesktopEditableRow> rowsOf(int count, int cells, int height = 24)
{
    QList<DesktopEditableRow> rows;
    for (int r = 0; r < count; ++r) {
        DesktopEditableRow row{QStringLiteral("line-") + QString::number(r), {}};
        for (int c = 0; c < cells; ++c) {
            row.cells.append(cell(height));
        }
        rows.append(row);
    }
    return rows;
}

// The point is in the grid's own coordinates, as the cell rectangles are. The grab includes child
// widgets, so a point meant to show a line or background must miss the cells.
QColor gridPixel(DesktopEditableTable *table, const QPoint &point)
{
    return table->grid()->grab().toImage().pixelColor(point);
}

} // namespace

class TestDesktopEditableTable final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void spareWidthIsSharedEqually_data();
    void spareWidthIsSharedEqually();
    void narrowPlaceScrollsSideways();
    void rowsGrowToTheirTallestCell();
    void lines_data();
    void lines();
    void stripesTintOddRows();
    void mergedCellsSpanAllRows();
    void mergedCellsWithoutRowsShowOnlyTheHeader();
    void cellsLeftOutAreDeleted();

private:
    DesktopEditableTable *makeTable(int width);

    // Owns the table and, through it, the cells the table has taken.
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopEditableTable::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopEditableTable::init()
{
    m_window = std::make_unique<QWidget>();
}

// Resetting the window destroys its children at once. Deletions that were only posted need an
// event loop pass, so they are delivered here and don't leak into the next test.
void TestDesktopEditableTable::cleanup()
{
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Call it once per test, because it installs the window's layout. The returned table belongs to
// the window.
DesktopEditableTable *TestDesktopEditableTable::makeTable(int width)
{
    auto *layout = new QVBoxLayout(m_window.get());
    // Without margins the table is exactly as wide as the window, which the width checks count on.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *table = new DesktopEditableTable;
    layout->addWidget(table);
    layout->addStretch();
    m_window->resize(width, 500);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qWarning("window not exposed");
    }
    return table;
}

void TestDesktopEditableTable::spareWidthIsSharedEqually_data()
{
    QTest::addColumn<qreal>("available");
    QTest::addColumn<Widths>("expected");
    // The 200 to spare give every column 66.67 more, whatever its base: 166.67, 166.67 and 266.67.
    QTest::newRow("600 wide") << 600.0 << Widths{100 + 200.0 / 3, 100 + 200.0 / 3, 200 + 200.0 / 3};
    QTest::newRow("exactly the base") << 400.0 << Widths{100, 100, 200};
    // Columns are not squeezed below their base; the table scrolls instead.
    QTest::newRow("300 keeps the base") << 300.0 << Widths{100, 100, 200};
}

void TestDesktopEditableTable::spareWidthIsSharedEqually()
{
    QFETCH(qreal, available);
    QFETCH(Widths, expected);
    const Widths widths = DesktopEditableTable::resolveWidths(threeColumns, available);
    QCOMPARE(widths.size(), expected.size());
    for (qsizetype i = 0; i < widths.size(); ++i) {
        // A third of 200 has no exact floating point value, so the widths are compared with a
        // tolerance.
        QVERIFY(std::abs(widths.at(i) - expected.at(i)) < 1e-9);
    }
}

// At 300 the grid stays at its base of 400, which leaves a scroll range of 100. At 600 the grid
// fills the place and the scroll bar goes away.
void TestDesktopEditableTable::narrowPlaceScrollsSideways()
{
    DesktopEditableTable *table = makeTable(300);
    table->setColumns(threeColumns);
    table->setRows(rowsOf(2, 3));
    QTRY_COMPARE(table->width(), 300);
    QCOMPARE(table->grid()->width(), 400);
    QTRY_VERIFY(table->scrollArea()->horizontalScrollBar()->isVisible());
    QCOMPARE(table->scrollArea()->horizontalScrollBar()->maximum(), 100);
    m_window->resize(600, 500);
    QTRY_COMPARE(table->grid()->width(), 600);
    QVERIFY(!table->scrollArea()->horizontalScrollBar()->isVisible());
}

void TestDesktopEditableTable::rowsGrowToTheirTallestCell()
{
    DesktopEditableTable *table = makeTable(600);
    table->setColumns(threeColumns);
    QList<DesktopEditableRow> rows = rowsOf(2, 3);
    // No table has taken this cell yet, so replacing it in the list would leak it.
    delete rows[1].cells[2];
    rows[1].cells[2] = cell(80);
    table->setRows(rows);
    // Row heights are read in column 0 although the tall cell stands in column 2: the 80 high cell
    // raises its whole row to 88, while the row of 24 high cells stays at 41.
    QTRY_COMPARE(table->cellRect(0, 0).height(), 41);
    QCOMPARE(table->cellRect(1, 0).height(), 88);
    QCOMPARE(table->headerRect().height(), 40);
    QCOMPARE(table->rowIndexOf(QStringLiteral("line-1")), 1);
    // Cells are centred vertically in their row.
    QWidget *small = rows[1].cells[0];
    // A 24 high cell in the 88 high row has 32 pixels above and below it.
    QCOMPARE(small->geometry().center().y(), table->cellRect(1, 0).center().y());
    QCOMPARE(small->accessibleName(), QStringLiteral("名称"));
}

void TestDesktopEditableTable::lines_data()
{
    QTest::addColumn<bool>("bordered");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("rowLine");
    QTest::addColumn<bool>("columnLine");
    QTest::newRow("bordered without verticals") << true << false << true << false;
    QTest::newRow("bordered with verticals") << true << true << true << true;
    // Vertical dividers are asked for here, yet none may show: they depend on the border being on.
    QTest::newRow("not bordered draws nothing") << false << true << false << false;
}

void TestDesktopEditableTable::lines()
{
    QFETCH(bool, bordered);
    QFETCH(bool, vertical);
    QFETCH(bool, rowLine);
    QFETCH(bool, columnLine);
    DesktopEditableTable *table = makeTable(400);
    table->setColumns(threeColumns);
    table->setBordered(bordered);
    table->setVerticalDividers(vertical);
    table->setRows(rowsOf(3, 3));
    QTRY_COMPARE(table->grid()->width(), 400);
    const QRect first = table->cellRect(0, 0);
    // The line under a row lies on the last pixel row inside the cell's rectangle, as QRect's
    // bottom() and right() are inclusive.
    const QPoint underFirstRow(first.center().x(), first.bottom());
    // Two pixels below the top keeps the sample clear of the row line and of the centred cell
    // widget.
    const QPoint betweenColumns(first.right(), first.top() + 2);
    const QColor line = DesktopTablePalette::grid;
    // Comparing with the expected flag also checks the absence of a line: where it is false, the
    // pixel must have another colour.
    QCOMPARE(gridPixel(table, underFirstRow) == line, rowLine);
    QCOMPARE(gridPixel(table, betweenColumns) == line, columnLine);
}

void TestDesktopEditableTable::stripesTintOddRows()
{
    DesktopEditableTable *table = makeTable(400);
    table->setColumns(threeColumns);
    table->setStriped(true);
    table->setRows(rowsOf(4, 3));
    QTRY_COMPARE(table->grid()->width(), 400);
    for (int row = 0; row < 4; ++row) {
        const QRect rect = table->cellRect(row, 2);
        // A point near the top right corner misses the cell widget, which would otherwise hide the
        // background. Rows 1 and 3 must be tinted, rows 0 and 2 white.
        const QColor colour = gridPixel(table, QPoint(rect.right() - 3, rect.top() + 2));
        QCOMPARE(colour, row % 2 == 1 ? DesktopTablePalette::editableStripe : DesktopPalette::white);
    }
}

void TestDesktopEditableTable::mergedCellsSpanAllRows()
{
    DesktopEditableTable *table = makeTable(600);
    table->setColumns({{"发票号", 150}, {"金额", 150}, {"已收金额", 150}, {"操作", 150}});
    // Rows fill just the first two of the four columns. The merged cells take the rest in order:
    // the first goes to column 2, the second to column 3.
    table->setRows(rowsOf(3, 2));
    QWidget *received = cell(24);
    QWidget *action = cell(24);
    table->setMergedCells({received, action});
    QTRY_COMPARE(table->grid()->width(), 600);
    const QRect merged = table->mergedCellRect(0);
    QCOMPARE(merged.top(), table->cellRect(0, 0).top());
    QCOMPARE(merged.bottom(), table->cellRect(2, 0).bottom());
    QCOMPARE(merged.left(), table->cellRect(0, 2).left());
    // One pixel of play allows for rounding when the free height is odd.
    QVERIFY(qAbs(received->geometry().center().y() - merged.center().y()) <= 1);
    QCOMPARE(action->geometry().left(), table->mergedCellRect(1).left() + 8);
    QCOMPARE(received->accessibleName(), QStringLiteral("已收金额"));
}

// With no rows there is nothing to span, so the merged cell stays hidden, its rectangle is null
// and the grid shrinks to the 40 high header.
void TestDesktopEditableTable::mergedCellsWithoutRowsShowOnlyTheHeader()
{
    DesktopEditableTable *table = makeTable(600);
    table->setColumns({{"发票号", 150}, {"金额", 150}, {"已收金额", 150}});
    QWidget *received = cell(24);
    table->setMergedCells({received});
    table->setRows({});
    QTRY_COMPARE(table->grid()->height(), 40);
    QVERIFY(!received->isVisible());
    QVERIFY(table->mergedCellRect(0).isNull());
}

void TestDesktopEditableTable::cellsLeftOutAreDeleted()
{
    DesktopEditableTable *table = makeTable(600);
    table->setColumns(threeColumns);
    QList<DesktopEditableRow> rows = rowsOf(2, 3);
    table->setRows(rows);
    QPointer<QWidget> kept = rows[0].cells[0];
    QPointer<QWidget> dropped = rows[1].cells[0];
    // Handing over the same widgets again keeps them alive; those of the row left out are deleted.
    // The local list still holds the deleted pointers, which is why the checks go through
    // QPointer.
    table->setRows({rows[0]});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(kept);
    QVERIFY(!dropped);
}

APP_TEST_MAIN(TestDesktopEditableTable)
#include "test_desktop_editable_table.moc"
