#include "features/labor/pages/desktop_labor_accounting_dialog.h"

#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "shell/forms/desktop_business_form_dialog.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

QCoro::Task<bool> showLaborAccountingDialog(std::function<bool()> canSubmit, QWidget *context,
                                            QPointer<DesktopLaborAccountingController> used)
{
    // The page is built inside the dialog; its busy flag (a save) holds the dialog open.
    auto page = std::make_shared<QPointer<DesktopLaborAccountingPage>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃新增用工核算？");
    spec.isSubmitting = [used, page] {
        return (used && used->isSubmitting()) || (*page && (*page)->isBusy());
    };
    spec.buildPage = [used, page,
                      canSubmit = std::move(canSubmit)](QWidget *, std::function<void()> onCancel,
                                                        std::function<void()> onSubmitted) -> QWidget * {
        DesktopLaborAccountingPageOptions options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        auto *built = new DesktopLaborAccountingPage(std::move(options));
        *page = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}

} // namespace

QCoro::Task<bool> showDesktopLaborAccountingDialog(std::function<bool()> canSubmit, QWidget *context,
                                                   DesktopLaborAccountingController *controller)
{
    if (controller) {
        co_return co_await showLaborAccountingDialog(std::move(canSubmit), context, controller);
    }
    // A controller of the dialog's own goes once the dialog closed, whether it saved, was closed or failed.
    QPointer<DesktopLaborAccountingController> made = new DesktopLaborAccountingController();
    const auto release = [made] {
        if (made) {
            made->dispose();
            made->deleteLater();
        }
    };
    try {
        const bool saved = co_await showLaborAccountingDialog(std::move(canSubmit), context, made);
        release();
        co_return saved;
    } catch (...) {
        release();
        throw;
    }
}
