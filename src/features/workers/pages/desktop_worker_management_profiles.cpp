#include "features/workers/pages/desktop_worker_management_profiles.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/list/desktop_query_list.h"
#include "core/tenant/management_permission_context.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_list_parts.h"
#include "features/workers/pages/desktop_worker_management_dialogs.h"
#include "features/workers/pages/desktop_worker_profile_edit_dialog.h"
#include "features/workers/pages/desktop_worker_status_labels.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/detail/desktop_detail_fields.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/layout/desktop_tag.h"
#include "kit/table/desktop_tag_cell.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace {

// A dictionary label as a tag in the primary tone; an empty one shows nothing.
DesktopListColumnSpec profileTagColumn(const QString &key, const QString &title)
{
    DesktopListColumnSpec column = workerListColumn(key, title, 120);
    column.cellBuilder = desktopTagCell([](const QString &) { return DesktopTagTone::Primary; });
    return column;
}

QString profileTimeCell(const std::optional<QString> &time)
{
    return auditTime(time);
}

} // namespace

DesktopQueryList *DesktopWorkerProfileWorkspace::listOf(DesktopWorkerProfileController *profiles)
{
    QPointer<DesktopWorkerProfileController> controller(profiles);
    DesktopQueryList::Source source = workerListSource(
        profiles,
        [controller] { return controller ? workerMemberIds(controller->profiles()) : QStringList(); },
        [controller] { return controller && controller->isSaving(); }, QStringLiteral("工人档案加载失败"));
    source.filterKeys = {nameKey, phoneKey};
    source.filterValue = [controller](const QString &key) {
        if (!controller) {
            return QString();
        }
        if (key == nameKey) {
            return controller->filter().workerName;
        }
        return key == phoneKey ? controller->filter().phone : QString();
    };
    source.loadQuery = [controller](DesktopListControllerBase::StoredFilters filters, int page,
                                    int pageSize) -> QCoro::Task<void> {
        if (!controller) {
            return completedTask();
        }
        if (filters.isEmpty()) {
            return controller->setPage(page, pageSize);
        }
        const bool cleared = filters.value(nameKey).isEmpty() && filters.value(phoneKey).isEmpty() &&
                             filters.contains(nameKey) && filters.contains(phoneKey);
        if (cleared) {
            return controller->resetFilter();
        }
        DesktopWorkerProfileFilter filter;
        filter.workerName = filters.value(nameKey, controller->filter().workerName);
        filter.phone = filters.value(phoneKey, controller->filter().phone);
        return controller->applyFilter(std::move(filter));
    };
    source.refusal = QStringLiteral("工人档案不可删除");
    return new DesktopQueryList(std::move(source));
}

DesktopListPageDefinition DesktopWorkerProfileWorkspace::definitionOf(const Inputs &inputs, Holder holder)
{
    QPointer<DesktopWorkerProfileController> profiles(inputs.profiles);

    DesktopListPageDefinition definition;
    definition.name = QStringLiteral("desktop-worker-profile");
    definition.listTitle = QStringLiteral("工人档案");
    definition.refreshLabel = QStringLiteral("刷新工人档案");
    definition.rowHeight = 42;
    definition.emptyLabel = QStringLiteral("当前筛选条件下暂无工人档案");
    definition.loadingLabel = QStringLiteral("加载工人档案");
    definition.filterToggle = false;
    definition.columnSettings = false;
    definition.exportProgress = false;
    definition.findTextKey = nameKey;
    definition.rowTap = DesktopListPageDefinition::RowTap::highlight;
    definition.kept = DesktopListPageDefinition::ContextKept::only({nameKey, phoneKey});
    definition.openingLoad = inputs.openingLoad;
    definition.paginated = [profiles] { return profiles && profiles->total() > 0; };

    DesktopListFilterSpec &filters = definition.filters;
    filters.title = QStringLiteral("工人档案");
    filters.texts = {
        workerTextFilter(nameKey, QStringLiteral("工人姓名"), QStringLiteral("desktop-worker-profile-name")),
        workerTextFilter(phoneKey, QStringLiteral("手机号"), QStringLiteral("desktop-worker-profile-phone"))};

    definition.columns = [profiles] {
        DesktopListColumnSpec status = workerStatusColumn(
            QStringLiteral("auditStatus"), QStringLiteral("进场状态"), [profiles](const QString &id) {
                return profiles ? workerMemberStatus(profiles->profiles(), id) : std::nullopt;
            });
        return QList<DesktopListColumnSpec>{
            workerListColumn(QStringLiteral("workerName"), QStringLiteral("工人姓名"), 120,
                             Qt::AlignLeft | Qt::AlignVCenter),
            workerListColumn(QStringLiteral("phone"), QStringLiteral("手机号"), 130),
            status,
            profileTagColumn(QStringLiteral("workType"), QStringLiteral("默认工种")),
            profileTagColumn(QStringLiteral("employmentType"), QStringLiteral("用工类型")),
            profileTagColumn(QStringLiteral("skillLevel"), QStringLiteral("技能等级")),
            workerListColumn(QStringLiteral("normalUnitPrice"), QStringLiteral("班单价"), 110,
                             Qt::AlignRight | Qt::AlignVCenter),
            workerListColumn(QStringLiteral("projectScope"), QStringLiteral("项目范围"), 110),
            workerListColumn(QStringLiteral("createTime"), QStringLiteral("申请时间"), 170),
            workerListColumn(QStringLiteral("auditTime"), QStringLiteral("审核时间"), 170),
        };
    };
    definition.rows = [profiles] {
        QList<DesktopTableRowData> rows;
        if (!profiles) {
            return rows;
        }
        for (const DesktopWorkerProfile &profile : profiles->profiles()) {
            const auto label = [](const QString &text, const std::optional<QString> &code) {
                // A blank code shows no tag.
                return code && !code->trimmed().isEmpty() ? text : QString();
            };
            rows.append(
                {profile.memberId,
                 {profile.workerName, profile.phone, auditStatusLabel(profile.auditStatus),
                  label(profiles->workTypeLabel(profile.workType), profile.workType),
                  label(profiles->employmentTypeLabel(profile.employmentType), profile.employmentType),
                  label(profiles->skillLevelLabel(profile.skillLevel), profile.skillLevel),
                  profile.normalUnitPrice.value_or(QString()), projectScope(profile.projectScopeType),
                  profileTimeCell(profile.createTime), profileTimeCell(profile.auditTime), QString()},
                 profile.workerName + QStringLiteral("，") + profile.phone});
        }
        return rows;
    };
    definition.actionsWidth = 170;
    definition.actionsText = QStringLiteral("查看");
    definition.actionsTooltip = QStringLiteral("查看");
    definition.detail.open = [holder](const QString &id) {
        if (DesktopWorkerProfileWorkspace *page = holder->data()) {
            page->openProfileDetail(id);
        }
    };

    const auto actionable = [profiles](const QString &id) {
        return profiles && !profiles->isSaving() && profiles->canEditProfile(id);
    };
    DesktopListPageDefinition::RowAction edit;
    edit.icon = QStringLiteral("edit");
    edit.label = QStringLiteral("维护");
    edit.shownFor = [canEdit = inputs.canEdit](const QString &) { return canEdit && canEdit(); };
    edit.enabledFor = actionable;
    edit.run = [holder](const QString &id) {
        if (DesktopWorkerProfileWorkspace *page = holder->data()) {
            page->selectProfile(id);
            page->openProfileEditDialog();
        }
        return completedTask();
    };
    DesktopListPageDefinition::RowAction leave;
    leave.icon = QStringLiteral("logout");
    leave.label = QStringLiteral("离场");
    leave.color = DesktopPalette::error;
    leave.shownFor = [canLeave = inputs.canLeave](const QString &) { return canLeave && canLeave(); };
    leave.enabledFor = actionable;
    leave.run = [holder](const QString &id) {
        if (DesktopWorkerProfileWorkspace *page = holder->data()) {
            page->selectProfile(id);
            page->openLeaveDialog();
        }
        return completedTask();
    };
    definition.rowActions = {edit, leave};
    return definition;
}

DesktopWorkerProfileWorkspace::DesktopWorkerProfileWorkspace(Inputs inputs, QWidget *parent)
    : DesktopWorkerProfileWorkspace(inputs, listOf(inputs.profiles),
                                    std::make_shared<QPointer<DesktopWorkerProfileWorkspace>>(), parent)
{}

DesktopWorkerProfileWorkspace::DesktopWorkerProfileWorkspace(Inputs inputs, DesktopQueryList *list,
                                                             Holder holder, QWidget *parent)
    : DesktopListPage(definitionOf(inputs, holder), list, inputs.context, {}, parent)
    , m_inputs(std::move(inputs))
    , m_profiles(m_inputs.profiles)
    , m_permissions(m_inputs.permissions)
    , m_list(list)
{
    setObjectName(QStringLiteral("desktop-worker-profile-workspace"));
    m_list->setParent(this);
    *holder = this;
    if (m_permissions) {
        watch(m_permissions);
    }
}

DesktopWorkerProfileWorkspace::~DesktopWorkerProfileWorkspace() = default;

QString DesktopWorkerProfileWorkspace::workerNameText() const
{
    return draftFilters().value(nameKey);
}

QString DesktopWorkerProfileWorkspace::phoneText() const
{
    return draftFilters().value(phoneKey);
}

void DesktopWorkerProfileWorkspace::focusWorkerName()
{
    find();
}

void DesktopWorkerProfileWorkspace::selectProfile(const QString &memberId)
{
    if (highlightedRow() != memberId) {
        tapRow(memberId);
    }
}

void DesktopWorkerProfileWorkspace::clearCurrentProfile()
{
    clearCurrentRow();
}

std::optional<DesktopWorkerProfile>
DesktopWorkerProfileWorkspace::profileOnPage(const QString &memberId) const
{
    return m_profiles ? workerMemberOn(m_profiles->profiles(), memberId) : std::nullopt;
}

QList<DesktopModalRoute *> DesktopWorkerProfileWorkspace::openDialogs() const
{
    return m_dialogs.open();
}

QString DesktopWorkerProfileWorkspace::projectNames(const DesktopWorkerProfile &profile) const
{
    const std::optional<DesktopWorkerAuditOptions> options =
        m_profiles ? m_profiles->options() : std::nullopt;
    QStringList names;
    for (const QString &id : profile.projectIds) {
        QString name;
        if (options) {
            for (const DesktopWorkerAuditProjectOption &project : options->projects) {
                if (project.id == id) {
                    name = project.name;
                    break;
                }
            }
        }
        names.append(name.trimmed().isEmpty() ? QStringLiteral("项目名称暂不可用") : name);
    }
    return names.join(QStringLiteral("、"));
}

void DesktopWorkerProfileWorkspace::openProfileDetail(const QString &memberId)
{
    const std::optional<DesktopWorkerProfile> found = profileOnPage(memberId);
    if (!found || !m_profiles) {
        return;
    }
    selectProfile(memberId);
    const DesktopWorkerProfile profile = *found;
    QPointer<DesktopWorkerProfileController> profiles = m_profiles;
    QList<QPair<QString, QString>> pairs{
        {QStringLiteral("工人姓名"), profile.workerName},
        {QStringLiteral("手机号"), profile.phone},
        {QStringLiteral("进场状态"), auditStatusLabel(profile.auditStatus)},
        {QStringLiteral("默认工种"), profiles->workTypeLabel(profile.workType)},
        {QStringLiteral("用工类型"), profiles->employmentTypeLabel(profile.employmentType)},
        {QStringLiteral("技能等级"), profiles->skillLevelLabel(profile.skillLevel)},
        {QStringLiteral("班单价"), profile.normalUnitPrice.value_or(QStringLiteral("-"))},
        {QStringLiteral("项目范围"), projectScope(profile.projectScopeType)},
    };
    if (profile.projectScopeType == QStringLiteral("assigned")) {
        pairs.append({QStringLiteral("指定项目"), projectNames(profile)});
    }
    pairs.append({QStringLiteral("申请时间"), auditTime(profile.createTime)});
    pairs.append({QStringLiteral("审核时间"), auditTime(profile.auditTime)});
    pairs.append({QStringLiteral("审核备注"), profile.auditRemark && !profile.auditRemark->isEmpty()
                                                  ? *profile.auditRemark
                                                  : QStringLiteral("-")});
    m_dialogs.show(this, [pairs](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopDetailDialog(QStringLiteral("工人档案详情"));
        dialog->setObjectName(QStringLiteral("desktop-worker-profile-detail"));
        dialog->setDialogWidth(720);
        dialog->setCloseLabel(QStringLiteral("关闭"));
        QList<DesktopDetailField *> fields;
        for (const auto &[label, value] : pairs) {
            fields.append(new DesktopDetailField(label, value));
        }
        dialog->setContent(new DesktopDetailFields(fields));
        QPointer<DesktopModalRoute> guarded(route);
        dialog->setOnClose([guarded] {
            if (guarded && guarded->isOpen()) {
                guarded->close();
            }
        });
        return dialog;
    });
}

void DesktopWorkerProfileWorkspace::openLeaveDialog()
{
    const std::optional<QString> selected = currentProfileId();
    if (!m_inputs.canLeave || !m_inputs.canLeave() || !m_profiles || m_profiles->isSaving() || !selected ||
        !m_profiles->canEditProfile(*selected)) {
        return;
    }
    const std::optional<DesktopWorkerProfile> profile = profileOnPage(*selected);
    if (!profile) {
        return;
    }
    m_profiles->resetActionState();
    QPointer<DesktopWorkerProfileController> profiles = m_profiles;
    QPointer<ManagementPermissionContext> permissions = m_permissions;
    const std::function<bool()> canLeave = m_inputs.canLeave;
    m_dialogs.show(this,
                   [profiles, permissions, canLeave, row = *profile](DesktopModalRoute *route) -> QWidget * {
                       return new DesktopWorkerLeaveDialog(profiles, row, canLeave, permissions, route);
                   });
}

void DesktopWorkerProfileWorkspace::openProfileEditDialog()
{
    const std::optional<QString> selected = currentProfileId();
    if (!m_inputs.canEdit || !m_inputs.canEdit() || !selected || !m_profiles ||
        !m_profiles->canEditProfile(*selected) || m_profiles->isSaving()) {
        return;
    }
    const std::optional<DesktopWorkerProfile> profile = profileOnPage(*selected);
    if (!profile) {
        return;
    }
    m_profiles->resetActionState();
    QPointer<DesktopWorkerProfileController> profiles = m_profiles;
    QPointer<ManagementPermissionContext> permissions = m_permissions;
    ignoringFailure(
        DesktopWorkerProfileEditDialog::openFor(this, profiles, *profile, permissions, m_inputs.canEdit));
}
