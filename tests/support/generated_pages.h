#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <functional>

// The list replies of `total` generated rows with ids 1..total, `pageSize` each (one empty page when
// there are none), each built by `pageOf(ids, total)`.
inline QList<Json> generatedPages(int total, int pageSize,
                                  const std::function<Json(const QStringList &, qint64)> &pageOf)
{
    QList<Json> pages;
    for (int start = 0; start < total || pages.isEmpty(); start += pageSize) {
        QStringList ids;
        for (int id = start + 1; id <= std::min(total, start + pageSize); ++id) {
            ids.append(QString::number(id));
        }
        pages.append(pageOf(ids, total));
    }
    return pages;
}
