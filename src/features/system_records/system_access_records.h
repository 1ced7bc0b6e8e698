#pragma once

#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

// The paging, record, option and tree values of the system management lists and forms, with the
// readers and id checks every system management API applies to the service's JSON.

// The filters of a list query by request parameter name, in the order they were set; an empty value
// is a filter that is off.
using SystemAccessFilters = QList<QPair<QString, QString>>;

namespace SystemAccessFilterMap {
QString valueOf(const SystemAccessFilters &filters, const QString &key);
// Replaces the value in place, or appends the key.
void set(SystemAccessFilters &filters, const QString &key, const QString &value);
} // namespace SystemAccessFilterMap

class SystemAccessQuery final
{
public:
    SystemAccessQuery(int pageNum = 1, int size = 10, SystemAccessFilters filters = {});

    int pageNum() const { return m_pageNum; }
    int size() const { return m_size; }
    const SystemAccessFilters &filters() const { return m_filters; }

    SystemAccessQuery copyWith(int pageNum, std::optional<int> size = std::nullopt,
                               std::optional<SystemAccessFilters> filters = std::nullopt) const;
    // "pageNum", "pageSize" and every filter that is on; ArgumentError "分页参数无效" first when the
    // page is below 1 or the size outside 1 to 100.
    Json toJson() const;

    bool operator==(const SystemAccessQuery &other) const = default;

private:
    int m_pageNum;
    int m_size;
    SystemAccessFilters m_filters;
};

// One row of the users or roles list, kept whole. Records are compared by identity.
class SystemAccessRecord
{
public:
    virtual ~SystemAccessRecord();

    const Json &row() const { return m_row; }
    QString id() const { return m_id; }
    QString name() const;
    QString status() const;
    QString created() const;
    // The super administrator's own record.
    bool isProtected() const { return m_id == QStringLiteral("1"); }
    // The text of any other key of the row.
    QString text(const char *key) const;

protected:
    // FormatError `missingId` when the id key's text is empty.
    SystemAccessRecord(Json row, const char *idKey, const char *nameKey, const QString &missingId);

private:
    Json m_row;
    QString m_id;
    const char *m_nameKey;
};

class SystemUser final : public SystemAccessRecord
{
public:
    explicit SystemUser(Json row);
};

class SystemRole final : public SystemAccessRecord
{
public:
    explicit SystemRole(Json row);
};

using SystemAccessRecordPtr = std::shared_ptr<const SystemAccessRecord>;

template <typename Row>
struct SystemAccessPage
{
    QList<Row> rows;
    qint64 total = 0;
};

struct SystemChoice
{
    QString id;
    QString label;
    // The option's record is not in normal status: shown, not pickable.
    bool disabled = false;
    // Already granted to the user being edited.
    bool selected = false;

    bool operator==(const SystemChoice &other) const = default;
};

struct SystemTreeNode
{
    QString id;
    QString label;
    bool disabled = false;
    QList<SystemTreeNode> children;

    // The deepest a tree read from the service may be.
    static constexpr int maxDepth = 256;

    // The node, then each child's `all`, depth first.
    QList<const SystemTreeNode *> all() const;
    // "id" and "label" as texts, disabled only when "disabled" is true, the children read in order.
    // FormatError "系统管理列表格式异常" for children that are no list, "系统管理响应格式异常" for a child
    // that is no object or one beyond maxDepth levels.
    static SystemTreeNode fromJson(const Json &object);
};

// The readers of the service's JSON.
QString systemId(const Json &value);
// FormatError "系统管理响应格式异常" for anything but an object.
Json systemMap(const Json &value);
// FormatError "系统管理列表格式异常" for anything but an array.
QList<Json> systemMaps(const Json &value);
// FormatError "系统管理选中项格式异常" for anything but an array.
QStringList systemIds(const Json &value);

// The id checks that keep blank, comma-carrying and protected ids from reaching the service.
namespace SystemAccessIds {
inline const QString protectedMessage = QStringLiteral("不允许维护超级管理员记录");
// ArgumentError "记录身份无效" for a blank id or one with a comma; the id as one path segment.
QString id(const QString &text);
// `id`, then StateError "不允许维护超级管理员记录" for "1".
QString mutableId(const QString &text);
// ArgumentError "请选择有效记录" for an empty list (unless allowed) or a repeated id, then
// "记录身份无效" for any blank id or one with a comma.
void ids(const QStringList &ids, bool allowEmpty = false);
// The path with the parameters form-encoded in order; an empty value travels as its bare name.
QString query(const QString &path, const QList<QPair<QString, QString>> &parameters);
// The roots; FormatError "权限树记录身份缺失或重复" when any node's id is blank or repeated.
QList<SystemTreeNode> tree(const Json &value);
SystemChoice roleChoice(const Json &role);
SystemChoice postChoice(const Json &post);
} // namespace SystemAccessIds
