#include "shell/worker_console/desktop_worker_console_access.h"

#include "shell/worker_console/desktop_worker_console_stand_in.h"

namespace {

DesktopWorkerConsoleAccess::Factory &consoleFactory()
{
    // Built on first use, so a `setFactory` call made while other files' statics are still
    // initialising finds a constructed object.
    static DesktopWorkerConsoleAccess::Factory current;
    return current;
}

} // namespace

DesktopWorkerConsoleAccess::DesktopWorkerConsoleAccess(QObject *parent)
    : ChangeNotifier(parent)
{}

DesktopWorkerConsoleAccess::~DesktopWorkerConsoleAccess() = default;

std::optional<QString> DesktopWorkerConsoleAccess::consoleKeyOf(const QString &featureCode)
{
    if (featureCode == QStringLiteral("worker_member_audit")) {
        return QStringLiteral("worker-member-audit");
    }
    // The code is plural and the key singular, so keys cannot be derived by swapping underscores
    // for hyphens.
    if (featureCode == QStringLiteral("worker_profiles")) {
        return QStringLiteral("worker-profile");
    }
    if (featureCode == QStringLiteral("worker_attendance")) {
        return QStringLiteral("worker-attendance");
    }
    return std::nullopt;
}

DesktopWorkerConsoleAccess *DesktopWorkerConsoleAccess::create(DesktopShellState &state, QObject *parent)
{
    if (const Factory &custom = consoleFactory()) {
        if (DesktopWorkerConsoleAccess *console = custom(state, parent)) {
            return console;
        }
    }
    return new DesktopWorkerConsoleStandIn(parent);
}

void DesktopWorkerConsoleAccess::setFactory(Factory factory)
{
    consoleFactory() = std::move(factory);
}
