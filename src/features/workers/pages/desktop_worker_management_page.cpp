/*
 * Runs the worker console as a loop between loading and redrawing. A load reads the menu, settles
 * which area is selected and fetches that area's rows, while notifications from the controllers
 * and the permission context lead back to rebuild. There the controllers' state becomes widgets:
 * either a state message or a workspace, with header and chips as needed. It runs often, so
 * header, chips and workspace are replaced only when they differ from what is shown.
 * m_workspaceLoad ties the two sides together and must be started before rebuild makes a workspace
 * that is to wait for it.
 */
#include "features/workers/pages/desktop_worker_management_page.h"

#include "core/async/completed_task.h"
#include "core/async/ignoring_failure.h"
#include "core/tenant/management_permission_context.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/workers/desktop_worker_attendance_controller.h"
#include "features/workers/desktop_worker_audit_controller.h"
#include "features/workers/desktop_worker_management_controller.h"
#include "features/workers/desktop_worker_profile_controller.h"
#include "features/workers/pages/desktop_worker_management_attendance.h"
#include "features/workers/pages/desktop_worker_management_audit.h"
#include "features/workers/pages/desktop_worker_management_profiles.h"
#include "kit/dialogs/desktop_shortcut_scope.h"
#include "kit/feedback/desktop_state_view.h"
#include "kit/forms/desktop_button.h"
#include "kit/layout/desktop_flow_layout.h"
#include "kit/list/desktop_workspace_header.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace {

using Kind = DesktopWorkerManagementMenuKind;

struct ConsoleHeading
{
    QString title;
    QString subtitle;
};

// Without a kind the general console heading is used. The return after the switch gives empty
// texts for a value outside the three cases.
ConsoleHeading consoleHeadingOf(std::optional<Kind> kind)
{
    if (!kind) {
        return {QStringLiteral("工人管理"), QStringLiteral("管理工人档案、进场审核与打卡记录")};
    }
    switch (*kind) {
    case Kind::memberAudit:
        return {QStringLiteral("工人进场审核"), QStringLiteral("审核工人进场申请，维护进场状态")};
    case Kind::profile:
        return {QStringLiteral("工人档案"), QStringLiteral("查看和维护已进场工人档案")};
    case Kind::attendance:
        return {QStringLiteral("工人打卡记录"), QStringLiteral("查询、审核和修正工人打卡记录")};
    }
    return {};
}

// These keys go into chip object names and into the chip signature in rebuildMenu, so they must
// differ between kinds. Two kinds with one key could hide a change of selection.
QString consoleKindKey(Kind kind)
{
    switch (kind) {
    case Kind::memberAudit:
        return QStringLiteral("member-audit");
    case Kind::profile:
        return QStringLiteral("profile");
    case Kind::attendance:
        return QStringLiteral("attendance");
    }
    return {};
}

// A panel of the page's body: white, rounded, padded.
QWidget *consolePanel(const QString &name, QWidget *content)
{
    auto *panel = new QWidget;
    panel->setObjectName(name);
    panel->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this panel alone; a rule without it would cascade to the content inside.
    // The name set above must match it, or the background is not applied.
    panel->setStyleSheet(QStringLiteral("#%1 { background: #ffffff; border-radius: 8px; }").arg(name));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(content);
    return panel;
}

} // namespace

// m_inputs is declared ahead of the guarded pointers in the class, so it is already filled when
// they are copied out of it. Initialization follows declaration order, so moving it below them
// would make them read an unbuilt member.
DesktopWorkerManagementPage::DesktopWorkerManagementPage(DesktopWorkerManagementPageInputs inputs,
                                                         QWidget *parent)
    : QWidget(parent)
    , m_inputs(std::move(inputs))
    , m_menu(m_inputs.menu)
    , m_profiles(m_inputs.profiles)
    , m_audits(m_inputs.audits)
    , m_attendance(m_inputs.attendance)
    , m_context(m_inputs.contextController)
{
    setObjectName(QStringLiteral("desktop-worker-management-page"));
    m_permissions = ManagementPermissionContextHolder::tryInstance();
    if (!m_permissions) {
        // A page without the process-wide permissions grants nothing that no callback answers.
        m_permissions = new ManagementPermissionContext(this);
        // Tells the destructor to dispose this private context and leave the process-wide one
        // alone.
        m_ownsPermissions = true;
    }

    auto *content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(16);
    // Made once and handed to whichever header rebuildHeader creates, so its handler and enabled
    // state survive a change of heading. It must exist before the first rebuild below, which
    // already uses it.
    m_refresh = new DesktopButton(QString(), DesktopButton::Variant::Outlined);
    m_refresh->setObjectName(QStringLiteral("desktop-worker-management-refresh"));
    m_refresh->setIconName(QStringLiteral("refresh"));
    m_refresh->setToolTip(QStringLiteral("刷新工人管理功能"));
    m_refresh->setOnPressed([this] { ignoringFailure(loadWorkspace(true)); });

    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(16);
    m_state = new DesktopStateView;
    m_state->setObjectName(QStringLiteral("desktop-worker-management-state"));
    m_statePanel = consolePanel(QStringLiteral("desktop-worker-management-state-panel"), m_state);
    m_bodyLayout->addWidget(m_statePanel);
    m_menuPanel = new QWidget;
    m_menuPanel->setObjectName(QStringLiteral("desktop-worker-management-menu"));
    m_menuPanel->setAttribute(Qt::WA_StyledBackground, true);
    m_menuPanel->setStyleSheet(
        QStringLiteral("#desktop-worker-management-menu { background: #ffffff; border-radius: 8px; }"));
    // rebuildMenu casts this panel's layout back to DesktopFlowLayout without a check, so the
    // layout installed here has to stay of that type.
    auto *chips = new DesktopFlowLayout(m_menuPanel, 12, 12);
    chips->setContentsMargins(16, 12, 16, 12);
    m_bodyLayout->addWidget(m_menuPanel);
    // The body takes the spare height. The header is inserted above it later, at index 0.
    m_layout->addWidget(m_body, 1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new DesktopFindShortcut(content, [this] { focusSearch(); }));

    // An input may be null and is then skipped. A notification carries no detail here: whatever
    // changed, the answer is a full rebuild.
    for (ChangeNotifier *source : std::initializer_list<ChangeNotifier *>{
             m_menu.data(), m_profiles.data(), m_audits.data(), m_attendance.data(), m_permissions.data()}) {
        if (source) {
            connect(source, &ChangeNotifier::changed, this, &DesktopWorkerManagementPage::changed);
        }
    }
    // The first load runs after the frame, ahead of the workspace's own opening.
    QPointer<DesktopWorkerManagementPage> self(this);
    // With the page as context object, the timer does not fire once the page is destroyed. Passing
    // false keeps a menu that was already loaded instead of reading it again.
    QTimer::singleShot(0, this, [self] {
        if (self) {
            ignoringFailure(self->loadWorkspace(false));
        }
    });
    // Draws what the controllers hold right now, so the page has content before the deferred load
    // begins.
    rebuild();
}

DesktopWorkerManagementPage::~DesktopWorkerManagementPage()
{
    // Disconnecting comes first, so a notification raised while the workspace is being deleted
    // cannot start a rebuild on a page that is going away.
    for (ChangeNotifier *source : std::initializer_list<ChangeNotifier *>{
             m_menu.data(), m_profiles.data(), m_audits.data(), m_attendance.data()}) {
        if (source) {
            disconnect(source, nullptr, this, nullptr);
        }
    }
    if (m_permissions) {
        disconnect(m_permissions, nullptr, this, nullptr);
    }
    // The workspace goes first: its table and dialogs still read the controllers.
    delete m_workspace;
    m_workspace = nullptr;
    // Completes a load still in progress, so that a workspace task waiting on it is not left
    // suspended.
    endWorkspaceLoad();
    // Comes after the workspace is deleted, because the workspace was given this context. The
    // object itself is a child of the page and is freed with it.
    if (m_ownsPermissions && m_permissions) {
        m_permissions->dispose();
    }
}

// ---- rights ----

bool DesktopWorkerManagementPage::rightOf(const Right &callback, const QString &code) const
{
    // The first source with an answer decides. A callback that says true or false is final, even
    // on a read-only page; one that answers nothing falls through to readOnly, then to the
    // permission code. With readOnly set, canEdit answering true grants the right, while canEdit
    // answering nothing refuses it without looking at the code.
    if (callback) {
        if (const std::optional<bool> answer = callback()) {
            return *answer;
        }
    }
    if (m_inputs.readOnly) {
        return false;
    }
    return m_permissions && m_permissions->has(code);
}

bool DesktopWorkerManagementPage::canAudit() const
{
    return rightOf(m_inputs.canAudit, QStringLiteral("erp:workerMember:audit"));
}

bool DesktopWorkerManagementPage::canAuditAttendance() const
{
    return rightOf(m_inputs.canAuditAttendance, QStringLiteral("erp:workerAttendance:audit"));
}

bool DesktopWorkerManagementPage::canGenerateReport() const
{
    // No callback grants it: an av shell, read-only, never generates reports.
    return !m_inputs.readOnly && m_permissions &&
           m_permissions->has(QStringLiteral("erp:workerAttendance:generateReport"));
}

bool DesktopWorkerManagementPage::canEdit() const
{
    return rightOf(m_inputs.canEdit, QStringLiteral("erp:workerMember:edit"));
}

bool DesktopWorkerManagementPage::canLeave() const
{
    return rightOf(m_inputs.canLeave, QStringLiteral("erp:workerMember:leave"));
}

std::function<bool()>
DesktopWorkerManagementPage::rightWhileShown(QPointer<const DesktopWorkerManagementPage> page,
                                             bool (DesktopWorkerManagementPage::*right)() const)
{
    // The right is worked out afresh at each call, so a workspace that stays open follows a change
    // of permissions without being rebuilt.
    return [page, right] { return page && (page.data()->*right)(); };
}

// ---- entries and kinds ----

std::optional<DesktopWorkerManagementEntry>
DesktopWorkerManagementPage::entryForKind(DesktopWorkerManagementMenuKind kind) const
{
    // Returns a copy of the first entry with this kind. Nothing comes back when the menu is gone,
    // not yet loaded, or does not list the area.
    if (m_menu) {
        for (const DesktopWorkerManagementEntry &entry : m_menu->entries()) {
            if (entry.kind == kind) {
                return entry;
            }
        }
    }
    return std::nullopt;
}

std::optional<DesktopWorkerManagementMenuKind> DesktopWorkerManagementPage::shownKind() const
{
    // The result is not checked against the menu: a fixed or selected kind is returned even when
    // no entry has it. That is why rebuild asks entryForKind as well.
    if (m_inputs.kind) {
        return m_inputs.kind;
    }
    if (m_selected) {
        return m_selected;
    }
    if (m_menu && !m_menu->entries().isEmpty()) {
        return m_menu->entries().first().kind;
    }
    return std::nullopt;
}

DesktopWorkerProfileWorkspace *DesktopWorkerManagementPage::profileWorkspace() const
{
    // The unchecked cast relies on m_workspaceKind describing the widget in m_workspace.
    // showWorkspace and clearWorkspace change the two together; setting one alone would break both
    // accessors.
    return m_workspaceKind == Kind::profile ? static_cast<DesktopWorkerProfileWorkspace *>(m_workspace)
                                            : nullptr;
}

DesktopWorkerAuditWorkspace *DesktopWorkerManagementPage::auditWorkspace() const
{
    return m_workspaceKind == Kind::memberAudit ? static_cast<DesktopWorkerAuditWorkspace *>(m_workspace)
                                                : nullptr;
}

// ---- loading ----

void DesktopWorkerManagementPage::beginWorkspaceLoad()
{
    // Finishes the previous load before replacing it, so that its waiters are released instead of
    // waiting on a result nobody completes.
    endWorkspaceLoad();
    m_workspaceLoad.emplace();
}

void DesktopWorkerManagementPage::endWorkspaceLoad()
{
    if (m_workspaceLoad) {
        // The member is emptied before setDone, working on a copy. Code resumed by setDone then
        // sees no load in progress and may begin a new one without it being wiped here.
        SharedResult<void> load = *m_workspaceLoad;
        m_workspaceLoad.reset();
        load.setDone();
    }
}

QCoro::Task<void> DesktopWorkerManagementPage::openingLoad() const
{
    if (!m_workspaceLoad) {
        co_return;
    }
    // The copy lives in the coroutine's frame, so the wait goes on unharmed if the member is reset
    // or the page is destroyed meanwhile.
    const SharedResult<void> load = *m_workspaceLoad;
    co_await load;
}

QCoro::Task<void> DesktopWorkerManagementPage::loadWorkspace(bool refreshMenu)
{
    // The page or the menu can be destroyed during any co_await below, so after a suspension the
    // code goes through these guarded pointers, not through this.
    QPointer<DesktopWorkerManagementPage> self(this);
    QPointer<DesktopWorkerManagementController> menu = m_menu;
    if (!menu) {
        co_return;
    }
    if (refreshMenu) {
        co_await menu->load();
    } else {
        co_await menu->ensureLoaded();
    }
    if (!self || !menu || menu->entries().isEmpty()) {
        if (self) {
            // The menu came back empty or failed; rebuild picks the matching state message.
            self->rebuild();
        }
        co_return;
    }
    // A fixed kind overrides any selection. If the menu does not list it, no rows are requested
    // and rebuild reports the area as not open.
    if (self->m_inputs.kind) {
        self->m_selected = self->m_inputs.kind;
        if (!self->entryForKind(*self->m_inputs.kind)) {
            self->rebuild();
            co_return;
        }
    }
    // A selection the menu still lists is kept. Otherwise profiles win, then the first entry: with
    // attendance selected and a new menu of audit and profile, the choice becomes profile; with
    // audit alone, it becomes audit.
    if (!self->m_selected || !self->entryForKind(*self->m_selected)) {
        self->m_selected = self->entryForKind(Kind::profile) ? Kind::profile : menu->entries().first().kind;
    }
    const Kind kind = *self->m_selected;
    // A workspace built now waits for this load before its view state comes back.
    self->beginWorkspaceLoad();
    // Kept as a token to recognise this load after the wait.
    const SharedResult<void> load = *self->m_workspaceLoad;
    self->rebuild();
    co_await ignoringFailure(self->loadKind(kind));
    // Ends the load only if it is still the current one. If a chip is pressed while load A waits,
    // selectEntry finishes A and starts B; when A's rows arrive, the member holds B, which must
    // stay open for its own workspace.
    if (self && self->m_workspaceLoad && *self->m_workspaceLoad == load) {
        self->endWorkspaceLoad();
    }
}

QCoro::Task<void> DesktopWorkerManagementPage::loadKind(DesktopWorkerManagementMenuKind kind)
{
    switch (kind) {
    case Kind::profile:
        co_await loadProfiles();
        break;
    case Kind::memberAudit:
        if (QPointer<DesktopWorkerAuditController> audits = m_audits) {
            // Both reads are started before either is awaited, so they overlap instead of running
            // one after the other.
            QCoro::Task<void> members = audits->load();
            QCoro::Task<void> options = audits->loadOptions();
            co_await members;
            co_await options;
        }
        break;
    case Kind::attendance:
        if (QPointer<DesktopWorkerAttendanceController> attendance = m_attendance) {
            co_await attendance->load();
        }
        break;
    }
}

QCoro::Task<void> DesktopWorkerManagementPage::loadProfiles()
{
    QPointer<DesktopWorkerProfileController> profiles = m_profiles;
    if (!profiles) {
        co_return;
    }
    if (m_context) {
        // A member named by an earlier visit is not kept once the profiles load again.
        m_context->setFilter(QStringLiteral("memberId"), QString());
    }
    // The lambda captures nothing and takes its pointers as parameters. Parameters are copied into
    // the coroutine's frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    QCoro::Task<void> list = [](QPointer<DesktopWorkerManagementPage> self,
                                QPointer<DesktopWorkerProfileController> profiles) -> QCoro::Task<void> {
        if (!self || !profiles) {
            co_return;
        }
        // A fresh filter leaves memberId empty, which drops a filter on one member. Text in the
        // open workspace's fields wins over the controller's filter, so what was typed there is
        // applied by this load. With no context and no memberId, a plain load is enough.
        if (self->m_context || !profiles->filter().memberId.isEmpty()) {
            DesktopWorkerProfileFilter filter;
            const DesktopWorkerProfileWorkspace *workspace = self->profileWorkspace();
            filter.workerName = workspace ? workspace->workerNameText() : profiles->filter().workerName;
            filter.phone = workspace ? workspace->phoneText() : profiles->filter().phone;
            co_await profiles->applyFilter(std::move(filter));
        } else {
            co_await profiles->load();
        }
    }(this, profiles);
    // Started while the list is still loading; the order of the awaits below does not delay it.
    QCoro::Task<void> options = profiles->loadOptions();
    co_await list;
    co_await options;
}

void DesktopWorkerManagementPage::selectEntry(const DesktopWorkerManagementEntry &entry)
{
    m_selected = entry.kind;
    // This concerns the workspace still on screen, not the entry being chosen, so the current
    // profile is also cleared when the profile chip is pressed again.
    if (DesktopWorkerProfileWorkspace *profiles = profileWorkspace()) {
        profiles->clearCurrentProfile();
    }
    // A list that already holds rows is not read again by a switch.
    beginWorkspaceLoad();
    const SharedResult<void> load = *m_workspaceLoad;
    // Collects reads that are already running, so that one coroutine can wait for them all after
    // the view has changed. A list that came back empty is read again at the next selection, since
    // emptiness is the test.
    std::vector<QCoro::Task<void>> loads;
    switch (entry.kind) {
    case Kind::profile:
        if (m_profiles) {
            if (m_profiles->profiles().isEmpty() && !m_profiles->isLoading()) {
                loads.push_back(m_profiles->load());
            }
            loads.push_back(m_profiles->loadOptions());
        }
        break;
    case Kind::memberAudit:
        if (m_audits) {
            if (m_audits->members().isEmpty() && !m_audits->isLoading()) {
                loads.push_back(m_audits->load());
            }
            if (!m_audits->options() && !m_audits->isLoadingOptions()) {
                loads.push_back(m_audits->loadOptions());
            }
        }
        break;
    case Kind::attendance:
        if (m_attendance && m_attendance->attendances().isEmpty() && !m_attendance->isLoading()) {
            loads.push_back(m_attendance->load());
        }
        break;
    }
    // Must follow beginWorkspaceLoad: a workspace made here asks openingLoad for the load in
    // progress.
    rebuild();
    // Nothing is captured, and the tasks move into the coroutine's frame, which outlives this
    // call. With no reads to wait for, the loop is skipped and the load ends immediately.
    [](QPointer<DesktopWorkerManagementPage> self, std::vector<QCoro::Task<void>> loads,
       SharedResult<void> load) -> QCoro::Task<void> {
        for (QCoro::Task<void> &each : loads) {
            co_await ignoringFailure(std::move(each));
        }
        if (self && self->m_workspaceLoad && *self->m_workspaceLoad == load) {
            self->endWorkspaceLoad();
        }
    }(this, std::move(loads), load);
}

void DesktopWorkerManagementPage::focusSearch()
{
    if (DesktopWorkerProfileWorkspace *profiles = profileWorkspace()) {
        profiles->focusWorkerName();
    }
}

// ---- the view ----

void DesktopWorkerManagementPage::changed()
{
    rebuild();
}

void DesktopWorkerManagementPage::rebuild()
{
    const bool loading = m_menu && m_menu->isLoading();
    const bool failed = m_menu && m_menu->hasError();
    const QList<DesktopWorkerManagementEntry> entries =
        m_menu ? m_menu->entries() : QList<DesktopWorkerManagementEntry>();
    // shownKind falls back to the first entry, while inForce below does not. The first decides the
    // workspace, the second the header.
    const std::optional<Kind> kind = shownKind();
    const std::optional<Kind> inForce = m_inputs.kind ? m_inputs.kind : m_selected;
    const bool kindOpen = kind && entryForKind(*kind);

    std::optional<QString> stateText;
    DesktopStateTone tone = DesktopStateTone::Neutral;
    bool stateLoading = false;
    std::function<void()> retry;
    // The order of these cases matters. While a refresh runs with entries present, no state is set
    // and the workspace stays up. A failure replaces the workspace even if entries are still held.
    if (loading && entries.isEmpty()) {
        stateText = QStringLiteral("加载工人管理功能");
        stateLoading = true;
    } else if (failed) {
        stateText = m_menu->errorMessage().value_or(QString());
        if (stateText->isEmpty()) {
            stateText = QStringLiteral("工人管理功能加载失败");
        }
        tone = DesktopStateTone::Error;
        retry = [this] { ignoringFailure(loadWorkspace(true)); };
    } else if (entries.isEmpty()) {
        stateText = QStringLiteral("当前账号未开放工人管理功能");
    } else if (!kindOpen) {
        stateText = QStringLiteral("当前账号未开放该工人管理功能");
    }

    // Once the chosen area is listed and there is no message, the header and its refresh button
    // are hidden. stateText counts here by being set, not by its content.
    const bool headerShown = !inForce || (inForce && !entryForKind(*inForce)) || failed || stateText;
    rebuildHeader(headerShown, inForce);
    m_refresh->setEnabled(!loading);

    if (stateText) {
        // The workspace is dropped, not hidden, so a later recovery builds a new one.
        clearWorkspace();
        m_menuPanel->hide();
        m_state->setLoading(stateLoading);
        m_state->setTone(tone);
        m_state->setMessage(*stateText);
        // Empty in all states but failure, which also clears a retry left from an earlier one.
        m_state->setOnRetry(retry);
        m_statePanel->show();
        return;
    }
    m_statePanel->hide();
    if (!m_inputs.kind) {
        rebuildMenu();
        m_menuPanel->show();
    } else {
        m_menuPanel->hide();
    }
    // Dereferencing is valid here: having no stateText means kindOpen was true, and that requires
    // a kind.
    showWorkspace(*kind);
}

void DesktopWorkerManagementPage::rebuildHeader(bool shown,
                                                std::optional<DesktopWorkerManagementMenuKind> kind)
{
    if (!shown) {
        if (m_header) {
            m_header->hide();
        }
        return;
    }
    // The heading texts are fixed at construction, so a new header is made when the kind differs.
    // Otherwise the hidden one is shown again.
    if (!m_header || m_headerKind != kind) {
        if (m_header) {
            // The refresh button moves to the new header.
            m_refresh->setParent(nullptr);
            delete m_header;
        }
        const ConsoleHeading heading = consoleHeadingOf(kind);
        m_header = new DesktopWorkspaceHeader(heading.title, heading.subtitle, {m_refresh});
        m_header->setObjectName(QStringLiteral("desktop-worker-management-header"));
        m_headerKind = kind;
        m_layout->insertWidget(0, m_header);
    }
    m_header->show();
}

void DesktopWorkerManagementPage::rebuildMenu()
{
    const QList<DesktopWorkerManagementEntry> entries =
        m_menu ? m_menu->entries() : QList<DesktopWorkerManagementEntry>();
    const std::optional<Kind> kind = shownKind();
    // Records keys, titles and the chosen kind, for example "profile=A;attendance=B;profile". An
    // equal signature leaves the chips alone, so notifications about rows do not replace buttons.
    // Other entry fields may be left out because selectEntry reads just the kind.
    QString signature;
    for (const DesktopWorkerManagementEntry &entry : entries) {
        signature += consoleKindKey(entry.kind) + QLatin1Char('=') + entry.title + QLatin1Char(';');
    }
    signature += kind ? consoleKindKey(*kind) : QString();
    if (signature == m_chipSignature) {
        return;
    }
    m_chipSignature = signature;
    auto *flow = static_cast<DesktopFlowLayout *>(m_menuPanel->layout());
    // A chip may be the one being pressed: it goes after its press.
    for (const QPointer<DesktopButton> &chip : std::as_const(m_chips)) {
        if (chip) {
            flow->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
    }
    m_chips.clear();
    for (const DesktopWorkerManagementEntry &entry : entries) {
        const bool chosen = kind && entry.kind == *kind;
        auto *chip = new DesktopButton(entry.title, chosen ? DesktopButton::Variant::Filled
                                                           : DesktopButton::Variant::Outlined);
        chip->setObjectName(QStringLiteral("desktop-worker-management-chip-") + consoleKindKey(entry.kind));
        // The entry is captured by value: the list it comes from is local and gone by the time the
        // chip is pressed.
        chip->setOnPressed([this, entry] { selectEntry(entry); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
}

void DesktopWorkerManagementPage::clearWorkspace()
{
    if (m_workspace) {
        QWidget *gone = m_workspace;
        // Both members are cleared before the widget is touched, so the accessors no longer hand
        // it out. deleteLater lets a handler still running inside the old workspace return first.
        m_workspace = nullptr;
        m_workspaceKind.reset();
        gone->hide();
        gone->deleteLater();
    }
}

void DesktopWorkerManagementPage::showWorkspace(DesktopWorkerManagementMenuKind kind)
{
    // Keeping the widget for the same kind preserves what the user typed and selected through
    // repeated rebuilds.
    if (m_workspace && m_workspaceKind == kind) {
        return;
    }
    clearWorkspace();
    m_workspace = makeWorkspace(kind);
    m_workspaceKind = kind;
    m_bodyLayout->addWidget(m_workspace, 1);
}

QWidget *DesktopWorkerManagementPage::makeWorkspace(DesktopWorkerManagementMenuKind kind)
{
    QPointer<const DesktopWorkerManagementPage> self(this);
    // An ordinary function that returns a task, not a coroutine. It looks up the load when the
    // workspace calls it, and completes at once if the page is gone.
    auto opening = [self]() -> QCoro::Task<void> {
        if (!self) {
            return completedTask();
        }
        return self->openingLoad();
    };
    switch (kind) {
    case Kind::profile: {
        DesktopWorkerProfileWorkspace::Inputs inputs;
        inputs.profiles = m_profiles;
        inputs.context = m_context;
        inputs.permissions = m_permissions;
        inputs.canEdit = rightWhileShown(self, &DesktopWorkerManagementPage::canEdit);
        inputs.canLeave = rightWhileShown(self, &DesktopWorkerManagementPage::canLeave);
        inputs.openingLoad = opening;
        return new DesktopWorkerProfileWorkspace(std::move(inputs));
    }
    case Kind::memberAudit: {
        DesktopWorkerAuditWorkspace::Inputs inputs;
        inputs.audits = m_audits;
        inputs.permissions = m_permissions;
        inputs.canAudit = rightWhileShown(self, &DesktopWorkerManagementPage::canAudit);
        inputs.openingLoad = opening;
        return new DesktopWorkerAuditWorkspace(std::move(inputs));
    }
    case Kind::attendance: {
        DesktopWorkerAttendanceRights rights;
        rights.canAudit = rightWhileShown(self, &DesktopWorkerManagementPage::canAuditAttendance);
        // Evaluated once, when the workspace is built, whereas the audit right above is a check
        // that can be asked repeatedly.
        rights.canGenerateReport = canGenerateReport();
        return new DesktopWorkerManagementAttendance(m_attendance, std::move(rights), m_permissions);
    }
    }
    // Reached for a value outside the three cases. The caller adds the result to a layout, so it
    // gets an empty widget, not null.
    return new QWidget;
}
