/*
 * Builds small callbacks that answer access questions at the moment they are called. The checks
 * share two steps: current() asks whether the session still holds, and catalog() fetches the
 * navigation catalog that gives the verdict. The user id and tenant lookups go to the profile
 * controller instead and don't ask current(). The returned callbacks capture `this`, so this
 * object must outlive each of them. Feature codes are passed on unchanged; a caller wanting the av
 * variant applies domainFeature first.
 */
#include "shell/main/desktop_shell_access_callbacks.h"

#include "core/errors.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "shell/navigation/desktop_navigation_catalog.h"

DesktopShellAccessCallbacks::DesktopShellAccessCallbacks(
    ManagementDomainScope scope, std::function<bool()> isCurrent,
    std::function<DesktopNavigationCatalog *()> navigation,
    std::function<DesktopUserProfileController *()> userProfile)
    : m_scope(std::move(scope))
    , m_isCurrent(std::move(isCurrent))
    , m_navigation(std::move(navigation))
    , m_userProfile(std::move(userProfile))
{}

bool DesktopShellAccessCallbacks::isAv() const
{
    return m_scope.businessDomain() == ManagementBusinessDomain::av;
}

QString DesktopShellAccessCallbacks::domainFeature(const QString &code) const
{
    // In an av shell "orders" becomes "av_orders"; a code that already has the prefix would get it
    // twice.
    return isAv() ? QStringLiteral("av_") + code : code;
}

bool DesktopShellAccessCallbacks::current() const
{
    // Without an `isCurrent` callback no session counts as current, so each scoped check answers
    // false.
    return m_isCurrent && m_isCurrent();
}

DesktopNavigationCatalog *DesktopShellAccessCallbacks::catalog() const
{
    DesktopNavigationCatalog *navigation = m_navigation ? m_navigation() : nullptr;
    // A callback that runs before the shell built its catalog is a wiring mistake, not a denial.
    if (!navigation) {
        throw StateError(QStringLiteral("_navigation has not been assigned."));
    }
    return navigation;
}

DesktopShellAccessCallbacks::Check DesktopShellAccessCallbacks::readCheck(const QString &featureCode,
                                                                          bool scoped) const
{
    return [this, featureCode, scoped] {
        // The session is tested before the catalog is fetched: a scoped check on an ended session
        // answers false even when there is no catalog, where an unscoped one throws StateError.
        if (scoped && !current()) {
            return false;
        }
        return catalog()->canEnterFeature(featureCode);
    };
}

DesktopShellAccessCallbacks::Check DesktopShellAccessCallbacks::actionCheck(const QString &featureCode,
                                                                            DesktopFeatureAction action,
                                                                            bool scoped) const
{
    return [this, featureCode, action, scoped] {
        if (scoped && !current()) {
            return false;
        }
        return catalog()->canPerformFeatureAction(featureCode, action);
    };
}

DesktopShellAccessCallbacks::Check
DesktopShellAccessCallbacks::enteredActionCheck(const QString &featureCode, DesktopFeatureAction action) const
{
    return [this, featureCode, action] {
        // Both rights must hold; being allowed the action alone is not enough when the feature
        // can't be entered.
        return current() && catalog()->canEnterFeature(featureCode) &&
               catalog()->canPerformFeatureAction(featureCode, action);
    };
}

DesktopShellAccessCallbacks::ActionCheck
DesktopShellAccessCallbacks::featureActionCheck(const QString &featureCode) const
{
    return [this, featureCode](DesktopFeatureAction action) {
        return current() && catalog()->canPerformFeatureAction(featureCode, action);
    };
}

DesktopShellAccessCallbacks::CodeCheck DesktopShellAccessCallbacks::codeReadCheck() const
{
    return
        [this](const QString &featureCode) { return current() && catalog()->canEnterFeature(featureCode); };
}

DesktopShellAccessCallbacks::CodeCheck
DesktopShellAccessCallbacks::codeActionCheck(DesktopFeatureAction action) const
{
    return [this, action](const QString &featureCode) {
        return current() && catalog()->canPerformFeatureAction(featureCode, action);
    };
}

DesktopShellAccessCallbacks::Check DesktopShellAccessCallbacks::sessionCurrent() const
{
    return [this] { return current(); };
}

std::function<QString()> DesktopShellAccessCallbacks::currentUserId() const
{
    return [this] {
        // A missing callback, controller or profile all end in an empty string, so the receiver
        // can't tell them apart.
        DesktopUserProfileController *profile = m_userProfile ? m_userProfile() : nullptr;
        if (!profile) {
            return QString();
        }
        const std::optional<DesktopUserProfile> loaded = profile->profile();
        return loaded ? loaded->userId : QString();
    };
}

DesktopShellAccessCallbacks::TenantIdLookup DesktopShellAccessCallbacks::tenantIdLookup() const
{
    return [this] {
        // The coroutine is a static function taking the QPointer by value, so its frame owns what
        // it needs. Were this lambda itself the coroutine, its captures would be read through the
        // closure, which may be gone by the time it resumes.
        return lookupTenant(
            QPointer<DesktopUserProfileController>(m_userProfile ? m_userProfile() : nullptr));
    };
}

QCoro::Task<std::optional<QString>>
DesktopShellAccessCallbacks::lookupTenant(QPointer<DesktopUserProfileController> profile)
{
    if (!profile) {
        co_return std::nullopt;
    }
    try {
        co_await profile->load();
    } catch (...) {
        // The controller keeps the failure as its error, checked below.
    }
    // The pointer is tested again because the controller can be destroyed while the load is
    // suspended; the QPointer is null then.
    if (!profile || profile->errorMessage()) {
        co_return std::nullopt;
    }
    co_return profile->tenantId();
}
