#pragma once

#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>

// What differs between the kinds of the organisation directory and the dictionaries beyond the shell's
// vocabulary (`SystemDirectoryKinds`: title, route segment, identity key, feature code): the name key,
// the list's body member and paging, export, the allowed filter keys, the text filters and columns of
// the page, its least width and the form's width.
namespace SystemDirectoryKindTable {

using Pair = QPair<QString, QString>;

inline constexpr std::array<SystemDirectoryKind, 5> kinds{
    SystemDirectoryKind::departments, SystemDirectoryKind::posts, SystemDirectoryKind::dictionaryTypes,
    SystemDirectoryKind::dictionaryData, SystemDirectoryKind::notices};

// "/system/" and the route segment.
QString base(SystemDirectoryKind kind);
QString nameKey(SystemDirectoryKind kind);
// "data" for departments, read whole; "rows" for the paged kinds.
bool paged(SystemDirectoryKind kind);
bool isDictionary(SystemDirectoryKind kind);
bool exportable(SystemDirectoryKind kind);
// The filter keys a list query of the kind may carry.
const QStringList &filterKeys(SystemDirectoryKind kind);
// The page's text filters, key and label, in order.
const QList<Pair> &textFilters(SystemDirectoryKind kind);
// The page's columns, label and record key, in order (the actions column follows).
const QList<Pair> &columns(SystemDirectoryKind kind);
int minimumTableWidth(SystemDirectoryKind kind);
int formWidth(SystemDirectoryKind kind);

} // namespace SystemDirectoryKindTable
