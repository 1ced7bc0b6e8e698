/*
 * Answers the settlement form's requests by handing each one to one of three API objects built on
 * the same client. Project, rate, user and settlement calls go to the settlement routes,
 * attachment ids to the resource lookup and local files to the upload. The methods are plain
 * functions, not coroutines: each returns the API object's task as it is, so results and
 * exceptions reach the awaiting caller unchanged.
 */
#include "features/settlements/project_settlement_repository.h"

#include "core/net/api_client.h"

ProjectSettlementRepository::ProjectSettlementRepository()
    : ProjectSettlementRepository(ApiClient::forRealm())
{}

ProjectSettlementRepository::ProjectSettlementRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
    , m_upload(client)
    , m_resources(client)
{}

QCoro::Task<QList<SettlementProjectVo>> ProjectSettlementRepository::getProjectOptions()
{
    // Returned without co_await, so no coroutine frame of this class holds `this` across a
    // suspension. Awaiting here and then reading a member would tie a running call to this
    // object's lifetime, which the gateway's contract rules out.
    return m_api.getSettlementProjectOptions();
}

QCoro::Task<ProjectSettlementDetailVo> ProjectSettlementRepository::getProjectDetail(QString projectId)
{
    return m_api.getProjectDetail(std::move(projectId));
}

QCoro::Task<QList<CostDetailVo>> ProjectSettlementRepository::getCostDetail(QString projectId,
                                                                            QString costType)
{
    return m_api.getCostDetail(std::move(projectId), std::move(costType));
}

QCoro::Task<QList<RatioVo>> ProjectSettlementRepository::getBonusRateOptions()
{
    return m_api.getBonusRateOptions();
}

QCoro::Task<QList<RatioVo>> ProjectSettlementRepository::getAllocatedExpenseRateOptions()
{
    return m_api.getAllocatedExpenseRateOptions();
}

QCoro::Task<QList<SystemUserVo>> ProjectSettlementRepository::getUserOptions()
{
    return m_api.listUsers();
}

QCoro::Task<SettlementSubmitBo> ProjectSettlementRepository::getSettlement(QString settlementId)
{
    return m_api.getSettlement(std::move(settlementId));
}

QCoro::Task<QList<UploadResult>> ProjectSettlementRepository::loadAttachments(QString ids)
{
    return m_resources.listByIds(std::move(ids));
}

QCoro::Task<OssUploadResult> ProjectSettlementRepository::uploadAttachment(QString filePath, QString fileName)
{
    return m_upload.upload(std::move(filePath), std::move(fileName));
}

QCoro::Task<void> ProjectSettlementRepository::submitSettlement(SettlementSubmitBo bo)
{
    return m_api.submitSettlement(std::move(bo));
}

QCoro::Task<void> ProjectSettlementRepository::updateSettlement(SettlementSubmitBo bo)
{
    return m_api.updateSettlement(std::move(bo));
}
