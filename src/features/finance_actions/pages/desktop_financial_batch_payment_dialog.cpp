/*
 * Shows a batch payment's preview in a modal dialog, leads through a confirmation step and reports
 * whether it was paid. The view builds the body widgets and hands the payment steps a set of
 * callbacks onto the controller; the steps drive loading, export and submission through them.
 * Controller changes flow back through one sync that refreshes labels, table and steps. The
 * controller is not owned by the view, so view and callbacks hold it weakly and test it before
 * use. The paying entry point creates the controller, waits for the dialog and disposes of it
 * afterwards, also on failure.
 */
#include "features/finance_actions/pages/desktop_financial_batch_payment_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/decimal.h"
#include "core/state/write_outcome.h"
#include "features/finance_actions/desktop_financial_batch_payment.h"
#include "features/finance_actions/pages/desktop_payment_steps.h"
#include "kit/detail/desktop_detail_items_table.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

using BatchType = DesktopFinancialBatchPaymentType;
namespace Types = DesktopFinancialBatchPaymentTypes;

// Common prefix of the object names below, such as "batch-payment-total", and also the name given
// to the payment steps.
const QString batchStem = QStringLiteral("batch-payment");

// Rounds for display only: "12.5" becomes "12.50". Text that does not parse as a decimal is shown
// as it came rather than hidden.
QString batchMoney(const QString &amount)
{
    const std::optional<Decimal> value = Decimal::parse(amount.trimmed());
    return value ? value->round(2).toFixed(2) : amount;
}

QString textOrDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("-") : text;
}

// Plain text is forced because QLabel otherwise detects markup, and names or errors containing
// tags would be rendered instead of shown. The label has no parent until a layout takes it.
QLabel *batchLabel(const QString &name, int size, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(DesktopThemeFonts::font(size, weight));
    return label;
}

// Reimbursement and performance have fixed headings; wage leaves the switch and uses the name the
// service sent.
QString batchHeading(BatchType type, const DesktopFinancialBatchPaymentPreview &preview)
{
    switch (type) {
    case BatchType::reimbursement:
        return QStringLiteral("报销付款申请");
    case BatchType::performance:
        return QStringLiteral("绩效发放申请");
    case BatchType::wage:
        break;
    }
    return preview.businessName;
}

// The dialog's state beside its widgets; deleted with the dialog.
class BatchPaymentView final : public QObject
{
public:
    // The order matters: the body must exist before the steps wrap it, and the steps must exist
    // before the export bar is placed and sync runs. The controller is read at once, so it must
    // not be null here.
    BatchPaymentView(DesktopFinancialBatchPaymentController *controller, DesktopModalRoute *route,
                     DesktopSaveLocationChooser chooser)
        : m_controller(controller)
    {
        const BatchType type = controller->type();
        m_body = new QWidget;
        m_body->setObjectName(batchStem + QStringLiteral("-body"));
        auto *layout = new QVBoxLayout(m_body);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        m_summary = batchLabel(batchStem + QStringLiteral("-summary"), 14, QFont::DemiBold);
        layout->addWidget(m_summary);
        // An empty holder that keeps the table's place between summary and total, since the rows
        // are only known once the preview has loaded.
        m_tableSlot = new QWidget;
        auto *slot = new QVBoxLayout(m_tableSlot);
        slot->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_tableSlot);
        auto *totalRow = new QHBoxLayout;
        totalRow->addStretch(1);
        QLabel *caption = batchLabel(QString(), 13);
        caption->setText(QStringLiteral("合计金额"));
        caption->setWordWrap(false);
        totalRow->addWidget(caption);
        m_total = batchLabel(batchStem + QStringLiteral("-total"), 22, QFont::Bold);
        m_total->setWordWrap(false);
        totalRow->addWidget(m_total);
        layout->addLayout(totalRow);
        m_error = batchLabel(batchStem + QStringLiteral("-error"), 13);
        m_error->setStyleSheet(QStringLiteral("color: %1;").arg(DesktopPalette::error.name()));
        layout->addWidget(m_error);
        m_question = batchLabel(batchStem + QStringLiteral("-question"), 14);
        layout->addWidget(m_question);

        DesktopPaymentStepsSpec spec;
        spec.name = batchStem;
        spec.width = 1100;
        spec.editTitle = QStringLiteral("发起付款");
        spec.confirmTitle = QStringLiteral("确认%1付款").arg(Types::label(type));
        spec.editConfirm = QStringLiteral("发起付款");
        spec.confirmConfirm = QStringLiteral("确认发起付款");
        spec.submittingConfirm = QStringLiteral("正在提交");
        spec.confirmCancel = QStringLiteral("返回预览");
        spec.exportLabel = QStringLiteral("导出 Excel");
        spec.exportName = Types::label(type) + QStringLiteral("明细付款导出");
        spec.loadingText = QStringLiteral("正在加载%1付款预览").arg(Types::label(type));
        spec.chooser = std::move(chooser);
        // The callbacks below may run after the controller is gone; they then answer false or
        // nothing instead of touching it.
        QPointer<DesktopFinancialBatchPaymentController> owner(controller);
        spec.submitting = [owner] { return owner && owner->isSubmitting(); };
        spec.controllerExporting = [owner] { return owner && owner->isExporting(); };
        spec.confirmEnabled = [owner] { return owner && owner->canSubmit(); };
        // Export follows the same condition as paying: idle, not yet submitted, a preview loaded
        // and the pay check holding.
        spec.exportEnabled = spec.confirmEnabled;
        spec.mayPay = [owner] { return owner && owner->mayPay(); };
        // No state means the body itself is shown. Loading is tested before the preview, so a
        // running load takes precedence over a preview already held. Without a preview the state
        // carries the error, or a prompt, together with an action that loads again.
        spec.bodyState = [owner]() -> std::optional<DesktopPaymentStepsSpec::BodyState> {
            if (!owner) {
                return std::nullopt;
            }
            if (owner->isLoading()) {
                return DesktopPaymentStepsSpec::BodyState{true, {}, {}};
            }
            if (owner->preview()) {
                return std::nullopt;
            }
            return DesktopPaymentStepsSpec::BodyState{
                false, owner->error().value_or(QStringLiteral("请加载付款预览")), [owner] {
                    if (owner) {
                        ignoringFailure(owner->loadPreview());
                    }
                }};
        };
        spec.writer = owner.data();
        spec.submit = [owner]() -> QCoro::Task<bool> {
            if (!owner) {
                // A lambda without captures, called at once: its coroutine has nothing to lose
                // when the temporary lambda is destroyed, which a capturing one would.
                return []() -> QCoro::Task<bool> { co_return false; }();
            }
            return owner->submit();
        };
        spec.exportBytes = [owner]() -> QCoro::Task<std::optional<QByteArray>> {
            if (!owner) {
                return []() -> QCoro::Task<std::optional<QByteArray>> { co_return std::nullopt; }();
            }
            return owner->exportPreview();
        };
        QPointer<BatchPaymentView> self(this);
        spec.changed = [self] {
            if (self) {
                self->sync();
            }
        };
        m_steps = new DesktopPaymentSteps(std::move(spec), m_body, route);
        // Ties the view's lifetime to the steps; the view is created without a parent, so nothing
        // else here would delete it.
        setParent(m_steps);
        // The bar exists only once the steps do, so it is inserted afterwards. The layout holds
        // summary 0, table slot 1, total row 2 and error 3; the bar takes index 3 and the error
        // moves to 4.
        layout->insertWidget(layout->indexOf(m_error), m_steps->exportBar());
        connect(controller, &ChangeNotifier::changed, this, &BatchPaymentView::sync);
        sync();
        // Waits for the event loop, so the dialog is built and the opened callback has run before
        // loading starts. With this as context the timer does not fire on a deleted view. A failed
        // load is ignored here because its text is read from the controller.
        QTimer::singleShot(0, this, [self] {
            if (self && self->m_controller) {
                ignoringFailure(self->m_controller->loadPreview());
            }
        });
    }

    DesktopFormFrame *frame() const { return m_steps->frame(); }

    // Runs on construction, on controller changes and on calls from the steps, so it must stay
    // repeatable. Without a preview the summary, total and question keep their previous text.
    void sync()
    {
        if (!m_controller) {
            return;
        }
        const BatchType type = m_controller->type();
        const std::optional<DesktopFinancialBatchPaymentPreview> &preview = m_controller->preview();
        // The flag stops later syncs from adding a second table. The rows are therefore those of
        // the first preview, while the labels are set anew each time.
        if (preview && !m_shownTable) {
            m_shownTable = true;
            buildTable(*preview);
        }
        if (preview) {
            m_summary->setText(QStringLiteral("%1：共 %2 条，本次付款合计 %3")
                                   .arg(batchHeading(type, *preview))
                                   .arg(preview->itemCount)
                                   .arg(batchMoney(preview->totalAmount)));
            m_total->setText(batchMoney(preview->totalAmount));
            // Both values go into one arg call, which fills the places in a single pass, so a "%2"
            // inside the business name stays literal.
            m_question->setText(QStringLiteral("是否确认发起%1，本次付款合计 %2 元？")
                                    .arg(preview->businessName, batchMoney(preview->totalAmount)));
        }
        // Shown only beside a preview, as after a failed export or payment. Without one the body
        // state carries the error, and it would otherwise appear twice.
        m_error->setVisible(preview && m_controller->error());
        m_error->setText(m_controller->error().value_or(QString()));
        m_question->setVisible(m_steps->isConfirming());
        m_steps->sync();
    }

private:
    // Columns, widths, alignments and each row's cells are parallel lists, so a new column has to
    // go into all four at the same position. Both layouts come to the same width: wage
    // 155+218+120+130+174+240 = 1037, the others 175+246+148+197+271 = 1037.
    void buildTable(const DesktopFinancialBatchPaymentPreview &preview)
    {
        const BatchType type = m_controller->type();
        const bool wage = type == BatchType::wage;
        QStringList columns{QStringLiteral("姓名"), QStringLiteral("项目名称")};
        QList<qreal> widths{wage ? 155.0 : 175.0, wage ? 218.0 : 246.0};
        QList<Qt::Alignment> alignments{Qt::AlignLeft, Qt::AlignLeft};
        if (wage) {
            columns.append(QStringLiteral("班数"));
            widths.append(120);
            alignments.append(Qt::AlignCenter);
        }
        columns << Types::label(type) + QStringLiteral("金额") << Types::dateHeader(type)
                << QStringLiteral("备注");
        widths << (wage ? 130.0 : 148.0) << (wage ? 174.0 : 197.0) << (wage ? 240.0 : 271.0);
        alignments << Qt::AlignCenter << Qt::AlignCenter << Qt::AlignLeft;
        QList<QStringList> rows;
        for (const DesktopFinancialBatchPaymentItem &item : preview.items) {
            // A missing project is left as it came for a reimbursement, while the other types show
            // a dash.
            QStringList cells{textOrDash(item.userName), type == BatchType::reimbursement
                                                             ? item.projectName
                                                             : textOrDash(item.projectName)};
            // Third cell, matching the shift column inserted third above; without this condition
            // the amounts of the other types would slip one column.
            if (wage) {
                cells.append(item.shiftCount);
            }
            cells << batchMoney(item.amount) << textOrDash(item.businessDate) << item.remark;
            rows.append(cells);
        }
        DesktopDetailItemsTableOptions options;
        options.columnWidths = widths;
        options.alignments = alignments;
        auto *table = new DesktopDetailItemsTable(columns, rows, options);
        table->setObjectName(batchStem + QStringLiteral("-table"));
        m_tableSlot->layout()->addWidget(table);
    }

    // Weak, since the caller owns the controller and may delete it while the dialog is open.
    QPointer<DesktopFinancialBatchPaymentController> m_controller;
    QWidget *m_body = nullptr;
    QLabel *m_summary = nullptr;
    QWidget *m_tableSlot = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_error = nullptr;
    QLabel *m_question = nullptr;
    DesktopPaymentSteps *m_steps = nullptr;
    bool m_shownTable = false;
};

} // namespace

// The controller stays the caller's and is not disposed here. The result is false when it is
// already gone or the dialog closes without a result.
QCoro::Task<bool> showDesktopFinancialBatchPaymentDialog(QWidget *context,
                                                         DesktopFinancialBatchPaymentController *controller,
                                                         std::function<void(DesktopModalRoute *route)> opened,
                                                         DesktopSaveLocationChooser chooser)
{
    QPointer<DesktopFinancialBatchPaymentController> owner(controller);
    if (!owner) {
        co_return false;
    }
    const DesktopModalStack::Builder builder = [owner, opened, chooser](DesktopModalRoute *route) {
        // Not leaked: the constructor makes the view a child of the steps. Only its frame is
        // handed to the modal.
        auto *view = new BatchPaymentView(owner, route, chooser);
        if (opened) {
            opened(route);
        }
        return static_cast<QWidget *>(view->frame());
    };
    const std::optional<bool> paid = co_await showDesktopModalDialog<bool>(context, builder);
    co_return paid.value_or(false);
}

// Owns the controller for the length of one dialog. It is created without a parent, so the cleanup
// below is what frees it.
QCoro::Task<bool> payDesktopFinancialDetails(
    QPointer<QWidget> context, std::shared_ptr<const DesktopFinancialBatchPaymentRepository> repository,
    QStringList ids, std::function<bool()> mayPay, DesktopFinancialBatchPaymentType type)
{
    if (!context) {
        co_return false;
    }
    QPointer<DesktopFinancialBatchPaymentController> payment = new DesktopFinancialBatchPaymentController(
        std::move(mayPay), std::move(repository), std::move(ids), type);
    bool paid = false;
    std::exception_ptr failure;
    // The failure is held back so that the controller is disposed on this path too, then rethrown
    // at the end.
    try {
        QCoro::Task<bool> shown = showDesktopFinancialBatchPaymentDialog(context, payment);
        paid = co_await std::move(shown);
    } catch (...) {
        failure = std::current_exception();
    }
    // Has to come before the disposal, as the mark is read from the controller. It is carried over
    // to the context, which remains after the controller is gone.
    if (paid && payment && WriteOutcome::isUnknown(payment)) {
        WriteOutcome::markUnknown(context, WriteOutcome::Act::pay);
    }
    if (payment) {
        payment->dispose();
        // Deferred to the event loop, so controller code still on the call stack can return before
        // the object is destroyed.
        payment->deleteLater();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return paid;
}
