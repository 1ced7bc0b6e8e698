#pragma once

#include "features/workers/worker_management_menu_item.h"

#include <QtCore/QString>

// The console's areas as the desktop page knows them, in the same order.
enum class DesktopWorkerManagementMenuKind
{
    memberAudit,
    profile,
    attendance,
};

// One console entry of the page.
struct DesktopWorkerManagementEntry
{
    DesktopWorkerManagementMenuKind kind = DesktopWorkerManagementMenuKind::memberAudit;
    QString menuKey;
    QString title;

    // An item of a known kind; a blank title gives the kind's own: "工人进厂审核", "工人档案",
    // "工人打卡记录".
    static DesktopWorkerManagementEntry fromRoot(const WorkerManagementMenuItem &item);
};
