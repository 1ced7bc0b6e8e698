/*
 * Passes the payment form's calls on to the API operations, the uploader and the resource reader,
 * which the constructor builds over one client. None of the methods is a coroutine: each returns
 * the inner task as it is, so results and exceptions reach the awaiting caller unchanged.
 */
#include "features/payments/general_payment_repository.h"

#include "core/net/api_client.h"

// Delegates, so that both constructors wire the three members in one place.
GeneralPaymentRepository::GeneralPaymentRepository()
    : GeneralPaymentRepository(ApiClient::forRealm())
{}

GeneralPaymentRepository::GeneralPaymentRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
    , m_upload(client)
    , m_resources(client)
{}

QCoro::Task<QList<DictOptionVo>> GeneralPaymentRepository::loadDict(QString dictType)
{
    return m_api.listDict(std::move(dictType));
}

QCoro::Task<QList<SupplierVo>> GeneralPaymentRepository::loadSupplierOptions()
{
    return m_api.listSupplierOptions();
}

QCoro::Task<void> GeneralPaymentRepository::submit(ErpGeneralPaymentBo payment)
{
    // The JSON is built before the task exists, as the payment parameter ends with this call.
    return m_api.submit(payment.toJson());
}

QCoro::Task<void> GeneralPaymentRepository::update(ErpGeneralPaymentBo payment)
{
    return m_api.update(payment.toJson());
}

QCoro::Task<ErpGeneralPaymentBo> GeneralPaymentRepository::loadForEdit(QString paymentId)
{
    return m_api.getDetail(std::move(paymentId));
}

QCoro::Task<OssUploadResult> GeneralPaymentRepository::uploadAttachment(QString localPath, QString fileName)
{
    return m_upload.upload(std::move(localPath), std::move(fileName));
}

QCoro::Task<QList<UploadResult>> GeneralPaymentRepository::loadAttachments(QString ids)
{
    return m_resources.listByIds(std::move(ids));
}
