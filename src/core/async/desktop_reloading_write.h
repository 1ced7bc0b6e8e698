#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

// The steps of one write of a list controller that reloads its list after it (an administration
// list's create, edit, delete or status change), each the controller's own.
struct DesktopReloadingWrite
{
    // Marks the controller busy and lets go of its load in flight, before the write starts.
    std::function<void()> begin;
    // Whether a write that succeeded still applies (the controller neither disposed nor suspended
    // nor written again since).
    std::function<bool()> current;
    // After a write that applies: what goes before the reload (the form closed, a page back when the
    // page emptied) and the reload itself.
    std::function<QCoro::Task<void>()> reload;
    // Ends the busy state and tells the listeners.
    std::function<void()> end;
};

// Runs `write` between the steps: a failed write ends the busy state and fails the task with its
// failure; a write that applies reloads before the busy state ends; one that no longer applies
// only ends it. Once `owner` went nothing more runs (a failure still fails the task).
QCoro::Task<void> runDesktopReloadingWrite(QPointer<QObject> owner, std::function<QCoro::Task<void>()> write,
                                           DesktopReloadingWrite steps);
