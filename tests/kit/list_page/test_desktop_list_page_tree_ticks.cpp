/*
 * Qt tests that drive a real list page over an in-memory controller and check its row tree and its
 * ticks. The controller filters, orders and slices twelve units; the page definitions turn its
 * rows into flat rows or tree nodes; UnitWorld builds the page and reads back what the table
 * shows. Controller and context outlive the page in each test, so destroying the page and opening
 * a new one shows what was kept. The order matters: wait for loading to end after a page change or
 * a search, and only then tick rows or compare them.
 */
#include "core/async/ignoring_failure.h"
#include "core/list/desktop_list_controller.h"
#include "core/list/desktop_list_query_edits.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/list/desktop_list_kept_ticks.h"
#include "kit/list/desktop_list_tree_expansion.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/list_page/desktop_list_page_of.h"
#include "kit/table/desktop_data_table.h"
#include "kit/table/desktop_table_model.h"

#include "support/screen_artifact.h"
#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTableView>

namespace {

// Departments over memory: twelve top units a page of five at a time, filtered by name and sorted
// by it; every unit but the last has two sub-units and the first sub-unit of each two more.
struct UnitRow
{
    QString id;
    QString name;
};

struct UnitQuery : DesktopListQueryEdits<UnitQuery>
{
    QString name;
    QString orderByColumn;
    // fetchPage compares this with "descending" only; with other values the rows keep the order in
    // which they were added.
    QString isAsc;
    // Counted from one: fetchPage subtracts one before it multiplies by the page size.
    int pageNum = 1;
    int pageSize = 5;

    static const DesktopListFilterFields<UnitQuery> &fields()
    {
        // Built once, on the first call. The key list, the getter and the setter below all go
        // through this table, so a further filter needs a member and one entry here.
        static const DesktopListFilterFields<UnitQuery> table{{QStringLiteral("name"), &UnitQuery::name}};
        return table;
    }
    static QStringList filterKeys() { return fields().keys(); }
    QString filterValue(const QString &key) const { return fields().value(*this, key); }
    void setFilterValue(const QString &key, const QString &value) { fields().set(*this, key, value); }
};

using UnitListBase = DesktopListController<UnitRow, UnitQuery, UnitRow>;

class UnitListController final : public UnitListBase
{
public:
    // Filled once by the constructor in ascending order. Paging relies on that order, because
    // fetchPage never sorts, it only reverses.
    QList<UnitRow> all;

    UnitListController()
        : UnitListBase(UnitQuery{},
                       {{QStringLiteral("name")}, QString(), QString(), QStringLiteral("不能排序")})
    {
        for (int i = 1; i <= 12; ++i) {
            // Padding to two digits makes name order equal number order and decides what a filter
            // matches: "1" is found in 01, 10, 11 and 12, while the prefix followed by " 1" is
            // found only in 10, 11 and 12.
            all.append({QString::number(i), QStringLiteral("分公司 %1").arg(i, 2, 10, QLatin1Char('0'))});
        }
    }

protected:
    // Filters first, then orders, then slices; slicing earlier would filter within one page only.
    // The query comes by value, so the coroutine owns its copy.
    QCoro::Task<Result> fetchPage(UnitQuery query) override
    {
        QList<UnitRow> matching;
        for (const UnitRow &row : std::as_const(all)) {
            if (row.name.contains(query.name)) {
                matching.append(row);
            }
        }
        if (query.isAsc == QLatin1String("descending")) {
            std::reverse(matching.begin(), matching.end());
        }
        // Page 3 of size 5 is mid(10, 5), which gives units 11 and 12. A page past the end gives
        // an empty list. The total is that of all matches, not of the slice.
        co_return Result{matching.mid((query.pageNum - 1) * query.pageSize, query.pageSize), matching.size()};
    }
    QCoro::Task<UnitRow> fetchDetail(QString id) override { co_return UnitRow{id, id}; }
    // Ends at once and leaves the list as it is, so a removal would change no row here.
    QCoro::Task<void> fetchRemoval(QStringList, bool) override { co_return; }
    QString idOf(const UnitRow &row) const override { return row.id; }
    QString detailIdOf(const UnitRow &row) const override { return row.id; }
    UnitQuery initialQuery() const override { return UnitQuery{}; }
};

// The cells come in the same order as in the flat rows of unitDefinition: name, head, then an
// empty one. The children start empty and are set by the caller.
DesktopTableTreeNode unitNode(const QString &id, const QString &name, const QString &head)
{
    return DesktopTableTreeNode{DesktopTableRowData{id, {name, head, QString()}, name}, {}};
}

// A unit with its sub-units: "<id>a" (with "<id>a1" and "<id>a2" under it) and "<id>b".
DesktopTableTreeNode unitTree(const UnitRow &row, bool leaf)
{
    // Ids grow from the parent's id, so unit 2 gives 2a, 2a1, 2a2 and 2b. They stay unique across
    // units, which matters because expansion and ticks are looked up by id.
    DesktopTableTreeNode node = unitNode(row.id, row.name, QStringLiteral("负责人 ") + row.id);
    if (leaf) {
        return node;
    }
    DesktopTableTreeNode first = unitNode(row.id + QLatin1Char('a'), row.name + QStringLiteral(" 工程部"),
                                          QStringLiteral("负责人 ") + row.id + QLatin1Char('a'));
    // The children of the first sub-unit must be set before it goes into the node's list below,
    // since the list takes a copy.
    first.children = {
        unitNode(row.id + QStringLiteral("a1"), QStringLiteral("一队"), QStringLiteral("张工")),
        unitNode(row.id + QStringLiteral("a2"), QStringLiteral("二队"), QStringLiteral("李工"))};
    node.children = {first, unitNode(row.id + QLatin1Char('b'), row.name + QStringLiteral(" 财务部"),
                                     QStringLiteral("负责人 ") + row.id + QLatin1Char('b'))};
    return node;
}

// The flat list that the other definitions start from. Its callbacks hold the bare controller
// pointer, so the controller must outlive every page built from it.
DesktopListPageDefinition unitDefinition(UnitListController *controller)
{
    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("unit-list");
    definition.listTitle = QStringLiteral("部门");
    definition.refreshLabel = QStringLiteral("刷新部门");
    definition.opensDetail = false;
    // The first text is the key in UnitQuery's field table and the third is the object name by
    // which the tests find the input; both must match those places.
    definition.filters.texts = {{QStringLiteral("name"), QStringLiteral("部门名称"),
                                 QStringLiteral("unit-list-name"), QStringLiteral("unit-name")}};
    definition.columns = [] {
        DesktopListColumnSpec name;
        name.key = QStringLiteral("name");
        name.title = QStringLiteral("部门名称");
        name.width = 260;
        name.flex = 1;
        name.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        DesktopListColumnSpec head;
        head.key = QStringLiteral("head");
        head.title = QStringLiteral("负责人");
        head.width = 160;
        // Only the name column is left sortable, in line with the one sort key the controller is
        // built with.
        head.sortable = false;
        return QList<DesktopListColumnSpec>{name, head};
    };
    // Reads the controller's current rows at each call, so the result follows paging, filtering
    // and sorting.
    definition.rows = [controller] {
        QList<DesktopTableRowData> rows;
        for (const UnitRow &row : controller->rows()) {
            rows.append({row.id, {row.name, QStringLiteral("负责人 ") + row.id, QString()}, row.name});
        }
        return rows;
    };
    return definition;
}

// Takes the flat definition and adds the tree, without row numbers or an actions column.
DesktopListPageDefinition treeDefinition(UnitListController *controller)
{
    DesktopListPageDefinition definition = unitDefinition(controller);
    definition.rowNumberWidth = 0;
    definition.actionsColumn = DesktopListPageDefinition::ActionsColumn::none;
    definition.treeRows = [controller] {
        QList<DesktopTableTreeNode> roots;
        for (const UnitRow &row : controller->rows()) {
            // Unit 12 is the only leaf. It sits on page 3, so the first page has five expandable
            // roots and 5 × 5 = 25 rows when everything is open.
            roots.append(unitTree(row, row.id == QLatin1String("12")));
        }
        return roots;
    };
    return definition;
}

// The page as a feature writes it, over the shell's inputs.
using UnitInputs = DesktopListPageInputs<UnitListController, UnitRow>;

class UnitListPage final : public DesktopListPageOf<UnitInputs, UnitListController>
{
public:
    UnitListPage(DesktopListPageDefinition definition, UnitInputs inputs)
        : DesktopListPageOf(std::move(definition), std::move(inputs), nullptr)
    {}
};

// Member order matters: members are destroyed from the last to the first, so the page goes before
// the context and the controller it points to.
struct UnitWorld
{
    UnitListController controller;
    DesktopWorkspaceContextController context;
    std::unique_ptr<UnitListPage> page;

    // A page built afresh over the same controller and context, once its first load has ended.
    bool open(DesktopListPageDefinition definition)
    {
        UnitInputs inputs;
        inputs.controller = &controller;
        inputs.context = &context;
        // The new page is constructed before the assignment destroys an old one. Tests that reopen
        // therefore call page.reset() first, so that two pages never share the context and the old
        // one is gone before the new one reads it.
        page = std::make_unique<UnitListPage>(std::move(definition), std::move(inputs));
        page->resize(1100, 860);
        page->show();
        // Both conditions are needed: isLoading() alone can be false before the first load has
        // begun.
        return waitUntil([this] { return page->isRestored() && !controller.isLoading(); });
    }

    // Call this after each page change or search, before reading rows or ticking; until then the
    // table may still show the earlier rows.
    bool settled()
    {
        return waitUntil([this] { return !controller.isLoading(); });
    }

    // Gives each row as "id/depth" in table order, for example "2a1/2" for a row two levels below
    // its root, so one comparison covers order, nesting and visibility.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            ids.append(row.id + QLatin1Char('/') + QString::number(row.tree.depth));
        }
        return ids;
    }

    // Calls the table's toggle handler as a tick box would, so a second call for the same id
    // unticks it. An id that is not among the table's rows does nothing and reports nothing, so
    // page to the row first.
    void tick(const QString &id)
    {
        // Holds its own list, so the loop stays valid if a toggle makes the table replace its
        // rows.
        const QList<DesktopTableRowData> rows = page->table()->rows();
        for (const DesktopTableRowData &row : rows) {
            if (row.id == id) {
                page->table()->selection().onToggle(row);
            }
        }
    }

    // Reads the marks from the table model rather than the controller's selection, so that tests
    // can check the two against each other.
    QSet<QString> checkedOnTable() const
    {
        QSet<QString> ids;
        const DesktopTableModel *model = page->table()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->isChecked(row)) {
                ids.insert(model->rowAt(row).id);
            }
        }
        return ids;
    }

    // Gives an empty string for a missing key as well. Tests that need to know the key is gone ask
    // filters().contains() instead.
    QString stored(const QString &key) const { return context.snapshot().filters().value(key); }
};

} // namespace

// Two slots of a list definition: rows with children that expand and collapse, kept in the page
// context, and ticks that span the pages for the definition's tool-bar actions.
class TestDesktopListPageTreeTicks final : public QObject
{
    Q_OBJECT

private slots:
    void treeRowsExpandAndCollapse();
    void expansionComesBackWithTheContext();
    void flatListHasNoTree();
    void startsExpandedKeepingTheCollapsed_data();
    void startsExpandedKeepingTheCollapsed();
    void treeLookOfTheList();
    void draftsKeptUnderTheListsPrefix();
    void ticksSurvivePagingAndGoWithTheQuery();
    void toolbarActionReceivesEveryTick();
    void ticksComeBackWithTheContext();
    void ticksWaitWhileTickingIsNotAllowed();
    void treeTicksOnlyItsTopRows();
};

// Expands once by a real click and then through toggleExpanded, checking each time the rows shown
// and, after the first two, the ids written to the context.
void TestDesktopListPageTreeTicks::treeRowsExpandAndCollapse()
{
    UnitWorld world;
    QVERIFY(world.open(treeDefinition(&world.controller)));
    DesktopDataTable *table = world.page->table();
    QVERIFY(table->isTree());
    QCOMPARE(world.shownIds(), (QStringList{"1/0", "2/0", "3/0", "4/0", "5/0"}));

    // The expander of a row opens its children one level down.
    const QRect box = table->expanderRect(QStringLiteral("2"));
    QVERIFY(!box.isNull());
    // The box is in the table's coordinates while the click needs those of the viewport, a widget
    // inside the table, hence the mapping.
    QTest::mouseClick(table->bodyView()->viewport(), Qt::LeftButton, {},
                      table->bodyView()->viewport()->mapFrom(table, box.center()));
    QCOMPARE(world.shownIds(), (QStringList{"1/0", "2/0", "2a/1", "2b/1", "3/0", "4/0", "5/0"}));
    world.page->toggleExpanded(QStringLiteral("2a"));
    QCOMPARE(world.shownIds(),
             (QStringList{"1/0", "2/0", "2a/1", "2a1/2", "2a2/2", "2b/1", "3/0", "4/0", "5/0"}));
    QCOMPARE(world.page->expandedRows(), (QSet<QString>{"2", "2a"}));
    // Compared as a set, so the order in which the ids are stored does not matter.
    QCOMPARE(DesktopListCore::storedSelection(world.stored(DesktopListTreeExpansion::contextKey)),
             (QSet<QString>{"2", "2a"}));

    // Collapsing hides every row under it; the inner row stays expanded for the next time.
    world.page->toggleExpanded(QStringLiteral("2"));
    QCOMPARE(world.shownIds(), (QStringList{"1/0", "2/0", "3/0", "4/0", "5/0"}));
    world.page->toggleExpanded(QStringLiteral("2"));
    // Nine rows are the five roots plus 2a, 2a1, 2a2 and 2b. The two deepest show again only
    // because 2a was still marked as expanded.
    QCOMPARE(world.shownIds().size(), 9);

    // Another page shows its own rows; the expansion of rows it lacks is kept and harmless.
    ignoringFailure(world.controller.changePage(3, 5));
    QVERIFY(world.settled());
    QCOMPARE(world.shownIds(), (QStringList{"11/0", "12/0"}));
    // Unit 12 has no children, so it gets no expander. Unit 2 is not on this page, though its
    // expansion must survive until page 1 returns.
    QVERIFY(table->expanderRect(QStringLiteral("12")).isNull());
    ignoringFailure(world.controller.changePage(1, 5));
    QVERIFY(world.settled());
    QCOMPARE(world.shownIds().size(), 9);
    world.page->toggleExpanded(QStringLiteral("4"));
    // The pager shows its rebuilt page buttons once the queued show events ran.
    QCoreApplication::processEvents();
    saveScreenArtifact(world.page.get(), QStringLiteral("list-page-tree.png"));
}

// Controller and context stay while the page is replaced, so the expansion seen afterwards can
// only have been read back.
void TestDesktopListPageTreeTicks::expansionComesBackWithTheContext()
{
    UnitWorld world;
    QVERIFY(world.open(treeDefinition(&world.controller)));
    world.page->toggleExpanded(QStringLiteral("1"));
    world.page->toggleExpanded(QStringLiteral("1a"));
    world.page->toggleExpanded(QStringLiteral("3"));
    world.page.reset();
    QVERIFY(world.open(treeDefinition(&world.controller)));
    QCOMPARE(world.page->expandedRows(), (QSet<QString>{"1", "1a", "3"}));
    // Eleven rows: five roots, two under 1, two under 1a and two under 3. Restoring must bring
    // back the nested 1a as well as the roots.
    QCOMPARE(world.shownIds(), (QStringList{"1/0", "1a/1", "1a1/2", "1a2/2", "1b/1", "2/0", "3/0", "3a/1",
                                            "3b/1", "4/0", "5/0"}));
    // All collapsed again leaves nothing in the context.
    for (const QString &id : {QStringLiteral("1"), QStringLiteral("1a"), QStringLiteral("3")}) {
        world.page->toggleExpanded(id);
    }
    // The key itself must go; an empty list left under it would fail here.
    QVERIFY(!world.context.snapshot().filters().contains(DesktopListTreeExpansion::contextKey));
}

void TestDesktopListPageTreeTicks::flatListHasNoTree()
{
    UnitWorld world;
    QVERIFY(world.open(unitDefinition(&world.controller)));
    QVERIFY(!world.page->table()->isTree());
    QCOMPARE(world.page->table()->model()->treeColumn(), -1);
    // Without tree rows a toggle must be ignored: no row is added and no id is remembered.
    world.page->toggleExpanded(QStringLiteral("1"));
    QCOMPARE(world.shownIds().size(), 5);
    QVERIFY(world.page->expandedRows().isEmpty());
}

// Each row gives the context key, the form of the stored value and the exact text expected after
// collapsing 1 and 2a. The last row has no key, so nothing is to come back on reopening.
void TestDesktopListPageTreeTicks::startsExpandedKeepingTheCollapsed_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("commaJoined");
    QTest::addColumn<QString>("stored");
    QTest::newRow("kept as a list") << QStringLiteral("collapsed") << true << QStringLiteral("1,2a");
    QTest::newRow("kept as JSON") << QStringLiteral("collapsed") << false << QStringLiteral(R"(["1","2a"])");
    QTest::newRow("not kept") << QString() << false << QString();
}

// With startsExpanded the meaning is turned round: the ids stored are those of collapsed rows, and
// a row without an entry is open.
void TestDesktopListPageTreeTicks::startsExpandedKeepingTheCollapsed()
{
    QFETCH(QString, key);
    QFETCH(bool, commaJoined);
    QFETCH(QString, stored);
    UnitWorld world;
    DesktopListPageDefinition definition = treeDefinition(&world.controller);
    definition.tree.kept.startsExpanded = true;
    definition.tree.kept.key = key;
    definition.tree.kept.form =
        commaJoined ? DesktopListTreeExpansion::Form::commaJoined : DesktopListTreeExpansion::Form::jsonArray;
    QVERIFY(world.open(definition));
    // Every row with rows under it starts open.
    QCOMPARE(world.shownIds().size(), 25);
    QVERIFY(world.page->anyRowExpanded());
    QVERIFY(!world.page->anyRowCollapsed());
    world.page->toggleExpanded(QStringLiteral("1"));
    world.page->toggleExpanded(QStringLiteral("2a"));
    // Six rows are enough to show both cases: 1 has lost its whole subtree, while 2 still shows 2a
    // and 2b but not what lies under 2a.
    QCOMPARE(world.shownIds().mid(0, 6), (QStringList{"1/0", "2/0", "2a/1", "2b/1", "3/0", "3a/1"}));
    QVERIFY(world.page->anyRowCollapsed());
    // Compares the raw text, not a parsed set, because the form of the value is what the data rows
    // vary.
    QCOMPARE(world.stored(key), stored);

    world.page.reset();
    QVERIFY(world.open(definition));
    // Collapsing 1 hides four rows and collapsing 2a hides two, so 25 - 4 - 2 = 19. Without a key
    // the new page starts fully open again.
    QCOMPARE(world.shownIds().size(), key.isEmpty() ? 25 : 19);
    world.page->collapseAllRows();
    QCOMPARE(world.shownIds(), (QStringList{"1/0", "2/0", "3/0", "4/0", "5/0"}));
    QVERIFY(!world.page->anyRowExpanded());
    world.page->expandAllRows();
    QCOMPARE(world.shownIds().size(), 25);
    QVERIFY(!world.page->anyRowCollapsed());
}

void TestDesktopListPageTreeTicks::treeLookOfTheList()
{
    UnitWorld world;
    DesktopListPageDefinition definition = treeDefinition(&world.controller);
    definition.tree.look.indent = 16;
    definition.tree.look.collapseTip = QStringLiteral("折叠");
    QVERIFY(world.open(definition));
    world.page->toggleExpanded(QStringLiteral("1"));
    DesktopDataTable *table = world.page->table();
    // Measures one level of depth as the distance between two expanders. It has to be 1a and not
    // 1b, because 1b has no children and so no expander.
    QCOMPARE(table->expanderRect(QStringLiteral("1a")).left() -
                 table->expanderRect(QStringLiteral("1")).left(),
             16);
    QCOMPARE(table->model()->treeLook().collapseTip, QStringLiteral("折叠"));

    // A bound on the indent holds every deeper level at it.
    DesktopTableTreeLook capped;
    // Two levels of 18 would come to 36, so the bound of 30 already holds at depth 2, and depth 9
    // gives the same 30.
    capped.indent = 18;
    capped.maxIndent = 30;
    QCOMPARE(capped.indentOf(1), 18);
    QCOMPARE(capped.indentOf(2), 30);
    QCOMPARE(capped.indentOf(9), 30);
}

// Separates the text typed into a filter from the query that was applied: the draft belongs to the
// context, the applied query to the controller.
void TestDesktopListPageTreeTicks::draftsKeptUnderTheListsPrefix()
{
    UnitWorld world;
    DesktopListPageDefinition definition = unitDefinition(&world.controller);
    definition.filters.draftPrefix = QStringLiteral("draft:");
    definition.kept.filters = DesktopListPageDefinition::ContextKept::Filters::drafts;
    QVERIFY(world.open(definition));
    auto *name = world.page->findChild<DesktopTextFilter *>(QStringLiteral("unit-list-name"));
    QVERIFY(name);
    name->setText(QStringLiteral("分公司 1"));
    world.page->search();
    QVERIFY(world.settled());
    // Only units 10, 11 and 12 match, so page 2 of five is empty. The test needs the page number,
    // not rows.
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    // Typed but not searched, so from here the input and the applied query differ. Destroying the
    // page next must leave this text in the context.
    name->setText(QStringLiteral("未搜索"));
    world.page.reset();

    const QMap<QString, QString> filters = world.context.snapshot().filters();
    QCOMPARE(filters.value(QStringLiteral("draft:name")), QStringLiteral("未搜索"));
    // The draft may appear under the list's own prefix only: not under the bare key, nor under
    // another prefix. The page size is not kept either.
    QVERIFY(!filters.contains(QStringLiteral("name")));
    QVERIFY(!filters.contains(QStringLiteral("draft.name")));
    QVERIFY(!filters.contains(QStringLiteral("pageSize")));
    QCOMPARE(world.context.snapshot().page(), 2);

    // The applied query stays the controller's: a page built again loads it and shows the draft.
    QVERIFY(world.open(definition));
    // Had the new page applied the restored draft, the query would hold the unsearched text
    // instead.
    QCOMPARE(world.controller.query().name, QStringLiteral("分公司 1"));
    QCOMPARE(world.controller.query().pageNum, 2);
    QCOMPARE(world.page->findChild<DesktopTextFilter *>(QStringLiteral("unit-list-name"))->text(),
             QStringLiteral("未搜索"));
}

namespace {

// Adds ticks across pages, one action on them and a label with their number. The action appends
// its ids to received, so that list must still exist whenever the action runs.
DesktopListPageDefinition tickDefinition(UnitListController *controller, QList<QStringList> *received)
{
    DesktopListPageDefinition definition = unitDefinition(controller);
    definition.ticksAcrossPages = true;
    definition.ticksRows = [] { return true; };
    DesktopListPageDefinition::ToolbarAction enable;
    enable.label = QStringLiteral("批量启用");
    enable.objectName = QStringLiteral("unit-list-enable");
    enable.runOnTicked = [received](QStringList ticked) -> QCoro::Task<void> {
        received->append(ticked);
        co_return;
    };
    definition.toolbarActions = {enable};
    // How many rows are ticked over all pages; the ticks of a page are the controller's selection.
    definition.toolbarNote = [controller](DesktopListPage &page) -> QWidget * {
        // Created without a parent and handed over by the return value. The tests later find it by
        // name under the page.
        auto *note = new QLabel;
        note->setObjectName(QStringLiteral("unit-list-ticked"));
        // Becomes null when the page is destroyed, so a change signalled during teardown does not
        // reach a dead page.
        QPointer<DesktopListPage> shown(&page);
        const auto sync = [note, shown] {
            if (shown) {
                note->setText(QStringLiteral("已选 %1 个部门（含其他页）").arg(shown->tickedIds().size()));
            }
        };
        // The label is the context object of the connection, so the connection ends with the label
        // although the controller lives on.
        QObject::connect(controller, &ChangeNotifier::changed, note, sync);
        // Sets the first text, since the controller may not signal a change until something
        // happens.
        sync();
        return note;
    };
    return definition;
}

} // namespace

// Follows two sets of ids: tickedIds() covers all pages in the order of ticking, while the
// controller's selectedIds() covers the page shown.
void TestDesktopListPageTreeTicks::ticksSurvivePagingAndGoWithTheQuery()
{
    UnitWorld world;
    QList<QStringList> received;
    QVERIFY(world.open(tickDefinition(&world.controller, &received)));
    world.tick(QStringLiteral("1"));
    world.tick(QStringLiteral("3"));
    QCOMPARE(world.controller.selectedIds(), (QSet<QString>{"1", "3"}));

    // Another page: the first page's ticks stay beside the new ones.
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    QVERIFY(world.controller.selectedIds().isEmpty());
    QVERIFY(world.checkedOnTable().isEmpty());
    world.tick(QStringLiteral("7"));
    QCOMPARE(world.page->tickedIds(), (QStringList{"1", "3", "7"}));
    QCOMPARE(world.controller.selectedIds(), QSet<QString>{"7"});

    // Another page size: every tick on the larger page shows, the controller holds those of the page.
    ignoringFailure(world.controller.changePage(1, 10));
    QVERIFY(world.settled());
    // Polled, as the selection may be filled in only after loading has ended. Page 1 of ten holds
    // units 1 to 10, so all three ticks are on it.
    QVERIFY(waitUntil([&] { return world.controller.selectedIds().size() == 3; }));
    QCOMPARE(world.checkedOnTable(), (QSet<QString>{"1", "3", "7"}));
    QCOMPARE(world.page->tickedIds(), (QStringList{"1", "3", "7"}));
    world.tick(QStringLiteral("3"));
    QCOMPARE(world.page->tickedIds(), (QStringList{"1", "7"}));
    // The page's edit and delete keep to the page: the header holds no whole-page box here.
    QVERIFY(!world.page->table()->pageCheckBox());

    // A new sort drops them.
    world.page->table()->columns().first().onSort();
    QVERIFY(world.settled());
    QVERIFY(world.page->tickedIds().isEmpty());
    QVERIFY(world.checkedOnTable().isEmpty());
    QVERIFY(!world.context.snapshot().filters().contains(DesktopListKeptTicks::idsKey));

    // So does a search by another name; a search of the same query keeps them.
    world.tick(QStringLiteral("5"));
    world.page->search();
    QVERIFY(world.settled());
    QCOMPARE(world.page->tickedIds(), QStringList{"5"});
    world.page->findChild<DesktopTextFilter *>(QStringLiteral("unit-list-name"))
        ->setText(QStringLiteral("1"));
    world.page->search();
    QVERIFY(world.settled());
    QVERIFY(world.page->tickedIds().isEmpty());
    // Ticking, paging, sorting and searching must never run the action by themselves.
    QVERIFY(received.isEmpty());
}

void TestDesktopListPageTreeTicks::toolbarActionReceivesEveryTick()
{
    UnitWorld world;
    QList<QStringList> received;
    QVERIFY(world.open(tickDefinition(&world.controller, &received)));
    auto *enable = world.page->findChild<DesktopButton *>(QStringLiteral("unit-list-enable"));
    QVERIFY(enable);
    // Nothing ticked: nothing to run on.
    QVERIFY(!enable->isEnabled());
    // Ticked out of numeric order on purpose on both pages, so that the result can tell tick order
    // from id order.
    world.tick(QStringLiteral("4"));
    world.tick(QStringLiteral("2"));
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    world.tick(QStringLiteral("9"));
    world.tick(QStringLiteral("7"));
    QVERIFY(waitUntil([&] { return enable->isEnabled(); }));
    QCOMPARE(world.page->findChild<QLabel *>(QStringLiteral("unit-list-ticked"))->text(),
             QStringLiteral("已选 4 个部门（含其他页）"));
    // The pager shows its rebuilt page buttons once the queued show events ran.
    QCoreApplication::processEvents();
    saveScreenArtifact(world.page.get(), QStringLiteral("list-page-cross-page-ticks.png"));
    enable->click();
    // The action is a coroutine, so its effect is awaited rather than expected as soon as click()
    // returns.
    QVERIFY(waitUntil([&] { return !received.isEmpty(); }));
    // One run with all four ids, in the order they were ticked: 4, 2, then 9, 7 from the second
    // page.
    QCOMPARE(received, (QList<QStringList>{{"4", "2", "9", "7"}}));
}

void TestDesktopListPageTreeTicks::ticksComeBackWithTheContext()
{
    UnitWorld world;
    QList<QStringList> received;
    QVERIFY(world.open(tickDefinition(&world.controller, &received)));
    world.tick(QStringLiteral("2"));
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    world.tick(QStringLiteral("6"));
    QCOMPARE(DesktopListCore::storedSelection(world.stored(DesktopListKeptTicks::idsKey)),
             (QSet<QString>{"2", "6"}));
    world.page.reset();

    QVERIFY(world.open(tickDefinition(&world.controller, &received)));
    QCOMPARE(world.controller.pageNum(), 2);
    QCOMPARE(world.page->tickedIds(), (QStringList{"2", "6"}));
    // Page 2 holds units 6 to 10, so the controller gets only 6, while tick 2 waits in the page's
    // own list.
    QVERIFY(waitUntil([&] { return world.controller.selectedIds() == QSet<QString>{"6"}; }));
    QCOMPARE(world.checkedOnTable(), QSet<QString>{"6"});
    // The restored query is the one they were ticked under: paging back keeps them.
    ignoringFailure(world.controller.changePage(1, 5));
    QVERIFY(world.settled());
    QCOMPARE(world.checkedOnTable(), QSet<QString>{"2"});
    QCOMPARE(world.page->tickedIds(), (QStringList{"2", "6"}));
}

void TestDesktopListPageTreeTicks::ticksWaitWhileTickingIsNotAllowed()
{
    // Declared before the world so that it outlives the page, whose ticksRows callback reads it by
    // reference.
    bool ticking = true;
    QList<QStringList> received;
    UnitWorld world;
    DesktopListPageDefinition definition = tickDefinition(&world.controller, &received);
    definition.ticksRows = [&ticking] { return ticking; };
    QVERIFY(world.open(definition));
    world.tick(QStringLiteral("2"));
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    world.tick(QStringLiteral("8"));
    // The right goes: nothing is ticked for the page nor for the actions, and nothing loops.
    ticking = false;
    // A plain bool signals nothing, so the page change is what gives the page occasion to ask
    // again. Unit 2 is on this page and was ticked, yet it must not be selected.
    ignoringFailure(world.controller.changePage(1, 5));
    QVERIFY(world.settled());
    QVERIFY(world.controller.selectedIds().isEmpty());
    QVERIFY(world.page->tickedIds().isEmpty());
    QVERIFY(!world.page->findChild<DesktopButton *>(QStringLiteral("unit-list-enable"))->isEnabled());
    // It comes back with the ticks of the same query.
    ticking = true;
    ignoringFailure(world.controller.changePage(2, 5));
    QVERIFY(world.settled());
    // Both ticks were held back, not dropped: 8 returns to the controller because it is on this
    // page, and 2 is again in the list over all pages.
    QVERIFY(waitUntil([&] { return world.controller.selectedIds() == QSet<QString>{"8"}; }));
    QCOMPARE(world.page->tickedIds(), (QStringList{"2", "8"}));
}

void TestDesktopListPageTreeTicks::treeTicksOnlyItsTopRows()
{
    UnitWorld world;
    QList<QStringList> received;
    DesktopListPageDefinition definition = tickDefinition(&world.controller, &received);
    // Only the callback is taken from the temporary definition. It holds its own copy of the
    // controller pointer, so it stays valid once that definition is gone.
    definition.treeRows = treeDefinition(&world.controller).treeRows;
    QVERIFY(world.open(definition));
    // Unit 1 must be open first, otherwise 1a has no row in the model and the check below would
    // not concern a real sub-row.
    world.page->toggleExpanded(QStringLiteral("1"));
    const DesktopTableModel *model = world.page->table()->model();
    QVERIFY(model->isSelectable(model->rowOf(QStringLiteral("1"))));
    QVERIFY(!model->isSelectable(model->rowOf(QStringLiteral("1a"))));
    world.tick(QStringLiteral("1"));
    QCOMPARE(world.page->tickedIds(), QStringList{"1"});
}

// The test class is declared in a .cpp file with Q_OBJECT, so the generated .moc must be included
// below, after the class.
APP_TEST_MAIN(TestDesktopListPageTreeTicks)

#include "test_desktop_list_page_tree_ticks.moc"
