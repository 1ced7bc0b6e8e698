#pragma once

#include "features/dashboards/workbench_api.h"

#include <QCoro/QCoroTask>

// The workbench summary as the notice actions read it again.
class WorkbenchRepository final
{
public:
    explicit WorkbenchRepository(WorkbenchApi api = WorkbenchApi());

    QCoro::Task<WorkbenchSummaryVo> getWorkbenchSummary() const;

private:
    WorkbenchApi m_api;
};
