#pragma once

#include <QtCore/qglobal.h>

class QWidget;

// The one seam between the runner and the application library: the runner resolves these by name.
extern "C" {
// Builds the application's root widget; the runner owns and shows it.
Q_DECL_EXPORT QWidget *corvane_app_create_root();
// Releases the process-wide services; called after the root is gone and before the QApplication is.
Q_DECL_EXPORT void corvane_app_shutdown();
}
