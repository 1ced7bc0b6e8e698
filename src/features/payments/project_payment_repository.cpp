/*
 * Answers the form's gateway calls over a single API client: payments and selectors go through
 * m_api, stored attachments through m_resources and new uploads through m_upload. The methods are
 * plain functions that return the task of the call they forward to, so results and failures reach
 * the awaiting caller unchanged.
 */
#include "features/payments/project_payment_repository.h"

#include "core/net/api_client.h"

ProjectPaymentRepository::ProjectPaymentRepository()
    : ProjectPaymentRepository(ApiClient::forRealm())
{}

ProjectPaymentRepository::ProjectPaymentRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
    , m_upload(client)
    , m_resources(client)
{}

// The page number and size are ignored: asking for page 2 makes the same call as asking for page
// 1.
QCoro::Task<QList<ProjectVo>> ProjectPaymentRepository::loadProjects(QString keyword, int, int)
{
    return m_api.listProjects(std::move(keyword));
}

QCoro::Task<QList<SupplierVo>> ProjectPaymentRepository::loadSuppliers(QString, int, int)
{
    return m_api.listSuppliers();
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentRepository::loadDict(QString dictType)
{
    return m_api.listDict(std::move(dictType));
}

QCoro::Task<QList<DictOptionVo>> ProjectPaymentRepository::loadDepartments()
{
    return m_api.listDepartments();
}

// The payment becomes JSON before this function returns, while the by-value parameter still
// exists.
QCoro::Task<void> ProjectPaymentRepository::submit(ErpProjectPaymentBo payment)
{
    return m_api.submit(payment.toJson());
}

QCoro::Task<void> ProjectPaymentRepository::update(ErpProjectPaymentBo payment)
{
    return m_api.update(payment.toJson());
}

QCoro::Task<ErpProjectPaymentBo> ProjectPaymentRepository::loadForEdit(QString paymentId)
{
    return m_api.getDetail(std::move(paymentId));
}

QCoro::Task<QList<UploadResult>> ProjectPaymentRepository::loadAttachments(QString ids)
{
    return m_resources.listByIds(std::move(ids));
}

QCoro::Task<OssUploadResult> ProjectPaymentRepository::uploadAttachment(QString localPath, QString fileName)
{
    return m_upload.upload(std::move(localPath), std::move(fileName));
}
