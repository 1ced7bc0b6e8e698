/*
 * Runs one create or edit dialog from its checks to its cleanup, with the shared flag barring a
 * second one meanwhile.
 */
#include "shell/forms/desktop_form_dialog_opener.h"

#include <exception>

QCoro::Task<bool> openDesktopFormDialog(std::shared_ptr<DesktopFormDialogFlag> flag,
                                        DesktopFormDialogRequest request)
{
    if (!flag || flag->m_open) {
        co_return false;
    }
    if (request.isCurrent && !request.isCurrent()) {
        co_return false;
    }
    if (request.isAllowed && !request.isAllowed()) {
        co_return false;
    }
    // Set before the first wait, so a second click already finds it.
    flag->m_open = true;
    std::function<void()> dispose;
    std::exception_ptr failure;
    bool saved = false;
    try {
        if (request.prepare) {
            dispose = request.prepare();
        }
        if (request.show) {
            saved = co_await request.show();
        }
        if (saved && (!request.isCurrent || request.isCurrent()) && request.onSaved) {
            // Runs before the disposal and with the flag still set; a failure in it takes the same
            // path as one in the dialog.
            request.onSaved();
        }
    } catch (...) {
        // Kept rather than passed on at once, so that the disposal and the flag reset below run
        // first.
        failure = std::current_exception();
    }
    if (dispose) {
        dispose();
    }
    flag->m_open = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return saved;
}
