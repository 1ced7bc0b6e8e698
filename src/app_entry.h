#pragma once

// The one seam between the runner and the application library: the runner resolves these C entries
// by name and shares nothing else with the library. Plain C types only, so the runner needs nothing
// of the application to call them.

#include <QtCore/qglobal.h>

extern "C" {
// What the runner gives the application's start.
struct CorvaneAppContext
{
    // corvaneAppContextVersion; a library built for another layout refuses to start.
    int version;
    // The runner's top-level window (a QWidget), hidden; the application fills it and the runner
    // shows it and owns it.
    void *hostWindow;
    // The user's command-line arguments as UTF-8 texts, in order, without the program path.
    int argumentCount;
    const char *const *arguments;
};

enum
{
    corvaneAppContextVersion = 1
};

// Fills the host window with the start-up screen. Returns 1 when it did, 0 when the start failed
// (after writing why to standard error).
Q_DECL_EXPORT int corvane_app_start(const CorvaneAppContext *context);
// Releases the process-wide services; called after the window is gone and before the QApplication is.
Q_DECL_EXPORT void corvane_app_shutdown();
}
