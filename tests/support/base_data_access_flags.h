#pragma once

#include "kit/base_data/desktop_base_data_page_definition.h"

#include <QtCore/QString>

// The five flags a base-data page was built with, as "rcedx" letters (read, create, edit, delete,
// export), a "-" for each right it lacks.
inline QString baseDataFlagsOf(const DesktopBaseDataAccess &access)
{
    QString flags;
    flags += access.read ? QLatin1Char('r') : QLatin1Char('-');
    flags += access.create ? QLatin1Char('c') : QLatin1Char('-');
    flags += access.edit ? QLatin1Char('e') : QLatin1Char('-');
    flags += access.remove ? QLatin1Char('d') : QLatin1Char('-');
    flags += access.exportList ? QLatin1Char('x') : QLatin1Char('-');
    return flags;
}

// The same five, asked at the moment of use.
inline QString baseDataLiveFlagsOf(const DesktopBaseDataAccess &access)
{
    QString flags;
    flags += access.canReadNow() ? QLatin1Char('r') : QLatin1Char('-');
    flags += access.canCreateNow() ? QLatin1Char('c') : QLatin1Char('-');
    flags += access.canEditNow() ? QLatin1Char('e') : QLatin1Char('-');
    flags += access.canDeleteNow() ? QLatin1Char('d') : QLatin1Char('-');
    flags += access.canExportNow() ? QLatin1Char('x') : QLatin1Char('-');
    return flags;
}
