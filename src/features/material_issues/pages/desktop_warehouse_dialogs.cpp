#include "features/material_issues/pages/desktop_warehouse_dialogs.h"

#include "core/json_fields.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "kit/dialogs/desktop_modal_dialog.h"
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
    spec.buildPage = [shown, used, canSubmit = std::move(canSubmit),
                      editIssueId = std::move(editIssueId)](QWidget *, std::function<void()> onCancel,
                                                            std::function<void()> onSubmitted) -> QWidget * {
        Options options;
        options.asDialog = true;
        options.controller = used;
        options.canSubmit = canSubmit;
        options.editBusinessId = editIssueId;
        options.onCancel = std::move(onCancel);
        options.onSubmitted = std::move(onSubmitted);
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

QString desktopSafetyStockText(const QList<MaterialStockPreviewItemVo> &rows)
{
    QStringList lines;
    for (const MaterialStockPreviewItemVo &row : rows) {
        lines.append(row.materialName + QStringLiteral("：出库后库存 ") + defaultNumberText(row.afterStock) +
                     QStringLiteral("，安全库存 ") + defaultNumberText(row.safeStock));
    }
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool> askDesktopSafetyStock(QWidget *context, QList<MaterialStockPreviewItemVo> rows)
{
    const QString text = desktopSafetyStockText(rows);
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder build = [text](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(QStringLiteral("低于安全库存，继续出库？"),
                                              DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("material-issue-safety-stock-dialog"));
        dialog->setMessage(text);
        dialog->setConfirmLabel(QStringLiteral("确认出库"));
        dialog->setTone(DesktopModalActionTone::Warning);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    co_return answer.value_or(false);
}
