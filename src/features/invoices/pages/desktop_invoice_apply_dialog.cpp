/*
 * Binds the shared form dialog to the invoice application page and its options, moving the submit
 * right check along and supplying the question asked before a started application is dropped.
 */
#include "features/invoices/pages/desktop_invoice_apply_dialog.h"

#include "features/invoices/pages/desktop_invoice_apply_page.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopInvoiceApplyDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopInvoiceApplyController *controller)
{
    return showDesktopFormPageDialog<DesktopInvoiceApplyPage, DesktopInvoiceApplyPageOptions>(
        std::move(canSubmit), context, controller, QStringLiteral("放弃新增发票申请？"));
}
