#pragma once

#include "core/json.h"

#include <QtCore/QString>

// A project as the project selectors of other forms offer it (payments, expense applications,
// material issues). Texts are empty when absent; ids are
// read as ids (numbers give their digits).
struct ProjectVo
{
    QString projectId;
    QString projectName;
    QString projectNo;
    QString clientName;
    QString clientPrincipal;
    QString projectManagerId;
    QString projectManagerName;

    static ProjectVo fromJson(const Json &map);

    friend bool operator==(const ProjectVo &, const ProjectVo &) = default;
};
