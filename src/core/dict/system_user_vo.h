#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// A user as user option lists show it.
struct SystemUserVo
{
    QString userId;
    QString userName;
    QString nickName;
    std::optional<QString> deptId;
    std::optional<QString> deptName;

    // "userId" a required id, "deptId" an optional one; "userName", "nickName" and "deptName" texts
    // or null, anything else a TypeError.
    static SystemUserVo fromJson(const Json &map);
};
