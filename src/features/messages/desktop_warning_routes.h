#pragma once

#include <QtCore/QString>

#include <optional>

// The feature code of the business list a warning's route leads to, or none. A full address counts
// by its path; a query or fragment is cut off; a route is an alias of a canonical path (with or
// without its leading "/") or the canonical path itself, matched exactly.
std::optional<QString> desktopWarningFeatureForRoute(const QString &route);
