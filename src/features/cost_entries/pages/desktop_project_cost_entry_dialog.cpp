#include "features/cost_entries/pages/desktop_project_cost_entry_dialog.h"

#include "features/cost_entries/pages/desktop_project_cost_entry_page.h"
#include "shell/forms/desktop_business_form_dialog.h"

#include <QtCore/QPointer>

#include <memory>

QCoro::Task<bool> showDesktopProjectCostEntryDialog(std::function<bool()> canSubmit, QWidget *context,
                                                    DesktopProjectCostEntryController *controller)
{
    QPointer<DesktopProjectCostEntryController> used = controller;
    // The page is built inside the dialog; its busy flag (uploads, saves) holds the dialog open.
    auto page = std::make_shared<QPointer<DesktopProjectCostEntryPage>>();
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = QStringLiteral("放弃新增成本录入？");
    spec.isSubmitting = [used, page] {
        return (used && used->isSubmitting()) || (*page && (*page)->isBusy());
    };
    spec.buildPage = [used, page,
                      canSubmit = std::move(canSubmit)](QWidget *, std::function<void()> onCancel,
                                                        std::function<void()> onSubmitted) -> QWidget * {
        DesktopProjectCostEntryPageOptions options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
        auto *built = new DesktopProjectCostEntryPage(std::move(options));
        *page = built;
        return built;
    };
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
