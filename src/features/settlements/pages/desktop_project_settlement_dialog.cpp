#include "features/settlements/pages/desktop_project_settlement_dialog.h"

#include "features/settlements/pages/desktop_project_settlement_page.h"
#include "shell/forms/desktop_business_form_dialog.h"

#include <QtCore/QPointer>

#include <memory>

QCoro::Task<bool> showDesktopProjectSettlementDialog(std::function<bool()> canSubmit, QWidget *context,
                                                     DesktopProjectSettlementController *controller)
{
    // A controller the dialog made goes with its page, which owns it.
    auto page = std::make_shared<QPointer<DesktopProjectSettlementPage>>();
    QPointer<DesktopProjectSettlementController> given = controller;
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃新增项目结算？");
    spec.isSubmitting = [page] { return *page && (*page)->isBusy(); };
    spec.buildPage = [given, page,
                      canSubmit = std::move(canSubmit)](QWidget *, std::function<void()> onCancel,
                                                        std::function<void()> onSubmitted) -> QWidget * {
        DesktopProjectSettlementPageOptions options;
        options.asDialog = true;
        options.controller = given;
        options.canSubmit = canSubmit;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        auto *built = new DesktopProjectSettlementPage(std::move(options));
        *page = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
