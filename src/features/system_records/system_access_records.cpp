/*
 * Turns the service's JSON into records, choices and trees, and checks ids and paging before they
 * go into a request. Malformed replies raise FormatError, while bad caller input raises
 * ArgumentError, so the two can be told apart. Values reach text through systemId, and lists go
 * through systemMaps or systemIds, which refuse anything that is not an array. Trees are first
 * built by SystemTreeNode::fromJson and then checked as a whole for missing or repeated ids.
 */
#include "features/system_records/system_access_records.h"

#include "core/errors.h"
#include "core/files/path_segments.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <optional>

namespace SystemAccessFilterMap {

// A missing key and a key with an empty value look the same to the caller.
QString valueOf(const SystemAccessFilters &filters, const QString &key)
{
    for (const auto &[name, value] : filters) {
        if (name == key) {
            return value;
        }
    }
    return {};
}

// An existing entry is changed in place, which keeps the order of the filters and avoids a second
// entry that valueOf would never reach.
void set(SystemAccessFilters &filters, const QString &key, const QString &value)
{
    for (auto &entry : filters) {
        if (entry.first == key) {
            entry.second = value;
            return;
        }
    }
    filters.append({key, value});
}

} // namespace SystemAccessFilterMap

// The numbers are stored unchecked; a bad page or size surfaces only in toJson.
SystemAccessQuery::SystemAccessQuery(int pageNum, int size, SystemAccessFilters filters)
    : m_pageNum(pageNum)
    , m_size(size)
    , m_filters(std::move(filters))
{}

// The page must be given each time, while an omitted size or filter list carries over. An empty
// filter list that is passed in clears the filters.
SystemAccessQuery SystemAccessQuery::copyWith(int pageNum, std::optional<int> size,
                                              std::optional<SystemAccessFilters> filters) const
{
    return SystemAccessQuery(pageNum, size.value_or(m_size), filters ? std::move(*filters) : m_filters);
}

Json SystemAccessQuery::toJson() const
{
    if (m_pageNum < 1 || m_size < 1 || m_size > 100) {
        throw ArgumentError(QStringLiteral("query"), QStringLiteral("分页参数无效"));
    }
    Json json = Json::object();
    json["pageNum"] = m_pageNum;
    json["pageSize"] = m_size;
    // Empty filters are left out of the request. Filters are written after the paging members, so
    // one named "pageNum" would replace the page.
    for (const auto &[key, value] : m_filters) {
        if (!value.isEmpty()) {
            json[JsonText::toStd(key)] = JsonText::toStd(value);
        }
    }
    return json;
}

SystemAccessRecord::SystemAccessRecord(Json row, const char *idKey, const char *nameKey,
                                       const QString &missingId)
    : m_row(std::move(row))
    , m_nameKey(nameKey)
{
    // text() reads m_row, which is already filled here, whereas the row parameter has been moved
    // from. Throwing on an empty id means that no record exists without one.
    m_id = text(idKey);
    if (m_id.isEmpty()) {
        throw FormatError(missingId);
    }
}

SystemAccessRecord::~SystemAccessRecord() = default;

QString SystemAccessRecord::text(const char *key) const
{
    return m_row.is_object() && m_row.contains(key) ? systemId(m_row[key]) : QString();
}

QString SystemAccessRecord::name() const
{
    return text(m_nameKey);
}

QString SystemAccessRecord::status() const
{
    return text("status");
}

QString SystemAccessRecord::created() const
{
    return text("createTime");
}

SystemUser::SystemUser(Json row)
    : SystemAccessRecord(std::move(row), "userId", "userName", QStringLiteral("用户缺少身份"))
{}

SystemRole::SystemRole(Json row)
    : SystemAccessRecord(std::move(row), "roleId", "roleName", QStringLiteral("角色缺少身份"))
{}

namespace {

QString recordMemberText(const Json &object, const char *key)
{
    return object.is_object() && object.contains(key) ? systemId(object[key]) : QString();
}

SystemChoice choiceOf(const Json &object, const char *idKey, const char *labelKey)
{
    SystemChoice choice;
    choice.id = recordMemberText(object, idKey);
    choice.label = recordMemberText(object, labelKey);
    // A missing status counts as "0", so the choice stays enabled; a status that is present with
    // any other text disables it.
    const QString status = object.is_object() && object.contains("status")
                               ? recordMemberText(object, "status")
                               : QStringLiteral("0");
    choice.disabled = status != QStringLiteral("0");
    return choice;
}

} // namespace

QList<const SystemTreeNode *> SystemTreeNode::all() const
{
    // Depth first without recursion: a stack of the nodes still to visit, the next sibling last.
    QList<const SystemTreeNode *> nodes;
    // The pointers lead into this node and its descendants, so they hold only while the tree is
    // neither changed nor destroyed.
    QList<const SystemTreeNode *> pending{this};
    while (!pending.isEmpty()) {
        const SystemTreeNode *node = pending.takeLast();
        nodes.append(node);
        // Children are pushed last to first so that the first is taken next. A root with children
        // A and B, where A has child A1, gives root, A, A1, B.
        for (qsizetype at = node->children.size() - 1; at >= 0; --at) {
            pending.append(&node->children.at(at));
        }
    }
    return nodes;
}

SystemTreeNode SystemTreeNode::fromJson(const Json &object)
{
    // The objects breadth first, each after its parent, then the nodes made from the deepest up, so
    // the service's nesting never deepens the stack; more than maxDepth levels is refused.
    struct Entry
    {
        const Json *json;
        int depth;
        QList<qsizetype> children;
    };
    QList<Entry> entries{{&object, 0, {}}};
    // The list grows while it is walked, so the loop uses an index and reads the size again each
    // time; iterators would not survive the appends.
    for (qsizetype at = 0; at < entries.size(); ++at) {
        const Json &json = *entries.at(at).json;
        if (!json.is_object() || !json.contains("children") || json["children"].is_null()) {
            continue;
        }
        const Json &children = json["children"];
        if (!children.is_array()) {
            throw FormatError(QStringLiteral("系统管理列表格式异常"));
        }
        const int depth = entries.at(at).depth + 1;
        for (const Json &child : children) {
            // The root has depth 0, so with a maxDepth of 3 the depths 0, 1 and 2 pass and a child
            // at depth 3 is refused.
            if (!child.is_object() || depth >= maxDepth) {
                throw FormatError(QStringLiteral("系统管理响应格式异常"));
            }
            // The current size is the index the child gets from the append that follows, so these
            // two lines must stay in this order.
            entries[at].children.append(entries.size());
            entries.append({&child, depth, {}});
        }
    }
    QList<std::optional<SystemTreeNode>> made(entries.size());
    // A child's index is higher than its parent's, so going backwards finds the children ready.
    // With root 0, A 1, B 2 and A1 3, node 1 takes 3 and then node 0 takes 1 and 2.
    for (qsizetype at = entries.size() - 1; at >= 0; --at) {
        const Json &json = *entries.at(at).json;
        SystemTreeNode node;
        node.id = recordMemberText(json, "id");
        node.label = recordMemberText(json, "label");
        node.disabled = json.is_object() && json.contains("disabled") && json["disabled"].is_boolean() &&
                        json["disabled"].get<bool>();
        for (const qsizetype child : entries.at(at).children) {
            node.children.append(std::move(*made[child]));
            // Each node has one parent, so its emptied slot can be released at once.
            made[child].reset();
        }
        made[at].emplace(std::move(node));
    }
    return std::move(*made.front());
}

QString systemId(const Json &value)
{
    return JsonText::textOrEmpty(value);
}

Json systemMap(const Json &value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("系统管理响应格式异常"));
    }
    return value;
}

QList<Json> systemMaps(const Json &value)
{
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("系统管理列表格式异常"));
    }
    QList<Json> maps;
    // One element that is not an object refuses the whole list; none is skipped.
    for (const Json &element : value) {
        maps.append(systemMap(element));
    }
    return maps;
}

QStringList systemIds(const Json &value)
{
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("系统管理选中项格式异常"));
    }
    QStringList ids;
    // Elements are converted without a check, so the result has as many entries as the array and
    // may hold empty text.
    for (const Json &element : value) {
        ids.append(systemId(element));
    }
    return ids;
}

namespace SystemAccessIds {

namespace {

bool unusable(const QString &text)
{
    // A comma inside one id would read as two ids wherever ids are joined into a list.
    return text.trimmed().isEmpty() || text.contains(QLatin1Char(','));
}

QString formComponent(const QString &text)
{
    // Percent encoding has already turned a literal plus into %2B and a literal percent sign into
    // %25, so a remaining %20 can only be a space: "a b+c" becomes "a+b%2Bc".
    return QString::fromLatin1(QUrl::toPercentEncoding(text).replace("%20", "+"));
}

} // namespace

QString id(const QString &text)
{
    if (unusable(text)) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("记录身份无效"), text);
    }
    return encodePathSegment(text, PathSegmentEncoding::uriComponent);
}

// For operations that must not touch the record with id "1". The general check runs first, so an
// unusable id reports ArgumentError and only the protected one reports StateError.
QString mutableId(const QString &text)
{
    const QString segment = id(text);
    if (text == QStringLiteral("1")) {
        throw StateError(protectedMessage);
    }
    return segment;
}

void ids(const QStringList &list, bool allowEmpty)
{
    // Duplicates show as a smaller set: "3", "3" makes a set of one against a list of two.
    // allowEmpty lifts only the ban on an empty list; the entries are still checked.
    if ((list.isEmpty() && !allowEmpty) || QSet<QString>(list.begin(), list.end()).size() != list.size()) {
        throw ArgumentError(QStringLiteral("ids"), QStringLiteral("请选择有效记录"));
    }
    for (const QString &each : list) {
        if (unusable(each)) {
            throw ArgumentError(QStringLiteral("ids"), QStringLiteral("记录身份无效"), each);
        }
    }
}

QString query(const QString &path, const QList<QPair<QString, QString>> &parameters)
{
    QStringList pairs;
    for (const auto &[name, value] : parameters) {
        // An empty value leaves just the name, without an equals sign: path "/a" with b empty and
        // c as "d e" gives "/a?b&c=d+e". The path is used as given, so it must not already hold a
        // query.
        pairs.append(value.isEmpty() ? formComponent(name)
                                     : formComponent(name) + QLatin1Char('=') + formComponent(value));
    }
    return path + QLatin1Char('?') + pairs.join(QLatin1Char('&'));
}

QList<SystemTreeNode> tree(const Json &value)
{
    QList<SystemTreeNode> roots;
    for (const Json &object : systemMaps(value)) {
        roots.append(SystemTreeNode::fromJson(object));
    }
    // One set serves all roots, so an id may not recur even in a different branch or under another
    // root.
    QSet<QString> seen;
    for (const SystemTreeNode &root : roots) {
        for (const SystemTreeNode *node : root.all()) {
            if (node->id.trimmed().isEmpty() || seen.contains(node->id)) {
                throw FormatError(QStringLiteral("权限树记录身份缺失或重复"));
            }
            seen.insert(node->id);
        }
    }
    return roots;
}

SystemChoice roleChoice(const Json &role)
{
    SystemChoice choice = choiceOf(role, "roleId", "roleName");
    // Only a literal true in "flag" preselects the role; missing, null or text values leave it
    // unselected.
    choice.selected =
        role.is_object() && role.contains("flag") && role["flag"].is_boolean() && role["flag"].get<bool>();
    return choice;
}

SystemChoice postChoice(const Json &post)
{
    return choiceOf(post, "postId", "postName");
}

} // namespace SystemAccessIds
