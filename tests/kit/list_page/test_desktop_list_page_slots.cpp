/*
 * Drives a real list page widget over an in-memory query and checks how the optional parts of its
 * definition change the widgets, the drafts and the applied filters. Apart from the dialog test,
 * which needs only a bare window, a test takes the shelf definition, adds the part it is about and
 * opens a page on a `ShelfWorld`. A search ends in the source's `loadQuery`, which merges the
 * filters into `applied` and records them in `queries`; the tests read both back, together with
 * the context's snapshot. List, notifier and context outlive the page, so destroying the page and
 * opening another stands for leaving it and coming back.
 */
#include "core/change_notifier.h"
#include "core/list/desktop_query_list.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/filters/desktop_select_filter.h"
#include "kit/filters/desktop_text_filter.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_choice_input.h"
#include "kit/forms/desktop_plain_button.h"
#include "kit/forms/desktop_select_menu.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list_page/desktop_list_page.h"
#include "kit/select/desktop_multi_option_select.h"
#include "kit/select/desktop_option_list.h"
#include "kit/select/desktop_option_select.h"
#include "kit/table/desktop_data_table.h"
#include "kit/time/desktop_time_scope_filter.h"
#include "kit/tree/desktop_tree.h"

#include "support/test_main.h"
#include "support/test_support.h"

#include <QtTest/QtTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace {

using ShelfFilters = DesktopListControllerBase::StoredFilters;

// A shelf list over a controller of its own query: a title, a room and a statuses filter, three rows
// ("1" being the one that may not be ticked), every load at once.
struct ShelfWorld
{
    // The source's callbacks capture `this`, so a world has to stay where it was built. The list
    // is made in the constructor's body, when the notifier and the maps the callbacks read already
    // exist.
    ShelfWorld()
    {
        DesktopQueryList::Source source;
        source.controller = &notifier;
        // The query knows all three keys although the plain definition draws a title filter alone.
        // The tests that add a side panel, a room filter or a statuses filter put a control on a
        // key that is already here.
        source.filterKeys = {QStringLiteral("title"), QStringLiteral("room"), QStringLiteral("statuses")};
        source.rowIds = [] {
            return QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        };
        // A key that was not searched yet yields an empty string, which the tests treat as "no
        // filter".
        source.filterValue = [this](const QString &key) { return applied.value(key); };
        // One page of ten holds all three rows, so the page toggle test covers the entire list.
        source.pageNum = [] { return 1; };
        source.pageSize = [] { return 10; };
        source.state = [] { return DesktopQueryList::State{3, false, std::nullopt, false}; };
        source.load = []() -> QCoro::Task<void> { co_return; };
        // The filters are merged, not swapped in: a key the query leaves out keeps its earlier
        // value in `applied`. Clearing a filter therefore takes a query that carries the key with
        // an empty text. The page number and size are ignored, since the rows are fixed.
        source.loadQuery = [this](ShelfFilters filters, int, int) -> QCoro::Task<void> {
            for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
                applied.insert(it.key(), it.value());
            }
            // Recorded before the notification, so whoever reacts to it finds `applied` and
            // `queries` already up to date.
            queries.append(filters);
            notifier.notify();
            co_return;
        };
        source.refusal = QStringLiteral("书架不可删除");
        // The ends of the time range are read from the same `applied` map as the other filters,
        // under the list's own range keys.
        source.rangeBegin = [this] { return appliedEnd(DesktopQueryList::rangeBeginKey); };
        source.rangeEnd = [this] { return appliedEnd(DesktopQueryList::rangeEndKey); };
        list = std::make_unique<DesktopQueryList>(std::move(source));
    }

    // Turns the map's "empty or absent" into no value, so an end that was cleared with an empty
    // text and one that was never set look alike to the list.
    std::optional<QString> appliedEnd(const QString &key) const
    {
        const QString value = applied.value(key);
        return value.isEmpty() ? std::nullopt : std::optional<QString>(value);
    }

    static DesktopListPageDefinition definition()
    {
        // The smallest page the tests build on: one text filter, one column and three rows. Each
        // call returns a fresh value, so a test may change its copy freely.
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
            // The ids repeat those of the source's `rowIds`; change both together. For id "2" the
            // text reads "第 2 架".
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
        // The options' values equal their indexes, so a test can read a pick list straight as the
        // text sent: picking indexes 2 and then 0 gives "2,0".
        d.filters.multiSelects = {{QStringLiteral("statuses"),
                                   QStringLiteral("状态"),
                                   QStringLiteral("shelf-statuses"),
                                   {{QStringLiteral("0"), QStringLiteral("在架")},
                                    {QStringLiteral("1"), QStringLiteral("已借出")},
                                    {QStringLiteral("2"), QStringLiteral("已下架")}}}};
        return d;
    }

    // The rooms a filter offers, as a page would have loaded them.
    static QList<DesktopListFilterSpec::Option> rooms()
    {
        // The third name starts with Latin letters so that the searches for "annex" and "  ANNEX "
        // can show that case does not matter. Its index is 2 while its key is "3", which keeps the
        // two from being mixed up unnoticed.
        return {{QStringLiteral("1"), QStringLiteral("一号阅览室")},
                {QStringLiteral("2"), QStringLiteral("二号阅览室")},
                {QStringLiteral("3"), QStringLiteral("Annex 三号")}};
    }

    // The definition with a room filter whose options load on their own (`roomsLoading`,
    // `roomsFailure`; `roomRetries` counts the retries): a searchable select with a clear button,
    // or a picker.
    DesktopListPageDefinition withRooms(DesktopListPageDefinition d, bool picker)
    {
        // The callbacks read the world's fields at the time of the call. A test changes a field
        // and then calls `rebuild()` to make the page look again.
        const auto loading = [this] { return roomsLoading; };
        const auto failure = [this] { return roomsFailure; };
        const auto retry = [this] { ++roomRetries; };
        if (picker) {
            DesktopListFilterSpec::Picker room;
            room.key = QStringLiteral("room");
            room.label = QStringLiteral("阅览室");
            room.objectName = QStringLiteral("shelf-room");
            room.options = [] { return rooms(); };
            room.placeholder = QStringLiteral("全部阅览室");
            room.pendingLabel = QStringLiteral("已选阅览室（待加载）");
            room.clearTooltip = QStringLiteral("清除阅览室");
            room.loading = loading;
            room.failure = failure;
            // The picker puts the failure into its tooltip, so "断网" reads "加载失败：断网". The select
            // below ignores the text it is given and shows a fixed one; the data of the load test
            // expects both forms.
            room.retryTooltip = [](const QString &text) { return QStringLiteral("加载失败：") + text; };
            room.retry = retry;
            // Only the picker is given this: while it answers false, a tap on an entry and the
            // clear button must leave the choice alone.
            room.changeable = [this] { return roomsChangeable; };
            room.pickerTitle = QStringLiteral("选择阅览室");
            room.pickerWidth = 700;
            room.pickerHeight = 500;
            room.searchHint = QStringLiteral("搜索阅览室");
            d.filters.pickers = {room};
        } else {
            // Unlike the picker, which asks for its options through a callback, the select gets
            // the rooms as a list when the definition is made.
            DesktopListFilterSpec::Select room = DesktopListFilterSpec::Select::of(
                QStringLiteral("room"), QStringLiteral("阅览室"), QStringLiteral("shelf-room"), rooms(), 220);
            room.searchable = true;
            room.clearable = true;
            room.loading = loading;
            room.failure = failure;
            room.retryTooltip = [](const QString &) { return QStringLiteral("重新加载阅览室"); };
            room.retry = retry;
            d.filters.selects = {room};
        }
        return d;
    }

    // Searches with the drafts and answers the room applied.
    QString searchedRoom()
    {
        // The count is taken before the click, so the wait below ends on this search and not on
        // one recorded earlier.
        const qsizetype asked = queries.size();
        find<DesktopButton>(QStringLiteral("shelf-list-search"))->click();
        if (!waitUntil([&] { return queries.size() > asked; })) {
            // A text no room has. An empty answer is a proper result, meaning that no room was
            // applied, and must not be confused with a search that did not come.
            return QStringLiteral("<no search>");
        }
        return queries.last().value(QStringLiteral("room"));
    }

    // Picks the statuses' options of these indexes in the menu, in order, and closes it.
    void pickStatuses(const QList<int> &picks) const
    {
        // The menu is opened by a real click and stays open across the picks, so one call can
        // choose several options. Picking an index that is already chosen takes it out again. The
        // filter must be on the page, as its pointer is not checked.
        auto *select = find<DesktopMultiOptionSelectView>(QStringLiteral("shelf-statuses-input"));
        QTest::mouseClick(select->input(), Qt::LeftButton);
        for (const int pick : picks) {
            select->listView()->pick(pick);
        }
        select->menu()->close();
    }

    // Brings `rebuild` into the public section, so a test can have the page ask its callbacks
    // again after changing the variables behind them.
    class Page final : public DesktopListPage
    {
    public:
        Page(DesktopListPageDefinition definition, DesktopQueryList *list,
             DesktopWorkspaceContextController *context)
            : DesktopListPage(std::move(definition), list, context, {})
        {}
        using DesktopListPage::rebuild;
    };

    // Takes the definition by value, so a test can open a second page from the same one. Reset
    // `page` before opening again: `make_unique` builds the new page before the assignment deletes
    // the old one, which would then not have left its drafts in the context for the new page to
    // read.
    bool open(DesktopListPageDefinition d)
    {
        page = std::make_unique<Page>(std::move(d), list.get(), &context);
        // A fixed size and a shown window matter here: several tests ask `isVisible()`, which is
        // false inside a hidden window, and others compare the places of widgets.
        page->resize(1200, 700);
        page->show();
        // False if the page is not restored in time, so callers wrap the call in QVERIFY. Reading
        // filters before that point could miss values still being brought back from the context.
        return waitUntil([this] { return page->isRestored(); });
    }

    // Searches all descendants of the current page by object name and gives null when there is
    // none. The pointers found die with the page, so they have to be fetched again after the page
    // is reset.
    template <typename T>
    T *find(const QString &name) const
    {
        return page->findChild<T *>(name);
    }

    // The labels of the tags the statuses filter shows.
    QStringList statusTags() const
    {
        // The chips are read in the order the view lists them, which the tests compare with the
        // order of picking.
        QStringList labels;
        for (const DesktopSelectChip *chip :
             find<DesktopMultiOptionSelectView>(QStringLiteral("shelf-statuses-input"))->chips()) {
            labels.append(chip->label());
        }
        return labels;
    }

    // Read by the callbacks of `withRooms`. Set them before opening the page, or change them and
    // rebuild.
    bool roomsLoading = false;
    std::optional<QString> roomsFailure;
    bool roomsChangeable = true;
    int roomRetries = 0;
    // Members are destroyed from the last to the first, so the page goes before the context and
    // the list it points to, and the list before the notifier its source points to. Keep this
    // order when adding members.
    OwnedNotifier notifier;
    // The value in force for each key, merged over the searches so far; `queries` holds each
    // search's filters as they were sent. The first tells what the list shows, the second whether
    // a key was sent at all.
    ShelfFilters applied;
    QList<ShelfFilters> queries;
    std::unique_ptr<DesktopQueryList> list;
    // Stands for the memory between two pages. Its snapshot holds applied filters under their own
    // key and drafts under "draft." and the key, such as "draft.room".
    DesktopWorkspaceContextController context;
    std::unique_ptr<Page> page;
};

// A dialog that stands until it is closed, counting how often it was shown.
DesktopListOneDialog::Show shelfDialog(QWidget *window, int *shown)
{
    // The captures live in the closure and not in the coroutine's frame, so they are used only
    // before the `co_await`; the closure may be gone when the coroutine goes on. The parameter
    // `opened` is copied into the frame.
    return [window, shown](std::function<void(DesktopModalRoute *)> opened) -> QCoro::Task<void> {
        ++*shown;
        // Filled by the builder below. The code relies on the builder having run by the time
        // `openDesktopModalRoute` returns, because `opened` is given the route right after it.
        DesktopModalRoute *route = nullptr;
        DesktopModalAwaitable closing = openDesktopModalRoute(window, [&route](DesktopModalRoute *made) {
            route = made;
            return new QLabel(QStringLiteral("书架对话框"));
        });
        opened(route);
        // Keeps the task unfinished as long as the dialog stands, which is what lets the test tell
        // a closed dialog from an open one by `isReady()`.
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
    // Qt Test calls a slot ending in `_data` first and then runs the slot of the same name once
    // for each row it added, so the two names have to stay paired.
    void multiSelectAppliesItsValuesOnSearch_data();
    void multiSelectAppliesItsValuesOnSearch();
    void multiSelectComesBackAsApplied();
    void optionsLoadShowsBesideTheFilter_data();
    void optionsLoadShowsBesideTheFilter();
    void searchableSelectNarrowsAndClears();
    void pickerChoosesFromTheLoadedOptions_data();
    void pickerChoosesFromTheLoadedOptions();
    void pickerShowsAPendingChoiceAndClearsIt();
};

void TestDesktopListPageSlots::sideChoiceIsADraftOfTheSearch()
{
    ShelfWorld world;
    int rebuilds = 0;
    DesktopListPageDefinition d = ShelfWorld::definition();
    // The panel is given the key its choice is filed under, a builder for its widget and a
    // callback. The key is one of the source's filter keys, which is how the choice travels with
    // the other filters.
    d.sidePanel =
        DesktopListPageDefinition::SidePanel{QStringLiteral("room"),
                                             [](DesktopListPage &) -> QWidget * {
                                                 // Made without a parent. The page takes the label
                                                 // into its own widget tree, which is why it can be
                                                 // found by name below and goes away with the page.
                                                 auto *rooms = new QLabel(QStringLiteral("阅览室"));
                                                 rooms->setObjectName(QStringLiteral("shelf-rooms"));
                                                 return rooms;
                                             },
                                             [&rebuilds] { ++rebuilds; }};
    QVERIFY(world.open(d));
    auto *rooms = world.find<QLabel>(QStringLiteral("shelf-rooms"));
    QVERIFY(rooms && rooms->isVisible());
    // The callback has to run while the page opens, not only on later rebuilds, or a panel would
    // first appear without its state.
    QVERIFY(rebuilds > 0);
    // The choice is no widget of the filter bar: the panel stands left of the filters.
    QVERIFY(
        rooms->mapTo(world.page.get(), QPoint()).x() <
        world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->mapTo(world.page.get(), QPoint()).x());

    // The title is typed but not searched. Choosing a side starts the search by itself, and that
    // search has to carry the waiting title along, so both keys are checked.
    world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->setText(QStringLiteral("史记"));
    world.page->chooseSide(QStringLiteral("A"));
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")) == QLatin1String("A"); }));
    QCOMPARE(world.applied.value(QStringLiteral("title")), QStringLiteral("史记"));
    QCOMPARE(world.page->sideChoice(), QStringLiteral("A"));
    // This is the page's own reset, which clears the filters. The `page.reset()` further down,
    // with a dot, is the smart pointer's and destroys the page.
    world.page->reset();
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("room")).isEmpty(); }));
    QVERIFY(world.page->sideChoice().isEmpty());

    // A page built again comes back with the choice.
    world.page->chooseSide(QStringLiteral("B"));
    // The choice must have been applied before the page is destroyed, or the reopened page would
    // be tested against an unfinished search.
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
    // The values are matched by position, so their order has to follow the fields of `Spec`. The
    // object names among them are the ones the test looks for: the tree "shelf-room-tree" and the
    // button "shelf-all-rooms".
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
    // The ready-made form of a side panel: instead of building a widget, the test describes the
    // tree's state, and the page draws it. `enabled` is captured by reference so that a later
    // change shows on the next rebuild.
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
    // One click on a box is enough to search; the Search button is not touched. The button for all
    // rooms below works the same way, applying an empty room and taking the mark off "B".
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
    // The last callback answers whether to withhold the page, so it is the opposite of `readable`.
    d.noAccess = DesktopListPageDefinition::NoAccess{QStringLiteral("shelf-no-access"),
                                                     QStringLiteral("没有书架的权限"),
                                                     [&readable] { return !readable; }};
    QVERIFY(world.open(d));
    auto *view = world.find<DesktopStateView>(QStringLiteral("shelf-no-access"));
    QVERIFY(view && view->isVisible());
    QCOMPARE(view->message(), QStringLiteral("没有书架的权限"));
    // The table and the filters are hidden, not left out: both are found and asked here. That lets
    // the rebuild below show the same table again and hide the same message once reading is
    // allowed.
    QVERIFY(!world.page->table()->isVisible());
    QVERIFY(!world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->isVisible());
    readable = true;
    world.page->rebuild();
    QVERIFY(!view->isVisible());
    QVERIFY(world.page->table()->isVisible());
}

void TestDesktopListPageSlots::draftsAreKeptOnlyWhenAsked()
{
    // With `keeps` true the unsearched title must be in the context after the page is gone and in
    // the field of the next page; with false, in neither. A new world for each round keeps one
    // from leaking into the other.
    for (const bool keeps : {true, false}) {
        ShelfWorld world;
        DesktopListPageDefinition d = ShelfWorld::definition();
        d.kept.filters = keeps ? DesktopListPageDefinition::ContextKept::Filters::draftsAndApplied
                               : DesktopListPageDefinition::ContextKept::Filters::applied;
        QVERIFY(world.open(d));
        // No search follows, so the applied title stays empty and a text in the reopened page can
        // only come from a kept draft.
        world.find<DesktopTextFilter>(QStringLiteral("shelf-title"))->setText(QStringLiteral("未搜索"));
        world.page.reset();
        // Taken after the page is destroyed, so whatever the page writes while closing is
        // included.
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
    // Limits the filter to these two kinds; the test expects the segments in this order and no
    // others.
    d.filters.timeScope->modes = {DesktopTimeScope::modeAll, DesktopTimeScope::modeCustom};
    // Other filters are placed by their key, here "title", while the time scope is placed by the
    // word "timeScope". The comparison of the two x positions at the end checks that the title
    // comes first.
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
    // The label given here is the fixed one; `labelNow` answers the label to show at the moment,
    // and `plainTone` is what makes the action a `DesktopPlainButton`, the type looked up below.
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
    // The pointer found before the rebuild is used again, so the rebuild has to update the button
    // in place and not make another.
    QVERIFY(button->isEnabled());
    QCOMPARE(button->text(), QStringLiteral("正在整理"));
    button->click();
    // The action is a coroutine started by the page, so its run is waited for and not read
    // straight after the click.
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
    // Row "1" may not be ticked, so ticking the page gives "2" and "3" and counts as complete with
    // these two.
    d.selectable = [](const QString &id) { return id != QLatin1String("1"); };
    QVERIFY(world.open(d));
    auto *toggle = world.find<DesktopButton>(QStringLiteral("shelf-list-toggle-page"));
    QVERIFY(toggle && toggle->isVisible());
    QCOMPARE(toggle->text(), QStringLiteral("选择／取消本页"));
    toggle->click();
    QCOMPARE(world.page->selectedIds(), (QSet<QString>{QStringLiteral("2"), QStringLiteral("3")}));
    // Leaves only "2" ticked. The page is then partly ticked, which is the case that decides
    // between ticking the rest and unticking all.
    world.page->toggleRow(QStringLiteral("3"));
    QCOMPARE(world.page->selectedIds(), QSet<QString>{QStringLiteral("2")});
    // Not every row that may be ticked is: the toggle ticks them all, then unticks them.
    world.page->togglePage();
    QCOMPARE(world.page->selectedIds().size(), 2);
    world.page->togglePage();
    QVERIFY(world.page->selectedIds().isEmpty());
    // Ticking the refused row on its own has no effect either: the rule holds for single rows as
    // well as for the page toggle.
    world.page->toggleRow(QStringLiteral("1"));
    QVERIFY(world.page->selectedIds().isEmpty());
    // When rows are not ticked at all the toggle has nothing to act on, so it has to disappear on
    // the next rebuild.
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
    // The task is kept to see later when it ends. The coroutine runs up to its `co_await` within
    // this call, so the dialog is already counted on the next line without a wait.
    QCoro::Task<void> showing = one.show(1, shelfDialog(&window, &first));
    QCOMPARE(first, 1);
    QVERIFY(one.isOpen());
    QCOMPARE(one.right(), std::optional<int>(1));
    // A guarded pointer, because the route may be deleted once it is closed. The wait further down
    // accepts both outcomes, a route that is gone and one that is still there but closed.
    QPointer<DesktopModalRoute> route = one.route();
    QVERIFY(route && route->isOpen());
    // Another is refused while one is open.
    QCoro::Task<void> refused = one.show(2, shelfDialog(&window, &second));
    // A refused show ends by itself without calling its callback, so the task becomes ready while
    // `second` stays 0.
    QVERIFY(waitUntil([&] { return refused.isReady(); }));
    QCOMPARE(second, 0);

    // A dismissed dialog leaves the slot free at once and closes after the frame.
    one.dismiss();
    QVERIFY(!one.isOpen());
    QVERIFY(!one.route());
    QVERIFY(waitUntil([&] { return !route || !route->isOpen(); }));
    // The first task ends only when its dialog has really closed, later than the slot became free.
    // After that the same second dialog can be shown.
    QVERIFY(waitUntil([&] { return showing.isReady(); }));
    QCoro::Task<void> next = one.show(2, shelfDialog(&window, &second));
    QCOMPARE(second, 1);
    QCOMPARE(one.right(), std::optional<int>(2));
    // Closed through the route and not through `dismiss()`: the slot has to become free this way
    // too, once the task has ended.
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
    // The first pick chooses 0, the second adds 1, the third takes 0 out again. What is left is 1,
    // sent as "1" with a single tag.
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
    // Gives a search started by mistake the time to arrive; compared right after the picks, the
    // count would be unchanged even then.
    QTest::qWait(50);
    QCOMPARE(world.queries.size(), asked);
    QVERIFY(world.applied.value(QStringLiteral("statuses")).isEmpty());

    world.find<DesktopButton>(QStringLiteral("shelf-list-search"))->click();
    QVERIFY(waitUntil([&] { return world.queries.size() > asked; }));
    QCOMPARE(world.queries.last().value(QStringLiteral("statuses")), sent);
    // The context holds the applied statuses as the same joined text under the plain key, which
    // the reopened page has to split into tags in the same order.
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("statuses")), sent);
    QCOMPARE(world.statusTags(), tags);

    // A page built again from its context shows what the search applied.
    world.page.reset();
    QVERIFY(world.open(d));
    QCOMPARE(world.statusTags(), tags);

    // A reset clears the tags and applies no status.
    world.find<DesktopButton>(QStringLiteral("shelf-list-reset"))->click();
    QVERIFY(world.statusTags().isEmpty());
    // The tags vanish at the click, but the list learns of it through a search, so that part is
    // waited for.
    QVERIFY(waitUntil([&] { return world.applied.value(QStringLiteral("statuses")).isEmpty(); }));
    // The key has to be sent with an empty text. Since `loadQuery` merges, a query without it
    // would leave the old statuses in force.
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
        // Searched as "2,0". The later pick of 1 is not searched, so the draft is 2, 0, 1 while
        // the applied value stays "2,0"; the reopened page shows three tags or two, depending on
        // which of them the context kept.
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

void TestDesktopListPageSlots::optionsLoadShowsBesideTheFilter_data()
{
    QTest::addColumn<bool>("picker");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<QString>("failure");
    // What stands beside the box: "spinner", "retry" or nothing.
    QTest::addColumn<QString>("beside");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("enabled");
    // Each kind of filter goes through the same four states. Only a running load makes the box
    // inactive: after a failure it stays usable, with the retry button beside it.
    for (const bool picker : {false, true}) {
        const char *kind = picker ? "picker" : "select";
        const QString failedTip =
            picker ? QStringLiteral("加载失败：断网") : QStringLiteral("重新加载阅览室");
        QTest::addRow("%s loaded", kind) << picker << false << QString() << QString() << QString() << true;
        QTest::addRow("%s loading", kind)
            << picker << true << QString() << QStringLiteral("spinner") << QString() << false;
        QTest::addRow("%s failed", kind)
            << picker << false << QStringLiteral("断网") << QStringLiteral("retry") << failedTip << true;
        // A new load after a failure shows the spinner alone.
        QTest::addRow("%s reloading", kind)
            << picker << true << QStringLiteral("断网") << QStringLiteral("spinner") << QString() << false;
    }
}

void TestDesktopListPageSlots::optionsLoadShowsBesideTheFilter()
{
    QFETCH(bool, picker);
    QFETCH(bool, loading);
    QFETCH(QString, failure);
    QFETCH(QString, beside);
    QFETCH(QString, tooltip);
    QFETCH(bool, enabled);
    ShelfWorld world;
    // Set before the page opens, so the page is built in this state and does not reach it through
    // a rebuild.
    world.roomsLoading = loading;
    // An empty text in the data stands for "no failure", which the page expects as a missing
    // value.
    world.roomsFailure = failure.isEmpty() ? std::nullopt : std::optional<QString>(failure);
    QVERIFY(world.open(world.withRooms(ShelfWorld::definition(), picker)));
    auto *spinner = world.find<QWidget>(QStringLiteral("shelf-room-loading"));
    auto *retry = world.find<DesktopIconButton>(QStringLiteral("shelf-room-retry"));
    auto *input = world.find<DesktopChoiceInput>(QStringLiteral("shelf-room-input"));
    // Both tools exist in each state and are only shown or hidden, so a missing one is an error
    // here and not a sign that nothing is loading.
    QVERIFY(spinner && retry && input);
    QCOMPARE(spinner->isVisible(), beside == QStringLiteral("spinner"));
    QCOMPARE(spinner->size(), QSize(18, 18));
    QCOMPARE(retry->isVisible(), beside == QStringLiteral("retry"));
    QCOMPARE(input->isActive(), enabled);
    // The tools stand right of the box, inside the filter's own width.
    auto *field = world.find<QWidget>(QStringLiteral("shelf-room"));
    QVERIFY(field);
    if (!beside.isEmpty()) {
        QWidget *shown = beside == QStringLiteral("spinner") ? spinner : retry;
        // The box is measured in the coordinates of the whole filter. It has to start at or after
        // the input's right end and still lie inside the filter, so a tool may not cover the input
        // or hang over the edge.
        const QRect box(shown->mapTo(field, QPoint()), shown->size());
        QVERIFY(box.left() >= input->mapTo(field, QPoint()).x() + input->width());
        QVERIFY(field->rect().contains(box));
    }
    if (beside == QStringLiteral("retry")) {
        QCOMPARE(retry->toolTipText(), tooltip);
        // The retry only calls the callback; loading and failure are the world's to change, as the
        // lines below do.
        retry->click();
        QCOMPARE(world.roomRetries, 1);
    }
    // The load ending takes the tools away.
    world.roomsLoading = false;
    world.roomsFailure.reset();
    // The same widgets are asked again after the rebuild, so the load's end has to update them in
    // place.
    world.page->rebuild();
    QVERIFY(!spinner->isVisible());
    QVERIFY(!retry->isVisible());
    QVERIFY(input->isActive());
}

void TestDesktopListPageSlots::searchableSelectNarrowsAndClears()
{
    ShelfWorld world;
    QVERIFY(world.open(world.withRooms(ShelfWorld::definition(), false)));
    auto *select = world.find<DesktopSelectFilter>(QStringLiteral("shelf-room"));
    QVERIFY(select && select->searchSelect());
    // The select has this view only when it is searchable, which the check above makes sure of
    // before it is used.
    DesktopOptionSelectView *view = select->searchSelect();
    // No "全部": the clear button takes the choice back.
    QCOMPARE(select->input()->displayText(), QStringLiteral("阅览室"));
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QVERIFY(select->menu()->isOpen());
    QCOMPARE(view->shownIndexes().size(), 3);
    QVERIFY(view->filterBox());
    // Typed in small letters against "Annex 三号", which leaves only option index 2.
    QTest::keyClicks(view->filterBox()->lineEdit(), QStringLiteral("annex"));
    QCOMPARE(view->shownIndexes(), QList<int>{2});
    // Counts among the rows shown, not among all options. With index 2 alone left by the search,
    // row 0 is the third room, whose key "3" the search then sends.
    view->listView()->pick(0);
    QVERIFY(!select->menu()->isOpen());
    QCOMPARE(select->input()->displayText(), QStringLiteral("Annex 三号"));
    QCOMPARE(world.searchedRoom(), QStringLiteral("3"));

    // Opened again, the search box starts empty over every option.
    QTest::mouseClick(select->input(), Qt::LeftButton);
    QCOMPARE(view->shownIndexes().size(), 3);
    QCOMPARE(view->filterBox()->text(), QString());
    select->menu()->close();
    // The menu's search box took the keyboard, so the test waits until the focus is back on the
    // select before it looks for the clear button and presses Delete.
    QVERIFY(waitUntil([&] { return select->input()->hasFocus(); }));
    QVERIFY(select->input()->clearButtonShown());
    QTest::keyClick(select->input(), Qt::Key_Delete);
    QCOMPARE(select->input()->displayText(), QStringLiteral("阅览室"));
    QVERIFY(!select->input()->clearButtonShown());
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.room"), QStringLiteral("<none>")),
             QString());
    QCOMPARE(world.searchedRoom(), QString());
}

void TestDesktopListPageSlots::pickerChoosesFromTheLoadedOptions_data()
{
    // Each row starts with room one already chosen by the test. Rows that end without a new choice
    // therefore expect the draft "1" and its name, not an empty filter.
    QTest::addColumn<QString>("keyword");
    // The picker's entries the keyword leaves, by key.
    QTest::addColumn<QStringList>("listed");
    // "row-<key>", "all", "beside" (a click on the barrier) or "close".
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<QString>("draft");
    QTest::addColumn<QString>("shown");
    const QStringList all{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    QTest::newRow("an entry") << QString() << all << QStringLiteral("row-3") << true << QStringLiteral("3")
                              << QStringLiteral("Annex 三号");
    // Spaces around the keyword are dropped and case is ignored, so "  ANNEX " still finds "Annex
    // 三号".
    QTest::newRow("searched, any case")
        << QStringLiteral("  ANNEX ") << QStringList{QStringLiteral("3")} << QStringLiteral("row-3") << true
        << QStringLiteral("3") << QStringLiteral("Annex 三号");
    QTest::newRow("searched, none") << QStringLiteral("四号") << QStringList() << QStringLiteral("close")
                                    << true << QStringLiteral("1") << QStringLiteral("一号阅览室");
    // The keyword leaves only room two, but the button for all rooms does not depend on the
    // listing: it empties the draft and brings back the placeholder.
    QTest::newRow("all") << QStringLiteral("二") << QStringList{QStringLiteral("2")} << QStringLiteral("all")
                         << true << QString() << QStringLiteral("全部阅览室");
    QTest::newRow("beside") << QString() << all << QStringLiteral("beside") << true << QStringLiteral("1")
                            << QStringLiteral("一号阅览室");
    // Tapping an entry while changes are held still closes the picker, but room one stays chosen.
    QTest::newRow("refused while held") << QString() << all << QStringLiteral("row-2") << false
                                        << QStringLiteral("1") << QStringLiteral("一号阅览室");
}

void TestDesktopListPageSlots::pickerChoosesFromTheLoadedOptions()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, listed);
    QFETCH(QString, press);
    QFETCH(bool, changeable);
    QFETCH(QString, draft);
    QFETCH(QString, shown);
    ShelfWorld world;
    QVERIFY(world.open(world.withRooms(ShelfWorld::definition(), true)));
    auto *input = world.find<DesktopChoiceInput>(QStringLiteral("shelf-room-input"));
    QVERIFY(input);
    QCOMPARE(input->displayText(), QStringLiteral("全部阅览室"));
    // Opens the picker by a click and waits for it to appear. It gives null when none comes, and
    // the callers check that, because QVERIFY returns without a value and does not fit a lambda
    // that has to return a pointer.
    const auto openPicker = [&]() -> DesktopPickerDialog * {
        QTest::mouseClick(input, Qt::LeftButton);
        DesktopPickerDialog *picker = nullptr;
        waitUntil([&] {
            return (picker = world.find<DesktopPickerDialog>(QStringLiteral("shelf-room-picker"))) != nullptr;
        });
        return picker;
    };
    // First room one, through the picker.
    DesktopPickerDialog *picker = openPicker();
    QVERIFY(picker);
    picker->tap(QStringLiteral("1"));
    QVERIFY(waitUntil([&] { return input->displayText() == QStringLiteral("一号阅览室"); }));
    // Removes the first picker for good. It has the same object name as the next one, so a
    // leftover could be found in its place.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    const qsizetype asked = world.queries.size();
    // Changed only now, because the first choice of room one would otherwise be refused as well.
    world.roomsChangeable = changeable;
    picker = openPicker();
    QVERIFY(picker);
    auto *search = world.find<DesktopTextInput>(QStringLiteral("shelf-room-picker-search"));
    QVERIFY(search);
    QCOMPARE(search->lineEdit()->placeholderText(), QStringLiteral("搜索阅览室"));
    QCOMPARE(search->text(), QString());
    picker->setKeyword(keyword);
    QStringList keys;
    for (const DesktopPickerEntry &entry : picker->shownEntries()) {
        keys.append(entry.key);
    }
    QCOMPARE(keys, listed);
    if (press.startsWith(QStringLiteral("row-"))) {
        // Cuts off "row-", so "row-3" taps the entry with the key "3".
        picker->tap(press.mid(4));
    } else if (press == QStringLiteral("all")) {
        world.find<DesktopButton>(QStringLiteral("shelf-room-picker-all"))->click();
    } else if (press == QStringLiteral("beside")) {
        // The click goes to the widget behind the picker, near its top left corner, where the
        // dialog does not lie.
        QTest::mouseClick(picker->parentWidget(), Qt::LeftButton, {}, QPoint(8, 8));
    } else {
        world.find<DesktopButton>(QStringLiteral("shelf-room-picker-cancel"))->click();
    }
    QVERIFY(waitUntil([&] {
        // The closed picker waits for its deferred deletion, so this is carried out on each round;
        // otherwise the search by name could go on finding it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !world.find<DesktopPickerDialog>(QStringLiteral("shelf-room-picker"));
    }));
    // Leaves time for a choice that arrives after the dialog is gone, or for a search it might
    // start, before the state is compared.
    QTest::qWait(20);
    QCOMPARE(input->displayText(), shown);
    // Choosing changes only the draft; the search applies it.
    QCOMPARE(world.queries.size(), asked);
    QCOMPARE(world.context.snapshot().filters().value(QStringLiteral("draft.room")), draft);
    // The search has to send exactly the draft, including the empty one that stands for all rooms.
    QCOMPARE(world.searchedRoom(), draft);
}

void TestDesktopListPageSlots::pickerShowsAPendingChoiceAndClearsIt()
{
    ShelfWorld world;
    // Put in before the page opens, so the page meets it as an already applied filter. None of the
    // rooms has the key "9", so no name can be found for it.
    world.applied.insert(QStringLiteral("room"), QStringLiteral("9"));
    QVERIFY(world.open(world.withRooms(ShelfWorld::definition(), true)));
    auto *input = world.find<DesktopChoiceInput>(QStringLiteral("shelf-room-input"));
    auto *clear = world.find<DesktopIconButton>(QStringLiteral("shelf-room-clear"));
    QVERIFY(input && clear);
    // A room none of the options names yet.
    QCOMPARE(input->displayText(), QStringLiteral("已选阅览室（待加载）"));
    QVERIFY(clear->isVisible());
    QCOMPARE(clear->toolTipText(), QStringLiteral("清除阅览室"));
    // The clear button stays usable while the options load, but not while the page holds changes.
    world.roomsLoading = true;
    world.page->rebuild();
    QVERIFY(clear->isEnabled());
    QVERIFY(!input->isActive());
    world.roomsChangeable = false;
    world.page->rebuild();
    QVERIFY(!clear->isEnabled());
    // A click on the disabled button must change nothing; the text compared next is still that of
    // the pending room.
    clear->click();
    QCOMPARE(input->displayText(), QStringLiteral("已选阅览室（待加载）"));
    // Both conditions are lifted and the page is rebuilt before the second click, so this time the
    // button is enabled and the choice goes.
    world.roomsChangeable = true;
    world.roomsLoading = false;
    world.page->rebuild();
    clear->click();
    QCOMPARE(input->displayText(), QStringLiteral("全部阅览室"));
    // The text changes at the click itself, while the disappearance of the clear button is checked
    // after a rebuild.
    world.page->rebuild();
    QVERIFY(!clear->isVisible());
    QCOMPARE(world.searchedRoom(), QString());
}

// The test class with its Q_OBJECT is declared in this source file and not in a header, so the
// generated moc code has to be included below for it to link.
APP_TEST_MAIN(TestDesktopListPageSlots)
#include "test_desktop_list_page_slots.moc"
