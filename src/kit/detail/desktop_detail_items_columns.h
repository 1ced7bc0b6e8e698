#pragma once

#include "kit/detail/desktop_detail_items_table.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>

// One column of a detail's lines table: its title, its fixed width and the cell of a line.
template <typename Item>
struct DesktopDetailItemsColumn
{
    QString title;
    qreal width = 0;
    std::function<QString(const Item &item)> cell;
};

// The columns of a detail's lines table in order, each with its cell, so that a detail writes each
// column once: the table's titles and widths and every line's cells come from here.
template <typename Item>
class DesktopDetailItemsColumns final
{
public:
    explicit DesktopDetailItemsColumns(QList<DesktopDetailItemsColumn<Item>> columns)
        : m_columns(std::move(columns))
    {}

    QList<DesktopDetailItemsColumn<Item>> columns() const { return m_columns; }

    QStringList cellsOf(const Item &item) const
    {
        QStringList cells;
        for (const DesktopDetailItemsColumn<Item> &column : m_columns) {
            cells.append(column.cell(item));
        }
        return cells;
    }

    // The lines table of the items at the columns' widths, with its total line under it.
    DesktopDetailItemsWithTotal withTotal(const QString &stem, const QList<Item> &items,
                                          const QString &totalText) const
    {
        QStringList titles;
        QList<qreal> widths;
        for (const DesktopDetailItemsColumn<Item> &column : m_columns) {
            titles.append(column.title);
            widths.append(column.width);
        }
        QList<QStringList> rows;
        for (const Item &item : items) {
            rows.append(cellsOf(item));
        }
        DesktopDetailItemsTableOptions options;
        options.columnWidths = widths;
        return desktopDetailItemsWithTotal(stem, titles, rows, options, totalText);
    }

private:
    QList<DesktopDetailItemsColumn<Item>> m_columns;
};
