#pragma once

#include "features/cost_entries/cost_entry_peer_gateway.h"
#include "features/cost_entries/project_cost_entry_gateway.h"

#include <functional>
#include <memory>

class AvProjectManagementRepositories;

// The av-domain gateway of the cost entry form, over the project-management adapter: reads only
// through the paths the adapter maps, the session scope checked around every call, the live create
// and edit rights checked around every write, option lists read strictly. The adapter belongs to
// the av session and outlives the repository and its calls.
class AvProjectCostEntryRepository final : public ProjectCostEntryGateway, public CostEntryPeerGateway
{
public:
    // Answers at the moment it is asked; an absent check answers false.
    using RightCheck = std::function<bool()>;

    // The adapter must outlive every call started; the shared form keeps it alive until they ended.
    AvProjectCostEntryRepository(AvProjectManagementRepositories &adapter, RightCheck canCreate,
                                 RightCheck canEdit);
    AvProjectCostEntryRepository(std::shared_ptr<AvProjectManagementRepositories> adapter,
                                 RightCheck canCreate, RightCheck canEdit);

    // Enabled types of the entry type, 500 per page, plus every reserve-fund loan type.
    QCoro::Task<QList<CostEntryTypeOption>> loadCostTypes(CostEntryType entryType) override;
    QCoro::Task<QList<CostEntryProjectOption>> loadProjects() override;
    // StateError "项目详情与选择的项目不一致" when the service answers with another project.
    QCoro::Task<CostEntryProjectOption> loadProject(QString projectId) override;
    QCoro::Task<QList<CostEntrySupplierOption>> loadSuppliers(QString keyword) override;
    QCoro::Task<QList<CostEntryPeerOption>> loadPeers() override;
    // Needs the edit right before and after the read.
    QCoro::Task<ProjectCostEntrySubmitBo> loadForEdit(QString costEntryId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    // Needs the create or the edit right.
    QCoro::Task<OssUploadResult> uploadAttachment(QString localPath, QString fileName) override;
    QCoro::Task<void> create(ProjectCostEntrySubmitBo entry) override;
    QCoro::Task<void> update(ProjectCostEntrySubmitBo entry) override;

    // The av save body: the factory payload with the supplier flag, the peer fields and the nine
    // snapshot and detail texts always present, never the stored codes. StateError
    // "关联项目快照不完整，请重新选择项目" or "请选择同行公司" when the entry lacks them.
    static Json payload(const ProjectCostEntrySubmitBo &entry);

    struct Context;

private:
    std::shared_ptr<const Context> m_context;
};
