/*
 * Maps the form's operations onto HTTP routes, using the get, post and put functions held in
 * m_operations. Reports are read by id below the base path, and both kinds of write send the whole
 * report to the base path itself, where the method tells new from changed. Each write passes its
 * own fallback text for a failed reply.
 */
#include "features/labor/labor_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/envelope_rows.h"

namespace {

const QString reportBase = QStringLiteral("/erp/production/report");

// A free coroutine that takes the get function by value, so its frame owns what it needs and does
// not refer back to the LaborApi after suspending.
QCoro::Task<LaborReportSubmitBo> fetchReportForEdit(ApiOperations::Get get, QString reportId)
{
    const ApiResponse response =
        co_await get(reportBase + QLatin1Char('/') + encodePathSegment(reportId), {});
    // The object check belongs with the success check, because fromJson below needs an object to
    // read from.
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, QStringLiteral("获取用工核算失败"));
    }
    LaborReportSubmitBo report = LaborReportSubmitBo::fromJson(response.data);
    // Keeps a reply for another report out of the form, where a later save would carry the wrong
    // id. Blanks around either id are ignored.
    if (report.reportId.trimmed() != reportId.trimmed()) {
        throw ApiException(QStringLiteral("用工核算详情与当前业务单据不一致"));
    }
    co_return report;
}

} // namespace

LaborApi::LaborApi()
    : m_operations(ApiOperations::management())
{}

LaborApi::LaborApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<LaborReportSubmitBo> LaborApi::getForEdit(QString reportId) const
{
    return fetchReportForEdit(m_operations.get, std::move(reportId));
}

QCoro::Task<void> LaborApi::submit(LaborReportSubmitBo report) const
{
    return writeEnvelopeRecord(m_operations.post, reportBase, report.toJson(), QStringLiteral("提交失败"));
}

QCoro::Task<void> LaborApi::update(LaborReportSubmitBo report) const
{
    return writeEnvelopeRecord(m_operations.put, reportBase, report.toJson(),
                               QStringLiteral("保存用工核算失败"));
}

QCoro::Task<QList<DictItemVo>> LaborApi::getDict(QString dictType) const
{
    return readDictRows<DictItemVo>(m_operations.get, std::move(dictType));
}

QCoro::Task<QList<LaborProjectOptionVo>> LaborApi::listProjectOptions(QString keyword, int pageSize) const
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QString::number(pageSize)},
                             {QStringLiteral("selectable"), QStringLiteral("true")}};
    // A keyword of blanks only trims to empty and adds no name filter, so it lists the same
    // projects as no keyword.
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    return readEnvelopeRows<LaborProjectOptionVo>(m_operations.get,
                                                  QStringLiteral("/erp/selector/project/options"),
                                                  std::move(query), QStringLiteral("获取项目列表失败"));
}
