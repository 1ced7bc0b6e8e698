/*
 * Builds the list page of five directory kinds (departments, posts, dictionary types, dictionary
 * data, notices) from one definition that branches on the kind. The constructor hands `unit()` to
 * the base page, which takes from it how to make the list and define the page; the definition's
 * callbacks find the page again through the shared `Bound` and ask it for rights and state when
 * they are called. Actions run through `edit`, `remove`, `openDepartmentScope`, `exportList` and
 * `refreshCache`, which test rights and state again before starting anything. Dialogs share one
 * `DesktopListOneDialog`, tagged with the right they need, so that `rightsChanged` can close one
 * whose right is gone. Work that waits holds `QPointer`s, since the page or the controller may go
 * meanwhile.
 */
#include "features/system_config/directory/pages/desktop_system_directory_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_savers.h"
#include "core/tree/desktop_forest.h"
#include "features/system_config/directory/pages/desktop_system_directory_form.h"
#include "features/system_config/directory/system_directory_kind_table.h"
#include "features/system_records/department_scope/desktop_department_scope_dialog.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list/desktop_list_question.h"
#include "kit/table/desktop_table_column.h"

#include <QtCore/QTimer>

namespace {

using Page = DesktopSystemDirectoryPage;
using Bound = Page::Bound;
using A = SystemDirectoryAction;
using K = SystemDirectoryKind;
using Option = QPair<QString, QString>;

// The downcast holds because `unit()` is given to the base by this page's constructor. The result
// may be null, and the helpers below each settle what a missing page means.
Page *directoryPageOf(const Bound &bound)
{
    return static_cast<Page *>(Page::pageOf(bound));
}

// A missing page has no rights. The answer comes from `can`, so the read right is needed as well
// as the one asked for.
bool directoryMay(const Bound &bound, A action)
{
    const Page *page = directoryPageOf(bound);
    return page && page->can(action);
}

bool directoryReady(const Bound &bound)
{
    const Page *page = directoryPageOf(bound);
    return page && page->isReady();
}

// A missing page counts as locked, the opposite default to `directoryMay` and `directoryReady`; in
// all three a page that is gone permits nothing.
bool directoryLocked(const Bound &bound)
{
    const Page *page = directoryPageOf(bound);
    return !page || page->isLocked();
}

// Only an empty text becomes the dash; one of blanks is shown as it stands.
QString dashed(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("—") : text;
}

// An empty status is not dashed like other empty values: it matches neither "0" nor "1" and so
// reads as unknown.
QString directoryStatusLabel(const QString &status)
{
    if (status == QStringLiteral("0")) {
        return QStringLiteral("正常");
    }
    return status == QStringLiteral("1") ? QStringLiteral("停用") : QStringLiteral("未知状态");
}

// The notices' label of a value in one of their dictionaries; the value itself when it is not listed.
QString directoryChoiceLabel(const DesktopSystemDirectoryList &list, const QString &type,
                             const QString &value)
{
    // The choices may not be there yet. Until they are, a value "1" is shown as "1", and its label
    // appears once the cells are made again after loading.
    if (const auto &choices = list.choices().value()) {
        for (const auto &[key, label] : choices->value(type)) {
            if (key == value) {
                return label;
            }
        }
    }
    return dashed(value);
}

// Walks the same column table as `directoryColumns`, so a cell's position matches its column's.
// Change the order in the table, not in one of the two functions.
QStringList directoryCells(const DesktopSystemDirectoryList &list, const SystemDirectoryRecord &record)
{
    QStringList cells;
    for (const auto &[title, key] : SystemDirectoryKindTable::columns(list.kind())) {
        const QString value = record.text(key);
        // The two notice tests have to come before the general status test below: a notice's
        // status has the same key and would otherwise get the fixed labels instead of its
        // dictionary's.
        if (list.kind() == K::notices && key == QLatin1String("noticeType")) {
            cells.append(directoryChoiceLabel(list, QStringLiteral("sys_notice_type"), value));
        } else if (list.kind() == K::notices && key == QLatin1String("status")) {
            cells.append(directoryChoiceLabel(list, QStringLiteral("sys_notice_status"), value));
        } else if (key == QLatin1String("status")) {
            cells.append(directoryStatusLabel(value));
        } else {
            cells.append(dashed(value));
        }
    }
    // One empty cell follows the kind's own columns, so a kind with five columns gives six cells.
    cells.append(QString());
    return cells;
}

DesktopTableRowData directoryRow(const DesktopSystemDirectoryList &list, const SystemDirectoryRecord &record)
{
    // The row carries the record's id, which is what `recordOf` is later asked with by the tag
    // cells, the row choice and the delete question.
    return DesktopTableRowData{record.id(), directoryCells(list, record), record.name()};
}

// The departments as the trees their parents make, in the rows' order.
QList<DesktopTableTreeNode> directoryDepartmentTrees(const DesktopSystemDirectoryList &list)
{
    const DesktopSystemDirectoryController *controller = list.directory();
    if (!controller) {
        return {};
    }
    const QList<SystemDirectoryRecord> &rows = controller->rows();
    QStringList ids;
    QStringList parents;
    // `ids` and `parents` are filled in step with `rows`, so the index the forest hands back while
    // building also finds the record in `rows`. Skipping a row here would shift every later one.
    for (const SystemDirectoryRecord &row : rows) {
        ids.append(row.id());
        parents.append(row.text(QStringLiteral("parentId")));
    }
    try {
        const DesktopForest forest = DesktopForest::of(ids, parents, {QString(), QString(), QString()});
        // Each node receives its children already built, so it only has to add its own row and
        // take them over by move.
        return forest.build<DesktopTableTreeNode>([&](qsizetype index, QList<DesktopTableTreeNode> children) {
            return DesktopTableTreeNode{directoryRow(list, rows.at(index)), std::move(children)};
        });
    } catch (const FormatError &) {
        // The list refused such departments already.
        return {};
    }
}

DesktopTagTone directoryListClassTone(const QString &listClass)
{
    if (listClass == QStringLiteral("primary")) {
        return DesktopTagTone::Primary;
    }
    if (listClass == QStringLiteral("success")) {
        return DesktopTagTone::Success;
    }
    if (listClass == QStringLiteral("warning")) {
        return DesktopTagTone::Warning;
    }
    if (listClass == QStringLiteral("danger")) {
        return DesktopTagTone::Danger;
    }
    // Any class not named above falls to the Info tone. Empty and "default" do not get this far,
    // because the cell builder gives no tag for them.
    return DesktopTagTone::Info;
}

QList<DesktopListColumnSpec> directoryColumns(K kind, QPointer<DesktopSystemDirectoryList> list)
{
    QList<DesktopListColumnSpec> columns;
    for (const auto &[title, key] : SystemDirectoryKindTable::columns(kind)) {
        DesktopListColumnSpec column;
        column.key = key;
        column.title = title;
        // The creation time gets 150 and a flex of 3, the other columns 100 and 2, so the longer
        // date text has more room at any table width.
        const bool wide = key == QLatin1String("createTime");
        column.width = wide ? 150 : 100;
        column.flex = wide ? 3 : 2;
        column.sortable = false;
        if (kind == K::departments && key == QLatin1String("deptName")) {
            column.textAlign = Qt::AlignLeft | Qt::AlignVCenter;
        }
        if (kind == K::dictionaryData && key == QLatin1String("dictLabel")) {
            // A label of a list class other than none or "default" stands as a tag of its tone.
            column.cellBuilder = [list](const DesktopTableRowData &row,
                                        int) -> std::optional<DesktopTableCell> {
                // The record is looked up by row id on each call and its pointer is not kept,
                // since the rows can be replaced between two calls. A list or record that is gone
                // gives no tag.
                const SystemDirectoryRecord *record = list ? list->recordOf(row.id) : nullptr;
                const QString listClass = record ? record->text(QStringLiteral("listClass")) : QString();
                if (!record || listClass.isEmpty() || listClass == QStringLiteral("default")) {
                    return std::nullopt;
                }
                return DesktopTableCell::tagList({DesktopTableCellTag::tone(
                    record->text(QStringLiteral("dictLabel")), directoryListClassTone(listClass))});
            };
        }
        columns.append(column);
    }
    return columns;
}

// Every node of the trees, depth first, as a select's options.
QList<Option> directoryNodeOptions(const QList<SystemTreeNode> &roots)
{
    QList<Option> options;
    for (const SystemTreeNode &root : roots) {
        for (const SystemTreeNode *node : root.all()) {
            // The id goes first and the label second, the same order in which
            // `directoryChoiceLabel` reads its pairs. The depth of a node is not kept, so the
            // options form a flat list.
            options.append({node->id, node->label});
        }
    }
    return options;
}

// Copies the trees with a stack of its own instead of recursion, so a deep department tree costs
// no call depth. Each entry pairs a source node with the item that is to receive its children.
QList<DesktopTreeItem> directoryTreeItems(const QList<SystemTreeNode> &roots)
{
    QList<DesktopTreeItem> items;
    for (const SystemTreeNode &root : roots) {
        QList<std::pair<const SystemTreeNode *, DesktopTreeItem *>> pending;
        items.append(DesktopTreeItem{root.id, root.label, {}});
        // The pointer into `items` is good only until the next append to it. The inner loop
        // empties `pending` before the next root is appended, so no pointer outlives a
        // reallocation.
        pending.append({&root, &items.last()});
        while (!pending.isEmpty()) {
            const auto [node, item] = pending.takeLast();
            item->children.reserve(node->children.size());
            for (const SystemTreeNode &child : node->children) {
                item->children.append(DesktopTreeItem{child.id, child.label, {}});
            }
            // Pointers to the children are taken only after all of them are appended, since an
            // append could move them. For a root with children B and C, C is taken from the stack
            // first, yet the order stays B, C because their places are already fixed.
            for (qsizetype at = 0; at < node->children.size(); ++at) {
                pending.append({&node->children.at(at), &item->children[at]});
            }
        }
    }
    return items;
}

DesktopListFilterSpec directoryFilters(K kind, const QString &name, const Bound &bound)
{
    DesktopListFilterSpec filters;
    filters.draftPrefix = QStringLiteral("draft:");
    for (const auto &[key, label] : SystemDirectoryKindTable::textFilters(kind)) {
        // The object name is the page's name, a hyphen and the key, so a key "x" on the notice
        // page gives "system-notice-page-x". Renaming a key in the kind table therefore renames
        // its field too.
        filters.texts.append({key, label, name + QLatin1Char('-') + key, key, 180});
    }
    if (kind == K::departments || kind == K::posts) {
        filters.selects.append(DesktopListFilterSpec::Select::of(
            QStringLiteral("status"), QStringLiteral("状态"), name + QStringLiteral("-status"),
            {{"0", "正常"}, {"1", "停用"}}, 140));
        filters.selects.last().placeholder = QStringLiteral("全部");
    }
    if (kind == K::notices) {
        // The filter's key is `noticeType` while its object name ends in "-status"; look the
        // widget up by the second and the query value by the first.
        DesktopListFilterSpec::Select type =
            DesktopListFilterSpec::Select::of(QStringLiteral("noticeType"), QStringLiteral("公告类型"),
                                              name + QStringLiteral("-status"), {}, 160);
        // The options are read from the list when asked for, not when the definition is made,
        // because the choices load separately. Before that the select has no options.
        type.dynamicOptions = [bound] {
            QList<Option> options;
            if (bound->list && bound->list->choices().value()) {
                options = bound->list->choices().value()->value(QStringLiteral("sys_notice_type"));
            }
            return options;
        };
        type.placeholder = QStringLiteral("全部");
        filters.selects.append(type);
    }
    if (kind == K::posts) {
        DesktopListFilterSpec::Select department = DesktopListFilterSpec::Select::of(
            QStringLiteral("deptId"), QStringLiteral("归属部门"), name + QStringLiteral("-deptId"), {}, 180);
        // These are the same departments the side tree shows, flattened depth first; both read the
        // one loaded set, so they offer the same ids.
        department.dynamicOptions = [bound] {
            return bound->list && bound->list->departments().value()
                       ? directoryNodeOptions(*bound->list->departments().value())
                       : QList<Option>();
        };
        department.available = [bound] { return bound->list && !bound->list->departments().isLoading(); };
        // The select and the sidebar name the department one at a time.
        department.changed = [](DesktopListPage &page, const QString &) { page.setSideDraft(QString()); };
        department.placeholder = QStringLiteral("全部");
        filters.selects.append(department);
    }
    if (kind == K::dictionaryTypes) {
        DesktopListFilterSpec::DateRange range;
        range.objectName = name + QStringLiteral("-created");
        range.focusKey = QStringLiteral("created");
        range.emptyText = QStringLiteral("创建时间");
        range.clearTooltip = QStringLiteral("清除日期范围");
        range.firstDate = QDate(2000, 1, 1);
        range.lastDate = QDate(2100, 1, 1);
        filters.dateRange = range;
        // The chosen dates take effect with the search rather than as soon as they are picked.
        filters.rangeApplies = DesktopListFilterSpec::RangeApplies::onSearch;
    }
    return filters;
}

} // namespace

// The stem of the page's object names: filters, tool-bar buttons and dialogs append to it, as in
// "system-dept-page-delete-dialog". Changing a name here changes all those derived from it.
QString DesktopSystemDirectoryPage::nameOf(SystemDirectoryKind kind)
{
    // No default case, so a compiler that checks enum switches can point out a kind added without
    // a name. The empty string after it is for a value outside the enumerators.
    switch (kind) {
    case K::departments:
        return QStringLiteral("system-dept-page");
    case K::posts:
        return QStringLiteral("system-post-page");
    case K::dictionaryTypes:
        return QStringLiteral("system-dict-type-page");
    case K::dictionaryData:
        return QStringLiteral("system-dict-data-page");
    case K::notices:
        return QStringLiteral("system-notice-page");
    }
    return QString();
}

DesktopListPageDefinition DesktopSystemDirectoryPage::definitionOf(const Bound &parts)
{
    // The list must exist before this runs, as its kind is read at once and fixes the shape of the
    // whole definition. The `QPointer` serves the callbacks, which run later and may find the list
    // gone.
    const QPointer<DesktopSystemDirectoryList> list = parts->list;
    const K kind = list->kind();
    const QString name = nameOf(kind);
    const bool departments = kind == K::departments;
    DesktopListPageDefinition d;
    d.name = name;
    d.listTitle = SystemDirectoryKinds::title(kind);
    d.refreshLabel = QStringLiteral("刷新");
    // Departments form a tree and go without row numbers.
    d.rowNumberWidth = departments ? 0 : 56;
    d.rowHeight = 48;
    d.minimumTableWidth = SystemDirectoryKindTable::minimumTableWidth(kind);
    d.emptyLabel = QStringLiteral("暂无数据");
    d.filterToggle = d.columnSettings = d.exportProgress = d.opensDetail = false;
    d.kept.filters = DesktopListPageDefinition::ContextKept::Filters::drafts;
    d.locked = [parts] { return directoryLocked(parts); };
    // Dictionary data is shut out by a controller that is not available, which is the case of no
    // dictionary to show. The other kinds are shut out by a missing read right.
    d.noAccess = kind == K::dictionaryData
                     ? DesktopListPageDefinition::NoAccess{name + QStringLiteral("-no-access"), noDictionary,
                                                           [list] {
                                                               return !list || !list->directory() ||
                                                                      !list->directory()->isAvailable();
                                                           }}
                     : DesktopListPageDefinition::NoAccess{name + QStringLiteral("-no-access"), noAccess,
                                                           [parts] { return !directoryMay(parts, A::read); }};
    // Ticks serve the tool bar's edit and delete, so either right is enough to show them.
    // Departments have neither button there and are not ticked.
    d.ticksRows = [parts, departments] {
        return !departments && (directoryMay(parts, A::edit) || directoryMay(parts, A::delete_));
    };
    d.filters = directoryFilters(kind, name, parts);
    d.columns = [kind, list] { return directoryColumns(kind, list); };
    // Departments give their rows as trees and turn paging off; the other kinds give a flat list
    // through `rows`. Only one of the two callbacks is set.
    if (departments) {
        d.treeRows = [list] {
            return list ? directoryDepartmentTrees(*list) : QList<DesktopTableTreeNode>();
        };
        d.tree.kept.startsExpanded = true;
        d.tree.kept.key.clear();
        d.tree.look.indent = 16;
        d.tree.look.collapseTip = QStringLiteral("折叠");
        d.paginated = [] { return false; };
    } else {
        d.rows = [list] {
            QList<DesktopTableRowData> rows;
            if (list && list->directory()) {
                for (const SystemDirectoryRecord &record : list->directory()->rows()) {
                    rows.append(directoryRow(*list, record));
                }
            }
            return rows;
        };
    }
    if (kind == K::dictionaryTypes) {
        d.rowTap = DesktopListPageDefinition::RowTap::choose;
        d.chooseRow = [parts](const QString &id) {
            const SystemDirectoryRecord *record = parts->list ? parts->list->recordOf(id) : nullptr;
            // A tap is passed on only for a record the list still holds and while the page is
            // ready, so nothing is chosen from rows that are being reloaded or after a failed
            // load.
            if (record && directoryReady(parts) && parts->inputs.onSelect) {
                parts->inputs.onSelect(*record);
            }
        };
        // No value means that no row is marked as chosen, also when the page was given no
        // `selectedId`.
        d.chosenRow = [parts] {
            return parts->inputs.selectedId ? parts->inputs.selectedId() : std::optional<QString>();
        };
    }
    if (kind == K::posts) {
        DesktopListTreePanel::Spec spec;
        spec.objectName = name + QStringLiteral("-departments");
        spec.searchName = name + QStringLiteral("-department-search");
        spec.searchHint = QStringLiteral("请输入部门名称");
        spec.allName = name + QStringLiteral("-all-departments");
        spec.allLabel = QStringLiteral("全部部门");
        spec.retryName = name + QStringLiteral("-department-retry");
        spec.retryLabel = QStringLiteral("部门加载失败，重试");
        spec.treeName = name + QStringLiteral("-department-tree");
        spec.width = 220;
        spec.retry = [list] {
            if (list) {
                list->loadDepartments();
            }
        };
        // The tree filters by `belongDeptId`, the select by `deptId`. Picking in the tree empties
        // the select's draft through the last callback, and the select's `changed` empties the
        // tree's, so a search does not carry two departments at once.
        d.sidePanel = DesktopListPageDefinition::SidePanel::tree(
            QStringLiteral("belongDeptId"), spec,
            [parts, list] {
                DesktopListPageDefinition::SidePanel::TreeState state;
                if (list) {
                    if (const auto &departments = list->departments().value()) {
                        state.items = directoryTreeItems(*departments);
                    }
                    state.failure = list->departments().error();
                }
                // The tree follows the page's lock, so the department cannot be switched while the
                // controller is busy or an export runs.
                state.enabled = !directoryLocked(parts);
                return state;
            },
            [](DesktopListPage &page) { page.setSelectDraft(QStringLiteral("deptId"), QString()); });
        d.sidePanel->besideFrom = 900;
        d.sidePanel->heightAbove = 160;
        d.sidePanel->gap = 8;
        d.sidePanel->searchDrops = true;
    }

    // Row actions by their rights, pressable while ready.
    const auto rowAction = [parts](QString icon, QString label, A right,
                                   std::function<void(Page & page, const QString &id)> run) {
        DesktopListPageDefinition::RowAction action;
        action.icon = std::move(icon);
        action.label = std::move(label);
        // The row's id is not used: rights hold for the page as a whole, so an action shows on all
        // rows or on none.
        action.shownFor = [parts, right](const QString &) { return directoryMay(parts, right); };
        action.enabledFor = [parts](const QString &) { return directoryReady(parts); };
        // The page is looked up when the action is pressed, and nothing happens if it is gone. The
        // task returned is already complete, so whoever awaits it does not wait for the dialog or
        // the deletion that `run` started.
        action.run = [parts, run](const QString &id) {
            if (Page *page = directoryPageOf(parts)) {
                run(*page, id);
            }
            return completedTask();
        };
        return action;
    };
    d.rowActions.append(rowAction(QStringLiteral("edit"), QStringLiteral("修改"), A::edit,
                                  [](Page &page, const QString &id) { page.edit(id); }));
    if (departments) {
        // The empty first argument asks for a new record, and the row's id becomes its parent.
        // With the arguments swapped, the row's own department would be edited.
        d.rowActions.append(rowAction(QStringLiteral("add"), QStringLiteral("新增子部门"), A::create,
                                      [](Page &page, const QString &id) { page.edit(QString(), id); }));
    }
    // Deletes just this row, whatever is ticked; the ticked ones go through the tool bar's delete.
    d.rowActions.append(rowAction(QStringLiteral("delete_outline"), QStringLiteral("删除"), A::delete_,
                                  [](Page &page, const QString &id) { page.remove({id}); }));
    d.actionsWidth = departments ? 120 : 90;

    // Tool-bar actions in their tones, each only with its right.
    using T = DesktopPlainButtonTone;
    const auto tool = [parts, name](QString label, QString part, T tone, std::function<bool()> allowed,
                                    std::function<bool()> enabled, std::function<void(Page & page)> run) {
        DesktopListPageDefinition::ToolbarAction action{std::move(label), name + QLatin1Char('-') + part};
        action.plainTone = tone;
        // `allowed` carries the right and `enabled` the momentary state, so a busy page disables a
        // button without taking its right for lost.
        action.allowed = std::move(allowed);
        action.enabled = std::move(enabled);
        action.run = [parts, run] {
            if (Page *page = directoryPageOf(parts)) {
                run(*page);
            }
            return completedTask();
        };
        return action;
    };
    // Returns a test, not an answer: the right is asked for at each call, so a change of rights
    // needs no new definition.
    const auto right = [parts](A action) -> std::function<bool()> {
        return [parts, action] { return directoryMay(parts, action); };
    };
    const auto ready = [parts] { return directoryReady(parts); };
    // With `one` set, exactly one tick is needed, otherwise at least one. With three rows ticked,
    // edit is disabled and delete enabled.
    const auto ticked = [parts](bool one) {
        return [parts, one] {
            const qsizetype count = parts->list ? parts->list->selectedIds().size() : 0;
            return directoryReady(parts) && (one ? count == 1 : count > 0);
        };
    };
    // Adding needs only an unlocked page, not a ready one, because it does not depend on the rows:
    // it stays possible while they load or after that failed. `edit` still turns it down when the
    // controller is not available.
    d.toolbarActions.append(tool(
        QStringLiteral("新增"), QStringLiteral("create"), T::Primary, right(A::create),
        [parts] { return !directoryLocked(parts); }, [](Page &page) { page.edit(QString()); }));
    if (!departments) {
        d.toolbarActions.append(tool(QStringLiteral("修改"), QStringLiteral("edit"), T::Success,
                                     right(A::edit), ticked(true), [parts](Page &page) {
                                         const QSet<QString> &ids = parts->list->selectedIds();
                                         // The count is tested again at the press, since taking
                                         // the first element of an empty set would be undefined.
                                         if (ids.size() == 1) {
                                             page.edit(*ids.cbegin());
                                         }
                                     }));
        d.toolbarActions.append(tool(QStringLiteral("删除"), QStringLiteral("delete"), T::Danger,
                                     right(A::delete_), ticked(false), [parts](Page &page) {
                                         // The ticks are a `QSet`, which has no order of its own;
                                         // the ids are put in the order of the page's rows before
                                         // they are passed on.
                                         page.remove(DesktopListCore::inPageOrder(parts->list->selectedIds(),
                                                                                  parts->list->rowIds()));
                                     }));
    }
    if (SystemDirectoryKindTable::exportable(kind)) {
        d.toolbarActions.append(tool(QStringLiteral("导出"), QStringLiteral("export"), T::Warning,
                                     right(A::export_), ready, [](Page &page) { page.exportList(); }));
        d.toolbarActions.last().labelNow = [parts] {
            const Page *page = directoryPageOf(parts);
            return page && page->isExporting() ? QStringLiteral("正在导出") : QStringLiteral("导出");
        };
    }
    if (kind == K::dictionaryTypes) {
        // Refreshing the cache is tied to the delete right, here and again in `refreshCache`;
        // change both together.
        d.toolbarActions.append(tool(QStringLiteral("刷新缓存"), QStringLiteral("refresh-cache"), T::Primary,
                                     right(A::delete_), ready, [](Page &page) { page.refreshCache(); }));
    }
    if (departments) {
        d.toolbarActions.append(tool(
            QStringLiteral("部门业务隔离"), QStringLiteral("department-scope"), T::Primary,
            [parts] {
                // Shown only when the scope controller exists and reports itself eligible, which
                // is what the probes in `loadBeside` and `rightsChanged` are for. Kinds other than
                // departments have no such controller.
                const Page *page = directoryPageOf(parts);
                return page && page->departmentScope() && page->departmentScope()->eligible() &&
                       page->can(A::edit);
            },
            [parts] {
                const Page *page = directoryPageOf(parts);
                return page && !page->isLocked() && page->departmentScope() &&
                       !page->departmentScope()->submitting();
            },
            [](Page &page) { page.openDepartmentScope(); }));
        // One button for both directions: a single collapsed row is enough to make it expand
        // everything, and it collapses only a fully expanded tree. It is given no right or state
        // test of its own.
        d.toolbarActions.append(
            tool(QStringLiteral("折叠全部"), QStringLiteral("fold"), T::Primary, {}, {}, [](Page &page) {
                if (page.anyRowCollapsed()) {
                    page.expandAllRows();
                } else {
                    page.collapseAllRows();
                }
            }));
        // The label asks the same question as the press does, so it names what the next press will
        // do.
        d.toolbarActions.last().labelNow = [parts] {
            const Page *page = directoryPageOf(parts);
            return page && page->anyRowCollapsed() ? QStringLiteral("展开全部") : QStringLiteral("折叠全部");
        };
    }
    return d;
}

const DesktopSystemDirectoryPage::Unit &DesktopSystemDirectoryPage::unit()
{
    // Built once and shared by all pages of this class, so it must hold nothing of a single page;
    // what differs comes in through `bound`.
    static const Unit unit{
        .list =
            [](const Bound &bound) {
                // The list receives the read right as a test, so it follows later changes of
                // rights without being told.
                return new DesktopSystemDirectoryList(bound->inputs.controller,
                                                      [bound] { return directoryMay(bound, A::read); });
            },
        .define = &DesktopSystemDirectoryPage::definitionOf,
        .context = [](const Bound &bound) { return bound->inputs.context.data(); },
        .built = {},
        .loadsBeside =
            [](Bound bound) {
                if (Page *page = directoryPageOf(bound)) {
                    page->loadBeside();
                }
                return completedTask();
            },
    };
    return unit;
}

DesktopSystemDirectoryPage::DesktopSystemDirectoryPage(DesktopSystemDirectoryPageInputs inputs,
                                                       QWidget *parent)
    : DesktopRightsListPageOf(unit(), std::move(inputs), parent)
{
    // `inputs` has been moved into the base by now. From here on the values are read through the
    // accessors, hence `this->inputs()` below, where the parameter of the same name would hide it.
    setObjectName(nameOf(kind()));
    state().dialogs = new DesktopListOneDialog(this);
    // Created before the connections and the first `changed()`, as `rightsChanged` and `edit` use
    // the dialogs and the revision without testing that they exist.
    state().revision = new OwnedNotifier(this);
    // Made only for departments and only when a repository was given. Otherwise
    // `departmentScope()` stays null, which is why its users test it first.
    if (kind() == K::departments && this->inputs().departmentScopeRepository) {
        state().departmentScope =
            new DesktopDepartmentScopeController(this->inputs().departmentScopeRepository, this);
        connect(departmentScope(), &ChangeNotifier::changed, this, &Page::changed);
    }
    // A change of the list only reports the busy state from here, while a change of the scope
    // controller goes through `changed` and rebuilds the page as well.
    connect(list(), &ChangeNotifier::changed, this, &Page::reportBusy);
    changed();
}

DesktopSystemDirectoryPage::~DesktopSystemDirectoryPage()
{
    // The release is handed to `closePage` as a step of the closing, so the scope controller is
    // let go there and not before.
    closePage([this] { releaseDesktopDepartmentScope(state().departmentScope, this); });
}

// Reading is the condition for everything else: a user with the edit right but no read right gets
// false for editing. A page that is closing, or one given no `can`, allows nothing.
bool DesktopSystemDirectoryPage::can(SystemDirectoryAction action) const
{
    const DesktopSystemDirectoryPageInputs &given = inputs();
    return !state().busy.isClosing() && given.can && given.can(A::read) && given.can(action);
}

// Busy controller, running export or the lock of whoever made the page: any one is enough. A
// missing controller alone does not lock the page, but it does keep it from being ready.
bool DesktopSystemDirectoryPage::isLocked() const
{
    const DesktopSystemDirectoryController *c = inputs().controller;
    return (c && c->isBusy()) || state().exporting || (inputs().locked && inputs().locked());
}

// Stricter than unlocked: the rows must also be loaded without error. Actions on existing rows or
// on the query ask for this.
bool DesktopSystemDirectoryPage::isReady() const
{
    const DesktopSystemDirectoryController *c = inputs().controller;
    return c && c->isAvailable() && !c->isLoading() && !c->error() && !isLocked();
}

bool DesktopSystemDirectoryPage::isDialogOpen() const
{
    return state().dialogs && state().dialogs->isOpen();
}

void DesktopSystemDirectoryPage::setInputs(DesktopSystemDirectoryPageInputs inputs)
{
    // The department scope controller stays over the repository it was made with.
    takeInputs(std::move(inputs),
               [](DesktopSystemDirectoryPageInputs &taken, const DesktopSystemDirectoryPageInputs &kept) {
                   taken.departmentScopeRepository = kept.departmentScopeRepository;
               });
    // Comes after the inputs are taken, since the rebuild asks them for the rights, the lock and
    // the controller.
    changed();
}

// Works from taking away to loading: an open form hears first, then what needs a lost right is
// dropped, and only then is data fetched for the rights that remain.
void DesktopSystemDirectoryPage::rightsChanged()
{
    state().revision->notify();
    if (DesktopDepartmentScopeController *scope = departmentScope()) {
        if (can(A::edit)) {
            ignoringFailure(scope->probe());
        } else {
            scope->suspend();
        }
    }
    // Without the read right the side data and the ticks go and the controller is suspended, so
    // nothing read earlier stays available for an action.
    if (!can(A::read)) {
        list()->forgetBeside();
        list()->clearSelection();
        if (inputs().controller) {
            inputs().controller->suspend();
        }
    }
    // The number is the action that `showThen` was given when the dialog opened. A delete question
    // is dismissed when the delete right goes, but stays when only the export right does; losing
    // the read right closes any of them, because `can` requires it.
    if (const std::optional<int> right = state().dialogs->right(); right && !can(A(*right))) {
        state().dialogs->dismiss();
    }
    if (can(A::read)) {
        loadBeside();
        if (inputs().controller) {
            // Neither awaited nor reported here: a load that fails must not stop the refresh of
            // the page below.
            ignoringFailure(list()->load());
        }
    }
    changed();
}

// Loads what stands beside the rows: departments, choices and the scope's eligibility. Called both
// by the base page through `unit()` and by `rightsChanged`, so it tests the read right itself.
void DesktopSystemDirectoryPage::loadBeside()
{
    if (!can(A::read)) {
        return;
    }
    list()->loadDepartments();
    list()->loadChoices();
    if (DesktopDepartmentScopeController *scope = departmentScope(); scope && can(A::edit)) {
        ignoringFailure(scope->probe());
    }
}

void DesktopSystemDirectoryPage::reportBusy()
{
    const DesktopSystemDirectoryPageState &own = state();
    const DesktopSystemDirectoryController *c = inputs().controller;
    // Not the same as `isLocked`: a scope submission counts as busy here but does not lock the
    // page, while the lock given through the inputs locks the page but is not reported as busy.
    reportBusyState((c && c->isBusy()) || own.exporting ||
                    (own.departmentScope && own.departmentScope->submitting()));
}

void DesktopSystemDirectoryPage::changed()
{
    // Calls may still arrive while the page closes, from the connected controllers or a dialog
    // that ends; they must not rebuild it then.
    if (!state().busy.isClosing()) {
        reportBusy();
        rebuild();
    }
}

// Serves both cases: an empty id adds a record, under `parent` if one is given, and any other id
// edits that record. The case also decides which right is needed.
void DesktopSystemDirectoryPage::edit(const QString &id, const QString &parent)
{
    const A action = id.isEmpty() ? A::create : A::edit;
    DesktopSystemDirectoryController *controller = inputs().controller;
    // Repeats the button's tests, since this can also be reached from a row. It asks for an
    // available controller, not a ready page, so that a record can be added after a failed load.
    if (!controller || !controller->isAvailable() || isLocked() || isDialogOpen() || !can(action)) {
        return;
    }
    QPointer<Page> self(this);
    DesktopSystemDirectoryFormInputs form;
    form.controller = controller;
    form.id = id;
    form.parent = parent;
    // Bound to the action of this opening: a form for a new record loses its permission with the
    // create right, even if the edit right remains.
    form.canAct = [self, action] { return self && self->can(action); };
    form.revision = state().revision;
    QPointer<DesktopSystemDirectoryController> guarded(controller);
    const DesktopListOneDialog::Show show = [self, form](std::function<void(DesktopModalRoute *)> opened) {
        // The captured form is const inside the lambda, so a copy takes the `opened` callback.
        DesktopSystemDirectoryFormInputs given = form;
        given.opened = std::move(opened);
        return showDesktopSystemDirectoryForm(self, std::move(given));
    };
    // Page and controller are tested separately: the controller's form has to be closed even if
    // the page went away while the dialog stood open.
    const auto closed = [guarded, self]() {
        if (guarded) {
            guarded->closeForm();
        }
        if (self) {
            self->changed();
        }
    };
    DesktopListOneDialog::showThen(state().dialogs, int(action), show, closed);
}

// Takes the single id of a row action or the ids of the ticked rows. They are copied into the
// question, so later changes to the ticks do not alter what gets deleted.
void DesktopSystemDirectoryPage::remove(const QStringList &ids)
{
    DesktopSystemDirectoryController *controller = inputs().controller;
    if (!controller || !isReady() || !can(A::delete_) || ids.isEmpty() || isDialogOpen()) {
        return;
    }
    QPointer<Page> self(this);
    QPointer<DesktopSystemDirectoryController> guarded(controller);
    // Three ids give "确定删除选中的 3 条记录吗？"; the name line below is added only for a single record.
    QString question =
        QStringLiteral("确定删除选中的 ") + QString::number(ids.size()) + QStringLiteral(" 条记录吗？");
    // One record is named, as every list names what it deletes.
    const SystemDirectoryRecord *record = ids.size() == 1 ? list()->recordOf(ids.front()) : nullptr;
    // The record pointer is used only here, before the dialog opens; the question keeps the text,
    // as the rows may be replaced while it stands. A blank name adds no line.
    if (record && !record->name().trimmed().isEmpty()) {
        question += QStringLiteral("\n“") + record->name().trimmed() + QStringLiteral("”");
    }
    if (kind() == K::departments) {
        question += QStringLiteral("\n存在子部门或关联用户时，删除结果以服务端校验为准。");
    }
    const DesktopListQuestion asked = DesktopListQuestion::ofDelete(
        nameOf(kind()) + QStringLiteral("-delete-dialog"),
        QStringLiteral("删除") + SystemDirectoryKinds::title(kind()), question,
        QStringLiteral("当前没有删除权限"), [self] { return self && self->can(A::delete_); },
        [guarded, ids]() -> QCoro::Task<std::optional<QString>> {
            // The controller may be gone by the time the user confirms. The refusal then takes the
            // place of the deletion and reaches the question as failure text like any other.
            return DesktopListCore::failureTextOf([guarded, ids]() -> QCoro::Task<void> {
                return guarded ? guarded->remove(ids) : refusedTask(QStringLiteral("请重新选择当前记录"));
            });
        },
        false);
    const DesktopListOneDialog::Show show = [self, asked](std::function<void(DesktopModalRoute *)> opened) {
        return DesktopListCore::ask(self, asked, std::move(opened));
    };
    DesktopListOneDialog::showThen(state().dialogs, int(A::delete_), show, [self] {
        if (self) {
            self->changed();
        }
    });
}

void DesktopSystemDirectoryPage::openDepartmentScope()
{
    DesktopDepartmentScopeController *scope = departmentScope();
    // Tested again at the press, because a submission, a lock or a lost right may have come after
    // the button was last drawn.
    if (!scope || !scope->eligible() || scope->submitting() || isLocked() || !can(A::edit) ||
        isDialogOpen()) {
        return;
    }
    QPointer<Page> self(this);
    QPointer<DesktopDepartmentScopeController> controller = scope;
    const DesktopListOneDialog::Show show = [self,
                                             controller](std::function<void(DesktopModalRoute *)> opened) {
        return showDesktopDepartmentScopeDialog(self, controller, std::move(opened));
    };
    // Tagged with the edit right, so `rightsChanged` closes this dialog when that right is lost,
    // just as it does an edit form.
    DesktopListOneDialog::showThen(state().dialogs, int(A::edit), show, [self] {
        if (self) {
            self->changed();
        }
    });
}

void DesktopSystemDirectoryPage::exportList()
{
    // `isReady` also guarantees the controller that `runExport` uses without a test. The task is
    // not kept: a `QCoro::Task` starts at once and runs on without its handle.
    if (isReady() && can(A::export_) && SystemDirectoryKindTable::exportable(kind())) {
        runExport(this);
    }
}

// Static and given a `QPointer` instead of relying on `this`, because the page can be destroyed at
// either await.
QCoro::Task<void> DesktopSystemDirectoryPage::runExport(QPointer<DesktopSystemDirectoryPage> self)
{
    QPointer<DesktopSystemDirectoryController> controller = self->inputs().controller;
    // Taken before the first await. A different epoch later means the controller has moved on
    // since the export began, and the result is no longer wanted.
    const int epoch = controller->epoch();
    const K kind = self->kind();
    const DesktopSaveLocationChooser chooser =
        self->inputs().saveLocation ? self->inputs().saveLocation : systemSaveLocationChooser();
    // Locks the page through `isLocked` until the export ends and switches the button's label;
    // `changed()` makes both visible before the waiting starts.
    self->state().exporting = true;
    self->changed();
    // A page gone, a suspended controller or a lost right ends the export without a word.
    const std::function<bool()> current = [self, controller, epoch] {
        return self && controller && controller->epoch() == epoch && self->can(A::export_);
    };
    std::exception_ptr failure;
    try {
        QCoro::Task<QByteArray> reading =
            controller->repository().api().exportList(kind, controller->query());
        const QByteArray bytes = co_await std::move(reading);
        // Reading may take long, so the conditions are tested again before saving; the saver gets
        // the inverse of the same test to stop midway.
        if (current()) {
            const DesktopCancelQuery cancelled = [current] { return !current(); };
            QCoro::Task<bool> saving =
                saveDesktopExcelExport(bytes, SystemDirectoryKinds::title(kind), cancelled, chooser);
            co_await std::move(saving);
        }
    } catch (...) {
        // The exception is kept rather than handled here, so that success and failure both pass
        // through the steps that unlock the page.
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure && current()) {
        DesktopToast::showError(self, QStringLiteral("导出失败：") + failureListText(failure));
    }
    // Done whether or not the export is still current. If it were skipped after a lost right or a
    // changed epoch, the page would stay locked.
    self->state().exporting = false;
    self->changed();
}

void DesktopSystemDirectoryPage::refreshCache()
{
    // The same tests as the button's, plus the kind. The ready page again guarantees the
    // controller that `runRefresh` uses at once.
    if (isReady() && can(A::delete_) && kind() == K::dictionaryTypes) {
        runRefresh(this);
    }
}

QCoro::Task<void> DesktopSystemDirectoryPage::runRefresh(QPointer<DesktopSystemDirectoryPage> self)
{
    QPointer<DesktopSystemDirectoryController> controller = self->inputs().controller;
    std::exception_ptr failure;
    try {
        QCoro::Task<void> refreshing = controller->refreshCache();
        co_await std::move(refreshing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The page may have gone during the await, and the toasts below need it. Unlike the export,
    // the outcome is told as long as the page lives, whatever the epoch or the rights are by then.
    if (!self) {
        co_return;
    }
    if (failure) {
        DesktopToast::showError(self, QStringLiteral("刷新失败：") + failureListText(failure));
    } else {
        DesktopToast::showSuccess(self, QStringLiteral("字典缓存已刷新"));
    }
}
