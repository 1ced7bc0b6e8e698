/*
 * Builds form options from JSON and finds them again by value. Dictionary rows convert one by one
 * through fromJson, while parseDepartmentOptions walks a department tree recursively and flattens
 * it into a list, carrying the labels passed on the way down.
 */
#include "core/dict/dict_option_vo.h"

#include "core/json_fields.h"

#include <QtCore/QStringList>

namespace {

const QString pathSeparator = QStringLiteral(" / ");

// Returns a reference, so the empty fallback is static. Missing or malformed children become an
// empty list, which ends the recursion.
const Json &childrenOf(const Json &node)
{
    static const Json none = Json::array();
    const Json &children = JsonFields::member(node, "children");
    return children.is_array() ? children : none;
}

void visitDepartments(const Json &nodes, const QStringList &path, const QString &rootLabel,
                      QList<DictOptionVo> &options)
{
    for (const Json &node : nodes) {
        if (!node.is_object()) {
            continue;
        }
        const JsonFields fields(node);
        const QString id = fields.text("id");
        const QString label = fields.text("label").trimmed();
        const Json &disabled = fields.value("disabled");
        // Only a real boolean true disables a node; a text such as "true" does not.
        const bool isDisabled = disabled.is_boolean() && disabled.get<bool>();
        QStringList ownPath = path;
        if (!label.isEmpty()) {
            ownPath.append(label);
        }
        if (!isDisabled && !id.isEmpty() && !label.isEmpty()) {
            // The root label is put in front only here, as ownPath starts below the root. Root
            // "A", node "B" and its child "C" give the child the path "A / B / C".
            options.append({id, label, rootLabel, (QStringList{rootLabel} + ownPath).join(pathSeparator)});
        }
        visitDepartments(childrenOf(node), ownPath, rootLabel, options);
    }
}

} // namespace

DictOptionVo DictOptionVo::fromJson(const Json &map)
{
    const JsonFields fields(map);
    DictOptionVo option;
    // The "dict" keys win over the plain ones when a row has both.
    option.value = fields.optionalText("dictValue").value_or(fields.text("value"));
    option.label = fields.optionalText("dictLabel").value_or(fields.text("label"));
    return option;
}

std::optional<DictOptionVo> findDictOptionByValue(const QList<DictOptionVo> &options, const QString &value)
{
    const QString wanted = value.trimmed();
    if (wanted.isEmpty()) {
        return std::nullopt;
    }
    for (const DictOptionVo &option : options) {
        // Both sides are trimmed for the comparison, but the option is returned with its value as
        // stored.
        if (option.value.trimmed() == wanted) {
            return option;
        }
    }
    return std::nullopt;
}

QList<DictOptionVo> parseDepartmentOptions(const Json &data)
{
    const Json &roots = data.is_object() ? JsonFields::member(data, "data") : data;
    QList<DictOptionVo> options;
    // Data of another shape gives an empty list, not an exception.
    if (!roots.is_array()) {
        return options;
    }
    for (const Json &root : roots) {
        if (!root.is_object()) {
            continue;
        }
        const QString rootLabel = JsonFields(root).text("label").trimmed();
        if (!rootLabel.isEmpty()) {
            visitDepartments(childrenOf(root), {}, rootLabel, options);
        }
    }
    return options;
}
