#pragma once

#include "core/session/management_domain_scope.h"
#include "core/tenant/api_get_operation.h"
#include "shell/app/desktop_main_screen_factory.h"
#include "shell/main/desktop_shell_feature.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_navigation_entry.h"
#include "shell/navigation/desktop_workspace_controller.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <memory>
#include <vector>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class DesktopCompanyController;
class DictCache;
class DesktopFormCompletionHost;
class DesktopFormResubmission;
class DesktopShellAccessCallbacks;
class DesktopShellAccessGates;
class DesktopUserProfileController;
class DesktopWorkerConsoleAccess;
class SessionRegistry;

// What the shell state reaches outside the process for; the defaults are the real ones.
struct DesktopShellServices
{
    // The management client for the user profile and the features' reads; the process's own when
    // null.
    ApiClient *client = nullptr;
    // The GET of the company name; the management client's when empty.
    ApiGetOperation companyGet;
    // The reload behind the sidebar's retry; the process's coordinators when empty.
    DesktopNavigationCatalog::AccessReload catalogReload;
    // Whether the first loads start when the screen is first shown.
    bool startLoads = true;
};

// Everything the main screen of one management scope keeps alive, and the operations that keep the
// router, the workspace tabs and the catalog's verdict in agreement. It serves exactly one scope:
// once that scope is no longer the registry's current one, every operation does nothing.
class DesktopShellState final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopShellState)

public:
    // What the close protocol needs of the screen.
    struct CloseHooks
    {
        // Tells the user that a submission still runs.
        std::function<void(const QString &message)> refuse;
        // Asks before unsaved changes of the titled tabs are dropped; true discards. Those whose last
        // save went out without an answer (the record may be stored) come apart in `maybeSaved`.
        std::function<QCoro::Task<bool>(QStringList titles, QStringList maybeSaved)> confirmDiscard;
        // Whether the tab's last save went out and its answer never came.
        std::function<bool(const QString &id)> maybeSaved;
        // A form tab that saved is about to close: what its form said of the save goes with the tab,
        // so the user is told it otherwise.
        std::function<void(const QString &tabId)> formSaved = {};
    };

    static QString busyCloseMessage();

    // Fails with "SessionRegistry has not been initialized." without a registry, and as the catalog
    // does without the access contexts.
    DesktopShellState(DesktopMainScreenArguments arguments, DesktopShellServices services = {},
                      QObject *parent = nullptr);
    ~DesktopShellState() override;

    // Starts the company load (and whatever later loads the shell owns); once.
    void startFirstLoads();
    // Releases every listener and object; the state does nothing afterwards.
    void dispose();
    bool isDisposed() const { return !m_attached; }

    bool isCurrent() const;
    bool isAv() const;
    const ManagementDomainScope &scope() const { return m_arguments.scope; }
    const DesktopMainScreenArguments &arguments() const { return m_arguments; }
    // The management client the shell's requests go through.
    ApiClient &client() const;
    // The dictionaries read through that client: the process-wide cache, or one of the shell's own
    // when the shell was given a client.
    DictCache &dictionaries() const;

    // Null once the application root that owns it is gone.
    DesktopRouter *router() const;
    DesktopWorkspaceController *workspace() const { return m_workspace; }
    DesktopNavigationCatalog *navigation() const;
    // The worker console the catalog asks about the worker menus.
    DesktopWorkerConsoleAccess *workerConsole() const { return m_workerManagement; }
    DesktopCompanyController *company() const;
    DesktopUserProfileController *userProfile() const;
    DesktopShellAccessGates &gates() const { return *m_gates; }
    const DesktopShellAccessCallbacks &callbacks() const { return *m_callbacks; }
    // The objects a feature module made for this shell; nullptr when none of that type exists.
    template <typename T>
    T *feature() const
    {
        for (const FeatureSlot &slot : m_features) {
            if (T *found = qobject_cast<T *>(slot.object)) {
                return found;
            }
        }
        return nullptr;
    }
    // A feature's objects changed: the screen shows the state anew.
    void featureChanged();
    // The badge of a sidebar entry, as the first feature that counts it says; 0 otherwise.
    int entryBadgeCount(const QString &entryId) const;
    // The announcement over the workspace, as the first feature that has one says.
    std::optional<DesktopShellBanner> banner() const;
    // The application window gained or lost the focus; the features hear it while the shell is current.
    void windowFocusChanged(bool focused);
    bool windowFocused() const { return m_windowFocused; }

    bool sidebarCollapsed() const { return m_sidebarCollapsed; }
    const QSet<QString> &globalTabIds() const { return m_globalTabIds; }
    // The record an edit tab edits, kept until that tab's submission completes.
    void setEditRecordId(const QString &tabId, const QString &recordId);
    std::optional<QString> editRecordId(const QString &tabId) const;
    // Opens an edit tab for a record without the catalog check; opening it again re-activates it.
    void openEditTab(const DesktopNavigationEntry &entry, const QString &recordId);
    // The same for the edit tab the destination registered; nothing when it registered none.
    void openEditTab(DesktopDestination destination, const QString &recordId);
    // A saved form's tab closes at once, without the close protection, and forgets its record.
    void closeFormTab(const QString &tabId);
    // Opens (or re-activates) the form tab of a returned record without the catalog check; the form
    // works through the resubmission until it succeeds or the tab closes.
    void openResubmissionTab(const DesktopNavigationEntry &entry,
                             std::shared_ptr<DesktopFormResubmission> resubmission);
    std::shared_ptr<DesktopFormResubmission> resubmission(const QString &tabId) const;
    // The form of the tab resubmitted its record: the tab closes and the features hear of it.
    void finishResubmission(const QString &tabId);
    // Form completion over this shell's tabs.
    DesktopFormCompletionHost &formCompletion() const { return *m_formCompletion; }
    void setCloseHooks(CloseHooks hooks) { m_closeHooks = std::move(hooks); }

    // The title the top bar shows for the router's destination.
    QString currentTitle() const;
    void openNavigationEntry(const DesktopNavigationEntry &entry, bool requiresCatalogAccess = true);
    bool canOpenRouterEntry(const DesktopNavigationEntry &entry) const;
    bool isGlobalTab(const DesktopNavigationEntry &entry) const;
    void activateWorkspaceEntry(const DesktopNavigationEntry &entry);
    void openWorkbenchFromTab();
    // The sidebar's Home: the router moves and the tabs follow.
    void openWorkbenchFromSidebar();
    void syncRouterToWorkspace();
    void reconcileWorkspaceWithRouter();
    void closeTab(const DesktopNavigationEntry &entry);
    void closeActiveWorkspace();
    void handleEscape();
    void openProfile();
    void openMessages();
    void toggleSidebar();
    void reloadCompany();
    void refreshNavigation();
    QCoro::Task<void> signOut();

    // Closes the command's targets, refusing while one submits and asking before unsaved changes
    // are dropped; completes when they are closed or the close was refused.
    QCoro::Task<void> requestClose(QString id, DesktopWorkspaceCloseCommand command);

signals:
    // The screen must show the state anew.
    void rebuildRequested();

private:
    void changed();
    void workspaceChanged();
    bool pruneAllowed() const;
    // Brings the entry to the front in the router and tells the features.
    void showEntry(const DesktopNavigationEntry &entry, DesktopEntryOpening how);
    static QCoro::Task<void> runClose(QPointer<DesktopShellState> self, QString id,
                                      DesktopWorkspaceCloseCommand command);

    DesktopMainScreenArguments m_arguments;
    QPointer<DesktopRouter> m_router;
    DesktopShellServices m_services;
    QPointer<SessionRegistry> m_registry;
    bool m_attached = false;
    bool m_loadsStarted = false;

    struct FeatureSlot
    {
        DesktopShellFeature *object = nullptr;
        int releaseRank = 0;
    };
    void createFeatures();
    void releaseFeatures();
    // The worker console's menu load, then every feature's access question.
    void syncAccess();

    DesktopWorkspaceController *m_workspace;
    std::unique_ptr<DesktopShellAccessCallbacks> m_callbacks;
    std::vector<FeatureSlot> m_features;
    std::unique_ptr<DesktopFormCompletionHost> m_formCompletion;
    DesktopUserProfileController *m_userProfile = nullptr;
    DesktopCompanyController *m_company = nullptr;
    DesktopWorkerConsoleAccess *m_workerManagement = nullptr;
    DesktopNavigationCatalog *m_navigation = nullptr;
    std::unique_ptr<DesktopShellAccessGates> m_gates;
    std::unique_ptr<DictCache> m_ownDictionaries;

    QHash<QString, QString> m_editRecordIds;
    QHash<QString, std::shared_ptr<DesktopFormResubmission>> m_resubmissions;
    // The tab each resubmission tab was opened from, where the user returns once it is finished.
    QHash<QString, QString> m_resubmitOrigins;
    QSet<QString> m_globalTabIds;
    bool m_sidebarCollapsed = false;
    bool m_windowFocused = true;
    CloseHooks m_closeHooks;
};
