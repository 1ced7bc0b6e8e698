#pragma once

#include "shell/worker_console/desktop_worker_console_access.h"

// The worker console until worker management is built: its menu never loads, so the three worker
// pages it decides stay closed and every other code passes.
class DesktopWorkerConsoleStandIn final : public DesktopWorkerConsoleAccess
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerConsoleStandIn)

public:
    explicit DesktopWorkerConsoleStandIn(QObject *parent = nullptr);
    ~DesktopWorkerConsoleStandIn() override;

    bool allowsFeature(const QString &featureCode) const override;
    QCoro::Task<void> load() override;

    // How often a load was asked for.
    int loadCount() const { return m_loadCount; }

private:
    int m_loadCount = 0;
};
