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
// questions, the domain helpers that pick a feature's av variant, and the worker menu load that
// starts when access is gained. The shell owns one per scope and hands its answers to pages and API objects,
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
    };

    DesktopShellAccessGates(ManagementDomainScope scope, DesktopNavigationCatalog *catalog,
                            DesktopWorkerConsoleAccess *workerManagement, Hooks hooks);

    bool isAv() const;
    // "av_" ahead of the code in an av shell, the code itself in a factory shell.
    QString domainFeature(const QString &code) const;
    // An action the av domain guards by a right of its feature (`code`, with its "av_") while the
    // factory domain lets everyone do it: the right in an av shell, always in a factory shell.
    bool avGuardedActionAllowed(const QString &code, DesktopFeatureAction action) const;

    bool menuAllowed(SystemMenuAction action) const;
    bool toolsAllowed(SystemToolsKind kind, SystemToolsAction action) const;
    bool directoryAllowed(SystemDirectoryKind kind, SystemDirectoryAction action) const;
    bool systemAccessAllowed(SystemAccessKind kind, SystemAccessAction action) const;

    // The tenant's capabilities for av-domain forms. StateError "CapabilityContext has not been
    // initialized." without a context, "套餐能力尚未加载，请重新进入页面" while they are not loaded for
    // this scope. A feature checks its own objects' scope before asking.
    ErpCapabilitySet avCapabilitySet() const;

    // Starts the worker console's menu load when the catalog has just come to allow it: the
    // navigation's worker menus come from the console. Features start their own loads when the
    // shell asks them about access.
    void syncAccessLoads();

    bool workerMenuLoadable() const { return m_workerMenuLoadable; }

private:
    bool isCurrent() const;
    // Whether the shell is current and the feature can be entered and, when `needed`, its action done.
    bool featureAllowed(const QString &code, std::optional<DesktopFeatureAction> needed) const;

    ManagementDomainScope m_scope;
    QPointer<DesktopNavigationCatalog> m_catalog;
    QPointer<DesktopWorkerConsoleAccess> m_workerManagement;
    Hooks m_hooks;
    bool m_workerMenuLoadable = false;
};
