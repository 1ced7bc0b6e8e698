#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One dictionary entry of the labour form's option lists.
struct DictItemVo
{
    QString dictLabel;
    QString dictValue;

    // The label and value in their text forms, empty when missing. A "dictSort" that is present and no
    // JSON number fails the read (FormatError), as a dictionary the service mangled would.
    static DictItemVo fromJson(const Json &map);

    friend bool operator==(const DictItemVo &, const DictItemVo &) = default;
};
