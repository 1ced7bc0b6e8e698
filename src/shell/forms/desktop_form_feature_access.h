#pragma once

#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/navigation/desktop_feature_action.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class DesktopShellState;

// What a form feature checks on its shell, written once for every form feature: its feature code in
// the shell's domain, whether its user may act on it or enter a feature now, and the rights its form
// tabs check. Every answer is no once the feature let go of the shell (`released`).
class DesktopFormFeatureAccess final
{
public:
    DesktopFormFeatureAccess() = default;
    // `code` is the factory feature code ("project_cost_entry"); `released` tells when the feature let go.
    DesktopFormFeatureAccess(QPointer<DesktopShellState> state, QString code, std::function<bool()> released);

    // The code in the shell's domain ("av_project_cost_entry" in an av shell), the factory code without
    // a shell.
    QString feature() const;
    // The user may perform the action on the domain's feature, or on the given code.
    bool allows(DesktopFeatureAction action) const;
    bool allowsOn(const QString &code, DesktopFeatureAction action) const;
    // The user may enter the feature of the code.
    bool enters(const QString &code) const;
    // The shell while the feature serves it, and its allows().
    DesktopFormTabRights formTabRights() const;

private:
    bool isReleased() const;

    QPointer<DesktopShellState> m_state;
    QString m_code;
    std::function<bool()> m_released;
};
