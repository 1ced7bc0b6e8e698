#pragma once

#include "core/errors.h"
#include "core/json.h"
#include "features/workers/worker_management_value_reader.h"

#include <QtCore/QList>

// One page of a worker list: the rows in reply order and the number of matching records on the
// service (not the number of rows).
template <typename Row>
struct WorkerManagementPage
{
    QList<Row> rows;
    qint64 total = 0;

    // "rows" must be a list of objects, each read by `readRow`; "total" a non-negative integer.
    template <typename RowReader>
    static WorkerManagementPage fromJson(const Json &body, RowReader readRow)
    {
        const Json &rows = workerManagementField(body, "rows");
        if (!rows.is_array()) {
            throw FormatError(QStringLiteral("rows must be a list."));
        }
        WorkerManagementPage page;
        page.rows.reserve(qsizetype(rows.size()));
        for (const Json &element : rows) {
            page.rows.append(readRow(readWorkerManagementMap(element, QStringLiteral("rows item"))));
        }
        page.total =
            readWorkerManagementNonNegativeInt(workerManagementField(body, "total"), QStringLiteral("total"));
        return page;
    }
};
