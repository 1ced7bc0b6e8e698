#pragma once

#include "core/json.h"

#include <QtCore/QString>

// One project the user may book costs on, with the details the entry keeps as its snapshot.
struct CostEntryProjectOption
{
    QString id;
    QString projectName;
    QString projectNo;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerName;

    // "projectId" by the required-id reader; every text unchanged, empty when absent.
    static CostEntryProjectOption fromJson(const Json &map);
    // What a list of projects shows: the project name, then " · " and the client when it is not blank.
    QString menuLabel() const;

    friend bool operator==(const CostEntryProjectOption &, const CostEntryProjectOption &) = default;
};
