#pragma once

#include "kit/base_data/desktop_base_data_page.h"

#include <QtCore/QPointer>

#include <functional>

class DesktopBaseDataFieldForm;
class DesktopWorkflowSpelController;
class DesktopWorkspaceContextController;

// What the shell hands the expression library page.
struct DesktopWorkflowSpelPageInputs
{
    // Shell-owned, outlive the page.
    DesktopWorkflowSpelController *controller = nullptr;
    DesktopWorkspaceContextController *context = nullptr;
    // The read, create, edit and delete rights of "workflow_spel"; no export.
    DesktopBaseDataAccess access;
    // Told while a save or delete runs (the shell marks the tab "workflow_spel" busy).
    std::function<void(bool busy)> busy;
};

// The base-data page "流程表达式": the component and method filters, the entries with their component,
// method, parameters, stored expression, status tag and remark, ticks for the tool bar's edit and
// delete, and the form with the expression built live from what is typed.
class DesktopWorkflowSpelPage final : public DesktopBaseDataPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkflowSpelPage)

public:
    static inline const QString objectStem = QStringLiteral("desktop-workflow-spel");

    explicit DesktopWorkflowSpelPage(DesktopWorkflowSpelPageInputs inputs, QWidget *parent = nullptr);
    ~DesktopWorkflowSpelPage() override;

    // The form of the controller's prepared form: "spel-component", "spel-method", "spel-params", the
    // preview "spel-preview", the status radios and "spel-remark".
    static DesktopBaseDataFieldForm *newForm(QPointer<DesktopWorkflowSpelController> controller);

private:
    static DesktopBaseDataPageDefinition definitionOf(const DesktopWorkflowSpelPageInputs &inputs);
};
