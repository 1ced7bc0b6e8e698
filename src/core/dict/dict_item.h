#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One entry of a service dictionary.
struct DictItem
{
    QString label;
    QString value;

    // "dictLabel" and "dictValue" in their text form; absent or null gives the empty text.
    static DictItem fromJson(const Json &map);

    friend bool operator==(const DictItem &a, const DictItem &b)
    {
        return a.label == b.label && a.value == b.value;
    }
};
