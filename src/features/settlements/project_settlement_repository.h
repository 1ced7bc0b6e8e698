/*
 * Binds the settlement form's abstract operations to concrete API objects. The client is chosen at
 * construction, and from then on callers can work through the gateway interface alone. The object
 * has no state besides its three API members and keeps no results, so each call asks its API
 * object again.
 */
#pragma once

#include "core/files/oss_resource_api.h"
#include "core/files/oss_upload_api.h"
#include "features/settlements/project_settlement_api.h"
#include "features/settlements/project_settlement_gateway.h"

class ApiClient;

// The factory-domain gateway of the settlement form: its routes and the object storage, all on one
// client.
class ProjectSettlementRepository final : public ProjectSettlementGateway
{
public:
    // On the management realm's client.
    ProjectSettlementRepository();
    explicit ProjectSettlementRepository(ApiClient &client);

    QCoro::Task<QList<SettlementProjectVo>> getProjectOptions() override;
    QCoro::Task<ProjectSettlementDetailVo> getProjectDetail(QString projectId) override;
    QCoro::Task<QList<CostDetailVo>> getCostDetail(QString projectId, QString costType) override;
    QCoro::Task<QList<RatioVo>> getBonusRateOptions() override;
    QCoro::Task<QList<RatioVo>> getAllocatedExpenseRateOptions() override;
    QCoro::Task<QList<SystemUserVo>> getUserOptions() override;
    QCoro::Task<SettlementSubmitBo> getSettlement(QString settlementId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString filePath, QString fileName) override;
    QCoro::Task<void> submitSettlement(SettlementSubmitBo bo) override;
    QCoro::Task<void> updateSettlement(SettlementSubmitBo bo) override;

private:
    // Serves every override except the two for attachments, which use the members below.
    ProjectSettlementApi m_api;
    OssUploadApi m_upload;
    OssResourceApi m_resources;
};
