#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

#include <memory>

class AvProjectPayableRepositories;
class DesktopProjectPayableController;
class DesktopShellState;
class DesktopWorkspaceContextController;
struct DesktopProjectPayablePageInputs;

// The payables and receivables of one shell: the payable ledger's controller and page context (over
// the av adapters in an av shell) and its page's inputs under the rights of "project_payable" (edit,
// export, pay) in the shell's domain.
class DesktopPayablesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPayablesShellFeature)

public:
    static inline const QString payableCode = QStringLiteral("project_payable");
    static inline const QString avPayableCode = QStringLiteral("av_project_payable");

    explicit DesktopPayablesShellFeature(DesktopShellState &state);

    // Registers the module and the ledger's page.
    static void registerModule();

    DesktopProjectPayableController *payables() const { return m_payables; }
    DesktopWorkspaceContextController *payablesContext() const { return m_payablesContext; }
    // None in a factory shell.
    AvProjectPayableRepositories *avPayables() const { return m_avPayables.get(); }

    // What the ledger's page is given now.
    DesktopProjectPayablePageInputs payablePageInputs() const;

private:
    std::shared_ptr<AvProjectPayableRepositories> m_avPayables;
    DesktopProjectPayableController *m_payables = nullptr;
    DesktopWorkspaceContextController *m_payablesContext = nullptr;
};
