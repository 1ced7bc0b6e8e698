/*
 * Maps the worker console's areas to their menu keys and back, and reads menu entries from JSON.
 * The forward switch is the single source of the key texts; the reverse lookup tries each kind
 * through it, so the two directions can't drift apart.
 */
#include "features/workers/worker_management_menu_item.h"

#include "features/workers/worker_management_value_reader.h"

QString workerManagementMenuKey(WorkerManagementMenuKind kind)
{
    switch (kind) {
    case WorkerManagementMenuKind::memberAudit:
        return QStringLiteral("worker-member-audit");
    case WorkerManagementMenuKind::profile:
        return QStringLiteral("worker-profile");
    // Leaves the switch for the return below, which also answers for a value outside the enum. A
    // new kind without its own case would get the attendance key too.
    case WorkerManagementMenuKind::attendance:
        break;
    }
    return QStringLiteral("worker-attendance");
}

std::optional<WorkerManagementMenuKind> workerManagementMenuKindFromKey(const QString &key)
{
    // A new kind must be added to this list, or its key gives no kind. "worker-profile" misses
    // memberAudit, then matches on the second pass.
    for (const WorkerManagementMenuKind kind :
         {WorkerManagementMenuKind::memberAudit, WorkerManagementMenuKind::profile,
          WorkerManagementMenuKind::attendance}) {
        if (workerManagementMenuKey(kind) == key) {
            return kind;
        }
    }
    return std::nullopt;
}

WorkerManagementMenuItem WorkerManagementMenuItem::fromJson(const Json &map)
{
    const auto field = [&map](const char *key) -> const Json & { return workerManagementField(map, key); };
    WorkerManagementMenuItem item;
    item.menuKey = readWorkerManagementRequiredText(field("menuKey"), QStringLiteral("menuKey"));
    item.title = readWorkerManagementText(field("title"), QStringLiteral("title"));
    readWorkerManagementOptionalText(field("path"), QStringLiteral("path"));
    readWorkerManagementText(field("icon"), QStringLiteral("icon"));
    readWorkerManagementText(field("group"), QStringLiteral("group"));
    readWorkerManagementOptionalText(field("permission"), QStringLiteral("permission"));
    item.enabled = readWorkerManagementBool(field("enabled"), QStringLiteral("enabled"));
    return item;
}
