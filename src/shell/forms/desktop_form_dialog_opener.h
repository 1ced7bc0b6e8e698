#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class DesktopFormDialogFlag;

// One opening of a create or edit dialog.
struct DesktopFormDialogRequest
{
    // The shell still serves the scope it was built for.
    std::function<bool()> isCurrent;
    // The right of the opener, checked before anything is shown (silently).
    std::function<bool()> isAllowed;
    // Builds what the dialog is given (the av controller) and returns what disposes it; an empty
    // function (or none returned) when nothing is built.
    std::function<std::function<void()>()> prepare;
    // Shows the dialog; true when the form saved.
    std::function<QCoro::Task<bool>()> show;
    // After a saved dialog while the shell is still current: the list reloads.
    std::function<void()> onSaved;
};

// True while a dialog of one kind is open: the shell holds one per kind, so a double click opens
// one dialog.
class DesktopFormDialogFlag final
{
public:
    bool isOpen() const { return m_open; }

private:
    friend QCoro::Task<bool> openDesktopFormDialog(std::shared_ptr<DesktopFormDialogFlag>,
                                                   DesktopFormDialogRequest);
    bool m_open = false;
};

// Opens the dialog unless one of its kind is open, the shell is no longer current or the right is
// missing; whatever prepare built is disposed and the flag cleared in every case, also when the
// dialog fails (the failure then reaches the caller). Completes with whether the form saved.
QCoro::Task<bool> openDesktopFormDialog(std::shared_ptr<DesktopFormDialogFlag> flag,
                                        DesktopFormDialogRequest request);
