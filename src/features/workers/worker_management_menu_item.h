#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// The worker console's areas, in menu order.
enum class WorkerManagementMenuKind
{
    memberAudit,
    profile,
    attendance,
};

// "worker-member-audit", "worker-profile", "worker-attendance".
QString workerManagementMenuKey(WorkerManagementMenuKind kind);
// The kind whose menu key equals the key exactly (case and blanks count), or none.
std::optional<WorkerManagementMenuKind> workerManagementMenuKindFromKey(const QString &key);

// One entry of the worker console menu.
struct WorkerManagementMenuItem
{
    QString menuKey;
    QString title;
    bool enabled = false;

    std::optional<WorkerManagementMenuKind> kind() const { return workerManagementMenuKindFromKey(menuKey); }
    bool isKnown() const { return kind().has_value(); }

    // "menuKey" required, "title" a text, "enabled" a boolean (false when missing); "path",
    // "permission", "icon" and "group" must be texts and are not kept.
    static WorkerManagementMenuItem fromJson(const Json &map);
};
