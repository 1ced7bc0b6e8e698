/*
 * Turns tree-shaped rows into the flat list a desktop table shows, then drives that table with
 * clicks, keys, tooltips and scrolling. A compact text is parsed into nodes, flattened against a
 * set of expanded ids, and written back as short marks that a test can compare. The widget tests
 * on trees share the window, the roots and the expanded set held by the test object. A toggle in
 * the table edits the expanded set and hands back freshly flattened rows, so the table itself is
 * not where the open state is kept.
 */
#include "kit/style/desktop_style.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_model.h"
#include "kit/table/desktop_table_tree_rows.h"

#include <QtGui/QHelpEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include "support/test_main.h"

namespace {

// A tree written as "a(b(c),d),e": ids, each followed by its children in brackets.
QList<DesktopTableTreeNode> parseTree(const QString &text, qsizetype &at)
{
    QList<DesktopTableTreeNode> nodes;
    // The closing bracket is left unread for the caller, which steps over it after the recursive
    // call. In "a(b),c" the inner call starts at index 2 and returns at 3, and the outer one goes
    // on from 4.
    while (at < text.size() && text.at(at) != QLatin1Char(')')) {
        if (text.at(at) == QLatin1Char(',')) {
            ++at;
            continue;
        }
        DesktopTableTreeNode node;
        // An id is a run of letters and digits, so a shape may hold nothing else besides commas
        // and brackets.
        while (at < text.size() && text.at(at).isLetterOrNumber()) {
            node.row.id += text.at(at++);
        }
        // Cell 0 is the display text that the tooltip test reads, and cell 1 repeats the id so
        // that flattens() can tell that the cells stayed with their row.
        node.row.cells = {QStringLiteral("名称 ") + node.row.id, node.row.id};
        if (at < text.size() && text.at(at) == QLatin1Char('(')) {
            ++at;
            node.children = parseTree(text, at);
            ++at;
        }
        nodes.append(node);
    }
    return nodes;
}

QList<DesktopTableTreeNode> tree(const QString &text)
{
    // One cursor is shared by reference through the whole recursion, which is how an outer level
    // knows where an inner one stopped.
    qsizetype at = 0;
    return parseTree(text, at);
}

// Each shown row as "<id><expander><depth>": "-" expanded, "+" collapsed, "." a leaf.
QStringList described(const QList<DesktopTableRowData> &rows)
{
    QStringList out;
    for (const DesktopTableRowData &row : rows) {
        // Having no children is asked first, so a leaf reads "." whatever its expanded state says.
        const QChar mark = !row.tree.hasChildren()
                               ? QLatin1Char('.')
                               : (row.tree.isExpanded() ? QLatin1Char('-') : QLatin1Char('+'));
        out.append(row.id + mark + QString::number(row.tree.depth));
    }
    return out;
}

// A record of a feature's own, flattened through its own accessors.
struct Department
{
    // The field names differ from the table's own node type on purpose of the test: the flattening
    // learns the id and the children from the two accessors it is given.
    QString code;
    QList<Department> units;
};

} // namespace

class TestDesktopTableTree final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest calls init and cleanup around each test function and around each data row of
    // flattens, so no state passes from one to the next.
    void init();
    void cleanup();
    void flattens_data();
    void flattens();
    void flattensAnyRecordThroughItsAccessors();
    void flatTableReadsNoTree();
    void expanderClickTogglesWithoutSelecting();
    void expanderToolTips();
    void deeperRowsIndent();
    void arrowKeysExpandCollapseAndMove();
    void expandingKeepsTheScrollOffset();

private:
    DesktopDataTable *makeTreeTable(const QString &shape);

    // Owns the table through its layout, so resetting it deletes the table and the callbacks that
    // capture this object.
    std::unique_ptr<QWidget> m_window;
    // Kept after the first fill because the toggle callback has to flatten the same tree again.
    QList<DesktopTableTreeNode> m_roots;
    // The open state of the tree by id. Fill it before makeTreeTable to have a table start out
    // expanded.
    QSet<QString> m_expanded;
    // Ids reported by the select callback in the order they came; an empty list proves that a
    // gesture selected nothing.
    QStringList m_selected;
    DesktopDataTable *m_table = nullptr;
};

void TestDesktopTableTree::initTestCase()
{
    applyDesktopTheme(*qApp);
}

void TestDesktopTableTree::init()
{
    // A new window per test is needed because a widget takes a single layout, and the tests that
    // show a table install their own.
    m_window = std::make_unique<QWidget>();
    m_expanded.clear();
    m_selected.clear();
    m_table = nullptr;
}

void TestDesktopTableTree::cleanup()
{
    m_window.reset();
}

void TestDesktopTableTree::flattens_data()
{
    QTest::addColumn<QString>("shape");
    QTest::addColumn<QStringList>("expanded");
    QTest::addColumn<QStringList>("shown");

    // An id in the expanded set matches nothing here, and the empty shape gives no rows rather
    // than an error.
    QTest::newRow("no rows") << QString() << QStringList{"a"} << QStringList{};
    QTest::newRow("all collapsed") << "a(b(c)),d" << QStringList{} << QStringList{"a+0", "d.0"};
    QTest::newRow("a collapsed parent hides an expanded child")
        << "a(b(c)),d" << QStringList{"b"} << QStringList{"a+0", "d.0"};
    QTest::newRow("one level") << "a(b(c)),d" << QStringList{"a"} << QStringList{"a-0", "b+1", "d.0"};
    // Opening a shows b, and opening b shows c, so the depths run 0, 1, 2 before d falls back to
    // 0.
    QTest::newRow("two levels") << "a(b(c)),d" << QStringList{"a", "b"}
                                << QStringList{"a-0", "b-1", "c.2", "d.0"};
    QTest::newRow("siblings keep their order")
        << "a(b,c),d(e)" << QStringList{"a", "d"} << QStringList{"a-0", "b.1", "c.1", "d-0", "e.1"};
    QTest::newRow("deep nesting") << "a(b(c(d(e(f)))))" << QStringList{"a", "b", "c", "d", "e"}
                                  << QStringList{"a-0", "b-1", "c-2", "d-3", "e-4", "f.5"};
    // Ids may outlive their rows in the set: "gone" is passed over, while "a" still opens.
    QTest::newRow("an expanded id whose row is gone")
        << "a(b),c" << QStringList{"gone", "a"} << QStringList{"a-0", "b.1", "c.0"};
    QTest::newRow("an expanded leaf stays a leaf")
        << "a(b),c" << QStringList{"c"} << QStringList{"a+0", "c.0"};
}

void TestDesktopTableTree::flattens()
{
    QFETCH(QString, shape);
    QFETCH(QStringList, expanded);
    QFETCH(QStringList, shown);

    // The ids go into a set, so the order in which they are listed in a data row has no influence
    // on the rows.
    const QList<DesktopTableRowData> rows =
        desktopTableTreeRows(tree(shape), QSet<QString>(expanded.cbegin(), expanded.cend()));
    QCOMPARE(described(rows), shown);
    for (const DesktopTableRowData &row : rows) {
        QCOMPARE(row.cells.value(1), row.id);
    }
}

void TestDesktopTableTree::flattensAnyRecordThroughItsAccessors()
{
    const QList<Department> roots{{"hq", {{"it", {{"ops", {}}}}, {"hr", {}}}}, {"plant", {}}};
    // The written return type makes the first accessor hand out the record's own list; a plain
    // lambda would return it by value. The rows point back to the records through node, so the
    // roots must live as long as the rows are read.
    const auto rows = desktopTreeRows(
        roots, [](const Department &department) -> const QList<Department> & { return department.units; },
        [](const Department &department) { return department.code; }, QSet<QString>{"hq"});
    QStringList shown;
    for (const DesktopTreeRowOf<Department> &row : rows) {
        shown.append(row.node->code + QString::number(row.tree.depth));
    }
    // With "hq" alone expanded, its two units appear at depth 1 and "ops" stays hidden under "it".
    QCOMPARE(shown, (QStringList{"hq0", "it1", "hr1", "plant0"}));
    QVERIFY(rows.at(1).tree.hasChildren());
    QVERIFY(!rows.at(1).tree.isExpanded());
}

DesktopDataTable *TestDesktopTableTree::makeTreeTable(const QString &shape)
{
    // The layout belongs to the window, and adding the table to it makes the window the table's
    // parent. This is why the bare pointers need no delete.
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    m_window->resize(900, 500);
    m_roots = tree(shape);
    table->setColumns(
        {DesktopTableColumn{
             .key = "name", .title = "名称", .minWidth = 200, .textAlign = Qt::AlignLeft | Qt::AlignVCenter},
         DesktopTableColumn{.key = "code", .title = "编码", .width = 120}});
    table->setRows(desktopTableTreeRows(m_roots, m_expanded));
    table->setOnSelect([this](const DesktopTableRowData &row) { m_selected.append(row.id); });
    // The owner keeps the expanded ids and hands the rows again, as a list page does.
    table->setOnToggleExpanded([this, table](const DesktopTableRowData &row) {
        // The result of remove tells which way to go: true means the id was there and is now
        // collapsed, false means it was not and has to be added.
        if (!m_expanded.remove(row.id)) {
            m_expanded.insert(row.id);
        }
        table->setRows(desktopTableTreeRows(m_roots, m_expanded));
    });
    // Expander and row boxes are read from the laid out widget, so the window is shown and waited
    // for before the table is handed to a test.
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get())) {
        qWarning("window not exposed");
    }
    m_table = table;
    return table;
}

void TestDesktopTableTree::flatTableReadsNoTree()
{
    auto *layout = new QVBoxLayout(m_window.get());
    auto *table = new DesktopDataTable;
    layout->addWidget(table);
    table->setColumns({DesktopTableColumn{.key = "name", .title = "名称", .minWidth = 200}});
    // A flat table ignores whatever tree marks its rows carry.
    QList<DesktopTableRowData> rows = desktopTableTreeRows(tree("a(b),c"), {"a"});
    table->setRows(rows);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // No toggle callback is set here, unlike in makeTreeTable. Row a does carry a child, yet the
    // tree column is -1 and its expander box is null.
    QCOMPARE(table->model()->treeColumn(), -1);
    QVERIFY(!table->isTree());
    QVERIFY(table->expanderRect(QStringLiteral("a")).isNull());
}

void TestDesktopTableTree::expanderClickTogglesWithoutSelecting()
{
    DesktopDataTable *table = makeTreeTable(QStringLiteral("a(b(c)),d"));
    QCOMPARE(table->model()->treeColumn(), 0);
    QCOMPARE(described(table->rows()), (QStringList{"a+0", "d.0"}));
    QVERIFY(table->expanderRect(QStringLiteral("d")).isNull());
    QTableView *view = table->bodyView();
    auto clickExpander = [&](const QString &id) {
        // The box is looked up anew for every click, since a toggle replaces the rows and may move
        // them. It is in table coordinates, while the click needs those of the viewport.
        const QRect box = table->expanderRect(id);
        QVERIFY(!box.isNull());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->viewport()->mapFrom(table, box.center()));
    };
    clickExpander(QStringLiteral("a"));
    QCOMPARE(described(table->rows()), (QStringList{"a-0", "b+1", "d.0"}));
    clickExpander(QStringLiteral("b"));
    QCOMPARE(described(table->rows()), (QStringList{"a-0", "b-1", "c.2", "d.0"}));
    clickExpander(QStringLiteral("a"));
    QCOMPARE(described(table->rows()), (QStringList{"a+0", "d.0"}));
    QVERIFY(m_selected.isEmpty());
    // Collapsing a takes just its own id out. The id of b stays, so opening a again would bring b
    // back already open.
    QCOMPARE(m_expanded, (QSet<QString>{"b"}));
    // A click on the row beside the expander still selects it.
    const QRect row = table->rowRect(QStringLiteral("d"));
    // A point 150 px in is still inside the name column, which is at least 200 px wide, but well
    // past the 16 px expander.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->viewport()->mapFrom(table, QPoint(row.left() + 150, row.center().y())));
    QCOMPARE(m_selected, QStringList{"d"});
}

void TestDesktopTableTree::expanderToolTips()
{
    DesktopDataTable *table = makeTreeTable(QStringLiteral("a(b),c"));
    QTableView *view = table->bodyView();
    auto tipAt = [&](const QPoint &inTable) {
        QToolTip::hideText();
        const QPoint pos = view->viewport()->mapFrom(table, inTable);
        // The help event is sent straight to the viewport, which avoids waiting for the hover
        // delay. It carries the same point twice, in viewport and in screen coordinates.
        QHelpEvent event(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(tipAt(table->expanderRect(QStringLiteral("a")).center()), QStringLiteral("展开"));
    // The owner changes the set and passes new rows without a click, and the expander's tip has to
    // follow the rows.
    m_expanded.insert(QStringLiteral("a"));
    table->setRows(desktopTableTreeRows(m_roots, m_expanded));
    QCOMPARE(tipAt(table->expanderRect(QStringLiteral("a")).center()), QStringLiteral("收起"));
    // Away from the expander the cell tells its own text.
    const QRect row = table->rowRect(QStringLiteral("a"));
    QCOMPARE(tipAt(QPoint(row.left() + 100, row.center().y())), QStringLiteral("名称 a"));
    QToolTip::hideText();
}

void TestDesktopTableTree::deeperRowsIndent()
{
    // Set before the table is made, because makeTreeTable flattens with whatever the set holds at
    // that moment.
    m_expanded = {QStringLiteral("a"), QStringLiteral("b")};
    DesktopDataTable *table = makeTreeTable(QStringLiteral("a(b(c(d)))"));
    const QRect top = table->expanderRect(QStringLiteral("a"));
    const QRect second = table->expanderRect(QStringLiteral("b"));
    // Row c has an expander to measure just because of its hidden child d; a leaf would give a
    // null box.
    const QRect third = table->expanderRect(QStringLiteral("c"));
    QCOMPARE(top.size(), QSize(16, 16));
    // Each level moves the box 20 px to the right and leaves its size alone, so c starts 40 px to
    // the right of a.
    QCOMPARE(second.left() - top.left(), 20);
    QCOMPARE(third.left() - second.left(), 20);
    QCOMPARE(third.size(), QSize(16, 16));
}

void TestDesktopTableTree::arrowKeysExpandCollapseAndMove()
{
    DesktopDataTable *table = makeTreeTable(QStringLiteral("a(b(c)),d"));
    QTableView *view = table->bodyView();
    view->setFocus();
    // NoUpdate makes the first row current without selecting it, which keeps m_selected empty for
    // the check at the end.
    view->selectionModel()->setCurrentIndex(table->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    auto currentId = [&] { return table->rows().at(view->currentIndex().row()).id; };
    // Right on a collapsed parent opens it and leaves the current row where it is.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(described(table->rows()), (QStringList{"a-0", "b+1", "d.0"}));
    QCOMPARE(currentId(), QStringLiteral("a"));
    // Right on a parent that is already open moves to its first child.
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(currentId(), QStringLiteral("b"));
    QTest::keyClick(view, Qt::Key_Right);
    QCOMPARE(described(table->rows()), (QStringList{"a-0", "b-1", "c.2", "d.0"}));
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(currentId(), QStringLiteral("c"));
    // Left on the leaf c moves to its parent; on the open b the next press collapses it, and the
    // press after that climbs to a.
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(currentId(), QStringLiteral("b"));
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(described(table->rows()), (QStringList{"a-0", "b+1", "d.0"}));
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(currentId(), QStringLiteral("a"));
    QTest::keyClick(view, Qt::Key_Left);
    QCOMPARE(described(table->rows()), (QStringList{"a+0", "d.0"}));
    QVERIFY(m_selected.isEmpty());
}

void TestDesktopTableTree::expandingKeepsTheScrollOffset()
{
    QStringList roots;
    for (int i = 0; i < 30; ++i) {
        // arg replaces each occurrence of the marker, so 12 gives "n12(n12x,n12y)".
        roots.append(QStringLiteral("n%1(n%1x,n%1y)").arg(i));
    }
    DesktopDataTable *table = makeTreeTable(roots.join(QLatin1Char(',')));
    // Ten row heights down aims at n10 as the top row, with n12 two rows lower and within reach of
    // the click.
    table->setScrollOffset(table->rowHeight() * 10);
    // The offset is read back, so the later comparison uses the place where the table really
    // stands.
    const int offset = table->scrollOffset();
    QVERIFY(offset > 0);
    const QRect box = table->expanderRect(QStringLiteral("n12"));
    QVERIFY(!box.isNull());
    QTest::mouseClick(table->bodyView()->viewport(), Qt::LeftButton, {},
                      table->bodyView()->viewport()->mapFrom(table, box.center()));
    // The 30 roots plus the two children of n12.
    QCOMPARE(table->rows().size(), 32);
    QCOMPARE(table->scrollOffset(), offset);
}

APP_TEST_MAIN(TestDesktopTableTree)

#include "test_desktop_table_tree.moc"
