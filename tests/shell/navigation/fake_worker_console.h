/*
 * Replaces the worker console in tests: allow() sets the granted codes and notifies listeners,
 * while load() only counts its calls.
 */
#pragma once

#include "shell/worker_console/desktop_worker_console_access.h"

#include <QtCore/QStringList>

// A console whose menu holds the codes a test gives it.
class FakeWorkerConsole final : public DesktopWorkerConsoleAccess
{
public:
    bool allowsFeature(const QString &featureCode) const override
    {
        // Codes without a console key are not this console's to refuse.
        return !consoleKeyOf(featureCode) || allowed.contains(featureCode);
    }

    QCoro::Task<void> load() override
    {
        ++loads;
        co_return;
    }

    void allow(const QStringList &codes)
    {
        allowed = codes;
        notifyListeners();
    }

    QStringList allowed;
    int loads = 0;
};
