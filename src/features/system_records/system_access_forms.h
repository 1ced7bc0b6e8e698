#pragma once

#include "features/system_records/system_access_records.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

// The user and role forms the editors change in place while the administrator types, with the
// request bodies they build and the checks they apply first.

// The password a new user's form starts with, a build setting so that no build carries one in code.
QString systemDefaultInitialPassword();

class SystemUserForm final
{
public:
    SystemUserForm(QString id = {}, QString department = {}, QString name = {}, QString nickname = {},
                   std::optional<QString> password = std::nullopt, QString phone = {}, QString email = {},
                   QString sex = {}, QString status = QStringLiteral("0"), QString remark = {});

    // The "user" object of a user detail; the password is never read from the service.
    static SystemUserForm fromJson(const Json &user);
    // The message of a password that breaks the rules, or none.
    static std::optional<QString> passwordError(const QString &password);

    // The body; `self` when the form edits the signed-in user's own account, which then keeps its
    // department, roles and posts. Fails on the first broken rule.
    Json toJson(bool self) const;

    QString id;
    QString department;
    QString name;
    QString nickname;
    QString password;
    QString phone;
    QString email;
    QString sex;
    QString status;
    QString remark;
    // Insertion-ordered sets.
    QStringList roleIds;
    QStringList postIds;
    // False while the posts of a newly chosen department load.
    bool postsReady = true;
};

class SystemRoleForm final
{
public:
    SystemRoleForm() = default;

    static SystemRoleForm fromJson(const Json &role);
    Json toJson() const;

    QString roleId;
    QString name;
    QString key;
    qint64 sort = 1;
    QString status = QStringLiteral("0");
    QString remark;
    QString dataScope = QStringLiteral("5");
    bool menuCheckStrictly = true;
    bool deptCheckStrictly = true;
    QStringList menuIds;
    QStringList deptIds;
};

using SystemAccessForm = std::variant<SystemUserForm, SystemRoleForm>;

// The record id a form was loaded for; empty for a new record.
QString systemFormId(const SystemAccessForm &form);

struct SystemUserEditor
{
    SystemUserForm form;
    QList<SystemChoice> roles;
    QList<SystemChoice> posts;
    QList<SystemTreeNode> departments;
};

struct SystemRoleEditor
{
    SystemRoleForm form;
    // The menu tree, or the department tree when the data scope is edited.
    QList<SystemTreeNode> tree;
    QStringList checkedKeys;
};

// The editor the open form edits; shared so that the dialog changes the controller's own.
using SystemAccessEditor = std::variant<std::shared_ptr<SystemUserEditor>, std::shared_ptr<SystemRoleEditor>>;

namespace SystemDataScopes {
// "1" to "6" in order.
QStringList codes();
QString label(const QString &code);
} // namespace SystemDataScopes

// Adds the value unless it is there: the insertion-ordered sets of the forms.
void systemAddUnique(QStringList &set, const QString &value);
