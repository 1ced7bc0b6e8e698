/*
 * Exercises a data table as a user would, with real mouse, wheel and accessibility input: dragging
 * column widths, scrolling the pinned column together with the body, and using the cell menu. Each
 * test calls makeTable() to put one table into the fresh window from init(), configures it, sends
 * input and compares what the table reports or shows. Width changes arrive through a callback that
 * collects them in m_reports. Menus, grips and toasts are found by object name, so those names are
 * part of what is tested. cleanup() destroys the window and flushes deferred deletions before the
 * next test.
 */
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/table_column_resize_handle.h"

#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

namespace {

// Rows r0, r1 and so on, each with three cells: a name such as 项目 r0, an empty one and 操作. The
// empty middle cell is what emptyCellHasNoMenu() clicks on.
QList<DesktopTableRowData> resizingRows(int count)
{
    QList<DesktopTableRowData> rows;
    for (int i = 0; i < count; ++i) {
        const QString id = QStringLiteral("r") + QString::number(i);
        rows.append(
            DesktopTableRowData{id, {QStringLiteral("项目 ") + id, QString(), QStringLiteral("操作")}, {}});
    }
    return rows;
}

// Sixty rows under 名称, 备注 and a pinned 操作 column 120 wide.
void fillWithPinnedActions(DesktopDataTable *table)
{
    table->setFixedTrailingColumn(true);
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称"},
                       DesktopTableColumn{.title = "备注"},
                       DesktopTableColumn{.key = "actions", .title = "操作", .width = 120}});
    table->setRows(resizingRows(60));
}

// Searches all descendants of the table and gives null when there is no menu, which lets a test
// assert that a click opened nothing.
QMenu *openMenu(DesktopDataTable *table)
{
    return table->findChild<QMenu *>(QStringLiteral("desktop-table-cell-menu"));
}

// Looks an action up by object name rather than by its label, so the label can be compared
// separately. Gives null when the menu has no such action.
QAction *menuAction(QMenu *menu, const QString &name)
{
    for (QAction *action : menu->actions()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

// Gathers both the accessible name and the label texts of every toast in the window. Tests join
// the list and search it, so it does not matter which of the two carries the message.
QStringList toastTexts(QWidget *window)
{
    QStringList texts;
    for (QWidget *toast : window->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
        texts.append(toast->accessibleName());
        for (QLabel *label : toast->findChildren<QLabel *>()) {
            texts.append(label->text());
        }
    }
    return texts;
}

} // namespace

class TestDesktopTableResizing final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dragStopsAtTheFloorAndReportsEveryKeyedColumn();
    void gripsOnlyForKeyedScrollingColumns();
    void accessibilityActionsStepByEight_data();
    void accessibilityActionsStepByEight();
    void gripClickNeverSorts();
    void pinnedColumnScrollsInStep();
    void pinnedRowsStayLevelToTheEnd_data();
    void pinnedRowsStayLevelToTheEnd();
    void pinnedRowsLevelWhenShownAgain();
    void pinnedClickReportsTheRow();
    void emptyCellHasNoMenu();
    void copyPutsExactlyTheCellText();
    void choiceAfterTheCellChangedIsDropped();
    void viewOpensTheFullText();

private:
    DesktopDataTable *makeTable(int width = 900, int height = 400);
    void rightClick(DesktopDataTable *table, int row, int section);

    // Owns the table and the rest of the widget tree of one test.
    std::unique_ptr<QWidget> m_window;
    // Width maps in the order they were reported, filled by the callbacks that tests install and
    // emptied in init().
    QList<DesktopDataTable::WidthMap> m_reports;
};

void TestDesktopTableResizing::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopTableResizing::init()
{
    m_window = std::make_unique<QWidget>();
    m_reports.clear();
}

void TestDesktopTableResizing::cleanup()
{
    m_window.reset();
    // Objects released with deleteLater() would otherwise wait for an event loop and could live on
    // into the next test. Sending the DeferredDelete events deletes them now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Shows the window before the test sets columns or rows, so these arrive at a table already on
// screen. Call it once per test: a widget takes one layout, and a second QVBoxLayout on m_window
// would not be installed. The window owns the returned table.
DesktopDataTable *TestDesktopTableResizing::makeTable(int width, int height)
{
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    m_window->resize(width, height);
    m_window->show();
    // QVERIFY returns without a value, which a function returning a pointer cannot do, so a
    // missing exposure is a warning here and the test goes on.
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qWarning("window not exposed");
    }
    return table;
}

// Clicks the centre of a cell in the coordinates of the body's viewport. The cell has to be
// scrolled into view, as visualRect() follows the scroll position. `section` is the model's
// column.
void TestDesktopTableResizing::rightClick(DesktopDataTable *table, int row, int section)
{
    QTableView *view = table->bodyView();
    const QRect cell = view->visualRect(view->model()->index(row, section));
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, cell.center());
}

// Drags the grip of a column 120 wide with a floor of 100. The third column has no key and so has
// no place in the reported map.
void TestDesktopTableResizing::dragStopsAtTheFloorAndReportsEveryKeyedColumn()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称", .width = 120, .minWidth = 100},
                       DesktopTableColumn{.key = "client", .title = "客户", .minWidth = 80},
                       DesktopTableColumn{.title = "备注", .width = 90}});
    // No column has the key "hidden". Its width must still come back in each report, so that a
    // column not shown now keeps its saved width.
    table->setColumnWidths({{"hidden", 77}});
    // Feeds each report straight back, as an owner that stores widths would do. The header then
    // follows the drag while it is still going on.
    table->setOnColumnWidthsChanged([this, table](const DesktopDataTable::WidthMap &widths) {
        m_reports.append(widths);
        table->setColumnWidths(widths);
    });
    table->setRows(resizingRows(2));
    auto *grip = table->findChild<QWidget *>(QStringLiteral("desktop-column-resize-name"));
    QVERIFY(grip);
    QCOMPARE(grip->toolTip().contains(QStringLiteral("拖动调整名称列宽")), true);
    const QPoint start(grip->width() / 2, grip->height() / 2);
    QTest::mousePress(grip, Qt::LeftButton, {}, start);
    // 120 - 40 = 80 is already below the floor, so even the first report says 100. The second move
    // asks for 20 and gets 100 again.
    QTest::mouseMove(grip, start + QPoint(-40, 0));
    QTest::mouseMove(grip, start + QPoint(-100, 0));
    QTest::mouseRelease(grip, Qt::LeftButton, {}, start + QPoint(-100, 0));
    // At least two, since a drag reports while it moves and not just on release.
    QVERIFY(m_reports.size() >= 2);
    const DesktopDataTable::WidthMap last = m_reports.last();
    QCOMPARE(last.value("name"), 100.0);
    QVERIFY(last.contains("client"));
    QCOMPARE(last.value("hidden"), 77.0);
    // name, client and hidden. client is in the map although nobody dragged it, and 备注 is missing
    // for want of a key.
    QCOMPARE(last.size(), 3);
    QCOMPARE(m_reports.first().value("name"), 100.0);
    QCOMPARE(table->headerView()->sectionSize(0), 100);
}

// Three columns give one grip. 备注 has no key to report a width under, and actions has a key but is
// pinned.
void TestDesktopTableResizing::gripsOnlyForKeyedScrollingColumns()
{
    DesktopDataTable *table = makeTable();
    table->setFixedTrailingColumn(true);
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称"},
                       DesktopTableColumn{.title = "备注"},
                       DesktopTableColumn{.key = "actions", .title = "操作", .width = 120}});
    table->setRows(resizingRows(1));
    // Without a callback nobody would take the new width, so there are no grips at all until one
    // is set.
    QVERIFY(table->resizeHandles().isEmpty());
    table->setOnColumnWidthsChanged([](const DesktopDataTable::WidthMap &) {});
    QCOMPARE(table->resizeHandles().size(), 1);
    QCOMPARE(table->resizeHandles().at(0)->objectName(), QStringLiteral("desktop-column-resize-name"));
}

void TestDesktopTableResizing::accessibilityActionsStepByEight_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<bool>("increase");
    QTest::addColumn<qreal>("reported");

    // 50 - 8 = 42 falls below 48, the floor of a column that sets no minWidth, so 48 is reported.
    QTest::newRow("decrease stops at floor") << 50.0 << false << 48.0;
    QTest::newRow("decrease by eight") << 120.0 << false << 112.0;
    QTest::newRow("increase by eight") << 120.0 << true << 128.0;
}

void TestDesktopTableResizing::accessibilityActionsStepByEight()
{
    QFETCH(qreal, width);
    QFETCH(bool, increase);
    QFETCH(qreal, reported);

    DesktopDataTable *table = makeTable();
    table->setColumns(
        {DesktopTableColumn{.key = "name", .title = "名称"}, DesktopTableColumn{.title = "备注"}});
    table->setColumnWidths({{"name", width}});
    // Collects the report without applying it, unlike the drag test. The column therefore keeps
    // its starting width after the action.
    table->setOnColumnWidthsChanged(
        [this](const DesktopDataTable::WidthMap &widths) { m_reports.append(widths); });
    table->setRows(resizingRows(1));
    // Looked up by its own type, because the value texts compared at the end are not part of
    // QWidget.
    auto *grip = table->findChild<TableColumnResizeHandle *>(QStringLiteral("desktop-column-resize-name"));
    QVERIFY(grip);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(grip);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("调整名称列宽"));
    // The spoken value is the current width as a whole number, for instance "120".
    QCOMPARE(accessible->text(QAccessible::Value), QString::number(qRound(width)));
    QAccessibleActionInterface *actions = accessible->actionInterface();
    QVERIFY(actions);
    actions->doAction(increase ? QAccessibleActionInterface::increaseAction()
                               : QAccessibleActionInterface::decreaseAction());
    QCOMPARE(m_reports.size(), 1);
    QCOMPARE(m_reports.at(0).value("name"), reported);
    // These texts tell what the next step would give. As the report was not applied, the width is
    // still 120 and the next increase is again 128; had it been applied, this would read 136.
    QCOMPARE(increase ? grip->increasedValueText() : grip->decreasedValueText(),
             QString::number(qRound(reported)));
}

// A press and release on the grip without a move is neither a sort nor a resize, although the grip
// belongs to a sortable column.
void TestDesktopTableResizing::gripClickNeverSorts()
{
    DesktopDataTable *table = makeTable();
    int sorts = 0;
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称", .onSort = [&] { ++sorts; }},
                       DesktopTableColumn{.title = "备注"}});
    table->setOnColumnWidthsChanged(
        [this](const DesktopDataTable::WidthMap &widths) { m_reports.append(widths); });
    table->setRows(resizingRows(1));
    auto *grip = table->findChild<QWidget *>(QStringLiteral("desktop-column-resize-name"));
    QTest::mouseClick(grip, Qt::LeftButton, {}, QPoint(4, grip->height() / 2));
    QCOMPARE(sorts, 0);
    QVERIFY(m_reports.isEmpty());
    QHeaderView *header = table->headerView();
    // The counterpart: a click on the title itself does sort. Without it, a zero count above could
    // just mean that sorting is dead.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    QCOMPARE(sorts, 1);
}

// Moves each of the two views in turn and expects the other to follow at once. The values after
// setValue() are compared without waiting, so the link between the bars has to be direct.
void TestDesktopTableResizing::pinnedColumnScrollsInStep()
{
    DesktopDataTable *table = makeTable(900, 400);
    fillWithPinnedActions(table);
    QTableView *body = table->bodyView();
    QTableView *pinned = table->pinnedView();
    QVERIFY(pinned);
    // The pinned view has the model's columns too, with the pinned one last, so its width is read
    // from the last section.
    QCOMPARE(pinned->horizontalHeader()->sectionSize(pinned->model()->columnCount() - 1), 120);
    // The scroll ranges are set once layout has run, so they are polled. A setValue() before that
    // would be clamped to a range still at zero.
    QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(pinned->verticalScrollBar()->maximum() > 0);
    body->verticalScrollBar()->setValue(300);
    QCOMPARE(pinned->verticalScrollBar()->value(), 300);
    pinned->verticalScrollBar()->setValue(650);
    QCOMPARE(body->verticalScrollBar()->value(), 650);
    QCOMPARE(table->scrollOffset(), 650);
    QCOMPARE(table->rowRect(QStringLiteral("r12")).top(), table->pinnedRowRect(QStringLiteral("r12")).top());
    // The wheel over the body scrolls both, although only the pinned column shows a bar.
    QWheelEvent wheel(QPointF(50, 50), body->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // A delta of -120 is one wheel notch downwards. sendEvent() delivers it before returning, so
    // the bars can be read right after, and it leaves the event on the stack to its owner.
    QApplication::sendEvent(body->viewport(), &wheel);
    QVERIFY(body->verticalScrollBar()->value() > 650);
    QCOMPARE(pinned->verticalScrollBar()->value(), body->verticalScrollBar()->value());
    // The two parts of a row lie side by side without overlapping, the pinned one on the right.
    QVERIFY(table->pinnedRowRect(QStringLiteral("r12")).left() >
            table->rowRect(QStringLiteral("r12")).right());
}

void TestDesktopTableResizing::pinnedRowsStayLevelToTheEnd_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<QString>("row");
    // A table wider than its box has a horizontal bar below the body; the pinned column has none.
    QTest::newRow("own width, last row") << false << "r59";
    QTest::newRow("wide, last row") << true << "r59";
    QTest::newRow("wide, a middle row") << true << "r30";
}

// The end of the list is the hard case: there a difference in range shows that is hidden further
// up. The middle row checks an ordinary position of the same wide table.
void TestDesktopTableResizing::pinnedRowsStayLevelToTheEnd()
{
    QFETCH(bool, wide);
    QFETCH(QString, row);
    DesktopDataTable *table = makeTable(900, 400);
    if (wide) {
        // 1600 in a window 900 wide forces the horizontal bar. It is set before the columns and
        // rows arrive.
        table->setMinimumTableWidth(1600);
    }
    fillWithPinnedActions(table);
    QTableView *body = table->bodyView();
    QTableView *pinned = table->pinnedView();
    QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
    if (wide) {
        QVERIFY(body->horizontalScrollBar()->maximum() > 0);
    }
    // A horizontal bar that took height from the body alone would give the body a longer vertical
    // range. The pinned view would then stop early, and the last rows would stand at different
    // heights.
    QCOMPARE(pinned->viewport()->height(), body->viewport()->height());
    QCOMPARE(pinned->verticalScrollBar()->maximum(), body->verticalScrollBar()->maximum());
    // Row 30 starts at 30 * rowHeight, so this offset puts its top 100 pixels below the top of the
    // viewport. For r59 the bar goes to its very end.
    body->verticalScrollBar()->setValue(row == QLatin1String("r59") ? body->verticalScrollBar()->maximum()
                                                                    : 30 * table->rowHeight() - 100);
    QApplication::processEvents();
    QCOMPARE(pinned->verticalScrollBar()->value(), body->verticalScrollBar()->value());
    QCOMPARE(table->pinnedRowRect(row).top(), table->rowRect(row).top());
    // Top and bottom are both compared, so rows that start level but differ in height fail as
    // well.
    QCOMPARE(table->pinnedRowRect(row).bottom(), table->rowRect(row).bottom());
    if (wide && row == QLatin1String("r59")) {
        QVERIFY(saveScreenArtifact(m_window.get(), QStringLiteral("table-pinned-column-at-the-end.png")));
    }
}

void TestDesktopTableResizing::pinnedRowsLevelWhenShownAgain()
{
    DesktopDataTable *table = makeTable(900, 400);
    fillWithPinnedActions(table);
    QTableView *body = table->bodyView();
    QTableView *pinned = table->pinnedView();
    QTRY_VERIFY(body->verticalScrollBar()->maximum() > 0);
    // Half a row, so that the views must agree to the pixel and not just on the first row.
    body->verticalScrollBar()->setValue(table->rowHeight() / 2);
    QApplication::processEvents();
    QCOMPARE(pinned->verticalScrollBar()->value(), body->verticalScrollBar()->value());
    // The list's tab left: the body moves while nothing is shown, and the pinned cells follow it back.
    m_window->hide();
    // Five rows and 9 pixels down, r8 begins three rows less 9 pixels below the top of the body,
    // which keeps it near the top for the comparison at the end.
    body->verticalScrollBar()->setValue(5 * table->rowHeight() + 9);
    m_window->show();
    // Polled, as the pinned view may catch up only when events run after the window is shown
    // again.
    QTRY_COMPARE(pinned->verticalScrollBar()->value(), body->verticalScrollBar()->value());
    QCOMPARE(table->pinnedRowRect(QStringLiteral("r8")).top(), table->rowRect(QStringLiteral("r8")).top());
}

// A click in the pinned view must select the row just as one in the body does, and must make it
// the current row there.
void TestDesktopTableResizing::pinnedClickReportsTheRow()
{
    DesktopDataTable *table = makeTable();
    table->setFixedTrailingColumn(true);
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称"},
                       DesktopTableColumn{.key = "actions", .title = "操作", .width = 120}});
    QList<DesktopTableRowData> rows = resizingRows(3);
    for (DesktopTableRowData &row : rows) {
        // There are two columns here, so the empty middle cell is dropped and 操作 moves to second
        // place, under the pinned column. The new list is built in full before it replaces the one
        // it reads from.
        row.cells = {row.cells.at(0), QStringLiteral("操作")};
    }
    table->setRows(rows);
    QStringList selected;
    table->setOnSelect([&](const DesktopTableRowData &row) { selected.append(row.id); });
    const QRect rect = table->pinnedRowRect(QStringLiteral("r1"));
    QTableView *pinned = table->pinnedView();
    QTest::mouseClick(pinned->viewport(), Qt::LeftButton, {},
                      pinned->viewport()->mapFrom(table, rect.center()));
    QCOMPARE(selected, QStringList{QStringLiteral("r1")});
    // The table's model is asked with an index from the pinned view, which works because both use
    // the same model. The row key is the row's id behind a fixed prefix.
    QCOMPARE(table->model()->data(pinned->currentIndex(), DesktopTableModel::RowKeyRole).toString(),
             QStringLiteral("desktop-table-row-r1"));
}

void TestDesktopTableResizing::emptyCellHasNoMenu()
{
    DesktopDataTable *table = makeTable();
    table->setColumns(
        {DesktopTableColumn{.key = "name", .title = "名称"}, DesktopTableColumn{.title = "备注"}});
    table->setRows(resizingRows(2));
    // The empty cell goes first, while no menu exists yet. After the second click openMenu() could
    // find a menu whatever the empty cell did.
    rightClick(table, 0, 1);
    QVERIFY(!openMenu(table));
    rightClick(table, 0, 0);
    QMenu *menu = openMenu(table);
    QVERIFY(menu);
    QVERIFY(menuAction(menu, QStringLiteral("desktop-table-cell-copy")));
    QCOMPARE(menuAction(menu, QStringLiteral("desktop-table-cell-copy"))->text(),
             QStringLiteral("复制单元格"));
    QCOMPARE(menuAction(menu, QStringLiteral("desktop-table-cell-view"))->text(),
             QStringLiteral("查看完整内容"));
    menu->close();
}

void TestDesktopTableResizing::copyPutsExactlyTheCellText()
{
    DesktopDataTable *table = makeTable();
    int selected = 0;
    table->setOnSelect([&](const DesktopTableRowData &) { ++selected; });
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称"}});
    // Spaces at both ends and markup characters: trimming or reading the text as HTML on the way
    // to the clipboard would change it.
    const QString text = QStringLiteral("  <b>含标签</b> 与空格  ");
    table->setRows({DesktopTableRowData{QStringLiteral("r0"), {text}, {}}});
    // A known value, so that text left from an earlier copy cannot make the comparison pass.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    rightClick(table, 0, 0);
    QMenu *menu = openMenu(table);
    QVERIFY(menu);
    // The right click opens the menu without selecting the row, yet the keyboard focus goes to the
    // body.
    QCOMPARE(selected, 0);
    QVERIFY(table->bodyView()->hasFocus());
    menuAction(menu, QStringLiteral("desktop-table-cell-copy"))->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    // The toast may appear after the copy has returned, so it is polled for.
    QTRY_VERIFY(toastTexts(m_window.get()).join(QLatin1Char('|')).contains(QStringLiteral("已复制")));
}

// The menu is opened on one text and used after another has taken its place in the same row, r0.
// Neither text may be copied, as the choice was made for a cell that no longer reads that way.
void TestDesktopTableResizing::choiceAfterTheCellChangedIsDropped()
{
    DesktopDataTable *table = makeTable();
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称"}});
    table->setRows({DesktopTableRowData{QStringLiteral("r0"), {QStringLiteral("旧文本")}, {}}});
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    rightClick(table, 0, 0);
    QMenu *menu = openMenu(table);
    QVERIFY(menu);
    // Fetched before the rows change and triggered after, so the menu has to outlive setRows().
    QAction *copy = menuAction(menu, QStringLiteral("desktop-table-cell-copy"));
    table->setRows({DesktopTableRowData{QStringLiteral("r0"), {QStringLiteral("新文本")}, {}}});
    copy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    // An absent toast cannot be polled for. The short wait gives a wrong one the chance to appear
    // before the check.
    QTest::qWait(20);
    QVERIFY(!toastTexts(m_window.get()).join(QLatin1Char('|')).contains(QStringLiteral("已复制")));
}

void TestDesktopTableResizing::viewOpensTheFullText()
{
    // The window is larger than the dialog's 1000 by 720, which leaves room for the dialog at its
    // full size.
    DesktopDataTable *table = makeTable(1300, 900);
    table->setColumns({DesktopTableColumn{.key = "remark", .title = "备注"}});
    // 300 characters are far more than a cell shows, and the tag at the end tells whether the
    // dialog treats the text as rich text.
    const QString text = QString(300, QChar(u'长')) + QStringLiteral("<i>末尾</i>");
    table->setRows({DesktopTableRowData{QStringLiteral("r0"), {text}, {}}});
    rightClick(table, 0, 0);
    QMenu *menu = openMenu(table);
    QVERIFY(menu);
    menuAction(menu, QStringLiteral("desktop-table-cell-view"))->trigger();
    DesktopModalStack *stack = DesktopModalStack::existingFor(table);
    QVERIFY(stack);
    // The dialog is opened as the one route on the modal stack that serves the table.
    QCOMPARE(stack->routes().size(), 1);
    auto *dialog = m_window->findChild<DesktopDetailDialog *>();
    QVERIFY(dialog);
    QCOMPARE(dialog->title(), QStringLiteral("备注"));
    QCOMPARE(dialog->size(), QSize(1000, 720));
    auto *full = dialog->findChild<QLabel *>(QStringLiteral("desktop-table-cell-full-text"));
    QVERIFY(full);
    QCOMPARE(full->text(), text);
    // Plain text makes the label show <i> as characters. Automatic detection could take the text
    // for HTML and swallow the tag.
    QCOMPARE(full->textFormat(), Qt::PlainText);
    QCOMPARE(dialog->closeAction()->text(), QStringLiteral("关闭"));
    QTest::mouseClick(dialog->closeAction(), Qt::LeftButton);
    // The route may leave the stack some time after the click, so the count is polled until it is
    // back at zero.
    QTRY_COMPARE(stack->routes().size(), 0);
}

APP_TEST_MAIN(TestDesktopTableResizing)
#include "test_desktop_table_resizing.moc"
