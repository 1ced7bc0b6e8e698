/*
 * Passes each gateway call straight on to LaborApi, moving the arguments along and returning the
 * API's task as it is. No state is kept besides m_api.
 */
#include "features/labor/labor_repository.h"

#include "core/net/api_client.h"

LaborRepository::LaborRepository() = default;

LaborRepository::LaborRepository(ApiClient &client)
    : m_api(ApiOperations::of(client))
{}

LaborRepository::LaborRepository(LaborApi api)
    : m_api(std::move(api))
{}

// The page number is left unnamed because it is not used: asking for page 2 makes the same API
// call as page 1.
QCoro::Task<QList<LaborProjectOptionVo>> LaborRepository::loadProjectOptions(QString keyword, int,
                                                                             int pageSize)
{
    return m_api.listProjectOptions(std::move(keyword), pageSize);
}

QCoro::Task<QList<DictItemVo>> LaborRepository::loadDict(QString dictType)
{
    return m_api.getDict(std::move(dictType));
}

QCoro::Task<LaborReportSubmitBo> LaborRepository::loadForEdit(QString reportId)
{
    return m_api.getForEdit(std::move(reportId));
}

QCoro::Task<void> LaborRepository::submit(LaborReportSubmitBo report)
{
    return m_api.submit(std::move(report));
}

QCoro::Task<void> LaborRepository::update(LaborReportSubmitBo report)
{
    return m_api.update(std::move(report));
}
