#pragma once

#include "core/session/management_domain_scope.h"
#include "core/tenant/erp_capability_set.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DesktopNavigationCatalog;
class DesktopWorkerConsoleAccess;

// The shell's translation of the administration pages' own action vocabularies into catalog
// questions, the domain helpers that pick a feature's av variant, and the loads that start when
// access is gained. The shell owns one per scope and hands its answers to pages and API objects,
// which ask again before every request.
class DesktopShellAccessGates final
{
public:
    // What the shell lends the gates; an absent hook is skipped.
    struct Hooks
    {
        // Whether the shell is still the one of the current scope; the administration gates and
        // the access loads refuse otherwise. Absent: never current.
        std::function<bool()> isCurrent;
        // The message unread controller's warning switch.
        std::function<void(bool allowed)> setWarningAccess;
        // Loads the approval inbox list the shell remembers and restores its selection.
        std::function<void()> loadApprovalTabAndRestore;
        // Throws when the av project repositories no longer belong to the current scope.
        std::function<void()> ensureAvProjectsCurrent;
    };

    DesktopShellAccessGates(ManagementDomainScope scope, DesktopNavigationCatalog *catalog,
                            DesktopWorkerConsoleAccess *workerManagement, Hooks hooks);

    bool isAv() const;
    // "av_" ahead of the code in an av shell, the code itself in a factory shell.
    QString domainFeature(const QString &code) const;
    // Writing stock needs the inventory's create right in the av domain only.
    bool canWriteInventory() const;

    bool menuAllowed(SystemMenuAction action) const;
    bool toolsAllowed(SystemToolsKind kind, SystemToolsAction action) const;
    bool directoryAllowed(SystemDirectoryKind kind, SystemDirectoryAction action) const;
    bool systemAccessAllowed(SystemAccessKind kind, SystemAccessAction action) const;

    // The tenant's capabilities for av-domain forms. StateError "CapabilityContext has not been
    // initialized." without a context, "套餐能力尚未加载，请重新进入页面" while they are not loaded for
    // this scope; whatever ensureAvProjectsCurrent throws when the session or domain changed.
    ErpCapabilitySet avCapabilitySet() const;

    // Tells the unread controller whether warnings count, and starts the approval list and the
    // worker console menu loads when access to them has just been gained.
    void syncAccessLoads();

    // The feature that owns the approval list lends its load once it exists; empty clears it.
    void setLoadApprovalTabAndRestore(std::function<void()> load);

    bool waitingTasksAccessible() const { return m_waitingTasksAccessible; }
    bool workerMenuLoadable() const { return m_workerMenuLoadable; }

private:
    bool isCurrent() const;
    // Whether the shell is current and the feature can be entered and, when `needed`, its action done.
    bool featureAllowed(const QString &code, std::optional<DesktopFeatureAction> needed) const;

    ManagementDomainScope m_scope;
    QPointer<DesktopNavigationCatalog> m_catalog;
    QPointer<DesktopWorkerConsoleAccess> m_workerManagement;
    Hooks m_hooks;
    bool m_waitingTasksAccessible = false;
    bool m_workerMenuLoadable = false;
};
