#pragma once

#include "kit/style/desktop_palette.h"

#include <QtCore/QString>

class QWidget;

// Short feedback at the top centre of the window: tinted boxes that stack under one another, let every
// click through and leave by themselves after 3 seconds. One stack per window; a toast raised from a
// dialog belongs to the window and stays after the dialog closes. Where the window names a band (the
// main screen's top bar, whose middle holds no control), the first toast stands in its middle, over
// no tab and no field. While a dialog is open the toasts keep off its frame: dialogs start below the
// first toast's place (`clearance`), and a toast that would reach the dialog stands under it instead.
class DesktopToast final
{
public:
    DesktopToast() = delete;

    static constexpr int shownMs = 3000;
    static constexpr int leavingMs = 300;

    // Shows the trimmed message in the window of the context; blank messages and contexts without a
    // window show nothing.
    static void show(QWidget *context, const QString &message, DesktopToastType type);
    static void showSuccess(QWidget *context, const QString &message);
    static void showError(QWidget *context, const QString &message);
    static void showWarning(QWidget *context, const QString &message);
    static void showInfo(QWidget *context, const QString &message);

    // The strip of its window in whose height the window's toasts start; it counts while it is shown.
    static void setBand(QWidget *band);

    // How far down from the top of the context's window a one-line first toast reaches, a gap
    // included: a dialog placed no higher keeps its title and close control clear of the toasts.
    static int clearance(const QWidget *context);

    // How many windows currently have a toast stack.
    static int stackCount();
};
