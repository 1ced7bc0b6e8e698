/*
 * Describes how a cost entry type turns into list cells: every column joins a key, a title, a flex
 * and a sort column to a function that reads its text from a row. The page and the workbook both
 * read this one table, which is built on first use and then shared, so a column added or moved
 * here changes both.
 */
#include "features/cost_entries/types/desktop_cost_entry_type_columns.h"

namespace {

using TypeColumn = DesktopBaseDataColumnOf<DesktopCostEntryType>;

TypeColumn typeColumn(const QString &key, const QString &title, int flex, const QString &sortColumn,
                      TypeColumn::Cell cell)
{
    return TypeColumn::of({key, title, flex, sortColumn}, std::move(cell));
}

} // namespace

QString costEntryTypeTextOrDash(const QString &text)
{
    // Only the test trims: "  " becomes the dash, while " A " comes back with its spaces.
    return text.trimmed().isEmpty() ? QStringLiteral("—") : text;
}

const DesktopBaseDataColumnTable<DesktopCostEntryType> &costEntryTypeColumns()
{
    using Row = DesktopCostEntryType;
    // A sort column named here must also be in DesktopCostEntryTypeQuery::sortColumns(), or
    // toQueryParameters throws for it; an empty one names no sort column.
    static const DesktopBaseDataColumnTable<Row> table({
        typeColumn(QStringLiteral("entryType"), QStringLiteral("录入类型"), 2, QString(),
                   [](const Row &row) { return costEntryTypeLabel(row.entryType); }),
        typeColumn(QStringLiteral("typeName"), QStringLiteral("类型名称"), 3, QStringLiteral("typeName"),
                   [](const Row &row) { return row.typeName; })
            .dashedWhenBlank()
            .emphasized(),
        typeColumn(QStringLiteral("sortOrder"), QStringLiteral("排序"), 1, QStringLiteral("sortOrder"),
                   [](const Row &row) { return costEntryTypeSortOrderText(row.sortOrder); })
            .dashedWhenBlank(),
        typeColumn(QStringLiteral("status"), QStringLiteral("状态"), 1, QString(),
                   [](const Row &row) { return costEntryTypeStatusLabel(row.status); }),
        typeColumn(QStringLiteral("remark"), QStringLiteral("备注"), 3, QString(),
                   [](const Row &row) { return row.remark; })
            .dashedWhenBlank(),
    });
    return table;
}
