#pragma once

#include "service/local_service.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <string>

// The query of the last GET to the path, as "key=value" pairs in the order sent.
inline QStringList lastQueryPairs(const LocalService &service, const std::string &path)
{
    QStringList pairs;
    const auto requests = service.requests("GET", path);
    if (!requests.empty()) {
        for (const auto &[key, value] : requests.back().query) {
            pairs.append(QString::fromStdString(key + "=" + value));
        }
    }
    return pairs;
}
