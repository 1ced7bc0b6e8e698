/*
 * Builds the list of applications to enter the factory, with its filters, columns, note and row
 * action, as a definition handed to a generic list page. The page's unit supplies a list that
 * wraps the audit controller and a function that describes the page. The applied filters are read
 * from the controller and new ones go back through its search and setPage, so the query lives
 * there. A row's action runs through detail.open to openMember, which finds the row again, clears
 * the controller's action state and shows the audit dialog.
 */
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

namespace {

using AuditWorkspace = DesktopWorkerAuditWorkspace;
using AuditColumn = DesktopListColumnOf<DesktopWorkerAuditMember>;
// These are references, so they name the workspace's own key strings and copy nothing during
// static initialisation, whichever file's statics are set up first.
const QString &auditByNameKey = AuditWorkspace::nameKey;
const QString &auditByPhoneKey = AuditWorkspace::phoneKey;
const QString &auditByStatusKey = AuditWorkspace::statusKey;

// Adapts the audit controller to a query list: whether it is busy, which filters it holds, how a
// query is loaded and where the rows come from.
AuditWorkspace::List *auditList(DesktopWorkerAuditController *audits)
{
    // The callbacks below live in the list and may run after the controller is destroyed, so they
    // hold it weakly and test it before use.
    QPointer<DesktopWorkerAuditController> controller(audits);
    DesktopQueryList::Source source = workerListSource(
        audits, [controller] { return controller && controller->isAuditing(); },
        QStringLiteral("进厂申请加载失败"));
    source.filterKeys = {auditByNameKey, auditByPhoneKey, auditByStatusKey};
    // Gives the value the controller now holds for a filter. An unknown key and a destroyed
    // controller both read as an empty text.
    source.filterValue = [controller](const QString &key) {
        if (!controller) {
            return QString();
        }
        if (key == auditByNameKey) {
            return controller->workerName();
        }
        if (key == auditByPhoneKey) {
            return controller->phone();
        }
        return key == auditByStatusKey ? controller->auditStatus() : QString();
    };
    source.loadQuery = [controller](DesktopListControllerBase::StoredFilters filters, int page,
                                    int pageSize) -> QCoro::Task<void> {
        // The caller awaits a task in either case, so without a controller it gets one that has
        // already finished.
        if (!controller) {
            return completedTask();
        }
        // No filters means that just the page moves: page 3 with 20 rows becomes setPage(3, 20),
        // and the filters stay as the controller has them. A search is not given the page or its
        // size.
        if (filters.isEmpty()) {
            return controller->setPage(page, pageSize);
        }
        // A filter missing from the map falls back to the controller's present value. With just
        // the status "pending" given, the phone and the name are sent again as they stand, so
        // changing one filter does not drop the others.
        return controller->search(filters.value(auditByStatusKey, controller->auditStatus()),
                                  filters.value(auditByPhoneKey, controller->phone()),
                                  filters.value(auditByNameKey, controller->workerName()));
    };
    source.refusal = QStringLiteral("进厂申请不可删除");
    return new AuditWorkspace::List(
        std::move(source),
        workerListRows<DesktopWorkerAuditMember>(
            audits, [](const DesktopWorkerAuditController &audits) { return audits.members(); }));
}

// Describes the table's columns. Labels for coded values are looked up when a cell is read, so
// options that arrive after the page was built are picked up.
DesktopListColumnTable<DesktopWorkerAuditMember> auditColumns(const AuditWorkspace::Bound &bound)
{
    QPointer<DesktopWorkerAuditController> audits = bound->inputs.audits;
    // The options are fetched from the controller on each call. While there are none,
    // auditOptionLabel gets an empty list and hands back the trimmed code, so the cell shows the
    // code until labels can be found.
    const auto optionText = [audits](const QString &kind, const std::optional<QString> &code) {
        const std::optional<DesktopWorkerAuditOptions> options = audits ? audits->options() : std::nullopt;
        if (!options) {
            return auditOptionLabel({}, code);
        }
        // Any kind other than "work" and "employment" is read as the skill level, so a new kind
        // needs a branch of its own here.
        return auditOptionLabel(kind == QLatin1String("work")         ? options->workTypes
                                : kind == QLatin1String("employment") ? options->employmentTypes
                                                                      : options->skillLevels,
                                code);
    };
    // Makes a cell from a pointer to a profile field; an audit member can be read through it
    // because it derives from the profile. The kind is kept as a bare pointer in the returned
    // lambda, so it must be a string literal or something else that lives as long.
    const auto option = [optionText](const char *kind, std::optional<QString> DesktopWorkerProfile::*code) {
        return [optionText, kind, code](const DesktopWorkerAuditMember &member) {
            return optionText(QLatin1String(kind), member.*code);
        };
    };
    const auto time = [](std::optional<QString> DesktopWorkerAuditMember::*field) {
        return [field](const DesktopWorkerAuditMember &member) { return auditTime(member.*field); };
    };
    // The key is read as Latin-1 and the title as UTF-8. Keys must therefore stay plain ASCII,
    // while the Chinese titles would be garbled by the key's conversion.
    const auto column = [](const char *key, const char *title, qreal width, AuditColumn::Cell cell,
                           Qt::Alignment align = Qt::AlignCenter) {
        return workerListColumn<DesktopWorkerAuditMember>(QString::fromLatin1(key), QString::fromUtf8(title),
                                                          width, std::move(cell), align);
    };
    return DesktopListColumnTable<DesktopWorkerAuditMember>({
        column("workerName", "工人姓名", 120, &DesktopWorkerAuditMember::workerName,
               Qt::AlignLeft | Qt::AlignVCenter),
        column("phone", "手机号", 130, &DesktopWorkerAuditMember::phone),
        workerStatusColumn<DesktopWorkerAuditMember>(
            QStringLiteral("auditStatus"), QStringLiteral("进厂状态"),
            [](const DesktopWorkerAuditMember &member) { return auditStatusLabel(member.auditStatus); },
            [bound](const QString &id) { return bound->rowWithId(id); }),
        column("workType", "默认工种", 120, option("work", &DesktopWorkerProfile::workType)),
        column("employmentType", "用工类型", 120,
               option("employment", &DesktopWorkerProfile::employmentType)),
        column("skillLevel", "技能等级", 120, option("skill", &DesktopWorkerProfile::skillLevel)),
        column(
            "normalUnitPrice", "班单价", 110,
            [](const DesktopWorkerAuditMember &member) { return member.normalUnitPrice.value_or(QString()); },
            Qt::AlignRight | Qt::AlignVCenter),
        column("projectScope", "项目范围", 110,
               [](const DesktopWorkerAuditMember &member) {
                   // The test is for "assigned" alone, so a missing scope reads as all projects,
                   // the same default the audit dialog uses.
                   return member.projectScopeType == QStringLiteral("assigned") ? QStringLiteral("指定项目")
                                                                                : QStringLiteral("全部项目");
               }),
        column("createTime", "申请时间", 170, time(&DesktopWorkerAuditMember::createTime)),
        column("auditTime", "审核时间", 170, time(&DesktopWorkerAuditMember::auditTime)),
        column("leaveTime", "离场时间", 170, time(&DesktopWorkerAuditMember::leaveTime)),
    });
}

// Describes the page for one of two uses: the full list with filters and paging, or a single
// application that the controller was told to read.
DesktopListPageDefinition auditDefinition(const AuditWorkspace::Bound &bound)
{
    const AuditWorkspace::Inputs &inputs = bound->inputs;
    QPointer<DesktopWorkerAuditController> audits = inputs.audits;
    // Read once while the definition is made and then copied into the callbacks, so the controller
    // must already know its target when the page is built.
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
    // Asked again as the total changes: a total of 0 hides the paging, and a targeted read has
    // none whatever its total.
    definition.paginated = [audits, targeted] { return !targeted && audits && audits->total() > 0; };

    DesktopListFilterSpec &filters = definition.filters;
    filters.title = QStringLiteral("工人进厂审核");
    // For a targeted read the texts and selects stay empty, and the summary below shows the title
    // itself.
    if (!targeted) {
        filters.texts = {workerTextFilter(auditByNameKey, QStringLiteral("工人姓名"),
                                          QStringLiteral("desktop-worker-audit-name-filter")),
                         workerTextFilter(auditByPhoneKey, QStringLiteral("手机号"),
                                          QStringLiteral("desktop-worker-audit-phone-filter"))};
        // The first text of each pair is the code that reaches the controller's search; the second
        // is what the user reads.
        DesktopListFilterSpec::Select status =
            DesktopListFilterSpec::Select::of(auditByStatusKey, QStringLiteral("进厂状态"),
                                              QStringLiteral("desktop-worker-audit-status-filter"),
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
    // Makes the box with the title, when one application is targeted, and the note for accounts
    // without the audit right. Both parts react to permission changes after the page is built.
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
        // A missing canAudit counts as having no right, so the note shows. It is worked out once
        // now and again whenever the permission context reports a change.
        const auto follow = [note, canAudit] { note->setVisible(!(canAudit && canAudit())); };
        follow();
        followWorkerChanges(note, {permissions.data()}, follow);
        // The box follows the same rule as its note, except that a targeted page keeps it for the
        // title. Without this an auditor would have an empty box above the table.
        box->setVisible(targeted || !(canAudit && canAudit()));
        followWorkerChanges(box, {permissions.data()}, [box, canAudit, targeted] {
            box->setVisible(targeted || !(canAudit && canAudit()));
        });
        return box;
    };

    // The member id is the row's identity, and it is what later comes back to the action
    // callbacks; the row's text joins name and phone with a Chinese comma.
    auditColumns(bound).define(
        definition, [bound] { return bound->rows(); }, &DesktopWorkerAuditMember::memberId,
        [](const DesktopWorkerAuditMember &member) {
            return member.workerName + QStringLiteral("，") + member.phone;
        });
    definition.actionsWidth = 100;
    definition.actionsText = QStringLiteral("查看");
    definition.actionsTooltip = QStringLiteral("查看");
    // The right and the row are looked up at the time of asking, not when the page is built. An
    // application that leaves "pending" after a reload therefore changes from "审核" to "查看", and a
    // row that can no longer be found also reads "查看".
    definition.actionsTextFor = [bound, canAudit](const QString &id) {
        if (canAudit && canAudit()) {
            const std::optional<DesktopWorkerAuditMember> member = bound->rowWithId(id);
            if (member && member->auditStatus == QLatin1String("pending")) {
                return QStringLiteral("审核");
            }
        }
        return QStringLiteral("查看");
    };
    definition.detail.open = [bound](const QString &id) {
        // The cast gives null when the page is gone or is of another class, and the click then
        // does nothing.
        if (auto *page = qobject_cast<AuditWorkspace *>(bound->page.data())) {
            page->openMember(id);
        }
    };
    return definition;
}

} // namespace

// The recipe the base class builds the page from. It is static because the constructor needs it
// before any part of the object exists; work on the finished page belongs in the built callback.
DesktopWorkerAuditWorkspace::Unit DesktopWorkerAuditWorkspace::unit()
{
    Unit unit;
    unit.list = [](const Bound &bound) { return auditList(bound->inputs.audits); };
    unit.define = &auditDefinition;
    unit.built = [](DesktopQueryListPageOf &page) {
        page.setObjectName(QStringLiteral("desktop-worker-audit-workspace"));
        // The action texts depend on the audit right, so the page also watches the permission
        // context, when it was given one.
        if (page.inputs().permissions) {
            page.watch(page.inputs().permissions);
        }
    };
    return unit;
}

DesktopWorkerAuditWorkspace::DesktopWorkerAuditWorkspace(Inputs inputs, QWidget *parent)
    : DesktopQueryListPageOf(unit(), std::move(inputs), parent)
{}

DesktopWorkerAuditWorkspace::~DesktopWorkerAuditWorkspace() = default;

QList<DesktopModalRoute *> DesktopWorkerAuditWorkspace::openDialogs() const
{
    return m_dialogs.open();
}

void DesktopWorkerAuditWorkspace::openMember(const QString &memberId)
{
    // The row is looked up by id at the moment of opening, so an application that has left the
    // list opens nothing.
    const std::optional<DesktopWorkerAuditMember> member = binding()->rowWithId(memberId);
    QPointer<DesktopWorkerAuditController> audits = inputs().audits;
    if (!member || !audits) {
        return;
    }
    // The dialog shows the controller's action error as soon as it is built. Clearing it first
    // keeps a failure from one application out of the dialog of the next.
    audits->resetActionState();
    QPointer<ManagementPermissionContext> permissions = inputs().permissions;
    const std::function<bool()> canAudit = inputs().canAudit;
    // The factory keeps its own copy of the row, so a reload of the list cannot pull it away, and
    // it passes the route on so that the dialog can close itself.
    m_dialogs.show(this,
                   [audits, permissions, canAudit, row = *member](DesktopModalRoute *route) -> QWidget * {
                       return new DesktopWorkerAuditDialog(audits, row, canAudit, permissions, route);
                   });
}
