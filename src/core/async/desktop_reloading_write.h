#pragma once

#include <QCoro/QCoroTask>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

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

    // The opening most writes have: the owner's `busy` raised, its `load` in flight dropped (its reply
    // no longer counts and nothing shows as loading), then `notify`. Both are members of the owner,
    // which lives while the write begins.
    template <typename Load>
    void opensBy(bool &busy, Load &load, std::function<void()> notify)
    {
        begin = [&busy, &load, notify = std::move(notify)] {
            busy = true;
            load.drop();
            notify();
        };
    }
};

// Whether a delete of `deleted` emptied the page it was made on: the page showed rows and every one
// of them is gone, so the reload steps back a page (when there is one before it).
template <typename Rows, typename IdOf>
bool desktopPageEmptiedBy(const Rows &rows, const QStringList &deleted, IdOf idOf)
{
    if (rows.isEmpty()) {
        return false;
    }
    for (const auto &row : rows) {
        if (!deleted.contains(idOf(row))) {
            return false;
        }
    }
    return true;
}

// Runs `write` between the steps: a failed write ends the busy state and fails the task with its
// failure; a write that applies reloads before the busy state ends; one that no longer applies
// only ends it. Once `owner` went nothing more runs (a failure still fails the task).
QCoro::Task<void> runDesktopReloadingWrite(QPointer<QObject> owner, std::function<QCoro::Task<void>()> write,
                                           DesktopReloadingWrite steps);
