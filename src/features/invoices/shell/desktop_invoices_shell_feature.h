#pragma once

#include "shell/forms/desktop_list_form_feature.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class DesktopFormDialogFlag;
class DesktopInvoiceApplyController;
class DesktopInvoiceApplyListController;
struct DesktopInvoiceApplyListPageInputs;
struct DesktopInvoiceApplyPageOptions;
struct DesktopDestinationPageRequest;
class DesktopShellState;
class DesktopWorkspaceContextController;
class QWidget;

// The invoice application area's objects in one shell: the list with its page context, the form's
// openers (a tab in the factory domain, one dialog at a time for a new av application, edit tabs),
// the controller a new factory application's tab shares, and the form's completion.
class DesktopInvoicesShellFeature final : public DesktopListFormFeature
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopInvoicesShellFeature)

public:
    static inline const QString invoiceApplyCode = QStringLiteral("invoice_apply");
    static inline const QString newFormTabId = QStringLiteral("invoice_apply_form");

    explicit DesktopInvoicesShellFeature(DesktopShellState &state);

    // Registers the module and the destination pages of the list and the form.
    static void registerModule();

    // The factory shell's controller of a new application's tab; none in an av shell, whose new
    // applications are made in a dialog with a controller of its own.
    DesktopInvoiceApplyController *invoiceApply() const { return m_invoiceApply; }
    bool isAvDialogOpen() const;
    DesktopInvoiceApplyListController *invoiceApplyList() const { return m_invoiceApplyList; }
    DesktopWorkspaceContextController *invoiceApplyListContext() const { return m_invoiceApplyListContext; }

    // What the list page is given now: the rights are read at each call; `anchor` is the widget the
    // dialogs open over.
    DesktopInvoiceApplyListPageInputs listPageInputs(QWidget *anchor) const;
    // What the form page of the request's tab is given: its submit check is bound to the tab, its
    // seed or edited record as they are now.
    DesktopInvoiceApplyPageOptions formPageOptions(const DesktopDestinationPageRequest &request) const;

    // The list's create action: the form tab in the factory domain, the av dialog otherwise.
    void openInvoiceApplyForm(QWidget *context);
    // The list's edit action: the application's edit tab.
    void openInvoiceApplyEdit(const QString &invoiceApplyId);
    // Completes the form of the given tab (the tab the form was opened in).
    void completeInvoiceApplySubmission(const QString &formTabId);
    QCoro::Task<bool> runAvInvoiceCreateDialog(QWidget *context);

    // The av form controllers: a new application's (the live create right of the av feature), or an
    // edit tab's (no create right, the given edit check).
    DesktopInvoiceApplyController *createAvInvoiceCreateController() const;
    DesktopInvoiceApplyController *createAvInvoiceEditController(std::function<bool()> canEdit) const;

private:
    DesktopInvoiceApplyController *createAvController(std::function<bool()> check, bool editing) const;

    DesktopInvoiceApplyController *m_invoiceApply = nullptr;
    DesktopInvoiceApplyListController *m_invoiceApplyList = nullptr;
    DesktopWorkspaceContextController *m_invoiceApplyListContext = nullptr;
    std::shared_ptr<DesktopFormDialogFlag> m_avDialog;
};
