#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <memory>

class DesktopFormDialogFlag;
class DesktopGeneralPaymentController;
class DesktopGeneralPaymentListController;
class DesktopProjectPaymentController;
class DesktopProjectPaymentListController;
struct DesktopDestinationPageRequest;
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

    // Registers the module and the pages of both lists and both forms.
    static void registerModule();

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
    // The two payment kinds (desktop_payment_shell_kinds.h).
    struct ProjectKind;
    struct GeneralKind;

    // What the form page of the request's tab is given.
    template <typename Kind>
    typename Kind::PageOptions pageOptions(const DesktopDestinationPageRequest &request) const;

    // Of either kind: whether its create dialog is open; the list's create action (the dialog, with
    // an av controller in the av domain); its edit action (the payment's edit tab, "av_" ahead in the
    // av domain); the completion of the form of the given tab (the tab the form was opened in).
    template <typename Kind>
    bool isDialogOpenOf() const;
    template <typename Kind>
    void openForm(QWidget *context);
    template <typename Kind>
    void openEdit(const QString &paymentId);
    template <typename Kind>
    void complete(const QString &formTabId);

private:
    template <typename Kind>
    static void registerPages();
    // What a list page is given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    template <typename Kind>
    typename Kind::ListInputs listInputs(QWidget *anchor) const;
    // An av form controller over a transport of its own: a new payment under `check` as its create
    // right, or (editing) an edit under `check` as its edit right; none outside a live av shell.
    template <typename Kind>
    typename Kind::FormController *createAvController(std::function<bool()> check, bool editing) const;

    DesktopProjectPaymentController *m_projectPayment = nullptr;
    DesktopGeneralPaymentController *m_generalPayment = nullptr;
    DesktopProjectPaymentListController *m_projectPaymentList = nullptr;
    DesktopWorkspaceContextController *m_projectPaymentListContext = nullptr;
    DesktopGeneralPaymentListController *m_generalPaymentList = nullptr;
    DesktopWorkspaceContextController *m_generalPaymentListContext = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_projectPaymentDialog;
    std::shared_ptr<DesktopFormDialogFlag> m_generalPaymentDialog;
};
