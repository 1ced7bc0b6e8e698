#pragma once

#include "core/dict/system_user_vo.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_result.h"
#include "features/settlements/settlement_records.h"
#include "features/settlements/settlement_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the settlement form reads and writes, in either domain; the controller never knows which.
// Every operation throws on failure; a call may outlive the gateway object that started it.
class ProjectSettlementGateway
{
public:
    virtual ~ProjectSettlementGateway() = default;

    virtual QCoro::Task<QList<SettlementProjectVo>> getProjectOptions() = 0;
    virtual QCoro::Task<ProjectSettlementDetailVo> getProjectDetail(QString projectId) = 0;
    // costType: "labor", "material", "payment", "reimbursement" or "cost_entry".
    virtual QCoro::Task<QList<CostDetailVo>> getCostDetail(QString projectId, QString costType) = 0;
    virtual QCoro::Task<QList<RatioVo>> getBonusRateOptions() = 0;
    virtual QCoro::Task<QList<RatioVo>> getAllocatedExpenseRateOptions() = 0;
    virtual QCoro::Task<QList<SystemUserVo>> getUserOptions() = 0;
    virtual QCoro::Task<SettlementSubmitBo> getSettlement(QString settlementId) = 0;
    // The stored files of comma-separated object-storage ids; nothing is sent for blank ids.
    virtual QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) = 0;
    virtual QCoro::Task<OssUploadResult> uploadAttachment(QString filePath, QString fileName) = 0;
    virtual QCoro::Task<void> submitSettlement(SettlementSubmitBo bo) = 0;
    virtual QCoro::Task<void> updateSettlement(SettlementSubmitBo bo) = 0;

protected:
    ProjectSettlementGateway() = default;
    ProjectSettlementGateway(const ProjectSettlementGateway &) = default;
    ProjectSettlementGateway &operator=(const ProjectSettlementGateway &) = default;
};
