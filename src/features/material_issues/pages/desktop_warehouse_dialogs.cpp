#include "features/material_issues/pages/desktop_warehouse_dialogs.h"

#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "shell/forms/desktop_business_form_dialog.h"

#include <QtCore/QPointer>

#include <memory>

namespace {

template <typename Page, typename Options, typename Controller>
DesktopBusinessFormDialogSpec warehouseFormDialogSpec(QString discardTitle, std::function<bool()> canSubmit,
                                                      Controller *controller,
                                                      std::optional<QString> editIssueId)
{
    auto shown = std::make_shared<QPointer<Page>>();
    QPointer<Controller> used = controller;
    DesktopBusinessFormDialogSpec spec;
    spec.discardTitle = std::move(discardTitle);
    spec.isSubmitting = [shown] { return *shown && (*shown)->isBusy(); };
    // The page's own success text, taken when it saved: the dialog closes at once and shows it no more.
    auto said = std::make_shared<QString>();
    spec.savedToast = [said] { return *said; };
    spec.buildPage = [shown, said, used, canSubmit = std::move(canSubmit),
                      editIssueId = std::move(editIssueId)](QWidget *, std::function<void()> onCancel,
                                                            std::function<void()> onSubmitted) -> QWidget * {
        Options options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.editBusinessId = editIssueId;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = [shown, said, onSubmitted = std::move(onSubmitted)] {
            *said = *shown ? (*shown)->successNotice().value_or(QString()) : QString();
            onSubmitted();
        };
        auto *page = new Page(std::move(options));
        *shown = page;
        return page;
    };
    return spec;
}

} // namespace

QCoro::Task<bool> showDesktopWarehouseOutDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopWarehouseOutController *controller,
                                                std::optional<QString> editIssueId)
{
    const QString title =
        editIssueId ? QStringLiteral("放弃修改出库申请？") : QStringLiteral("放弃新增出库？");
    DesktopBusinessFormDialogSpec spec =
        warehouseFormDialogSpec<DesktopWarehouseOutPage, DesktopWarehouseOutPageOptions>(
            title, std::move(canSubmit), controller, editIssueId);
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}

QCoro::Task<bool> showDesktopWarehouseInDialog(std::function<bool()> canSubmit, QWidget *context,
                                               DesktopWarehouseInController *controller,
                                               std::optional<QString> editIssueId)
{
    const QString title =
        editIssueId ? QStringLiteral("放弃修改入库申请？") : QStringLiteral("放弃新增入库？");
    DesktopBusinessFormDialogSpec spec =
        warehouseFormDialogSpec<DesktopWarehouseInPage, DesktopWarehouseInPageOptions>(
            title, std::move(canSubmit), controller, editIssueId);
    co_return co_await showDesktopBusinessFormDialog(context, std::move(spec));
}
