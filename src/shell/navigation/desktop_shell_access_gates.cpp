#include "shell/navigation/desktop_shell_access_gates.h"

#include "core/errors.h"
#include "core/tenant/capability_context.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/worker_console/desktop_worker_console_access.h"

namespace {

using A = DesktopFeatureAction;

} // namespace

DesktopShellAccessGates::DesktopShellAccessGates(ManagementDomainScope scope,
                                                 DesktopNavigationCatalog *catalog,
                                                 DesktopWorkerConsoleAccess *workerManagement, Hooks hooks)
    : m_scope(std::move(scope))
    , m_catalog(catalog)
    , m_workerManagement(workerManagement)
    , m_hooks(std::move(hooks))
{}

bool DesktopShellAccessGates::isCurrent() const
{
    return m_catalog && m_hooks.isCurrent && m_hooks.isCurrent();
}

bool DesktopShellAccessGates::isAv() const
{
    return m_scope.businessDomain() == ManagementBusinessDomain::av;
}

QString DesktopShellAccessGates::projectFeature(const QString &code) const
{
    return isAv() ? QStringLiteral("av_") + code : code;
}

bool DesktopShellAccessGates::canWriteInventory() const
{
    if (!isAv()) {
        return true;
    }
    return m_catalog && m_catalog->canPerformFeatureAction(QStringLiteral("av_inventory"), A::create);
}

bool DesktopShellAccessGates::menuAllowed(SystemMenuAction action) const
{
    const QString code = QStringLiteral("system_menu_management");
    if (!isCurrent() || !m_catalog->canEnterFeature(code)) {
        return false;
    }
    switch (action) {
    case SystemMenuAction::read:
        return true;
    case SystemMenuAction::create:
        return m_catalog->canPerformFeatureAction(code, A::create);
    case SystemMenuAction::edit:
        return m_catalog->canPerformFeatureAction(code, A::edit);
    case SystemMenuAction::delete_:
        return m_catalog->canPerformFeatureAction(code, A::delete_);
    }
    return false;
}

bool DesktopShellAccessGates::toolsAllowed(SystemToolsKind kind, SystemToolsAction action) const
{
    if (!isCurrent() || !SystemToolsKinds::supports(kind, action)) {
        return false;
    }
    const QString code = SystemToolsKinds::featureCode(kind);
    if (!m_catalog->canEnterFeature(code)) {
        return false;
    }
    using T = SystemToolsAction;
    switch (action) {
    case T::read:
        return true;
    case T::detail:
        return m_catalog->canPerformFeatureAction(code, A::detail);
    case T::create:
        return m_catalog->canPerformFeatureAction(code, A::create);
    case T::edit:
        return m_catalog->canPerformFeatureAction(code, A::edit);
    case T::delete_:
    case T::clean:
        return m_catalog->canPerformFeatureAction(code, A::delete_);
    case T::export_:
        return m_catalog->canPerformFeatureAction(code, A::export_);
    case T::unlock:
        return m_catalog->canPerformFeatureAction(code, A::unlock);
    case T::upload:
        return m_catalog->canPerformFeatureAction(code, A::upload);
    case T::download:
        return m_catalog->canPerformFeatureAction(code, A::download);
    }
    return false;
}

bool DesktopShellAccessGates::directoryAllowed(SystemDirectoryKind kind, SystemDirectoryAction action) const
{
    const QString code = SystemDirectoryKinds::featureCode(kind);
    if (!isCurrent() || !m_catalog->canEnterFeature(code)) {
        return false;
    }
    using T = SystemDirectoryAction;
    switch (action) {
    case T::read:
        return true;
    case T::create:
        return m_catalog->canPerformFeatureAction(code, A::create);
    case T::edit:
        return m_catalog->canPerformFeatureAction(code, A::edit);
    case T::delete_:
        return m_catalog->canPerformFeatureAction(code, A::delete_);
    case T::export_:
        return m_catalog->canPerformFeatureAction(code, A::export_);
    }
    return false;
}

bool DesktopShellAccessGates::systemAccessAllowed(SystemAccessKind kind, SystemAccessAction action) const
{
    const QString code = kind == SystemAccessKind::users ? QStringLiteral("system_user_management")
                                                         : QStringLiteral("system_role_management");
    if (!isCurrent() || !m_catalog->canEnterFeature(code)) {
        return false;
    }
    using T = SystemAccessAction;
    switch (action) {
    case T::read:
        return true;
    case T::create:
        return m_catalog->canPerformFeatureAction(code, A::create);
    case T::edit:
        return m_catalog->canPerformFeatureAction(code, A::edit);
    case T::delete_:
        return m_catalog->canPerformFeatureAction(code, A::delete_);
    case T::export_:
        return m_catalog->canPerformFeatureAction(code, A::export_);
    case T::resetPassword:
        return m_catalog->canPerformFeatureAction(code, A::resetPassword);
    case T::importUsers:
        return m_catalog->canPerformFeatureAction(code, A::importData);
    }
    return false;
}

ErpCapabilitySet DesktopShellAccessGates::avCapabilitySet() const
{
    if (m_hooks.ensureAvProjectsCurrent) {
        m_hooks.ensureAvProjectsCurrent();
    }
    const CapabilityContext &context = CapabilityContextHolder::instance();
    if (context.status() == ScopeLoadStatus::ready && context.snapshot() &&
        context.snapshot()->scope() == m_scope) {
        return ErpCapabilitySet(context.snapshot()->codes().values());
    }
    throw StateError(QStringLiteral("套餐能力尚未加载，请重新进入页面"));
}

void DesktopShellAccessGates::syncAccessLoads()
{
    if (!isCurrent()) {
        return;
    }
    if (m_hooks.setWarningAccess) {
        m_hooks.setWarningAccess(
            m_catalog->canEnterFeature(projectFeature(QStringLiteral("warning_notifications"))));
    }
    if (!m_catalog) {
        return;
    }
    const bool waitingTasks = m_catalog->canEnterFeature(QStringLiteral("todo_wait"));
    const bool loadApprovals = waitingTasks && !m_waitingTasksAccessible;
    m_waitingTasksAccessible = waitingTasks;
    if (loadApprovals && m_hooks.loadApprovalTabAndRestore) {
        m_hooks.loadApprovalTabAndRestore();
    }
    if (!m_catalog) {
        return;
    }
    const bool workerMenu = m_catalog->canLoadWorkerMenu();
    const bool loadWorkerMenu = workerMenu && !m_workerMenuLoadable;
    m_workerMenuLoadable = workerMenu;
    if (loadWorkerMenu && m_workerManagement) {
        runDetached(m_workerManagement->load());
    }
}

QCoro::Task<void> DesktopShellAccessGates::runDetached(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        // The console keeps its own failure state.
    }
}
