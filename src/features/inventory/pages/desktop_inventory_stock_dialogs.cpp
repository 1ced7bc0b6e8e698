/*
 * Builds the two modal dialogs of the stock actions and turns their outcome into an awaitable
 * answer. A builder lambda makes the dialog when the modal layer hands it a route, and closing
 * that route ends the wait: with a value on confirmation, with none on dismissal. The dialogs
 * change no stock themselves; the caller acts on the answer.
 */
#include "features/inventory/pages/desktop_inventory_stock_dialogs.h"

#include "features/inventory/desktop_inventory_stock_actions.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace {

QLabel *adjustLine(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Plain text is forced because QLabel otherwise guesses the format, and a material name
    // containing markup would be rendered instead of shown as written.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QCoro::Task<std::optional<Decimal>> showDesktopInventoryAdjustDialog(QWidget *context,
                                                                     DesktopInventorySummary row)
{
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const auto build = [row](DesktopModalRoute *route) -> QWidget * {
        auto *dialog = new DesktopModalDialog(QStringLiteral("修改库存"), DesktopModalPresentation::Form);
        dialog->setObjectName(QStringLiteral("inventory-adjust-dialog"));
        dialog->setDialogWidth(480);
        dialog->setConfirmLabel(QStringLiteral("确定"));
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        layout->addWidget(adjustLine(DesktopInventoryStockActions::adjustHeading(row),
                                     QStringLiteral("inventory-adjust-heading")));
        layout->addWidget(adjustLine(DesktopInventoryStockActions::currentStockLine(row),
                                     QStringLiteral("inventory-adjust-current")));
        auto *target = new DesktopTextInput;
        target->setFieldKey(QStringLiteral("inventory-adjust-target-input"));
        target->setObjectName(QStringLiteral("inventory-adjust-target"));
        target->setText(DesktopInventoryStockActions::targetPrefill(row));
        target->setHint(QStringLiteral("请输入目标库存"));
        // A hint for on-screen keyboards, not a check: other characters can still be typed, and
        // parseTarget() decides at confirmation.
        target->lineEdit()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        layout->addWidget(new DesktopFormField(QStringLiteral("目标库存"), target));
        dialog->setContent(content);
        QPointer<DesktopModalRoute> guarded(route);
        // Shared by the confirm button and the input's submitted signal, so both obey the same
        // rule. The route is guarded because it may be gone by then; target is part of the
        // dialog's content, and the connection ends with the dialog.
        const auto confirm = [guarded, target] {
            const std::optional<Decimal> value = DesktopInventoryStockActions::parseTarget(target->text());
            // An invalid text is refused silently: the dialog stays as it is.
            if (value && guarded) {
                guarded->closeWith(*value);
            }
        };
        dialog->setOnConfirm(confirm);
        QObject::connect(target, &DesktopTextInput::submitted, dialog, confirm);
        dialog->setOnCancel([guarded] {
            if (guarded) {
                guarded->close();
            }
        });
        return dialog;
    };
    // An empty result means the dialog was closed without a target, which the caller must tell
    // apart from a target of zero.
    auto shown = showDesktopModalDialog<Decimal>(context, build);
    co_return co_await shown;
}

QCoro::Task<bool> showDesktopInventoryClearDialog(QWidget *context, DesktopInventorySummary row)
{
    const auto build = [row](DesktopModalRoute *route) -> QWidget * {
        auto *dialog =
            new DesktopModalDialog(QStringLiteral("清零库存"), DesktopModalPresentation::Confirmation);
        dialog->setObjectName(QStringLiteral("inventory-clear-dialog"));
        dialog->setMessage(DesktopInventoryStockActions::clearQuestion(row));
        dialog->setConfirmLabel(QStringLiteral("确认清零"));
        dialog->setTone(DesktopModalActionTone::Danger);
        dialog->setDialogWidth(480);
        dialog->answerRouteWithBool(route);
        return dialog;
    };
    auto shown = showDesktopModalDialog<bool>(context, build);
    const std::optional<bool> answer = co_await shown;
    // Dismissal leaves the answer empty, and that must count as no, so that clearing needs an
    // explicit yes.
    co_return answer.value_or(false);
}
