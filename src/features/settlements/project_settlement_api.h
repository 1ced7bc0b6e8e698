#pragma once

#include "core/dict/system_user_vo.h"
#include "core/net/api_operations.h"
#include "features/settlements/settlement_records.h"
#include "features/settlements/settlement_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The factory routes of the settlement form. Lists take the data as a list, else its "rows", else
// its "data", object elements only; a failed envelope throws ApiException with the service's
// message, or the call's own text, and the body code.
class ProjectSettlementApi final
{
public:
    // On the management realm's client by default.
    explicit ProjectSettlementApi(ApiOperations operations = ApiOperations::management());

    QCoro::Task<QList<SettlementProjectVo>> getSettlementProjectOptions() const;
    // "获取项目详情失败：数据为空" for a success without data, "获取项目详情失败：响应格式错误" for data
    // that is no object.
    QCoro::Task<ProjectSettlementDetailVo> getProjectDetail(QString projectId) const;
    QCoro::Task<QList<CostDetailVo>> getCostDetail(QString projectId, QString costType) const;
    QCoro::Task<QList<RatioVo>> getBonusRateOptions() const;
    QCoro::Task<QList<RatioVo>> getAllocatedExpenseRateOptions() const;
    QCoro::Task<QList<SystemUserVo>> listUsers() const;
    // The stored settlement; ApiException "项目结算详情与当前业务单据不一致" when the reply is another's.
    QCoro::Task<SettlementSubmitBo> getSettlement(QString settlementId) const;
    QCoro::Task<void> submitSettlement(SettlementSubmitBo bo) const;
    QCoro::Task<void> updateSettlement(SettlementSubmitBo bo) const;

private:
    ApiOperations m_operations;
};
