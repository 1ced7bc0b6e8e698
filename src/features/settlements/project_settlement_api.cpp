/*
 * Turns the settlement form's needs into requests to the service and its replies into typed
 * records. List calls hand the path, query and failure text to readEnvelopeRows, and the two
 * writes do the same with writeEnvelopeRecord. The two single-record reads await the reply
 * themselves, because they check the form of the data before parsing it. Ids placed in a path go
 * through encodePathSegment first. The object holds nothing but its operations, so the calls need
 * no particular order.
 */
#include "features/settlements/project_settlement_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"

namespace {

const QString erpProjectOptionsPath = QStringLiteral("/erp/selector/project/data-scope/options");
const QString erpProjectDetailPath = QStringLiteral("/erp/selector/project/data-scope/");
// The place marker takes the encoded id through a single arg call. An encoded id may itself
// contain percent signs with digits, which a second chained arg could mistake for markers.
const QString erpCostDetailPath = QStringLiteral("/erp/project/settlement/project/%1/cost-detail");
const QString erpRatioOptionsPath = QStringLiteral("/erp/selector/ratio/options");
const QString erpUsersPath = QStringLiteral("/system/user/list");
const QString erpSettlementPath = QStringLiteral("/erp/project/settlement");
const QString erpDetailFailed = QStringLiteral("获取项目详情失败");

// Both ratio lookups share one path and differ only in the field they filter on, so the key is a
// parameter while the enabled filter is fixed.
QueryParameters erpRatioQuery(const char *key, const QString &value)
{
    return {{QString::fromLatin1(key), value}, {QStringLiteral("status"), QStringLiteral("enabled")}};
}

} // namespace

ProjectSettlementApi::ProjectSettlementApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

// The query flags leave the filtering to the service; nothing is sifted out here.
QCoro::Task<QList<SettlementProjectVo>> ProjectSettlementApi::getSettlementProjectOptions() const
{
    return readEnvelopeRows<SettlementProjectVo>(
        m_operations.get, erpProjectOptionsPath,
        {{QStringLiteral("selectable"), QStringLiteral("true")},
         {QStringLiteral("excludeSubmittedSettlement"), QStringLiteral("true")}},
        QStringLiteral("获取项目列表失败"));
}

QCoro::Task<ProjectSettlementDetailVo> ProjectSettlementApi::getProjectDetail(QString projectId) const
{
    // This copy lives in the coroutine frame, so the callable stays alive through the await
    // whatever happens to this object meanwhile.
    const ApiOperations::Get get = m_operations.get;
    const ApiResponse response = co_await get(erpProjectDetailPath + encodePathSegment(projectId), {});
    Envelope::ensureSuccess(response, erpDetailFailed);
    // Null is tested before the object check, which would otherwise catch it too and report a
    // format error for what is simply missing data. Only the format error passes on the response
    // code.
    if (response.data.is_null()) {
        throw ApiException(QStringLiteral("获取项目详情失败：数据为空"));
    }
    if (!response.data.is_object()) {
        throw ApiException(QStringLiteral("获取项目详情失败：响应格式错误"), std::nullopt, response.code);
    }
    co_return ProjectSettlementDetailVo::fromJson(response.data);
}

QCoro::Task<QList<CostDetailVo>> ProjectSettlementApi::getCostDetail(QString projectId,
                                                                     QString costType) const
{
    return readEnvelopeRows<CostDetailVo>(
        m_operations.get, erpCostDetailPath.arg(encodePathSegment(projectId)),
        {{QStringLiteral("costType"), costType}}, QStringLiteral("获取成本明细失败"));
}

// Finds its ratio by display name, whereas the allocated expense rate goes by code, so the text
// must match the name held by the service exactly as sent.
QCoro::Task<QList<RatioVo>> ProjectSettlementApi::getBonusRateOptions() const
{
    return readEnvelopeRows<RatioVo>(m_operations.get, erpRatioOptionsPath,
                                     erpRatioQuery("ratioName", QStringLiteral("项目奖金比例")),
                                     QStringLiteral("获取奖金比例失败"));
}

QCoro::Task<QList<RatioVo>> ProjectSettlementApi::getAllocatedExpenseRateOptions() const
{
    return readEnvelopeRows<RatioVo>(m_operations.get, erpRatioOptionsPath,
                                     erpRatioQuery("ratioCode", QStringLiteral("ALLOCATED_EXPENSE_RATE")),
                                     QStringLiteral("获取待摊费用比例失败"));
}

// Asks for one page of up to 1000 users and requests no further page, so callers get what that
// page holds.
QCoro::Task<QList<SystemUserVo>> ProjectSettlementApi::listUsers() const
{
    return readEnvelopeRows<SystemUserVo>(m_operations.get, erpUsersPath,
                                          {{QStringLiteral("userName"), QString()},
                                           {QStringLiteral("nickName"), QString()},
                                           {QStringLiteral("status"), QStringLiteral("0")},
                                           {QStringLiteral("pageNum"), QStringLiteral("1")},
                                           {QStringLiteral("pageSize"), QStringLiteral("1000")}},
                                          QStringLiteral("获取人员列表失败"));
}

QCoro::Task<SettlementSubmitBo> ProjectSettlementApi::getSettlement(QString settlementId) const
{
    const ApiOperations::Get get = m_operations.get;
    const ApiResponse response =
        co_await get(erpSettlementPath + QLatin1Char('/') + encodePathSegment(settlementId), {});
    // Null data lands here as well, since it is no object; unlike getProjectDetail, this read has
    // one fallback text for all of these cases.
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, QStringLiteral("获取项目结算失败"));
    }
    SettlementSubmitBo bo = SettlementSubmitBo::fromJson(response.data);
    // Guards against loading another settlement into the form. Both ids are compared trimmed, so "
    // 42 " equals "42", and a reply without an id is refused.
    if (!bo.settlementId || bo.settlementId->trimmed() != settlementId.trimmed()) {
        throw ApiException(QStringLiteral("项目结算详情与当前业务单据不一致"));
    }
    co_return bo;
}

QCoro::Task<void> ProjectSettlementApi::submitSettlement(SettlementSubmitBo bo) const
{
    return writeEnvelopeRecord(m_operations.post, erpSettlementPath, bo.toJson(),
                               QStringLiteral("提交结算单失败"));
}

// Uses the same path as submitSettlement, with PUT in place of POST. The path names no settlement,
// so the id has to travel in the body.
QCoro::Task<void> ProjectSettlementApi::updateSettlement(SettlementSubmitBo bo) const
{
    return writeEnvelopeRecord(m_operations.put, erpSettlementPath, bo.toJson(),
                               QStringLiteral("保存项目结算失败"));
}
