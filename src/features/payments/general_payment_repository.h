#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "features/payments/general_payment_api.h"
#include "features/payments/general_payment_gateway.h"

class ApiClient;

// The factory-domain gateway of the general payment form: the form routes and the object storage,
// all on one client.
class GeneralPaymentRepository final : public GeneralPaymentGateway
{
public:
    // On the management realm's client.
    GeneralPaymentRepository();
    explicit GeneralPaymentRepository(ApiClient &client);

    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override;
    QCoro::Task<QList<SupplierVo>> loadSupplierOptions() override;
    QCoro::Task<void> submit(ErpGeneralPaymentBo payment) override;
    QCoro::Task<void> update(ErpGeneralPaymentBo payment) override;
    QCoro::Task<ErpGeneralPaymentBo> loadForEdit(QString paymentId) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;

private:
    GeneralPaymentApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
