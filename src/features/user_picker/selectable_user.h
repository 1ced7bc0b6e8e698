#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

// A user of the tenant as the user picker lists it.
struct SelectableUser
{
    QString userId;
    QString userName;
    QString nickName;
    QString deptName;
    QString phonenumber;
    QString status;
    QString createTime;

    // The nick name when it is not empty, else the user name.
    QString displayName() const;
    // Only users with a trimmed id and display name can be picked.
    bool hasIdentity() const;

    static SelectableUser fromJson(const Json &map);

    friend bool operator==(const SelectableUser &, const SelectableUser &) = default;
};

// One page of the users that match the picker's filters.
struct UserSelectionPage
{
    QList<SelectableUser> users;
    qint64 total = 0;
};

// One node of the picker's department tree.
struct UserSelectionDepartment
{
    QString id;
    QString label;
    bool disabled = false;
    QList<UserSelectionDepartment> children;

    static UserSelectionDepartment fromJson(const Json &map);
};
