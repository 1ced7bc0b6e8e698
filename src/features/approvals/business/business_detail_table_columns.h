#pragma once

#include "features/approvals/business/business_detail_presentation.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <utility>

// One column of a business detail's lines table: its label, its width and the cell of a line.
template <typename Line>
struct BusinessDetailTableColumn
{
    QString label;
    // Logical pixels.
    double width = 0;
    std::function<QString(const Line &line)> cell;
};

// The lines table of a business detail under its title, so that a detail writes each column once:
// the columns' labels and widths and every line's cells come from the same columns.
template <typename Line>
BusinessDetailTablePresentation businessDetailTable(QString title,
                                                    const QList<BusinessDetailTableColumn<Line>> &columns,
                                                    const QList<Line> &lines)
{
    BusinessDetailTablePresentation table;
    table.title = std::move(title);
    for (const BusinessDetailTableColumn<Line> &column : columns) {
        table.columns.append({column.label, column.width});
    }
    table.rows.reserve(lines.size());
    for (const Line &line : lines) {
        QStringList cells;
        cells.reserve(columns.size());
        for (const BusinessDetailTableColumn<Line> &column : columns) {
            cells.append(column.cell(line));
        }
        table.rows.append(std::move(cells));
    }
    return table;
}
