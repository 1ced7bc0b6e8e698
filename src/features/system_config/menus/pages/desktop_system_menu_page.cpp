/*
 * Assembles the menu management page by filling a page definition with closures. The controller's
 * flat records feed both the query list (ids, filters, loads) and the tree rows. The closures hold
 * the page's binding instead of copied state, so rights, readiness and records are asked again at
 * each call. Row and tool actions that need a dialog pass through one gate, which opens it while
 * the page is ready, and one method judges the rights, demanding the read right for every action.
 * Changes of the rights or the list return to the page, which reports whether it is busy and
 * rebuilds where needed.
 */
#include "features/system_config/menus/pages/desktop_system_menu_page.h"

#include "core/async/completed_task.h"
#include "core/errors.h"
#include "core/tree/desktop_forest.h"
#include "kit/list/desktop_list_column_table.h"

#include <QtCore/QTimer>

namespace {

using MenuPage = DesktopSystemMenuPage;
using MenuBound = MenuPage::Bound;
using MenuAction = SystemMenuAction;
using MenuColumns = DesktopListColumnTable<SystemMenuRecord>;

// Also the prefix of the part names: the create tool becomes "system-menu-page-create", the name
// filter "system-menu-page-filter-name".
const QString pageName = QStringLiteral("system-menu-page");

// The cast is unchecked, so `bound` has to belong to a menu page. A null page stays null, which is
// why the callers test the result.
MenuPage *menuPageOf(const MenuBound &bound)
{
    return static_cast<MenuPage *>(MenuPage::pageOf(bound));
}

// False without a page, so a closure that runs when there is none refuses instead of dereferencing
// null.
bool mayDo(const MenuBound &bound, MenuAction action)
{
    const MenuPage *page = menuPageOf(bound);
    return page && page->can(action);
}

bool readyIn(const MenuBound &bound)
{
    const MenuPage *page = menuPageOf(bound);
    return page && page->isReady();
}

DesktopListColumnOf<SystemMenuRecord> menuColumn(const char *key, QString title, qreal width,
                                                 Qt::Alignment align = Qt::AlignCenter)
{
    // `key` is captured as a bare pointer and read each time a cell's text is taken, so it must
    // outlive the column; the string literals passed below do.
    return DesktopListColumnOf<SystemMenuRecord>::text(
               QString::fromLatin1(key), std::move(title), width,
               [key](const SystemMenuRecord &record) { return record.text(key); })
        .unsorted()
        .aligned(align);
}

// The codes match the options of the status filter. Whatever else arrives, an empty text included,
// shows as unknown and is not passed off as one of the two.
QString menuStatusText(const SystemMenuRecord &record)
{
    const QString status = record.text("status");
    if (status == QStringLiteral("0")) {
        return QStringLiteral("正常");
    }
    return status == QStringLiteral("1") ? QStringLiteral("停用") : QStringLiteral("未知状态");
}

// The widths add up to 1150, or 1310 with the 160 of the actions column. Status bypasses
// menuColumn because its cell shows a label in place of the raw value.
MenuColumns menuColumns()
{
    return MenuColumns(
        {menuColumn("menuName", QStringLiteral("菜单名称"), 260, Qt::AlignLeft | Qt::AlignVCenter),
         menuColumn("icon", QStringLiteral("图标"), 150), menuColumn("orderNum", QStringLiteral("排序"), 70),
         menuColumn("perms", QStringLiteral("权限标识"), 200),
         menuColumn("component", QStringLiteral("组件路径"), 220),
         DesktopListColumnOf<SystemMenuRecord>::text(QStringLiteral("status"), QStringLiteral("状态"), 80,
                                                     &menuStatusText)
             .unsorted(),
         menuColumn("createTime", QStringLiteral("创建时间"), 170)});
}

// The loaded records as the table's trees, in the service's order; none for records that make no tree
// (the list refuses those before they are kept).
QList<DesktopTableTreeNode> menuTreeRows(const MenuColumns &columns, const QList<SystemMenuRecord> &records)
{
    // Both lists must stay in step with `records`: the forest hands back an index, and that index
    // picks the record for the row.
    QStringList ids;
    QStringList parents;
    for (const SystemMenuRecord &record : records) {
        ids.append(record.id());
        parents.append(record.text("parentId"));
    }
    try {
        const DesktopForest forest = DesktopForest::of(ids, parents, {});
        return forest.build<DesktopTableTreeNode>(
            [&columns, &records](qsizetype index, QList<DesktopTableTreeNode> children) {
                const SystemMenuRecord &record = records.at(index);
                DesktopTableRowData row{record.id(), columns.cellsOf(record), record.name()};
                row.cells.append(QString());
                return DesktopTableTreeNode{std::move(row), std::move(children)};
            });
    } catch (const FormatError &) {
        // An empty table keeps the error from escaping into the code that asks for the rows.
        return {};
    }
}

// Adapts the controller to what the query list asks for. `mayRead` guards both kinds of load:
// without the right the controller is not called and the caller gets a finished task.
DesktopQueryList::Source menuSource(QPointer<DesktopSystemMenuController> controller,
                                    std::function<bool()> mayRead)
{
    DesktopQueryList::Source source;
    source.controller = controller;
    source.filterKeys = {MenuPage::nameKey, MenuPage::statusKey};
    source.rowIds = [controller] {
        QStringList ids;
        for (const SystemMenuRecord &record : controller->records()) {
            ids.append(record.id());
        }
        return ids;
    };
    source.filterValue = [controller](const QString &key) {
        return key == MenuPage::nameKey ? controller->appliedName() : controller->appliedStatus();
    };
    // The whole tree counts as one page: both numbers are constant, and loadQuery ignores the page
    // arguments it is given.
    source.pageNum = [] { return 1; };
    source.pageSize = [] { return 100; };
    source.state = [controller] {
        return DesktopQueryList::State{qint64(controller->records().size()), controller->isLoading(),
                                       controller->error(), controller->isBusy()};
    };
    source.load = [controller, mayRead] { return mayRead() ? controller->load() : completedTask(); };
    source.loadQuery = [controller, mayRead](DesktopQueryList::StoredFilters filters, int, int) {
        if (!mayRead()) {
            return completedTask();
        }
        // A filter missing from the query keeps its applied value. With the name "user" applied, a
        // query holding just status "1" applies "user" and "1".
        return controller->apply(filters.value(MenuPage::nameKey, controller->appliedName()),
                                 filters.value(MenuPage::statusKey, controller->appliedStatus()));
    };
    source.refusal = DesktopSystemMenuController::reselect;
    return source;
}

DesktopListFilterSpec menuFilters()
{
    DesktopListFilterSpec spec;
    spec.draftPrefix = QStringLiteral("draft:");
    spec.texts = {{MenuPage::nameKey, QStringLiteral("菜单名称"), pageName + QStringLiteral("-filter-name"),
                   QString(), 240}};
    spec.selects = {DesktopListFilterSpec::Select::of(
        MenuPage::statusKey, QStringLiteral("状态"), pageName + QStringLiteral("-filter-status"),
        {{QStringLiteral("0"), QStringLiteral("正常")}, {QStringLiteral("1"), QStringLiteral("停用")}}, 160)};
    // Stands for both states while none is chosen, since the options hold no entry for that.
    spec.selects[0].placeholder = QStringLiteral("全部");
    return spec;
}

// Readiness is tested again at the click, as a load or a write may have begun since the button was
// drawn. `run` is called before this returns, so it may capture the caller's locals by reference.
void openDialogs(const MenuBound &bound, const std::function<void(DesktopSystemMenuDialogs &dialogs)> &run)
{
    if (const MenuPage *page = menuPageOf(bound); page && page->dialogs() && page->isReady()) {
        run(*page->dialogs());
    }
}

} // namespace

// What depends on rights, records or progress is set as a closure over `parts`. Storing such a
// value directly would freeze it at the moment of definition.
DesktopListPageDefinition DesktopSystemMenuPage::definitionOf(const MenuBound &parts)
{
    DesktopListPageDefinition d;
    d.name = pageName;
    d.listTitle = QStringLiteral("菜单");
    d.refreshLabel = QStringLiteral("刷新");
    d.rowNumberWidth = 0;
    d.rowHeight = 48;
    d.minimumTableWidth = 1200;
    d.loadingMaskLabel = QStringLiteral("加载中");
    d.filterToggle = d.columnSettings = d.exportProgress = d.opensDetail = d.pageCheckbox = false;
    d.kept.filters = DesktopListPageDefinition::ContextKept::Filters::drafts;
    d.noAccess = DesktopListPageDefinition::NoAccess{pageName + QStringLiteral("-no-access"), noAccess,
                                                     [parts] { return !mayDo(parts, MenuAction::read); }};
    // A load alone does not lock the page, and a missing controller counts as unlocked.
    d.locked = [parts] {
        const DesktopSystemMenuController *c = parts->inputs.controller;
        return c && c->isBusy();
    };
    d.ticksRows = [] { return false; };
    d.paginated = [] { return false; };
    d.filters = menuFilters();
    d.tree.kept = {false, expandedKey, DesktopListTreeExpansion::Form::commaJoined};
    d.tree.look.indent = 18;
    d.tree.look.maxIndent = 150;
    d.tree.look.expanderWidth = 28;

    // Both closures copy the same table, so the headers and the cells agree in number and order.
    const MenuColumns columns = menuColumns();
    d.columns = [columns] { return columns.specs(); };
    d.treeRows = [parts, columns] {
        const DesktopSystemMenuController *c = parts->inputs.controller;
        return c ? menuTreeRows(columns, c->records()) : QList<DesktopTableTreeNode>();
    };
    // Returns a copy, so the deletion dialog does not depend on the controller's list staying as
    // it was.
    const auto recordOf = [parts](const QString &id) -> std::optional<SystemMenuRecord> {
        if (const DesktopSystemMenuController *c = parts->inputs.controller) {
            for (const SystemMenuRecord &record : c->records()) {
                if (record.id() == id) {
                    return record;
                }
            }
        }
        return std::nullopt;
    };

    d.actionsWidth = 160;
    // The right decides whether the action is shown, readiness whether it can be pressed: during a
    // load the button stays but is disabled.
    const auto rowAction = [parts](QString icon, QString label, MenuAction right,
                                   std::function<void(DesktopSystemMenuDialogs &, const QString &)> run) {
        DesktopListPageDefinition::RowAction action;
        action.icon = std::move(icon);
        action.label = std::move(label);
        action.shownFor = [parts, right](const QString &) { return mayDo(parts, right); };
        action.enabledFor = [parts](const QString &) { return readyIn(parts); };
        action.run = [parts, run = std::move(run)](const QString &id) {
            openDialogs(parts, [&run, &id](DesktopSystemMenuDialogs &dialogs) { run(dialogs, id); });
            // The task is already finished, so the action does not wait for the dialog to close.
            return completedTask();
        };
        return action;
    };
    // The first argument of openForm tells the cases apart. For row "7", editing passes ("7", "")
    // and adding a child passes ("", "7").
    d.rowActions = {rowAction(QStringLiteral("edit"), QStringLiteral("修改"), MenuAction::edit,
                              [](DesktopSystemMenuDialogs &dialogs, const QString &id) {
                                  dialogs.openForm(id, QString());
                              }),
                    rowAction(QStringLiteral("add"), QStringLiteral("新增子菜单"), MenuAction::create,
                              [](DesktopSystemMenuDialogs &dialogs, const QString &id) {
                                  dialogs.openForm(QString(), id);
                              }),
                    rowAction(QStringLiteral("delete_outline"), QStringLiteral("删除"), MenuAction::delete_,
                              [recordOf](DesktopSystemMenuDialogs &dialogs, const QString &id) {
                                  // A row whose record is gone must not reach openDeletion,
                                  // because an empty optional there means the cascade deletion.
                                  if (std::optional<SystemMenuRecord> record = recordOf(id)) {
                                      dialogs.openDeletion(std::move(record));
                                  }
                              })};

    using T = DesktopPlainButtonTone;
    // `allowed` may be empty, as for the expand tool, which names no right of its own; readyIn
    // still demands the read right.
    const auto tool = [parts](QString label, QString part, QString icon, std::optional<T> tone,
                              std::function<bool()> allowed, std::function<void()> run) {
        DesktopListPageDefinition::ToolbarAction action{std::move(label), pageName + QLatin1Char('-') + part};
        action.icon = std::move(icon);
        action.plainTone = tone;
        action.allowed = std::move(allowed);
        action.enabled = [parts] { return readyIn(parts); };
        action.run = [run = std::move(run)] {
            run();
            return completedTask();
        };
        return action;
    };
    const auto right = [parts](MenuAction action) -> std::function<bool()> {
        return [parts, action] { return mayDo(parts, action); };
    };
    d.toolbarActions = {
        tool(QStringLiteral("新增"), QStringLiteral("create"), QStringLiteral("add"), T::Primary,
             right(MenuAction::create),
             [parts] {
                 openDialogs(parts, [](DesktopSystemMenuDialogs &ui) {
                     // "0" is the parent of a top-level menu, the same value a blank
                     // SystemMenuForm starts with.
                     ui.openForm(QString(), QStringLiteral("0"));
                 });
             }),
        tool(QStringLiteral("级联删除"), QStringLiteral("cascade-delete"), QStringLiteral("delete_outline"),
             T::Danger, right(MenuAction::delete_),
             [parts] {
                 openDialogs(parts, [](DesktopSystemMenuDialogs &ui) { ui.openDeletion(std::nullopt); });
             }),
        tool(QStringLiteral("展开／折叠"), QStringLiteral("expand"), QStringLiteral("unfold_more"),
             std::nullopt, {}, [parts] {
                 if (MenuPage *page = menuPageOf(parts)) {
                     page->toggleAllExpanded();
                 }
             })};
    return d;
}

// Built on the first call and shared by every page of this class, so it must hold nothing that
// belongs to a single page; each function receives the binding instead.
const DesktopSystemMenuPage::Unit &DesktopSystemMenuPage::unit()
{
    static const Unit unit{
        .list =
            [](const MenuBound &bound) {
                return new DesktopQueryList(
                    menuSource(bound->inputs.controller, [bound] { return mayDo(bound, MenuAction::read); }));
            },
        .define = &DesktopSystemMenuPage::definitionOf,
        .context = [](const MenuBound &bound) { return bound->inputs.context.data(); },
    };
    return unit;
}

// The base is constructed before the dialogs exist, so dialogs() is null until the assignment
// below; openDialogs tests for that.
DesktopSystemMenuPage::DesktopSystemMenuPage(DesktopSystemMenuPageInputs inputs, QWidget *parent)
    : DesktopRightsListPageOf(unit(), std::move(inputs), parent)
{
    setObjectName(pageName);
    QPointer<MenuPage> self(this);
    // The callbacks hold a QPointer, not a bare `this`: it turns null with the page, and a late
    // call then answers false or does nothing.
    state().dialogs = new DesktopSystemMenuDialogs(
        this, {this->inputs().controller, [self](MenuAction action) { return self && self->can(action); },
               [self] {
                   if (self) {
                       self->changed();
                   }
               }});
    connect(list(), &ChangeNotifier::changed, this, &MenuPage::reportBusy);
    changed();
}

// Closing happens here because, once the base destructor runs, virtual calls no longer reach
// overrides such as rightsChanged.
DesktopSystemMenuPage::~DesktopSystemMenuPage()
{
    closePage();
}

// With edit allowed but read refused, can(edit) is false. Closing is tested first, so the shell's
// check is no longer called from then on, and an empty `allowed` grants nothing.
bool DesktopSystemMenuPage::can(SystemMenuAction action) const
{
    const DesktopSystemMenuPageInputs &given = inputs();
    return !state().busy.isClosing() && given.allowed && given.allowed(MenuAction::read) &&
           given.allowed(action);
}

bool DesktopSystemMenuPage::isReady() const
{
    const DesktopSystemMenuController *c = inputs().controller;
    return can(MenuAction::read) && c && !c->isLoading() && !c->isBusy() && !c->error();
}

// A single open row is enough to make this a collapse: with 1 of 50 open, the first call closes it
// and the next opens all 50.
void DesktopSystemMenuPage::toggleAllExpanded()
{
    if (!isReady()) {
        return;
    }
    if (anyRowExpanded()) {
        collapseAllRows();
    } else {
        expandAllRows();
    }
}

void DesktopSystemMenuPage::setInputs(DesktopSystemMenuPageInputs inputs)
{
    takeInputs(std::move(inputs));
}

// The dialogs are told before the controller loads or is suspended, so they judge their rights
// first. Losing the read right also collapses the rows.
void DesktopSystemMenuPage::rightsChanged()
{
    dialogs()->rightsChanged();
    DesktopSystemMenuController *c = inputs().controller;
    if (c && can(MenuAction::read)) {
        // The load is not awaited, so changed() below runs without waiting for the new records.
        ignoringFailure(c->load());
    } else if (c) {
        collapseAllRows();
        c->suspend();
    }
    changed();
}

void DesktopSystemMenuPage::reportBusy()
{
    const DesktopSystemMenuController *c = inputs().controller;
    reportBusyState(c && c->isBusy());
}

// Does nothing once the page is closing, so a dialog that closes late cannot cause a rebuild.
void DesktopSystemMenuPage::changed()
{
    if (!state().busy.isClosing()) {
        reportBusy();
        rebuild();
    }
}
