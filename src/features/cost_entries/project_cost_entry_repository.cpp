/*
 * Answers the cost entry form's gateway calls by handing each one to an API member, all three of
 * them built on the same client. Form data goes through m_api, attachment lookups through
 * m_resources and file uploads through m_upload. None of the methods is a coroutine itself: each
 * moves its text and entry arguments on and returns the callee's task. No coroutine frame in this
 * class therefore holds `this` while a request runs, and results and failures reach the caller as
 * that task delivers them.
 */
#include "features/cost_entries/project_cost_entry_repository.h"

#include "core/net/api_client.h"

ProjectCostEntryRepository::ProjectCostEntryRepository()
    : ProjectCostEntryRepository(ApiClient::forRealm())
{}

ProjectCostEntryRepository::ProjectCostEntryRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
    , m_upload(client)
    , m_resources(client)
{}

QCoro::Task<QList<CostEntryTypeOption>> ProjectCostEntryRepository::loadCostTypes(CostEntryType entryType)
{
    return m_api.listCostTypes(entryType);
}

QCoro::Task<QList<CostEntryProjectOption>> ProjectCostEntryRepository::loadProjects()
{
    return m_api.listProjects();
}

QCoro::Task<CostEntryProjectOption> ProjectCostEntryRepository::loadProject(QString projectId)
{
    return m_api.getProject(std::move(projectId));
}

QCoro::Task<QList<CostEntrySupplierOption>> ProjectCostEntryRepository::loadSuppliers(QString keyword)
{
    return m_api.listSuppliers(std::move(keyword));
}

QCoro::Task<ProjectCostEntrySubmitBo> ProjectCostEntryRepository::loadForEdit(QString costEntryId)
{
    return m_api.getDetail(std::move(costEntryId));
}

QCoro::Task<QList<UploadResult>> ProjectCostEntryRepository::loadAttachments(QString ids)
{
    return m_resources.listByIds(std::move(ids));
}

QCoro::Task<OssUploadResult> ProjectCostEntryRepository::uploadAttachment(QString localPath, QString fileName)
{
    return m_upload.upload(std::move(localPath), std::move(fileName));
}

QCoro::Task<void> ProjectCostEntryRepository::create(ProjectCostEntrySubmitBo entry)
{
    return m_api.create(std::move(entry));
}

QCoro::Task<void> ProjectCostEntryRepository::update(ProjectCostEntrySubmitBo entry)
{
    return m_api.update(std::move(entry));
}
