/*
 * Keeps the worker pages shut without a console menu: codes that have a console key are refused,
 * others pass, and loads are only counted.
 */
#include "shell/worker_console/desktop_worker_console_stand_in.h"

DesktopWorkerConsoleStandIn::DesktopWorkerConsoleStandIn(QObject *parent)
    : DesktopWorkerConsoleAccess(parent)
{}

DesktopWorkerConsoleStandIn::~DesktopWorkerConsoleStandIn() = default;

bool DesktopWorkerConsoleStandIn::allowsFeature(const QString &featureCode) const
{
    return !consoleKeyOf(featureCode).has_value();
}

QCoro::Task<void> DesktopWorkerConsoleStandIn::load()
{
    ++m_loadCount;
    co_return;
}
