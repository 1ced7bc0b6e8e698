#include "core/change_notifier.h"
#include "core/list/desktop_query_list.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_list.h"
#include "kit/table/desktop_data_table.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "kit/tree/desktop_tree.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>

namespace {

using ShelfFilters = DesktopListControllerBase::StoredFilters;

// A shelf list over a controller of its own query: a title, a room and a statuses filter, three rows
// ("1" being the one that may not be ticked), every load at once.
struct ShelfWorld
{
    ShelfWorld()
    {
        DesktopQueryList::Source source;
        source.controller = &notifier;
        source.filterKeys = {QStringLiteral("title"), QStringLiteral("room"), QStringLiteral("statuses")};
        source.rowIds = [] {
            return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        };
        source.filterValue = [this](const QString &key) { return applied.value(key); };
        source.pageNum = [] { return 1; };
        source.pageSize = [] { return 10; };
        source.state = [] { return DesktopQueryList::State{3, false, std::nullopt, false}; };
        source.load = []() -> QCoro::Task<void> { co_return; };
        source.loadQuery = [this](ShelfFilters filters, int, int) -> QCoro::Task<void> {
            for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
                applied.insert(it.key(), it.value());
            }
            queries.append(filters);
            notifier.notify();
            co_return;
        };
        source.refusal = QStringLiteral("书架不可删除");
        source.rangeBegin = [this] { return appliedEnd(DesktopQueryList::rangeBeginKey); };
        source.rangeEnd = [this] { return appliedEnd(DesktopQueryList::rangeEndKey); };
        list = std::make_unique<DesktopQueryList>(std::move(source));
    }

    std::optional<QString> appliedEnd(const QString &key) const
    {
        const QString value = applied.value(key);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }

    static DesktopListPageDefinition definition()
    {
        DesktopListPageDefinition d;
        d.name = QStringLiteral("shelf-list");
        d.listTitle = QStringLiteral("书架");
        d.refreshLabel = QStringLiteral("刷新书架");
        d.opensDetail = false;
        d.filters.texts = {
            {QStringLiteral("title"), QStringLiteral("书名"), QStringLiteral("shelf-title"), QString()}};
        d.columns = [] {
            DesktopListColumnSpec title;
            title.key = QStringLiteral("title");
            title.title = QStringLiteral("书名");
            return QList<DesktopListColumnSpec>{title};
        };
        d.rows = [] {
            QList<DesktopTableRowData> rows;
            for (const QString &id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
                rows.append({id, {QStringLiteral("第 %1 架").arg(id), QString()}, id});
            }
            return rows;
        };
        return d;
    }

    // The definition with a filter of several statuses.
    static DesktopListPageDefinition withStatuses(DesktopListPageDefinition d)
    {
        d.filters.multiSelects = {{QStringLiteral("statuses"),
                                   QStringLiteral("状态"),
                                   QStringLiteral("shelf-statuses"),
                                   {{QStringLiteral("0"), QStringLiteral("在架")},
                                    {QStringLiteral("1"), QStringLiteral("已借出")},
                                    {QStringLiteral("2"), QStringLiteral("已下架")}}}};
        return d;
    }

    // Picks the statuses' options of these indexes in the menu, in order, and closes it.
    void pickStatuses(const QList<int> &picks) const
    {
        auto *select = find<DesktopMultiOptionSelectView>(QStringLiteral("shelf-statuses-input"));
        QTest::mouseClick(select->input(), Qt::LeftButton);
        for (const int pick : picks) {
            select->listView()->pick(pick);
        }
        select->menu()->close();
    }

    class Page final : public DesktopListPage
    {
    public:
        Page(DesktopListPageDefinition definition, DesktopQueryList *list,
             DesktopWorkspaceContextController *context)
            : DesktopListPage(std::move(definition), list, context, {})
        {}
        using DesktopListPage::rebuild;
    };

    bool open(DesktopListPageDefinition d)
    {
        page = std::make_unique<Page>(std::move(d), list.get(), &context);
        page->resize(1200, 700);
        page->show();
        return waitUntil([this] { return page->isRestored(); });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    // The labels of the tags the statuses filter shows.
    QStringList statusTags() const
    {
        QStringList labels;
        for (const DesktopSelectChip *chip :
             find<DesktopMultiOptionSelectView>(QStringLiteral("shelf-statuses-input"))->chips()) {
            labels.append(chip->label());
        }
        return labels;
    }

    OwnedNotifier notifier;
    ShelfFilters applied;
    QList<ShelfFilters> queries;
    std::unique_ptr<DesktopQueryList> list;
    DesktopWorkspaceContextController context;
    std::unique_ptr<Page> page;
};

// A dialog that stands until it is closed, counting how often it was shown.
DesktopListOneDialog::Show shelfDialog(QWidget *window, int *shown)
{
    return [window, shown](std::function<void(DesktopModalRoute *)> opened) -> QCoro::Task<void> {
        ++*shown;
        DesktopModalRoute *route = nullptr;
        DesktopModalAwaitable closing = openDesktopModalRoute(window, [&route](DesktopModalRoute *made) {
            route = made;
            return new QLabel(QStringLiteral("书架对话框"));
        });
        opened(route);
        co_await closing;
    };
}

} // namespace

// The list page's additions for a feature that keeps its own query: a side panel whose choice is a
// filter, the page withheld without the read right, drafts that are not kept, a time scope of some
// kinds placed by the order, plain tool-bar buttons with a live label, the page toggle, one feature
// dialog at a time, and a filter of several values that a search applies as one text.
class TestDesktopListPageSlots final : public QObject
{
    Q_OBJECT

private slots:
    void sideChoiceIsADraftOfTheSearch();
    void treePanelShowsAndTakesTheChoice();
    void noAccessWithholdsTheWholePage();
    void draftsAreKeptOnlyWhenAsked();
    void timeScopeOffersItsKindsWhereTheOrderPlacesIt();
    void plainToolbarActionsFollowTheirState();
    void pageToggleTicksWhatMayBeTicked();
    void oneDialogAtATime();
    void multiSelectAppliesItsValuesOnSearch_data();
    void multiSelectAppliesItsValuesOnSearch();
    void multiSelectComesBackAsApplied();
};

void TestDesktopListPageSlots::sideChoiceIsADraftOfTheSearch()
{
    ShelfWorld world;
    int rebuilds = 0;
    DesktopListPageDefinition d = ShelfWorld::definition();
    d.sidePanel =
        DesktopListPageDefinition::SidePanel{QStringLiteral("room"),
                                             [](DesktopListPage &) -> QWidget * {
                                                 auto *rooms = new QLabel(QStringLiteral("阅览室"));
                                                 rooms->setObjectName(QStringLiteral("shelf-rooms"));
                                                 return rooms;
                                             },
                                             [&rebuilds] { ++rebuilds; }};
    QVERIFY(world.open(d));
    auto *rooms = world.find<QLabel>(QStringLiteral("shelf-rooms"));
    QVERIFY(rooms && rooms->isVisible());
    QVERIFY(rebuilds > 0);
    // The choice is no widget of the filter bar: the panel stands left of the filters.
    QVERIFY(
        rooms->mapTo(world.page.get(), QPoint()).x() <
        world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->mapTo(world.page.get(), QPoint()).x());

    world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->setText(QStringLiteral("史记"));
    world.page->chooseSide(QStringLiteral("A"));
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")) == QLatin1String("A"); }));
    QCOMPARE(world.applied.value(QStringLiteral("title")), QStringLiteral("史记"));
    QCOMPARE(world.page->sideChoice(), QStringLiteral("A"));
    world.page->reset();
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")).isEmpty(); }));
    QVERIFY(world.page->sideChoice().isEmpty());

    // A page built again comes back with the choice.
    world.page->chooseSide(QStringLiteral("B"));
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")) == QLatin1String("B"); }));
    world.page.reset();
    QVERIFY(world.open(d));
    QCOMPARE(world.page->sideChoice(), QStringLiteral("B"));
}

void TestDesktopListPageSlots::treePanelShowsAndTakesTheChoice()
{
    ShelfWorld world;
    bool enabled = true;
    DesktopListPageDefinition d = ShelfWorld::definition();
    DesktopListTreePanel::Spec spec{QStringLiteral("shelf-room-panel"),
                                    QStringLiteral("shelf-room-search"),
                                    QStringLiteral("输入阅览室"),
                                    QStringLiteral("shelf-all-rooms"),
                                    QStringLiteral("全部阅览室"),
                                    QStringLiteral("shelf-retry-rooms"),
                                    QStringLiteral("重试"),
                                    QStringLiteral("shelf-room-tree"),
                                    210,
                                    {},
                                    {},
                                    {},
                                    {}};
    d.sidePanel = DesktopListPageDefinition::SidePanel::tree(QStringLiteral("room"), spec, [&enabled] {
        return DesktopListPageDefinition::SidePanel::TreeState{
            {DesktopTreeItem{QStringLiteral("A"), QStringLiteral("一号室"), false, {}},
             DesktopTreeItem{QStringLiteral("B"), QStringLiteral("二号室"), false, {}}},
            std::nullopt,
            enabled};
    });
    QVERIFY(world.open(d));
    auto *tree = world.find<DesktopTree>(QStringLiteral("shelf-room-tree"));
    QVERIFY(tree && tree->isVisible());
    QCOMPARE(tree->rows().size(), 2);
    tree->clickCheckBox(QStringLiteral("B"));
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")) == QLatin1String("B"); }));
    QVERIFY(tree->isSelected(QStringLiteral("B")));
    world.find<DesktopButton>(QStringLiteral("shelf-all-rooms"))->click();
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")).isEmpty(); }));
    QVERIFY(!tree->isSelected(QStringLiteral("B")));
    // The state is asked again on every rebuild.
    enabled = false;
    world.page->rebuild();
    QVERIFY(!world.find<DesktopButton>(QStringLiteral("shelf-all-rooms"))->isEnabled());
}

void TestDesktopListPageSlots::noAccessWithholdsTheWholePage()
{
    ShelfWorld world;
    bool readable = false;
    DesktopListPageDefinition d = ShelfWorld::definition();
    d.noAccess = DesktopListPageDefinition::NoAccess{QStringLiteral("shelf-no-access"),
                                                     QStringLiteral("没有书架的权限"),
                                                     [&readable] { return !readable; }};
    QVERIFY(world.open(d));
    auto *view = world.find<DesktopStateView>(QStringLiteral("shelf-no-access"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->message(), QStringLiteral("没有书架的权限"));
    QVERIFY(!world.page->table()->isVisible());
    QVERIFY(!world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->isVisible());
    readable = true;
    world.page->rebuild();
    QVERIFY(!view->isVisible());
    QVERIFY(world.page->table()->isVisible());
}

void TestDesktopListPageSlots::draftsAreKeptOnlyWhenAsked()
{
    for (const bool keeps : {true, false}) {
        ShelfWorld world;
        DesktopListPageDefinition d = ShelfWorld::definition();
        d.kept.filters = keeps ? DesktopListPageDefinition::ContextKept::Filters::draftsAndApplied
                               : DesktopListPageDefinition::ContextKept::Filters::applied;
        QVERIFY(world.open(d));
        world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->setText(QStringLiteral("未搜索"));
        world.page.reset();
        const DesktopWorkspaceContextSnapshot::Filters kept = world.context.snapshot().filters();
        QCOMPARE(kept.value(QStringLiteral("draft.title")) == QStringLiteral("未搜索"), keeps);
        QVERIFY(world.open(d));
        QCOMPARE(world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->text().isEmpty(), !keeps);
    }
}

void TestDesktopListPageSlots::timeScopeOffersItsKindsWhereTheOrderPlacesIt()
{
    ShelfWorld world;
    DesktopListPageDefinition d = ShelfWorld::definition();
    d.filters.timeScope = DesktopListFilterSpec::TimeScope{
        QStringLiteral("上架时间"), QStringLiteral("自定义范围"), QStringLiteral("shelf-time"), QString()};
    d.filters.timeScope->modes = {DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom};
    d.filters.order = {QStringLiteral("title"), QStringLiteral("timeScope")};
    QVERIFY(world.open(d));
    DesktopTimeScopeFilter *time = world.page->timeScopeFilter();
    QVERIFY(time);
    QStringList offered;
    for (const DesktopTimeScopeSegment *segment : time->segments()) {
        offered.append(segment->mode());
    }
    QCOMPARE(offered, (QStringList{DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom}));
    QVERIFY(
        world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->mapTo(world.page.get(), QPoint()).x() <
        time->mapTo(world.page.get(), QPoint()).x());
}

void TestDesktopListPageSlots::plainToolbarActionsFollowTheirState()
{
    ShelfWorld world;
    bool enabled = false;
    int runs = 0;
    QString label = QStringLiteral("整理");
    DesktopListPageDefinition d = ShelfWorld::definition();
    DesktopListPageDefinition::ToolbarAction tidy{QStringLiteral("整理"), QStringLiteral("shelf-tidy")};
    tidy.plainTone = DesktopPlainButtonTone::Warning;
    tidy.enabled = [&enabled] { return enabled; };
    tidy.labelNow = [&label] { return label; };
    tidy.run = [&runs]() -> QCoro::Task<void> {
        ++runs;
        co_return;
    };
    d.toolbarActions = {tidy};
    QVERIFY(world.open(d));
    auto *button = world.find<DesktopPlainButton>(QStringLiteral("shelf-tidy"));
    QVERIFY(button && button->isVisible());
    QVERIFY(!button->isEnabled());
    enabled = true;
    label = QStringLiteral("正在整理");
    world.page->rebuild();
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("正在整理"));
    button->click();
    QVERIFY(waitUntil([&] { return runs == 1; }));
}

void TestDesktopListPageSlots::pageToggleTicksWhatMayBeTicked()
{
    ShelfWorld world;
    bool ticks = true;
    DesktopListPageDefinition d = ShelfWorld::definition();
    d.pageToggleLabel = QStringLiteral("选择／取消本页");
    d.pageCheckbox = false;
    d.ticksRows = [&ticks] { return ticks; };
    d.selectable = [](const QString &id) { return id != QLatin1String("1"); };
    QVERIFY(world.open(d));
    auto *toggle = world.find<DesktopButton>(QStringLiteral("shelf-list-toggle-page"));
    QVERIFY(toggle && toggle->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("选择／取消本页"));
    toggle->click();
    QCOMPARE(world.page->selectedIds(), (QSet<QString>{QStringLiteral("2"), QStringLiteral("3")}));
    world.page->toggleRow(QStringLiteral("3"));
    QCOMPARE(world.page->selectedIds(), QSet<QString>{QStringLiteral("2")});
    // Not every row that may be ticked is: the toggle ticks them all, then unticks them.
    world.page->togglePage();
    QCOMPARE(world.page->selectedIds().size(), 2);
    world.page->togglePage();
    QVERIFY(world.page->selectedIds().isEmpty());
    world.page->toggleRow(QStringLiteral("1"));
    QVERIFY(world.page->selectedIds().isEmpty());
    ticks = false;
    world.page->rebuild();
    QVERIFY(!toggle->isVisible());
}

void TestDesktopListPageSlots::oneDialogAtATime()
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    DesktopListOneDialog one;
    int first = 0;
    int second = 0;
    QCoro::Task<void> showing = one.show(1, shelfDialog(&window, &first));
    QCOMPARE(first, 1);
    QVERIFY(one.isOpen());
    QCOMPARE(one.right(), std::optional<int>(1));
    QPointer<DesktopModalRoute> route = one.route();
    QVERIFY(route && route->isOpen());
    // Another is refused while one is open.
    QCoro::Task<void> refused = one.show(2, shelfDialog(&window, &second));
    QVERIFY(waitUntil([&] { return refused.isReady(); }));
    QCOMPARE(second, 0);

    // A dismissed dialog leaves the slot free at once and closes after the frame.
    one.dismiss();
    QVERIFY(!one.isOpen());
    QVERIFY(!one.route());
    QVERIFY(waitUntil([&] { return !route || !route->isOpen(); }));
    QVERIFY(waitUntil([&] { return showing.isReady(); }));
    QCoro::Task<void> next = one.show(2, shelfDialog(&window, &second));
    QCOMPARE(second, 1);
    QCOMPARE(one.right(), std::optional<int>(2));
    one.route()->close();
    QVERIFY(waitUntil([&] { return next.isReady(); }));
    QVERIFY(!one.isOpen());
}

void TestDesktopListPageSlots::multiSelectAppliesItsValuesOnSearch_data()
{
    // The options' indexes in the order they are picked in the menu; picking a chosen one unpicks it.
    QTest::addColumn<QList<int>>("picks");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QStringList>("tags");
    QTest::newRow("one") << QList<int>{1} << QStringLiteral("1") << QStringList{"已借出"};
    QTest::newRow("in the order picked")
        << QList<int>{2, 0} << QStringLiteral("2,0") << QStringList{"已下架", "在架"};
    QTest::newRow("every option") << QList<int>{0, 1, 2} << QStringLiteral("0,1,2")
                                  << QStringList{"在架", "已借出", "已下架"};
    QTest::newRow("picked again: unpicked")
        << QList<int>{0, 1, 0} << QStringLiteral("1") << QStringList{"已借出"};
}

void TestDesktopListPageSlots::multiSelectAppliesItsValuesOnSearch()
{
    QFETCH(QList<int>, picks);
    QFETCH(QString, sent);
    QFETCH(QStringList, tags);
    ShelfWorld world;
    const DesktopListPageDefinition d = ShelfWorld::withStatuses(ShelfWorld::definition());
    QVERIFY(world.open(d));
    auto *select = world.find<DesktopMultiOptionSelectView>(QStringLiteral("shelf-statuses-input"));
    QVERIFY(select && select->isVisible());
    QVERIFY(world.statusTags().isEmpty());

    // Picking only changes the draft: nothing is asked of the list until the search.
    const qsizetype asked = world.queries.size();
    world.pickStatuses(picks);
    QCOMPARE(world.statusTags(), tags);
    QTest::qWait(50);
    QCOMPARE(world.queries.size(), asked);
    QVERIFY(world.applied.value(QStringLiteral("statuses")).isEmpty());

    world.find<DesktopButton>(QStringLiteral("shelf-list-search"))->click();
    QVERIFY(waitUntil([&] { return world.queries.size() > asked; }));
    QCOMPARE(world.queries.last().value(QStringLiteral("statuses")), sent);
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("statuses")), sent);
    QCOMPARE(world.statusTags(), tags);

    // A page built again from its context shows what the search applied.
    world.page.reset();
    QVERIFY(world.open(d));
    QCOMPARE(world.statusTags(), tags);

    // A reset clears the tags and applies no status.
    world.find<DesktopButton>(QStringLiteral("shelf-list-reset"))->click();
    QVERIFY(world.statusTags().isEmpty());
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("statuses")).isEmpty(); }));
    QVERIFY(world.queries.last().contains(QStringLiteral("statuses")));
    world.page.reset();
    QVERIFY(world.open(d));
    QVERIFY(world.statusTags().isEmpty());
}

void TestDesktopListPageSlots::multiSelectComesBackAsApplied()
{
    for (const bool keeps : {true, false}) {
        ShelfWorld world;
        DesktopListPageDefinition d = ShelfWorld::withStatuses(ShelfWorld::definition());
        d.kept.filters = keeps ? DesktopListPageDefinition::ContextKept::Filters::draftsAndApplied
                               : DesktopListPageDefinition::ContextKept::Filters::applied;
        QVERIFY(world.open(d));
        world.pickStatuses({2, 0});
        world.find<DesktopButton>(QStringLiteral("shelf-list-search"))->click();
        QVERIFY(waitUntil(
            [&] { return world.applied.value(QStringLiteral("statuses")) == QLatin1String("2,0"); }));
        // Picked after the search: a draft the context keeps only when the list keeps drafts.
        world.pickStatuses({1});
        world.page.reset();
        QVERIFY(world.open(d));
        QCOMPARE(world.statusTags(),
                 keeps ? QStringList({"已下架", "在架", "已借出"}) : QStringList({"已下架", "在架"}));
    }
}

APP_TEST_MAIN(TestDesktopListPageSlots)
#include "test_desktop_list_page_slots.moc"
