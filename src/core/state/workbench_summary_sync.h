#pragma once

#include "core/change_notifier.h"
#include "core/json.h"

// The process-wide signal that the workbench counts may have changed: an approval action
// invalidates them, a notice action publishes the summary it read again. Both only notify.
class WorkbenchSummarySync final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkbenchSummarySync)

public:
    // Made on first use.
    static WorkbenchSummarySync &instance();

    // The counts are stale; listeners read them again.
    void invalidate();
    // The counts were read again.
    void publish(Json summary);

private:
    WorkbenchSummarySync();
};
