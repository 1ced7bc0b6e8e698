#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// One selectable option of a form: a dictionary entry, or a department of the tree (the payment and
// expense forms offer them).
struct DictOptionVo
{
    // The code stored on the record: the dictionary value or the department id.
    QString value;
    QString label;
    // Departments only: the label of the top-level department above this one.
    std::optional<QString> rootLabel;
    // Departments only: the root label and every label down to this one, joined by " / ".
    std::optional<QString> pathLabel;

    // A dictionary row: "dictValue" (else "value") and "dictLabel" (else "label") in their text
    // forms, empty when both are absent; never a root or path label.
    static DictOptionVo fromJson(const Json &map);

    friend bool operator==(const DictOptionVo &, const DictOptionVo &) = default;
};

// The first option whose trimmed value equals the trimmed value; a blank value finds nothing.
std::optional<DictOptionVo> findDictOptionByValue(const QList<DictOptionVo> &options, const QString &value);

// The departments of the department tree's response data (a list of roots, or a map holding it
// under "data"), depth first in pre-order. The roots only name the trees below them and are never
// options; a root without a label hides its tree. A node gives an option when it is not disabled
// and has an id and a label; its children are visited either way, under its label when it has one.
QList<DictOptionVo> parseDepartmentOptions(const Json &data);
