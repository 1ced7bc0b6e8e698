/*
 * Reads members of the service's JSON as text and builds two things on that: a single record with
 * a checked identity, and the forest of departments. A record takes its member names from the kind
 * tables. The tree copies ids and parent ids into parallel lists, has the forest check and arrange
 * them, and makes each node from the index it is handed.
 */
#include "features/system_config/directory/system_directory_record.h"

#include "core/errors.h"
#include "core/tree/desktop_forest.h"
#include "features/system_config/directory/system_directory_kind_table.h"

QString systemDirectoryText(const Json &values, const QString &key)
{
    const std::string name = key.toStdString();
    return values.is_object() && values.contains(name) ? systemId(values[name]) : QString();
}

// The identity is read from m_values, not from the moved-from parameter, so m_values must stay
// declared before m_id.
SystemDirectoryRecord::SystemDirectoryRecord(SystemDirectoryKind kind, Json values)
    : m_kind(kind)
    , m_values(std::move(values))
    , m_id(systemDirectoryText(m_values, SystemDirectoryKinds::idKey(kind)))
{
    if (m_id.isEmpty()) {
        throw FormatError(QStringLiteral("管理记录缺少身份"));
    }
}

QString SystemDirectoryRecord::text(const QString &key) const
{
    return systemDirectoryText(m_values, key);
}

QString SystemDirectoryRecord::name() const
{
    return text(SystemDirectoryKindTable::nameKey(m_kind));
}

QList<SystemTreeNode> systemDepartmentTree(const QList<Json> &departments)
{
    QStringList ids;
    QStringList parents;
    ids.reserve(departments.size());
    parents.reserve(departments.size());
    for (const Json &department : departments) {
        ids.append(systemDirectoryText(department, QStringLiteral("deptId")));
        parents.append(systemDirectoryText(department, QStringLiteral("parentId")));
    }
    // ids, parents and departments share one index, so a skipped department would give nodes
    // another's label.
    const DesktopForest forest =
        DesktopForest::of(ids, parents,
                          {QStringLiteral("部门树身份异常"), QStringLiteral("部门树存在循环"),
                           QStringLiteral("部门树层级过深")});
    return forest.build<SystemTreeNode>(
        [&departments, &ids](qsizetype index, QList<SystemTreeNode> children) {
            SystemTreeNode node;
            node.id = ids.at(index);
            node.label = systemDirectoryText(departments.at(index), QStringLiteral("deptName"));
            node.disabled =
                systemDirectoryText(departments.at(index), QStringLiteral("status")) == QStringLiteral("1");
            node.children = std::move(children);
            return node;
        });
}
