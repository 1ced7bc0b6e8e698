#pragma once

#include "core/async/shared_result.h"
#include "features/workers/desktop_worker_management_entry.h"
#include "features/workers/worker_management_console_controller.h"
#include "shell/worker_console/desktop_worker_console_access.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <optional>

// The worker console menu as the shell's navigation and the console page read it: the entries, the
// menu's load state, and which of the three worker features the menu grants. One menu read runs at
// a time, shared by every caller.
class DesktopWorkerManagementController final : public DesktopWorkerConsoleAccess
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerManagementController)

public:
    // Takes the console over (a new one over the factory routes when none is given).
    explicit DesktopWorkerManagementController(WorkerManagementConsoleController *console = nullptr,
                                               QObject *parent = nullptr);
    ~DesktopWorkerManagementController() override;

    WorkerManagementConsoleController *console() const { return m_console; }
    QList<DesktopWorkerManagementEntry> entries() const;
    bool isLoading() const;
    bool hasError() const;
    std::optional<QString> errorMessage() const;
    bool workerProfilesAvailable() const;

    // The three features the menu decides are refused while it loads, after it failed, before the
    // first load and when it lacks their entry; every other code is granted.
    bool allowsFeature(const QString &featureCode) const override;
    // Calls while a read runs wait for that read; the next call after it reads again. Never fails.
    QCoro::Task<void> load() override;
    // Done at once when the menu is loaded (content or empty), else `load`.
    QCoro::Task<void> ensureLoaded();

    void dispose() override;

private:
    static QCoro::Task<void> runLoad(QPointer<DesktopWorkerManagementController> self,
                                     QPointer<WorkerManagementConsoleController> console,
                                     SharedResult<void> result);

    WorkerManagementConsoleController *m_console;
    std::optional<SharedResult<void>> m_inFlight;
};
