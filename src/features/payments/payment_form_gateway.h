#pragma once

#include "core/dict/dict_option_vo.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// A stored payment opened for editing with its stored attachments.
template <typename Record>
struct PaymentEditData
{
    Record payment;
    QList<UploadResult> attachments;
};

// What a payment form of either kind reads and writes of its records (`Record`), in either domain.
// Every operation throws on failure and keeps no state between calls; a call may outlive the gateway
// object that started it. A kind's gateway adds its own selectors.
template <typename Record>
class PaymentFormGatewayOf
{
public:
    using Payment = Record;
    using EditData = PaymentEditData<Record>;

    virtual ~PaymentFormGatewayOf() = default;

    virtual QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) = 0;
    virtual QCoro::Task<void> submit(Record payment) = 0;
    // The record carries its paymentId.
    virtual QCoro::Task<void> update(Record payment) = 0;
    virtual QCoro::Task<Record> loadForEdit(QString paymentId) = 0;
    // The stored attachments of comma-separated object-storage ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) = 0;

protected:
    PaymentFormGatewayOf() = default;
    PaymentFormGatewayOf(const PaymentFormGatewayOf &) = default;
    PaymentFormGatewayOf &operator=(const PaymentFormGatewayOf &) = default;
};
