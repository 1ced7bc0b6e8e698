#pragma once

#include <QtCore/QString>

// The av areas of the worker adapters, each with the reads it maps (every one under the right
// `WorkersAvRights::read`): the attendance list and project options; the clock-in sites, the worker-app
// settings and project options; project options alone for the site form; the member list, project
// options and the three member dictionaries (unchanged).
namespace WorkersAvAreas {
inline const QString attendance = QStringLiteral("workers.attendance");
inline const QString sites = QStringLiteral("workers.sites");
inline const QString siteProjects = QStringLiteral("workers.siteProjects");
inline const QString members = QStringLiteral("workers.members");
} // namespace WorkersAvAreas

namespace WorkersAvRights {
inline const QString read = QStringLiteral("read");
} // namespace WorkersAvRights

// Registers the four areas with the av route registry.
void registerWorkersAvRoutes();
// Registers them first when they are not yet.
void ensureWorkersAvRoutes();
