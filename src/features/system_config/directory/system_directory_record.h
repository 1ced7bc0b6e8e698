#pragma once

#include "core/json.h"
#include "features/system_records/system_access_records.h"
#include "shell/navigation/system_access_vocabulary.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One record of a directory kind as the service sent it, kept whole in its members' order.
class SystemDirectoryRecord final
{
public:
    // FormatError "管理记录缺少身份" when the kind's identity key has no text.
    SystemDirectoryRecord(SystemDirectoryKind kind, Json values);

    SystemDirectoryKind kind() const { return m_kind; }
    const Json &values() const { return m_values; }
    // The text form of a member: empty when missing or null, a number's decimal text; not trimmed.
    QString text(const QString &key) const;
    QString id() const { return m_id; }
    QString name() const;

private:
    SystemDirectoryKind m_kind;
    Json m_values;
    QString m_id;
};

using SystemDirectoryPage = SystemAccessPage<SystemDirectoryRecord>;

// The text form of a member of a JSON object (empty for a missing or null member).
QString systemDirectoryText(const Json &values, const QString &key);

// The department trees of a flat department list: a department whose "parentId" is no listed
// department's id (none, "0" or one left out) is a root; roots and children keep the list's order; a
// department whose "status" is "1" is disabled. FormatError "部门树身份异常" for an empty or repeated
// "deptId", "部门树存在循环" for departments that no root reaches, "部门树层级过深" beyond 256 levels.
QList<SystemTreeNode> systemDepartmentTree(const QList<Json> &departments);
