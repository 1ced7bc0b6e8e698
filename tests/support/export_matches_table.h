#pragma once

#include "kit/list/desktop_list_column_table.h"

#include <QtTest/QtTest>

// Checks that a list's workbook is its table: each workbook column is a column of the table with its
// title and, row by row, its text, except the columns of `ownCells`, whose header or cell is the
// workbook's own (which must be exactly the columns that declare one); a workbook cell the column's
// blank mark stands for on screen matches the mark. A failure is reported by QtTest; the caller
// returns on QTest::currentTestFailed().
// `table` is a list's column table (`DesktopListColumnTable`, `DesktopBaseDataColumnTable`): what it
// shows is read from its `columns()`.
template <typename Table, typename Row, typename Export>
void compareExportWithTable(const Table &table, const Export &exporter, const QList<Row> &rows,
                            const QStringList &ownCells)
{
    const DesktopListColumns<Row> columns = table.columns();
    QCOMPARE(columns.ownExportCells(), ownCells);
    const QList<DesktopListColumn<Row>> written = columns.exportedColumns();
    const QStringList headers = exporter.headers();
    QCOMPARE(headers.size(), written.size());
    QStringList titles;
    for (const DesktopListColumn<Row> &shown : columns.all()) {
        titles.append(shown.title);
    }
    const QStringList keys = columns.keys();
    for (qsizetype at = 0; at < written.size(); ++at) {
        const DesktopListColumn<Row> &column = written.at(at);
        if (!ownCells.contains(column.key)) {
            QVERIFY2(keys.contains(column.key), qPrintable(column.key));
        }
        if (keys.contains(column.key) && column.exportTitle.isEmpty()) {
            QCOMPARE(headers.at(at), titles.at(keys.indexOf(column.key)));
        }
    }
    for (const Row &row : rows) {
        const QStringList cells = exporter.cellsOf(row);
        QCOMPARE(cells.size(), written.size());
        for (qsizetype at = 0; at < written.size(); ++at) {
            const DesktopListColumn<Row> &column = written.at(at);
            if (ownCells.contains(column.key)) {
                continue;
            }
            const bool blank = column.showsBlankFor(cells.at(at));
            QCOMPARE(blank ? column.blank : cells.at(at), columns.cellOf(row, column.key));
        }
    }
}
