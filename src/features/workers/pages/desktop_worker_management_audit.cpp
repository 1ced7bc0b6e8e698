#include "features/workers/pages/desktop_worker_management_audit.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/list/desktop_query_list.h"
#include "core/tenant/management_permission_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

DesktopQueryList *DesktopWorkerAuditWorkspace::listOf(DesktopWorkerAuditController *audits)
{
    QPointer<DesktopWorkerAuditController> controller(audits);
    DesktopQueryList::Source source = workerListSource(
        audits, [controller] { return controller ? workerMemberIds(controller->members()) : QStringList(); },
        [controller] { return controller && controller->isAuditing(); }, QStringLiteral("进厂申请加载失败"));
    source.filterKeys = {nameKey, phoneKey, statusKey};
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
        filters.texts = {workerTextFilter(nameKey, QStringLiteral("工人姓名"),
                                          QStringLiteral("desktop-worker-audit-name-filter")),
                         workerTextFilter(phoneKey, QStringLiteral("手机号"),
                                          QStringLiteral("desktop-worker-audit-phone-filter"))};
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
    // The read-only note stands under the filters (or alone, above the table, for one member): a
    // note among the filters would bring their search and reset along.
    QPointer<ManagementPermissionContext> permissions(inputs.permissions);
    definition.summary = [canAudit, permissions, targeted](DesktopListPage &) -> QWidget * {
        auto *box = new QWidget;
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        if (targeted) {
            auto *title = new QLabel(QStringLiteral("工人进厂审核"));
            title->setObjectName(QStringLiteral("desktop-worker-audit-title"));
            QFont font = title->font();
            font.setPixelSize(16);
            font.setWeight(QFont::DemiBold);
            title->setFont(font);
            layout->addWidget(title);
        }
        auto *note = new QLabel(QStringLiteral("当前账号没有审核权限，申请仅可查看。"));
        note->setObjectName(QStringLiteral("desktop-worker-audit-read-only-note"));
        note->setTextFormat(Qt::PlainText);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, DesktopPalette::warning);
        note->setPalette(palette);
        layout->addWidget(note);
        const auto follow = [note, canAudit] { note->setVisible(!(canAudit && canAudit())); };
        follow();
        followWorkerChanges(note, {permissions.data()}, follow);
        box->setVisible(targeted || !(canAudit && canAudit()));
        followWorkerChanges(box, {permissions.data()}, [box, canAudit, targeted] {
            box->setVisible(targeted || !(canAudit && canAudit()));
        });
        return box;
    };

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
        DesktopListColumnSpec status = workerStatusColumn(
            QStringLiteral("auditStatus"), QStringLiteral("进厂状态"), [audits](const QString &id) {
                return audits ? workerMemberStatus(audits->members(), id) : std::nullopt;
            });
        return QList<DesktopListColumnSpec>{
            workerListColumn(QStringLiteral("workerName"), QStringLiteral("工人姓名"), 120,
                             Qt::AlignLeft | Qt::AlignVCenter),
            workerListColumn(QStringLiteral("phone"), QStringLiteral("手机号"), 130),
            status,
            workerListColumn(QStringLiteral("workType"), QStringLiteral("默认工种"), 120),
            workerListColumn(QStringLiteral("employmentType"), QStringLiteral("用工类型"), 120),
            workerListColumn(QStringLiteral("skillLevel"), QStringLiteral("技能等级"), 120),
            workerListColumn(QStringLiteral("normalUnitPrice"), QStringLiteral("班单价"), 110,
                             Qt::AlignRight | Qt::AlignVCenter),
            workerListColumn(QStringLiteral("projectScope"), QStringLiteral("项目范围"), 110),
            workerListColumn(QStringLiteral("createTime"), QStringLiteral("申请时间"), 170),
            workerListColumn(QStringLiteral("auditTime"), QStringLiteral("审核时间"), 170),
            workerListColumn(QStringLiteral("leaveTime"), QStringLiteral("离场时间"), 170),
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

DesktopWorkerAuditWorkspace::~DesktopWorkerAuditWorkspace() = default;

std::optional<DesktopWorkerAuditMember>
DesktopWorkerAuditWorkspace::memberOnPage(const QString &memberId) const
{
    return m_audits ? workerMemberOn(m_audits->members(), memberId) : std::nullopt;
}

QList<DesktopModalRoute *> DesktopWorkerAuditWorkspace::openDialogs() const
{
    return m_dialogs.open();
}

void DesktopWorkerAuditWorkspace::openMember(const QString &memberId)
{
    const std::optional<DesktopWorkerAuditMember> member = memberOnPage(memberId);
    if (!member || !m_audits) {
        return;
    }
    m_audits->resetActionState();
    QPointer<DesktopWorkerAuditController> audits = m_audits;
    QPointer<ManagementPermissionContext> permissions = m_permissions;
    const std::function<bool()> canAudit = m_inputs.canAudit;
    m_dialogs.show(this,
                   [audits, permissions, canAudit, row = *member](DesktopModalRoute *route) -> QWidget * {
                       return new DesktopWorkerAuditDialog(audits, row, canAudit, permissions, route);
                   });
}
