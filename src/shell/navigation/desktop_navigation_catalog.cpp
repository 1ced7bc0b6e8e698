/*
 * Turns the menu, permission and capability contexts and the worker console's rules into sidebar
 * sections and yes-or-no answers about features. A change in one of these sources triggers
 * rebuild, which filters the feature catalog through a fresh snapshot and workerRuleAllows, stores
 * m_sections and notifies. canEnterFeature and canPerformFeatureAction take their own snapshot per
 * call, while hasVisibleFeature and messageEntries read m_sections. refresh reloads the contexts
 * first and the console second, because the fresh contexts decide whether the console is loaded.
 * The sources are held as QPointers and may turn null, so they are checked before use.
 */
#include "shell/navigation/desktop_navigation_catalog.h"

#include "core/tenant/capability_context.h"
#include "core/tenant/desktop_menu_context.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_context.h"
#include "core/tenant/management_permission_coordinator.h"
#include "shell/navigation/desktop_feature_catalog.h"
#include "shell/worker_console/desktop_worker_console_access.h"

#include <exception>

namespace {

// Must equal the section title of the feature catalog exactly; on a mismatch messageEntries would
// return its fixed entry alone.
const QString messagesSection = QStringLiteral("消息");

// Awaits a reload that was started, keeping the first failure of the run.
template <typename T>
QCoro::Task<void> awaitKeepingFailure(QCoro::Task<T> task, std::exception_ptr *failure)
{
    try {
        co_await std::move(task);
    } catch (...) {
        if (!*failure) {
            *failure = std::current_exception();
        }
    }
}

} // namespace

DesktopNavigationCatalog::DesktopNavigationCatalog(ManagementDomainScope scope,
                                                   DesktopWorkerConsoleAccess *workerManagement,
                                                   AccessReload reload, QObject *parent)
    : ChangeNotifier(parent)
    , m_workerManagement(workerManagement)
    , m_scope(std::move(scope))
    , m_permissions(&ManagementPermissionContextHolder::instance())
    , m_capabilities(&CapabilityContextHolder::instance())
    , m_menu(&DesktopMenuContextHolder::instance())
    , m_reload(reload ? std::move(reload)
                      : AccessReload(&DesktopNavigationCatalog::reloadProcessAccessSources))
{
    // The console may be null; features that have a console key then stay refused by
    // workerRuleAllows.
    if (m_workerManagement) {
        connect(m_workerManagement.data(), &ChangeNotifier::changed, this,
                &DesktopNavigationCatalog::rebuild);
    }
    connect(m_menu.data(), &ChangeNotifier::changed, this, &DesktopNavigationCatalog::rebuild);
    connect(m_permissions.data(), &ChangeNotifier::changed, this, &DesktopNavigationCatalog::rebuild);
    connect(m_capabilities.data(), &ChangeNotifier::changed, this, &DesktopNavigationCatalog::rebuild);
    rebuild();
}

DesktopNavigationCatalog::~DesktopNavigationCatalog() = default;

DesktopAccessSnapshot DesktopNavigationCatalog::snapshot() const
{
    if (!m_capabilities || !m_menu || !m_permissions) {
        return DesktopAccessSnapshot::unavailable();
    }
    return DesktopAccessSnapshot::fromContexts(*m_capabilities, m_scope, *m_menu, *m_permissions);
}

bool DesktopNavigationCatalog::workerRuleAllows(const QString &code) const
{
    // A code without a console key is not restricted by the console and passes. One with a key
    // needs a live console that allows it.
    if (!DesktopWorkerConsoleAccess::consoleKeyOf(code)) {
        return true;
    }
    return m_workerManagement && m_workerManagement->allowsFeature(code);
}

bool DesktopNavigationCatalog::canEnterFeature(const QString &code) const
{
    const std::optional<DesktopFeatureSpec> spec = DesktopFeatureCatalog::find(code);
    // The worker rule is asked with the spec's own code rather than the caller's text, after the
    // context checks have passed.
    return spec && spec->navigable && spec->canEnter(snapshot()) && workerRuleAllows(spec->code);
}

bool DesktopNavigationCatalog::canPerformFeatureAction(const QString &code, DesktopFeatureAction action) const
{
    const std::optional<DesktopFeatureSpec> spec = DesktopFeatureCatalog::find(code);
    return spec && spec->navigable && spec->canPerform(action, snapshot()) && workerRuleAllows(spec->code);
}

bool DesktopNavigationCatalog::hasVisibleFeature(const QString &code) const
{
    // Surrounding whitespace is dropped, but the comparison stays case-sensitive.
    const QString wanted = code.trimmed();
    for (const DesktopNavigationSection &section : m_sections) {
        for (const DesktopNavigationEntry &entry : section.entries) {
            if (entry.id() == wanted) {
                return true;
            }
        }
    }
    return false;
}

QList<DesktopNavigationEntry> DesktopNavigationCatalog::messageEntries() const
{
    // DesktopNavigationEntry::messages uses this same id with another title, so in the workspace
    // controller both share a single tab.
    QList<DesktopNavigationEntry> entries{DesktopNavigationEntry(QString::fromUtf16(DesktopTabIds::messages),
                                                                 QStringLiteral("工作通知"),
                                                                 DesktopDestination::messages)};
    for (const DesktopNavigationSection &section : m_sections) {
        if (section.title == messagesSection) {
            entries.append(section.entries);
        }
    }
    return entries;
}

bool DesktopNavigationCatalog::hasAccessError() const
{
    if (!m_capabilities || !m_menu || !m_permissions) {
        return false;
    }
    // A failed capability load counts only in the management portal, while a failed menu or
    // permission load counts in any portal.
    return m_menu->status() == ScopeLoadStatus::failed ||
           m_permissions->status() == ScopeLoadStatus::failed ||
           (m_capabilities->status() == ScopeLoadStatus::failed &&
            m_capabilities->portal() == AppPortal::management);
}

bool DesktopNavigationCatalog::isLoading() const
{
    // A failure ends the loading state even while other sources are pending: with the menu failed
    // and the permissions still loading, the answer is false.
    if (hasAccessError()) {
        return false;
    }
    const DesktopAccessSnapshot current = snapshot();
    return !(current.menuReady() && current.permissionsReady() && current.capabilitiesReady());
}

bool DesktopNavigationCatalog::canLoadWorkerMenu() const
{
    // Asks the specs directly and leaves out workerRuleAllows, because this answer decides whether
    // the console gets loaded in the first place. One enterable feature of the three is enough.
    const DesktopAccessSnapshot current = snapshot();
    for (const char *code : {"worker_member_audit", "worker_profiles", "worker_attendance"}) {
        const std::optional<DesktopFeatureSpec> spec = DesktopFeatureCatalog::find(QString::fromUtf8(code));
        if (spec && spec->canEnter(current)) {
            return true;
        }
    }
    return false;
}

void DesktopNavigationCatalog::rebuild()
{
    if (isDisposed()) {
        return;
    }
    QList<DesktopFeatureSpec> visible;
    for (const DesktopFeatureSpec &spec : DesktopFeatureCatalog::visibleFeatures(snapshot())) {
        if (workerRuleAllows(spec.code)) {
            visible.append(spec);
        }
    }
    QList<DesktopNavigationSection> sections;
    // Walking the titles fixes the section order. A visible feature whose group matches no title
    // does not reach the sidebar, and a section without entries is dropped.
    for (const QString &title : DesktopFeatureCatalog::sectionTitles()) {
        DesktopNavigationSection section{title, {}};
        for (const DesktopFeatureSpec &spec : std::as_const(visible)) {
            if (spec.group == title) {
                section.entries.append(DesktopNavigationEntry(spec.code, spec.title, spec.destination));
            }
        }
        if (!section.entries.isEmpty()) {
            sections.append(section);
        }
    }
    m_sections = sections;
    notifyListeners();
}

QCoro::Task<void> DesktopNavigationCatalog::refresh()
{
    // The coroutine is static and gets a guarded pointer and its own copy of the reload, because
    // the catalog may be destroyed while it is suspended.
    return runRefresh(QPointer<DesktopNavigationCatalog>(this), m_reload);
}

QCoro::Task<void> DesktopNavigationCatalog::runRefresh(QPointer<DesktopNavigationCatalog> self,
                                                       AccessReload reload)
{
    if (!self || self->isDisposed()) {
        co_return;
    }
    try {
        co_await reload();
        // Checked again after the wait: the catalog or the console may be gone by now, and
        // canLoadWorkerMenu sees the reloaded contexts.
        if (!self || self->isDisposed() || !self->canLoadWorkerMenu() || !self->m_workerManagement) {
            co_return;
        }
        co_await self->m_workerManagement->load();
    } catch (...) {
        // The contexts and the console keep the failure; hasAccessError reports it.
    }
}

QCoro::Task<void> DesktopNavigationCatalog::reloadProcessAccessSources()
{
    // The wrappers write to this local through a pointer, so each one that was started must be
    // awaited before this coroutine ends.
    std::exception_ptr failure;
    std::optional<QCoro::Task<void>> menu;
    std::optional<QCoro::Task<void>> permissions;
    std::optional<QCoro::Task<void>> capabilities;
    try {
        // A QCoro task starts running when it is called, so the three reloads overlap and the
        // awaits below only collect them.
        menu.emplace(awaitKeepingFailure(DesktopMenuCoordinatorHolder::instance().refresh(), &failure));
        permissions.emplace(
            awaitKeepingFailure(ManagementPermissionCoordinatorHolder::instance().refresh(), &failure));
        capabilities.emplace(
            awaitKeepingFailure(ManagementCapabilityCoordinatorHolder::instance().refresh(), &failure));
    } catch (...) {
        // Reached when a holder or a refresh call itself throws. If the permission holder throws,
        // the capability reload is not started, but the menu reload is still awaited below.
        failure = std::current_exception();
    }
    if (menu) {
        co_await std::move(*menu);
    }
    if (permissions) {
        co_await std::move(*permissions);
    }
    if (capabilities) {
        co_await std::move(*capabilities);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

void DesktopNavigationCatalog::dispose()
{
    // The base is disposed first, so a rebuild that still arrives finds isDisposed and returns.
    // The sections of the last rebuild are kept.
    ChangeNotifier::dispose();
    if (m_workerManagement) {
        disconnect(m_workerManagement.data(), nullptr, this, nullptr);
    }
    if (m_menu) {
        disconnect(m_menu.data(), nullptr, this, nullptr);
    }
    if (m_permissions) {
        disconnect(m_permissions.data(), nullptr, this, nullptr);
    }
    if (m_capabilities) {
        disconnect(m_capabilities.data(), nullptr, this, nullptr);
    }
    disconnect(this, &ChangeNotifier::changed, nullptr, nullptr);
}
