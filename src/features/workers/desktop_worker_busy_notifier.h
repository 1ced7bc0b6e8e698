#pragma once

#include "core/change_notifier.h"

#include <QCoro/QCoroTask>

#include <QtCore/QPointer>

#include <functional>

// What the audit, profile and attendance controllers share around an action: a busy flag set, and
// told, from the request's building to the end of the action and the list's reload.
class DesktopWorkerBusyNotifier : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerBusyNotifier)

public:
    explicit DesktopWorkerBusyNotifier(QObject *parent = nullptr);
    ~DesktopWorkerBusyNotifier() override;

protected:
    bool isBusyFlagSet() const { return m_busy; }
    // Runs the action with the flag set; the flag is cleared and told also when it fails, and the
    // failure passes on.
    static QCoro::Task<bool> runBusy(QPointer<DesktopWorkerBusyNotifier> self,
                                     std::function<QCoro::Task<bool>()> action);
    // The answer of an action refused before it started.
    static QCoro::Task<bool> refused();

private:
    bool m_busy = false;
};
