/*
 * Builds the page for one of five kinds of system record (operation logs, login logs, files,
 * clients, push records) and runs what its buttons start. definitionOf() turns the kind into
 * filters, columns, rows and actions, and its callbacks reach the page through the shared Bound,
 * so rights and readiness are asked anew at each call. A button press goes to a page method, which
 * checks again and then opens a dialog or starts a coroutine on the controller. The client editor,
 * the upload dialog, the confirm questions and the save retry share one dialog slot tagged with
 * the right it needs, which lets rightsChanged() close it when that right goes. Coroutines hold
 * the page and the controller weakly and test them again after each wait.
 */
#include "features/system_config/tools/pages/desktop_system_tools_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/desktop_file_savers.h"
#include "core/state/write_outcome.h"
#include "features/system_config/tools/pages/desktop_system_client_editor.h"
#include "features/system_config/tools/pages/desktop_system_tools_display.h"
#include "features/system_config/tools/pages/desktop_system_tools_upload_dialog.h"
#include "features/system_config/tools/system_tools_kind_table.h"
#include "kit/export/desktop_save_retry.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_core.h"
#include "kit/list/desktop_list_one_dialog.h"
#include "kit/list/desktop_list_question.h"

#include <QtCore/QTimer>

#include <memory>

namespace {

using ToolsPage = DesktopSystemToolsPage;
using ToolsBound = ToolsPage::Bound;
using ToolsTone = DesktopPlainButtonTone;

// A null page stays null through the cast, so each caller here tests the result before using it.
ToolsPage *toolsPageOf(const ToolsBound &bound)
{
    return static_cast<ToolsPage *>(ToolsPage::pageOf(bound));
}

// Callbacks of the definition ask here instead of holding the page: the answer follows the rights
// of the moment and is false when no page is found.
bool toolsMay(const ToolsBound &bound, SystemToolsAction action)
{
    const ToolsPage *page = toolsPageOf(bound);
    return page && page->can(action);
}

// Weaker than toolsMay() for a given action: it covers reading, loading and running work, but not
// the action's own right. Buttons therefore combine both.
bool toolsReady(const ToolsBound &bound)
{
    const ToolsPage *page = toolsPageOf(bound);
    return page && page->isReady();
}

// "保存失败" with "重试保存": `answer` is set when the user asks to write the same bytes again.
QCoro::Task<void> toolsAskRetry(QPointer<QWidget> place, QString failureText, QString objectName,
                                std::shared_ptr<bool> answer, std::function<void(DesktopModalRoute *)> told)
{
    // With the widget gone nothing is asked and `answer` keeps the false it was created with,
    // which ends the caller's write loop.
    if (place) {
        *answer = co_await askDesktopSaveRetry(place, std::move(failureText), std::move(objectName),
                                               std::move(told));
    }
}

// Collects the controls and, alongside, their keys in `order`: texts, selects, sort field and
// direction, then the time scope. A control added here needs its key appended at the matching
// place.
DesktopListFilterSpec toolsFilters(SystemToolsKind kind, const QString &name, const ToolsBound &bound)
{
    DesktopListFilterSpec filters;
    filters.draftPrefix = QStringLiteral("draft:");
    QStringList order;
    for (const auto &[key, label] : SystemToolsKindTable::textFilters(kind)) {
        DesktopListFilterSpec::Text text{key, label, name + QLatin1Char('-') + key, key, 160};
        // A label of up to four characters gets 68, a longer one 84; a five-character label is the
        // first to take the wider space.
        text.labelWidth = label.size() > 4 ? 84 : 68;
        filters.texts.append(text);
        order.append(key);
    }
    // Makes a callback per key instead of a fixed list, because the dictionaries may be loaded
    // after the definition is built. Each call reads the controller's current choices and gives no
    // options while there is no list or controller.
    const auto optionsOf = [bound, kind](const QString &key) {
        return [bound, kind, key] {
            const DesktopSystemToolsController *controller = bound->list ? bound->list->tools() : nullptr;
            return controller ? SystemToolsDisplay::options(kind, key, controller->choices())
                              : QList<SystemToolsDisplay::Option>();
        };
    };
    for (const auto &[key, label] : SystemToolsKindTable::selectFilters(kind)) {
        DesktopListFilterSpec::Select select =
            DesktopListFilterSpec::Select::of(key, label, name + QLatin1Char('-') + key, {}, 140);
        select.dynamicOptions = optionsOf(key);
        select.focusKey = key;
        filters.selects.append(select);
        order.append(key);
    }
    // A kind without sort fields gets neither select. Otherwise the first field of the table is
    // the default and the direction starts as descending, so the table's order decides how the
    // list is first sorted.
    const SystemToolsKindTable::Entries sorts = SystemToolsKindTable::sortFields(kind);
    if (!sorts.isEmpty()) {
        DesktopListFilterSpec::Select field =
            DesktopListFilterSpec::Select::of(SystemToolsKindTable::orderByColumn, QStringLiteral("排序字段"),
                                              name + QStringLiteral("-sort"), sorts, 120);
        field.defaultValue = sorts.first().first;
        // The direction's options are requested with empty choices, so they must not depend on a
        // loaded dictionary.
        DesktopListFilterSpec::Select direction = DesktopListFilterSpec::Select::of(
            SystemToolsKindTable::isAsc, QStringLiteral("排序方向"), name + QStringLiteral("-direction"),
            SystemToolsDisplay::options(kind, SystemToolsKindTable::isAsc, {}), 100);
        direction.defaultValue = SystemToolsKindTable::descending;
        filters.selects << field << direction;
        order << SystemToolsKindTable::orderByColumn << SystemToolsKindTable::isAsc;
    }
    if (SystemToolsKindTable::dateKeys(kind)) {
        DesktopListFilterSpec::TimeScope scope;
        scope.label =
            kind == SystemToolsKind::files ? QStringLiteral("创建时间") : QStringLiteral("时间范围");
        scope.objectName = name + QStringLiteral("-time");
        scope.focusKey = QStringLiteral("time");
        scope.modes = {QStringLiteral("all"), QStringLiteral("custom")};
        filters.timeScope = scope;
        filters.rangeApplies = DesktopListFilterSpec::RangeApplies::onSearch;
        order.append(QStringLiteral("timeScope"));
    }
    filters.order = order;
    return filters;
}

QList<DesktopListColumnSpec> toolsColumns(SystemToolsKind kind)
{
    QList<DesktopListColumnSpec> columns;
    for (const auto &[key, title] : SystemToolsKindTable::columns(kind)) {
        DesktopListColumnSpec column;
        column.key = key;
        column.title = title;
        // The test is case-sensitive and looks at the end of the key: "createTime" gets width 160
        // and flex 3, while a key such as "status" gets 100 and 2. A new time column needs a key
        // with this ending to get the wider cell.
        const bool time = key.endsWith(QLatin1String("Time"));
        column.width = time ? 160 : 100;
        column.flex = time ? 3 : 2;
        column.sortable = false;
        columns.append(column);
    }
    return columns;
}

// Walks the same column table as toolsColumns(), so the cell at index n belongs to the column at
// index n. Both must keep reading that one table.
QList<DesktopTableRowData> toolsRows(const DesktopSystemToolsList &list)
{
    const DesktopSystemToolsController *controller = list.tools();
    if (!controller) {
        return {};
    }
    const SystemToolsKindTable::Entries columns = SystemToolsKindTable::columns(list.kind());
    QList<DesktopTableRowData> rows;
    for (const SystemToolsRecordPtr &record : controller->records()) {
        QStringList cells;
        for (const auto &[key, title] : columns) {
            cells.append(SystemToolsDisplay::cell(*record, key, controller->choices()));
        }
        // One empty cell follows the data cells: a kind with six columns yields seven cells per
        // row.
        cells.append(QString());
        rows.append(DesktopTableRowData{record->id(), cells, record->id()});
    }
    return rows;
}

// A change a tools question confirmed: its failure's text, or none once it is done. One whose outcome
// nobody could confirm marks the question's route in the words of `act`, so that the next press asks
// first, and the list reads again to show what it did.
QCoro::Task<std::optional<QString>> runToolsChange(std::function<QCoro::Task<void>()> run,
                                                   QPointer<DesktopModalRoute> route, WriteOutcome::Act act,
                                                   QPointer<DesktopSystemToolsController> controller)
{
    QCoro::Task<std::optional<QString>> running =
        DesktopListCore::failureTextOf(std::move(run), route.data(), act);
    std::optional<QString> failure = co_await std::move(running);
    // Only an unconfirmed outcome starts a reload, since the change may have taken effect. The
    // load is not awaited and its own failure is dropped, so the question gets the failure text of
    // the change without delay.
    if (failure && WriteOutcome::isUnknown(route) && controller) {
        ignoringFailure(controller->load());
    }
    co_return failure;
}

} // namespace

// The name is also the prefix for the object names of the page's filters, buttons and dialogs: the
// confirm question for clients is "system-client-page-confirm". Changing one renames all of them.
// The switch has no default, so a compiler can warn when a new kind is not handled.
QString DesktopSystemToolsPage::nameOf(SystemToolsKind kind)
{
    switch (kind) {
    case SystemToolsKind::operationLogs:
        return QStringLiteral("system-operlog-page");
    case SystemToolsKind::loginLogs:
        return QStringLiteral("system-logininfor-page");
    case SystemToolsKind::files:
        return QStringLiteral("system-oss-page");
    case SystemToolsKind::clients:
        return QStringLiteral("system-client-page");
    case SystemToolsKind::pushRecords:
        return QStringLiteral("system-push-page");
    }
    return QString();
}

// Runs with the list already in place, as it reads the kind from it at once. What depends on the
// kind is settled here for good; what depends on rights, selection or loaded data is left to
// callbacks that capture `parts` and test its list, which may be gone by the time they run.
DesktopListPageDefinition DesktopSystemToolsPage::definitionOf(const ToolsBound &parts)
{
    DesktopSystemToolsList *const list = parts->list;
    const SystemToolsKind kind = list->kind();
    const QString name = nameOf(kind);
    const QString label = SystemToolsKindTable::label(kind);
    DesktopListPageDefinition d;
    d.name = name;
    d.listTitle = label;
    d.refreshLabel = QStringLiteral("刷新");
    d.rowNumberWidth = 64;
    d.rowHeight = 48;
    d.minimumTableWidth = kind == SystemToolsKind::loginLogs ? 1600 : 1250;
    d.emptyLabel = QStringLiteral("暂无数据");
    d.loadingLabel = QStringLiteral("加载中");
    d.filterToggle = d.columnSettings = d.exportProgress = d.pageCheckbox = false;
    d.kept.filters = DesktopListPageDefinition::ContextKept::Filters::draftsAndApplied;
    d.kept.appliedPrefix = QStringLiteral("applied:");
    d.kept.pageSizeKey = QStringLiteral("size");
    // Goes through can(), which refuses once the page is closing. This is why the destructor has
    // to save the state before it calls closePage().
    d.kept.keeps = [parts] { return toolsMay(parts, SystemToolsAction::read); };
    d.locked = [parts] {
        const ToolsPage *page = toolsPageOf(parts);
        return page && page->isTransferring();
    };
    d.noAccess = DesktopListPageDefinition::NoAccess{name + QStringLiteral("-no-access"), noAccess, [parts] {
                                                         return !toolsMay(parts, SystemToolsAction::read);
                                                     }};
    // Ticks are offered only when an action that works on ticked rows is allowed: delete takes one
    // or more, edit and unlock exactly one. A new action on the selection has to be added to this
    // test.
    d.ticksRows = [parts] {
        return toolsMay(parts, SystemToolsAction::delete_) || toolsMay(parts, SystemToolsAction::edit) ||
               toolsMay(parts, SystemToolsAction::unlock);
    };
    d.rowTap = DesktopListPageDefinition::RowTap::highlight;
    d.filters = toolsFilters(kind, name, parts);

    d.columns = [kind] { return toolsColumns(kind); };
    d.rows = [parts] { return parts->list ? toolsRows(*parts->list) : QList<DesktopTableRowData>(); };
    d.actionsWidth = 180;

    // The detail of operation logs and push records is the controller's prepared record.
    d.opensDetail = SystemToolsKinds::supports(kind, SystemToolsAction::detail);
    // The detail is reached through the row action added below instead, which carries its own
    // right and readiness check.
    d.detailEye = false;
    d.detail.title = label + QStringLiteral("详情");
    d.detail.objectName = name + QStringLiteral("-detail");
    d.detail.width = 760;
    d.detail.height = 640;
    // Shows the record the controller has prepared, not the row's own record. While there is none,
    // detailBody() gets null and shows its "no detail" text.
    d.detail.content = [parts](DesktopListPage &) -> QWidget * {
        const DesktopSystemToolsController *controller = parts->list ? parts->list->tools() : nullptr;
        return SystemToolsDisplay::detailBody(controller ? controller->form().get() : nullptr,
                                              controller ? controller->choices() : SystemToolsChoices());
    };
    // Empty until the controller holds a prepared record, then that record's id, so the key
    // changes when the content does.
    d.detail.contentKey = [parts] {
        const DesktopSystemToolsController *controller = parts->list ? parts->list->tools() : nullptr;
        return controller && controller->form() ? controller->form()->id() : QString();
    };
    // Lets go of the prepared record, which would otherwise still be held as the controller's form
    // when the next detail or editor opens.
    d.detail.closed = [parts] {
        if (parts->list && parts->list->tools()) {
            parts->list->tools()->closeForm();
        }
    };
    d.detail.deletes = false;

    // Row actions by their rights, pressable while the page is ready.
    const auto row = [parts](QString icon, QString actionLabel, SystemToolsAction right,
                             std::function<void(ToolsPage &, SystemToolsRecordPtr)> run) {
        DesktopListPageDefinition::RowAction action;
        action.icon = std::move(icon);
        action.label = std::move(actionLabel);
        action.shownFor = [parts, right](const QString &) { return toolsMay(parts, right); };
        action.enabledFor = [parts](const QString &) { return toolsReady(parts); };
        // The record is looked up by id at the moment of the press, because the list may have been
        // read again since the row was drawn. If it is no longer there, nothing happens. The
        // returned task is already complete: the page method carries on by itself.
        action.run = [parts, run](const QString &id) {
            ToolsPage *page = toolsPageOf(parts);
            if (const SystemToolsRecordPtr record = parts->list ? parts->list->recordOf(id) : nullptr;
                page && record) {
                run(*page, record);
            }
            return completedTask();
        };
        return action;
    };
    if (SystemToolsKinds::supports(kind, SystemToolsAction::detail)) {
        d.rowActions.append(row(QStringLiteral("visibility"), QStringLiteral("详情"),
                                SystemToolsAction::detail,
                                [](ToolsPage &page, SystemToolsRecordPtr record) { page.detail(record); }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::edit)) {
        d.rowActions.append(row(QStringLiteral("edit"), QStringLiteral("修改"), SystemToolsAction::edit,
                                [](ToolsPage &page, SystemToolsRecordPtr record) { page.edit(record); }));
        DesktopListPageDefinition::RowAction status =
            row(QStringLiteral("lock_outline"), QStringLiteral("停用"), SystemToolsAction::edit,
                [](ToolsPage &page, SystemToolsRecordPtr record) {
                    // Status "0" means active and asks to disable; any other value, an empty one
                    // included, asks to enable. labelFor below makes the same test, and the two
                    // must agree or the button would name a different change from its question.
                    const bool active = record->text(QStringLiteral("status")) == QStringLiteral("0");
                    const QString verb = active ? QStringLiteral("停用") : QStringLiteral("启用");
                    // Held weakly because the question can stay open longer than the controller
                    // lives. A confirm after that fails with the reselect text instead of reaching
                    // a dead object.
                    QPointer<DesktopSystemToolsController> controller = page.inputs().controller;
                    page.confirm(SystemToolsAction::edit, QStringLiteral("切换客户端状态？"),
                                 QStringLiteral("确认") + verb + QStringLiteral("“") +
                                     record->text(QStringLiteral("clientKey")) + QStringLiteral("”？"),
                                 [controller, record] {
                                     return controller
                                                ? controller->status(record)
                                                : refusedTask(DesktopSystemToolsController::reselectText);
                                 });
                });
        // Replaces the fixed label given above according to the row's current status. A row whose
        // record is not found reads as one to enable.
        status.labelFor = [parts](const QString &id) {
            const SystemToolsRecordPtr record = parts->list ? parts->list->recordOf(id) : nullptr;
            return record && record->text(QStringLiteral("status")) == QStringLiteral("0")
                       ? QStringLiteral("停用")
                       : QStringLiteral("启用");
        };
        d.rowActions.append(status);
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::download)) {
        d.rowActions.append(row(QStringLiteral("file_download"), QStringLiteral("下载"),
                                SystemToolsAction::download,
                                [](ToolsPage &page, SystemToolsRecordPtr record) { page.download(record); }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::delete_)) {
        d.rowActions.append(
            row(QStringLiteral("delete_outline"), QStringLiteral("删除"), SystemToolsAction::delete_,
                [](ToolsPage &page, SystemToolsRecordPtr record) { page.remove({record->id()}, true); }));
        // The questions of one row and of the ticked rows, confirmed as every tools question is.
        d.remove.dialogName = name + QStringLiteral("-confirm");
        d.remove.singleTitle = QStringLiteral("删除记录？");
        d.remove.singleText = [label](const QString &) {
            return QStringLiteral("确认删除这条") + label + QStringLiteral("记录？");
        };
        d.remove.batchTitle = QStringLiteral("删除选中记录？");
        d.remove.batchText = [](int count) {
            return QStringLiteral("将删除选中的 ") + QString::number(count) + QStringLiteral(" 条记录。");
        };
        d.remove.confirmLabel = QStringLiteral("确定");
        d.remove.removedToast.clear();
        d.remove.noRight = QStringLiteral("当前没有操作权限");
        d.remove.allowed = [parts] { return toolsMay(parts, SystemToolsAction::delete_); };
    }

    // Tool-bar actions in their tones, each only where the kind offers it and the user may.
    const auto tool = [parts, name](QString toolLabel, QString part, ToolsTone tone, SystemToolsAction right,
                                    std::function<bool()> enabled, std::function<void(ToolsPage &)> run) {
        // The counterpart of `row` for the tool bar: `allowed` asks for the right, `enabled` comes
        // from the caller, and a press does nothing once the page is gone.
        DesktopListPageDefinition::ToolbarAction action{std::move(toolLabel), name + QLatin1Char('-') + part};
        action.plainTone = tone;
        action.allowed = [parts, right] { return toolsMay(parts, right); };
        action.enabled = std::move(enabled);
        action.run = [parts, run] {
            if (ToolsPage *page = toolsPageOf(parts)) {
                run(*page);
            }
            return completedTask();
        };
        return action;
    };
    const auto ready = [parts] { return toolsReady(parts); };
    // With `one` set exactly one row must be ticked, otherwise at least one. With three rows
    // ticked edit is disabled and delete enabled; with none both are disabled.
    const auto ticked = [parts](bool one) {
        return [parts, one] {
            const qsizetype count = parts->list ? parts->list->selectedRecords().size() : 0;
            return toolsReady(parts) && (one ? count == 1 : count > 0);
        };
    };
    const auto selected = [parts] {
        return parts->list ? parts->list->selectedRecords() : QList<SystemToolsRecordPtr>();
    };
    if (SystemToolsKinds::supports(kind, SystemToolsAction::create)) {
        // A null record tells edit() to create a client, which it then checks against the create
        // right instead of the edit right.
        d.toolbarActions.append(tool(QStringLiteral("新增"), QStringLiteral("create"), ToolsTone::Primary,
                                     SystemToolsAction::create, ready,
                                     [](ToolsPage &page) { page.edit(nullptr); }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::edit)) {
        d.toolbarActions.append(tool(QStringLiteral("修改"), QStringLiteral("edit"), ToolsTone::Success,
                                     SystemToolsAction::edit, ticked(true), [selected](ToolsPage &page) {
                                         const QList<SystemToolsRecordPtr> records = selected();
                                         // Counted again at the press, since the selection is read
                                         // afresh here and need not be the one the button's state
                                         // was computed from.
                                         if (records.size() == 1) {
                                             page.edit(records.first());
                                         }
                                     }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::upload)) {
        d.toolbarActions.append(tool(QStringLiteral("上传文件"), QStringLiteral("upload-file"),
                                     ToolsTone::Primary, SystemToolsAction::upload, ready,
                                     [](ToolsPage &page) { page.upload(false); }));
        d.toolbarActions.append(tool(QStringLiteral("上传图片"), QStringLiteral("upload-image"),
                                     ToolsTone::Primary, SystemToolsAction::upload, ready,
                                     [](ToolsPage &page) { page.upload(true); }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::delete_)) {
        d.toolbarActions.append(tool(QStringLiteral("删除"), QStringLiteral("delete"), ToolsTone::Danger,
                                     SystemToolsAction::delete_, ticked(false), [selected](ToolsPage &page) {
                                         QStringList ids;
                                         for (const SystemToolsRecordPtr &record : selected()) {
                                             ids.append(record->id());
                                         }
                                         // Passes false for `single` even when just one row is
                                         // ticked, so a delete from the tool bar is told apart
                                         // from one started in a row.
                                         page.remove(ids, false);
                                     }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::clean)) {
        d.toolbarActions.append(tool(
            QStringLiteral("清空"), QStringLiteral("clean"), ToolsTone::Danger, SystemToolsAction::clean,
            ready, [label](ToolsPage &page) {
                QPointer<DesktopSystemToolsController> controller = page.inputs().controller;
                page.confirm(SystemToolsAction::clean, QStringLiteral("清空") + label + QStringLiteral("？"),
                             QStringLiteral("此操作清空全部日志，并非仅当前筛选结果。"), [controller] {
                                 return controller ? controller->clean()
                                                   : refusedTask(DesktopSystemToolsController::reselectText);
                             });
            }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::unlock)) {
        d.toolbarActions.append(tool(
            QStringLiteral("解锁"), QStringLiteral("unlock"), ToolsTone::Primary, SystemToolsAction::unlock,
            ticked(true), [selected](ToolsPage &page) {
                const QList<SystemToolsRecordPtr> records = selected();
                if (records.size() != 1) {
                    return;
                }
                const SystemToolsRecordPtr record = records.first();
                QPointer<DesktopSystemToolsController> controller = page.inputs().controller;
                page.confirm(SystemToolsAction::unlock, QStringLiteral("解锁用户？"),
                             QStringLiteral("确认解锁用户“") + record->text(QStringLiteral("userName")) +
                                 QStringLiteral("”？"),
                             [controller, record] {
                                 return controller ? controller->unlock(record)
                                                   : refusedTask(DesktopSystemToolsController::reselectText);
                             });
            }));
    }
    if (SystemToolsKinds::supports(kind, SystemToolsAction::export_)) {
        d.toolbarActions.append(tool(QStringLiteral("导出"), QStringLiteral("export"), ToolsTone::Warning,
                                     SystemToolsAction::export_, ready,
                                     [](ToolsPage &page) { page.exportList(); }));
        // last() is the export action appended just above, so nothing may be appended between the
        // two statements.
        d.toolbarActions.last().labelNow = [parts] {
            const ToolsPage *page = toolsPageOf(parts);
            return page && page->isTransferring() ? QStringLiteral("正在导出…") : QStringLiteral("导出");
        };
    }
    return d;
}

// One unit is built on first use and shared by all pages of this class, so its callbacks may keep
// nothing of a single page and take everything from the `bound` they are handed.
const DesktopSystemToolsPage::Unit &DesktopSystemToolsPage::unit()
{
    static const Unit unit{
        .list =
            [](const ToolsBound &bound) {
                const auto show = [bound](const QString &id) {
                    DesktopSystemToolsList *list = bound->list;
                    if (list && list->tools()) {
                        // Starts the preparation and does not wait for it. The detail's content
                        // finds the result later in the controller's form, and a failure of the
                        // task is dropped at this point.
                        ignoringFailure(list->tools()->prepare(list->recordOf(id)));
                    }
                };
                return new DesktopSystemToolsList(
                    bound->inputs.controller, [bound] { return toolsMay(bound, SystemToolsAction::read); },
                    show);
            },
        .define = &DesktopSystemToolsPage::definitionOf,
        .context = [](const ToolsBound &bound) { return bound->inputs.context.data(); },
    };
    return unit;
}

DesktopSystemToolsPage::DesktopSystemToolsPage(DesktopSystemToolsPageInputs inputs, QWidget *parent)
    : DesktopRightsListPageOf(unit(), std::move(inputs), parent)
{
    setObjectName(nameOf(kind()));
    // The dialog slot and the notifier are created before the first changed() because
    // rightsChanged() and the dialog methods use them without testing for null.
    state().dialogs = new DesktopListOneDialog(this);
    state().revision = new OwnedNotifier(this);
    connect(list(), &ChangeNotifier::changed, this, &ToolsPage::reportBusy);
    changed();
}

DesktopSystemToolsPage::~DesktopSystemToolsPage()
{
    // Kept while the page still answers for its rights: the list page's own save comes after the page
    // has let go of them and would keep nothing.
    savePageState();
    closePage();
}

// The one place where rights are decided. Reading is a condition for every other action: a user
// who may delete but not read gets false for both. A missing `allowed` callback, a kind that does
// not support the action and a closing page refuse as well.
bool DesktopSystemToolsPage::can(SystemToolsAction action) const
{
    const DesktopSystemToolsPageInputs &given = inputs();
    return !state().busy.isClosing() && SystemToolsKinds::supports(kind(), action) && given.allowed &&
           given.allowed(SystemToolsAction::read) && given.allowed(action);
}

// Two kinds of work count: the controller's own and a transfer, which only this page knows of.
// Without a controller the page is never idle.
bool DesktopSystemToolsPage::isIdle() const
{
    const DesktopSystemToolsController *c = inputs().controller;
    return c && !c->isBusy() && !state().transferring;
}

// isIdle() has to come before the reads through `c`, because it is what rules out a null
// controller. A load that ended in an error also makes the page not ready, so its actions stay
// disabled until the error is cleared.
bool DesktopSystemToolsPage::isReady() const
{
    const DesktopSystemToolsController *c = inputs().controller;
    return can(SystemToolsAction::read) && isIdle() && !c->isLoading() && !c->error();
}

// Three places can hold a dialog: the page's own slot, and the detail and delete question of the
// list page. Leaving one out would let two dialogs open over each other.
bool DesktopSystemToolsPage::isDialogOpen() const
{
    return (state().dialogs && state().dialogs->isOpen()) || isDetailOpen() || isDeleteAsked();
}

DesktopSaveLocationChooser DesktopSystemToolsPage::chooser() const
{
    return inputs().saveLocation ? inputs().saveLocation : systemSaveLocationChooser();
}

// A changed signature taken here ends a running transfer at its next check, because runTransfer()
// compares it with the one it started with.
void DesktopSystemToolsPage::setInputs(DesktopSystemToolsPageInputs inputs)
{
    // A rebuild without its own save location or file chooser keeps the page's.
    takeInputs(std::move(inputs),
               [](DesktopSystemToolsPageInputs &taken, const DesktopSystemToolsPageInputs &kept) {
                   if (!taken.saveLocation) {
                       taken.saveLocation = kept.saveLocation;
                   }
                   if (!taken.fileChooser) {
                       taken.fileChooser = kept.fileChooser;
                   }
               });
    changed();
}

// Handles new rights from the inside out: open dialogs first hear of them through the revision,
// those whose right is gone are closed, and then the list is read again or emptied. changed()
// comes last so that the rebuild sees the final state.
void DesktopSystemToolsPage::rightsChanged()
{
    state().revision->notify();
    DesktopSystemToolsController *controller = inputs().controller;
    // The number is the action that was passed to showThen() when the dialog opened, cast back
    // here. If an unlock question is open and the unlock right goes, the question closes; losing
    // the export right leaves it open.
    if (const std::optional<int> right = state().dialogs->right(); right && !can(SystemToolsAction(*right))) {
        state().dialogs->dismiss();
        if (controller) {
            controller->closeForm();
        }
    }
    // The delete question is not held in the dialog slot, so the check above does not reach it.
    if (!can(SystemToolsAction::delete_)) {
        dismissDelete();
    }
    if (can(SystemToolsAction::read)) {
        if (controller) {
            ignoringFailure(list()->load());
        }
    } else {
        if (controller) {
            controller->suspend();
        }
        list()->clearSelection();
        // What was typed and applied goes with the right, and so does the saved state.
        reset();
        if (DesktopWorkspaceContextController *context = inputs().context) {
            context->update(DesktopWorkspaceContextSnapshot());
        }
    }
    changed();
}

// Runs on each change of the list and whenever the transfer flag flips, so the reported state
// covers both sources of work.
void DesktopSystemToolsPage::reportBusy()
{
    const DesktopSystemToolsController *c = inputs().controller;
    reportBusyState((c && c->isBusy()) || state().transferring);
}

// Does nothing once the page is closing, as late callbacks of dialogs and coroutines still end
// here and must not rebuild it.
void DesktopSystemToolsPage::changed()
{
    if (!state().busy.isClosing()) {
        reportBusy();
        rebuild();
    }
}

// Shared by the status switch, unlock and clean. The request is dropped silently if the page is
// not ready, the right is missing or another dialog is open. `run` starts the change only once the
// user confirms, and must guard its own captures until then.
void DesktopSystemToolsPage::confirm(SystemToolsAction action, QString title, QString message,
                                     std::function<QCoro::Task<void>()> run)
{
    if (!isReady() || !can(action) || isDialogOpen()) {
        return;
    }
    QPointer<ToolsPage> self(this);
    // Emptying a log is a delete; a status switch or an unlock is a change that is stored.
    const WriteOutcome::Act act =
        action == SystemToolsAction::clean ? WriteOutcome::Act::remove : WriteOutcome::Act::save;
    // The question needs its run callback before its route exists. Both callbacks share this slot:
    // the opened one fills it, and the run one reads it at the press, so an unconfirmed outcome is
    // marked on the right route. A plain copy of the pointer would stay null.
    const auto route = std::make_shared<QPointer<DesktopModalRoute>>();
    const QPointer<DesktopSystemToolsController> controller = inputs().controller;
    const DesktopListQuestion asked{
        nameOf(kind()) + QStringLiteral("-confirm"),
        std::move(title),
        std::move(message),
        QStringLiteral("当前没有操作权限"),
        [self, action] { return self && self->can(action); },
        [run, route, act, controller] { return runToolsChange(run, *route, act, controller); },
        false,
        QStringLiteral("确定"),
        DesktopModalActionTone::Danger};
    const DesktopListOneDialog::Show show = [self, asked,
                                             route](std::function<void(DesktopModalRoute *)> opened) {
        return DesktopListCore::ask(self, asked, [route, opened](DesktopModalRoute *shown) {
            *route = shown;
            opened(shown);
        });
    };
    // The action goes along as a number so that rightsChanged() knows which right the dialog
    // depends on. The task is not awaited; the page rebuilds when the dialog has closed, if it
    // still exists.
    DesktopListOneDialog::showThen(state().dialogs, int(action), show, [self] {
        if (self) {
            self->changed();
        }
    });
}

// Deletes go through the list page's own question with the texts from the definition, not through
// confirm().
void DesktopSystemToolsPage::remove(const QStringList &ids, bool single)
{
    if (isReady() && can(SystemToolsAction::delete_) && !isDialogOpen()) {
        askDelete(ids, single, QString());
    }
}

// Hands over the id only; the fields shown come from the record the controller prepares for it.
void DesktopSystemToolsPage::detail(SystemToolsRecordPtr record)
{
    if (record && isReady() && can(SystemToolsAction::detail) && !isDialogOpen()) {
        openDetail(record->id());
    }
}

void DesktopSystemToolsPage::edit(SystemToolsRecordPtr record)
{
    // Decided before `record` is moved into the editor's inputs below; after the move it would be
    // null and every edit would count as a create.
    const SystemToolsAction action = record ? SystemToolsAction::edit : SystemToolsAction::create;
    DesktopSystemToolsController *controller = inputs().controller;
    if (!controller || !isReady() || !can(action) || isDialogOpen()) {
        return;
    }
    QPointer<ToolsPage> self(this);
    DesktopSystemClientEditorInputs editor;
    editor.controller = controller;
    editor.record = std::move(record);
    // Asked by the editor while it is open, so a right lost in the meantime is noticed; the shared
    // revision signals when to ask again.
    editor.canSave = [self, action] { return self && self->can(action); };
    editor.revision = state().revision;
    QPointer<DesktopSystemToolsController> guarded(controller);
    const DesktopListOneDialog::Show show = [self, editor](std::function<void(DesktopModalRoute *)> opened) {
        // The captured inputs are const inside the lambda, so a copy takes the `opened` callback.
        DesktopSystemClientEditorInputs given = editor;
        given.opened = std::move(opened);
        return showDesktopSystemClientEditor(self, std::move(given));
    };
    // The form is closed even if the page went away while the editor was open, since the
    // controller may outlive it. Each pointer is tested for itself.
    DesktopListOneDialog::showThen(state().dialogs, int(action), show, [guarded, self] {
        if (guarded) {
            guarded->closeForm();
        }
        if (self) {
            self->changed();
        }
    });
}

void DesktopSystemToolsPage::upload(bool images)
{
    if (isReady() && can(SystemToolsAction::upload) && !isDialogOpen()) {
        runUpload(this, images);
    }
}

// Uses `self` and its state before the first wait, so it may be started only from a living, ready
// page, as upload() does.
QCoro::Task<void> DesktopSystemToolsPage::runUpload(QPointer<DesktopSystemToolsPage> self, bool images)
{
    DesktopSystemToolsUploadInputs upload;
    upload.controller = self->inputs().controller;
    upload.images = images;
    upload.canUpload = [self] { return self && self->can(SystemToolsAction::upload); };
    upload.revision = self->state().revision;
    upload.chooser = self->inputs().fileChooser;
    const DesktopListOneDialog::Show show = [self, upload](std::function<void(DesktopModalRoute *)> opened) {
        DesktopSystemToolsUploadInputs given = upload;
        given.opened = std::move(opened);
        return showDesktopSystemToolsUploadDialog(self, std::move(given));
    };
    // The wait ends when the dialog closes, however it was closed. Page, right and controller may
    // all have changed by then and are tested anew.
    co_await DesktopListOneDialog::showThen(self->state().dialogs, int(SystemToolsAction::upload), show, {});
    // A fresh list after any close: what was uploaded shows.
    if (self && self->can(SystemToolsAction::read) && self->inputs().controller) {
        QPointer<DesktopSystemToolsController> controller = self->inputs().controller;
        self->list()->clearSelection();
        co_await controller->load();
    }
    // Tested once more because the load above was another wait during which the page can go.
    if (self) {
        self->changed();
    }
}

// isReady() also keeps a second transfer out, because the page is not idle while one runs.
void DesktopSystemToolsPage::exportList()
{
    if (isReady() && can(SystemToolsAction::export_)) {
        runTransfer(this, SystemToolsAction::export_, nullptr);
    }
}

void DesktopSystemToolsPage::download(SystemToolsRecordPtr record)
{
    if (record && isReady() && can(SystemToolsAction::download)) {
        runTransfer(this, SystemToolsAction::download, std::move(record));
    }
}

// Fetches the bytes once, then tries to write them until that works or someone gives up. A record
// means a download, null means an export. `self` and the controller must be alive at the start,
// which the isReady() check of both callers ensures.
QCoro::Task<void> DesktopSystemToolsPage::runTransfer(QPointer<DesktopSystemToolsPage> self,
                                                      SystemToolsAction action, SystemToolsRecordPtr record)
{
    QPointer<DesktopSystemToolsController> controller = self->inputs().controller;
    // Generation and signature are noted before the first wait so that any later difference shows
    // the transfer belongs to an earlier state. Kind and chooser are copied for use after waits.
    const int generation = controller->mutationGeneration();
    const QString signature = self->inputs().signature;
    const SystemToolsKind kind = self->kind();
    const DesktopSaveLocationChooser chooser = self->chooser();
    // A page gone, a suspended controller, changed rights or a lost right end the transfer without a word.
    const std::function<bool()> cancelled = [self, controller, generation, signature, action] {
        return !self || !controller || controller->mutationGeneration() != generation ||
               self->inputs().signature != signature || !self->can(action);
    };
    // Set before the first wait, so a second press in the meantime finds the page not idle.
    self->state().transferring = true;
    self->changed();
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        QCoro::Task<QByteArray> fetching = record ? controller->download(record) : controller->exportList();
        bytes = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && !cancelled()) {
        DesktopToast::showError(self, failureListText(failure));
    }
    QString name;
    // A download is named after originalName, or fileName if that is empty. An export leaves the
    // name empty and is saved under the kind's label instead.
    if (record) {
        name = record->text(QStringLiteral("originalName"));
        if (name.isEmpty()) {
            name = record->text(QStringLiteral("fileName"));
        }
    }
    // Not entered after a failed fetch. It is left on a finished write, a write that returned
    // false, a cancelled transfer or a declined retry; only a failed write that the user wants
    // repeated goes round again.
    while (!failure && !cancelled()) {
        std::exception_ptr writing;
        bool written = false;
        try {
            QCoro::Task<bool> saving =
                record ? saveDesktopOssFile(bytes, name, cancelled, chooser)
                       : saveDesktopExcelExport(bytes, SystemToolsKindTable::label(kind), cancelled, chooser);
            written = co_await std::move(saving);
        } catch (...) {
            // The exception is kept and dealt with after the handler, because C++ does not allow
            // co_await inside a catch block and the retry question has to be awaited.
            writing = std::current_exception();
        }
        // Checked before any message: after a lost right neither the success toast nor the retry
        // question appears, even if the file was written.
        if (cancelled()) {
            break;
        }
        if (!writing) {
            // False without an exception means no file was saved; the loop then ends with no
            // toast.
            if (written) {
                DesktopToast::showSuccess(self, QStringLiteral("文件已保存"));
            }
            break;
        }
        // The same bytes again, without another request, while the user asks for it.
        auto again = std::make_shared<bool>(false);
        const QString text = failureListText(writing);
        const QString dialogName = nameOf(kind) + QStringLiteral("-save-failed");
        QPointer<QWidget> over(self.data());
        const DesktopListOneDialog::Show show = [over, text, dialogName,
                                                 again](std::function<void(DesktopModalRoute *)> opened) {
            return toolsAskRetry(over, text, dialogName, again, std::move(opened));
        };
        // Tagged with the transfer's action, so rightsChanged() closes the question when that
        // right is lost. The answer then stays false and the loop ends. Each round makes a new
        // answer, so an earlier yes does not carry over.
        co_await DesktopListOneDialog::showThen(self->state().dialogs, int(action), show, {});
        if (!self || !*again) {
            break;
        }
    }
    // Each way out of the loop is a break so that it passes here: a living page must have its flag
    // cleared, or it would stay busy and refuse further actions.
    if (!self) {
        co_return;
    }
    self->state().transferring = false;
    self->changed();
}
