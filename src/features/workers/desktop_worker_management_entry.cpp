/*
 * Turns a console menu item into a desktop entry, translating its kind and supplying a title when
 * the item has none.
 */
#include "features/workers/desktop_worker_management_entry.h"

namespace {

DesktopWorkerManagementMenuKind desktopKindOf(WorkerManagementMenuKind kind)
{
    switch (kind) {
    case WorkerManagementMenuKind::memberAudit:
        return DesktopWorkerManagementMenuKind::memberAudit;
    case WorkerManagementMenuKind::profile:
        return DesktopWorkerManagementMenuKind::profile;
    // Leaves the switch for the shared return below, so a value outside the listed kinds also ends
    // as attendance.
    case WorkerManagementMenuKind::attendance:
        break;
    }
    return DesktopWorkerManagementMenuKind::attendance;
}

QString defaultTitleOf(DesktopWorkerManagementMenuKind kind)
{
    switch (kind) {
    case DesktopWorkerManagementMenuKind::memberAudit:
        return QStringLiteral("工人进厂审核");
    case DesktopWorkerManagementMenuKind::profile:
        return QStringLiteral("工人档案");
    case DesktopWorkerManagementMenuKind::attendance:
        break;
    }
    return QStringLiteral("工人打卡记录");
}

} // namespace

DesktopWorkerManagementEntry DesktopWorkerManagementEntry::fromRoot(const WorkerManagementMenuItem &item)
{
    DesktopWorkerManagementEntry entry;
    // An item without a kind is taken as attendance, though its own menuKey is kept. The kind is
    // set before the title because the default title depends on it.
    entry.kind = desktopKindOf(item.kind().value_or(WorkerManagementMenuKind::attendance));
    entry.menuKey = item.menuKey;
    // Trimming only decides whether the title is blank: three spaces give the default, while a
    // title with spaces around it is kept unchanged.
    entry.title = item.title.trimmed().isEmpty() ? defaultTitleOf(entry.kind) : item.title;
    return entry;
}
