#pragma once

#include "core/json.h"

#include <QtCore/QList>

// The object elements of an array, each read by Record::fromJson; anything but an array gives none.
template <typename Record>
QList<Record> jsonRecordsOf(const Json &list)
{
    QList<Record> records;
    if (!list.is_array()) {
        return records;
    }
    for (const Json &element : list) {
        if (element.is_object()) {
            records.append(Record::fromJson(element));
        }
    }
    return records;
}
