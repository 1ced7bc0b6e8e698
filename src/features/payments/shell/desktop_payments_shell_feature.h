#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AvProjectFormTransport;
class DesktopFormDialogFlag;
class DesktopGeneralPaymentController;
class DesktopGeneralPaymentListController;
class DesktopProjectPaymentController;
class DesktopProjectPaymentListController;
struct DesktopDestinationPageRequest;
struct DesktopGeneralPaymentListPageInputs;
struct DesktopGeneralPaymentPageOptions;
struct DesktopProjectPaymentListPageInputs;
struct DesktopProjectPaymentPageOptions;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;

// The payment applications' objects in one shell: the project and the general payment lists with
// their page contexts, the forms that apply for a payment (a dialog for a new one, a tab for an edit
// or a resubmission) and their completion, in both domains.
class DesktopPaymentsShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopPaymentsShellFeature)

public:
    static inline const QString projectPaymentCode = QStringLiteral("payment_project");
    static inline const QString generalPaymentCode = QStringLiteral("payment_general");

    explicit DesktopPaymentsShellFeature(DesktopShellState &state);
    ~DesktopPaymentsShellFeature() override;

    // Registers the module and the pages of both lists and both forms.
    static void registerModule();

    void dispose() override;

    // The shared controllers of a plain new-payment tab; a factory shell's only.
    DesktopProjectPaymentController *projectPayment() const { return m_projectPayment; }
    DesktopGeneralPaymentController *generalPayment() const { return m_generalPayment; }
    DesktopProjectPaymentListController *projectPaymentList() const { return m_projectPaymentList; }
    DesktopWorkspaceContextController *projectPaymentListContext() const
    {
        return m_projectPaymentListContext;
    }
    DesktopGeneralPaymentListController *generalPaymentList() const { return m_generalPaymentList; }
    DesktopWorkspaceContextController *generalPaymentListContext() const
    {
        return m_generalPaymentListContext;
    }
    bool isProjectPaymentDialogOpen() const;
    bool isGeneralPaymentDialogOpen() const;

    // What a list page is given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    DesktopProjectPaymentListPageInputs projectPaymentListInputs(QWidget *anchor) const;
    DesktopGeneralPaymentListPageInputs generalPaymentListInputs(QWidget *anchor) const;
    // What the form page of the request's tab is given.
    DesktopProjectPaymentPageOptions
    projectPaymentPageOptions(const DesktopDestinationPageRequest &request) const;
    DesktopGeneralPaymentPageOptions
    generalPaymentPageOptions(const DesktopDestinationPageRequest &request) const;

    // The lists' create actions: the dialog, with an av controller in the av domain.
    void openProjectPaymentForm(QWidget *context);
    void openGeneralPaymentForm(QWidget *context);
    // The lists' edit actions: the payment's edit tab ("av_" ahead in the av domain).
    void openProjectPaymentEdit(const QString &paymentId);
    void openGeneralPaymentEdit(const QString &paymentId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeProjectPaymentSubmission(const QString &formTabId);
    void completeGeneralPaymentSubmission(const QString &formTabId);
    QCoro::Task<bool> runProjectPaymentDialog(QWidget *context);
    QCoro::Task<bool> runGeneralPaymentDialog(QWidget *context);

    // An av form controller over a transport of its own: a new payment under `check` as its create
    // right, or (editing) an edit under `check` as its edit right.
    DesktopProjectPaymentController *createAvProjectPaymentController(std::function<bool()> check,
                                                                      bool editing = false) const;
    DesktopGeneralPaymentController *createAvGeneralPaymentController(std::function<bool()> check,
                                                                      bool editing = false) const;

private:
    template <typename Kind>
    typename Kind::ListInputs listInputs(QWidget *anchor) const;
    template <typename Kind>
    typename Kind::PageOptions pageOptions(const DesktopDestinationPageRequest &request) const;
    template <typename Kind>
    QCoro::Task<bool> runDialog(QWidget *context, std::shared_ptr<DesktopFormDialogFlag> flag);

    // Whether the av tenant holds the capability; throws while the capabilities of this shell's
    // scope are not loaded.
    bool avCapability(const QString &name) const;
    std::function<bool()> avCapabilityCheck(const QString &name) const;

    DesktopProjectPaymentController *m_projectPayment = nullptr;
    DesktopGeneralPaymentController *m_generalPayment = nullptr;
    DesktopProjectPaymentListController *m_projectPaymentList = nullptr;
    DesktopWorkspaceContextController *m_projectPaymentListContext = nullptr;
    DesktopGeneralPaymentListController *m_generalPaymentList = nullptr;
    DesktopWorkspaceContextController *m_generalPaymentListContext = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_projectPaymentDialog;
    std::shared_ptr<DesktopFormDialogFlag> m_generalPaymentDialog;
};
