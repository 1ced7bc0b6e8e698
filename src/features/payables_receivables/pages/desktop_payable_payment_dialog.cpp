/*
 * Shows the payment dialog for ticked payables: a priced preview with an amount field for each
 * item, then a confirm step, then the submission. The view asks the controller for the preview
 * once the event loop runs; the controller's change signal leads to sync, which builds the rows
 * and refreshes what is shown. Edits and step changes lead to sync as well. DesktopPaymentSteps
 * gets the view's state through callbacks, where total decides whether confirm and export are open
 * and amounts supplies the typed texts. The controller belongs to the caller, so the callbacks
 * check that it still exists.
 */
#include "features/payables_receivables/pages/desktop_payable_payment_dialog.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/finance_actions/pages/desktop_payment_steps.h"
#include "features/payables_receivables/desktop_payable_payment.h"
#include "features/payables_receivables/desktop_payable_selection.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/layout/desktop_tag.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "kit/table/desktop_editable_table.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

const QString paymentStem = QStringLiteral("payable-payment");

QLabel *paymentLabel(const QString &name, int size = 13, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    // Payee names, bank names and error texts come from data, and plain text shows any markup in
    // them literally.
    label->setTextFormat(Qt::PlainText);
    label->setFont(DesktopThemeFonts::font(size, weight));
    return label;
}

QLabel *paymentCell(const QString &text)
{
    QLabel *label = paymentLabel(QString());
    label->setText(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

QWidget *payableTypeTag(const QString &code)
{
    const QString label = desktopPayableTypeLabel(code);
    // A dash stands for no label, so it is shown as plain text, without a coloured tag.
    if (label == QLatin1String("-")) {
        return paymentCell(label);
    }
    // Spaces around the code are ignored for the tone; a labelled code other than project or admin
    // gets Info.
    const DesktopTagTone tone = code.trimmed() == QLatin1String("project") ? DesktopTagTone::Warning
                                : code.trimmed() == QLatin1String("admin") ? DesktopTagTone::Primary
                                                                           : DesktopTagTone::Info;
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DesktopTag::web(label, tone, true), 0, Qt::AlignCenter);
    return holder;
}

// One payable's amount: the input and, under it, why a typed amount cannot be paid.
struct AmountCell
{
    // Not owned here: the input and the refusal label are children of cell through its layout, and
    // cell goes into the table row.
    QWidget *cell = nullptr;
    DesktopTextInput *input = nullptr;
    QLabel *refusal = nullptr;
};

// The dialog's state beside its widgets; deleted with the dialog.
class PayablePaymentView final : public QObject
{
public:
    // The order of construction matters: the steps need m_body, the export bar comes from the
    // steps, and sync uses both the steps and the note, so the first sync comes after all of them
    // exist.
    PayablePaymentView(DesktopPayablePaymentController *controller, QList<DesktopProjectPayableRow> rows,
                       DesktopModalRoute *route, DesktopSaveLocationChooser chooser)
        : m_controller(controller)
        , m_rows(std::move(rows))
    {
        m_body = new QWidget;
        m_body->setObjectName(paymentStem + QStringLiteral("-body"));
        auto *layout = new QVBoxLayout(m_body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        m_progress = new QProgressBar;
        m_progress->setObjectName(paymentStem + QStringLiteral("-progress"));
        // Equal bounds of zero make Qt show a busy bar, as there is no progress figure to display.
        m_progress->setRange(0, 0);
        m_progress->setTextVisible(false);
        m_progress->setFixedHeight(3);
        layout->addWidget(m_progress);
        m_error = paymentLabel(paymentStem + QStringLiteral("-error"));
        m_error->setWordWrap(true);
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::error.name()));
        layout->addWidget(m_error);
        m_retry = new DesktopButton(QStringLiteral("重试预览"), DesktopButton::Variant::Text);
        m_retry->setObjectName(paymentStem + QStringLiteral("-retry"));
        layout->addWidget(m_retry, 0, Qt::AlignLeft);
        m_heading = paymentLabel(paymentStem + QStringLiteral("-heading"), 14, QFont::DemiBold);
        layout->addWidget(m_heading);
        m_table = new DesktopEditableTable;
        m_table->setObjectName(paymentStem + QStringLiteral("-table"));
        // Each row in ensureRows lists its nine cells in this order; adding or moving a column
        // needs the same change there.
        m_table->setColumns({{QStringLiteral("收款人"), 140},
                             {QStringLiteral("挂账类型"), 120},
                             {QStringLiteral("银行账号"), 180},
                             {QStringLiteral("开户行"), 160},
                             {QStringLiteral("项目名称"), 200},
                             {QStringLiteral("挂账金额"), 120},
                             {QStringLiteral("已付金额"), 120},
                             {QStringLiteral("未付金额"), 120},
                             {QStringLiteral("付款金额"), 160}});
        m_table->setShrinkFloor(0.8);
        layout->addWidget(m_table);
        m_total = paymentLabel(paymentStem + QStringLiteral("-total"), 14, QFont::DemiBold);
        m_total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        layout->addWidget(m_total);

        DesktopPaymentStepsSpec spec;
        spec.name = paymentStem;
        spec.width = 1100;
        spec.editTitle = QStringLiteral("发起付款");
        spec.confirmTitle = QStringLiteral("确认挂账付款");
        spec.editConfirm = QStringLiteral("核对付款");
        spec.confirmConfirm = QStringLiteral("确认发起付款");
        spec.exportLabel = QStringLiteral("导出付款预览");
        spec.exportName = QStringLiteral("挂账付款预览");
        spec.chooser = std::move(chooser);
        // The callbacks below hold guarded pointers because the steps keep them and may call them
        // after the view or the controller has gone.
        QPointer<PayablePaymentView> self(this);
        QPointer<DesktopPayablePaymentController> owner(controller);
        spec.submitting = [owner] { return owner && owner->isSubmitting(); };
        spec.controllerExporting = [owner] { return owner && owner->isExporting(); };
        // What counts is whether total has a value, not how large it is; one refused amount is
        // enough to close the confirm button.
        spec.confirmEnabled = [self, owner] { return self && owner && !owner->isLoading() && self->total(); };
        spec.exportEnabled = [self, owner] {
            return self && owner && !owner->isLoading() && !owner->isSubmitting() && self->total();
        };
        spec.mayPay = [owner] { return owner && owner->mayPay(); };
        spec.writer = owner.data();
        spec.submit = [self, owner]() -> QCoro::Task<bool> {
            if (!self || !owner) {
                // A task must be handed back even with nobody to ask. The small coroutine captures
                // nothing, so it does not depend on the lambda object that made it.
                return []() -> QCoro::Task<bool> { co_return false; }();
            }
            return owner->submit(self->amounts());
        };
        spec.exportBytes = [self, owner]() -> QCoro::Task<std::optional<QByteArray>> {
            if (!self || !owner) {
                return []() -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }();
            }
            return owner->exportPreview(self->amounts());
        };
        spec.exportedFigures = [self] {
            QString figures;
            if (self) {
                const DesktopPayablePaymentController::Amounts typed = self->amounts();
                // A hash has no order; the same amounts give the same text.
                QStringList keys = typed.keys();
                keys.sort();
                for (const QString &key : std::as_const(keys)) {
                    // Amounts 3.00 for key A and 5.00 for key B give the lines A=3.00 and B=5.00,
                    // whichever was typed first.
                    figures += key + QLatin1Char('=') + typed.value(key) + QLatin1Char('\n');
                }
            }
            return figures;
        };
        spec.changed = [self] {
            if (self) {
                self->sync();
            }
        };
        // The steps take the body before it is full: the export bar they make goes into its layout
        // next, followed by the note.
        m_steps = new DesktopPaymentSteps(std::move(spec), m_body, route);
        // The view has no other owner; as a child of the steps it is deleted with them.
        setParent(m_steps);
        layout->addWidget(m_steps->exportBar());
        m_note = paymentLabel(paymentStem + QStringLiteral("-confirm-note"));
        m_note->setText(QStringLiteral("请核对收款方及金额，确认后发起付款申请。"));
        layout->addWidget(m_note);
        layout->addStretch(1);

        // The kit's button runs its action and is disabled without one: a click signal alone never came.
        m_retry->setOnPressed([self] {
            if (self && self->m_controller) {
                self->m_controller->preview(self->m_rows);
            }
        });
        if (controller) {
            connect(controller, &ChangeNotifier::changed, this, &PayablePaymentView::sync);
        }
        sync();
        // Waits for the event loop, so the builder has returned the frame before the preview
        // begins. With this as context, the call is dropped if the view is deleted first.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_controller) {
                self->m_controller->preview(self->m_rows);
            }
        });
    }

    DesktopFormFrame *frame() const { return m_steps->frame(); }

    // The typed amounts by source key.
    DesktopPayablePaymentController::Amounts amounts() const
    {
        DesktopPayablePaymentController::Amounts typed;
        for (auto it = m_amounts.cbegin(); it != m_amounts.cend(); ++it) {
            typed.insert(it.key(), it->input->text());
        }
        return typed;
    }

    // The sum of the typed cents; none while the preview is empty or any amount is refused.
    std::optional<qint64> total() const
    {
        if (!m_controller) {
            return std::nullopt;
        }
        const QList<DesktopPayablePaymentItem> items = m_controller->items();
        if (items.isEmpty()) {
            return std::nullopt;
        }
        qint64 sum = 0;
        for (const DesktopPayablePaymentItem &item : items) {
            const auto found = m_amounts.constFind(item.sourceKey);
            if (found == m_amounts.cend() ||
                DesktopPayablePaymentController::amountRefusal(item, found->input->text())) {
                return std::nullopt;
            }
            // Whole cents keep the sum exact: 120.00 and 30.50 add 12000 and 3050 and give 15050.
            sum += typedPaymentCents(found->input->text());
        }
        return sum;
    }

    // Brings the widgets in line with the controller and the typed texts. It runs after controller
    // changes, edits and step changes, so it must stay cheap to repeat and must not discard typed
    // text.
    void sync()
    {
        if (!m_controller) {
            return;
        }
        const QList<DesktopPayablePaymentItem> items = m_controller->items();
        // Must come before the loop below: looking up an unknown key in m_amounts there would add
        // an empty cell, and its null input would be used at once.
        ensureRows(items);
        const bool loading = m_controller->isLoading();
        m_progress->setVisible(loading);
        const std::optional<QString> error = m_controller->error();
        m_error->setVisible(error.has_value());
        m_error->setText(error.value_or(QString()));
        m_retry->setVisible(!loading && items.isEmpty());
        m_heading->setVisible(!items.isEmpty());
        m_table->setVisible(!items.isEmpty());
        m_heading->setText(QStringLiteral("挂账付款申请：共 %1 条").arg(items.size()));
        // Each row counts 65 on top of a fixed 44: one item gives 109, four give 304, and five
        // would give 369 but are held at 340.
        const int height = std::clamp(int(items.size()) * 65 + 44, 109, 340);
        m_table->setMinimumHeight(items.isEmpty() ? 0 : height);
        // Amounts are locked while confirming, submitting or exporting, so the figures on screen
        // stay the ones being checked or sent.
        const bool editable =
            !m_steps->isConfirming() && !m_controller->isSubmitting() && !m_steps->isExporting();
        for (const DesktopPayablePaymentItem &item : items) {
            AmountCell &cell = m_amounts[item.sourceKey];
            cell.input->setEnabled(editable);
            const std::optional<QString> refusal =
                DesktopPayablePaymentController::amountRefusal(item, cell.input->text());
            DesktopFieldFeedback::setInvalid(cell.input, refusal.has_value());
            cell.refusal->setText(refusal.value_or(QString()));
            cell.refusal->setVisible(refusal.has_value());
        }
        const std::optional<qint64> sum = total();
        m_total->setText(sum ? QStringLiteral("本次付款合计：%1 元").arg(payableCentsText(*sum))
                             : QStringLiteral("请输入大于零、不超过未付金额且最多两位小数的金额"));
        m_total->setStyleSheet(QStringLiteral("color: %1;")
                                   .arg((sum ? DesktopPalette::primaryText : DesktopPalette::error).name()));
        // The amount rule speaks of fields only a preview brings: without one the failure is told alone.
        m_total->setVisible(!items.isEmpty());
        m_note->setVisible(m_steps->isConfirming());
        m_steps->sync();
    }

private:
    // A field per preview item, pre-filled with its proposed amount once; what was typed stays.
    void ensureRows(const QList<DesktopPayablePaymentItem> &items)
    {
        QStringList keys;
        for (const DesktopPayablePaymentItem &item : items) {
            keys.append(item.sourceKey);
        }
        // sync comes here after each edit. With the same keys in the same order the fields are
        // kept, and with them the cursor and the typed text.
        if (keys == m_rowKeys) {
            return;
        }
        m_rowKeys = keys;
        QList<DesktopEditableRow> rows;
        QPointer<PayablePaymentView> self(this);
        for (const DesktopPayablePaymentItem &item : items) {
            // A copy of the old cell; its input is read for the typed text before setRows puts in
            // the new rows. When keys A and B become B and C, B keeps its text, C starts from its
            // proposed amount and A is erased below.
            AmountCell cell = m_amounts.value(item.sourceKey);
            QString typed = payableCentsText(item.proposedCents);
            if (cell.input) {
                typed = cell.input->text();
            }
            cell.cell = new QWidget;
            auto *column = new QVBoxLayout(cell.cell);
            column->setContentsMargins(4, 6, 4, 6);
            column->setSpacing(2);
            cell.input = new DesktopTextInput;
            cell.input->setObjectName(paymentStem + QStringLiteral("-amount-") + item.sourceKey);
            cell.input->setAccessibleName(QStringLiteral("本次付款金额"));
            cell.input->setTextAlignment(Qt::AlignCenter);
            cell.input->setHint(QStringLiteral("0.00"));
            cell.input->setText(typed);
            // Connected after setText, so the pre-fill cannot start sync while the rows are still
            // being built.
            QObject::connect(cell.input, &DesktopTextInput::textEdited, this, [self] {
                if (self) {
                    self->sync();
                }
            });
            column->addWidget(cell.input);
            cell.refusal = paymentLabel(paymentStem + QStringLiteral("-refusal-") + item.sourceKey, 12);
            cell.refusal->setWordWrap(true);
            cell.refusal->setAlignment(Qt::AlignCenter);
            cell.refusal->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::error.name()));
            cell.refusal->hide();
            column->addWidget(cell.refusal);
            m_amounts.insert(item.sourceKey, cell);
            // The type and the payable and paid amounts come from the row the user ticked; the
            // item supplies the rest.
            const DesktopProjectPayableRow ticked = tickedRow(item.sourceKey);
            rows.append(
                {item.sourceKey,
                 {paymentCell(item.payeeName), payableTypeTag(ticked.payableType),
                  paymentCell(item.bankAccount), paymentCell(item.bankName), paymentCell(item.projectName),
                  paymentCell(ticked.paymentAmount), paymentCell(ticked.paidAmount),
                  paymentCell(payableCentsText(item.unpaidCents)), cell.cell}});
        }
        // Fields of keys no longer in the preview go with their rows.
        for (auto it = m_amounts.begin(); it != m_amounts.end();) {
            // erase returns the next entry, so the loop must not step again after a removal.
            it = keys.contains(it.key()) ? std::next(it) : m_amounts.erase(it);
        }
        m_table->setRows(rows);
    }

    DesktopProjectPayableRow tickedRow(const QString &key) const
    {
        for (const DesktopProjectPayableRow &row : m_rows) {
            if (row.recordKey == key) {
                return row;
            }
        }
        // Without a match a default-made row is used, so the item still gets its line in the
        // table.
        return {};
    }

    // The caller owns the controller and may delete it first, which turns this pointer null.
    QPointer<DesktopPayablePaymentController> m_controller;
    QList<DesktopProjectPayableRow> m_rows;
    QWidget *m_body = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_error = nullptr;
    DesktopButton *m_retry = nullptr;
    QLabel *m_heading = nullptr;
    DesktopEditableTable *m_table = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_note = nullptr;
    DesktopPaymentSteps *m_steps = nullptr;
    QStringList m_rowKeys;
    // Keyed by sourceKey. An entry must leave with its table row, since its pointers refer to
    // widgets in that row.
    QHash<QString, AmountCell> m_amounts;
};

} // namespace

QCoro::Task<bool> showDesktopPayablePaymentDialog(QWidget *context,
                                                  DesktopPayablePaymentController *controller,
                                                  QList<DesktopProjectPayableRow> rows,
                                                  std::function<void(DesktopModalRoute *route)> opened,
                                                  DesktopSaveLocationChooser chooser)
{
    // A null or deleted controller still gives a dialog, but one with confirm, export and submit
    // closed.
    QPointer<DesktopPayablePaymentController> owner(controller);
    const DesktopModalStack::Builder builder = [owner, rows, opened, chooser](DesktopModalRoute *route) {
        auto *view = new PayablePaymentView(owner, rows, route, chooser);
        // opened is optional and runs once the view is built, before the frame is handed to the
        // dialog.
        if (opened) {
            opened(route);
        }
        return static_cast<QWidget *>(view->frame());
    };
    const std::optional<bool> paid = co_await showDesktopModalDialog<bool>(context, builder);
    // A dialog closed without a result counts as not paid.
    co_return paid.value_or(false);
}
