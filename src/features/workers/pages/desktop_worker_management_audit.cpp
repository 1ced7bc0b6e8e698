#include "features/workers/pages/desktop_worker_management_audit.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/list/desktop_query_list.h"
#include "core/tenant/management_permission_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/table/desktop_tag_cell.h"

namespace {

DesktopListColumnSpec auditColumn(const QString &key, const QString &title, qreal width,
                                  Qt::Alignment align = Qt::AlignCenter)
{
    DesktopListColumnSpec column;
    column.key = key;
    column.title = title;
    column.width = width;
    column.sortable = false;
    column.textAlign = align;
    return column;
}

} // namespace

DesktopQueryList *DesktopWorkerAuditWorkspace::listOf(DesktopWorkerAuditController *audits)
{
    QPointer<DesktopWorkerAuditController> controller(audits);
    DesktopQueryList::Source source;
    source.controller = audits;
    source.filterKeys = {nameKey, phoneKey, statusKey};
    source.rowIds = [controller] {
        QStringList ids;
        if (controller) {
            for (const DesktopWorkerAuditMember &member : controller->members()) {
                ids.append(member.memberId);
            }
        }
        return ids;
    };
    source.filterValue = [controller](const QString &key) {
        if (!controller) {
            return QString();
        }
        if (key == nameKey) {
            return controller->workerName();
        }
        if (key == phoneKey) {
            return controller->phone();
        }
        return key == statusKey ? controller->auditStatus() : QString();
    };
    source.pageNum = [controller] { return controller ? controller->page() : 1; };
    source.pageSize = [controller] { return controller ? controller->pageSize() : 10; };
    source.state = [controller] {
        DesktopQueryList::State state;
        if (controller) {
            state.total = controller->total();
            state.loading = controller->isLoading();
            if (controller->hasError()) {
                state.error = controller->errorMessage().value_or(QString());
                if (state.error->isEmpty()) {
                    state.error = QStringLiteral("进厂申请加载失败");
                }
            }
            state.changing = controller->isAuditing();
        }
        return state;
    };
    source.load = [controller] { return controller ? controller->refresh() : completedTask(); };
    source.loadQuery = [controller](DesktopListControllerBase::StoredFilters filters, int page,
                                    int pageSize) -> QCoro::Task<void> {
        if (!controller) {
            return completedTask();
        }
        if (filters.isEmpty()) {
            return controller->setPage(page, pageSize);
        }
        return controller->search(filters.value(statusKey, controller->auditStatus()),
                                  filters.value(phoneKey, controller->phone()),
                                  filters.value(nameKey, controller->workerName()));
    };
    source.refusal = QStringLiteral("进厂申请不可删除");
    return new DesktopQueryList(std::move(source));
}

DesktopListPageDefinition DesktopWorkerAuditWorkspace::definitionOf(const Inputs &inputs, Holder holder)
{
    QPointer<DesktopWorkerAuditController> audits(inputs.audits);
    const bool targeted = audits && audits->isTargetedMemberRead();
    const std::function<bool()> canAudit = inputs.canAudit;

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-worker-audit");
    definition.listTitle = QStringLiteral("工人进厂审核");
    definition.refreshLabel = QStringLiteral("刷新进厂申请");
    definition.rowHeight = 42;
    definition.emptyLabel = targeted ? QStringLiteral("未找到该进厂申请") : QStringLiteral("暂无进厂申请");
    definition.loadingLabel = QStringLiteral("加载进厂申请");
    definition.filterToggle = false;
    definition.columnSettings = false;
    definition.exportProgress = false;
    definition.openingLoad = inputs.openingLoad;
    definition.paginated = [audits, targeted] { return !targeted && audits && audits->total() > 0; };

    DesktopListFilterSpec &filters = definition.filters;
    filters.title = QStringLiteral("工人进厂审核");
    if (!targeted) {
        DesktopListFilterSpec::Text name;
        name.key = nameKey;
        name.label = QStringLiteral("工人姓名");
        name.objectName = QStringLiteral("desktop-worker-audit-name-filter");
        name.hint = QStringLiteral("请输入工人姓名");
        DesktopListFilterSpec::Text phone;
        phone.key = phoneKey;
        phone.label = QStringLiteral("手机号");
        phone.objectName = QStringLiteral("desktop-worker-audit-phone-filter");
        phone.hint = QStringLiteral("请输入手机号");
        filters.texts = {name, phone};
        DesktopListFilterSpec::Select status = DesktopListFilterSpec::Select::of(
            statusKey, QStringLiteral("进厂状态"), QStringLiteral("desktop-worker-audit-status-filter"),
            {{QStringLiteral("pending"), QStringLiteral("待审核")},
             {QStringLiteral("approved"), QStringLiteral("已通过")},
             {QStringLiteral("rejected"), QStringLiteral("已驳回")},
             {QStringLiteral("left"), QStringLiteral("已离场")},
             {QStringLiteral("blacklisted"), QStringLiteral("已拉黑")}});
        status.placeholder = QStringLiteral("请选择状态");
        filters.selects = {status};
    }
    DesktopListFilterSpec::Note readOnly;
    readOnly.text = QStringLiteral("当前账号没有审核权限，申请仅可查看。");
    readOnly.objectName = QStringLiteral("desktop-worker-audit-read-only-note");
    readOnly.shown = [canAudit] { return !(canAudit && canAudit()); };
    filters.notes = {readOnly};

    const auto optionText = [audits](const QString &kind, const std::optional<QString> &code) {
        const std::optional<DesktopWorkerAuditOptions> options = audits ? audits->options() : std::nullopt;
        if (!options) {
            return auditOptionLabel({}, code);
        }
        return auditOptionLabel(kind == QLatin1String("work")         ? options->workTypes
                                : kind == QLatin1String("employment") ? options->employmentTypes
                                                                      : options->skillLevels,
                                code);
    };
    definition.columns = [audits] {
        DesktopListColumnSpec status =
            auditColumn(QStringLiteral("auditStatus"), QStringLiteral("进厂状态"), 110);
        status.cellBuilder = [audits](const DesktopTableRowData &row,
                                      int cellIndex) -> std::optional<DesktopTableCell> {
            std::optional<QString> code;
            if (audits) {
                for (const DesktopWorkerAuditMember &member : audits->members()) {
                    if (member.memberId == row.id) {
                        code = member.auditStatus;
                        break;
                    }
                }
            }
            const DesktopTagTone tone = auditStatusTone(code);
            return desktopTagCell([tone](const QString &) { return tone; })(row, cellIndex);
        };
        return QList<DesktopListColumnSpec>{
            auditColumn(QStringLiteral("workerName"), QStringLiteral("工人姓名"), 120,
                        Qt::AlignLeft | Qt::AlignVCenter),
            auditColumn(QStringLiteral("phone"), QStringLiteral("手机号"), 130),
            status,
            auditColumn(QStringLiteral("workType"), QStringLiteral("默认工种"), 120),
            auditColumn(QStringLiteral("employmentType"), QStringLiteral("用工类型"), 120),
            auditColumn(QStringLiteral("skillLevel"), QStringLiteral("技能等级"), 120),
            auditColumn(QStringLiteral("normalUnitPrice"), QStringLiteral("班单价"), 110,
                        Qt::AlignRight | Qt::AlignVCenter),
            auditColumn(QStringLiteral("projectScope"), QStringLiteral("项目范围"), 110),
            auditColumn(QStringLiteral("createTime"), QStringLiteral("申请时间"), 170),
            auditColumn(QStringLiteral("auditTime"), QStringLiteral("审核时间"), 170),
            auditColumn(QStringLiteral("leaveTime"), QStringLiteral("离场时间"), 170),
        };
    };
    definition.rows = [audits, optionText] {
        QList<DesktopTableRowData> rows;
        if (!audits) {
            return rows;
        }
        for (const DesktopWorkerAuditMember &member : audits->members()) {
            rows.append({member.memberId,
                         {member.workerName, member.phone, auditStatusLabel(member.auditStatus),
                          optionText(QStringLiteral("work"), member.workType),
                          optionText(QStringLiteral("employment"), member.employmentType),
                          optionText(QStringLiteral("skill"), member.skillLevel),
                          member.normalUnitPrice.value_or(QString()),
                          member.projectScopeType == QStringLiteral("assigned") ? QStringLiteral("指定项目")
                                                                                : QStringLiteral("全部项目"),
                          auditTime(member.createTime), auditTime(member.auditTime),
                          auditTime(member.leaveTime), QString()},
                         member.workerName + QStringLiteral("，") + member.phone});
        }
        return rows;
    };
    definition.actionsWidth = 100;
    definition.actionsText = QStringLiteral("查看");
    definition.actionsTooltip = QStringLiteral("查看");
    definition.actionsTextFor = [audits, canAudit](const QString &id) {
        if (audits && canAudit && canAudit()) {
            for (const DesktopWorkerAuditMember &member : audits->members()) {
                if (member.memberId == id && member.auditStatus == QLatin1String("pending")) {
                    return QStringLiteral("审核");
                }
            }
        }
        return QStringLiteral("查看");
    };
    definition.detail.open = [holder](const QString &id) {
        if (DesktopWorkerAuditWorkspace *page = holder->data()) {
            page->openMember(id);
        }
    };
    return definition;
}

DesktopWorkerAuditWorkspace::DesktopWorkerAuditWorkspace(Inputs inputs, QWidget *parent)
    : DesktopWorkerAuditWorkspace(inputs, listOf(inputs.audits), new DesktopWorkspaceContextController,
                                  std::make_shared<QPointer<DesktopWorkerAuditWorkspace>>(), parent)
{}

DesktopWorkerAuditWorkspace::DesktopWorkerAuditWorkspace(Inputs inputs, DesktopQueryList *list,
                                                         DesktopWorkspaceContextController *context,
                                                         Holder holder, QWidget *parent)
    : DesktopListPage(definitionOf(inputs, holder), list, context, {}, parent)
    , m_inputs(std::move(inputs))
    , m_audits(m_inputs.audits)
    , m_permissions(m_inputs.permissions)
    , m_list(list)
{
    setObjectName(QStringLiteral("desktop-worker-audit-workspace"));
    // The filters, page and selection live in the controller; the page's own state stays here.
    context->setParent(this);
    m_list->setParent(this);
    *holder = this;
    if (m_permissions) {
        watch(m_permissions);
    }
}

DesktopWorkerAuditWorkspace::~DesktopWorkerAuditWorkspace()
{
    for (const QPointer<DesktopModalRoute> &route : std::as_const(m_dialogs)) {
        if (route && route->isOpen()) {
            route->close();
        }
    }
}

std::optional<DesktopWorkerAuditMember>
DesktopWorkerAuditWorkspace::memberOnPage(const QString &memberId) const
{
    if (m_audits) {
        for (const DesktopWorkerAuditMember &member : m_audits->members()) {
            if (member.memberId == memberId) {
                return member;
            }
        }
    }
    return std::nullopt;
}

QList<DesktopModalRoute *> DesktopWorkerAuditWorkspace::openDialogs() const
{
    QList<DesktopModalRoute *> open;
    for (const QPointer<DesktopModalRoute> &route : m_dialogs) {
        if (route && route->isOpen()) {
            open.append(route);
        }
    }
    return open;
}

void DesktopWorkerAuditWorkspace::openMember(const QString &memberId)
{
    const std::optional<DesktopWorkerAuditMember> member = memberOnPage(memberId);
    if (!member || !m_audits) {
        return;
    }
    m_audits->resetActionState();
    QPointer<DesktopWorkerAuditWorkspace> self(this);
    QPointer<DesktopWorkerAuditController> audits = m_audits;
    QPointer<ManagementPermissionContext> permissions = m_permissions;
    const std::function<bool()> canAudit = m_inputs.canAudit;
    const DesktopModalStack::Builder builder = [self, audits, permissions, canAudit,
                                                row = *member](DesktopModalRoute *route) -> QWidget * {
        if (self) {
            self->m_dialogs.removeIf(
                [](const QPointer<DesktopModalRoute> &known) { return !known || !known->isOpen(); });
            self->m_dialogs.append(route);
        }
        return new DesktopWorkerAuditDialog(audits, row, canAudit, permissions, route);
    };
    ignoringFailure(showDesktopModalDialog<bool>(this, builder));
}
