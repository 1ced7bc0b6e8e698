#pragma once

#include "features/settlements/project_settlement_gateway.h"
#include "features/settlements/settlement_capability.h"

#include <QtCore/QHash>

#include <functional>
#include <memory>

class AvProjectFormTransport;

// The av-domain gateway of the settlement form, over the project-management area's form transport.
// It keeps every project detail it loaded (or read with a stored settlement) exactly as received:
// a save is refused for a project not loaded through it, and the saved project snapshot is that
// detail's, whatever the form shows.
class AvProjectSettlementRepository final : public ProjectSettlementGateway
{
public:
    using CapabilityProvider = std::function<SettlementCapability()>;

    AvProjectSettlementRepository(std::shared_ptr<AvProjectFormTransport> transport,
                                  CapabilityProvider capability);
    ~AvProjectSettlementRepository() override;

    QCoro::Task<QList<SettlementProjectVo>> getProjectOptions() override;
    // The detail must be the requested project's ("项目详情与选择不一致") and carry a number for every
    // automatic kind ("项目自动成本缺失，请重新加载"); a refused detail leaves the cache as it was.
    QCoro::Task<ProjectSettlementDetailVo> getProjectDetail(QString projectId) override;
    QCoro::Task<QList<CostDetailVo>> getCostDetail(QString projectId, QString costType) override;
    QCoro::Task<QList<RatioVo>> getBonusRateOptions() override;
    QCoro::Task<QList<RatioVo>> getAllocatedExpenseRateOptions() override;
    QCoro::Task<QList<SystemUserVo>> getUserOptions() override;
    QCoro::Task<SettlementSubmitBo> getSettlement(QString settlementId) override;
    QCoro::Task<QList<UploadResult>> loadAttachments(QString ids) override;
    QCoro::Task<OssUploadResult> uploadAttachment(QString filePath, QString fileName) override;
    // Creates through "/av/project/settlement/save" after the transport's right check.
    QCoro::Task<void> submitSettlement(SettlementSubmitBo bo) override;
    // Replaces the stored settlement through the same path; "缺少项目结算单标识" without an id.
    QCoro::Task<void> updateSettlement(SettlementSubmitBo bo) override;

    // The body an av save sends for the payload and the project detail it was loaded with.
    static Json avBody(const SettlementSubmitBo &bo, const Json &detail,
                       const SettlementCapability &capability);

    // The cached detail of a project, as received; none when it was never loaded here.
    std::optional<Json> cachedDetail(const QString &projectId) const;

private:
    struct State
    {
        std::shared_ptr<AvProjectFormTransport> transport;
        CapabilityProvider capability;
        QHash<QString, Json> details;
    };

    static QCoro::Task<void> save(std::shared_ptr<State> state, SettlementSubmitBo bo);

    std::shared_ptr<State> m_state;
};
