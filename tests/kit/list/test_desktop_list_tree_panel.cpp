/*
 * Checks DesktopListTreePanel, a department tree with a search field, a button for all departments
 * and a retry button. The panel keeps no choice of its own: it asks isChosen and reports through
 * choose, chooseAll and retry, which the world below records. Each test feeds the panel through
 * setState with the nodes, an optional failure text and whether choosing is allowed, then finds
 * the controls by the object names given in the Spec.
 */
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_tree_panel.h"
#include "kit/style/desktop_plain_tool_tip.h"
#include "kit/tree/desktop_tree.h"

#include "support/test_main.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLineEdit>

namespace {

// One root with two children, three rows when open. The Latin endings PM and FIN give the search
// test something it can type.
const QList<DesktopTreeItem> departments{{QStringLiteral("100"),
                                          QStringLiteral("总公司"),
                                          false,
                                          {{QStringLiteral("101"), QStringLiteral("工程部 PM")},
                                           {QStringLiteral("102"), QStringLiteral("财务部 FIN")}}}};

// A list's department tree: what the user chose is the list's own.
struct TreePanelWorld
{
    QString chosen;
    QStringList choices;
    int alls = 0;
    int retries = 0;
    std::unique_ptr<DesktopListTreePanel> panel;

    // The callbacks capture this, so a world must stay where it was built for as long as its panel
    // lives.
    TreePanelWorld()
    {
        DesktopListTreePanel::Spec spec;
        spec.objectName = QStringLiteral("tool-departments");
        spec.searchName = QStringLiteral("tool-department-search");
        spec.searchHint = QStringLiteral("输入部门名称");
        spec.allName = QStringLiteral("tool-all-departments");
        spec.allLabel = QStringLiteral("全部部门");
        spec.retryName = QStringLiteral("tool-retry-departments");
        spec.retryLabel = QStringLiteral("重试加载部门");
        spec.treeName = QStringLiteral("tool-department-tree");
        // Selection is answered from chosen, so after choose has stored an id the tree can show it
        // without another setState.
        spec.isChosen = [this](const QString &id) { return id == chosen; };
        spec.choose = [this](const QString &id) {
            chosen = id;
            choices.append(id);
        };
        spec.chooseAll = [this] { ++alls; };
        spec.retry = [this] { ++retries; };
        panel = std::make_unique<DesktopListTreePanel>(std::move(spec));
        panel->resize(210, 480);
        panel->show();
    }

    // Looks below the panel by type and name; null when nothing matches.
    template <typename T>
    T *find(const QString &name) const
    {
        return panel->findChild<T *>(name);
    }
};

} // namespace

class TestDesktopListTreePanel final : public QObject
{
    Q_OBJECT

private slots:
    void choosingANodeOrAllOfIt();
    void aFailedLoadOffersARetryWithItsReason();
    void searchNarrowsTheTree();
};

void TestDesktopListTreePanel::choosingANodeOrAllOfIt()
{
    TreePanelWorld world;
    world.panel->setState(departments, std::nullopt, true);
    QCOMPARE(world.panel->width(), 210);
    DesktopTree *tree = world.find<DesktopTree>(QStringLiteral("tool-department-tree"));
    QCOMPARE(tree, world.panel->tree());
    // The root and both children count, so the tree opens unfolded without a click.
    QCOMPARE(tree->rows().size(), 3);
    tree->clickCheckBox(QStringLiteral("101"));
    QCOMPARE(world.choices, QStringList{QStringLiteral("101")});
    QVERIFY(tree->isSelected(QStringLiteral("101")));
    // A click on the chosen node unchooses it.
    tree->clickCheckBox(QStringLiteral("101"));
    // Unchoosing arrives as a second choose call with an empty id. There is no separate callback
    // for it, so a list has to take an empty id as no department.
    QCOMPARE(world.choices, (QStringList{QStringLiteral("101"), QString()}));
    world.find<DesktopButton>(QStringLiteral("tool-all-departments"))->click();
    QCOMPARE(world.alls, 1);

    // While the list is busy nothing may be chosen.
    world.panel->setState(departments, std::nullopt, false);
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("tool-all-departments"))->isEnabled());
    // The click is sent although the list is busy. The two earlier choices must stay the only
    // ones.
    tree->clickCheckBox(QStringLiteral("102"));
    QCOMPARE(world.choices.size(), 2);
}

void TestDesktopListTreePanel::aFailedLoadOffersARetryWithItsReason()
{
    TreePanelWorld world;
    world.panel->setState({}, std::nullopt, true);
    auto *retry = world.find<DesktopButton>(QStringLiteral("tool-retry-departments"));
    // Asks for visibility relative to the panel, so the answer does not depend on whether the
    // window itself is shown.
    QVERIFY(!retry->isVisibleTo(world.panel.get()));
    world.panel->setState({}, QStringLiteral("部门加载失败"), true);
    QVERIFY(retry->isVisibleTo(world.panel.get()));
    // The reason goes through the same helper as in the panel's tool tips, so the comparison holds
    // whatever form that helper gives the text.
    QCOMPARE(retry->toolTip(), desktopPlainToolTip(QStringLiteral("部门加载失败")));
    retry->click();
    QCOMPARE(world.retries, 1);
    // A later state without a failure takes the retry button away again.
    world.panel->setState(departments, std::nullopt, true);
    QVERIFY(!retry->isVisibleTo(world.panel.get()));
}

void TestDesktopListTreePanel::searchNarrowsTheTree()
{
    TreePanelWorld world;
    world.panel->setState(departments, std::nullopt, true);
    auto *search = world.find<DesktopTextInput>(QStringLiteral("tool-department-search"));
    QVERIFY(search);
    // Typed as the user types it (the test's keyboard knows Latin letters only).
    QTest::keyClicks(search->lineEdit(), QStringLiteral("FIN"));
    // Labels of the rows left after the search. The root is not checked: the test asks that the
    // match stays and the other department goes.
    QStringList shown;
    for (const DesktopTree::Row &row : world.panel->tree()->rows()) {
        shown.append(row.label);
    }
    QVERIFY(shown.contains(QStringLiteral("财务部 FIN")));
    QVERIFY(!shown.contains(QStringLiteral("工程部 PM")));
}

APP_TEST_MAIN(TestDesktopListTreePanel)
#include "test_desktop_list_tree_panel.moc"
