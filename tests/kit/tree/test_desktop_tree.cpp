/*
 * Exercises a tree of check boxes or selectable rows against one small hierarchy. Expansion, query
 * and items together decide which rows exist, and the tests compare those rows by id. The checked
 * or chosen state lives outside the tree: it asks a callback for the state of a node and reports a
 * click as the value wanted, leaving it to the receiver to store it. Clicks are tried both by id
 * and through the row geometry.
 */
#include "kit/tree/desktop_tree.h"
#include "support/test_main.h"

#include <QtTest/QTest>

namespace {

// 部门 > 研发 > 后端, 前端; 部门 > 销售; 财务
QList<DesktopTreeItem> hierarchy()
{
    // Fully expanded, the rows are dept 0, rd 1, backend 2, frontend 3, sales 4 and finance 5;
    // several tests rely on these indexes. The third field disables a node, here only sales.
    return {DesktopTreeItem{
                QStringLiteral("dept"),
                QStringLiteral("部门"),
                false,
                {DesktopTreeItem{QStringLiteral("rd"),
                                 QStringLiteral("研发"),
                                 false,
                                 {DesktopTreeItem{QStringLiteral("backend"), QStringLiteral("后端Team")},
                                  DesktopTreeItem{QStringLiteral("frontend"), QStringLiteral("前端")}}},
                 DesktopTreeItem{QStringLiteral("sales"), QStringLiteral("销售"), true}}},
            DesktopTreeItem{QStringLiteral("finance"), QStringLiteral("财务")}};
}

// Nodes that are collapsed away or filtered out have no row, so comparing this list checks both
// which nodes show and their order.
QStringList shownIds(const DesktopTree &tree)
{
    QStringList ids;
    for (const DesktopTree::Row &row : tree.rows()) {
        ids.append(row.id);
    }
    return ids;
}

} // namespace

class TestDesktopTree final : public QObject
{
    Q_OBJECT

private slots:
    void expansionAndQuery_data();
    void expansionAndQuery();
    void rowsAreIndentedByDepth();
    void checkBoxesAskForTheOppositeState_data();
    void checkBoxesAskForTheOppositeState();
    void clicksOnTheRowGeometry();
    void expansionSurvivesItemsAndQueriesButNotARevision();
    void singleSelectionChoosesAndUnchoosesRows();
};

void TestDesktopTree::expansionAndQuery_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("ids");
    QTest::newRow("collapsed shows the top") << false << "" << QStringList({"dept", "finance"});
    QTest::newRow("expanded shows all")
        << true << "" << QStringList({"dept", "rd", "backend", "frontend", "sales", "finance"});
    // The query ignores case, as TEAM finds 后端Team. The path down to the match is shown, while its
    // siblings frontend and sales are left out.
    QTest::newRow("a grandchild opens its path") << false << "TEAM" << QStringList({"dept", "rd", "backend"});
    // A matching parent does not bring its children along, even in an expanded tree: backend and
    // frontend do not contain the query themselves.
    QTest::newRow("a parent alone shows no children") << true << "研发" << QStringList({"dept", "rd"});
    QTest::newRow("no match") << true << "无" << QStringList();
}

void TestDesktopTree::expansionAndQuery()
{
    QFETCH(bool, expanded);
    QFETCH(QString, query);
    QFETCH(QStringList, ids);
    DesktopTree tree(expanded);
    tree.setItems(hierarchy());
    tree.setQuery(query);
    QCOMPARE(shownIds(tree), ids);
    if (!expanded && query.isEmpty()) {
        // dept has children and offers to expand; finance is a leaf, so its expander has no tool
        // tip.
        QCOMPARE(tree.expanderToolTip(0), QStringLiteral("展开"));
        QCOMPARE(tree.expanderToolTip(1), QString());
    }
    if (!expanded && !query.isEmpty()) {
        // Rows opened by the query stay marked collapsed.
        QCOMPARE(tree.expanderToolTip(0), QStringLiteral("展开"));
        // rd is on screen with a child below it, yet its stored state is unchanged: the query
        // opens rows for display only.
        QVERIFY(tree.isCollapsed(QStringLiteral("rd")));
    }
}

void TestDesktopTree::rowsAreIndentedByDepth()
{
    DesktopTree tree(true);
    tree.setItems(hierarchy());
    tree.resize(300, tree.heightForWidth(300));
    QCOMPARE(tree.heightForWidth(300), 6 * DesktopTree::rowHeight);
    QCOMPARE(tree.rows().at(2).depth, 2);
    // backend is a leaf but still reserves the 28 pixels of an expander, so its check box starts
    // at 36 + 28 = 64 and lines up with those of siblings that can expand.
    QCOMPARE(tree.expanderRect(2).left(), 36);
    QCOMPARE(tree.expanderRect(2).width(), 28);
    QCOMPARE(tree.checkBoxRect(2).left(), 64);
    QCOMPARE(tree.expanderToolTip(0), QStringLiteral("收起"));
}

void TestDesktopTree::checkBoxesAskForTheOppositeState_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("wanted");
    // wanted: -1 no reaction, 0 false, 1 true
    QTest::newRow("checked asks for false") << "finance" << true << 0;
    QTest::newRow("partly checked asks for true") << "dept" << true << 1;
    QTest::newRow("unchecked asks for true") << "rd" << true << 1;
    QTest::newRow("disabled node") << "sales" << true << -1;
    QTest::newRow("disabled tree") << "finance" << false << -1;
}

void TestDesktopTree::checkBoxesAskForTheOppositeState()
{
    QFETCH(QString, id);
    QFETCH(bool, enabled);
    QFETCH(int, wanted);
    DesktopTree tree(true);
    tree.setItems(hierarchy());
    tree.setTreeEnabled(enabled);
    // An empty optional stands for partly checked. The value asked for is true unless the node is
    // fully checked: dept (empty) and rd (false) ask for true, finance (true) asks for false.
    tree.setValueOf([](const QString &node) -> std::optional<bool> {
        if (node == QLatin1String("dept")) {
            return std::nullopt;
        }
        return node == QLatin1String("finance") || node == QLatin1String("sales");
    });
    QList<QPair<QString, bool>> calls;
    tree.setOnChanged([&](const QString &node, bool checked) { calls.append({node, checked}); });
    // Goes by id and needs no geometry, so the tree is neither sized nor shown here.
    tree.clickCheckBox(id);
    if (wanted < 0) {
        QVERIFY(calls.isEmpty());
    } else {
        QCOMPARE(calls, (QList<QPair<QString, bool>>{{id, wanted == 1}}));
    }
}

void TestDesktopTree::clicksOnTheRowGeometry()
{
    DesktopTree tree(false);
    tree.setItems(hierarchy());
    tree.setTreeEnabled(false);
    QList<QString> changed;
    tree.setOnChanged([&](const QString &node, bool) { changed.append(node); });
    tree.resize(300, 200);
    tree.show();
    // Expanders still work while the check boxes do not react.
    QTest::mouseClick(&tree, Qt::LeftButton, {}, tree.expanderRect(0).center());
    // Only dept has opened; rd shows up still collapsed. This moves finance from index 1 to index
    // 3.
    QCOMPARE(shownIds(tree), QStringList({"dept", "rd", "sales", "finance"}));
    QTest::mouseClick(&tree, Qt::LeftButton, {}, tree.checkBoxRect(0).center());
    QVERIFY(changed.isEmpty());
    tree.setTreeEnabled(true);
    // Index 3 is finance only because of the expansion above, so this click depends on that order
    // of steps.
    QTest::mouseClick(&tree, Qt::LeftButton, {}, tree.checkBoxRect(3).center());
    QCOMPARE(changed, QList<QString>({"finance"}));
}

void TestDesktopTree::singleSelectionChoosesAndUnchoosesRows()
{
    DesktopTree tree(true);
    tree.setItems(hierarchy());
    QString selected = QStringLiteral("rd");
    // Reads the variable that the change handler below writes, so every click is judged against
    // the result of the one before.
    tree.setSelection([&selected](const QString &id) { return id == selected; });
    QList<QPair<QString, bool>> asked;
    tree.setOnChanged([&](const QString &node, bool value) {
        asked.append({node, value});
        selected = value ? node : QString();
    });
    tree.resize(300, 300);
    tree.show();
    QVERIFY(tree.isSelecting());
    // No check box: the label starts right after the expander.
    QCOMPARE(tree.checkBoxRect(0).width(), 0);
    // Anywhere on a row past the expander chooses it; the chosen row unchooses; a disabled row is inert.
    QTest::mouseClick(&tree, Qt::LeftButton, {},
                      QPoint(200, tree.rowRect(tree.rowIndexOf("finance")).center().y()));
    QTest::mouseClick(&tree, Qt::LeftButton, {},
                      QPoint(200, tree.rowRect(tree.rowIndexOf("finance")).center().y()));
    QTest::mouseClick(&tree, Qt::LeftButton, {},
                      QPoint(200, tree.rowRect(tree.rowIndexOf("sales")).center().y()));
    QCOMPARE(asked, (QList<QPair<QString, bool>>{{"finance", true}, {"finance", false}}));
    QVERIFY(selected.isEmpty());
}

void TestDesktopTree::expansionSurvivesItemsAndQueriesButNotARevision()
{
    DesktopTree tree(false);
    tree.setItems(hierarchy());
    tree.toggleExpansion(QStringLiteral("dept"));
    // Both levels have to be open before all six rows show; opening rd alone would leave it hidden
    // under dept.
    tree.toggleExpansion(QStringLiteral("rd"));
    QCOMPARE(shownIds(tree).size(), 6);
    // The items are built anew with the same ids, so the expansion has to hang on the ids and not
    // on the item objects.
    tree.setItems(hierarchy());
    tree.setQuery(QStringLiteral("财"));
    tree.setQuery(QString());
    // Revision 0 leaves the opened rows alone on this fresh tree. Moving on to 1 discards them and
    // returns to the collapsed state given to the constructor.
    tree.setExpansionRevision(0);
    QCOMPARE(shownIds(tree).size(), 6);
    tree.setExpansionRevision(1);
    QCOMPARE(shownIds(tree), QStringList({"dept", "finance"}));
}

APP_TEST_MAIN(TestDesktopTree)
#include "test_desktop_tree.moc"
