#pragma once

#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <array>
#include <functional>

class DesktopShellState;
class DesktopSystemToolsController;
class DesktopWorkspaceContextController;
struct DesktopSystemToolsPageInputs;

// The system tools of one shell, kept by the system configuration feature: one API and repository over
// the shell's client and scope, and a controller and a page context per kind in the kinds' order. A kind
// whose read right went is suspended and its page state emptied; the five destinations show the kind's
// page with the ten-answer signature of its rights.
class DesktopSystemToolsShellPart final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemToolsShellPart)

public:
    DesktopSystemToolsShellPart(DesktopShellState &state, std::function<bool()> alive, QObject *parent);
    ~DesktopSystemToolsShellPart() override;

    // The five destinations' pages.
    static void registerPages();

    DesktopSystemToolsController *controller(SystemToolsKind kind) const;
    DesktopWorkspaceContextController *context(SystemToolsKind kind) const;
    // The shell's check of a kind's action while this shell is the current one.
    bool allows(SystemToolsKind kind, SystemToolsAction action) const;
    DesktopSystemToolsPageInputs pageInputs(SystemToolsKind kind) const;

    void accessChanged();
    // Each controller closes its open form as it goes.
    void dispose();

private:
    QPointer<DesktopShellState> m_state;
    std::function<bool()> m_alive;
    std::array<DesktopSystemToolsController *, 5> m_controllers{};
    std::array<DesktopWorkspaceContextController *, 5> m_contexts{};
};
