#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// One row of a data table: its identity and its cell texts, computed once when the page loads.
// `cells` holds one text per column of the page's full column list (a column with a cell builder
// still has a slot); a missing entry shows as an empty cell.
struct DesktopTableRowData
{
    QString id = {};
    QStringList cells = {};
    QString semanticLabel = {};
};
