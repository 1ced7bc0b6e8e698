#pragma once

#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <optional>

// What tells the five system tools kinds apart, as data: routes, identity keys, table columns, filters,
// sort fields with the default first, date range keys, dictionaries. Every list keeps its order.
namespace SystemToolsKindTable {
using Entry = QPair<QString, QString>;
using Entries = QList<Entry>;

inline constexpr std::array kinds{SystemToolsKind::operationLogs, SystemToolsKind::loginLogs,
                                  SystemToolsKind::files, SystemToolsKind::clients,
                                  SystemToolsKind::pushRecords};

QString label(SystemToolsKind kind);
// The route base ("/monitor/operlog", …).
QString base(SystemToolsKind kind);
QString idKey(SystemToolsKind kind);
// The base followed by "/list", or "/page" for push records.
QString listRoute(SystemToolsKind kind);
// Key and column title, in table order.
Entries columns(SystemToolsKind kind);
Entries textFilters(SystemToolsKind kind);
Entries selectFilters(SystemToolsKind kind);
// The first is the default.
Entries sortFields(SystemToolsKind kind);
// {"orderByColumn": the first sort field, "isAsc": "descending"}; empty for a kind without sort fields.
Entries defaultSort(SystemToolsKind kind);
QStringList dictionaries(SystemToolsKind kind);

// The date range's request keys ("params[beginTime]", "params[endCreateTime]", …); none for clients.
struct DateKeys
{
    QString begin;
    QString end;
};
std::optional<DateKeys> dateKeys(SystemToolsKind kind);

// Every filter key a query of the kind may carry, in the order of the table.
QStringList filterKeys(SystemToolsKind kind);
// The fields the detail dialog shows after the columns (operation logs and push records).
Entries detailExtras(SystemToolsKind kind);

inline const QString orderByColumn = QStringLiteral("orderByColumn");
inline const QString isAsc = QStringLiteral("isAsc");
inline const QString ascending = QStringLiteral("ascending");
inline const QString descending = QStringLiteral("descending");
} // namespace SystemToolsKindTable
