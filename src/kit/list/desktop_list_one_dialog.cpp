/*
 * Runs one dialog coroutine at a time. m_right marks the slot as taken before any route exists,
 * and m_turn tells a run whether it still owns the slot. Both show and dismiss raise the turn, so
 * an older run finds another number and leaves the shared state alone.
 */
#include "kit/list/desktop_list_one_dialog.h"

#include "core/async/completed_task.h"
#include "kit/dialogs/desktop_modal_stack.h"

#include <QtCore/QTimer>

namespace {

// After the frame, so the dialog's own handlers have returned.
void closeOneDialogSoon(DesktopModalRoute *route)
{
    QPointer<DesktopModalRoute> guarded(route);
    if (route) {
        // The route is the timer's context, so the call is dropped if the route is destroyed
        // first.
        QTimer::singleShot(0, route, [guarded] {
            if (guarded && guarded->isOpen()) {
                guarded->close();
            }
        });
    }
}

} // namespace

DesktopListOneDialog::DesktopListOneDialog(QObject *parent)
    : QObject(parent)
{}

DesktopListOneDialog::~DesktopListOneDialog()
{
    dismiss();
}

DesktopModalRoute *DesktopListOneDialog::route() const
{
    return m_route.data();
}

QCoro::Task<void> DesktopListOneDialog::show(int right, Show show)
{
    if (isOpen()) {
        return completedTask();
    }
    // Set before run, because a QCoro task starts at once and may report its route before this
    // returns.
    m_right = right;
    return run(this, ++m_turn, std::move(show));
}

QCoro::Task<void> DesktopListOneDialog::showThen(QPointer<DesktopListOneDialog> dialogs, int right, Show show,
                                                 std::function<void()> closed)
{
    if (!dialogs) {
        co_return;
    }
    co_await dialogs->show(right, std::move(show));
    if (closed) {
        closed();
    }
}

// Static with a weak self, since the owner may be destroyed while the dialog is awaited.
QCoro::Task<void> DesktopListOneDialog::run(QPointer<DesktopListOneDialog> self, quint64 turn, Show show)
{
    std::function<void(DesktopModalRoute *)> opened = [self, turn](DesktopModalRoute *route) {
        if (self && self->m_turn == turn) {
            self->m_route = route;
        } else {
            // Dismissed before it showed: it goes at once.
            closeOneDialogSoon(route);
        }
    };
    try {
        // The callable lives in this coroutine's frame, so a lambda's captures last until the
        // dialog ends.
        QCoro::Task<void> showing = show(std::move(opened));
        co_await std::move(showing);
    } catch (...) {
    }
    // If run 1 is dismissed (turn 2) and another dialog opens (turn 3), the end of run 1 clears
    // nothing.
    if (self && self->m_turn == turn) {
        self->m_route = nullptr;
        self->m_right.reset();
    }
}

void DesktopListOneDialog::dismiss()
{
    // Null while the dialog has not shown yet; the raised turn then makes `opened` close it on
    // arrival.
    DesktopModalRoute *route = m_route;
    m_route = nullptr;
    m_right.reset();
    ++m_turn;
    closeOneDialogSoon(route);
}
