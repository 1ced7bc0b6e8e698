/*
 * Declares the gateway that serves the cost entry form from a single ApiClient. The constructor
 * without arguments delegates to the one that takes a client, which builds the three API members;
 * each override then forwards to one of them.
 */
#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "features/cost_entries/project_cost_entry_api.h"
#include "features/cost_entries/project_cost_entry_gateway.h"

class ApiClient;

// The factory-domain gateway of the cost entry form: the form routes and the object storage, all on
// one client.
class ProjectCostEntryRepository final : public ProjectCostEntryGateway
{
public:
    // On the management realm's client.
    ProjectCostEntryRepository();
    // Explicit, so that an ApiClient is not silently converted into a repository.
    explicit ProjectCostEntryRepository(ApiClient &client);

    QCoro::Task<QList<CostEntryTypeOption>> loadCostTypes(CostEntryType entryType) override;
    QCoro::Task<QList<CostEntryProjectOption>> loadProjects() override;
    QCoro::Task<CostEntryProjectOption> loadProject(QString projectId) override;
    QCoro::Task<QList<CostEntrySupplierOption>> loadSuppliers(QString keyword) override;
    QCoro::Task<ProjectCostEntrySubmitBo> loadForEdit(QString costEntryId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<void> create(ProjectCostEntrySubmitBo entry) override;
    QCoro::Task<void> update(ProjectCostEntrySubmitBo entry) override;

private:
    // These three are the whole state, and the overrides do not reassign them.
    ProjectCostEntryApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
