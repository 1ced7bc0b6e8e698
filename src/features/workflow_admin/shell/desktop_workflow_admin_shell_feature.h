#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

class DesktopWorkflowDefinitionController;
class DesktopWorkflowSpelController;
class DesktopWorkspaceContextController;
struct DesktopWorkflowSpelPageInputs;

// The workflow administration of one shell: the expression library and the workflow definitions, each
// with its page context. The expressions' requests go under the session current when they are sent and
// their page asks the rights at each use; the definitions' API is bound to the shell's scope with the
// read and delete checks of "workflow_definition". The expressions are suspended once the user may no
// longer enter them.
class DesktopWorkflowAdminShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowAdminShellFeature)

public:
    static inline const QString spelCode = QStringLiteral("workflow_spel");
    static inline const QString definitionCode = QStringLiteral("workflow_definition");

    explicit DesktopWorkflowAdminShellFeature(DesktopShellState &state);
    ~DesktopWorkflowAdminShellFeature() override;

    // Registers the module and the pages.
    static void registerModule();

    void accessChanged() override;

    DesktopWorkflowSpelController *spels() const { return m_spels; }
    DesktopWorkspaceContextController *spelContext() const { return m_spelContext; }
    DesktopWorkflowDefinitionController *definitions() const { return m_definitions; }
    DesktopWorkspaceContextController *definitionContext() const { return m_definitionContext; }

    // What the expression library page is given: the flags as they are now, with their live checks.
    DesktopWorkflowSpelPageInputs spelPageInputs() const;

private:
    DesktopWorkflowSpelController *m_spels = nullptr;
    DesktopWorkspaceContextController *m_spelContext = nullptr;
    DesktopWorkflowDefinitionController *m_definitions = nullptr;
    DesktopWorkspaceContextController *m_definitionContext = nullptr;
};
