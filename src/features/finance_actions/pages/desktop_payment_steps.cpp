/*
 * Carries a payment from editing through confirming to sending, with an export of the preview
 * beside it. State lives partly here (the step, a running export, a possible payment) and partly
 * behind the spec's callbacks, so sync() asks those again and pushes titles, labels and locks to
 * the frame. User actions enter through confirm(), cancel() and startExport(), which refuse while
 * isBusy(). Sending and exporting are coroutines that may outlast the dialog, so they hold a
 * QPointer to this object and test it after awaiting.
 */
#include "features/finance_actions/pages/desktop_payment_steps.h"

#include "core/files/desktop_file_savers.h"
#include "core/state/write_outcome.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_resend_question.h"
#include "kit/forms/desktop_button.h"
#include "kit/forms/desktop_form_frame.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"
#include "shell/forms/desktop_form_page_base.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace {

const QString previewExported = QStringLiteral("付款预览已导出");
const QString previewSaveCancelled = QStringLiteral("已取消保存");
const QString previewSaveFailed = QStringLiteral("保存文件失败，请重试");

QString exportMessageStyle(bool failed)
{
    return QStringLiteral("color: %1;")
        .arg((failed ? DesktopPalette::error : DesktopPalette::regularText).name());
}

} // namespace

DesktopPaymentSteps::DesktopPaymentSteps(DesktopPaymentStepsSpec spec, QWidget *body,
                                         DesktopModalRoute *route)
    : m_spec(std::move(spec))
    , m_route(route)
{
    // The bar has no parent yet; it gets one when the body places it. Its button and message must
    // exist before the sync() at the end, which writes to them.
    m_exportBar = new QWidget;
    m_exportBar->setObjectName(m_spec.name + QStringLiteral("-export-bar"));
    auto *bar = new QHBoxLayout(m_exportBar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(12);
    m_exportButton = new DesktopButton(m_spec.exportLabel, DesktopButton::Variant::Outlined);
    m_exportButton->setObjectName(m_spec.name + QStringLiteral("-export"));
    bar->addWidget(m_exportButton);
    m_exportMessage = new QLabel;
    m_exportMessage->setObjectName(m_spec.name + QStringLiteral("-export-message"));
    m_exportMessage->setTextFormat(Qt::PlainText);
    m_exportMessage->setFont(DesktopThemeFonts::font(13));
    m_exportMessage->hide();
    bar->addWidget(m_exportMessage);
    bar->addStretch(1);
    connect(m_exportButton, &QAbstractButton::clicked, this, &DesktopPaymentSteps::startExport);

    DesktopFormFrameSpec frame;
    frame.asDialog = true;
    frame.names = DesktopFormFrameNames::of(m_spec.name);
    frame.dialogTitle = m_spec.editTitle;
    frame.dialogWidth = m_spec.width;
    frame.confirmLabel = m_spec.editConfirm;
    frame.form = body;
    frame.loadingText = m_spec.loadingText;
    // The frame's callbacks test this pointer, so a press delivered after the steps are gone does
    // nothing.
    QPointer<DesktopPaymentSteps> self(this);
    frame.onSubmit = [self] {
        if (self) {
            self->confirm();
        }
    };
    frame.onCancel = [self] {
        if (self) {
            self->cancel();
        }
    };
    // The steps live as long as the dialog.
    m_frame = makeDesktopFormDialogFrame(this, std::move(frame));
    // This calls the spec's state callbacks before the constructor returns, so they must work
    // without the caller holding a pointer to these steps.
    sync();
}

DesktopPaymentSteps::~DesktopPaymentSteps() = default;

bool DesktopPaymentSteps::isBusy() const
{
    // A callback that is not set counts as idle.
    return m_exporting || (m_spec.submitting && m_spec.submitting()) ||
           (m_spec.controllerExporting && m_spec.controllerExporting());
}

void DesktopPaymentSteps::sync()
{
    const bool busy = isBusy();
    // Asked apart from busy, because an export also makes the dialog busy but must not show the
    // sending label.
    const bool submitting = m_spec.submitting && m_spec.submitting();
    DesktopModalDialog *dialog = m_frame->dialog();
    dialog->setTitle(m_confirming ? m_spec.confirmTitle : m_spec.editTitle);
    QString confirmLabel = m_confirming ? m_spec.confirmConfirm : m_spec.editConfirm;
    if (submitting && !m_spec.submittingConfirm.isEmpty()) {
        confirmLabel = m_spec.submittingConfirm;
    }
    dialog->setConfirmLabel(confirmLabel);
    dialog->cancelButton()->setText(m_confirming && !m_spec.confirmCancel.isEmpty() ? m_spec.confirmCancel
                                                                                    : QStringLiteral("取消"));
    const bool confirmEnabled = m_spec.confirmEnabled && m_spec.confirmEnabled();
    m_frame->setBusy(busy, confirmEnabled, false);
    if (m_spec.bodyState) {
        if (const std::optional<DesktopPaymentStepsSpec::BodyState> state = m_spec.bodyState()) {
            if (state->loading) {
                m_frame->showLoading();
            } else {
                m_frame->showFailure(state->text, state->retry);
            }
        } else {
            m_frame->showForm();
        }
    }
    // If "100" was exported and the field now reads "120", the message would vouch for a workbook
    // that no longer matches, so it goes. The comparison waits until the export has ended.
    if (m_figuresExported && !m_exporting && m_spec.exportedFigures &&
        m_spec.exportedFigures() != *m_figuresExported) {
        m_figuresExported.reset();
        m_exportMessage->hide();
        m_exportMessage->clear();
    }
    m_exportButton->setText(m_exporting ? m_spec.exportingLabel : m_spec.exportLabel);
    m_exportButton->setEnabled(!busy && m_spec.exportEnabled && m_spec.exportEnabled());
}

void DesktopPaymentSteps::setConfirming(bool confirming)
{
    if (m_confirming == confirming) {
        return;
    }
    m_confirming = confirming;
    // The body adjusts its locks first, so that sync() then reads callbacks that already reflect
    // the new step.
    if (m_spec.changed) {
        m_spec.changed();
    }
    sync();
}

void DesktopPaymentSteps::setExporting(bool exporting)
{
    // Set before `changed` runs, so that a body asking isExporting() there gets the new value.
    m_exporting = exporting;
    if (m_spec.changed) {
        m_spec.changed();
    }
    sync();
}

void DesktopPaymentSteps::confirm()
{
    // Checked here again because confirm() is public and need not come from an enabled button. One
    // call advances one step at most: the first opens the confirm step, the next sends.
    if (isBusy() || !m_spec.confirmEnabled || !m_spec.confirmEnabled()) {
        return;
    }
    if (!m_confirming) {
        setConfirming(true);
        return;
    }
    runSubmit(this);
}

void DesktopPaymentSteps::cancel()
{
    if (isBusy()) {
        return;
    }
    if (m_confirming) {
        setConfirming(false);
        return;
    }
    if (m_route) {
        // Closed after an outcome nobody could confirm: the page reloads, and the writer keeps the
        // mark so that the page says no success it does not know of.
        if (m_maybePaid) {
            WriteOutcome::markUnknown(m_spec.writer, WriteOutcome::Act::pay);
        }
        m_route->closeWith(m_maybePaid);
    }
}

QCoro::Task<void> DesktopPaymentSteps::runSubmit(QPointer<DesktopPaymentSteps> self)
{
    // The steps are reached through a QPointer parameter, which is copied into the coroutine and
    // turns null with them; a member coroutine would be left with a dangling `this`.
    const QPointer<QObject> writer = self->m_spec.writer;
    QCoro::Task<bool> resending =
        confirmDesktopResend(self->m_frame, WriteOutcome::isUnknown(writer), WriteOutcome::Act::pay);
    // The pointer is tested after the await, since the dialog may go while the question is open.
    // Declining sends nothing and leaves an earlier mark in place.
    if (!co_await std::move(resending) || !self) {
        co_return;
    }
    // Clearing the old mark before sending makes the mark read afterwards belong to this attempt
    // alone.
    WriteOutcome::forget(writer);
    QCoro::Task<bool> sending = self->m_spec.submit();
    const bool paid = co_await std::move(sending);
    if (!self) {
        co_return;
    }
    // Once true it stays true: if the first attempt ends unknown and the second is plainly
    // refused, the first may still have paid, so closing must still answer true.
    self->m_maybePaid = self->m_maybePaid || WriteOutcome::isUnknown(writer);
    if (paid && self->m_route && self->m_route->isOpen()) {
        self->m_route->closeWith(true);
        co_return;
    }
    self->sync();
}

void DesktopPaymentSteps::startExport()
{
    if (m_exporting || isBusy() || !m_spec.exportEnabled || !m_spec.exportEnabled()) {
        return;
    }
    runExport(this);
}

QCoro::Task<void> DesktopPaymentSteps::runExport(QPointer<DesktopPaymentSteps> self)
{
    self->m_exportMessage->hide();
    self->m_exportMessage->clear();
    self->m_figuresExported.reset();
    // Taken before the workbook is loaded, so an edit made during the export differs from it and
    // the closing sync() drops the message.
    const QString figures = self->m_spec.exportedFigures ? self->m_spec.exportedFigures() : QString();
    self->setExporting(true);
    // Stays empty when no workbook came or paying is no longer allowed; then no message is shown
    // here.
    std::optional<QString> message;
    bool failed = false;
    try {
        QCoro::Task<std::optional<QByteArray>> loading = self->m_spec.exportBytes();
        const std::optional<QByteArray> bytes = co_await std::move(loading);
        // The right is asked again because it may have gone while the workbook was loading.
        if (self && bytes && self->m_spec.mayPay && self->m_spec.mayPay()) {
            const DesktopCancelQuery stopped = [self] {
                return !self || !self->m_spec.mayPay || !self->m_spec.mayPay();
            };
            QCoro::Task<bool> saving =
                saveDesktopExcelExport(*bytes, self->m_spec.exportName, stopped, self->m_spec.chooser);
            const bool saved = co_await std::move(saving);
            message = saved ? previewExported : previewSaveCancelled;
        }
    } catch (...) {
        // startExport() does not await this coroutine, so a failure in loading or saving has to
        // become a message here.
        failed = true;
    }
    if (!self) {
        co_return;
    }
    if (failed) {
        message = previewSaveFailed;
    }
    if (message) {
        self->m_exportMessage->setText(*message);
        self->m_exportMessage->setStyleSheet(exportMessageStyle(failed));
        self->m_exportMessage->show();
        // Must be set before setExporting(false), whose sync() compares it with the current
        // figures.
        self->m_figuresExported = figures;
    }
    self->setExporting(false);
}
