/*
 * Runs the modal form in which an approval task is approved or rejected. build() makes the kit's
 * frame and a form that places itself in it; from there the confirm button leads to submit(),
 * which checks the opinion, asks first when an earlier answer is unknown, and passes on to send()
 * and runSubmit(). runSubmit() uploads the attachments and then calls the facade's actions.
 * m_submitting is the shared lock: it is set before the first wait and cleared by a failure, a
 * refusal or a declined question. The coroutines that work on the form hold it through a QPointer
 * and check it after each wait, since it can be destroyed meanwhile.
 */
#include "features/approvals/pages/desktop_approval_action_dialog.h"

#include "core/async/ignoring_failure.h"
#include "core/errors.h"
#include "core/files/upload_status_text.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_modal_stack.h"
#include "kit/dialogs/desktop_resend_question.h"
#include "kit/forms/desktop_attachment_queue.h"
#include "kit/forms/desktop_form_field.h"
#include "kit/forms/desktop_text_input.h"
#include "kit/style/desktop_palette.h"
#include "kit/style/desktop_theme_fonts.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace {

constexpr int dialogWidth = 480;

// A blank id counts as none: "  " trims to an empty string and gives false, so send() and
// failAttachments() treat the row as not uploaded.
bool hasStorageId(const UploadResult &upload)
{
    return upload.ossId && !upload.ossId->trimmed().isEmpty();
}

// Shared by the error for an empty rejection and the hint of the opinion-only form, so both say
// the same.
QString rejectReasonMissing()
{
    return QStringLiteral("请填写驳回原因");
}

// A quick action's task that the facade no longer shows.
QString taskChanged()
{
    return QStringLiteral("流程状态已变化，请刷新后重试");
}

// What the attachment field shows for a failed preparation: the preparer's own sentence, else the
// failure's message.
QString attachmentFailureText(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is found. The pointer must not be null,
    // which holds because failAttachments() is called only with a caught exception.
    try {
        std::rethrow_exception(failure);
    } catch (const DesktopApprovalActionAttachmentException &refusal) {
        return refusal.message();
    } catch (...) {
        return AppError::messageOf(std::current_exception());
    }
}

} // namespace

// Builds the fields, wires the frame's buttons to this form and hands the form to the frame as the
// last step. The callbacks set on the frame capture a plain this, so they rely on the form
// existing for as long as the frame can call them.
DesktopApprovalActionDialog::DesktopApprovalActionDialog(DesktopModalRoute *route,
                                                         DesktopApprovalDetailController *facade,
                                                         bool approve, Options options,
                                                         DesktopModalDialog *frame)
    : m_route(route)
    , m_facade(facade)
    , m_approve(approve)
    , m_options(std::move(options))
    , m_frame(frame)
    , m_opinion(new DesktopTextInput(3))
    , m_queue(new DesktopAttachmentQueue(false))
{
    setObjectName(QStringLiteral("desktop-approval-action-form"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto *hint = new QLabel(approve ? QStringLiteral("操作提交后将无法撤销。")
                                    : QStringLiteral("驳回后申请人需要根据原因修改并重新提交。"));
    hint->setObjectName(QStringLiteral("desktop-approval-action-hint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setWordWrap(true);
    hint->setFont(DesktopThemeFonts::font(13));
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, DesktopPalette::secondaryText);
    hint->setPalette(hintPalette);
    layout->addWidget(hint);
    // A hidden widget takes no room in a QVBoxLayout, so the opinion-only form is built from the
    // same parts and shows just its one field.
    if (m_options.opinionOnly) {
        hint->hide();
    }

    m_opinion->setObjectName(QStringLiteral("desktop-approval-action-opinion"));
    m_opinion->setFieldKey(QStringLiteral("desktop-approval-action-opinion-editor"));
    DesktopFormField::Options opinionOptions;
    // The required mark belongs to a rejection in the full form: approving needs no opinion, and
    // the opinion-only form has an empty label.
    opinionOptions.required = !approve && !m_options.opinionOnly;
    opinionOptions.labelPosition = DesktopFormLabelPosition::Top;
    m_opinionField = new DesktopFormField(m_options.opinionOnly ? QString() : QStringLiteral("审批意见"),
                                          m_opinion, opinionOptions);
    m_opinionField->setObjectName(QStringLiteral("desktop-approval-action-opinion-field"));
    layout->addWidget(m_opinionField);
    if (m_options.opinionOnly) {
        m_opinion->setHint(approve ? QStringLiteral("审批意见（可选）") : rejectReasonMissing());
        // The one field is what the user came to write in.
        QTimer::singleShot(0, m_opinion, [input = QPointer<DesktopTextInput>(m_opinion)] {
            if (input && input->editor()) {
                input->editor()->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    // Typing takes the refusal away and touches nothing else: rebuilding the dialog's controls
    // between two key presses lost the characters typed meanwhile.
    connect(m_opinion, &DesktopTextInput::textEdited, this, [this] {
        if (m_opinionError) {
            m_opinionError.reset();
            m_opinionField->setError(QString());
        }
    });

    m_queue->setObjectName(QStringLiteral("desktop-approval-action-attachments"));
    m_queue->setOnPick([this] { pick(); });
    m_queue->setOnRemove([this](const DesktopAttachmentItem &item) { remove(item.id.toString()); });
    DesktopFormField::Options attachmentOptions;
    attachmentOptions.labelPosition = DesktopFormLabelPosition::Top;
    m_attachmentField = new DesktopFormField(QStringLiteral("附件"), m_queue, attachmentOptions);
    m_attachmentField->setObjectName(QStringLiteral("desktop-approval-action-attachment-field"));
    layout->addWidget(m_attachmentField);
    if (m_options.opinionOnly) {
        m_attachmentField->hide();
    }

    frame->setObjectName(approve ? QStringLiteral("desktop-approval-approve-dialog")
                                 : QStringLiteral("desktop-approval-reject-dialog"));
    frame->setDialogWidth(dialogWidth);
    frame->setConfirmLabel(approve ? QStringLiteral("同意") : QStringLiteral("驳回"));
    frame->setTone(approve ? DesktopModalActionTone::Primary : DesktopModalActionTone::Danger);
    frame->setOnConfirm([this] { submit(); });
    // Cancelling is refused during a submit and during the resend question: the action may already
    // have been sent, and closing with false would report it as not done.
    frame->setOnCancel([this] {
        if (!m_submitting && isOpen()) {
            m_route->closeWith(false);
        }
    });
    // Uses both form fields, which the initializer list leaves unset, so it cannot run before they
    // are created above.
    refresh();
    frame->setContent(this);
}

DesktopModalDialog *DesktopApprovalActionDialog::build(DesktopModalRoute *route,
                                                       DesktopApprovalDetailController *facade, bool approve,
                                                       Options options)
{
    // The title is copied out before options is moved into the form. A host's title wins for both
    // actions; an empty one falls back to the text for approving or rejecting.
    const QString title = !options.title.isEmpty() ? options.title
                          : approve                ? QStringLiteral("确认同意审批")
                                                   : QStringLiteral("确认驳回审批");
    auto *frame = new DesktopModalDialog(title, DesktopModalPresentation::Form);
    // The pointer is not kept, because the constructor gives the form to the frame through
    // setContent().
    new DesktopApprovalActionDialog(route, facade, approve, std::move(options), frame);
    return frame;
}

QCoro::Task<bool> DesktopApprovalActionDialog::show(QWidget *context, DesktopApprovalDetailController *facade,
                                                    bool approve, Options options)
{
    // The builder holds the facade weakly: if the controller is gone when the frame is built, the
    // form gets null and runSubmit() refuses instead of calling into it.
    QPointer<DesktopApprovalDetailController> guarded(facade);
    // Named before the co_await: GCC 12 destroys a capturing lambda written inside the expression twice.
    const DesktopModalStack::Builder builder = [guarded, approve,
                                                options](DesktopModalRoute *route) -> QWidget * {
        return build(route, guarded.data(), approve, options);
    };
    QCoro::Task<std::optional<bool>> shown = showDesktopModalDialog<bool>(context, builder);
    const std::optional<bool> accepted = co_await std::move(shown);
    // A dialog that ends without a value counts as not accepted.
    co_return accepted.value_or(false);
}

QString DesktopApprovalActionDialog::statusLabel(const UploadResult &upload)
{
    return uploadStatusText(upload, QStringLiteral("无法上传"));
}

bool DesktopApprovalActionDialog::isOpen() const
{
    return m_route && m_route->isOpen();
}

// Brings the controls in line with the state members, so callers change those first. The opinion's
// text is not written here, so what the user typed survives the call.
void DesktopApprovalActionDialog::refresh()
{
    m_frame->setBusy(m_submitting);
    m_opinion->setEnabled(!m_submitting);
    m_opinionField->setError(m_opinionError.value_or(QString()));
    m_opinionField->setTip(m_approve && !m_options.opinionOnly ? QStringLiteral("可选") : QString());
    QList<DesktopAttachmentItem> items;
    for (const DesktopApprovalActionAttachment &attachment : std::as_const(m_attachments)) {
        items.append({attachment.id, attachment.upload.name, statusLabel(attachment.upload)});
    }
    // Each of the two rebuilds the rows: the flag only when it changes.
    if (m_queue->isQueueEnabled() == m_submitting) {
        m_queue->setQueueEnabled(!m_submitting);
    }
    m_queue->setItems(items);
    m_attachmentField->setError(m_attachmentError.value_or(QString()));
    m_attachmentField->setTip(QStringLiteral("选填；确认后上传"));
}

// m_picking keeps a second file dialog from opening over the first. It is set before the coroutine
// starts and cleared in runPick() once the picker has returned, with files or with a failure.
void DesktopApprovalActionDialog::pick()
{
    if (m_submitting || m_picking) {
        return;
    }
    m_picking = true;
    ignoringFailure(runPick(this));
}

// self is valid on entry, since pick() passes this and a QCoro task runs at once until its first
// wait. After the wait it may be null, so the form is not touched before the check.
QCoro::Task<void> DesktopApprovalActionDialog::runPick(QPointer<DesktopApprovalActionDialog> self)
{
    if (!self->m_picker) {
        self->m_picker.emplace(self->m_options.chooser);
    }
    // The copy lives in the coroutine, so the picker outlasts a form that is destroyed while the
    // file dialog is open.
    const DesktopFilePicker picker = *self->m_picker;
    QList<DesktopPickedLocalFile> files;
    std::optional<QString> failure;
    try {
        QCoro::Task<QList<DesktopPickedLocalFile>> picking = picker.pickFiles(std::nullopt, std::nullopt);
        files = co_await std::move(picking);
    } catch (const DesktopFilePickerException &) {
        failure = DesktopFilePickerException::noLocalPathText;
    } catch (...) {
        failure = QStringLiteral("打开系统文件选择器失败，请重试");
    }
    if (!self) {
        co_return;
    }
    self->m_picking = false;
    if (!self->isOpen()) {
        co_return;
    }
    if (failure) {
        self->m_attachmentError = failure;
        self->refresh();
        co_return;
    }
    // An empty choice leaves the rows and an earlier attachment error as they were.
    if (files.isEmpty()) {
        co_return;
    }
    for (const DesktopPickedLocalFile &file : std::as_const(files)) {
        UploadResult upload;
        upload.localPath = file.path;
        upload.name = file.name;
        upload.size = file.size;
        upload.status = UploadStatus::pending;
        upload.progress = 0.0;
        // The number only grows, so an id is not reused after a removal: two files get 0 and 1,
        // and if 0 is removed the next file gets 2. remove() therefore hits exactly one row.
        self->m_attachments.append(
            {QStringLiteral("approval-attachment-%1").arg(self->m_nextAttachment++), upload});
    }
    self->m_attachmentError.reset();
    self->refresh();
}

// Rows may not leave during a submit, because takeProgress() matches uploads to rows by position.
void DesktopApprovalActionDialog::remove(const QString &id)
{
    if (m_submitting) {
        return;
    }
    m_attachments.removeIf([&id](const DesktopApprovalActionAttachment &item) { return item.id == id; });
    m_attachmentError.reset();
    refresh();
}

// Decides whether the action may go out; the form is locked only later, in askThenSend() or
// send(). The opinion is trimmed first, so a reason made of blanks counts as missing.
void DesktopApprovalActionDialog::submit()
{
    if (m_submitting || !isOpen()) {
        return;
    }
    const QString opinion = m_opinion->text().trimmed();
    // Has to come before the general check for a missing reason, which would keep the dialog open
    // with an error instead.
    if (!m_approve && opinion.isEmpty() && m_options.opinionOnly) {
        m_route->closeWith(false);
        return;
    }
    if (!m_approve && opinion.isEmpty()) {
        m_opinionError = rejectReasonMissing();
        refresh();
        return;
    }
    // An action whose last answer never came may be done: sending it again is asked first.
    if (m_facade && m_facade->actions().outcomeUnknown()) {
        ignoringFailure(askThenSend(this, opinion));
        return;
    }
    send(opinion);
}

QCoro::Task<void> DesktopApprovalActionDialog::askThenSend(QPointer<DesktopApprovalActionDialog> self,
                                                           QString opinion)
{
    // Locks the form before the question appears, so that neither a second confirm nor a cancel
    // gets through while it is open.
    self->m_submitting = true;
    self->refresh();
    QCoro::Task<bool> asking = confirmDesktopResend(self.data(), true, WriteOutcome::Act::review);
    const bool again = co_await std::move(asking);
    if (!self || !self->isOpen()) {
        co_return;
    }
    // Unlocked for either answer. On a yes, send() locks it again without a wait in between, so no
    // click can slip in.
    self->m_submitting = false;
    if (!again) {
        self->refresh();
        co_return;
    }
    // Forgotten only after the user agreed; declining returns above and leaves the unknown outcome
    // for the next submit() to ask about.
    if (self->m_facade) {
        self->m_facade->actions().forgetOutcome();
    }
    self->send(opinion);
}

// Marks the rows without a storage id as uploading at once, before any progress is reported. With
// one uploaded row and one new one, only the new one changes.
void DesktopApprovalActionDialog::send(const QString &opinion)
{
    m_submitting = true;
    m_opinionError.reset();
    m_attachmentError.reset();
    for (DesktopApprovalActionAttachment &attachment : m_attachments) {
        if (!hasStorageId(attachment.upload)) {
            attachment.upload.status = UploadStatus::uploading;
        }
    }
    refresh();
    ignoringFailure(runSubmit(this, opinion));
}

// Entries belong to rows by position, as runSubmit() listed them. The smaller count bounds the
// loop: two entries for three rows update the first two and leave the third alone.
void DesktopApprovalActionDialog::takeProgress(const QList<UploadResult> &entries)
{
    const qsizetype count = std::min(entries.size(), m_attachments.size());
    for (qsizetype index = 0; index < count; ++index) {
        m_attachments[index].upload = entries.at(index);
    }
    refresh();
}

// Unlocks the form with the failure's text. Rows that have a storage id keep it and their status,
// so the next submit passes them on as they are.
void DesktopApprovalActionDialog::failAttachments(std::exception_ptr failure)
{
    m_submitting = false;
    const QString text = attachmentFailureText(std::move(failure));
    m_attachmentError = text;
    for (DesktopApprovalActionAttachment &attachment : m_attachments) {
        if (!hasStorageId(attachment.upload)) {
            attachment.upload.status = UploadStatus::failed;
            attachment.upload.errorText = text;
        }
    }
    refresh();
}

// Unlocks the form and puts the message under the opinion, where the next edit takes it away.
void DesktopApprovalActionDialog::refuse(const QString &message)
{
    m_submitting = false;
    m_opinionError = message;
    refresh();
}

QCoro::Task<void> DesktopApprovalActionDialog::runSubmit(QPointer<DesktopApprovalActionDialog> self,
                                                         QString opinion)
{
    if (!self->m_preparer) {
        self->m_preparer.emplace(self->m_options.upload);
    }
    const DesktopApprovalActionAttachmentPreparer preparer = *self->m_preparer;
    QList<UploadResult> uploads;
    for (const DesktopApprovalActionAttachment &attachment : std::as_const(self->m_attachments)) {
        uploads.append(attachment.upload);
    }
    // A report can arrive after the form is destroyed or the route closed; it is then dropped.
    AttachmentsChanged onProgress = [self](const QList<UploadResult> &entries) {
        if (self && self->isOpen()) {
            self->takeProgress(entries);
        }
    };
    DesktopPreparedApprovalAttachments prepared;
    std::exception_ptr failure;
    try {
        QCoro::Task<DesktopPreparedApprovalAttachments> preparing =
            preparer.prepare(std::move(uploads), std::move(onProgress));
        prepared = co_await std::move(preparing);
    } catch (...) {
        failure = std::current_exception();
    }
    // The upload can outlast the dialog, and in that case the action is not sent.
    if (!self || !self->isOpen()) {
        co_return;
    }
    if (failure) {
        self->failAttachments(failure);
        co_return;
    }

    // Read after the upload, because the controller can be destroyed while that runs.
    QPointer<DesktopApprovalDetailController> facade = self->m_facade;
    if (!facade) {
        self->refuse(*DesktopApprovalActionResult::failed().message);
        co_return;
    }
    // Compared here rather than in submit(), because the facade may load another task during the
    // upload. Without a taskId the check is skipped and the action goes to whatever task the
    // facade holds.
    if (const std::optional<QString> &taskId = self->m_options.taskId) {
        const std::optional<DesktopApprovalTask> &shown = facade->currentTask();
        if (!shown || shown->id != *taskId) {
            self->refuse(taskChanged());
            co_return;
        }
    }
    DesktopApprovalActionResult result;
    try {
        // An approval without text passes no opinion at all instead of an empty string. A
        // rejection passes it as it is, since submit() lets no empty reason through.
        QCoro::Task<DesktopApprovalActionResult> sending =
            self->m_approve
                ? facade->actions().approve(
                      prepared.fileId, opinion.isEmpty() ? std::nullopt : std::optional<QString>(opinion))
                : facade->actions().reject(opinion, prepared.fileId);
        result = co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !self->isOpen()) {
        co_return;
    }
    if (failure) {
        self->failAttachments(failure);
        co_return;
    }
    if (result.succeeded) {
        // m_submitting stays set, so no further confirm or cancel acts on the closing dialog.
        self->m_route->closeWith(true);
        co_return;
    }
    // The argument of value_or() is evaluated even when the result has its own message, so
    // failed() must always carry one.
    self->refuse(result.message.value_or(*DesktopApprovalActionResult::failed().message));
}
