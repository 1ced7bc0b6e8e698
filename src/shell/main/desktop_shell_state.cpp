/*
 * Keeps the open tabs, the router and the access rights of one management scope in step, and
 * passes shell events to the feature objects. Opening goes from the access check to the tab list,
 * then the router, then the features. Notices from the router, the catalog or the account data
 * come back through changed(), which synchronises access, drops tabs that are no longer allowed
 * and asks for a redraw. Actions that change tabs or the router first ask isCurrent(), so they do
 * nothing once the session's scope moves on or dispose() has run. The first loads wait for a
 * separate call after construction.
 */
#include "shell/main/desktop_shell_state.h"

#include "core/async/ignoring_failure.h"
#include "core/dict/dict_cache.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/session/session_registry.h"
#include "shell/company/desktop_company_controller.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_feature.h"
#include "shell/main/desktop_shell_form_completion_host.h"
#include "shell/navigation/desktop_router.h"
#include "shell/navigation/desktop_shell_access_gates.h"
#include "shell/worker_console/desktop_worker_console_access.h"

#include <algorithm>

namespace {

template <typename T>
T *assigned(T *object, const char *field)
{
    if (!object) {
        throw StateError(QStringLiteral("%1 has not been assigned.").arg(QLatin1String(field)));
    }
    return object;
}

} // namespace

QString DesktopShellState::busyCloseMessage()
{
    return QStringLiteral("正在提交数据，完成后再关闭工作区");
}

DesktopShellState::DesktopShellState(DesktopMainScreenArguments arguments, DesktopShellServices services,
                                     QObject *parent)
    : QObject(parent)
    , m_arguments(std::move(arguments))
    , m_services(std::move(services))
    , m_workspace(new DesktopWorkspaceController(this))
    , m_formCompletion(std::make_unique<DesktopShellFormCompletionHost>(this))
    , m_globalTabIds{QString::fromUtf16(DesktopTabIds::messages), QString::fromUtf16(DesktopTabIds::profile)}
{
    m_router = m_arguments.router;
    m_registry = &SessionRegistryHolder::instance();
    // With a client passed in, the shell gets a dictionary cache of its own that loads through
    // that client; without one, dictionaries() uses the shared cache. The loader keeps the raw
    // pointer, so the client must outlive the cache.
    if (ApiClient *client = m_services.client) {
        m_ownDictionaries =
            std::make_unique<DictCache>([client](QString path) { return client->get(std::move(path)); });
    }
    m_attached = true;
    // The callbacks look up the catalog and the profile when they are called. Neither has been
    // created yet here, so passing the pointers themselves would hand over unset values.
    m_callbacks = std::make_unique<DesktopShellAccessCallbacks>(
        m_arguments.scope, [this] { return isCurrent(); }, [this] { return m_navigation; },
        [this] { return m_userProfile; });

    m_userProfile = new DesktopUserProfileController(m_services.client, this);
    connect(m_userProfile, &ChangeNotifier::changed, this, &DesktopShellState::changed);
    DesktopCompanyRepository companyRepository =
        m_services.companyGet ? DesktopCompanyRepository(DesktopCompanyApi(m_services.companyGet))
                              : DesktopCompanyRepository();
    m_company =
        new DesktopCompanyController(m_callbacks->tenantIdLookup(), std::move(companyRepository), this);
    connect(m_company, &ChangeNotifier::changed, this, &DesktopShellState::changed);

    // The catalog asks the worker console about the worker menus, so it is made first: by worker
    // management's factory, or the stand-in.
    m_workerManagement = DesktopWorkerConsoleAccess::create(*this, this);
    m_navigation =
        new DesktopNavigationCatalog(m_arguments.scope, m_workerManagement, m_services.catalogReload, this);
    connect(m_navigation, &ChangeNotifier::changed, this, &DesktopShellState::changed);

    DesktopShellAccessGates::Hooks hooks;
    hooks.isCurrent = [this] { return isCurrent(); };
    m_gates = std::make_unique<DesktopShellAccessGates>(m_arguments.scope, m_navigation, m_workerManagement,
                                                        std::move(hooks));

    // The guard is registered under this object, and dispose() clears it by the same key. Without
    // that the router would keep a lambda that refers to a destroyed shell.
    if (DesktopRouter *r = router()) {
        r->setAccessGuard(this,
                          [this](const DesktopNavigationEntry &entry) { return canOpenRouterEntry(entry); });
        connect(r, &ChangeNotifier::changed, this, &DesktopShellState::changed);
    }
    // Goes to workspaceChanged() and not changed(), because changed() itself activates and removes
    // tabs; tab notices sent back into it could run it again from within.
    connect(m_workspace, &ChangeNotifier::changed, this, &DesktopShellState::workspaceChanged);
    createFeatures();
}

void DesktopShellState::createFeatures()
{
    // A module without a factory, or whose factory returns null, gets no slot. The slots stay in
    // creation order, which decides the feature asked first for badges, banners and the Escape
    // key.
    for (const DesktopShellFeatureModule &module : DesktopShellFeatureModules::inCreationOrder()) {
        if (!module.create) {
            continue;
        }
        if (DesktopShellFeature *object = module.create(*this)) {
            object->setParent(this);
            m_features.push_back({object, module.releaseRank});
        }
    }
}

void DesktopShellState::releaseFeatures()
{
    // Sorts a copy, so m_features keeps its creation order. Lower ranks go first and the stable
    // sort leaves equal ranks in creation order: A, B, C with ranks 2, 1, 1 are disposed as B, C,
    // A.
    std::vector<FeatureSlot> ordered = m_features;
    std::stable_sort(ordered.begin(), ordered.end(), [](const FeatureSlot &a, const FeatureSlot &b) {
        return a.releaseRank < b.releaseRank;
    });
    for (const FeatureSlot &slot : ordered) {
        slot.object->dispose();
    }
}

void DesktopShellState::syncAccess()
{
    m_gates->syncAccessLoads();
    // A feature's load may end the shell's scope (a sign-out answer): ask the next only while current.
    const std::vector<FeatureSlot> features = m_features;
    for (const FeatureSlot &slot : features) {
        if (!isCurrent()) {
            return;
        }
        slot.object->accessChanged();
    }
}

void DesktopShellState::featureChanged()
{
    if (m_attached) {
        changed();
    }
}

DesktopShellState::~DesktopShellState()
{
    dispose();
}

// Runs once; a repeated call or one after dispose() does nothing. Access is synchronised even with
// startLoads off, which holds back the features' first loads and the company load.
void DesktopShellState::startFirstLoads()
{
    if (m_loadsStarted || !m_attached) {
        return;
    }
    m_loadsStarted = true;
    syncAccess();
    if (m_services.startLoads) {
        for (const FeatureSlot &slot : m_features) {
            slot.object->firstLoadsStarted();
        }
        ignoringFailure(m_company->load());
    }
}

void DesktopShellState::dispose()
{
    if (!m_attached) {
        return;
    }
    // Outside services let go of the features before anything of the shell is released.
    for (const FeatureSlot &slot : m_features) {
        slot.object->shellDisposing();
    }
    // Cleared after the features were told and before anything is released, so isCurrent() turns
    // false and notices raised during the release are ignored. A second dispose() stops at the
    // check above.
    m_attached = false;
    if (DesktopRouter *r = router()) {
        r->clearAccessGuard(this);
        disconnect(r, nullptr, this, nullptr);
    }
    disconnect(m_workspace, nullptr, this, nullptr);
    m_workspace->dispose();
    disconnect(m_navigation, nullptr, this, nullptr);
    m_navigation->dispose();
    // Feature objects go before the company and the profile, which some of them read.
    releaseFeatures();
    for (ChangeNotifier *object :
         std::initializer_list<ChangeNotifier *>{m_company, m_userProfile, m_workerManagement}) {
        disconnect(object, nullptr, this, nullptr);
        object->dispose();
    }
}

// True while the shell is attached, the registry it started with is still the installed one, and
// that registry's scope equals the shell's. A switch to another scope, or having no scope, makes
// it false without any call to this object.
bool DesktopShellState::isCurrent() const
{
    if (!m_attached || !m_registry || SessionRegistryHolder::tryInstance() != m_registry.data()) {
        return false;
    }
    const std::optional<ManagementDomainScope> current = m_registry->managementDomainScope();
    return current && *current == m_arguments.scope;
}

DesktopRouter *DesktopShellState::router() const
{
    return m_router.data();
}

ApiClient &DesktopShellState::client() const
{
    return m_services.client ? *m_services.client : ApiClient::forRealm();
}

DictCache &DesktopShellState::dictionaries() const
{
    if (!m_ownDictionaries) {
        return DictCache::instance();
    }
    return *m_ownDictionaries;
}

bool DesktopShellState::isAv() const
{
    return m_arguments.scope.businessDomain() == ManagementBusinessDomain::av;
}

DesktopNavigationCatalog *DesktopShellState::navigation() const
{
    return assigned(m_navigation, "_navigation");
}

DesktopCompanyController *DesktopShellState::company() const
{
    return assigned(m_company, "_company");
}

DesktopUserProfileController *DesktopShellState::userProfile() const
{
    return assigned(m_userProfile, "_userProfile");
}

void DesktopShellState::setEditRecordId(const QString &tabId, const QString &recordId)
{
    m_editRecordIds.insert(tabId, recordId);
}

std::optional<QString> DesktopShellState::editRecordId(const QString &tabId) const
{
    const auto found = m_editRecordIds.constFind(tabId);
    if (found == m_editRecordIds.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void DesktopShellState::openEditTab(const DesktopNavigationEntry &entry, const QString &recordId)
{
    if (!isCurrent()) {
        return;
    }
    // Stored before the tab opens, so whatever reacts to the opening finds the record through
    // editRecordId(). Opening the same tab id again replaces the record.
    m_editRecordIds.insert(entry.id(), recordId);
    openNavigationEntry(entry, false);
}

void DesktopShellState::openEditTab(DesktopDestination destination, const QString &recordId)
{
    if (const std::optional<DesktopFormEditTab> tab =
            DesktopDestinationPages::editTab(destination, recordId)) {
        openEditTab(DesktopNavigationEntry(tab->id, tab->title, destination), recordId);
    }
}

// Closes a form's tab without the busy and unsaved-changes checks of requestClose(), so call it
// for a form that is finished. The formSaved hook runs first, while the tab is still open; the
// router then follows whichever tab is active.
void DesktopShellState::closeFormTab(const QString &tabId)
{
    if (!isCurrent()) {
        return;
    }
    if (m_closeHooks.formSaved) {
        m_closeHooks.formSaved(tabId);
    }
    m_editRecordIds.remove(tabId);
    m_globalTabIds.remove(tabId);
    m_workspace->close({tabId});
    syncRouterToWorkspace();
}

void DesktopShellState::openResubmissionTab(const DesktopNavigationEntry &entry,
                                            std::shared_ptr<DesktopFormResubmission> resubmission)
{
    if (!isCurrent()) {
        return;
    }
    // Starting again on the same record re-activates its tab with the newly prepared resubmission.
    m_resubmissions.insert(entry.id(), std::move(resubmission));
    // Remembers the tab to return to afterwards. When the form itself is already in front, the
    // earlier origin stays; storing its own id would make finishResubmission() look for the tab it
    // has just closed.
    if (const QString origin = m_workspace->activeId(); origin != entry.id()) {
        m_resubmitOrigins.insert(entry.id(), origin);
    }
    openNavigationEntry(entry, false);
}

// The first feature that gives a number settles it, even a 0; later features are not asked. An id
// that none of them knows gets 0.
int DesktopShellState::entryBadgeCount(const QString &entryId) const
{
    for (const FeatureSlot &slot : m_features) {
        if (const std::optional<int> count = slot.object->entryBadgeCount(entryId)) {
            return *count;
        }
    }
    return 0;
}

std::optional<DesktopShellBanner> DesktopShellState::banner() const
{
    for (const FeatureSlot &slot : m_features) {
        if (std::optional<DesktopShellBanner> shown = slot.object->banner()) {
            return shown;
        }
    }
    return std::nullopt;
}

void DesktopShellState::windowFocusChanged(bool focused)
{
    if (!isCurrent()) {
        return;
    }
    m_windowFocused = focused;
    for (const FeatureSlot &slot : m_features) {
        slot.object->windowFocusChanged(focused);
    }
}

std::shared_ptr<DesktopFormResubmission> DesktopShellState::resubmission(const QString &tabId) const
{
    return m_resubmissions.value(tabId);
}

void DesktopShellState::finishResubmission(const QString &tabId)
{
    if (!isCurrent()) {
        return;
    }
    m_resubmissions.remove(tabId);
    // Origin and active state are read before closeFormTab(), which removes the tab and so may
    // change the active one. take() also forgets the origin, so a later resubmission in this tab
    // starts without it.
    const QString origin = m_resubmitOrigins.take(tabId);
    const bool wasActive = m_workspace->activeId() == tabId;
    closeFormTab(tabId);
    // The user returns to the tab the resubmission was started from, as a saved form returns to its
    // list, instead of whichever tab stood beside the form; a tab the user switched to during the
    // save keeps the front.
    if (wasActive && origin == DesktopTabIds::workbenchId()) {
        openWorkbenchFromTab();
    } else if (wasActive && !origin.isEmpty()) {
        if (const std::optional<DesktopNavigationEntry> entry = m_workspace->entryFor(origin)) {
            activateWorkspaceEntry(*entry);
        }
    }
    for (const FeatureSlot &slot : m_features) {
        slot.object->resubmissionFinished(tabId);
    }
}

QString DesktopShellState::currentTitle() const
{
    const DesktopDestination destination = router() ? router()->destination() : DesktopDestination::workbench;
    if (destination == DesktopDestination::avPendingWorkspace) {
        const std::optional<DesktopNavigationEntry> active = m_workspace->activeEntry();
        return active ? active->title() : QString();
    }
    return desktopDestinationTitle(destination);
}

// The router's guard. An entry passes if a tab with its id is already open on the same
// destination, and that tab is global or the catalog allows entry. Callers therefore open or
// activate the tab before they call the router.
bool DesktopShellState::canOpenRouterEntry(const DesktopNavigationEntry &entry) const
{
    if (!isCurrent()) {
        return false;
    }
    const std::optional<DesktopNavigationEntry> open = m_workspace->entryFor(entry.id());
    if (!open || open->destination() != entry.destination()) {
        return false;
    }
    return isGlobalTab(*open) || m_navigation->canEnterFeature(open->id());
}

bool DesktopShellState::isGlobalTab(const DesktopNavigationEntry &entry) const
{
    return m_globalTabIds.contains(entry.id());
}

// The features are told after the router has been asked to move. The value restored comes from
// syncRouterToWorkspace(), picked from a direct opening or activation.
void DesktopShellState::showEntry(const DesktopNavigationEntry &entry, DesktopEntryOpening how)
{
    router()->open(entry);
    for (const FeatureSlot &slot : m_features) {
        slot.object->entryOpened(entry, how);
    }
}

void DesktopShellState::openNavigationEntry(const DesktopNavigationEntry &entry, bool requiresCatalogAccess)
{
    if (!isCurrent()) {
        return;
    }
    if (requiresCatalogAccess && !m_navigation->canEnterFeature(entry.id())) {
        return;
    }
    if (!requiresCatalogAccess) {
        // An entry opened without the catalog check becomes a global tab: it passes the router's
        // guard and survives the pruning in changed() until it is closed. Set before the opening,
        // since the guard reads it.
        m_globalTabIds.insert(entry.id());
    }
    m_workspace->open(entry);
    showEntry(entry, DesktopEntryOpening::picked);
}

void DesktopShellState::activateWorkspaceEntry(const DesktopNavigationEntry &entry)
{
    if (!isCurrent()) {
        return;
    }
    if (!isGlobalTab(entry) && !m_navigation->canEnterFeature(entry.id())) {
        return;
    }
    m_workspace->activate(entry.id());
    showEntry(entry, DesktopEntryOpening::picked);
}

void DesktopShellState::openWorkbenchFromTab()
{
    if (!isCurrent()) {
        return;
    }
    m_workspace->activate(DesktopTabIds::workbenchId());
    router()->openWorkbench();
}

void DesktopShellState::openWorkbenchFromSidebar()
{
    if (!isCurrent()) {
        return;
    }
    router()->openWorkbench();
    // The router notifies only on a change; the tabs must follow even when it stayed put.
    reconcileWorkspaceWithRouter();
}

// Here the tabs lead and the router follows; reconcileWorkspaceWithRouter() goes the other way.
// With no active entry the router goes to the workbench.
void DesktopShellState::syncRouterToWorkspace()
{
    if (!isCurrent()) {
        return;
    }
    const std::optional<DesktopNavigationEntry> active = m_workspace->activeEntry();
    if (!active) {
        router()->openWorkbench();
        return;
    }
    showEntry(*active, DesktopEntryOpening::restored);
}

void DesktopShellState::reconcileWorkspaceWithRouter()
{
    if (!isCurrent()) {
        return;
    }
    const DesktopDestination destination = router()->destination();
    if (destination == DesktopDestination::workbench) {
        m_workspace->activate(DesktopTabIds::workbenchId());
        return;
    }
    const std::optional<DesktopNavigationEntry> active = m_workspace->activeEntry();
    if (active && active->destination() == destination) {
        return;
    }
    const QList<DesktopNavigationEntry> tabs = m_workspace->tabs();
    // Searches from the end, so the last matching tab wins: with tabs on list, edit, edit and the
    // router on edit while the list tab is active, index 2 is activated.
    for (qsizetype i = tabs.size() - 1; i >= 0; --i) {
        if (tabs.at(i).destination() == destination) {
            m_workspace->activate(tabs.at(i).id());
            return;
        }
    }
    router()->openWorkbench();
}

bool DesktopShellState::pruneAllowed() const
{
    // Tabs close only on a settled verdict: while the sources reload, or after they failed, the
    // catalog shows nothing, and closing then would drop unsaved or running work of tabs whose
    // features come back a moment later.
    return !m_navigation->isLoading() && !m_navigation->hasAccessError();
}

// Common answer to notices from the router, catalog, profile, company and features. Access is
// synchronised first, the tabs are pruned next and matched to the router last, so the redraw that
// follows sees the result of these steps.
void DesktopShellState::changed()
{
    if (!isCurrent()) {
        return;
    }
    syncAccess();
    if (pruneAllowed()) {
        const auto keep = [this](const DesktopNavigationEntry &entry) {
            return isGlobalTab(entry) || m_navigation->hasVisibleFeature(entry.id());
        };
        // Read before retainWhere(), which may remove the active tab. The router is moved to the
        // new active tab if the old one goes; otherwise the tabs are matched to the router below.
        const std::optional<DesktopNavigationEntry> active = m_workspace->activeEntry();
        const bool activeGone = active && !keep(*active);
        m_workspace->retainWhere(keep);
        if (activeGone) {
            syncRouterToWorkspace();
        }
    }
    reconcileWorkspaceWithRouter();
    emit rebuildRequested();
}

void DesktopShellState::workspaceChanged()
{
    if (isCurrent()) {
        emit rebuildRequested();
    }
}

void DesktopShellState::closeTab(const DesktopNavigationEntry &entry)
{
    ignoringFailure(requestClose(entry.id(), DesktopWorkspaceCloseCommand::current));
}

void DesktopShellState::closeActiveWorkspace()
{
    const std::optional<DesktopNavigationEntry> active = m_workspace->activeEntry();
    if (!active) {
        openWorkbenchFromTab();
        return;
    }
    closeTab(*active);
}

void DesktopShellState::handleEscape()
{
    if (!isCurrent()) {
        return;
    }
    const DesktopDestination destination = router()->destination();
    for (const FeatureSlot &slot : m_features) {
        if (slot.object->handleEscape(destination)) {
            return;
        }
    }
}

void DesktopShellState::openProfile()
{
    openNavigationEntry(DesktopNavigationEntry::profile(), false);
}

void DesktopShellState::openMessages()
{
    openNavigationEntry(DesktopNavigationEntry::messages(), false);
}

void DesktopShellState::toggleSidebar()
{
    if (!isCurrent()) {
        return;
    }
    m_sidebarCollapsed = !m_sidebarCollapsed;
    emit rebuildRequested();
}

void DesktopShellState::reloadCompany()
{
    if (isCurrent()) {
        ignoringFailure(m_company->load());
    }
}

void DesktopShellState::refreshNavigation()
{
    if (isCurrent()) {
        ignoringFailure(m_navigation->refresh());
    }
}

QCoro::Task<void> DesktopShellState::signOut()
{
    if (!isCurrent() || !m_arguments.signOut) {
        // The caller gets a finished task to await, not an empty one. The lambda captures nothing,
        // so its coroutine does not depend on the temporary lambda object.
        return []() -> QCoro::Task<void> { co_return; }();
    }
    return m_arguments.signOut();
}

// The work is in a static coroutine that holds a QPointer, because this shell may be deleted while
// the user is being asked; a member coroutine would resume with a dangling this.
QCoro::Task<void> DesktopShellState::requestClose(QString id, DesktopWorkspaceCloseCommand command)
{
    return runClose(QPointer<DesktopShellState>(this), std::move(id), command);
}

QCoro::Task<void> DesktopShellState::runClose(QPointer<DesktopShellState> self, QString id,
                                              DesktopWorkspaceCloseCommand command)
{
    if (!self || !self->isCurrent()) {
        co_return;
    }
    DesktopWorkspaceController *workspace = self->m_workspace;
    const QStringList targets = workspace->closeTargets(id, command);
    if (targets.isEmpty()) {
        co_return;
    }
    const std::vector<FeatureSlot> &features = self->m_features;
    // One busy tab refuses the whole request: of three targets with one still submitting, none is
    // closed. This comes before the question about unsaved changes, so the user is not asked in
    // vain.
    const bool anyBusy =
        std::any_of(targets.cbegin(), targets.cend(), [workspace, &features](const QString &target) {
            return workspace->isBusy(target) ||
                   std::any_of(features.cbegin(), features.cend(),
                               [&target](const FeatureSlot &slot) { return slot.object->isTabBusy(target); });
        });
    if (anyBusy) {
        if (self->m_closeHooks.refuse) {
            self->m_closeHooks.refuse(busyCloseMessage());
        }
        co_return;
    }
    const QList<DesktopNavigationEntry> dirty = workspace->dirtyEntries(targets);
    if (!dirty.isEmpty()) {
        QStringList titles;
        QStringList maybeSaved;
        for (const DesktopNavigationEntry &entry : dirty) {
            const bool mayBeStored =
                self->m_closeHooks.maybeSaved && self->m_closeHooks.maybeSaved(entry.id());
            (mayBeStored ? maybeSaved : titles).append(entry.title());
        }
        // Starts as a refusal: without a confirmDiscard hook, or when the hook throws, the whole
        // close is dropped and the unsaved tabs stay open.
        bool confirmed = false;
        if (self->m_closeHooks.confirmDiscard) {
            try {
                confirmed = co_await self->m_closeHooks.confirmDiscard(titles, maybeSaved);
            } catch (...) {
                confirmed = false;
            }
        }
        // The shell may have been deleted or its scope may have ended during the wait, so both are
        // checked again before anything is touched. The steps below go through self, not the
        // workspace pointer taken before the wait.
        if (!confirmed || !self || !self->isCurrent()) {
            co_return;
        }
    }
    for (const FeatureSlot &slot : self->m_features) {
        slot.object->beforeTabsClose(targets);
    }
    self->m_workspace->close(targets);
    // These ids can be opened again later; a leftover entry would skip the catalog check or bring
    // back an old resubmission.
    for (const QString &target : targets) {
        self->m_globalTabIds.remove(target);
        self->m_resubmissions.remove(target);
        self->m_resubmitOrigins.remove(target);
    }
    self->syncRouterToWorkspace();
}
