/*
 * Exercises the desktop data table at two levels: the width resolver is called directly with
 * numbers, and the whole widget is driven in a shown window through mouse, keys and setters. The
 * helpers build columns and rows with predictable titles and ids, so expected results can be
 * written out by hand. Widget tests get their table from one factory, feed it columns, rows and
 * perhaps a selection, and then read back the header, body view, model or callback records. The
 * window lives in a member that is renewed around each test, so no table state passes from one to
 * the next.
 */
#include "kit/style/desktop_style.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_check_box.h"
#include "kit/table/desktop_table_header_view.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/desktop_table_palette.h"

#include <QtGui/QFontMetrics>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <cmath>

namespace {

using Widths = QList<qreal>;

// The title is the key in upper case, so "a" shows as "A", which the header test relies on. The
// width stays unset, which leaves the column to take its share by flex.
DesktopTableColumn flexColumn(const QString &key, int flex = 1, qreal minWidth = 0)
{
    return DesktopTableColumn{.key = key, .title = key.toUpper(), .flex = flex, .minWidth = minWidth};
}

// Sets a width and leaves flex at its default, so the column keeps its width while flexible
// neighbours take the spare room.
DesktopTableColumn fixedColumn(const QString &key, qreal width, qreal minWidth = 0)
{
    return DesktopTableColumn{.key = key, .title = key.toUpper(), .width = width, .minWidth = minWidth};
}

// Ids are the prefix plus the index, so makeRows(3) gives r0, r1 and r2. Two calls with the same
// arguments give equal rows, which the repaint and reload tests depend on.
QList<DesktopTableRowData> makeRows(int count, const QString &prefix = QStringLiteral("r"))
{
    QList<DesktopTableRowData> rows;
    for (int i = 0; i < count; ++i) {
        const QString id = prefix + QString::number(i);
        rows.append(
            DesktopTableRowData{id, {QStringLiteral("名称 ") + id, QStringLiteral("客户 ") + id}, id});
    }
    return rows;
}

// The sizes are compared first so that at() stays in range. The tolerance of 0.01 absorbs
// rounding, as widths may be fractions such as 440.5.
bool sameWidths(const Widths &actual, const Widths &expected)
{
    if (actual.size() != expected.size()) {
        return false;
    }
    for (qsizetype i = 0; i < actual.size(); ++i) {
        if (std::abs(actual.at(i) - expected.at(i)) > 0.01) {
            return false;
        }
    }
    return true;
}

// Joins the widths with spaces for failure messages, for example "250 750".
QString describe(const Widths &widths)
{
    QStringList parts;
    for (qreal width : widths) {
        parts.append(QString::number(width));
    }
    return parts.join(QLatin1Char(' '));
}

// The colour of a body row at a point left of any text (inside the cell padding).
QColor rowColour(DesktopDataTable *table, int row)
{
    QTableView *view = table->bodyView();
    const QImage image = view->viewport()->grab().toImage();
    const int y = view->rowViewportPosition(row) + view->rowHeight(row) / 2;
    return image.pixelColor(3, y);
}

} // namespace

// The tests are private slots, which QTest finds and runs by itself. A slot whose name ends in
// _data feeds the slot of the same name without that ending.
class TestDesktopDataTable final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void resolvesWidths_data();
    void resolvesWidths();
    void flexibleColumnsFillTheViewport();
    void minimumWidthScrollsHorizontally();
    void figureColumnsHoldTheWidestFigure();
    void titlesStandOnOneLine();
    void emptyRowsShowTheEmptyState();
    void rowBackgrounds_data();
    void rowBackgrounds();
    void clickSelectsAndFocusesTheRow();
    void arrowsMoveAndEnterSelects();
    void spaceFollowsTheMode_data();
    void spaceFollowsTheMode();
    void checkboxClickTogglesWithoutSelecting();
    void nonSelectableRowKeepsItsCheckedState();
    void pageCheckbox_data();
    void pageCheckbox();
    void crossPageHasNoPageCheckbox();
    void crossPageIdsSurviveAPageChange();
    void rowNumbersStartWhereThePageSays();
    void rowsCarryTheirIdentities();
    void sameRowsRepaintOnlyWhatChanged();
    void focusFollowsTheRowAcrossReloads();
    void newColumnDefinitionsKeepThePlace();
    void callerErrorsNeverCrash();
    void sortableHeaderReportsClicks();

private:
    // Call it once per test: it installs a layout on the window, and a widget can hold only one.
    // The window keeps ownership of the returned table.
    DesktopDataTable *makeTable(int width = 1000, int height = 600);

    // Owns the shown window and, through it, the table under test.
    std::unique_ptr<QWidget> m_window;
};

void TestDesktopDataTable::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopDataTable::init()
{
    // QTest calls this before each test function and again before each data row, so every row
    // starts with an empty window.
    m_window = std::make_unique<QWidget>();
}

void TestDesktopDataTable::cleanup()
{
    // Destroying the window also destroys its child table, so pointers from makeTable() must not
    // be kept beyond one test.
    m_window.reset();
}

DesktopDataTable *TestDesktopDataTable::makeTable(int width, int height)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *table = new DesktopDataTable;
    // Adding the table to the layout makes it a child of the window, which is why it has no parent
    // at creation.
    layout->addWidget(table);
    m_window->resize(width, height);
    m_window->show();
    // A window that is not exposed in time only logs a warning; the test goes on and its own
    // checks decide.
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qWarning("window not exposed");
    }
    return table;
}

// Zero for rowNumbers or tableMinWidth means that the option stays unset, and an expectedPinned of
// -1 means that no pinned column may come back. The leading widths belong to the check box and row
// number columns, and expected holds the caller's own columns without the pinned one.
void TestDesktopDataTable::resolvesWidths_data()
{
    QTest::addColumn<QList<DesktopTableColumn>>("columns");
    QTest::addColumn<bool>("checkbox");
    QTest::addColumn<qreal>("rowNumbers");
    QTest::addColumn<qreal>("tableMinWidth");
    QTest::addColumn<bool>("pinned");
    QTest::addColumn<DesktopDataTable::WidthMap>("stored");
    QTest::addColumn<qreal>("available");
    QTest::addColumn<Widths>("leading");
    QTest::addColumn<Widths>("expected");
    QTest::addColumn<qreal>("expectedPinned");

    const DesktopDataTable::WidthMap none;
    // 1000 is shared 1 to 3, which gives 250 and 750.
    QTest::newRow("flex ratio") << QList{flexColumn("a", 1), flexColumn("b", 3)} << false << 0.0 << 0.0
                                << false << none << 1000.0 << Widths{} << Widths{250, 750} << -1.0;
    // The check box takes 55 and the row numbers 64, so 881 remains and each column gets 440.5.
    QTest::newRow("leading slots first")
        << QList{flexColumn("a"), flexColumn("b")} << true << 64.0 << 0.0 << false << none << 1000.0
        << Widths{55, 64} << Widths{440.5, 440.5} << -1.0;
    // The minimum of 100 and the fixed 200 leave 300 of the 600 spare. All of it goes to the
    // flexible column on top of its minimum: 100 + 300 = 400.
    QTest::newRow("spare on top of minimum")
        << QList{flexColumn("a", 1, 100), fixedColumn("b", 200)} << false << 0.0 << 0.0 << false << none
        << 600.0 << Widths{} << Widths{400, 200} << -1.0;
    // A stored width of 30 is raised to the general floor of 48. Column b takes the rest, 500 - 48
    // = 452.
    QTest::newRow("stored raised to floor")
        << QList{flexColumn("a"), flexColumn("b")} << false << 0.0 << 0.0 << false
        << DesktopDataTable::WidthMap{{"a", 30}} << 500.0 << Widths{} << Widths{48, 452} << -1.0;
    // Here the column's own minimum is above the general floor, so the stored 150 becomes 200.
    // Together with the fixed 100 this fills the 300 exactly.
    QTest::newRow("stored raised to minWidth")
        << QList{flexColumn("a", 1, 200), fixedColumn("b", 100)} << false << 0.0 << 0.0 << false
        << DesktopDataTable::WidthMap{{"a", 150}} << 300.0 << Widths{} << Widths{200, 100} << -1.0;
    // A stored zero does not count as a width, so column a returns to its defined 120 and b gets
    // 380.
    QTest::newRow("stored zero falls back to width")
        << QList{fixedColumn("a", 120), flexColumn("b")} << false << 0.0 << 0.0 << false
        << DesktopDataTable::WidthMap{{"a", 0}} << 500.0 << Widths{} << Widths{120, 380} << -1.0;
    // Neither NaN nor a negative number is used as a stored width. Both columns share by flex
    // again, 250 each.
    QTest::newRow("stored nan falls back to flex")
        << QList{flexColumn("a"), flexColumn("b")} << false << 0.0 << 0.0 << false
        << DesktopDataTable::WidthMap{{"a", std::nan("")}, {"b", -5}} << 500.0 << Widths{} << Widths{250, 250}
        << -1.0;
    // The minimum raises stored widths, as above, but not a width from the column definition: 50
    // stays 50 although minWidth is 100.
    QTest::newRow("fixed not raised to minWidth")
        << QList{fixedColumn("a", 50, 100), flexColumn("b")} << false << 0.0 << 0.0 << false << none << 300.0
        << Widths{} << Widths{50, 250} << -1.0;
    // The table minimum of 1200 replaces the available 1000 as the width to share, so the columns
    // overflow the place at 600 each.
    QTest::newRow("table minimum wider than place")
        << QList{flexColumn("a"), flexColumn("b")} << false << 0.0 << 1200.0 << false << none << 1000.0
        << Widths{} << Widths{600, 600} << -1.0;
    // The stored 180 wins over the defined 160. The pinned width is not taken off the available
    // 800 either: a and b share all of it, 400 each.
    QTest::newRow("pinned column takes no spare")
        << QList{flexColumn("a"), flexColumn("b"), fixedColumn("actions", 160)} << false << 0.0 << 0.0 << true
        << DesktopDataTable::WidthMap{{"actions", 180}} << 800.0 << Widths{} << Widths{400, 400} << 180.0;
    // Without a stored or defined width the pinned column falls back to its minWidth of 90, and
    // its flex gives it nothing of the 500.
    QTest::newRow("pinned without width uses minWidth")
        << QList{flexColumn("a"), flexColumn("actions", 1, 90)} << false << 0.0 << 0.0 << true << none
        << 500.0 << Widths{} << Widths{500} << 90.0;
}

void TestDesktopDataTable::resolvesWidths()
{
    QFETCH(QList<DesktopTableColumn>, columns);
    QFETCH(bool, checkbox);
    QFETCH(qreal, rowNumbers);
    QFETCH(qreal, tableMinWidth);
    QFETCH(bool, pinned);
    QFETCH(DesktopDataTable::WidthMap, stored);
    QFETCH(qreal, available);
    QFETCH(Widths, leading);
    QFETCH(Widths, expected);
    QFETCH(qreal, expectedPinned);

    DesktopTableWidthOptions options;
    options.checkboxColumn = checkbox;
    // The option is assigned only for a positive value, so that a zero in the data tests the unset
    // case and not a width of zero.
    if (rowNumbers > 0) {
        options.rowNumberWidth = rowNumbers;
    }
    if (tableMinWidth > 0) {
        options.minWidth = tableMinWidth;
    }
    options.fixedTrailingColumn = pinned;
    options.columnWidths = stored;
    const DesktopTableWidthResolution result =
        DesktopTableWidthResolver::resolve(columns, options, available);
    QVERIFY2(sameWidths(result.leading, leading), qPrintable(describe(result.leading)));
    QVERIFY2(sameWidths(result.columns, expected), qPrintable(describe(result.columns)));
    // Checks first that a pinned width is present or absent as expected, so that the dereference
    // below happens only when there is one.
    QCOMPARE(result.pinned.has_value(), expectedPinned >= 0);
    if (expectedPinned >= 0) {
        QCOMPARE(*result.pinned, expectedPinned);
    }
}

void TestDesktopDataTable::flexibleColumnsFillTheViewport()
{
    DesktopDataTable *table = makeTable(1002, 400);
    table->setColumns({flexColumn("a", 1), flexColumn("b", 3)});
    table->setRows(makeRows(2));
    QHeaderView *header = table->headerView();
    // 1000 inside the 1-pixel card border, nothing to scroll vertically.
    QCOMPARE(header->sectionSize(0), 250);
    QCOMPARE(header->sectionSize(1), 750);
    QVERIFY(!table->bodyView()->horizontalScrollBar()->isVisible());
}

void TestDesktopDataTable::minimumWidthScrollsHorizontally()
{
    DesktopDataTable *table = makeTable(1002, 400);
    table->setColumns({flexColumn("a"), flexColumn("b")});
    // The window is 1002 wide and the card border takes 2, so 1000 is visible. A minimum of 1200
    // leaves 200 to scroll, which is the bar's expected maximum.
    table->setMinimumTableWidth(1200);
    table->setRows(makeRows(2));
    QCOMPARE(table->headerView()->length(), 1200);
    QScrollBar *bar = table->bodyView()->horizontalScrollBar();
    // The scroll bar may be updated only once the event loop runs, so these two checks retry
    // instead of reading once.
    QTRY_VERIFY(bar->isVisible());
    QTRY_COMPARE(bar->maximum(), 200);
}

void TestDesktopDataTable::figureColumnsHoldTheWidestFigure()
{
    // Too narrow for the columns: each stands at its least width and the table scrolls.
    DesktopDataTable *table = makeTable(202, 400);
    // Three columns declare the content they hold and two do not. All five ask for 80, so any
    // width beyond that must come from the declared content.
    DesktopTableColumn fixedFigure = fixedColumn("amount", 80);
    fixedFigure.content = DesktopTableColumnContent::Figure;
    DesktopTableColumn flexFigure = flexColumn("cost", 1, 80);
    flexFigure.content = DesktopTableColumnContent::Figure;
    DesktopTableColumn moment = fixedColumn("submitted", 80);
    moment.content = DesktopTableColumnContent::DateTime;
    table->setColumns(
        {fixedColumn("name", 80), fixedFigure, flexFigure, flexColumn("client", 1, 80), moment});
    table->setRows({{QStringLiteral("r"),
                     {QStringLiteral("名称"), QStringLiteral("9999999.99"), QStringLiteral("-9,999,999.99"),
                      QStringLiteral("客户"), QStringLiteral("2026-12-09 10:15:00")},
                     QStringLiteral("r")}});
    const QFontMetrics metrics(DesktopThemeFonts::font(14));
    // The longest figure in the row plus 16 for padding. Both figure columns must reach it, even
    // the one whose own cell holds the shorter 9999999.99, so the width follows the kind of
    // content and not the cell.
    const int widest = metrics.horizontalAdvance(QStringLiteral("-9,999,999.99")) + 16;
    QHeaderView *header = table->headerView();
    QCOMPARE(header->sectionSize(0), 80);
    QVERIFY2(header->sectionSize(1) >= widest, qPrintable(QString::number(header->sectionSize(1))));
    QVERIFY2(header->sectionSize(2) >= widest, qPrintable(QString::number(header->sectionSize(2))));
    // A column with no declared content keeps its 80, as the first one does.
    QCOMPARE(header->sectionSize(3), 80);
    // Measured on another moment than the one in the row, so the column has to hold any such date
    // and time with seconds, not just the text it shows now.
    const int wholeMoment = metrics.horizontalAdvance(QStringLiteral("2026-12-28 23:59:59")) + 16;
    QVERIFY2(header->sectionSize(4) >= wholeMoment, qPrintable(QString::number(header->sectionSize(4))));
    // Neither can be resized below it.
    QCOMPARE(desktopTableColumnFloor(table->columns().at(1)), desktopTableContentWidth(fixedFigure.content));
}

// A title wider than the width its list gave widens the column to stand on one line, with its sort
// arrow; a narrower title leaves the width as given.
void TestDesktopDataTable::titlesStandOnOneLine()
{
    DesktopDataTable *table = makeTable(300, 400);
    DesktopTableColumn manager = fixedColumn("manager", 80);
    manager.title = QStringLiteral("项目负责人");
    // An empty handler is enough to make the column sortable, and so its header needs room for the
    // arrow.
    manager.onSort = [] {};
    // Three title lines are allowed here, yet the column must still be wide enough for the title
    // on one line.
    manager.headerMaxLines = 3;
    DesktopTableColumn due = flexColumn("due", 1, 80);
    due.title = QStringLiteral("合同尾款时间");
    DesktopTableColumn name = fixedColumn("name", 80);
    name.title = QStringLiteral("名称");
    table->setColumns({manager, due, name});
    table->setRows({{QStringLiteral("r"),
                     {QStringLiteral("王建国"), QStringLiteral("2026-05-14"), QStringLiteral("名称")},
                     QStringLiteral("r")}});
    // Header titles are measured in their own font, 13 and demi-bold, not in the 14 used for the
    // figures above. The wrong font would give a wrong lower limit.
    const QFontMetricsF metrics(DesktopThemeFonts::font(13, QFont::DemiBold));
    QHeaderView *header = table->headerView();
    // The text width is rounded up with 1 to spare, then come the gap and slot of the arrow and 16
    // for padding. The second column has no onSort, so its limit below adds only 1 + 16 = 17.
    const qreal managerTitle = std::ceil(metrics.horizontalAdvance(manager.title)) + 1 +
                               DesktopTableHeaderView::sortGap + DesktopTableHeaderView::sortSlot + 16;
    QVERIFY2(header->sectionSize(0) >= managerTitle, qPrintable(QString::number(header->sectionSize(0))));
    QVERIFY2(header->sectionSize(1) >= std::ceil(metrics.horizontalAdvance(due.title)) + 17,
             qPrintable(QString::number(header->sectionSize(1))));
    // This title is short enough for 80, so the given width stays as it is.
    QCOMPARE(header->sectionSize(2), 80);
    // Nor can the user narrow it below its title.
    QCOMPARE(desktopTableColumnFloor(table->columns().at(0)), DesktopTableHeaderView::titleWidth(manager));
    QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("data-table-titles-one-line.png")));
}

void TestDesktopDataTable::emptyRowsShowTheEmptyState()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows({});
    // The label is found by its object name, so renaming that object breaks this lookup.
    auto *empty = table->findChild<QLabel *>(QStringLiteral("desktop-table-empty-state"));
    QVERIFY(empty);
    QVERIFY(empty->isVisible());
    QCOMPARE(empty->text(), QStringLiteral("暂无数据"));
    QCOMPARE(empty->height(), 60);
    // Without rows the header stays in place and the model reports zero rows; the empty state is a
    // label and not a row.
    QVERIFY(table->headerView()->isVisible());
    QCOMPARE(table->bodyView()->model()->rowCount(), 0);

    // A new text has to reach the label while it is already on show. The row added afterwards
    // hides it.
    table->setEmptyLabel(QStringLiteral("暂无项目"));
    QCOMPARE(empty->text(), QStringLiteral("暂无项目"));
    table->setRows(makeRows(1));
    QVERIFY(!empty->isVisible());
}

void TestDesktopDataTable::rowBackgrounds_data()
{
    // An empty current id means that no row is selected, and a hover of -1 means that the mouse is
    // not moved. The expected colours are listed from row 0 down.
    QTest::addColumn<bool>("striped");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("hover");
    QTest::addColumn<QList<QColor>>("expected");

    const QColor white = DesktopTablePalette::row;
    const QColor stripe = DesktopTablePalette::stripedRow;
    const QColor current = DesktopTablePalette::currentRow;
    const QColor hover = DesktopTablePalette::hoverRow;
    QTest::newRow("plain") << false << QString() << -1 << QList<QColor>{white, white, white, white};
    // Stripes fall on odd indexes counted from zero, so rows 1 and 3 are striped.
    QTest::newRow("striped odd rows")
        << true << QString() << -1 << QList<QColor>{white, stripe, white, stripe};
    // r1 sits on an odd index and would be striped, so its colour shows which one wins. Row 3
    // keeps its stripe.
    QTest::newRow("current wins over stripe")
        << true << QStringLiteral("r1") << -1 << QList<QColor>{white, current, white, stripe};
    QTest::newRow("hover") << false << QString() << 2 << QList<QColor>{white, white, hover, white};
}

void TestDesktopDataTable::rowBackgrounds()
{
    QFETCH(bool, striped);
    QFETCH(QString, current);
    QFETCH(int, hover);
    QFETCH(QList<QColor>, expected);

    DesktopDataTable *table = makeTable();
    table->setRowHeight(41);
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setStriped(striped);
    table->setRows(makeRows(4));
    if (!current.isEmpty()) {
        table->setSelectedId(current);
    }
    if (hover >= 0) {
        QTableView *view = table->bodyView();
        // rowViewportPosition() gives the row's top edge in the viewport, and 10 more pixels bring
        // the pointer inside the row, which is 41 high.
        QTest::mouseMove(view->viewport(), QPoint(20, view->rowViewportPosition(hover) + 10));
    }
    // Every row is compared, not just the marked one, so a colour that spills over to a neighbour
    // fails too.
    for (int row = 0; row < expected.size(); ++row) {
        QCOMPARE(rowColour(table, row), expected.at(row));
    }
}

void TestDesktopDataTable::clickSelectsAndFocusesTheRow()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(3));
    QStringList selected;
    table->setOnSelect([&](const DesktopTableRowData &row) { selected.append(row.id); });
    // rowRect() answers in the table's coordinates, while the click goes to the body's viewport.
    // Hence the mapping below; without it the point would be off by the viewport's offset within
    // the table.
    const QRect rect = table->rowRect(QStringLiteral("r2"));
    QVERIFY(!rect.isEmpty());
    QTest::mouseClick(table->bodyView()->viewport(), Qt::LeftButton, {},
                      table->bodyView()->viewport()->mapFrom(table, rect.center()));
    // One click must do three things: report the row once, give the body the keyboard focus and
    // make the row current, so that keys carry on from there.
    QCOMPARE(selected, QStringList{QStringLiteral("r2")});
    QVERIFY(table->bodyView()->hasFocus());
    QCOMPARE(table->bodyView()->currentIndex().row(), 2);
}

void TestDesktopDataTable::arrowsMoveAndEnterSelects()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(4));
    QStringList selected;
    table->setOnSelect([&](const DesktopTableRowData &row) { selected.append(row.id); });
    QTableView *view = table->bodyView();
    view->setFocus(Qt::TabFocusReason);
    QVERIFY(view->hasFocus());
    view->setCurrentIndex(view->model()->index(0, 0));
    // From row 0, two steps down and one up end on row 1.
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Up);
    QCOMPARE(view->currentIndex().row(), 1);
    // Right must not leave the row.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(view->currentIndex().row(), 1);
    QTest::keyClick(view, Qt::Key_Return);
    // The list holds r1 alone, so moving with the arrows reported nothing and only Return did.
    QCOMPARE(selected, QStringList{QStringLiteral("r1")});
    QVERIFY(view->hasFocus());
}

void TestDesktopDataTable::spaceFollowsTheMode_data()
{
    // Toggles and selects are the numbers of callbacks expected after a single press of Space.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("selectable");
    QTest::addColumn<int>("toggles");
    QTest::addColumn<int>("selects");

    QTest::newRow("none") << int(DesktopTableSelectionMode::None) << true << true << 0 << 0;
    // In this mode Space selects the row, even with enabled set to false, and does not toggle.
    QTest::newRow("single selects") << int(DesktopTableSelectionMode::Single) << false << true << 0 << 1;
    QTest::newRow("single checkbox toggles")
        << int(DesktopTableSelectionMode::SingleCheckbox) << true << true << 1 << 0;
    QTest::newRow("page multi toggles")
        << int(DesktopTableSelectionMode::PageMulti) << true << true << 1 << 0;
    // With the selection disabled Space does nothing: it does not fall back to selecting the row.
    QTest::newRow("page multi disabled")
        << int(DesktopTableSelectionMode::PageMulti) << false << true << 0 << 0;
    QTest::newRow("cross page toggles")
        << int(DesktopTableSelectionMode::CrossPage) << true << true << 1 << 0;
    // A row refused by isSelectable is neither toggled nor selected, although the mode is enabled.
    QTest::newRow("not selectable") << int(DesktopTableSelectionMode::CrossPage) << true << false << 0 << 0;
}

void TestDesktopDataTable::spaceFollowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, enabled);
    QFETCH(bool, selectable);
    QFETCH(int, toggles);
    QFETCH(int, selects);

    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(2));
    int toggled = 0;
    int selected = 0;
    table->setOnSelect([&](const DesktopTableRowData &) { ++selected; });
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode(mode);
    selection.enabled = enabled;
    selection.onToggle = [&](const DesktopTableRowData &) { ++toggled; };
    // The predicate is set only when rows are to be refused. Left unset, rows count as selectable,
    // which the toggling cases above need.
    if (!selectable) {
        selection.isSelectable = [](const DesktopTableRowData &) { return false; };
    }
    table->setSelection(selection);
    QTableView *view = table->bodyView();
    view->setFocus(Qt::TabFocusReason);
    // Space acts on the current row, so one has to be made current before the key is sent.
    view->setCurrentIndex(view->model()->index(1, 0));
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(toggled, toggles);
    QCOMPARE(selected, selects);
}

void TestDesktopDataTable::checkboxClickTogglesWithoutSelecting()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(3));
    QStringList toggled;
    int selected = 0;
    table->setOnSelect([&](const DesktopTableRowData &) { ++selected; });
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    selection.onToggle = [&](const DesktopTableRowData &row) {
        // The callback hands the new set of ids back to the table. The static toggled() works it
        // out from the current set, the mode and the row's id, and the check mark asserted below
        // depends on this step.
        toggled.append(row.id);
        table->setSelectedIds(DesktopTableSelection::toggled(table->selection().selectedIds,
                                                             DesktopTableSelectionMode::PageMulti, row.id));
    };
    table->setSelection(selection);
    QTableView *view = table->bodyView();
    QCOMPARE(table->headerView()->sectionSize(0), 55);
    // The check box column is 55 wide, so x = 27 is near its middle; y is the middle of row 1.
    const QPoint box(27, view->rowViewportPosition(1) + view->rowHeight(1) / 2);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box);
    QCOMPARE(toggled, QStringList{QStringLiteral("r1")});
    // The click toggled the row but must not count as a click on the row itself.
    QCOMPARE(selected, 0);
    QVERIFY(table->model()->isChecked(1));
    QCOMPARE(table->model()->data(table->model()->index(1, 0), Qt::CheckStateRole).toInt(), int(Qt::Checked));
}

void TestDesktopDataTable::nonSelectableRowKeepsItsCheckedState()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(2));
    int toggled = 0;
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::CrossPage;
    selection.enabled = true;
    // r0 starts checked, and the predicate below refuses it. Its mark must stay although the user
    // cannot change it.
    selection.selectedIds = {QStringLiteral("r0")};
    selection.isSelectable = [](const DesktopTableRowData &row) { return row.id != QLatin1String("r0"); };
    selection.onToggle = [&](const DesktopTableRowData &) { ++toggled; };
    table->setSelection(selection);
    QVERIFY(table->model()->isChecked(0));
    QVERIFY(!table->model()->canToggle(0));
    QVERIFY(table->model()->canToggle(1));
    QTableView *view = table->bodyView();
    // Row 0 starts at the top of the viewport, so half its height is its middle. The click lands
    // on the box and must still not reach onToggle.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(27, view->rowHeight(0) / 2));
    QCOMPARE(toggled, 0);
}

void TestDesktopDataTable::pageCheckbox_data()
{
    // The page holds r0, r1 and r2. asksFor is the value that a click on the header's box must
    // pass to onTogglePage.
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("anySelectable");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("asksFor");

    QTest::newRow("none checked") << QStringList{} << true << int(Qt::Unchecked) << true << true;
    // From the partial state a click asks to check the whole page, not to clear it.
    QTest::newRow("one of three") << QStringList{"r1"} << true << int(Qt::PartiallyChecked) << true << true;
    // Only a fully checked page asks for false, which is to uncheck it.
    QTest::newRow("all three") << QStringList{"r0", "r1", "r2"} << true << int(Qt::Checked) << true << false;
    // x9 is not among the page's rows, so it does not count towards the box's state.
    QTest::newRow("other page ids only") << QStringList{"x9"} << true << int(Qt::Unchecked) << true << true;
    // The box is disabled here, so the click must report nothing and asksFor is not compared.
    QTest::newRow("nothing selectable") << QStringList{} << false << int(Qt::Unchecked) << false << true;
}

void TestDesktopDataTable::pageCheckbox()
{
    QFETCH(QStringList, checked);
    QFETCH(bool, anySelectable);
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(bool, asksFor);

    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(3));
    QList<bool> asked;
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::PageMulti;
    selection.enabled = true;
    selection.selectedIds = QSet<QString>(checked.cbegin(), checked.cend());
    selection.onToggle = [](const DesktopTableRowData &) {};
    // Records each request instead of applying it, so the list shows both how often the box asked
    // and for what.
    selection.onTogglePage = [&](bool wanted) { asked.append(wanted); };
    if (!anySelectable) {
        selection.isSelectable = [](const DesktopTableRowData &) { return false; };
    }
    table->setSelection(selection);
    DesktopTableCheckBox *box = table->pageCheckBox();
    QVERIFY(box);
    QCOMPARE(box->objectName(), QStringLiteral("desktop-table-page-checkbox"));
    QCOMPARE(box->toolTip(), QStringLiteral("本页全选"));
    QCOMPARE(int(box->checkState()), state);
    QCOMPARE(box->isEnabled(), enabled);
    QTest::mouseClick(box, Qt::LeftButton);
    if (enabled) {
        QCOMPARE(asked, QList<bool>{asksFor});
    } else {
        QVERIFY(asked.isEmpty());
    }
}

void TestDesktopDataTable::crossPageHasNoPageCheckbox()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a")});
    table->setRows(makeRows(2));
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::CrossPage;
    selection.enabled = true;
    selection.onToggle = [](const DesktopTableRowData &) {};
    // The page callback is set on purpose: even with it, this mode must not offer the box, while
    // the 55 wide column for the rows' own boxes remains.
    selection.onTogglePage = [](bool) {};
    table->setSelection(selection);
    QVERIFY(!table->pageCheckBox());
    QCOMPARE(table->headerView()->sectionSize(0), 55);
    QVERIFY(!table->findChild<QWidget *>(QStringLiteral("desktop-table-page-checkbox")));
}

void TestDesktopDataTable::crossPageIdsSurviveAPageChange()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a")});
    table->setRows(makeRows(3, QStringLiteral("p1-")));
    DesktopTableSelection selection;
    selection.mode = DesktopTableSelectionMode::CrossPage;
    selection.enabled = true;
    // One id lies on the first page and one on the page loaded later, so the set reaches beyond
    // the rows on show.
    selection.selectedIds = {QStringLiteral("p1-0"), QStringLiteral("p2-1")};
    selection.onToggle = [](const DesktopTableRowData &) {};
    table->setSelection(selection);
    // Replacing the rows must leave the set alone. On the new page p2-0 is unchecked and p2-1 is
    // checked, though it was chosen before its row was loaded.
    table->setRows(makeRows(3, QStringLiteral("p2-")));
    QCOMPARE(table->selection().selectedIds, selection.selectedIds);
    QVERIFY(!table->model()->isChecked(0));
    QVERIFY(table->model()->isChecked(1));
}

void TestDesktopDataTable::rowNumbersStartWhereThePageSays()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a")});
    // Setting a start adds the number column as section 0 and moves the caller's column to section
    // 1. Numbers count up from the start: 41, 42, 43.
    table->setRowNumberStart(41);
    table->setRows(makeRows(3));
    DesktopTableModel *model = table->model();
    QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("序号"));
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("41"));
    QCOMPARE(model->data(model->index(2, 0)).toString(), QStringLiteral("43"));
    // 64 is the width used until setRowNumberWidth() gives another, and the new one applies at
    // once.
    QCOMPARE(table->headerView()->sectionSize(0), 64);
    table->setRowNumberWidth(70);
    QCOMPARE(table->headerView()->sectionSize(0), 70);
}

void TestDesktopDataTable::rowsCarryTheirIdentities()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a")});
    QList<DesktopTableRowData> rows = makeRows(3);
    // Repeats the id r0 at index 3, with one cell and other text, to see which of the two rows a
    // lookup finds.
    rows.append(DesktopTableRowData{QStringLiteral("r0"), {QStringLiteral("again")}, {}});
    table->setRows(rows);
    DesktopTableModel *model = table->model();
    // The row key is the id behind a fixed prefix, while the accessible text is the bare id.
    QCOMPARE(model->data(model->index(1, 0), DesktopTableModel::RowKeyRole).toString(),
             QStringLiteral("desktop-table-row-r1"));
    QCOMPARE(model->data(model->index(1, 0), Qt::AccessibleTextRole).toString(), QStringLiteral("r1"));
    // A repeated id keeps its last row.
    QCOMPARE(table->rowIndexOf(QStringLiteral("r0")), 3);
    // An unknown id gives -1, so callers must check the result before using it as a row.
    QCOMPARE(table->rowIndexOf(QStringLiteral("missing")), -1);
    QVERIFY(!table->rowRect(QStringLiteral("r1")).isEmpty());
    // 65 is the row height when setRowHeight() was not called.
    QCOMPARE(table->rowRect(QStringLiteral("r1")).height(), 65);
}

void TestDesktopDataTable::sameRowsRepaintOnlyWhatChanged()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a"), flexColumn("b")});
    table->setRows(makeRows(5));
    // The spies are created after the first load, so its signals are not counted.
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    QSignalSpy changes(table->model(), &QAbstractItemModel::dataChanged);
    QList<DesktopTableRowData> rows = makeRows(5);
    // One cell of row 3 differs while the ids and their order stay the same. That must come out as
    // a single dataChanged for this row and no reset.
    rows[3].cells[1] = QStringLiteral("changed");
    table->setRows(rows);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toModelIndex().row(), 3);

    changes.clear();
    table->setSelectedIds({});
    table->setSelectedId(QStringLiteral("r2"));
    table->setSelectedId(QStringLiteral("r4"));
    // Clearing an already empty set signals nothing. Selecting r2 repaints one row, and moving on
    // to r4 repaints two, the old row and the new one: 0 + 1 + 2 = 3.
    QCOMPARE(changes.count(), 3);
}

void TestDesktopDataTable::focusFollowsTheRowAcrossReloads()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({flexColumn("a")});
    table->setRows(makeRows(4));
    QTableView *view = table->bodyView();
    view->setFocus(Qt::TabFocusReason);
    view->setCurrentIndex(view->model()->index(2, 0));
    QList<DesktopTableRowData> reordered = makeRows(4);
    // The reversed order is r3, r2, r1, r0, so r2 moves from index 2 to index 1. The current row
    // has to follow the id and not stay at its old index.
    std::reverse(reordered.begin(), reordered.end());
    table->setRows(reordered);
    QCOMPARE(view->currentIndex().row(), 1);
    QCOMPARE(table->rows().at(view->currentIndex().row()).id, QStringLiteral("r2"));
}

void TestDesktopDataTable::newColumnDefinitionsKeepThePlace()
{
    DesktopDataTable *table = makeTable(1000, 400);
    DesktopTableColumn sorted = flexColumn("a");
    sorted.onSort = [] {};
    table->setColumns({sorted, flexColumn("b"), flexColumn("c")});
    // At the default row height of 65, 100 rows make 6500 pixels, far more than the window shows.
    // The offset of 650 is ten rows down and well within range.
    table->setRows(makeRows(100));
    table->setScrollOffset(650);
    QCOMPARE(table->scrollOffset(), 650);
    QSignalSpy resets(table->model(), &QAbstractItemModel::modelReset);
    // Only the sort direction changes and the keys stay a, b, c, so the model must not reset, and
    // the scroll position holds.
    sorted.sortDirection = DesktopTableSortDirection::Descending;
    table->setColumns({sorted, flexColumn("b"), flexColumn("c")});
    QCOMPARE(resets.count(), 0);
    QCOMPARE(table->scrollOffset(), 650);
    // Hiding a column re-creates the sections but keeps the place in the list.
    table->setColumns({sorted, flexColumn("c")});
    // The spy still counts from before, so this is the only reset over both changes of columns.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(table->scrollOffset(), 650);
    QCOMPARE(table->headerView()->count(), 2);
}

void TestDesktopDataTable::callerErrorsNeverCrash()
{
    DesktopDataTable *table = makeTable();
    // Asks for a pinned last column while there are no columns at all. No pinned view may be
    // created then.
    table->setFixedTrailingColumn(true);
    table->setColumns({});
    table->setRows(makeRows(2));
    QVERIFY(!table->hasPinnedColumn());
    QVERIFY(!table->pinnedView());

    table->setColumns({flexColumn("a"), flexColumn("b"), flexColumn("c")});
    // One cell for three columns: the missing cells must read as empty text instead of being
    // looked up beyond the end of the list.
    table->setRows({DesktopTableRowData{QStringLiteral("short"), {QStringLiteral("only one")}, {}}});
    DesktopTableModel *model = table->model();
    QCOMPARE(model->data(model->index(0, 0)).toString(), QStringLiteral("only one"));
    QCOMPARE(model->data(model->index(0, 1)).toString(), QString());
    // Grabbing the viewport forces the short row to be painted, so the drawing code meets the
    // missing cells as well.
    QVERIFY(!table->bodyView()->viewport()->grab().isNull());
}

void TestDesktopDataTable::sortableHeaderReportsClicks()
{
    DesktopDataTable *table = makeTable();
    int sorts = 0;
    DesktopTableColumn sortable = flexColumn("a");
    sortable.onSort = [&] { ++sorts; };
    sortable.sortDirection = DesktopTableSortDirection::Ascending;
    table->setColumns({sortable, flexColumn("b")});
    table->setRows(makeRows(1));
    auto *header = qobject_cast<QHeaderView *>(table->headerView());
    // 20 pixels into the section keeps the point on the title and away from the section's edge.
    const QPoint first(header->sectionViewportPosition(0) + 20, header->height() / 2);
    const QPoint second(header->sectionViewportPosition(1) + 20, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, second);
    // Both headers were clicked but only the first has onSort, so one call is expected and the
    // second click passes without effect.
    QCOMPARE(sorts, 1);
    // A sortable column announces the sort action with its title "A" inside the phrase, and a
    // column without onSort announces its title alone.
    QCOMPARE(table->model()->headerData(0, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("按A排序"));
    QCOMPARE(table->model()->headerData(1, Qt::Horizontal, Qt::AccessibleTextRole).toString(),
             QStringLiteral("B"));
}

// The class with Q_OBJECT is declared in a .cpp file, so the generated .moc has to be included
// here, after the class; without it the build fails at linking.
APP_TEST_MAIN(TestDesktopDataTable)
#include "test_desktop_data_table.moc"
