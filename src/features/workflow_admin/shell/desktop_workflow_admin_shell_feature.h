#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

class DesktopWorkflowCategoryController;
class DesktopWorkflowDefinitionController;
class DesktopWorkflowSpelController;
class DesktopWorkspaceContextController;
struct DesktopWorkflowCategoryPageInputs;
struct DesktopWorkflowDefinitionPageInputs;
struct DesktopWorkflowSpelPageInputs;

// The workflow administration of one shell: the expression library, the category tree and the workflow
// definitions, each with its page context. The expressions' and categories' requests go under the
// session current when they are sent and their pages ask the rights at each use; the definitions' API
// is bound to the shell's scope with the read and delete checks of "workflow_definition". The
// expressions and the categories are suspended once the user may no longer enter them.
class DesktopWorkflowAdminShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowAdminShellFeature)

public:
    static inline const QString spelCode = QStringLiteral("workflow_spel");
    static inline const QString definitionCode = QStringLiteral("workflow_definition");
    static inline const QString categoryCode = QStringLiteral("workflow_category");

    explicit DesktopWorkflowAdminShellFeature(DesktopShellState &state);
    ~DesktopWorkflowAdminShellFeature() override;

    // Registers the module and the pages.
    static void registerModule();

    void accessChanged() override;

    DesktopWorkflowSpelController *spels() const { return m_spels; }
    DesktopWorkspaceContextController *spelContext() const { return m_spelContext; }
    DesktopWorkflowCategoryController *categories() const { return m_categories; }
    DesktopWorkspaceContextController *categoryContext() const { return m_categoryContext; }
    DesktopWorkflowDefinitionController *definitions() const { return m_definitions; }
    DesktopWorkspaceContextController *definitionContext() const { return m_definitionContext; }

    // What the expression library and the category pages are given: the flags as they are now, with
    // their live checks.
    DesktopWorkflowSpelPageInputs spelPageInputs() const;
    DesktopWorkflowCategoryPageInputs categoryPageInputs() const;
    // What the definition page is given: the delete right of "workflow_definition" as it is now.
    DesktopWorkflowDefinitionPageInputs definitionPageInputs() const;

private:
    DesktopWorkflowSpelController *m_spels = nullptr;
    DesktopWorkspaceContextController *m_spelContext = nullptr;
    DesktopWorkflowCategoryController *m_categories = nullptr;
    DesktopWorkspaceContextController *m_categoryContext = nullptr;
    DesktopWorkflowDefinitionController *m_definitions = nullptr;
    DesktopWorkspaceContextController *m_definitionContext = nullptr;
};
