#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

#include <memory>

class AvFinanceDashboardRepositories;
class AvProjectPayableRepositories;
class DesktopProjectPayableController;
class DesktopReceivableController;
class DesktopShellState;
class DesktopWorkspaceContextController;
struct DesktopProjectPayablePageInputs;
struct DesktopReceivablePageInputs;

// The payables and receivables of one shell: the payable ledger's and the receivable board's
// controllers and page contexts (over the av adapters in an av shell: the ledger's and the finance
// boards'), the ledger's page inputs under the rights of "project_payable" (edit, export, pay) and the
// board's under those of "receivable_dashboard" (export, detail; pay in an av shell, always in a
// factory one) in the shell's domain.
class DesktopPayablesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPayablesShellFeature)

public:
    static inline const QString payableCode = QStringLiteral("project_payable");
    static inline const QString avPayableCode = QStringLiteral("av_project_payable");
    static inline const QString receivableCode = QStringLiteral("receivable_dashboard");
    static inline const QString avReceivableCode = QStringLiteral("av_receivable_dashboard");
    static inline const QString avExpenditureCode = QStringLiteral("av_expenditure_dashboard");

    explicit DesktopPayablesShellFeature(DesktopShellState &state);

    // Registers the module, the ledger's page and the board's.
    static void registerModule();

    DesktopProjectPayableController *payables() const { return m_payables; }
    DesktopWorkspaceContextController *payablesContext() const { return m_payablesContext; }
    // None in a factory shell.
    AvProjectPayableRepositories *avPayables() const { return m_avPayables.get(); }
    DesktopReceivableController *receivables() const { return m_receivables; }
    DesktopWorkspaceContextController *receivablesContext() const { return m_receivablesContext; }
    // The finance boards' av adapters; none in a factory shell.
    AvFinanceDashboardRepositories *avFinance() const { return m_avFinance.get(); }
    // The finance boards' av adapter of an av shell, under the live rights of the expenditure board
    // and, unless `receivables` is false (a board that reads nothing of them), of the receivables.
    static std::shared_ptr<AvFinanceDashboardRepositories> avFinanceOf(DesktopShellState &state,
                                                                       bool receivables);

    // What the ledger's page is given now.
    DesktopProjectPayablePageInputs payablePageInputs() const;
    // What the board's page is given now.
    DesktopReceivablePageInputs receivablePageInputs() const;

private:
    std::shared_ptr<AvProjectPayableRepositories> m_avPayables;
    DesktopProjectPayableController *m_payables = nullptr;
    DesktopWorkspaceContextController *m_payablesContext = nullptr;
    std::shared_ptr<AvFinanceDashboardRepositories> m_avFinance;
    DesktopReceivableController *m_receivables = nullptr;
    DesktopWorkspaceContextController *m_receivablesContext = nullptr;
};
