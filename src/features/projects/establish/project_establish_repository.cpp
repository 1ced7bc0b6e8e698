/*
 * Hands each call of the establishment form to one of three API objects built on the same client.
 * The methods are not coroutines themselves: they return the API's task as it is, so its result or
 * failure reaches whoever awaits it.
 */
#include "features/projects/establish/project_establish_repository.h"

// Only the client's address is kept, so the client must outlive this repository.
ProjectEstablishRepository::ProjectEstablishRepository(ApiClient &client)
    : m_client(&client)
    , m_api(ApiOperations::of(client))
    , m_upload(client)
    , m_resources(client)
{}

QCoro::Task<QList<InvoiceProfileVo>> ProjectEstablishRepository::loadClientOptions() const
{
    return m_api.listInvoiceProfiles();
}

QCoro::Task<ErpProjectBo> ProjectEstablishRepository::loadForEdit(QString id) const
{
    return m_api.getProject(std::move(id));
}

QCoro::Task<void> ProjectEstablishRepository::submit(ErpProjectBo record) const
{
    return m_api.createProject(std::move(record));
}

QCoro::Task<void> ProjectEstablishRepository::update(ErpProjectBo record) const
{
    return m_api.updateProject(std::move(record));
}

QCoro::Task<OssUploadResult> ProjectEstablishRepository::uploadAttachment(QString filePath,
                                                                          QString fileName) const
{
    return m_upload.upload(std::move(filePath), std::move(fileName));
}

QCoro::Task<QList<UploadResult>> ProjectEstablishRepository::loadAttachments(QString ids) const
{
    return m_resources.listByIds(std::move(ids));
}
