#include "shell/worker_console/desktop_worker_console_access.h"

DesktopWorkerConsoleAccess::DesktopWorkerConsoleAccess(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopWorkerConsoleAccess::~DesktopWorkerConsoleAccess() = default;

std::optional<QString> DesktopWorkerConsoleAccess::consoleKeyOf(const QString &featureCode)
{
    if (featureCode == QStringLiteral("worker_member_audit")) {
        return QStringLiteral("worker-member-audit");
    }
    if (featureCode == QStringLiteral("worker_profiles")) {
        return QStringLiteral("worker-profile");
    }
    if (featureCode == QStringLiteral("worker_attendance")) {
        return QStringLiteral("worker-attendance");
    }
    return std::nullopt;
}
