#pragma once

#include "kit/detail/desktop_detail_items_table.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>
#include <utility>

// One column of a detail's lines table: its title, its fixed width, the cell of a line and how the
// cells stand in it.
template <typename Item>
struct DesktopDetailItemsColumn
{
    QString title;
    qreal width = 0;
    std::function<QString(const Item &item)> cell;
    Qt::Alignment alignment = Qt::AlignHCenter;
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

    QStringList titles() const
    {
        QStringList titles;
        for (const DesktopDetailItemsColumn<Item> &column : m_columns) {
            titles.append(column.title);
        }
        return titles;
    }

    QList<QStringList> rowsOf(const QList<Item> &items) const
    {
        QList<QStringList> rows;
        rows.reserve(items.size());
        for (const Item &item : items) {
            rows.append(cellsOf(item));
        }
        return rows;
    }

    // The columns' fixed widths, and their alignments where any column stands otherwise than centred.
    DesktopDetailItemsTableOptions options() const
    {
        QList<qreal> widths;
        QList<Qt::Alignment> alignments;
        for (const DesktopDetailItemsColumn<Item> &column : m_columns) {
            widths.append(column.width);
            alignments.append(column.alignment);
        }
        DesktopDetailItemsTableOptions options;
        options.columnWidths = widths;
        if (!std::all_of(alignments.cbegin(), alignments.cend(),
                         [](Qt::Alignment alignment) { return alignment == Qt::AlignHCenter; })) {
            options.alignments = alignments;
        }
        return options;
    }

    // The lines table of the items at the columns' widths.
    DesktopDetailItemsTable *table(const QList<Item> &items) const
    {
        return new DesktopDetailItemsTable(titles(), rowsOf(items), options());
    }

    // The lines table of the items at the columns' widths, with its total line under it.
    DesktopDetailItemsWithTotal withTotal(const QString &stem, const QList<Item> &items,
                                          const QString &totalText) const
    {
        return desktopDetailItemsWithTotal(stem, titles(), rowsOf(items), options(), totalText);
    }

private:
    QList<DesktopDetailItemsColumn<Item>> m_columns;
};
