#pragma once

#include "features/labor/dict_item_vo.h"
#include "features/labor/labor_project_option_vo.h"
#include "features/labor/labor_report_submit_bo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// What the labour report form reads and writes, in either domain: the factory repository here, the
// av form repository and the av filter gateway over the av routes. Every operation throws on failure
// and keeps no state between calls.
class LaborGateway
{
public:
    virtual ~LaborGateway() = default;

    virtual QCoro::Task<QList<LaborProjectOptionVo>> loadProjectOptions(QString keyword = {}, int pageNum = 1,
                                                                        int pageSize = 50) = 0;
    virtual QCoro::Task<QList<DictItemVo>> loadDict(QString dictType) = 0;
    virtual QCoro::Task<LaborReportSubmitBo> loadForEdit(QString reportId) = 0;
    // Saves a new report.
    virtual QCoro::Task<void> submit(LaborReportSubmitBo report) = 0;
    // Saves changes to a stored report.
    virtual QCoro::Task<void> update(LaborReportSubmitBo report) = 0;

protected:
    LaborGateway() = default;
    LaborGateway(const LaborGateway &) = default;
    LaborGateway &operator=(const LaborGateway &) = default;
};
