#pragma once

#include <QtCore/QString>

#include <functional>

class DesktopPagedOptionSelect;
class DesktopWorkerClockSiteController;
class QWidget;

// The project select of the clock-in site page's filter and of the site dialog: projects searched 50
// to a page through the controller's `loadProjects` (which remembers their names for the table), the
// chosen project named from the controller's names. A pick or a clear (an empty id) goes to `changed`.
DesktopPagedOptionSelect *createDesktopWorkerClockSiteProjectSelect(
    DesktopWorkerClockSiteController *controller, const QString &projectId,
    std::function<void(const QString &)> changed, QWidget *parent = nullptr);
