#pragma once

#include "features/labor/labor_api.h"
#include "features/labor/labor_gateway.h"

class ApiClient;

// The factory-domain gateway of the labour report form: each operation is the API's; projects are
// always read from their first page.
class LaborRepository final : public LaborGateway
{
public:
    // On the management realm's client.
    LaborRepository();
    explicit LaborRepository(ApiClient &client);
    explicit LaborRepository(LaborApi api);

    QCoro::Task<QList<LaborProjectOptionVo>> loadProjectOptions(QString keyword = {}, int pageNum = 1,
                                                                int pageSize = 50) override;
    QCoro::Task<QList<DictItemVo>> loadDict(QString dictType) override;
    QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId) override;
    QCoro::Task<void> submit(LaborReportSubmitBo report) override;
    QCoro::Task<void> update(LaborReportSubmitBo report) override;

private:
    LaborApi m_api;
};
