#pragma once

#include "core/session/management_domain_scope.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DesktopNavigationCatalog;
class DesktopUserProfileController;

// The checks the shell lends to adapters and controllers. Each asks the catalog again when it is
// called, so a receiver never acts on a verdict older than its request; the scoped ones first
// require that the shell still serves the current session and answer false otherwise.
class DesktopShellAccessCallbacks final
{
public:
    using Check = std::function<bool()>;
    using ActionCheck = std::function<bool(DesktopFeatureAction action)>;
    using CodeCheck = std::function<bool(const QString &featureCode)>;
    using TenantIdLookup = std::function<QCoro::Task<std::optional<QString>>()>;

    // The catalog and the profile are read when a callback runs, so callbacks may be handed out
    // before either exists.
    DesktopShellAccessCallbacks(ManagementDomainScope scope, std::function<bool()> isCurrent,
                                std::function<DesktopNavigationCatalog *()> navigation,
                                std::function<DesktopUserProfileController *()> userProfile);

    bool isAv() const;
    // "av_" ahead of the code in an av shell.
    QString domainFeature(const QString &code) const;

    // Entering the feature.
    Check readCheck(const QString &featureCode, bool scoped = true) const;
    // Performing the action on the feature.
    Check actionCheck(const QString &featureCode, DesktopFeatureAction action, bool scoped = true) const;
    // Performing the action only while entering the feature is allowed too.
    Check enteredActionCheck(const QString &featureCode, DesktopFeatureAction action) const;
    // Performing a given action on a fixed feature (the worker roster's form).
    ActionCheck featureActionCheck(const QString &featureCode) const;
    // Entering, or performing the action on, a feature given at call time.
    CodeCheck codeReadCheck() const;
    CodeCheck codeActionCheck(DesktopFeatureAction action) const;
    // Only whether the shell still serves the current session.
    Check sessionCurrent() const;

    // The signed-in user's id, or "" while no profile is loaded.
    std::function<QString()> currentUserId() const;
    // Loads the profile, then yields its tenant id unless the load ended with an error.
    TenantIdLookup tenantIdLookup() const;

private:
    bool current() const;
    DesktopNavigationCatalog *catalog() const;
    static QCoro::Task<std::optional<QString>> lookupTenant(QPointer<DesktopUserProfileController> profile);

    ManagementDomainScope m_scope;
    std::function<bool()> m_isCurrent;
    std::function<DesktopNavigationCatalog *()> m_navigation;
    std::function<DesktopUserProfileController *()> m_userProfile;
};
