/*
 * Describes the worker profile list to a generic query-list page and adds the dialogs that open
 * from its rows. unit() supplies the functions for the list, the definition and the final setup,
 * and they share one binding that leads to the inputs, the rows and the page. Rows come from the
 * profile controller, and filter or page changes go back to it through loadQuery. Row actions
 * reach the workspace through the binding and first select their row, because the edit and leave
 * dialogs work on the current profile.
 */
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

using ProfileWorkspace = DesktopWorkerProfileWorkspace;
using ProfileColumn = DesktopListColumnOf<DesktopWorkerProfile>;
// These are references, not copies, so binding them does not depend on the original strings having
// been constructed already during static initialization.
const QString &profileNameKey = ProfileWorkspace::nameKey;
const QString &profilePhoneKey = ProfileWorkspace::phoneKey;

ProfileWorkspace *profileWorkspaceOf(const ProfileWorkspace::Bound &bound)
{
    // Gives null when the page is gone or is of another type, so callers test the result before
    // using it.
    return qobject_cast<ProfileWorkspace *>(bound->page.data());
}

ProfileWorkspace::List *profileList(DesktopWorkerProfileController *profiles)
{
    // The callbacks below keep this guarded pointer and check it on each call, since the
    // controller may be gone by then.
    QPointer<DesktopWorkerProfileController> controller(profiles);
    DesktopQueryList::Source source = workerListSource(
        profiles, [controller] { return controller && controller->isSaving(); },
        QStringLiteral("工人档案加载失败"));
    source.filterKeys = {profileNameKey, profilePhoneKey};
    source.filterValue = [controller](const QString &key) {
        if (!controller) {
            return QString();
        }
        // Translates a filter key into the controller's applied value. An unknown key, like a
        // missing controller, yields an empty string.
        if (key == profileNameKey) {
            return controller->filter().workerName;
        }
        return key == profilePhoneKey ? controller->filter().phone : QString();
    };
    source.loadQuery = [controller](DesktopListControllerBase::StoredFilters filters, int page,
                                    int pageSize) -> QCoro::Task<void> {
        if (!controller) {
            return completedTask();
        }
        // No filters means a plain page change, and the controller keeps its current filter. This
        // is the one branch that uses page and pageSize.
        if (filters.isEmpty()) {
            return controller->setPage(page, pageSize);
        }
        // Presence is checked as well as emptiness, because value() also returns an empty string
        // for a missing key. A blank name and a blank phone together reset the filter; a blank
        // name alone does not, and goes to applyFilter with the current phone.
        const bool cleared = filters.value(profileNameKey).isEmpty() &&
                             filters.value(profilePhoneKey).isEmpty() && filters.contains(profileNameKey) &&
                             filters.contains(profilePhoneKey);
        if (cleared) {
            return controller->resetFilter();
        }
        DesktopWorkerProfileFilter filter;
        // A key that was not sent keeps its applied value: with a phone filter in force, sending
        // just the name "Li" applies both. Other fields of the new filter stay at their defaults.
        filter.workerName = filters.value(profileNameKey, controller->filter().workerName);
        filter.phone = filters.value(profilePhoneKey, controller->filter().phone);
        return controller->applyFilter(std::move(filter));
    };
    source.refusal = QStringLiteral("工人档案不可删除");
    return new ProfileWorkspace::List(
        std::move(source),
        workerListRows<DesktopWorkerProfile>(
            profiles, [](const DesktopWorkerProfileController &profiles) { return profiles.profiles(); }));
}

DesktopListColumnTable<DesktopWorkerProfile> profileColumns(const ProfileWorkspace::Bound &bound)
{
    QPointer<DesktopWorkerProfileController> profiles = bound->inputs.profiles;
    // Shortens the table below. Cells are centred unless an alignment is given. Titles hold
    // Chinese text and need fromUtf8, while the keys are plain ASCII.
    const auto column = [](const char *key, const char *title, qreal width, ProfileColumn::Cell cell,
                           Qt::Alignment align = Qt::AlignCenter) {
        return workerListColumn<DesktopWorkerProfile>(QString::fromLatin1(key), QString::fromUtf8(title),
                                                      width, std::move(cell), align);
    };
    // A dictionary label as a tag in the primary tone; a blank code shows no tag.
    const auto tag =
        [profiles](const char *key, const char *title,
                   QString (DesktopWorkerProfileController::*labelOf)(const std::optional<QString> &) const,
                   std::optional<QString> DesktopWorkerProfile::*code) {
            // One helper serves three columns: labelOf picks the controller's translation and code
            // picks the profile's field, both as member pointers. The cell yields the label text,
            // and the builder set afterwards draws it as a tag.
            ProfileColumn made = workerListColumn<DesktopWorkerProfile>(
                QString::fromLatin1(key), QString::fromUtf8(title), 120,
                [profiles, labelOf, code](const DesktopWorkerProfile &profile) {
                    const std::optional<QString> &value = profile.*code;
                    // The controller is asked for a label just when it still exists and the code
                    // holds more than spaces. A code of two spaces gives an empty text, the same
                    // as no code at all.
                    return profiles && value && !value->trimmed().isEmpty() ? ((*profiles).*labelOf)(value)
                                                                            : QString();
                });
            made.spec.cellBuilder = desktopTagCell([](const QString &) { return DesktopTagTone::Primary; });
            return made;
        };
    const auto time = [](std::optional<QString> DesktopWorkerProfile::*field) {
        // Returns a cell function that remembers which time field to read, so both time columns
        // share auditTime's formatting.
        return [field](const DesktopWorkerProfile &profile) { return auditTime(profile.*field); };
    };
    // Fields holding dictionary codes go through tag; the others show their value or a computed
    // text. A missing unit price leaves its cell empty here, whereas the detail dialog shows a
    // dash.
    return DesktopListColumnTable<DesktopWorkerProfile>({
        column("workerName", "工人姓名", 120, &DesktopWorkerProfile::workerName,
               Qt::AlignLeft | Qt::AlignVCenter),
        column("phone", "手机号", 130, &DesktopWorkerProfile::phone),
        workerStatusColumn<DesktopWorkerProfile>(
            QStringLiteral("auditStatus"), QStringLiteral("进场状态"),
            [](const DesktopWorkerProfile &profile) { return auditStatusLabel(profile.auditStatus); },
            [bound](const QString &id) { return bound->rowWithId(id); }),
        tag("workType", "默认工种", &DesktopWorkerProfileController::workTypeLabel,
            &DesktopWorkerProfile::workType),
        tag("employmentType", "用工类型", &DesktopWorkerProfileController::employmentTypeLabel,
            &DesktopWorkerProfile::employmentType),
        tag("skillLevel", "技能等级", &DesktopWorkerProfileController::skillLevelLabel,
            &DesktopWorkerProfile::skillLevel),
        column(
            "normalUnitPrice", "班单价", 110,
            [](const DesktopWorkerProfile &profile) { return profile.normalUnitPrice.value_or(QString()); },
            Qt::AlignRight | Qt::AlignVCenter),
        column("projectScope", "项目范围", 110,
               [](const DesktopWorkerProfile &profile) { return projectScope(profile.projectScopeType); }),
        column("createTime", "申请时间", 170, time(&DesktopWorkerProfile::createTime)),
        column("auditTime", "审核时间", 170, time(&DesktopWorkerProfile::auditTime)),
    });
}

DesktopListPageDefinition profileDefinition(const ProfileWorkspace::Bound &bound)
{
    // This reference is used just while the definition is being built. Callbacks that run later
    // copy what they need from it, and must not capture the reference itself.
    const ProfileWorkspace::Inputs &inputs = bound->inputs;
    QPointer<DesktopWorkerProfileController> profiles = inputs.profiles;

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
    // Ties the page's find command to the name field; focusWorkerName relies on this through
    // find().
    definition.findTextKey = profileNameKey;
    // A tap marks the row as current, and selectProfile uses that same tap to choose the row for a
    // dialog.
    definition.rowTap = DesktopListPageDefinition::RowTap::highlight;
    definition.kept = DesktopListPageDefinition::ContextKept::only({profileNameKey, profilePhoneKey});
    definition.openingLoad = inputs.openingLoad;
    // Paging is off when there are no rows in total, and also when the controller is gone.
    definition.paginated = [profiles] { return profiles && profiles->total() > 0; };

    DesktopListFilterSpec &filters = definition.filters;
    filters.title = QStringLiteral("工人档案");
    filters.texts = {workerTextFilter(profileNameKey, QStringLiteral("工人姓名"),
                                      QStringLiteral("desktop-worker-profile-name")),
                     workerTextFilter(profilePhoneKey, QStringLiteral("手机号"),
                                      QStringLiteral("desktop-worker-profile-phone"))};

    // memberId serves as the row's id, so it is the id passed to the row actions, to rowWithId and
    // to canEditProfile. The last function names a row by worker name and phone.
    profileColumns(bound).define(
        definition, [bound] { return bound->rows(); }, &DesktopWorkerProfile::memberId,
        [](const DesktopWorkerProfile &profile) {
            return profile.workerName + QStringLiteral("，") + profile.phone;
        });
    definition.actionsWidth = 170;
    definition.actionsText = QStringLiteral("查看");
    definition.actionsTooltip = QStringLiteral("查看");
    // The page is looked up when the row is opened, not now, so a definition that outlives its
    // page does nothing.
    definition.detail.open = [bound](const QString &id) {
        if (ProfileWorkspace *page = profileWorkspaceOf(bound)) {
            page->openProfileDetail(id);
        }
    };

    // Shared by edit and leave. It governs whether an action is enabled, while the rights govern
    // whether it is shown, so a running save disables the buttons without removing them.
    const auto actionable = [profiles](const QString &id) {
        return profiles && !profiles->isSaving() && profiles->canEditProfile(id);
    };
    DesktopListPageDefinition::RowAction edit;
    edit.icon = QStringLiteral("edit");
    edit.label = QStringLiteral("维护");
    // The check is copied into the lambda and asked at each call. An unset check hides the action.
    edit.shownFor = [canEdit = inputs.canEdit](const QString &) { return canEdit && canEdit(); };
    edit.enabledFor = actionable;
    edit.run = [bound](const QString &id) {
        if (ProfileWorkspace *page = profileWorkspaceOf(bound)) {
            // Selection must come first: openProfileEditDialog takes no id and reads the current
            // profile.
            page->selectProfile(id);
            page->openProfileEditDialog();
        }
        // Opening the dialog is all this action does, so it reports completion without waiting for
        // the dialog to close.
        return completedTask();
    };
    DesktopListPageDefinition::RowAction leave;
    leave.icon = QStringLiteral("logout");
    leave.label = QStringLiteral("离场");
    leave.color = DesktopPalette::error;
    leave.shownFor = [canLeave = inputs.canLeave](const QString &) { return canLeave && canLeave(); };
    leave.enabledFor = actionable;
    leave.run = [bound](const QString &id) {
        if (ProfileWorkspace *page = profileWorkspaceOf(bound)) {
            // As with edit, openLeaveDialog works on the current profile, so the row is selected
            // beforehand.
            page->selectProfile(id);
            page->openLeaveDialog();
        }
        return completedTask();
    };
    definition.rowActions = {edit, leave};
    return definition;
}

} // namespace

DesktopWorkerProfileWorkspace::Unit DesktopWorkerProfileWorkspace::unit()
{
    Unit unit;
    unit.list = [](const Bound &bound) { return profileList(bound->inputs.profiles); };
    unit.context = [](const Bound &bound) { return bound->inputs.context; };
    unit.define = &profileDefinition;
    // Runs on the page itself, not on its definition. The permission context is watched because
    // the visibility of the row actions depends on rights; it may be absent, hence the check.
    unit.built = [](DesktopQueryListPageOf &page) {
        page.setObjectName(QStringLiteral("desktop-worker-profile-workspace"));
        if (page.inputs().permissions) {
            page.watch(page.inputs().permissions);
        }
    };
    return unit;
}

DesktopWorkerProfileWorkspace::DesktopWorkerProfileWorkspace(Inputs inputs, QWidget *parent)
    : DesktopQueryListPageOf(unit(), std::move(inputs), parent)
{}

DesktopWorkerProfileWorkspace::~DesktopWorkerProfileWorkspace() = default;

QString DesktopWorkerProfileWorkspace::workerNameText() const
{
    // Reads the draft, not the controller's applied filter. The management page uses this text
    // when it reloads profiles, so unsubmitted input takes part in that load.
    return draftFilters().value(profileNameKey);
}

QString DesktopWorkerProfileWorkspace::phoneText() const
{
    return draftFilters().value(profilePhoneKey);
}

void DesktopWorkerProfileWorkspace::focusWorkerName()
{
    find();
}

void DesktopWorkerProfileWorkspace::selectProfile(const QString &memberId)
{
    // A row that is already highlighted is not tapped a second time, so callers may select without
    // checking first.
    if (highlightedRow() != memberId) {
        tapRow(memberId);
    }
}

void DesktopWorkerProfileWorkspace::clearCurrentProfile()
{
    clearCurrentRow();
}

QList<DesktopModalRoute *> DesktopWorkerProfileWorkspace::openDialogs() const
{
    return m_dialogs.open();
}

QString DesktopWorkerProfileWorkspace::projectNames(const DesktopWorkerProfile &profile) const
{
    // Names come from the loaded options, which may not be there yet; the ids are still listed in
    // that case, with a placeholder for each.
    const std::optional<DesktopWorkerAuditOptions> options =
        inputs().profiles ? inputs().profiles->options() : std::nullopt;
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
        // An unknown id or a blank name keeps its place through the placeholder. With ids 1 and 2
        // and an option just for 1 named "A", the result is "A、项目名称暂不可用", so the number of
        // assigned projects stays visible.
        names.append(name.trimmed().isEmpty() ? QStringLiteral("项目名称暂不可用") : name);
    }
    return names.join(QStringLiteral("、"));
}

void DesktopWorkerProfileWorkspace::openProfileDetail(const QString &memberId)
{
    // The profile is taken from the rows of the list, with no request of its own. An id that is
    // not among them opens nothing.
    const std::optional<DesktopWorkerProfile> found = binding()->rowWithId(memberId);
    if (!found || !inputs().profiles) {
        return;
    }
    selectProfile(memberId);
    const DesktopWorkerProfile profile = *found;
    QPointer<DesktopWorkerProfileController> profiles = inputs().profiles;
    // All texts are worked out before the dialog exists. It therefore shows the profile as it was
    // on opening, and needs neither the row nor the controller afterwards.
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
    // Project names are listed for the assigned scope alone; for other scopes the scope label
    // above has to suffice.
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
        // The route may have closed or been destroyed by the time the button is pressed. The
        // guarded pointer and isOpen make a late or repeated close do nothing.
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
    // Repeats the row action's conditions, because this method can be called directly and a right
    // or a save may have changed since the button was drawn. The tests for an unset callback and a
    // missing controller must stand before their use.
    if (!inputs().canLeave || !inputs().canLeave() || !inputs().profiles || inputs().profiles->isSaving() ||
        !selected || !inputs().profiles->canEditProfile(*selected)) {
        return;
    }
    // The selected id may no longer be among the list's rows, and then there is no profile to pass
    // on.
    const std::optional<DesktopWorkerProfile> profile = binding()->rowWithId(*selected);
    if (!profile) {
        return;
    }
    // Clears what an earlier action left in the controller before the new dialog starts from it.
    inputs().profiles->resetActionState();
    QPointer<DesktopWorkerProfileController> profiles = inputs().profiles;
    QPointer<ManagementPermissionContext> permissions = inputs().permissions;
    const std::function<bool()> canLeave = inputs().canLeave;
    m_dialogs.show(this,
                   [profiles, permissions, canLeave, row = *profile](DesktopModalRoute *route) -> QWidget * {
                       return new DesktopWorkerLeaveDialog(profiles, row, canLeave, permissions, route);
                   });
}

void DesktopWorkerProfileWorkspace::openProfileEditDialog()
{
    const std::optional<QString> selected = currentProfileId();
    // Same conditions as for leaving, with the edit right instead. The selection is tested before
    // it is dereferenced for canEditProfile.
    if (!inputs().canEdit || !inputs().canEdit() || !selected || !inputs().profiles ||
        !inputs().profiles->canEditProfile(*selected) || inputs().profiles->isSaving()) {
        return;
    }
    const std::optional<DesktopWorkerProfile> profile = binding()->rowWithId(*selected);
    if (!profile) {
        return;
    }
    // Comes after all checks, so a refused call leaves the controller's action state as it was.
    inputs().profiles->resetActionState();
    QPointer<DesktopWorkerProfileController> profiles = inputs().profiles;
    QPointer<ManagementPermissionContext> permissions = inputs().permissions;
    // This method is not a coroutine and cannot await the dialog's task, so it hands the task to
    // ignoringFailure and returns to its caller.
    ignoringFailure(
        DesktopWorkerProfileEditDialog::openFor(this, profiles, *profile, permissions, inputs().canEdit));
}
