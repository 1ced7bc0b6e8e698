#pragma once

#include "core/export/desktop_list_export_runner.h"
#include "kit/list/desktop_list_date_range_filter.h"
#include "kit/list/desktop_list_tree_expansion.h"
#include "kit/list/desktop_list_tree_panel.h"
#include "kit/select/desktop_paged_option_select.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_column.h"
#include "kit/table/desktop_table_column_state.h"
#include "kit/table/desktop_table_row_data.h"
#include "kit/table/desktop_table_tree_rows.h"

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <functional>
#include <optional>
#include <utility>

class DesktopListPage;
class QWidget;

// One data column of a list: the page adds the sort arrows of a sortable column and the row actions.
struct DesktopListColumnSpec
{
    QString key;
    QString title;
    qreal width = 80;
    // The column's share of the table's width beyond the least one, `width` then being its least
    // width; 0: the column keeps `width`. A list with no share set shares the spare width by the
    // columns' widths.
    int flex = 0;
    int maxLines = 1;
    bool sortable = true;
    bool emphasized = false;
    // Cells other than plain text (tags, for example).
    DesktopTableColumn::CellBuilder cellBuilder = {};
    // The controller's name of the sort, the key without it.
    QString sortName = {};
    // False: the column starts hidden until the user shows it in the column settings.
    bool shownByDefault = true;
    Qt::Alignment textAlign = Qt::AlignCenter;
    // True: the cell is a one-line link of its text (elided when too long) that opens the row's
    // detail, for a list without the eye of an actions column.
    bool detailLink = false;
    // Figures (amounts, quantities) and moments widen the column to the widest one users meet.
    DesktopTableColumnContent content = DesktopTableColumnContent::Text;
};

// The filters of a list page, built by the page. It keeps a draft of every filter in the page context
// ("draft.<key>") beside the applied value ("<key>"), and applies the drafts on search. Inputs are keyed
// by their object name followed by "-input".
struct DesktopListFilterSpec
{
    using Option = QPair<QString, QString>;

    // The choices without the empty one ("全部"), which a select puts first itself.
    static QList<Option> withoutAll(QList<Option> choices);
    // The options, a chosen value none of them is first under its kept label, so a choice no longer
    // offered still shows what was chosen.
    static QList<Option> keepingChosen(QList<Option> options, const QString &value, const QString &label);

    // The date range of the list, mapped to the query's range ends ("beginTime", "endTime").
    struct TimeScope
    {
        QString label;
        QString customLabel = QStringLiteral("自定义范围");
        QString objectName;
        // The page context's focused-element key of its segments.
        QString focusKey;
        // False: the chosen kind of period is not kept in the page context, and a page built again
        // shows its range as a custom one (a whole year too).
        bool keepsMode = true;
        int labelWidth = 68;
        // True: a first visit and a reset show the current year and apply its range (for a list
        // whose controller starts without one).
        bool startsAtCurrentYear = false;
        // The kinds of period offered ("all" and "custom" alone, say); every kind without.
        QStringList modes = {};
    };
    // A box showing the chosen days (or `emptyText`) that opens the range calendar, with a clear
    // button while a range is set; mapped to the query's range ends like the time scope.
    // The range box is the list's date-range filter as it stands.
    using DateRange = DesktopListDateRangeFilter::Spec;
    struct Text
    {
        // The query field's name, under which the page context keeps the value.
        QString key;
        QString label;
        QString objectName;
        QString focusKey;
        int inputWidth = 240;
        int labelWidth = 68;
        // The input's placeholder; "请输入" and the label without it.
        QString hint = {};
        // The search applies the text trimmed; the input and its kept draft stay as typed.
        bool appliesTrimmed = false;

        // The filter of `key` named after its focus key ("<focusKey>-filter").
        static Text of(QString key, QString label, QString focusKey, int inputWidth = 240, QString hint = {});
    };
    struct Select
    {
        QString key;
        QString label;
        QString objectName;
        QList<Option> options;
        // Options that come from a dictionary; asked on every rebuild.
        std::function<QList<Option>()> dynamicOptions = {};
        // Options that also follow the page's other drafts; asked on every rebuild, in place of
        // `dynamicOptions`.
        std::function<QList<Option>(const DesktopListPage &page)> draftOptions = {};
        // False while its options cannot be offered (loading or failed).
        std::function<bool()> available = {};
        // False while the filter is left out altogether (no options to offer).
        std::function<bool()> shown = {};
        // Runs after the user chose a value and its draft was kept (to drop another draft that no
        // longer fits, for example).
        std::function<void(DesktopListPage &page, const QString &value)> changed = {};
        int inputWidth = 160;
        int labelWidth = 68;
        // The page context's focused-element key of its trigger; empty: its focus is not kept.
        QString focusKey = {};
        QString placeholder = {};
        // Non-empty: the chosen option's label is kept as a draft too ("draft.<keptLabelKey>"), so
        // `draftOptions` can still name a chosen value no longer offered (`selectDraftLabel`).
        QString keptLabelKey = {};
        // True: the select always shows the controller's value of its key, and `changed` hands a
        // choice to the controller at once (a controller that keeps the choice itself until the next
        // search applies it), rather than keeping it as a draft of the page.
        bool appliesAtOnce = false;
        // Non-empty: the select offers no "全部"; it starts with this value, and a reset or a stored
        // state without a choice comes back to it (a sort field with its default).
        QString defaultValue = {};
        // True: the menu has a search box that narrows the options by label as the user types.
        bool searchable = false;
        // True: no "全部" is offered; while a draft is chosen the trigger's clear button empties it.
        bool clearable = false;
        // Options loaded on their own: while `loading` holds, an 18 × 18 spinner stands beside the
        // select and the select is disabled; otherwise, while `failure` names a failed load, a refresh
        // button stands there (its tool tip `retryTooltip` of the failure, the failure itself without
        // it) that runs `retry`.
        std::function<bool()> loading = {};
        std::function<std::optional<QString>()> failure = {};
        std::function<QString(const QString &failure)> retryTooltip = {};
        std::function<void()> retry = {};

        // A select of fixed choices ("全部" comes first of itself).
        static Select of(QString key, QString label, QString objectName, QList<Option> options,
                         int inputWidth = 160);
    };
    // A choice among options read a page at a time (projects, for example), searched by keyword;
    // choosing or clearing only changes its draft.
    struct PagedSelect
    {
        QString key;
        QString label;
        QString objectName;
        // Makes the select with its loader, labels and texts; the page owns it.
        std::function<DesktopPagedOptionSelect *()> make;
        int inputWidth = 220;
        int labelWidth = 68;
        QString focusKey = {};
    };
    // A box showing the chosen option's name that opens a picker dialog over the options loaded so
    // far (searched locally by name; a text button for all of them first; a click beside it closes it
    // without a choice). A choice, when `changeable` allows it as the picker closes, or its clear button
    // only changes the draft. Beside the box: a spinner while the options load, else a refresh button
    // after a failed load, and the clear button while a draft is chosen.
    struct Picker
    {
        QString key;
        QString label;
        QString objectName;
        // The options in the order the picker lists them, labels as shown.
        std::function<QList<Option>()> options;
        int inputWidth = 220;
        int labelWidth = 68;
        QString focusKey = {};
        // Shown with no draft; the all button's label in the picker too.
        QString placeholder = QStringLiteral("全部");
        // Shown for a draft none of the options names (not loaded yet, say).
        QString pendingLabel = QStringLiteral("已选项目（待加载）");
        QString clearTooltip = QStringLiteral("清除");
        std::function<bool()> loading = {};
        std::function<std::optional<QString>()> failure = {};
        std::function<QString(const QString &failure)> retryTooltip = {};
        std::function<void()> retry = {};
        // Whether a choice or a clear may change the draft now (the clear button is disabled while not);
        // always without it.
        std::function<bool()> changeable = {};
        // The picker: "<objectName>-picker", its search "<objectName>-picker-search".
        QString pickerTitle;
        int pickerWidth = 1000;
        int pickerHeight = 720;
        QString searchHint = QStringLiteral("搜索");
        QString closeLabel = QStringLiteral("关闭");
    };
    // Several values of one field (statuses, types) picked as tags; the search applies them, and the
    // page context keeps them, as one text of the values joined by "," under `key` (the feature's
    // query splits it). Choosing only changes its draft.
    struct MultiSelect
    {
        QString key;
        QString label;
        QString objectName;
        QList<Option> options;
        int width = 260;
        int labelWidth = 68;
        QString focusKey = {};
    };
    // Two free-text bounds (amounts, for example) kept as drafts under their own keys; Enter in
    // either searches.
    struct NumberRange
    {
        QString label;
        QString objectName;
        QString minimumKey;
        QString maximumKey;
        QString minimumFocusKey;
        QString maximumFocusKey;
        // Asked with the two bounds as typed before every search (a chosen range's too): a refusal is
        // shown and nothing is applied, nor written to the page context; typing in either bound clears
        // it.
        std::function<std::optional<QString>(const QString &minimum, const QString &maximum)> check = {};
        // Where a refusal shows: on a line under the filters, or as an error toast.
        enum class Refusal
        {
            underFilters,
            toast,
        };
        Refusal refusal = Refusal::underFilters;
    };
    // A status line under the filter bar (a dictionary loading or failed), shown while `shown` says so:
    // plain text, or a link running `action` when one is given.
    struct Note
    {
        QString text;
        QString objectName;
        std::function<bool()> shown;
        std::function<void()> action = {};
        // An error notice whose text is asked on every rebuild, `action` its retry.
        std::function<QString()> errorText = {};
        // The error notice's retry label; "重试" without it.
        QString retryLabel = {};
    };

    // What stands before a filter's key in the page context for its draft ("draft." as list pages keep
    // them, "draft:" for the administration pages).
    QString draftPrefix = QStringLiteral("draft.");
    // The panel's title; none without it.
    QString title;
    QString searchLabel = QStringLiteral("搜索");
    QString resetLabel = QStringLiteral("重置");
    std::optional<TimeScope> timeScope;
    // In place of a time scope.
    std::optional<DateRange> dateRange;
    // How a chosen range (the time scope or the range box) joins the query.
    enum class RangeApplies
    {
        // At once and alone: the other filters' drafts stay drafts.
        alone,
        // As a draft like the others, which a search applies; choosing a range searches with every
        // draft at once.
        withDrafts,
        // As a draft like the others: choosing or clearing a range only changes its draft, and the list
        // follows on the next search.
        onSearch,
    };
    RangeApplies rangeApplies = RangeApplies::alone;
    // What a reset goes back to. A time scope that starts at the current year goes back to the current
    // year whatever the policy; the page size is the initial one unless the policy keeps it.
    enum class ResetTo
    {
        // The controller's initial query.
        initialQuery,
        // The initial query over the current year of such a time scope, at the applied page size.
        initialQueryKeepingPageSize,
        // The range the applied query had when the page was built.
        openingRange,
    };
    ResetTo resetTo = ResetTo::initialQuery;
    // The opening range's reset keeps the applied page size too.
    bool resetKeepsPageSize = false;
    QList<Text> texts;
    QList<Select> selects;
    QList<PagedSelect> pagedSelects;
    QList<Picker> pickers;
    QList<MultiSelect> multiSelects;
    std::optional<NumberRange> numberRange;
    QList<Note> notes;
    // The text, select, paged select, picker and multi-select filters (and the number range, by its minimum
    // key) by key in the order they stand; without it the texts, then the selects, then the number range. The
    // time scope stands first unless the order names it ("timeScope"), and the range box last whatever the
    // order.
    QStringList order = {};
};

// What a list feature tells the shared list page: names, filters, columns and cells, the detail
// dialog, the delete question and the export. Object names are `name` followed by the part
// ("-table", "-toolbar", "-create", …).
struct DesktopListPageDefinition
{
    QString name;
    // The list's name: the loading mask names it.
    QString listTitle;
    // The tool tip of the refresh button.
    QString refreshLabel;
    // 0: the table has no column of row numbers.
    int rowNumberWidth = 70;
    // The table's row height and least width (the whole table's, pinned actions included); the
    // table's own without them.
    std::optional<int> rowHeight;
    std::optional<qreal> minimumTableWidth;
    // The least height of the table's panel: a page whose regions above the table would leave it less
    // scrolls as a whole instead. Without it the panel keeps room for `leastRowsShown` rows, so a low
    // window never shows a header without rows.
    std::optional<int> minimumBodyHeight;
    static constexpr int leastRowsShown = 4;
    // Without a stated least height, the rows the table keeps in view before a capped upper area
    // gives up any more of its room.
    int leastRowsInView = leastRowsShown;
    // The least body height that shows `rows` rows of the table's height beside the panel's toolbar,
    // header and pager (`desktopListBodyHeightShowing`).
    int bodyHeightShowing(int rows) const;
    // The table's text without rows; the table's own without it.
    QString emptyLabel;
    // The table's text without rows while a load runs; `emptyLabel` without it.
    QString loadingLabel;
    // The failed load's retry text; "重试" without it.
    QString retryLabel;
    // Put before a failed reload's text while the rows of the last good load still show.
    QString refreshFailedPrefix;
    // The loading mask's text; "正在加载" and the list title without it.
    QString loadingMaskLabel;

    // A page header (title, subtitle) that holds the list's actions in place of the tool bar above
    // the table.
    struct Header
    {
        QString title;
        QString subtitle;
    };
    std::optional<Header> header;
    QString createLabel = QStringLiteral("新增");
    // Whether the create button may be pressed now (a capability of the tenant, say); always without it.
    std::function<bool()> createEnabled = {};
    // Work of the feature's own beside the list (a save) that holds the page's controls as a running
    // load does: filters, search and reset, paging, create and the row actions; none without it.
    std::function<bool()> locked = {};
    QString exportLabel = QStringLiteral("导出");
    // The button that hides and shows the filters.
    bool filterToggle = true;
    // Its one tooltip ("显示/隐藏搜索"), for a list that names it so; "隐藏搜索" or "显示搜索" by the
    // filters' state without it.
    QString filterToggleTip = {};
    // Where the list's actions stand (without a page header).
    enum class Toolbar
    {
        // A tool bar above the table: create, edit, delete and the tool-bar actions, then the tool
        // buttons.
        aboveTable,
        // The same with the list's name at its left, ahead of its actions.
        aboveTableTitled,
        // No tool bar (no create, refresh, export, filter toggle or column settings): the tool-bar
        // actions stand after search and reset in the filter bar ("全部已读" of a list that offers
        // nothing else).
        besideSearch,
    };
    Toolbar toolbar = Toolbar::aboveTable;
    // The column settings beside the tool buttons; false for a list whose columns are fixed.
    bool columnSettings = true;
    // What the page context keeps of the page, so that a page built again comes back as it was. Its
    // scroll offset and selected row are kept whatever it says.
    struct ContextKept
    {
        enum class Filters
        {
            // The filters' drafts and applied values, the page, page size, sort and column state.
            draftsAndApplied,
            // The same without the drafts: a page built again shows what the list applies and forgets
            // what was typed and not searched.
            applied,
            // Only the applied values of `keys`, an empty one removed: no drafts, page, page size,
            // sort or column state.
            listed,
            // Only the drafts, the page and what the page keeps of its own (the tree's ids): the applied
            // query stays the controller's, which outlives the page, and a page built again loads it.
            drafts,
        };
        Filters filters = Filters::draftsAndApplied;
        QStringList keys = {};
        // With the drafts and applied values: the applied values under this prefix ("applied:<key>"),
        // the page size under `pageSizeKey`; a page built again applies what the prefixed keys hold, and
        // only loads the controller's query when there are none. The query names without it.
        QString appliedPrefix = {};
        QString pageSizeKey = QStringLiteral("pageSize");
        // False while the page keeps nothing (its read right is gone and the shell emptied its state);
        // always kept without it.
        std::function<bool()> keeps = {};
        // The filters' shown state too ("showFilters": "true" or "false"), so a rebuilt page shows or
        // hides them as before.
        bool filtersShown = false;
        // The names the context keeps filters under, for a list whose context names them otherwise
        // than its query: the query's field (or a range end, "beginTime" and "endTime") to the name of
        // its applied value, its draft standing under the draft prefix and that name ("userName" kept
        // as "user" and "draft.user"). The query's names without it.
        QMap<QString, QString> names = {};
        // The range's drafts as their days ("2026-03-01") rather than as the query's ends.
        bool rangeDraftsAsDays = false;
        // Non-empty: this key is written as "true" with the rest, and a page built again applies what
        // the context holds only while it reads "true" (an applied value it lacks being empty);
        // otherwise the page loads the controller's query.
        QString appliedMark = {};
        // Where a page built again takes a draft from.
        enum class Drafts
        {
            // The kept draft, else the kept applied value, else the controller's.
            draftThenApplied,
            // The kept draft, else the controller's.
            draftThenController,
            // With the applied mark the kept drafts, one not kept being empty; without it the
            // controller's.
            markedOnly,
        };
        Drafts drafts = Drafts::draftThenApplied;
        // Only the applied values of `keys`.
        static ContextKept only(QStringList keys);
        // The context's name of a query's field.
        QString nameOf(const QString &query) const;
        // Kept values under the query's names again; the others as they are.
        QMap<QString, QString> queryNamesOf(const QMap<QString, QString> &kept) const;
        // Whether the context holds the applied mark (always without one).
        bool marked(const QMap<QString, QString> &kept) const;
    };
    ContextKept kept;
    // The key of the text filter (or, without one of that key, the select) that Ctrl+F (Cmd+F)
    // focuses after showing the filters; empty: the page has no find shortcut.
    QString findTextKey;
    // Adjusts what a reopened tab restores before it is applied (a domain's clean-up of the filters it
    // may not ask for, the default sort in place of an empty one).
    std::function<void(QMap<QString, QString> &filters, QString &sortColumn, QString &sortDirection)>
        restoring = {};
    // A `restoring` that, while `offered` says no, drops the filter of `key` (applied and draft) and a
    // sort by it.
    static std::function<void(QMap<QString, QString> &, QString &, QString &)>
    droppingFilter(QString key, std::function<bool()> offered);
    // The export's progress text and cancel button beside the tool buttons.
    bool exportProgress = true;

    // What a click on a row does: open its detail (as the eye does), mark it as the current row (a
    // tool-bar action then works on it; a second click keeps it), or mark it and clear the mark on a
    // second click. The current row is kept in the page context as its selected row.
    enum class RowTap
    {
        openDetail,
        highlight,
        toggleHighlight,
        // Runs `chooseRow`: the page's owner keeps the chosen row (a dictionary type whose entries
        // stand beside), and the table highlights `chosenRow`, asked on every rebuild.
        choose,
    };
    RowTap rowTap = RowTap::openDetail;
    std::function<void(const QString &id)> chooseRow = {};
    std::function<std::optional<QString>()> chosenRow = {};
    // What the actions column holds beside the definition's row actions.
    enum class ActionsColumn
    {
        // No actions column (the detail opens from a `detailLink` cell, or the list has none).
        none,
        // The detail's eye (or its text link).
        detail,
        // Edit and delete icons beside the eye (each while the page's actions allow it), all of them
        // disabled while the list loads or deletes. The delete asks the single question with the
        // row's spoken name.
        detailEditDelete,
    };
    ActionsColumn actionsColumn = ActionsColumn::detail;
    // The page context's keys of the column choice and widths, when the list keeps them under names
    // of its own: the choice's key ("visibleColumns" without it), the widths' prefix
    // ("columnWidth." without it), and the value kept for a choice of no column (empty without it).
    QString columnChoiceKey;
    QString columnWidthPrefix;
    QString noColumnsValue;
    // Shown in place of the table while no column is chosen; the table's own text without it.
    QString noColumnsText;
    // Whether the page context keeps the shown columns or the hidden ones ("hiddenColumns": a column
    // added to the list later shows).
    DesktopColumnStorage columnStorage = DesktopColumnStorage::VisibleColumns;

    // A summary of the list (a total, for example), built once with the page; it follows its own
    // sources.
    std::function<QWidget *(DesktopListPage &page)> summary = {};
    // A note in the tool bar after its actions (what the ticked rows are, say), built once with the page;
    // it follows its own sources.
    std::function<QWidget *(DesktopListPage &page)> toolbarNote = {};
    // The summary stands above the filters instead of between them and the table.
    bool summaryBeforeFilters = false;
    // The summary and, while shown, the filters in an area of their own ("<name>-upper-area") at most
    // this share of the page's height, which scrolls once they need more (a low window keeps the table
    // in view); none: they stand in the page at their full height.
    std::optional<qreal> upperAreaCap = std::nullopt;
    // The layout of a board: its summary and filters in the upper area capped at `cap` of what shows,
    // which scrolls on its own; the table takes the rest, its `rows` least rows first, so each region
    // scrolls apart and the page as a whole only once a window is too low for both.
    void useBoardLayout(qreal cap, int rows = leastRowsShown);
    // A second summary above the filters and the first summary, in place of a page header; built
    // once with the page.
    std::function<QWidget *(DesktopListPage &page)> overview = {};
    // Asked once the first load after the page was built has ended: true keeps the page state in the
    // context right away.
    std::function<bool()> savesAfterFirstLoad = {};
    // The first load of a newly built page, in place of the controller's load or the restored query:
    // for a page over a controller that other screens share, whose feature decides what the list still
    // lacks. A restored page's scroll and highlighted row come back after it.
    std::function<QCoro::Task<void>()> openingLoad = {};
    // Awaited before the first load or the restored query of a newly built page (a policy the
    // controller adopts first, which the restored query is then read under); true when it loaded the
    // list itself, so only a restored query still applies.
    std::function<QCoro::Task<bool>()> beforeOpeningLoad = {};
    // False while the list shows without its pagination (a list narrowed to one record); always shown
    // without it.
    std::function<bool()> paginated = {};

    // A panel left of the filters and the table (a department tree, say) whose choice filters the
    // list under `key`: the choice is a draft like the filters' (`sideChoice`, `chooseSide`), which a
    // search applies, a reset clears and the page context keeps. Built once with the page; it
    // follows its own sources.
    struct SidePanel
    {
        QString key;
        std::function<QWidget *(DesktopListPage &page)> make;
        // Runs on every rebuild once the panel is made (the panel shows the page's state).
        std::function<void()> rebuild = {};
        // Where it stands: beside the list from this width of the page on (always for 0), else above
        // it at `heightAbove`; `gap` between it and the list.
        int besideFrom = 0;
        int heightAbove = 160;
        int gap = 0;
        // A search from the filters drops the choice (the panel's own choice still searches with it).
        bool searchDrops = false;

        // What a tree panel shows: its nodes, the failure of their load and whether a choice may be
        // made now.
        struct TreeState
        {
            QList<DesktopTreeItem> items;
            std::optional<QString> failure;
            bool enabled = true;
            // Shows the panel's loading line in place of the tree.
            bool loading = false;
        };
        // A `DesktopListTreePanel` of `spec` whose chosen node is the choice (its `isChosen`, `choose`
        // and `chooseAll` are the page's), showing `state` on every rebuild; `beforeChoice` runs on the
        // page before a choice searches (to clear a draft the choice replaces).
        static SidePanel tree(QString key, DesktopListTreePanel::Spec spec, std::function<TreeState()> state,
                              std::function<void(DesktopListPage &page)> beforeChoice = {});
    };
    std::optional<SidePanel> sidePanel = std::nullopt;
    // A neutral state view with `message` in place of the whole page (side panel included) while
    // `shown` says so: the right to read the list is gone. Asked on every rebuild; a page with it
    // starts withheld until it is first asked.
    struct NoAccess
    {
        QString objectName;
        QString message;
        std::function<bool()> shown;
    };
    std::optional<NoAccess> noAccess = std::nullopt;

    DesktopListFilterSpec filters;

    // The data columns in table order; every one is in the column settings.
    std::function<QList<DesktopListColumnSpec>()> columns;
    // What the columns offered follow besides the sort, while the page lives (a tenant's column policy):
    // when its text changes the columns are made again, a column no longer offered leaving the visible
    // set and a newly offered one joining it; none when the columns are always the same.
    std::function<QString()> columnsFollow;
    // The rows of the current page: one cell per data column, then an empty one for the actions.
    std::function<QList<DesktopTableRowData>()> rows;
    // A tree list (departments, menus, dictionary types): the rows of the current page as trees, each
    // row with the rows under it, in place of `rows`. The first column shows each row's depth and an
    // expander; which rows are expanded the page keeps in its page context ("expandedRows").
    std::function<QList<DesktopTableTreeNode>()> treeRows = {};
    // How a tree list shows and keeps its rows: whether they start open (the page then keeps the
    // collapsed ids, as departments do), under which page-context key and in which form the ids are
    // kept ("expandedRows" as a JSON array without it; an empty key keeps nothing), and the look of
    // the first column (indent a level and its bound, the expander's box and tool tips).
    struct Tree
    {
        DesktopListTreeExpansion::Options kept = {};
        DesktopTableTreeLook look = {};
    };
    Tree tree = {};
    QString actionsKey = QStringLiteral("actions");
    QString actionsTitle = QStringLiteral("操作");
    qreal actionsWidth = 80;
    QString actionsTooltip = QStringLiteral("查看详情");
    // A text link opening the detail in place of the eye icon.
    QString actionsText;
    // The link's text on a row (what opening it does there: "审核" or "查看"), in place of
    // `actionsText`; the link is then disabled while the list is busy.
    std::function<QString(const QString &id)> actionsTextFor = {};
    // False: the list has no detail dialog; the actions column holds only the row actions, and a
    // click on a row opens nothing.
    bool opensDetail = true;
    // False: the actions column shows no eye of the detail; the list opens it itself from a row action
    // (`DesktopListPage::openDetail`) shown by its own right.
    bool detailEye = true;
    // Whether a row of the page may be ticked; every row without it.
    std::function<bool(const QString &id)> selectable = {};
    // Whether rows may be ticked for the definition's own tool-bar actions, beside the page's edit
    // and delete; asked on every rebuild.
    std::function<bool()> ticksRows = {};
    // False: the header has no box that ticks the whole page (rows are ticked one by one).
    bool pageCheckbox = true;
    // True: ticks span the pages. They stay while only the page or the page size changes, go when the
    // applied filters or the sort change, and are kept in the page context; the tool-bar actions'
    // `runOnTicked` receives all of them, while edit and the batch delete keep to the page's ticks.
    // The header has no box that ticks the whole page then (`pageToggleLabel` offers it). A controller
    // that keeps such ticks itself (`keepsCrossPageTicks`: a finance list's payable selection) is
    // their one keeper: the page shows and hands on its ticks, hands it the clicks, and keeps no copy.
    bool ticksAcrossPages = false;
    // How ticks that span the pages live.
    struct CrossPageTicks
    {
        // What empties them.
        enum class EmptiedBy
        {
            // A change of the applied filters (range included) or of the sort; the page and the page
            // size alone keep them.
            queryChange,
            // Every load but a change of the page or the page size (a search, a reset, a sort, a
            // refresh, a reload after a write).
            everyLoadButPaging,
        };
        EmptiedBy emptiedBy = EmptiedBy::queryChange;
        // Whether the page context keeps them ("selectedIds", "selectedIdsScope"), so a page built again
        // shows them.
        bool keptInContext = true;

        // Ticks the feature keeps itself, under rules of its own (of what may join and what a fresh
        // page does to them): the page shows them, hands a click on a row's box to `toggle`, empties
        // them through `clear` when its policy says so and tells `loaded` of every page load that
        // ended without an error. They are never kept in the page context.
        struct Own
        {
            std::function<QSet<QString>()> ids;
            // The ids in the order ticked.
            std::function<QStringList()> ordered;
            std::function<void(const QString &id)> toggle;
            std::function<void()> clear;
            std::function<void()> loaded = {};
        };
        std::optional<Own> own = std::nullopt;
    };
    CrossPageTicks crossPageTicks;
    // A text button ending the tool bar's actions ("选择／取消本页") that ticks every row of the page
    // that may be ticked, or unticks them all when they all are (`togglePage`): shown while rows may
    // be ticked, pressable while the list is idle. None without it.
    QString pageToggleLabel;
    // An action of a row beside view, edit and delete (reset a password, enable or disable) in the
    // actions column of icons: shown on the rows it applies to and disabled while the list is busy. It
    // asks its question first when it has one (a failure then shows in place of the question, and
    // confirming again retries), else runs at once (a failure shows as an error toast).
    // With `actionsText` the row actions are text links after the detail link, labelled by `labelFor`
    // (or `label`) in their `color`.
    struct RowAction
    {
        QString icon;
        QString label;
        // Names its text link (`DesktopListPage::rowLinkRect`); its place among the row actions
        // without it.
        QString key = {};
        // Shown on every row without it.
        std::function<bool(const QString &id)> shownFor = {};
        // Whether it may run now, beside the page being idle; always without it.
        std::function<bool(const QString &id)> enabledFor = {};
        // The question before it runs; none runs it at once.
        std::function<QString(const QString &id)> question = {};
        // The question's title (the label without it), and whether it may still be confirmed: while
        // not, `noRight` stands under the question and its button is refused.
        QString questionTitle = {};
        std::function<bool()> mayConfirm = {};
        QString noRight = {};
        QString confirmLabel = QStringLiteral("确定");
        DesktopModalActionTone tone = DesktopModalActionTone::Primary;
        // The controller's call.
        std::function<QCoro::Task<void>(const QString &id)> run;
        // The label of the action on a row, in place of `label`.
        std::function<QString(const QString &id)> labelFor = {};
        QColor color = DesktopPalette::accent;
    };
    QList<RowAction> rowActions;

    // An action of the tool bar after create, edit and delete (import, "全部已读"): shown while the
    // user has its right, disabled while the list is busy or the action runs; a failure shows as an
    // error toast.
    struct ToolbarAction
    {
        QString label;
        QString objectName;
        QString icon = {};
        // Its right; shown always without it.
        std::function<bool()> allowed = {};
        std::function<QCoro::Task<void>()> run = {};
        // Whether it may run now (what the ticked rows allow, say); asked on every rebuild.
        std::function<bool()> enabled = {};
        // The filled look of a main action, in its tone colour when one is given.
        bool filled = false;
        std::optional<QColor> tone = std::nullopt;
        // A second create ("新增入库" beside "新增出库"): filled like create and standing right after it,
        // before edit and delete.
        bool followsCreate = false;
        // The compact outlined button of this tone in place of the kit's button (a tool bar of tinted
        // "新增", "修改", "删除"); no icon.
        std::optional<DesktopPlainButtonTone> plainTone = std::nullopt;
        // The label now ("正在导出" while the feature exports, say), in place of `label`; asked on every
        // rebuild.
        std::function<QString()> labelNow = {};
        // The icon now (a symbol that follows a state), in place of `icon`; asked on every rebuild.
        std::function<QString()> iconNow = {};
        // In place of `run`: the call over the ticked ids in the order they were ticked (across the
        // pages with `ticksAcrossPages`). Without `enabled` it may run while any row is ticked.
        std::function<QCoro::Task<void>(QStringList ticked)> runOnTicked = {};
    };
    QList<ToolbarAction> toolbarActions;

    struct Detail
    {
        QString title;
        QString objectName;
        int width = 720;
        int height = 720;
        // The content of the loaded detail; built again only for another record.
        std::function<QWidget *(DesktopListPage &page)> content;
        // The shown record's name in the delete question.
        std::function<QString()> shownName;
        // Opening a row (its click, the detail link) runs this in place of the detail dialog: a list
        // whose records open in a dialog of the feature's own.
        std::function<void(const QString &id)> open = {};
        // Runs after the detail of `id` loaded (an approval section may load next).
        std::function<void(const QString &id)> loaded = {};
        // Runs once the dialog has closed (a detail still loading may be dropped).
        std::function<void()> closed = {};
        // Whether the shown record may still be edited or deleted; both buttons are left out when not.
        std::function<bool(const QString &id)> changeable = {};
        QString editLabel;
        // The edit button's label for the shown record (its kind named), in place of `editLabel`.
        std::function<QString(const QString &id)> editLabelOf = {};
        QString editName;
        QString deleteLabel;
        QString deleteName;
        // The footer's order: edit then delete, or delete first.
        bool deleteBeforeEdit = false;
        // False: the dialog has no delete button, the list deleting its ticked rows only.
        bool deletes = true;
        // Built again, beside for another record, whenever this text changes (the shown record itself
        // changed: read, say, or a failure of its own to show under it).
        std::function<QString()> contentKey = {};
        // True: while a change of the list runs (the controller's write in progress) no detail opens
        // and the open dialog does not close.
        bool holdsWhileChanging = false;

        // A footer button after edit and delete ("标记已读"): shown while `shownFor` holds for the
        // shown record, disabled while the list is busy and labelled `runningLabel` while a change of
        // the list runs. `run` answers whether the dialog closes; a failure shows as an error toast.
        struct Action
        {
            QString label;
            QString runningLabel;
            QString objectName;
            QString icon = {};
            bool filled = false;
            std::function<bool(const QString &id)> shownFor = {};
            std::function<QCoro::Task<bool>(const QString &id)> run;
        };
        QList<Action> actions = {};
    };
    Detail detail;

    struct Delete
    {
        QString dialogName;
        QString singleTitle;
        QString batchTitle;
        std::function<QString(const QString &name)> singleText;
        std::function<QString(int count)> batchText;

        // Where the record's name stands in the single question: after the noun ("确定删除项目“…”吗？")
        // or before it ("确定删除“…”的发票申请吗？").
        enum class Name
        {
            afterNoun,
            beforeNoun,
        };
        // The question of a record called by its noun ("项目") and counted by its measure word ("个"):
        // "删除<noun>" and "批量删除<noun>" as titles, the single question naming the record, and
        // "确定删除当前页选中的 n <measure><noun>吗？" for a batch.
        static Delete of(QString dialogName, QString noun, QString measure, Name name);

        // The order of the ids a batch delete sends: sorted, or as they were ticked.
        enum class Order
        {
            sorted,
            ticked,
        };
        Order order = Order::sorted;
        // The success toast after a removal went through; none while empty.
        QString removedToast;
        // The tool bar's batch delete label of n ticked rows ("删除 n 条"); "批量删除（n）" without it.
        std::function<QString(int count)> batchButtonText = {};
        // The question's message once the right is gone.
        QString noRight = QStringLiteral("当前无删除权限");
        // True: a question asked before the delete right went stays refused, also once the right is
        // back (the user asks again under the rights as they are now).
        bool staysDeniedOnceRevoked = false;
    };
    Delete remove;

    using ExportRunner = std::function<QCoro::Task<DesktopListExportOutcome>(
        QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
        DesktopSaveLocationChooser chooser)>;
    // The export of the applied list; none for a list without one.
    ExportRunner runExport = {};
    // An export over a list's controller, for `runExport` and `runPageExport` alike: stopped once
    // the controller is gone, else `start(controller, …)` with the runner's own arguments.
    template <typename Controller, typename Start>
    static auto exportWith(QPointer<Controller> controller, Start start)
    {
        return [controller,
                start = std::move(start)](auto &&...arguments) -> QCoro::Task<DesktopListExportOutcome> {
            if (!controller) {
                return []() -> QCoro::Task<DesktopListExportOutcome> {
                    co_return DesktopListExportOutcome::stopped;
                }();
            }
            return start(*controller, std::forward<decltype(arguments)>(arguments)...);
        };
    }
    // The export of a list whose controller holds the applied query and the repository: stopped once the
    // controller is gone, else `start(exporter, controller, run, mayExport, chooser)` with the exporter
    // given (a test's) or one over the controller's repository.
    template <typename Exporter, typename Controller, typename Start>
    static ExportRunner exportOver(QPointer<Controller> controller, std::optional<Exporter> given,
                                   Start start)
    {
        return exportWith(controller,
                          [given = std::move(given), start = std::move(start)](
                              Controller &list, QPointer<DesktopListExportRun> run,
                              std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
                              return start(given ? *given : Exporter(list.repository()), list, std::move(run),
                                           std::move(mayExport), std::move(chooser));
                          });
    }
    // The same with an exporter whose `run(query, run, mayExport, chooser)` exports the controller's
    // applied query.
    template <typename Exporter, typename Controller>
    static ExportRunner exportOver(QPointer<Controller> controller, std::optional<Exporter> given)
    {
        return exportOver(controller, std::move(given),
                          [](Exporter exporter, Controller &list, QPointer<DesktopListExportRun> run,
                             std::function<bool()> mayExport, DesktopSaveLocationChooser chooser) {
                              return exporter.run(list.query(), std::move(run), std::move(mayExport),
                                                  std::move(chooser));
                          });
    }
    // An export that reads the page (its filter drafts, for example); wins over `runExport`.
    std::function<QCoro::Task<DesktopListExportOutcome>(
        DesktopListPage &page, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
        DesktopSaveLocationChooser chooser)>
        runPageExport = {};
    // The name of the exported list in the success toast ("<name>已导出").
    QString exportName;
    // Whether the export may start now (what its cells read has loaded); always without it. The
    // export button stays shown and does nothing while not.
    std::function<bool()> exportReady = {};
};

// Where an edit was asked for: the tool bar (a ticked row of the page) or the detail dialog (the
// record it shows).
enum class DesktopListEditSource
{
    row,
    detail,
};

// What the shell lets the user do on a list page; a new set comes with each of its updates.
struct DesktopListPageActions
{
    bool mayDelete = false;
    bool mayExport = false;
    // Empty when the user may not create.
    std::function<void()> create;
    // Empty when the user may not edit.
    std::function<void(const QString &id, DesktopListEditSource source)> edit;
};
