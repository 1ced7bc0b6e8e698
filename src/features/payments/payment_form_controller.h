#pragma once

#include "core/change_notifier.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/state/form_submit_state.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// What the project and the general payment form controllers share: the submit state and the saves
// (the pending attachments uploaded first, then the record with every attachment's id). The running submit
// state is the only guard against overlapping saves.
class PaymentFormController : public ChangeNotifier, public BusinessFormStateMixin
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentFormController)

public:
    ~PaymentFormController() override;

    // The message of the failed submit; none in every other state.
    std::optional<QString> errorMessage() const { return formSubmitError(); }

protected:
    // Sends the record with the attachments' ids put in (none when there is no id at all).
    using RecordSend = std::function<QCoro::Task<void>(std::optional<QString> attachmentIds)>;

    explicit PaymentFormController(QObject *parent = nullptr);

    void notifyFormStateListeners() override;

    // True when sent; false when refused (disposed, a save running) or failed (the submit state
    // keeps the failure).
    QCoro::Task<bool> submitRecord(QList<UploadResult> attachments, AttachmentUploader uploader,
                                   AttachmentsChanged onAttachmentsChanged, RecordSend send);
    // Every refusal and failure is thrown: "表单已关闭", "正在保存", or the save's failure.
    QCoro::Task<void> updateRecord(QList<UploadResult> attachments, AttachmentUploader uploader,
                                   AttachmentsChanged onAttachmentsChanged, RecordSend send);

private:
    // A save from the running state on; every failure is thrown after the state records it.
    QCoro::Task<void> save(QList<UploadResult> attachments, AttachmentUploader uploader,
                           AttachmentsChanged onAttachmentsChanged, RecordSend send);
    // The pending attachments uploaded (the uploading phase while any is pending), then the record
    // sent in the saving phase; "表单已关闭" once the form went away meanwhile.
    static QCoro::Task<void> uploadAndSend(QPointer<PaymentFormController> self,
                                           QList<UploadResult> attachments, AttachmentUploader uploader,
                                           AttachmentsChanged onAttachmentsChanged, RecordSend send);
};

// The form controller of one payment kind over its gateway (`Gateway`, for records of its `Payment`
// type opened as its `EditData`): the edit load and the saves through the gateway, attachments
// uploaded through it with the entry's trimmed local path and its name. The kind adds its option
// lists.
template <typename Gateway>
class PaymentFormControllerOf : public PaymentFormController
{
public:
    using Payment = typename Gateway::Payment;
    using EditData = typename Gateway::EditData;

    const std::shared_ptr<Gateway> &gateway() const { return m_gateway; }

    // The stored record and then the attachments of its ids (the empty text when it has none);
    // listeners hear of the start and the end, and a failure is passed on.
    QCoro::Task<EditData> loadForEdit(QString paymentId)
    {
        const std::shared_ptr<Gateway> gateway = m_gateway;
        std::function<QCoro::Task<EditData>()> load = [gateway, paymentId] {
            return read(gateway, paymentId);
        };
        return runEditLoad(QPointer<PaymentFormController>(this), std::move(load));
    }
    // True when created; false when refused (disposed, a save running) or failed (the submit state
    // keeps the failure).
    QCoro::Task<bool> submit(Payment payment, QList<UploadResult> attachments,
                             AttachmentsChanged onAttachmentsChanged)
    {
        const std::shared_ptr<Gateway> gateway = m_gateway;
        const RecordSend send = [gateway, payment](std::optional<QString> ids) {
            return gateway->submit(withAttachmentUrl(payment, std::move(ids)));
        };
        return submitRecord(std::move(attachments), gatewayUploader(), std::move(onAttachmentsChanged), send);
    }
    // Every refusal and failure is thrown: "表单已关闭", "正在保存", or the save's failure.
    QCoro::Task<void> update(Payment payment, QList<UploadResult> attachments,
                             AttachmentsChanged onAttachmentsChanged)
    {
        const std::shared_ptr<Gateway> gateway = m_gateway;
        const RecordSend send = [gateway, payment](std::optional<QString> ids) {
            return gateway->update(withAttachmentUrl(payment, std::move(ids)));
        };
        return updateRecord(std::move(attachments), gatewayUploader(), std::move(onAttachmentsChanged), send);
    }

protected:
    PaymentFormControllerOf(std::shared_ptr<Gateway> gateway, QObject *parent)
        : PaymentFormController(parent)
        , m_gateway(std::move(gateway))
    {}

    std::shared_ptr<Gateway> m_gateway;

private:
    static QCoro::Task<EditData> read(std::shared_ptr<Gateway> gateway, QString paymentId)
    {
        EditData data;
        data.payment = co_await gateway->loadForEdit(paymentId);
        data.attachments = co_await gateway->loadAttachments(data.payment.attachmentUrl.value_or(QString()));
        co_return data;
    }
    AttachmentUploader gatewayUploader() const
    {
        const std::shared_ptr<Gateway> gateway = m_gateway;
        return [gateway](UploadResult entry) {
            return gateway->uploadAttachment(entry.localPath.trimmed(), entry.name);
        };
    }
};
