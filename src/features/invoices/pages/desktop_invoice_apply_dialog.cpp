#include "features/invoices/pages/desktop_invoice_apply_dialog.h"

#include "features/invoices/pages/desktop_invoice_apply_page.h"
#include "shell/forms/desktop_business_form_dialog.h"

#include <QtCore/QPointer>

QCoro::Task<bool> showDesktopInvoiceApplyDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopInvoiceApplyController *controller)
{
    QPointer<DesktopInvoiceApplyController> used = controller;
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃新增发票申请？");
    spec.isSubmitting = [used] { return used && used->isSubmitting(); };
    spec.buildPage = [used,
                      canSubmit = std::move(canSubmit)](QWidget *, std::function<void()> onCancel,
                                                        std::function<void()> onSubmitted) -> QWidget * {
        DesktopInvoiceApplyPageOptions options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        return new DesktopInvoiceApplyPage(std::move(options));
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
