#include "features/workers/pages/desktop_av_worker_roster_page.h"

#include "core/async/ignoring_failure.h"
#include "features/workers/av_worker_roster_controller.h"
#include "features/workers/av_worker_roster_list.h"
#include "features/workers/pages/desktop_av_worker_roster_action_dialog.h"
#include "features/workers/pages/desktop_av_worker_roster_form.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_toast.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_table_text_actions.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"

#include <QtCore/QHash>
#include <QtCore/QTimer>

namespace {

using A = DesktopFeatureAction;

const QString emptyCell = QStringLiteral("—");

QCoro::Task<void> rosterStarted()
{
    co_return;
}

// The label of a dictionary value: the last option holding it wins; an unknown value shows as it is.
QString rosterCellLabel(const QList<WorkerManagementDictOption> &options, const std::optional<QString> &value)
{
    if (!value || value->isEmpty()) {
        return emptyCell;
    }
    QString label = *value;
    for (const WorkerManagementDictOption &option : options) {
        if (option.dictValue == *value) {
            label = option.dictLabel;
        }
    }
    return label;
}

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

QString orDash(const std::optional<QString> &text)
{
    return text && !text->isEmpty() ? *text : emptyCell;
}

DesktopListColumnSpec rosterColumn(const QString &key, const QString &title, qreal width, int flex = 0,
                                   Qt::Alignment align = Qt::AlignCenter)
{
    DesktopListColumnSpec column;
    column.key = key;
    column.title = title;
    column.width = width;
    column.flex = flex;
    column.sortable = false;
    column.textAlign = align;
    return column;
}

} // namespace

QString DesktopAvWorkerRosterPage::statusLabel(const QString &status)
{
    static const QHash<QString, QString> labels{{QStringLiteral("pending"), QStringLiteral("待审核/待进场")},
                                                {QStringLiteral("approved"), QStringLiteral("在场")},
                                                {QStringLiteral("rejected"), QStringLiteral("已驳回")},
                                                {QStringLiteral("left"), QStringLiteral("已离场")},
                                                {QStringLiteral("blacklisted"), QStringLiteral("已限制")}};
    return labels.value(status, status);
}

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

DesktopListPageDefinition DesktopAvWorkerRosterPage::definitionOf(QPointer<AvWorkerRosterController> roster,
                                                                  QPointer<AvWorkerRosterList> list,
                                                                  Holder holder)
{
    const auto rosterWithId = [list](const QString &id) { return list ? list->rowWithId(id) : std::nullopt; };
    const auto eligible = [roster, rosterWithId](const QString &id, A action) {
        const std::optional<AvWorkerRoster> row = rosterWithId(id);
        return roster && row && roster->eligible(*row, action);
    };
    const auto busy = [roster] { return !roster || roster->isBusy(); };

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-av-worker-roster");
    definition.listTitle = QStringLiteral("工人预录");
    definition.refreshLabel = QStringLiteral("刷新");

    DesktopListFilterSpec &filters = definition.filters;
    filters.texts = {
        {AvWorkerRosterList::nameKey, QStringLiteral("工人姓名"),
         QStringLiteral("desktop-av-worker-roster-name"), QStringLiteral("roster-name"), 200},
        {AvWorkerRosterList::phoneKey, QStringLiteral("手机号"),
         QStringLiteral("desktop-av-worker-roster-phone"), QStringLiteral("roster-phone"), 200},
    };
    QList<DesktopListFilterSpec::Option> states;
    for (const QString &code :
         {QStringLiteral("pending"), QStringLiteral("approved"), QStringLiteral("rejected"),
          QStringLiteral("left"), QStringLiteral("blacklisted")}) {
        states.append({code, statusLabel(code)});
    }
    filters.selects = {
        DesktopListFilterSpec::Select::of(AvWorkerRosterList::statusKey, QStringLiteral("进场状态"),
                                          QStringLiteral("desktop-av-worker-roster-status"), states)};

    definition.columns = [holder, busy] {
        DesktopListColumnSpec name = rosterColumn(QStringLiteral("name"), QStringLiteral("姓名"), 110, 1);
        name.cellBuilder = [holder, busy](const DesktopTableRowData &row,
                                          int cellIndex) -> std::optional<DesktopTableCell> {
            const QString id = row.id;
            std::function<void()> open = [holder, id] {
                DesktopAvWorkerRosterPage *page = holder->data();
                if (page && page->m_list) {
                    page->openForm(page->m_list->rowWithId(id), true);
                }
            };
            return desktopTableTextActionCell({{row.cells.value(cellIndex), DesktopPalette::accent,
                                                busy() ? std::function<void()>() : open}});
        };
        return QList<DesktopListColumnSpec>{
            name,
            rosterColumn(QStringLiteral("phone"), QStringLiteral("手机号"), 125),
            rosterColumn(QStringLiteral("idcard"), QStringLiteral("身份证号"), 190),
            rosterColumn(QStringLiteral("status"), QStringLiteral("进场状态"), 110),
            rosterColumn(QStringLiteral("account"), QStringLiteral("账号状态"), 90),
            rosterColumn(QStringLiteral("work"), QStringLiteral("默认工种"), 110, 1),
            rosterColumn(QStringLiteral("employment"), QStringLiteral("用工类型"), 100),
            rosterColumn(QStringLiteral("skill"), QStringLiteral("技能等级"), 100),
            rosterColumn(QStringLiteral("price"), QStringLiteral("默认班单价"), 115, 0,
                         Qt::AlignRight | Qt::AlignVCenter),
            rosterColumn(QStringLiteral("scope"), QStringLiteral("项目范围"), 110),
            rosterColumn(QStringLiteral("created"), QStringLiteral("预录时间"), 170),
        };
    };
    definition.rows = [roster] {
        QList<DesktopTableRowData> rows;
        if (!roster) {
            return rows;
        }
        for (const AvWorkerRoster &row : roster->rows()) {
            const WorkerManagementMember &member = row.member;
            rows.append(
                {row.memberId(),
                 {member.workerNameSnapshot, member.phoneSnapshot,
                  row.idCardNo.isEmpty() ? emptyCell : row.idCardNo, statusLabel(member.auditStatus),
                  accountLabel(row.accountStatus), rosterCellLabel(roster->workTypes(), member.workType),
                  rosterCellLabel(roster->employmentTypes(), member.employmentType),
                  rosterCellLabel(roster->skillLevels(), member.skillLevel), orDash(member.normalUnitPrice),
                  rosterScopeCell(member), orDash(member.createTime), QString()},
                 member.workerNameSnapshot});
        }
        return rows;
    };
    definition.actionsWidth = 330;
    definition.actionsText = QStringLiteral("详情");
    definition.actionsTooltip = QStringLiteral("详情");
    definition.ticksRows = [] { return true; };
    definition.detail.open = [holder](const QString &id) {
        DesktopAvWorkerRosterPage *page = holder->data();
        if (page && page->m_list) {
            if (const std::optional<AvWorkerRoster> row = page->m_list->rowWithId(id)) {
                page->openForm(row, true);
            }
        }
    };

    const auto rowAction = [holder, rosterWithId, eligible](A action, const QString &label) {
        DesktopListPageDefinition::RowAction made;
        made.label = label;
        made.shownFor = [eligible, action](const QString &id) { return eligible(id, action); };
        made.run = [holder, rosterWithId, action](const QString &id) {
            DesktopAvWorkerRosterPage *page = holder->data();
            const std::optional<AvWorkerRoster> row = rosterWithId(id);
            if (page && row) {
                if (action == A::edit) {
                    page->openForm(row, false);
                } else {
                    page->act(action, {*row});
                }
            }
            return rosterStarted();
        };
        return made;
    };
    DesktopListPageDefinition::RowAction restriction = rowAction(A::restrict, QStringLiteral("限制"));
    restriction.labelFor = [rosterWithId](const QString &id) {
        const std::optional<AvWorkerRoster> row = rosterWithId(id);
        return row && row->status() == QLatin1String("blacklisted") ? QStringLiteral("解限")
                                                                    : QStringLiteral("限制");
    };
    DesktopListPageDefinition::RowAction remove = rowAction(A::delete_, QStringLiteral("删除"));
    remove.color = DesktopPalette::error;
    definition.rowActions = {rowAction(A::edit, QStringLiteral("修改")),
                             rowAction(A::enter, QStringLiteral("进场")),
                             rowAction(A::leave, QStringLiteral("离场")), restriction, remove};

    DesktopListPageDefinition::ToolbarAction create;
    create.label = QStringLiteral("新增工人");
    create.objectName = QStringLiteral("desktop-av-worker-roster-new-worker");
    create.icon = QStringLiteral("add");
    create.filled = true;
    create.allowed = [roster] { return roster && roster->can(A::create); };
    create.run = [holder] {
        if (DesktopAvWorkerRosterPage *page = holder->data()) {
            page->openForm(std::nullopt, false);
        }
        return rosterStarted();
    };
    DesktopListPageDefinition::ToolbarAction edit;
    edit.label = QStringLiteral("修改");
    edit.objectName = QStringLiteral("desktop-av-worker-roster-edit-worker");
    edit.icon = QStringLiteral("edit");
    edit.filled = true;
    edit.tone = DesktopPalette::success;
    edit.allowed = [roster] { return roster && roster->can(A::edit); };
    edit.enabled = [list, eligible] {
        return list && list->selectedIds().size() == 1 && eligible(*list->selectedIds().cbegin(), A::edit);
    };
    edit.run = [holder] {
        DesktopAvWorkerRosterPage *page = holder->data();
        if (page && page->m_list) {
            const QList<AvWorkerRoster> ticked = page->m_list->selectedRows();
            if (ticked.size() == 1) {
                page->openForm(ticked.first(), false);
            }
        }
        return rosterStarted();
    };
    DesktopListPageDefinition::ToolbarAction batch;
    batch.label = QStringLiteral("删除");
    batch.objectName = QStringLiteral("desktop-av-worker-roster-delete-workers");
    batch.icon = QStringLiteral("delete_outline");
    batch.allowed = [roster] { return roster && roster->can(A::delete_); };
    batch.enabled = [list, eligible] {
        if (!list || list->selectedIds().isEmpty()) {
            return false;
        }
        for (const QString &id : list->selectedIds()) {
            if (!eligible(id, A::delete_)) {
                return false;
            }
        }
        return true;
    };
    batch.run = [holder] {
        DesktopAvWorkerRosterPage *page = holder->data();
        if (page && page->m_list) {
            page->act(A::delete_, page->m_list->selectedRows());
        }
        return rosterStarted();
    };
    definition.toolbarActions = {create, edit, batch};
    return definition;
}

DesktopAvWorkerRosterPage::DesktopAvWorkerRosterPage(AvWorkerRosterController *roster,
                                                     DesktopWorkspaceContextController *context,
                                                     QWidget *parent)
    : DesktopAvWorkerRosterPage(roster, new AvWorkerRosterList(roster),
                                std::make_shared<QPointer<DesktopAvWorkerRosterPage>>(), context, parent)
{}

DesktopAvWorkerRosterPage::DesktopAvWorkerRosterPage(AvWorkerRosterController *roster,
                                                     AvWorkerRosterList *list, Holder holder,
                                                     DesktopWorkspaceContextController *context,
                                                     QWidget *parent)
    : DesktopListPage(definitionOf(roster, list, holder), list, context, {}, parent)
    , m_roster(roster)
    , m_list(list)
{
    setObjectName(QStringLiteral("desktop-av-worker-roster-page"));
    m_list->setParent(this);
    *holder = this;
    connect(m_roster, &ChangeNotifier::changed, this, &DesktopAvWorkerRosterPage::changed);
    QPointer<AvWorkerRosterController> controller = m_roster;
    QPointer<DesktopAvWorkerRosterPage> self(this);
    // The list itself loads with the page; the dictionaries of its columns and of the form beside it.
    QTimer::singleShot(0, this, [self, controller] {
        if (self && controller) {
            ignoringFailure(controller->loadOptions());
        }
    });
}

DesktopAvWorkerRosterPage::~DesktopAvWorkerRosterPage()
{
    if (m_roster) {
        disconnect(m_roster, nullptr, this, nullptr);
    }
    // No roster dialog outlives the page: they stand in the window's overlay, not in the page.
    for (const QPointer<DesktopModalRoute> &route : std::as_const(m_dialogs)) {
        if (route && route->isOpen()) {
            route->close();
        }
    }
    DesktopWorkspaceEditScope::markBusy(this, false);
}

QList<DesktopModalRoute *> DesktopAvWorkerRosterPage::openDialogs() const
{
    QList<DesktopModalRoute *> open;
    for (const QPointer<DesktopModalRoute> &route : m_dialogs) {
        if (route && route->isOpen()) {
            open.append(route);
        }
    }
    return open;
}

void DesktopAvWorkerRosterPage::changed()
{
    const bool busy = m_roster && m_roster->isBusy();
    if (busy != m_markedBusy) {
        m_markedBusy = busy;
        DesktopWorkspaceEditScope::markBusy(this, busy);
    }
}

void DesktopAvWorkerRosterPage::track(DesktopModalRoute *route)
{
    m_dialogs.removeIf([](const QPointer<DesktopModalRoute> &known) { return !known || !known->isOpen(); });
    m_dialogs.append(route);
}

void DesktopAvWorkerRosterPage::openForm(std::optional<AvWorkerRoster> roster, bool readOnly)
{
    if (!m_roster || m_roster->isBusy() || m_roster->isDisposed() || !m_roster->canRead()) {
        return;
    }
    m_roster->clearActionError();
    runForm(this, std::move(roster), readOnly);
}

QCoro::Task<void> DesktopAvWorkerRosterPage::runForm(QPointer<DesktopAvWorkerRosterPage> self,
                                                     std::optional<AvWorkerRoster> roster, bool readOnly)
{
    DesktopAvWorkerRosterPage *page = self.data();
    QPointer<AvWorkerRosterController> controller = page->m_roster;
    const std::optional<QString> memberId =
        roster ? std::optional<QString>(roster->memberId()) : std::nullopt;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [page, self, controller, memberId,
                                                readOnly](DesktopModalRoute *route) -> QWidget * {
        page->track(route);
        return new DesktopAvWorkerRosterForm(
            controller, memberId, readOnly,
            [self] {
                if (self) {
                    DesktopWorkspaceEditScope::markChanged(self);
                }
            },
            route);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(page, builder);
    const std::optional<bool> saved = co_await shown;
    if (!self) {
        co_return;
    }
    if (saved.value_or(false) && controller && !controller->isDisposed() && controller->canRead()) {
        DesktopToast::showSuccess(self, QStringLiteral("保存成功"));
    }
    DesktopWorkspaceEditScope::markSaved(self);
}

void DesktopAvWorkerRosterPage::act(DesktopFeatureAction action, QList<AvWorkerRoster> rosters)
{
    if (!m_roster || m_roster->isBusy() || rosters.isEmpty()) {
        return;
    }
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
        verb = QStringLiteral("删除");
        break;
    }
    m_roster->clearActionError();
    runAct(this, action, std::move(rosters), verb, restricted);
}

QCoro::Task<void> DesktopAvWorkerRosterPage::runAct(QPointer<DesktopAvWorkerRosterPage> self,
                                                    DesktopFeatureAction action,
                                                    QList<AvWorkerRoster> rosters, QString verb,
                                                    bool restricted)
{
    DesktopAvWorkerRosterPage *page = self.data();
    QPointer<AvWorkerRosterController> controller = page->m_roster;
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [page, controller, action, rosters, verb,
                                                restricted](DesktopModalRoute *route) -> QWidget * {
        page->track(route);
        return new DesktopAvWorkerRosterActionDialog(controller, action, rosters, verb, restricted, route);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(page, builder);
    const std::optional<bool> done = co_await shown;
    if (self && done.value_or(false) && controller && !controller->isDisposed() && controller->canRead()) {
        DesktopToast::showSuccess(self, verb + QStringLiteral("成功"));
    }
}
