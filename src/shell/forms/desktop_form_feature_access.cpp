/*
 * Answers a form feature's questions about rights by asking the shell at each call, so an answer
 * follows the present state and is not stored.
 */
#include "shell/forms/desktop_form_feature_access.h"

#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"

DesktopFormFeatureAccess::DesktopFormFeatureAccess(QPointer<DesktopShellState> state, QString code,
                                                   std::function<bool()> released)
    : m_state(std::move(state))
    , m_code(std::move(code))
    , m_released(std::move(released))
{}

bool DesktopFormFeatureAccess::isReleased() const
{
    // An unset function counts as released, so a default-constructed object refuses every action
    // and entry.
    return !m_released || m_released();
}

QString DesktopFormFeatureAccess::feature() const
{
    return m_state ? m_state->callbacks().domainFeature(m_code) : m_code;
}

bool DesktopFormFeatureAccess::allows(DesktopFeatureAction action) const
{
    return allowsOn(feature(), action);
}

// Takes the code as given, without the domain mapping that allows() applies through feature().
bool DesktopFormFeatureAccess::allowsOn(const QString &code, DesktopFeatureAction action) const
{
    return !isReleased() && desktopShellAllows(m_state, code, action);
}

bool DesktopFormFeatureAccess::enters(const QString &code) const
{
    return !isReleased() && desktopShellEnters(m_state, code);
}

DesktopFormTabRights DesktopFormFeatureAccess::formTabRights() const
{
    // The functions hold a copy, so they may outlive this object; its guarded pointer turns null
    // when the shell is destroyed.
    const DesktopFormFeatureAccess access = *this;
    DesktopFormTabRights rights;
    rights.shell = [access]() -> DesktopShellState * {
        return access.isReleased() ? nullptr : access.m_state.data();
    };
    rights.allows = [access](DesktopFeatureAction action) { return access.allows(action); };
    return rights;
}
