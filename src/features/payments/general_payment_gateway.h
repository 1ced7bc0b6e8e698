#pragma once

#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/erp_general_payment_bo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// A stored general payment opened for editing with its stored attachments.
struct GeneralPaymentEditData
{
    ErpGeneralPaymentBo payment;
    QList<UploadResult> attachments;
};

// What the general payment form reads and writes, in either domain. Every operation throws on
// failure and keeps no state between calls; a call may outlive the gateway object that started it.
class GeneralPaymentGateway
{
public:
    virtual ~GeneralPaymentGateway() = default;

    virtual QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) = 0;
    virtual QCoro::Task<QList<SupplierVo>> loadSupplierOptions() = 0;
    virtual QCoro::Task<void> submit(ErpGeneralPaymentBo payment) = 0;
    // The record carries its paymentId.
    virtual QCoro::Task<void> update(ErpGeneralPaymentBo payment) = 0;
    virtual QCoro::Task<ErpGeneralPaymentBo> loadForEdit(QString paymentId) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) = 0;
    // The stored attachments of comma-separated object-storage ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;

protected:
    GeneralPaymentGateway() = default;
    GeneralPaymentGateway(const GeneralPaymentGateway &) = default;
    GeneralPaymentGateway &operator=(const GeneralPaymentGateway &) = default;
};
