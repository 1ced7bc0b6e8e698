/*
 * Opens the outbound and inbound forms as dialogs and asks the safety stock question. The two form
 * functions differ in page type, controller type and discard title, and leave the rest to
 * showDesktopFormPageDialog. The question turns the preview rows into one text, shows it as a
 * confirmation and reduces the answer to a bool.
 */
#include "features/material_issues/pages/desktop_warehouse_dialogs.h"

#include "core/json_fields.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "shell/forms/desktop_form_page_dialog.h"

QCoro::Task<bool> showDesktopWarehouseOutDialog(std::function<bool()> canSubmit, QWidget *context,
                                                DesktopWarehouseOutController *controller,
                                                std::optional<QString> editIssueId)
{
    // An issue id means an edit. The title has to be settled here, before the id is moved into the
    // call below.
    const QString title =
        editIssueId ? QStringLiteral("放弃修改出库申请？") : QStringLiteral("放弃新增出库？");
    return showDesktopFormPageDialog<DesktopWarehouseOutPage, DesktopWarehouseOutPageOptions>(
        std::move(canSubmit), context, controller, title, std::move(editIssueId));
}

QCoro::Task<bool> showDesktopWarehouseInDialog(std::function<bool()> canSubmit, QWidget *context,
                                               DesktopWarehouseInController *controller,
                                               std::optional<QString> editIssueId)
{
    // As for the outbound form, read before the id is moved away.
    const QString title =
        editIssueId ? QStringLiteral("放弃修改入库申请？") : QStringLiteral("放弃新增入库？");
    return showDesktopFormPageDialog<DesktopWarehouseInPage, DesktopWarehouseInPageOptions>(
        std::move(canSubmit), context, controller, title, std::move(editIssueId));
}

QString desktopSafetyStockText(const QList<MaterialStockPreviewItemVo> &rows)
{
    QStringList lines;
    for (const MaterialStockPreviewItemVo &row : rows) {
        lines.append(row.materialName + QStringLiteral("：出库后库存 ") + defaultNumberText(row.afterStock) +
                     QStringLiteral("，安全库存 ") + defaultNumberText(row.safeStock));
    }
    // Joining puts breaks only between lines: three rows give two breaks and none at the end, and
    // no rows give an empty text.
    return lines.join(QLatin1Char('\n'));
}

QCoro::Task<bool> askDesktopSafetyStock(QWidget *context, QList<MaterialStockPreviewItemVo> rows)
{
    // Made before the dialog and copied into the builder, which then does not depend on `rows`.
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
        // Lets the dialog's answer complete the route as a bool, the value awaited below.
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, build);
    const std::optional<bool> answer = co_await std::move(shown);
    // A dialog closed without an answer counts as no, so only an explicit confirmation gives true.
    co_return answer.value_or(false);
}
