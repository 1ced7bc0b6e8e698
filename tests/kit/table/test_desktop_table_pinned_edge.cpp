/*
 * Drives a data table too wide for its window, with a pinned last column, and checks it through
 * its accessors and through pixels of its own picture. Before each test init() builds a fresh
 * window and table with nine columns; the test then supplies rows that either fill the pinned
 * column or leave it empty. Pixel checks depend on order: rows first, then a scroll offset, then
 * event processing, then the grab. The two helpers agree on cell positions: cells 0 to 7 are data,
 * and cell 8 decides whether a row has an action.
 */
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_delegate.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace {

// Eight wide columns of long texts, tags and figures, and a pinned 操作 column whose icons only the
// rows named in `withActions` have.
QList<DesktopTableColumn> wideColumns()
{
    QList<DesktopTableColumn> columns;
    for (int i = 0; i < 8; ++i) {
        DesktopTableColumn column{.key = QStringLiteral("c%1").arg(i),
                                  .title = QStringLiteral("很长的列标题%1").arg(i),
                                  .width = 170};
        if (i == 3) {
            // Replaces the plain text of column 3 with two tags, so that tags as well as text get
            // pushed against the pinned edge.
            column.cellBuilder = [](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
                return DesktopTableCell::tagList(
                    {DesktopTableCellTag::tone(QStringLiteral("记录") + row.id, DesktopTagTone::Primary),
                     DesktopTableCellTag::tone(QStringLiteral("已开票"), DesktopTagTone::Success)});
            };
        }
        columns.append(column);
    }
    DesktopTableColumn actions{
        .key = QStringLiteral("actions"), .title = QStringLiteral("操作"), .width = 100};
    actions.cellBuilder = [](const DesktopTableRowData &row, int) -> std::optional<DesktopTableCell> {
        // Cell 8 is the flag set by rowsWith(). QList::value() gives an empty string when the row
        // has fewer cells, so a short row counts as one without actions.
        if (!row.cells.value(8).isEmpty()) {
            return DesktopTableCell::actionList(
                {DesktopTableCellAction{QStringLiteral("visibility"), QStringLiteral("查看"), [] {}}});
        }
        // An empty list is still a cell, not std::nullopt. The table has to look inside it to find
        // that the column holds nothing.
        return DesktopTableCell::actionList({});
    };
    columns.append(actions);
    return columns;
}

// Five rows of nine cells. The last is "x" when `actions` is set and empty otherwise, which the
// builder of the pinned column turns into one icon or none.
QList<DesktopTableRowData> rowsWith(bool actions)
{
    QList<DesktopTableRowData> rows;
    for (int i = 0; i < 5; ++i) {
        DesktopTableRowData row;
        row.id = QStringLiteral("r%1").arg(i);
        for (int column = 0; column < 8; ++column) {
            // Column 5 gets the figure 1234567.5, the other columns a company name ending in their
            // own index.
            row.cells.append(column == 5 ? QStringLiteral("1234567.%1").arg(column)
                                         : QStringLiteral("上海筑衡建设工程有限公司第%1号").arg(column));
        }
        row.cells.append(actions ? QStringLiteral("x") : QString());
        rows.append(row);
    }
    return rows;
}

// Tells dark marks from the light ground by gray value, where 0 is black and 255 white: 204 counts
// as ink, 205 does not. A theme with darker lines or backgrounds would need another limit.
bool isInk(QRgb pixel)
{
    return qGray(pixel) < 205;
}

} // namespace

// The pinned trailing column never hides data: text, tags and titles that run out of view towards it
// are elided or left out in the part in view, never cut at its edge, at any sideways offset; scrolled
// to the end, the last data column ends left of it; and a pinned column no row puts anything in is
// not shown.
class TestDesktopTablePinnedEdge final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { applyDesktopTheme(*qApp); }
    void init();
    void cleanup() { m_window.reset(); }
    void anEmptyPinnedColumnIsNotShown();
    void nothingRunsInUnderThePinnedColumn();

private:
    // Owned by m_window through its layout. It dangles after cleanup() until the next init()
    // assigns it.
    DesktopDataTable *m_table = nullptr;
    std::unique_ptr<QWidget> m_window;
};

// The columns ask for 8 * 170 + 100 = 1460 pixels in a window 900 wide, so the body has something
// to scroll sideways. Rows are left to each test. If the window is not exposed, QVERIFY fails here
// and Qt Test skips the test function.
void TestDesktopTablePinnedEdge::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new DesktopDataTable;
    layout->addWidget(m_table);
    m_table->setFixedTrailingColumn(true);
    m_table->setColumns(wideColumns());
    m_window->resize(900, 480);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestDesktopTablePinnedEdge::anEmptyPinnedColumnIsNotShown()
{
    m_table->setRows(rowsWith(false));
    QVERIFY(!m_table->hasPinnedColumn());
    QVERIFY(!m_table->pinnedView());
    // Only the shown list shrinks. The full list from columns() still has nine entries, so the
    // column can come back without another setColumns().
    QCOMPARE(m_table->shownColumns().size(), 8);
    QCOMPARE(m_table->shownColumns().last().key, QStringLiteral("c7"));
    QCOMPARE(m_table->columns().size(), 9);
    m_table->setRows(rowsWith(true));
    QVERIFY(m_table->pinnedView());
    QCOMPARE(m_table->shownColumns().last().key, QStringLiteral("actions"));
    // The rows' cells stay where they were.
    QCOMPARE(m_table->rows().first().cells.value(5), QStringLiteral("1234567.5"));
    // With no rows at all nothing fills the column either, so the view that was just there must go
    // again.
    m_table->setRows({});
    QVERIFY(!m_table->pinnedView());
}

void TestDesktopTablePinnedEdge::nothingRunsInUnderThePinnedColumn()
{
    m_table->setRows(rowsWith(true));
    QVERIFY(m_table->pinnedView());
    QTest::qWait(20);
    QTableView *body = m_table->bodyView();
    QHeaderView *header = body->horizontalHeader();
    QScrollBar *bar = body->horizontalScrollBar();
    // Without this the loop below could run at offset 0 alone and prove nothing about scrolling.
    QVERIFY(bar->maximum() > 0);
    // Both origins are mapped into the table's coordinates because the picture is grabbed from the
    // table, not from the viewports.
    const QPoint bodyAt = body->viewport()->mapTo(m_table, QPoint(0, 0));
    const QPoint headerAt = header->viewport()->mapTo(m_table, QPoint(0, 0));
    const int edge = bodyAt.x() + body->viewport()->width();
    // The strip is two pixels narrower than the cell padding and ends at the right edge of the
    // body's viewport. Content that keeps its padding stays out of it.
    const int strip = DesktopTableDelegate::cellPadding - 2;
    // Starts 2 pixels below the top of the header, so titles are checked too, and ends at the
    // bottom of the fifth row.
    const QRect area(edge - strip, headerAt.y() + 2, strip,
                     bodyAt.y() + 5 * m_table->rowHeight() - headerAt.y() - 2);
    QStringList cut;
    // Every few pixels: each offset puts another part of a column at the edge.
    for (int offset = 0; offset <= bar->maximum(); offset += 7) {
        bar->setValue(offset);
        QApplication::processEvents();
        const QImage image = m_table->grab().toImage();
        // One entry per pixel column is enough, hence the break below, and the search ends once
        // five are collected. All of them are reported together after the loop.
        for (int x = area.left(); x <= area.right() && cut.size() < 5; ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (isInk(image.pixel(x, y))) {
                    cut.append(QStringLiteral("offset %1 at %2,%3").arg(offset).arg(x).arg(y));
                    // Saved while the table still stands at the failing offset.
                    QVERIFY(saveScreenArtifact(m_table, QStringLiteral("pinned-edge-cut.png")));
                    break;
                }
            }
        }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // The last section is the pinned column's, so the last data column is one before it: with nine
    // sections, index 7, which is c7.
    const int last = header->count() - 2;
    const int right = headerAt.x() + header->sectionViewportPosition(last) + header->sectionSize(last);
    QVERIFY(right <= m_table->pinnedView()->mapTo(m_table, QPoint(0, 0)).x());
    // A third of the way leaves columns running out on both sides, which makes a more telling
    // picture than either end.
    bar->setValue(bar->maximum() / 3);
    QApplication::processEvents();
    QVERIFY(saveScreenArtifact(m_table, QStringLiteral("pinned-edge-scrolled.png")));
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included here,
// after the declaration.
APP_TEST_MAIN(TestDesktopTablePinnedEdge)
#include "test_desktop_table_pinned_edge.moc"
