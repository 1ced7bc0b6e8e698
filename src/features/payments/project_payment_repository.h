#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "features/payments/project_payment_api.h"
#include "features/payments/project_payment_gateway.h"

class ApiClient;

// The factory-domain gateway of the project payment form: the form routes and the object storage,
// all on one client. The selectors always read their first page of 50; the supplier keyword is not
// sent.
class ProjectPaymentRepository final : public ProjectPaymentGateway
{
public:
    // On the management realm's client.
    ProjectPaymentRepository();
    explicit ProjectPaymentRepository(ApiClient &client);

    QCoro::Task<QList<ProjectVo>> loadProjects(QString keyword, int pageNum, int pageSize) override;
    QCoro::Task<QList<SupplierVo>> loadSuppliers(QString keyword, int pageNum, int pageSize) override;
    QCoro::Task<QList<DictOptionVo>> loadDict(QString dictType) override;
    QCoro::Task<QList<DictOptionVo>> loadDepartments() override;
    QCoro::Task<void> submit(ErpProjectPaymentBo payment) override;
    QCoro::Task<void> update(ErpProjectPaymentBo payment) override;
    QCoro::Task<ErpProjectPaymentBo> loadForEdit(QString paymentId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;

private:
    ProjectPaymentApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
