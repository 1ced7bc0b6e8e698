/*
 * Builds the receipt dialog and carries one receipt through it. The show function opens a modal
 * route whose builder makes a ReceiptView, and the value the route closes with becomes the task's
 * result. The view holds the chosen mode, a busy flag and a permission text, while what is
 * pending, taken or refused is read from the controller. Mode changes and the controller's changed
 * signal lead to sync(), which redraws from both. confirm() guards and starts submit(), which
 * picks the controller call and closes the route once the receipt is taken and the data refreshed.
 */
#include "features/payables_receivables/pages/desktop_receivable_receipt_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "features/payables_receivables/desktop_receivable_receipt_controller.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/feedback/desktop_error_notice.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_option_radios.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString receiptStem = QStringLiteral("receivable-receipt");
const QString partialMode = QStringLiteral("partial");
const QString fullMode = QStringLiteral("full");

// Shows an amount with two decimals, so " 12.5 " becomes "12.50"; text that does not parse as a
// decimal is returned unchanged.
QString receiptAmountText(const QString &amount)
{
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value ? value->round(2).toFixed(2) : amount;
}

QLabel *receiptLabel(const QString &text, const QString &name = {}, int size = 13)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    // Amounts that did not parse reach this label as raw text, so plain format keeps them from
    // being rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(size));
    return label;
}

// The dialog's state beside its widgets; deleted with the dialog.
class ReceiptView final : public QObject
{
public:
    ReceiptView(DesktopReceivableReceiptController *controller, std::function<bool()> mayMark,
                DesktopModalRoute *route)
        : m_controller(controller)
        , m_mayMark(std::move(mayMark))
        , m_route(route)
    {
        const DesktopReceivableDetail &detail = controller->detail();
        const std::optional<Decimal> unreceived = Decimal::parse(detail.unreceivedAmount.trimmed());
        // Worked from the amount at opening: "120.50" offers the partial receipt and presets no
        // mode, "0.00" withholds it and presets the full one, and "-5" or unreadable text
        // withholds it and leaves the mode for the user to choose.
        m_partialOffered = unreceived && !unreceived->isZero() && !unreceived->isNegative();
        if (unreceived && unreceived->isZero()) {
            m_mode = fullMode;
        }
        auto *body = new QWidget;
        body->setObjectName(receiptStem + QStringLiteral("-body"));
        auto *layout = new QVBoxLayout(body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto *amounts = new DesktopEditableTable;
        amounts->setObjectName(receiptStem + QStringLiteral("-amounts"));
        amounts->setColumns({{QString(), 120}, {QString(), 300}});
        const QList<std::pair<QString, QString>> lines{
            {QStringLiteral("开票金额"), detail.invoiceAmount},
            {QStringLiteral("已回款金额"), detail.receivedAmount},
            {QStringLiteral("未回款金额"), detail.unreceivedAmount}};
        QList<DesktopEditableRow> rows;
        for (const auto &[label, amount] : lines) {
            rows.append({label, {receiptLabel(label), receiptLabel(receiptAmountText(amount))}});
        }
        amounts->setRows(rows);
        layout->addWidget(amounts);
        layout->addWidget(receiptLabel(QStringLiteral("回款方式")));
        m_modes = new DesktopOptionRadios(
            {{partialMode, QStringLiteral("部分回款")}, {fullMode, QStringLiteral("全部回款")}}, m_mode);
        m_modes->setObjectName(receiptStem + QStringLiteral("-mode"));
        m_modes->setEmptyChoosesNone(true);
        // The plain callbacks below have no Qt context object that would disconnect them, so they
        // hold a guarded pointer and do nothing once the view is deleted.
        QPointer<ReceiptView> self(this);
        m_modes->setOnChanged([self](const QString &value) {
            // A choice made while locked, or a partial one that is not offered, leaves m_mode
            // alone; the sync() that follows either way puts the radios back to it. An accepted
            // choice also drops the controller's last refusal.
            if (self && !self->locked() && (value != partialMode || self->m_partialOffered)) {
                self->m_mode = value;
                if (self->m_controller) {
                    self->m_controller->forgetRefusal();
                }
            }
            if (self) {
                self->sync();
            }
        });
        layout->addWidget(m_modes);
        m_amountField = new QWidget;
        auto *field = new QVBoxLayout(m_amountField);
        field->setContentsMargins(0, 0, 0, 0);
        field->addWidget(receiptLabel(QStringLiteral("回款金额")));
        m_amount = new DesktopTextInput;
        m_amount->setObjectName(QStringLiteral("receipt-amount"));
        m_amount->setHint(QStringLiteral("请输入回款金额"));
        // A refused amount's reason goes once the amount is edited.
        QObject::connect(m_amount, &DesktopTextInput::textEdited, this, [self] {
            if (self && self->m_controller) {
                self->m_controller->forgetRefusal();
            }
        });
        QObject::connect(m_amount, &DesktopTextInput::submitted, this, [self] {
            if (self) {
                self->confirm();
            }
        });
        field->addWidget(m_amount);
        layout->addWidget(m_amountField);
        m_note = receiptLabel(QStringLiteral("全部回款将提交审批，最终状态以审批结果为准。"),
                              receiptStem + QStringLiteral("-note"));
        layout->addWidget(m_note);
        for (DesktopErrorNotice **notice : {&m_permission, &m_error, &m_refreshError}) {
            *notice = new DesktopErrorNotice;
            layout->addWidget(*notice);
        }
        m_permission->setObjectName(receiptStem + QStringLiteral("-permission"));
        m_error->setObjectName(receiptStem + QStringLiteral("-error"));
        m_refreshError->setObjectName(receiptStem + QStringLiteral("-refresh-error"));

        DesktopFormFrameSpec spec;
        spec.asDialog = true;
        spec.names = DesktopFormFrameNames::of(receiptStem);
        spec.dialogTitle = QStringLiteral("选择回款方式");
        spec.dialogWidth = 520;
        spec.form = body;
        spec.onSubmit = [self] {
            if (self) {
                self->confirm();
            }
        };
        spec.onCancel = [self] {
            if (self && self->m_route) {
                // Cancelling after the receipt was taken, for example when only the refresh
                // failed, still closes with true, so the caller learns of it.
                self->m_route->closeWith(self->m_controller && self->m_controller->isSubmitted());
            }
        };
        m_frame = makeDesktopFormDialogFrame(this, std::move(spec));
        QObject::connect(controller, &ChangeNotifier::changed, this, &ReceiptView::sync);
        // Must come after the frame is made, since sync() writes to m_frame as well as to the
        // widgets above.
        sync();
    }

    DesktopFormFrame *frame() const { return m_frame; }

    // Busy, or a request is pending (also once taken): the mode and the amount
    // stay as they are.
    bool locked() const { return m_busy || (m_controller && m_controller->pending()); }

    // Redraws everything from m_mode, m_busy, m_permissionText and the controller. It changes none
    // of them, so it may run at any time once the constructor has made the frame.
    void sync()
    {
        if (!m_controller) {
            return;
        }
        m_modes->setValue(m_mode);
        const bool locked = this->locked();
        for (DesktopOptionRadio *radio : m_modes->radios()) {
            // A radio is told apart by the end of its object name, so the partial one must keep a
            // name ending in "partial".
            const bool partial = radio->objectName().endsWith(partialMode);
            radio->setEnabled(!locked && (!partial || m_partialOffered));
        }
        m_amountField->setVisible(m_mode == partialMode);
        m_amount->setEnabled(!locked);
        m_note->setVisible(m_mode == fullMode);
        m_permission->setMessage(m_permissionText.value_or(QString()));
        m_permission->setVisible(m_permissionText.has_value());
        m_error->setMessage(m_controller->error().value_or(QString()));
        m_error->setVisible(m_controller->error().has_value());
        const std::optional<QString> &refresh = m_controller->refreshError();
        m_refreshError->setMessage(QStringLiteral("回款操作已提交，刷新失败：") +
                                   refresh.value_or(QString()));
        m_refreshError->setVisible(refresh.has_value());
        QString label;
        // Taken is tested before pending because a taken request still counts as pending; the
        // other order would offer to resend it instead of refreshing. submit() branches in the
        // same order, so the label matches what the button does.
        if (m_controller->isSubmitted()) {
            label = QStringLiteral("重试刷新");
        } else if (!m_controller->pending()) {
            label = m_mode == fullMode ? QStringLiteral("提交审批") : QStringLiteral("确认回款");
        } else {
            label = QStringLiteral("重试原请求");
        }
        m_frame->dialog()->setConfirmLabel(label);
        const bool busy = m_busy || m_controller->isSubmitting();
        // The second argument is false while no mode is chosen, the state in which submit() would
        // have nothing to send.
        m_frame->setBusy(busy, !m_mode.isEmpty(), false);
    }

    // Reached from both the primary button and the amount input's submitted signal, so a second
    // trigger during a run is dropped here. The controller check also covers submit(), which uses
    // the controller without testing it before its first wait.
    void confirm()
    {
        if (m_busy || !m_controller || m_controller->isSubmitting()) {
            return;
        }
        ignoringFailure(submit(this));
    }

private:
    // Static with a guarded pointer, because the dialog can be deleted while a controller call is
    // awaited and a plain this would then dangle.
    static QCoro::Task<void> submit(QPointer<ReceiptView> self)
    {
        // The right is asked for again on every confirm, retries and refreshes included, since it
        // may be lost while the dialog is open. An empty callback counts as no right.
        if (!self->m_mayMark || !self->m_mayMark()) {
            self->m_permissionText = QStringLiteral("当前账号已无回款操作访问权限");
            self->sync();
            co_return;
        }
        self->m_busy = true;
        self->sync();
        QPointer<DesktopReceivableReceiptController> controller = self->m_controller;
        // A taken receipt is only refreshed, never sent again; a pending request is retried as it
        // was, whatever the widgets show; otherwise the chosen mode decides. The partial amount
        // goes to the controller as typed, and a refusal comes back through its error().
        if (controller->isSubmitted()) {
            co_await controller->refreshSavedData();
        } else if (!controller->pending()) {
            if (self->m_mode == partialMode) {
                co_await controller->submitPartial(self->m_amount->text());
            } else if (self->m_mode == fullMode) {
                co_await controller->submitFull();
            }
        } else {
            co_await controller->retry();
        }
        // Nothing of the view may be touched after the wait before this check.
        if (!self) {
            co_return;
        }
        // With a refresh error the dialog stays open, and the next confirm repeats just the
        // refresh.
        if (controller && controller->isSubmitted() && !controller->refreshError() && self->m_route) {
            self->m_route->closeWith(true);
            co_return;
        }
        // Changes signalled during the wait were drawn with m_busy still set, so the view is
        // synced again after clearing it.
        self->m_busy = false;
        self->sync();
    }

    QPointer<DesktopReceivableReceiptController> m_controller;
    std::function<bool()> m_mayMark;
    QPointer<DesktopModalRoute> m_route;
    DesktopFormFrame *m_frame = nullptr;
    DesktopOptionRadios *m_modes = nullptr;
    QWidget *m_amountField = nullptr;
    DesktopTextInput *m_amount = nullptr;
    QLabel *m_note = nullptr;
    DesktopErrorNotice *m_permission = nullptr;
    DesktopErrorNotice *m_error = nullptr;
    DesktopErrorNotice *m_refreshError = nullptr;
    // Empty until a mode is chosen, then partialMode or fullMode.
    QString m_mode;
    // Fixed at construction; later changes to the controller's detail do not alter it.
    bool m_partialOffered = false;
    // Set from the permission check until the awaited controller call has returned.
    bool m_busy = false;
    std::optional<QString> m_permissionText;
};

} // namespace

// Completes when the dialog closes; a null controller gives false without opening one.
QCoro::Task<bool> showDesktopReceivableReceiptDialog(QWidget *context,
                                                     DesktopReceivableReceiptController *controller,
                                                     std::function<bool()> mayMark,
                                                     std::function<void(DesktopModalRoute *route)> opened)
{
    QPointer<DesktopReceivableReceiptController> owner(controller);
    if (!owner) {
        co_return false;
    }
    const DesktopModalStack::Builder builder = [owner, mayMark, opened](DesktopModalRoute *route) {
        auto *view = new ReceiptView(owner, mayMark, route);
        if (opened) {
            // Runs once the view is built but before the builder hands its frame to the modal
            // stack.
            opened(route);
        }
        return static_cast<QWidget *>(view->frame());
    };
    const std::optional<bool> taken = co_await showDesktopModalDialog<bool>(context, builder);
    // A dialog that closes without a value counts as no receipt taken.
    co_return taken.value_or(false);
}
