#include "core/files/desktop_system_viewer.h"

namespace {

// Built on first use, so that a platform installing from its own static initialiser finds it.
DesktopSystemViewer &installedViewer()
{
    static DesktopSystemViewer viewer;
    return viewer;
}

QCoro::Task<bool> noViewer(QString)
{
    co_return false;
}

} // namespace

DesktopSystemViewer systemViewer()
{
    const DesktopSystemViewer &installed = installedViewer();
    return installed ? installed : DesktopSystemViewer(&noViewer);
}

void installSystemViewer(DesktopSystemViewer viewer)
{
    installedViewer() = std::move(viewer);
}
