#pragma once

#include "core/json.h"

#include <QtCore/QString>

#include <optional>

// The signed-in user as the profile route returns it.
struct ProfileUserVo
{
    QString userId;
    std::optional<QString> tenantId;
    std::optional<QString> deptId;
    QString userName;
    QString nickName;
    std::optional<QString> email;
    std::optional<QString> phonenumber;
    std::optional<QString> sex;
    std::optional<QString> avatar;
    std::optional<QString> deptName;
    std::optional<QString> postName;

    // The nickname, or the user name when the nickname is empty.
    QString displayName() const;

    static ProfileUserVo fromJson(const Json &map);
    // Absent or null: empty; a text as it is; anything else its text form.
    static QString readString(const Json &map, const char *key);
    // Absent, null or an empty text: none; a text as it is; anything else its text form.
    static std::optional<QString> readOptionalString(const Json &map, const char *key);
};

// The whole profile reply.
struct ProfileVo
{
    std::optional<ProfileUserVo> user;
    // The names of the user's roles and posts, each as one text.
    QString roleGroup;
    QString postGroup;

    static ProfileVo fromJson(const Json &map);
};

// What a save sends.
struct UserProfileUpdateBo
{
    QString nickName;
    QString email;
    QString phonenumber;
    QString sex;

    // "sex" only when it is not empty.
    Json toJson() const;
};
