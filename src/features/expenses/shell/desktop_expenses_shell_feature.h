#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AvFinanceDashboardRepositories;
class DesktopExpenditureController;
struct DesktopExpenditurePageInputs;
class DesktopExpenditureRepository;

class DesktopExpenseApplyController;
struct DesktopExpenseApplyPageOptions;
class AvFinancialDetailRepositories;
class DesktopFinancialBatchPaymentRepository;
enum class DesktopFinancialBatchPaymentType;
class DesktopFinancialReimbursementController;
struct DesktopFinancialReimbursementPageInputs;
class DesktopReimbursementController;
struct DesktopReimbursementPageInputs;
class DesktopWorkspaceContextController;
struct DesktopDestinationPageRequest;
class DesktopShellState;
class QWidget;

// The expenses area's objects in one shell, and the one place of its shell wiring: the reimbursement
// list with its page context (the av one over the project-management adapter), the expense
// application form's openers (a new application in a dialog, one at a time; edit tabs
// "expense_apply_edit:<id>"; the resubmission tab the approvals open from "/expense-apply"), its
// controllers (factory ones over the shell's client and scope, av ones over the project-management
// form transport) and its completion, which returns to the list; and, in a factory shell, the financial
// review of reimbursements with its page context and the delete, export and pay rights of
// "reimbursement_details" (an av shell keeps the review's placeholder until its av adapters come).
class DesktopExpensesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopExpensesShellFeature)

public:
    static inline const QString expenseApplyCode = QStringLiteral("expense_apply");
    static inline const QString editTabPrefix = QStringLiteral("expense_apply_edit:");
    static inline const QString reviewCode = QStringLiteral("reimbursement_details");
    static inline const QString expenditureCode = QStringLiteral("expenditure_dashboard");
    static inline const QString avExpenditureCode = QStringLiteral("av_expenditure_dashboard");

    explicit DesktopExpensesShellFeature(DesktopShellState &state);

    // Registers the module and the destination page of the form.
    static void registerModule();

    // The factory shell's controller of a new application's tab; none in an av shell.
    DesktopExpenseApplyController *expenseApply() const { return m_expenseApply; }
    DesktopReimbursementController *reimbursements() const { return m_reimbursements; }
    DesktopWorkspaceContextController *reimbursementContext() const { return m_reimbursementContext; }
    // The financial review's controller and page context; none in an av shell.
    DesktopFinancialReimbursementController *financialReimbursement() const
    {
        return m_financialReimbursement;
    }
    DesktopWorkspaceContextController *financialReimbursementContext() const
    {
        return m_financialReimbursementContext;
    }
    // The av shell's finance detail adapter; none in a factory shell.
    const std::shared_ptr<AvFinancialDetailRepositories> &avFinancialDetails() const
    {
        return m_avFinancialDetails;
    }
    // A batch payment repository of the type over the av adapter, made anew at each call; none in a
    // factory shell.
    std::shared_ptr<const DesktopFinancialBatchPaymentRepository>
    avFinancialPaymentRepository(DesktopFinancialBatchPaymentType type) const;
    // What the financial review page is given now, the rights read at each call.
    DesktopFinancialReimbursementPageInputs reviewPageInputs() const;
    DesktopExpenditureController *expenditureBoard() const { return m_expenditureBoard; }
    DesktopWorkspaceContextController *expenditureContext() const { return m_expenditureContext; }
    // The board's repositories of the domain: the av finance adapter's mapped read and its
    // export-checked twin in an av shell, the shell's client and scope in a factory one (no twin).
    const std::shared_ptr<DesktopExpenditureRepository> &expenditure() const { return m_expenditure; }
    const std::shared_ptr<DesktopExpenditureRepository> &expenditureExport() const
    {
        return m_expenditureExport;
    }

    // What the expenditure board is given now: the rights and the policy of the capability snapshot
    // of the shell's scope (none while it is another scope's or not ready).
    DesktopExpenditurePageInputs expenditurePageInputs() const;

    // What the list page is given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    DesktopReimbursementPageInputs listPageInputs(QWidget *anchor) const;

    // What the form page of the request's tab is given: its submit check bound to the tab, its seed or
    // edited record as they are now, and its controller.
    DesktopExpenseApplyPageOptions formPageOptions(const DesktopDestinationPageRequest &request) const;

    // The list's create action: the new-application dialog, under the create right.
    void openExpenseApplyForm(QWidget *context);
    // The list's edit action: the application's edit tab, under the edit right.
    void openExpenseApplyEdit(const QString &reimbursementId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeExpenseApplySubmission(const QString &formTabId);

    // A form controller of the shell's domain: a new application's (the live create right in av), or a
    // stored one's (no create right; the given edit check in av).
    DesktopExpenseApplyController *createController(std::function<bool()> check, bool editing) const;

private:
    DesktopExpenseApplyController *createFactoryController() const;

    DesktopExpenseApplyController *m_expenseApply = nullptr;
    DesktopReimbursementController *m_reimbursements = nullptr;
    DesktopWorkspaceContextController *m_reimbursementContext = nullptr;
    DesktopFinancialReimbursementController *m_financialReimbursement = nullptr;
    DesktopWorkspaceContextController *m_financialReimbursementContext = nullptr;
    std::shared_ptr<AvFinancialDetailRepositories> m_avFinancialDetails;
    std::shared_ptr<AvFinanceDashboardRepositories> m_avFinance;
    std::shared_ptr<DesktopExpenditureRepository> m_expenditure;
    std::shared_ptr<DesktopExpenditureRepository> m_expenditureExport;
    DesktopExpenditureController *m_expenditureBoard = nullptr;
    DesktopWorkspaceContextController *m_expenditureContext = nullptr;
};
