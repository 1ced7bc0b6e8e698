#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "features/projects/establish/project_establish_api.h"

// Forwards the establishment form's calls to its API objects on one client.
class ProjectEstablishRepository final
{
public:
    explicit ProjectEstablishRepository(ApiClient &client);

    QCoro::Task<QList<InvoiceProfileVo>> loadClientOptions() const;
    QCoro::Task<ErpProjectBo> loadForEdit(QString id) const;
    QCoro::Task<void> submit(ErpProjectBo record) const;
    QCoro::Task<void> update(ErpProjectBo record) const;
    QCoro::Task<OssUploadResult> uploadAttachment(QString filePath, QString fileName) const;
    // Blank ids give an empty list without a request.
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) const;

    ApiClient &client() const { return *m_client; }

private:
    ApiClient *m_client;
    ProjectEstablishApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
