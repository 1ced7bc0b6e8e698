/*
 * Puts worker registrations on the shared list page, with columns, filters, row and tool-bar
 * actions, and the dialogs those actions open. The closures built by rosterDefinition hold a row's
 * id and look the registration up again when they run, then call openRosterForm or actOnRoster.
 * Those two check the controller and start a coroutine that waits for the dialog's answer. All of
 * them share one Bound with the inputs, the page pointer and the state. Each dialog is noted in
 * that state so that the destructor can close it, and the controller's change signal keeps the
 * tab's busy mark in step with running writes.
 */
#include "features/workers/pages/desktop_av_worker_roster_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/av_worker_roster_list.h"
#include "features/workers/pages/desktop_av_worker_roster_action_dialog.h"
#include "features/workers/pages/desktop_av_worker_roster_form.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_text_actions.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QHash>

#include <algorithm>

namespace {

using A = DesktopFeatureAction;

const QString emptyCell = QStringLiteral("—");

// The label of a dictionary value: the last option holding it wins; an unknown value shows as it is.
QString rosterCellLabel(const QList<WorkerManagementDictOption> &options, const std::optional<QString> &value)
{
    if (!value || value->isEmpty()) {
        return emptyCell;
    }
    // With an empty option list, as when the controller is gone, the loop finds nothing and the
    // raw code stays.
    QString label = *value;
    for (const WorkerManagementDictOption &option : options) {
        if (option.dictValue == *value) {
            label = option.dictLabel;
        }
    }
    return label;
}

// A null scope becomes an empty text, matches neither code and ends as the dash, like an unknown
// scope. An assigned scope shows how many project ids the member holds: three ids give 指定项目(3),
// none give 指定项目(0).
QString rosterScopeCell(const WorkerManagementMember &member)
{
    const QString scope = member.projectScopeType.value_or(QString());
    if (scope == QLatin1String("all")) {
        return QStringLiteral("全部有效项目");
    }
    if (scope == QLatin1String("assigned")) {
        return QStringLiteral("指定项目(%1)").arg(member.projectIds.size());
    }
    return emptyCell;
}

// Null and the empty text both end as the dash; the optional is tested before it is read.
QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : emptyCell;
}

using RosterPage = DesktopAvWorkerRosterPage;
using RosterColumn = DesktopListColumnOf<AvWorkerRoster>;

// Drops destroyed and closed routes before adding the new one, so the list does not grow with
// every dialog opened. The pointers are weak: the page can close a route through them but does not
// keep it alive.
void trackRosterDialog(const RosterPage::Bound &bound, DesktopModalRoute *route)
{
    bound->state.dialogs.removeIf(
        [](const QPointer<DesktopModalRoute> &known) { return !known || !known->isOpen(); });
    bound->state.dialogs.append(route);
}

// Takes its arguments by value because it runs on after openRosterForm has returned; a reference
// would dangle after the first suspension. Only the member id goes to the form, which reads the
// registration itself; without a row the id is empty and the form registers a new worker.
QCoro::Task<void> runRosterForm(RosterPage::Bound bound, std::optional<AvWorkerRoster> roster, bool readOnly)
{
    QPointer<DesktopListPage> self = bound->page;
    QPointer<AvWorkerRosterController> controller = bound->inputs.roster;
    const std::optional<QString> memberId =
        roster ? std::optional<QString>(roster->memberId()) : std::nullopt;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [bound, self, controller, memberId,
                                                readOnly](DesktopModalRoute *route) -> QWidget * {
        trackRosterDialog(bound, route);
        return new DesktopAvWorkerRosterForm(
            controller, memberId, readOnly,
            [self] {
                // The form stands in the window's overlay, not in the page, so the page is held
                // weakly and tested before it is marked.
                if (self) {
                    DesktopWorkspaceEditScope::markChanged(self);
                }
            },
            route);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(self, builder);
    const std::optional<bool> saved = co_await shown;
    // The page may have gone during the wait. It is tested first because both the toast and the
    // saved mark need it.
    if (!self) {
        co_return;
    }
    // A dialog that closes without an answer counts as not saved. The right to read is asked
    // again, so a save that ends after the right was lost is not announced.
    if (saved.value_or(false) && controller && !controller->isDisposed() && controller->canRead()) {
        DesktopToast::showSuccess(self, QStringLiteral("保存成功"));
    }
    // Runs after a cancel as well as after a save: once the form is closed no edit is left in it,
    // and without this the tab would keep the changed mark set by the callback above.
    DesktopWorkspaceEditScope::markSaved(self);
}

// The gate before every form, whether it comes from a row, the tool bar or openForm. It quietly
// does nothing while a write runs or when the page, the controller or the right to read is
// missing. An empty roster means a new worker.
void openRosterForm(const RosterPage::Bound &bound, std::optional<AvWorkerRoster> roster, bool readOnly)
{
    AvWorkerRosterController *controller = bound->inputs.roster;
    if (!bound->page || !controller || controller->isWriting() || controller->isDisposed() ||
        !controller->canRead()) {
        return;
    }
    // Cleared before the dialog opens, so that an error left by an earlier action is not carried
    // into it.
    controller->clearActionError();
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle, so this function returns when the coroutine first suspends.
    runRosterForm(bound, std::move(roster), readOnly);
}

// The rows, the verb and the direction are copies fixed at the click, so a list reload while the
// dialog is open does not change what it was opened for. Unlike runRosterForm it leaves the
// changed and saved marks alone, since its dialog reports no edits to the page.
QCoro::Task<void> runRosterAct(RosterPage::Bound bound, DesktopFeatureAction action,
                               QList<AvWorkerRoster> rosters, QString verb, bool restricted)
{
    QPointer<DesktopListPage> self = bound->page;
    QPointer<AvWorkerRosterController> controller = bound->inputs.roster;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [bound, controller, action, rosters, verb,
                                                restricted](DesktopModalRoute *route) -> QWidget * {
        trackRosterDialog(bound, route);
        return new DesktopAvWorkerRosterActionDialog(controller, action, rosters, verb, restricted, route);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(self, builder);
    const std::optional<bool> done = co_await shown;
    if (self && done.value_or(false) && controller && !controller->isDisposed() && controller->canRead()) {
        // The verb chosen in actOnRoster makes the text: 离场 gives 离场成功.
        DesktopToast::showSuccess(self, verb + QStringLiteral("成功"));
    }
}

// Turns an action and its rows into the verb and direction the dialog needs. An empty list stops
// at the first test, because the code after it reads the first row.
void actOnRoster(const RosterPage::Bound &bound, DesktopFeatureAction action, QList<AvWorkerRoster> rosters)
{
    AvWorkerRosterController *controller = bound->inputs.roster;
    if (!bound->page || !controller || controller->isWriting() || rosters.isEmpty()) {
        return;
    }
    // One action works both ways: a row that is not blacklisted is to be restricted, a blacklisted
    // one released. The first row decides for the whole list, which fits the row button, as it
    // passes a single row.
    const bool restricted = rosters.first().status() != QLatin1String("blacklisted");
    QString verb;
    switch (action) {
    case A::enter:
        verb = QStringLiteral("进场");
        break;
    case A::leave:
        verb = QStringLiteral("离场");
        break;
    case A::restrict:
        verb = restricted ? QStringLiteral("限制") : QStringLiteral("解除限制");
        break;
    default:
        // Deletion takes the default branch, so another action routed through here needs a case of
        // its own or it would be worded as a deletion.
        verb = QStringLiteral("删除");
        break;
    }
    controller->clearActionError();
    runRosterAct(bound, action, std::move(rosters), verb, restricted);
}

// A running save or action marks the tab busy.
void followRosterBusy(const RosterPage::Bound &bound)
{
    const bool busy = bound->inputs.roster && bound->inputs.roster->isWriting();
    // The mark is sent only when it differs from the last one sent. However many change signals
    // arrive during one write, the first sets markedBusy to true and the others do nothing until
    // the write ends.
    if (bound->page && busy != bound->state.markedBusy) {
        bound->state.markedBusy = busy;
        DesktopWorkspaceEditScope::markBusy(bound->page, busy);
    }
}

// Builds the columns with three small makers: one for the shared, unsorted shape, one for plain
// text fields and one for codes shown by their label. The cell functions hold the controller
// weakly and read its options when called, so labels can appear once the dictionaries are loaded,
// without building the columns again.
DesktopListColumnTable<AvWorkerRoster> rosterColumns(const RosterPage::Bound &bound)
{
    QPointer<AvWorkerRosterController> roster = bound->inputs.roster;
    const auto column = [](const char *key, const char *title, qreal width, RosterColumn::Cell cell) {
        // The titles are Chinese narrow literals and must be decoded as UTF-8; Latin-1 would
        // garble them. The keys are plain ASCII, so Latin-1 is enough.
        return RosterColumn::text(QString::fromLatin1(key), QString::fromUtf8(title), width, std::move(cell))
            .unsorted();
    };
    const auto member = [](QString WorkerManagementMember::*field) {
        return [field](const AvWorkerRoster &row) { return row.member.*field; };
    };
    // Takes the controller's getter rather than its list, so each call sees the present options.
    // With the controller gone the list is empty and the cell shows the raw code.
    const auto dictionary =
        [roster](const QList<WorkerManagementDictOption> &(AvWorkerRosterController::*options)() const,
                 std::optional<QString> WorkerManagementMember::*field) {
            return [roster, options, field](const AvWorkerRoster &row) {
                return rosterCellLabel(roster ? ((*roster).*options)() : QList<WorkerManagementDictOption>(),
                                       row.member.*field);
            };
        };
    // The name is a link that opens the registration read-only, while no write runs.
    RosterColumn name =
        column("name", "姓名", 110, member(&WorkerManagementMember::workerNameSnapshot)).flexed(1);
    name.spec.cellBuilder = [bound](const DesktopTableRowData &row,
                                    int cellIndex) -> std::optional<DesktopTableCell> {
        const QString id = row.id;
        std::function<void()> open = [bound, id] { openRosterForm(bound, bound->rowWithId(id), true); };
        // Read when the cell is built. openRosterForm asks again at the click, so a link built
        // before a write began still opens nothing during it.
        const bool busy = !bound->inputs.roster || bound->inputs.roster->isWriting();
        return desktopTableTextActionCell(
            {{row.cells.value(cellIndex), DesktopPalette::accent, busy ? std::function<void()>() : open}});
    };
    // The identity card number is a plain text and is tested with isEmpty, while the price and the
    // creation time are optional and go through orDash.
    return DesktopListColumnTable<AvWorkerRoster>({
        name,
        column("phone", "手机号", 125, member(&WorkerManagementMember::phoneSnapshot)),
        column("idcard", "身份证号", 190,
               [](const AvWorkerRoster &row) { return row.idCardNo.isEmpty() ? emptyCell : row.idCardNo; }),
        column("status", "进场状态", 110,
               [](const AvWorkerRoster &row) { return RosterPage::statusLabel(row.member.auditStatus); }),
        column("account", "账号状态", 90,
               [](const AvWorkerRoster &row) { return RosterPage::accountLabel(row.accountStatus); }),
        column("work", "默认工种", 110,
               dictionary(&AvWorkerRosterController::workTypes, &WorkerManagementMember::workType))
            .flexed(1),
        column(
            "employment", "用工类型", 100,
            dictionary(&AvWorkerRosterController::employmentTypes, &WorkerManagementMember::employmentType)),
        column("skill", "技能等级", 100,
               dictionary(&AvWorkerRosterController::skillLevels, &WorkerManagementMember::skillLevel)),
        column("price", "默认班单价", 115,
               [](const AvWorkerRoster &row) { return orDash(row.member.normalUnitPrice); })
            .aligned(Qt::AlignRight | Qt::AlignVCenter)
            .figure(),
        column("scope", "项目范围", 110,
               [](const AvWorkerRoster &row) { return rosterScopeCell(row.member); }),
        column("created", "预录时间", 170,
               [](const AvWorkerRoster &row) { return orDash(row.member.createTime); }),
    });
}

} // namespace

// The table is built on the first call and kept. A code it does not hold comes back unchanged.
// Both the status column and the status filter take their words from here, so the two agree.
QString DesktopAvWorkerRosterPage::statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("pending"), QStringLiteral("待审核/待进场")},
                                                {QStringLiteral("approved"), QStringLiteral("在场")},
                                                {QStringLiteral("rejected"), QStringLiteral("已驳回")},
                                                {QStringLiteral("left"), QStringLiteral("已离场")},
                                                {QStringLiteral("blacklisted"), QStringLiteral("已限制")}};
    return labels.value(status, status);
}

// Only 0 and 1 have words. Another code shows as it is, and an empty one gives the dash, whereas
// statusLabel returns an empty text for it.
QString DesktopAvWorkerRosterPage::accountLabel(const QString &status)
{
    if (status == QLatin1String("0")) {
        return QStringLiteral("正常");
    }
    if (status == QLatin1String("1")) {
        return QStringLiteral("停用");
    }
    return status.isEmpty() ? emptyCell : status;
}

namespace {

// Builds the page's definition from closures that ask the controller anew each time, so the
// buttons follow rights and row states without a new definition. For the tool bar, allowed asks
// for the right as such, and enabled asks what the ticked rows permit.
DesktopListPageDefinition rosterDefinition(const RosterPage::Bound &bound)
{
    QPointer<AvWorkerRosterController> roster = bound->inputs.roster;
    // False when the controller is gone or the id is no longer among the rows, so an outdated id
    // enables nothing.
    const auto eligible = [roster, bound](const QString &id, A action) {
        const std::optional<AvWorkerRoster> row = bound->rowWithId(id);
        return roster && row && roster->eligible(*row, action);
    };

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-av-worker-roster");
    definition.listTitle = QStringLiteral("工人预录");
    definition.refreshLabel = QStringLiteral("刷新");

    DesktopListFilterSpec &filters = definition.filters;
    filters.texts = {
        {AvWorkerRosterQuery::nameKey, QStringLiteral("工人姓名"),
         QStringLiteral("desktop-av-worker-roster-name"), QStringLiteral("roster-name"), 200},
        {AvWorkerRosterQuery::phoneKey, QStringLiteral("手机号"),
         QStringLiteral("desktop-av-worker-roster-phone"), QStringLiteral("roster-phone"), 200},
    };
    QList<DesktopListFilterSpec::Option> states;
    // These are the codes of statusLabel's table, in the order the filter offers them. A status
    // added there must be added here too before it can be filtered.
    for (const QString &code :
         {QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected"),
          QStringLiteral("left"), QStringLiteral("blacklisted")}) {
        states.append({code, RosterPage::statusLabel(code)});
    }
    filters.selects = {
        DesktopListFilterSpec::Select::of(AvWorkerRosterQuery::statusKey, QStringLiteral("进场状态"),
                                          QStringLiteral("desktop-av-worker-roster-status"), states)};

    // The rows come through a closure, so the table reads the current ones. memberId is the row
    // id, the key with which the closures below find a registration again.
    rosterColumns(bound).define(
        definition, [bound] { return bound->rows(); }, &AvWorkerRoster::memberId,
        [](const AvWorkerRoster &row) { return row.member.workerNameSnapshot; });
    definition.actionsWidth = 330;
    definition.actionsText = QStringLiteral("详情");
    definition.actionsTooltip = QStringLiteral("详情");
    // Rows can be ticked whatever the user's rights; the edit and delete buttons judge the ticks
    // themselves.
    definition.ticksRows = [] { return true; };
    definition.detail.open = [bound](const QString &id) {
        // Tested before the call, because openRosterForm takes an empty roster to mean a new
        // worker.
        if (const std::optional<AvWorkerRoster> row = bound->rowWithId(id)) {
            openRosterForm(bound, row, true);
        }
    };

    // Makes a row button that is shown by eligibility and looks its row up again when run; a row
    // that has left the list does nothing. Edit opens the form, the other actions go to
    // actOnRoster as a list of one. The task returned is already complete, so the button does not
    // wait for the dialog to close.
    const auto rowAction = [bound, eligible](A action, const QString &label) {
        DesktopListPageDefinition::RowAction made;
        made.label = label;
        made.shownFor = [eligible, action](const QString &id) { return eligible(id, action); };
        made.run = [bound, action](const QString &id) {
            if (const std::optional<AvWorkerRoster> row = bound->rowWithId(id)) {
                if (action == A::edit) {
                    openRosterForm(bound, row, false);
                } else {
                    actOnRoster(bound, action, {*row});
                }
            }
            return completedTask();
        };
        return made;
    };
    DesktopListPageDefinition::RowAction restriction = rowAction(A::restrict, QStringLiteral("限制"));
    // Follows the same test as the verb in actOnRoster: a blacklisted row shows 解限 and leads to
    // 解除限制. A missing row falls back to 限制.
    restriction.labelFor = [bound](const QString &id) {
        const std::optional<AvWorkerRoster> row = bound->rowWithId(id);
        return row && row->status() == QLatin1String("blacklisted") ? QStringLiteral("解限")
                                                                    : QStringLiteral("限制");
    };
    DesktopListPageDefinition::RowAction remove = rowAction(A::delete_, QStringLiteral("删除"));
    remove.color = DesktopPalette::error;
    definition.rowActions = {rowAction(A::edit, QStringLiteral("修改")),
                             rowAction(A::enter, QStringLiteral("进场")),
                             rowAction(A::leave, QStringLiteral("离场")), restriction, remove};

    // Before the list exists this gives an empty set, which leaves both the edit and the delete
    // button disabled.
    const auto ticked = [bound] { return bound->list ? bound->list->selectedIds() : QSet<QString>(); };
    DesktopListPageDefinition::ToolbarAction create;
    create.label = QStringLiteral("新增工人");
    create.objectName = QStringLiteral("desktop-av-worker-roster-new-worker");
    create.icon = QStringLiteral("add");
    create.filled = true;
    create.allowed = [roster] { return roster && roster->can(A::create); };
    create.run = [bound] {
        openRosterForm(bound, std::nullopt, false);
        return completedTask();
    };
    DesktopListPageDefinition::ToolbarAction edit;
    edit.label = QStringLiteral("修改");
    edit.objectName = QStringLiteral("desktop-av-worker-roster-edit-worker");
    edit.icon = QStringLiteral("edit");
    edit.filled = true;
    edit.tone = DesktopPalette::success;
    edit.allowed = [roster] { return roster && roster->can(A::edit); };
    edit.enabled = [ticked, eligible] {
        const QSet<QString> ids = ticked();
        // The size is tested before cbegin is read, since an empty set has no first element. Two
        // ticked rows disable the button as well.
        return ids.size() == 1 && eligible(*ids.cbegin(), A::edit);
    };
    edit.run = [bound] {
        const QList<AvWorkerRoster> rows = bound->selectedRows();
        // Counted again on the registrations themselves, as the ticks may have changed since the
        // button was last enabled.
        if (rows.size() == 1) {
            openRosterForm(bound, rows.first(), false);
        }
        return completedTask();
    };
    DesktopListPageDefinition::ToolbarAction batch;
    batch.label = QStringLiteral("删除");
    batch.objectName = QStringLiteral("desktop-av-worker-roster-delete-workers");
    batch.icon = QStringLiteral("delete_outline");
    batch.allowed = [roster] { return roster && roster->can(A::delete_); };
    batch.enabled = [ticked, eligible] {
        const QSet<QString> ids = ticked();
        // all_of is true for an empty set, so emptiness is tested apart. One ticked row that may
        // not be deleted disables the whole batch.
        return !ids.isEmpty() && std::all_of(ids.cbegin(), ids.cend(), [&eligible](const QString &id) {
            return eligible(id, A::delete_);
        });
    };
    batch.run = [bound] {
        actOnRoster(bound, A::delete_, bound->selectedRows());
        return completedTask();
    };
    definition.toolbarActions = {create, edit, batch};
    return definition;
}

} // namespace

// Static because the constructor hands it to the base class before this object exists; its
// callbacks therefore take the binding or the page as an argument instead of capturing this.
DesktopAvWorkerRosterPage::Unit DesktopAvWorkerRosterPage::unit()
{
    Unit unit;
    unit.list = [](const Bound &bound) { return new AvWorkerRosterList(bound->inputs.roster); };
    unit.context = [](const Bound &bound) { return bound->inputs.context; };
    unit.define = &rosterDefinition;
    unit.built = [](DesktopQueryListPageOf &page) {
        page.setObjectName(QStringLiteral("desktop-av-worker-roster-page"));
        const Bound bound = page.binding();
        if (bound->inputs.roster) {
            // The page is the context object, so Qt drops the connection when the page is
            // destroyed at the latest.
            connect(bound->inputs.roster, &ChangeNotifier::changed, &page,
                    [bound] { followRosterBusy(bound); });
        }
    };
    // The list itself loads with the page; the dictionaries of its columns and of the form beside it.
    unit.loadsBeside = [](Bound bound) {
        return bound->inputs.roster ? bound->inputs.roster->loadOptions() : completedTask();
    };
    return unit;
}

DesktopAvWorkerRosterPage::DesktopAvWorkerRosterPage(AvWorkerRosterController *roster,
                                                     DesktopWorkspaceContextController *context,
                                                     QWidget *parent)
    : DesktopQueryListPageOf(unit(), {roster, context}, parent)
{}

// Cuts the controller's signal first, so that no change reaches followRosterBusy while the dialogs
// close and the page is taken down.
DesktopAvWorkerRosterPage::~DesktopAvWorkerRosterPage()
{
    if (roster()) {
        disconnect(roster(), nullptr, this, nullptr);
    }
    // No roster dialog outlives the page: they stand in the window's overlay, not in the page.
    for (const QPointer<DesktopModalRoute> &route : std::as_const(state().dialogs)) {
        // Closed routes stay in the list until another dialog opens, so each one is tested before
        // it is closed.
        if (route && route->isOpen()) {
            route->close();
        }
    }
    // Cleared whatever markedBusy says, so a page that goes in the middle of a write leaves no
    // busy mark behind.
    DesktopWorkspaceEditScope::markBusy(this, false);
}

// Filters while reading, because the list is pruned only when a dialog opens. The pointers
// returned are not owned and should not be kept, as a dialog may close at any later moment.
QList<DesktopModalRoute *> DesktopAvWorkerRosterPage::openDialogs() const
{
    QList<DesktopModalRoute *> open;
    for (const QPointer<DesktopModalRoute> &route : state().dialogs) {
        if (route && route->isOpen()) {
            open.append(route);
        }
    }
    return open;
}

// Takes the same path as the buttons, so a call during a write or without the right to read opens
// nothing.
void DesktopAvWorkerRosterPage::openForm(std::optional<AvWorkerRoster> roster, bool readOnly)
{
    openRosterForm(binding(), std::move(roster), readOnly);
}

void DesktopAvWorkerRosterPage::act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters)
{
    actOnRoster(binding(), action, std::move(rosters));
}
