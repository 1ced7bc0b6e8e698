#pragma once

#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <functional>

// Opens a local file in the system's viewer for its type: true once a viewer took it, false when the
// system has none for it or the one it started gave up (the caller then says so and offers to save).
// Replaceable, so that tests open nothing; without an installed one it answers false.
using DesktopSystemViewer = std::function<QCoro::Task<bool>(QString path)>;

DesktopSystemViewer systemViewer();
// Called once by the platform layer when it loads; a test may install its own.
void installSystemViewer(DesktopSystemViewer viewer);
