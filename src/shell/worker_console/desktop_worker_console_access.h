#pragma once

#include "core/change_notifier.h"

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class DesktopShellState;

// What the navigation needs of the worker console: whether its menu lets a worker page open, and
// the load of that menu. Worker management installs the factory of its console controller; a shell
// it makes none for (or every shell, before it is installed) uses DesktopWorkerConsoleStandIn.
class DesktopWorkerConsoleAccess : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerConsoleAccess)

public:
    // Asked while the shell state builds its catalog, before any feature exists: the state is whole but
    // for its features. Null keeps the stand-in.
    using Factory = std::function<DesktopWorkerConsoleAccess *(DesktopShellState &state, QObject *parent)>;

    explicit DesktopWorkerConsoleAccess(QObject *parent = nullptr);
    ~DesktopWorkerConsoleAccess() override;

    // The console menu key of the three features that its menu decides ("worker_member_audit",
    // "worker_profiles", "worker_attendance"), or none for every other code.
    static std::optional<QString> consoleKeyOf(const QString &featureCode);

    // Codes without a console key are always allowed; a mapped code only while the console menu is
    // loaded without error and holds its key.
    virtual bool allowsFeature(const QString &featureCode) const = 0;
    // Loads the console menu; calls while one runs share it.
    virtual QCoro::Task<void> load() = 0;

    // The console of a shell: the installed factory's, else the stand-in.
    static DesktopWorkerConsoleAccess *create(DesktopShellState &state, QObject *parent);
    // Replaces the factory; an empty one restores the stand-in.
    static void setFactory(Factory factory);
};
