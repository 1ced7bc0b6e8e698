/*
 * Answers whether a page's action is allowed by translating the page's own action word into a Need
 * and putting it to the navigation catalog. The administration gates go through featureAllowed,
 * which requires a current shell, an enterable feature and, where the Need names one, a permitted
 * action. avGuardedActionAllowed asks the catalog without the current-shell check. syncAccessLoads
 * keeps one flag between calls to notice when worker menu access is gained.
 */
#include "shell/navigation/desktop_shell_access_gates.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/tenant/capability_context.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/worker_console/desktop_worker_console_access.h"

#include <optional>

namespace {

using A = DesktopFeatureAction;

// What an action needs beyond entering its feature: nothing for reading, else one feature action.
// A value outside its vocabulary has no need at all and is refused.
using Need = std::optional<std::optional<A>>;
// The outer optional says whether the action is known, the inner one whether it needs more than
// entering. std::in_place is required: a plain std::nullopt would empty the outer level and mean
// refused.
constexpr Need enteringOnly{std::in_place, std::nullopt};
constexpr Need refused{};

// The words every vocabulary shares with the catalog's actions; a word it does not know is refused.
template <typename Action>
Need sharedNeed(Action action)
{
    if (action == Action::read) {
        return enteringOnly;
    }
    if (action == Action::create) {
        return A::create;
    }
    if (action == Action::edit) {
        return A::edit;
    }
    if (action == Action::delete_) {
        return A::delete_;
    }
    // Compiles the export branch only for vocabularies that have the word; for the others this
    // template would not build without the test.
    if constexpr (requires { Action::export_; }) {
        if (action == Action::export_) {
            return A::export_;
        }
    }
    return refused;
}

// Maps the words that are special to the tools pages and leaves the rest to sharedNeed. For
// example, clean needs the delete right, while read falls through and needs entering only.
Need neededFor(SystemToolsAction action)
{
    switch (action) {
    case SystemToolsAction::detail:
        return A::detail;
    case SystemToolsAction::clean:
        return A::delete_;
    case SystemToolsAction::unlock:
        return A::unlock;
    case SystemToolsAction::upload:
        return A::upload;
    case SystemToolsAction::download:
        return A::download;
    default:
        return sharedNeed(action);
    }
}

Need neededFor(SystemAccessAction action)
{
    switch (action) {
    case SystemAccessAction::resetPassword:
        return A::resetPassword;
    case SystemAccessAction::importUsers:
        return A::importData;
    default:
        return sharedNeed(action);
    }
}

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
    // A missing hook or a destroyed catalog counts as not current, so callers may use m_catalog
    // once this returned true.
    return m_catalog && m_hooks.isCurrent && m_hooks.isCurrent();
}

bool DesktopShellAccessGates::isAv() const
{
    return m_scope.businessDomain() == ManagementBusinessDomain::av;
}

QString DesktopShellAccessGates::domainFeature(const QString &code) const
{
    return isAv() ? QStringLiteral("av_") + code : code;
}

bool DesktopShellAccessGates::avGuardedActionAllowed(const QString &code, DesktopFeatureAction action) const
{
    if (!isAv()) {
        return true;
    }
    return m_catalog && m_catalog->canPerformFeatureAction(code, action);
}

bool DesktopShellAccessGates::featureAllowed(const QString &code,
                                             std::optional<DesktopFeatureAction> needed) const
{
    // isCurrent must come first because it also proves that m_catalog is not null.
    if (!isCurrent() || !m_catalog->canEnterFeature(code)) {
        return false;
    }
    return !needed || m_catalog->canPerformFeatureAction(code, *needed);
}

bool DesktopShellAccessGates::menuAllowed(SystemMenuAction action) const
{
    const Need need = sharedNeed(action);
    return need && featureAllowed(QStringLiteral("system_menu_management"), *need);
}

bool DesktopShellAccessGates::toolsAllowed(SystemToolsKind kind, SystemToolsAction action) const
{
    const Need need = neededFor(action);
    return need && SystemToolsKinds::supports(kind, action) &&
           featureAllowed(SystemToolsKinds::featureCode(kind), *need);
}

bool DesktopShellAccessGates::directoryAllowed(SystemDirectoryKind kind, SystemDirectoryAction action) const
{
    const Need need = sharedNeed(action);
    return need && featureAllowed(SystemDirectoryKinds::featureCode(kind), *need);
}

bool DesktopShellAccessGates::systemAccessAllowed(SystemAccessKind kind, SystemAccessAction action) const
{
    // Any kind other than users is judged by the role feature.
    const QString code = kind == SystemAccessKind::users ? QStringLiteral("system_user_management")
                                                         : QStringLiteral("system_role_management");
    const Need need = neededFor(action);
    return need && featureAllowed(code, *need);
}

ErpCapabilitySet DesktopShellAccessGates::avCapabilitySet() const
{
    if (const CapabilitySnapshot *snapshot = CapabilityContextHolder::instance().readySnapshotFor(m_scope)) {
        return ErpCapabilitySet(snapshot->codes().values());
    }
    // Throwing instead of returning an empty set lets a caller tell capabilities that are not
    // loaded from a tenant that has none.
    throw StateError(QStringLiteral("套餐能力尚未加载，请重新进入页面"));
}

void DesktopShellAccessGates::syncAccessLoads()
{
    if (!isCurrent()) {
        return;
    }
    const bool workerMenu = m_catalog->canLoadWorkerMenu();
    // Only the step from false to true starts a load: answers of false, true, true, false, true
    // over five calls start two.
    const bool loadWorkerMenu = workerMenu && !m_workerMenuLoadable;
    // Stored before the load starts, so a nested call made while it starts would see true and not
    // begin another.
    m_workerMenuLoadable = workerMenu;
    if (loadWorkerMenu && m_workerManagement) {
        ignoringFailure(m_workerManagement->load());
    }
}
