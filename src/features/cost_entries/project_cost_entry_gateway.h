#pragma once

#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "features/cost_entries/cost_entry_project_option.h"
#include "features/cost_entries/cost_entry_supplier_option.h"
#include "features/cost_entries/cost_entry_type.h"
#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/project_cost_entry_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the cost entry form reads and writes, in either domain. Every operation throws on failure
// and keeps no state between calls; a call may outlive the gateway object that started it.
class ProjectCostEntryGateway
{
public:
    virtual ~ProjectCostEntryGateway() = default;

    // The types usable for that entry type.
    virtual QCoro::Task<QList<CostEntryTypeOption>> loadCostTypes(CostEntryType entryType) = 0;
    // The projects the user may book costs on.
    virtual QCoro::Task<QList<CostEntryProjectOption>> loadProjects() = 0;
    // One project with its current details.
    virtual QCoro::Task<CostEntryProjectOption> loadProject(QString projectId) = 0;
    // Enabled suppliers; the form passes an empty keyword.
    virtual QCoro::Task<QList<CostEntrySupplierOption>> loadSuppliers(QString keyword) = 0;
    virtual QCoro::Task<ProjectCostEntrySubmitBo> loadForEdit(QString costEntryId) = 0;
    // The stored attachments of comma-separated object-storage ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) = 0;
    virtual QCoro::Task<void> create(ProjectCostEntrySubmitBo entry) = 0;
    virtual QCoro::Task<void> update(ProjectCostEntrySubmitBo entry) = 0;

protected:
    ProjectCostEntryGateway() = default;
    ProjectCostEntryGateway(const ProjectCostEntryGateway &) = default;
    ProjectCostEntryGateway &operator=(const ProjectCostEntryGateway &) = default;
};
