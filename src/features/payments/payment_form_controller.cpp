#include "features/payments/payment_form_controller.h"

#include "core/errors.h"

#include <algorithm>

namespace {

const QString closedMessage = QStringLiteral("表单已关闭");

bool anyPending(const QList<UploadResult> &attachments)
{
    return std::any_of(attachments.cbegin(), attachments.cend(),
                       [](const UploadResult &entry) { return entry.isPending(); });
}

} // namespace

PaymentFormController::PaymentFormController(QObject *parent)
    : ChangeNotifier(parent)
{}

PaymentFormController::~PaymentFormController() = default;

void PaymentFormController::notifyFormStateListeners()
{
    notifyListeners();
}

QCoro::Task<void> PaymentFormController::save(QList<UploadResult> attachments, AttachmentUploader uploader,
                                              AttachmentsChanged onAttachmentsChanged, RecordSend send)
{
    const QPointer<PaymentFormController> self(this);
    std::exception_ptr failure;
    try {
        if (anyPending(attachments)) {
            beginFormSubmit(FormSubmitPhase::uploading);
        }
        const QList<UploadResult> uploaded = co_await uploadPendingAttachments(
            std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged));
        if (!self || isDisposed()) {
            throw StateError(closedMessage);
        }
        beginFormSubmit(FormSubmitPhase::saving);
        co_await send(uploadedAttachmentIds(uploaded));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) {
            failFormSubmit(failure);
        }
        std::rethrow_exception(failure);
    }
    if (self) {
        completeFormSubmit();
    }
}

QCoro::Task<bool> PaymentFormController::submitRecord(QList<UploadResult> attachments,
                                                      AttachmentUploader uploader,
                                                      AttachmentsChanged onAttachmentsChanged,
                                                      RecordSend send)
{
    if (isDisposed() || !tryBeginFormSubmit(FormSubmitPhase::saving)) {
        co_return false;
    }
    bool sent = true;
    try {
        co_await save(std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged),
                      std::move(send));
    } catch (...) {
        // The submit state holds the failure.
        sent = false;
    }
    co_return sent;
}

QCoro::Task<void> PaymentFormController::updateRecord(QList<UploadResult> attachments,
                                                      AttachmentUploader uploader,
                                                      AttachmentsChanged onAttachmentsChanged,
                                                      RecordSend send)
{
    if (isDisposed()) {
        throw StateError(closedMessage);
    }
    if (!tryBeginFormSubmit(FormSubmitPhase::saving)) {
        throw StateError(QStringLiteral("正在保存"));
    }
    co_await save(std::move(attachments), std::move(uploader), std::move(onAttachmentsChanged),
                  std::move(send));
}
