/*
 * Runs the saves of a payment form. submitRecord and updateRecord first claim the submit state,
 * then save wraps the work for runSave, and uploadAndSend uploads what is pending before it sends
 * the record with the ids. The two entries differ in how they report: the first answers false, the
 * second throws.
 */
#include "features/payments/payment_form_controller.h"

#include "core/errors.h"

namespace {

const QString closedMessage = QStringLiteral("表单已关闭");

} // namespace

PaymentFormController::PaymentFormController(QObject *parent)
    : ChangeNotifier(parent)
{}

PaymentFormController::~PaymentFormController() = default;

void PaymentFormController::notifyFormStateListeners()
{
    notifyListeners();
}

QCoro::Task<void> PaymentFormController::uploadAndSend(QPointer<PaymentFormController> self,
                                                       QList<UploadResult> attachments,
                                                       AttachmentUploader uploader,
                                                       AttachmentsChanged onAttachmentsChanged,
                                                       RecordSend send)
{
    // Both entries begin in the saving phase, so with nothing pending the uploading phase is never
    // shown.
    if (hasPendingUploads(attachments)) {
        self->beginFormSubmit(FormSubmitPhase::uploading);
    }
    const QList<UploadResult> uploaded = co_await uploadPendingAttachments(
        std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged));
    // Tested between the upload and the send: if the form closed meanwhile, the files may be
    // uploaded but no record is sent.
    if (!self || self->isDisposed()) {
        throw StateError(closedMessage);
    }
    self->beginFormSubmit(FormSubmitPhase::saving);
    co_await send(uploadedAttachmentIds(uploaded));
}

QCoro::Task<void> PaymentFormController::save(QList<UploadResult> attachments, AttachmentUploader uploader,
                                              AttachmentsChanged onAttachmentsChanged, RecordSend send)
{
    const QPointer<PaymentFormController> self(this);
    // The closure owns copies and passes them on by value, so the work does not depend on this
    // call's parameters.
    std::function<QCoro::Task<void>()> work = [self, attachments, uploader, onAttachmentsChanged, send] {
        return uploadAndSend(self, attachments, uploader, onAttachmentsChanged, send);
    };
    co_await runSave(self, std::move(work));
}

QCoro::Task<bool> PaymentFormController::submitRecord(QList<UploadResult> attachments,
                                                      AttachmentUploader uploader,
                                                      AttachmentsChanged onAttachmentsChanged,
                                                      RecordSend send)
{
    // The state is claimed before the first wait, so a second call during a save is refused at
    // once. A disposed controller is turned away before its state is touched.
    if (isDisposed() || !tryBeginFormSubmit(FormSubmitPhase::saving)) {
        co_return false;
    }
    co_return co_await answered(
        save(std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged), std::move(send)));
}

QCoro::Task<void> PaymentFormController::updateRecord(QList<UploadResult> attachments,
                                                      AttachmentUploader uploader,
                                                      AttachmentsChanged onAttachmentsChanged,
                                                      RecordSend send)
{
    // Tested apart from the running save so that each refusal carries its own message.
    if (isDisposed()) {
        throw StateError(closedMessage);
    }
    if (!tryBeginFormSubmit(FormSubmitPhase::saving)) {
        throw StateError(QStringLiteral("正在保存"));
    }
    co_await save(std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged),
                  std::move(send));
}
