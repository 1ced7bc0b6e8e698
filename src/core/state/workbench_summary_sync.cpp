/*
 * Both calls end in the same bare notification on one shared object; a published summary is not
 * passed on.
 */
#include "core/state/workbench_summary_sync.h"

WorkbenchSummarySync::WorkbenchSummarySync() = default;

WorkbenchSummarySync &WorkbenchSummarySync::instance()
{
    static WorkbenchSummarySync sync;
    return sync;
}

void WorkbenchSummarySync::invalidate()
{
    notifyListeners();
}

void WorkbenchSummarySync::publish(Json summary)
{
    Q_UNUSED(summary);
    notifyListeners();
}
