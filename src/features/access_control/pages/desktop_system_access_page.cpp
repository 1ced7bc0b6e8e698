/*
 * Builds the definition of one list page that shows either users or roles, and ties it to the
 * dialogs, the export and, for roles, an optional department scope. The definition consists
 * largely of closures over the bound parts; they look the page up when called, so rights,
 * readiness and export state are current at each call. Row and tool-bar actions go through
 * openDialog to the dialogs object, which gets callbacks leading back to the page. Changes return
 * through changed(), which reports the busy state before it rebuilds. Rights are judged in can(),
 * and rightsChanged() withdraws what a lost right no longer covers.
 */
#include "features/access_control/pages/desktop_system_access_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/export/desktop_list_export_run.h"
#include "features/access_control/pages/desktop_system_access_table.h"
#include "features/system_records/system_workbook_export.h"

#include <QtCore/QTimer>

namespace {

using Page = DesktopSystemAccessPage;
using Bound = Page::Bound;
using A = SystemAccessAction;
using Dialogs = DesktopSystemAccessDialogs;

// The definition's callbacks answer nothing before the page is built and once it closes.
Page *accessPageOf(const Bound &bound)
{
    // The cast is unchecked, so it relies on the bound parts belonging to a page of this class, as
    // those set up through unit() do.
    return static_cast<Page *>(Page::pageOf(bound));
}

bool mayDo(const Bound &bound, A action)
{
    // No page means no right, so callers need no null test of their own. A negated use, as in the
    // no-access condition, therefore reads true while there is no page.
    const Page *page = accessPageOf(bound);
    return page && page->can(action);
}

bool readyIn(const Bound &bound)
{
    const Page *page = accessPageOf(bound);
    return page && page->isReady();
}

bool exportingIn(const Bound &bound)
{
    const Page *page = accessPageOf(bound);
    return page && page->isExporting();
}

void openDialog(const Bound &bound, const std::function<void(Dialogs &dialogs)> &run)
{
    // Does nothing without a page or its dialogs. The callback runs before this function returns,
    // which lets a caller capture its locals by reference.
    if (const Page *page = accessPageOf(bound); page && page->dialogs()) {
        run(*page->dialogs());
    }
}

} // namespace

DesktopListPageDefinition DesktopSystemAccessPage::definitionOf(const Bound &parts)
{
    // The kind is read once, here; the name, title, widths, side panel and tools chosen from it
    // stay fixed for this definition.
    DesktopSystemAccessList *const list = parts->list;
    const SystemAccessKind kind = list->kind();
    const bool users = kind == SystemAccessKind::users;
    const QString name = users ? QStringLiteral("system-user-page") : QStringLiteral("system-role-page");
    DesktopListPageDefinition d;
    d.name = name;
    d.listTitle = users ? QStringLiteral("用户") : QStringLiteral("角色");
    d.refreshLabel = QStringLiteral("刷新");
    d.rowNumberWidth = 64;
    d.rowHeight = 52;
    d.minimumTableWidth = users ? 1250 : 1150;
    // On a low window (1024 × 680) the filters and the tool bar, wrapped to three lines beside the
    // department tree, left the table a single row: the page scrolls instead, keeping five rows in
    // view (the room of seven beside a one-line tool bar).
    d.minimumBodyHeight = d.bodyHeightShowing(7);
    d.emptyLabel = QStringLiteral("暂无数据");
    d.filterToggle = d.columnSettings = d.exportProgress = d.opensDetail = d.pageCheckbox = false;
    d.kept.filters = DesktopListPageDefinition::ContextKept::Filters::applied;
    d.pageToggleLabel = QStringLiteral("选择／取消本页");
    d.locked = [parts] { return exportingIn(parts); };
    d.noAccess = DesktopListPageDefinition::NoAccess{name + QStringLiteral("-no-access"), noAccess,
                                                     [parts] { return !mayDo(parts, A::read); }};
    // Ticks serve the edit and delete tools, so either right is enough to offer them.
    d.ticksRows = [parts] { return mayDo(parts, A::edit) || mayDo(parts, A::delete_); };
    // Keeps protected records out of the selection. The edit and delete tools check only the count
    // and readiness, so they depend on this filter. An id the list no longer knows is refused too.
    d.selectable = [parts](const QString &id) {
        const SystemAccessRecordPtr record = parts->list->recordOf(id);
        return record && !record->isProtected();
    };

    d.filters = DesktopSystemAccessTable::filters(kind, name);
    if (users) {
        // Tests isBusy rather than isReady, so a load error alone does not turn this condition
        // false.
        d.sidePanel = DesktopSystemAccessTable::departments(list, [parts] {
            const Page *page = accessPageOf(parts);
            return page && !page->isBusy();
        });
    }

    DesktopSystemAccessTable::show(
        d, list,
        [parts](const SystemAccessRecord &record) {
            return readyIn(parts) && mayDo(parts, A::edit) && !record.isProtected();
        },
        [parts](SystemAccessRecordPtr record) {
            openDialog(parts, [record](Dialogs &ui) { ui.openStatusChange(record); });
        });
    d.actionsWidth = 200;

    // Row actions by their rights, none on the super administrator's row, pressable while ready.
    for (const DesktopSystemAccessTable::RowAction &row : DesktopSystemAccessTable::rowActions(kind)) {
        // A missing right or a protected record hides the action, while a page that is not ready
        // only disables it.
        DesktopListPageDefinition::RowAction action;
        action.icon = row.icon;
        action.label = row.label;
        // The right is copied into the closure because row refers to a loop element that does not
        // outlive this function's loop.
        action.shownFor = [parts, right = row.right](const QString &id) {
            const SystemAccessRecordPtr record = parts->list->recordOf(id);
            return record && !record->isProtected() && mayDo(parts, right);
        };
        action.enabledFor = [parts](const QString &) { return readyIn(parts); };
        action.run = [parts, run = row.run](const QString &id) {
            // The record is looked up again at the press, so an id that has since left the list
            // opens nothing.
            if (const SystemAccessRecordPtr record = parts->list->recordOf(id)) {
                openDialog(parts, [&run, &record](Dialogs &ui) { run(ui, record); });
            }
            // The action counts as finished once the dialog has been asked to open; it does not
            // wait for the user's answer.
            return completedTask();
        };
        d.rowActions.append(action);
    }

    // Tool-bar actions in their tones, each only with its right.
    const auto tool = [parts, name](QString label, QString part, DesktopPlainButtonTone tone,
                                    std::function<bool()> allowed, std::function<bool()> enabled,
                                    std::function<void(Dialogs &)> run) {
        // The part is joined to the page name: "system-user-page" with "create" gives
        // "system-user-page-create".
        DesktopListPageDefinition::ToolbarAction action{std::move(label), name + QLatin1Char('-') + part};
        action.plainTone = tone;
        action.allowed = std::move(allowed);
        action.enabled = std::move(enabled);
        action.run = [parts, run] {
            openDialog(parts, run);
            return completedTask();
        };
        return action;
    };
    // With true, exactly one ticked record is needed; with false, at least one. Three ticked rows
    // thus disable edit but leave delete enabled, and an empty selection disables both.
    const auto ticked = [parts](bool one) {
        return [parts, one] {
            const qsizetype count = parts->list->selectedRecords().size();
            return readyIn(parts) && (one ? count == 1 : count > 0);
        };
    };
    using T = DesktopPlainButtonTone;
    const auto right = [parts](A action) -> std::function<bool()> {
        return [parts, action] { return mayDo(parts, action); };
    };
    // Create and edit share openEditor: create passes nullptr, edit the first ticked record. The
    // rule that exactly one is ticked comes from ticked(true), not from the run callback.
    d.toolbarActions = {
        tool(QStringLiteral("新增"), QStringLiteral("create"), T::Primary, right(A::create), {},
             [](Dialogs &dialogs) { dialogs.openEditor(nullptr); }),
        tool(QStringLiteral("修改"), QStringLiteral("edit"), T::Success, right(A::edit), ticked(true),
             [parts](Dialogs &dialogs) { dialogs.openEditor(parts->list->selectedRecords().value(0)); }),
        tool(QStringLiteral("删除"), QStringLiteral("delete"), T::Danger, right(A::delete_), ticked(false),
             [parts](Dialogs &dialogs) { dialogs.openRemoval(parts->list->selectedRecords()); })};
    if (users) {
        d.toolbarActions << tool(
            QStringLiteral("导入"), QStringLiteral("import"), T::Primary, right(A::importUsers),
            [parts] { return readyIn(parts); }, &Dialogs::openImport);
    }
    d.toolbarActions << tool(QStringLiteral("导出"), QStringLiteral("export"), T::Warning, right(A::export_),
                             {}, &Dialogs::exportList);
    // last() must still be the export tool just appended; a tool added between these two
    // statements would get the changing label instead.
    d.toolbarActions.last().labelNow = [parts] {
        return exportingIn(parts) ? QStringLiteral("正在导出") : QStringLiteral("导出");
    };
    // The service's workbook of the applied query; a suspended controller or a lost right ends it
    // without a word.
    d.runExport = systemWorkbookRunner(
        QPointer<DesktopSystemAccessController>(parts->inputs.controller),
        [](const DesktopSystemAccessController &controller) {
            return controller.repository().exportList(controller.query());
        },
        users ? QStringLiteral("用户管理") : QStringLiteral("角色管理"),
        [parts] {
            return parts->inputs.saveLocation ? parts->inputs.saveLocation : systemSaveLocationChooser();
        });
    d.exportAllowed = [parts] { return mayDo(parts, A::export_); };
    d.exportSavedText = QStringLiteral("导出成功");
    d.exportFailurePrefix = QStringLiteral("导出失败：");
    if (!users) {
        // Null is a normal answer here: the constructor makes the controller in its body, and only
        // if a repository was given. Each use therefore asks again and tests the result.
        const auto scope = [parts]() -> DesktopDepartmentScopeController * {
            const Page *page = accessPageOf(parts);
            return page ? page->departmentScope() : nullptr;
        };
        d.toolbarActions << tool(
            QStringLiteral("部门业务隔离"), QStringLiteral("department-scope"), T::Primary,
            [parts, scope] { return scope() && scope()->eligible() && mayDo(parts, A::edit); },
            [scope] { return scope() && !scope()->submitting(); },
            [scope](Dialogs &dialogs) { dialogs.openDepartmentScope(scope()); });
    }
    return d;
}

const DesktopSystemAccessPage::Unit &DesktopSystemAccessPage::unit()
{
    // Built on the first call and shared by all pages of this class, so its callbacks keep no page
    // state and take everything from the bound parts.
    static const Unit unit{
        .list =
            [](const Bound &bound) {
                // Finds the page at the time of the call, since the list is given this callback
                // without a page pointer.
                const auto probe = [bound] {
                    if (Page *page = accessPageOf(bound)) {
                        page->probeDepartmentScope();
                    }
                };
                return new DesktopSystemAccessList(
                    bound->inputs.controller, [bound] { return mayDo(bound, A::read); }, probe);
            },
        .define = &DesktopSystemAccessPage::definitionOf,
        .context = [](const Bound &bound) { return bound->inputs.context.data(); },
    };
    return unit;
}

DesktopSystemAccessPage::DesktopSystemAccessPage(DesktopSystemAccessPageInputs inputs, QWidget *parent)
    : DesktopRightsListPageOf(unit(), std::move(inputs), parent)
{
    // The same two names are spelled out in definitionOf; change them together.
    setObjectName(isUsers() ? QStringLiteral("system-user-page") : QStringLiteral("system-role-page"));
    // Becomes null when the page is destroyed, so a dialog callback that runs late answers false
    // or empty, or does nothing.
    QPointer<Page> self(this);
    // The parameter named inputs hides the accessor and has already been moved from, so the kept
    // values must be read through this->inputs().
    state().dialogs = new DesktopSystemAccessDialogs(
        this, {this->inputs().controller, [self](A action) { return self && self->can(action); },
               [self] { return self ? self->inputs().pickImportFiles : nullptr; },
               [self] {
                   return self && self->inputs().saveLocation ? self->inputs().saveLocation
                                                              : systemSaveLocationChooser();
               },
               [self] {
                   if (self) {
                       self->changed();
                   }
               },
               [self] {
                   if (self) {
                       self->startExport();
                   }
               },
               [self] { return self && self->isExporting(); }});
    // Export state feeds the lock, the export label and isBusy, so its changes need a rebuild as
    // well as a busy report.
    connect(exportRun(), &ChangeNotifier::changed, this, &Page::changed);
    if (!isUsers() && this->inputs().departmentScopeRepository) {
        state().departmentScope =
            new DesktopDepartmentScopeController(this->inputs().departmentScopeRepository, this);
        connect(departmentScope(), &ChangeNotifier::changed, this, &Page::changed);
    }
    // A list change leads only to the busy report here, without the rebuild that changed() would
    // add.
    connect(list(), &ChangeNotifier::changed, this, &Page::reportBusy);
    changed();
    // Waits for the event loop, so the first probe and the department load start after
    // construction. With this as context, the timer does not fire for a page already destroyed.
    // Departments are loaded for users only, the kind that has the side panel.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            self->probeDepartmentScope();
            if (self->isUsers()) {
                self->list()->loadDepartments();
            }
        }
    });
}

DesktopSystemAccessPage::~DesktopSystemAccessPage()
{
    // The release is handed over as a callback, so it takes place within closePage's own sequence.
    closePage([this] { releaseDesktopDepartmentScope(state().departmentScope, this); });
}

bool DesktopSystemAccessPage::isUsers() const
{
    return list()->kind() == SystemAccessKind::users;
}

bool DesktopSystemAccessPage::can(SystemAccessAction action) const
{
    const DesktopSystemAccessPageInputs &given = inputs();
    // Read is required beside the asked right: with edit but not read, even edit is refused. A
    // closing page or an absent allowed callback refuses everything.
    return !state().busy.isClosing() && given.allowed && given.allowed(A::read) && given.allowed(action);
}

bool DesktopSystemAccessPage::isReady() const
{
    const DesktopSystemAccessController *c = inputs().controller;
    // Stricter than not being busy: a controller must exist, with no load running and no error
    // standing.
    return c && !c->isLoading() && !isBusy() && !c->error();
}

bool DesktopSystemAccessPage::isBusy() const
{
    const DesktopSystemAccessController *c = inputs().controller;
    // Export counts as busy, so through isReady it also disables the row actions and the tools
    // that need ticked rows.
    return (c && c->isBusy()) || isExporting();
}

void DesktopSystemAccessPage::setInputs(DesktopSystemAccessPageInputs inputs)
{
    // The department scope controller stays over the repository it was made with.
    takeInputs(std::move(inputs),
               [](DesktopSystemAccessPageInputs &taken, const DesktopSystemAccessPageInputs &kept) {
                   // The earlier repository overwrites the incoming one, so the inputs keep
                   // matching the controller built in the constructor; passing another one here
                   // has no effect.
                   taken.departmentScopeRepository = kept.departmentScopeRepository;
               });
}

void DesktopSystemAccessPage::rightsChanged()
{
    // Loaded data and ticks are dropped before the rebuild at the end, so that it does not work
    // from records the user may no longer read.
    if (!can(A::read) && inputs().controller) {
        inputs().controller->suspend();
        list()->forgetDepartments();
        list()->clearSelection();
    }
    // Runs on every rights change, not just the loss of read, because an open dialog may depend on
    // another right such as edit.
    dialogs()->dismissUnlessAllowed();
    probeDepartmentScope();
    changed();
}

void DesktopSystemAccessPage::probeDepartmentScope()
{
    DesktopDepartmentScopeController *scope = departmentScope();
    // Without the edit right the controller is suspended instead of probed. On a users page there
    // is no controller and neither branch runs. A failed probe is not passed on to the caller.
    if (scope && can(A::edit)) {
        ignoringFailure(scope->probe());
    } else if (scope) {
        scope->suspend();
    }
}

void DesktopSystemAccessPage::reportBusy()
{
    const DesktopSystemAccessPageState &own = state();
    // A department scope submission is reported as busy but is not part of isBusy, so it does not
    // by itself make isReady false.
    reportBusyState(isBusy() || (own.departmentScope && own.departmentScope->submitting()));
}

void DesktopSystemAccessPage::changed()
{
    // Once closing has begun, late notifications must not rebuild a page that is being taken down.
    if (!state().busy.isClosing()) {
        reportBusy();
        rebuild();
    }
}

void DesktopSystemAccessPage::refresh()
{
    ignoringFailure(list()->refresh());
}
