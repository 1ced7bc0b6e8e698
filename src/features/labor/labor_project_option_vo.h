#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A project a labour report may be made for, as the project selector gives it.
struct LaborProjectOptionVo
{
    QString projectId;
    QString projectNo;
    QString projectName;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;
    std::optional<QString> establishDate;
    std::optional<QString> entryDate;
    std::optional<QString> exitDate;

    // Ids and texts in their text forms, empty when missing or null; the dates none then.
    static LaborProjectOptionVo fromJson(const Json &map);

    friend bool operator==(const LaborProjectOptionVo &, const LaborProjectOptionVo &) = default;
};
