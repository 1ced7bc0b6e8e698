/*
 * Turns the service's JSON into definition rows and category options, and the list query into a
 * path and parameters. Parsing is strict about identity: a blank id or name throws, while an
 * unreadable status only leaves its field unset. The query is a value type whose copy methods
 * return a changed copy, and its filters can also be read and written by key. The category tree is
 * flattened into one list in a single walk, each option carrying its full path.
 */
#include "features/workflow_admin/desktop_workflow_definition_records.h"

#include "core/api_response.h"
#include "core/errors.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <vector>

namespace {

// These keys name the filters for filterKeys and its accessors, and the first two are also the
// request's parameter names, so renaming one changes both uses.
const QString flowNameKey = QStringLiteral("flowName");
const QString categoryKey = QStringLiteral("category");
const QString unpublishedKey = QStringLiteral("unpublished");

// The whole decimal number of the value's text form (a number as its digits); none for anything else,
// a boolean or a fraction such as 1.0 included.
std::optional<int> wholeNumberOf(const Json &value)
{
    if (value.is_null() || value.is_boolean() || value.is_object() || value.is_array()) {
        return std::nullopt;
    }
    // At most nine digits, so the conversion cannot overflow an int: 999999999 passes and "+5"
    // gives 5, but 1234567890 gives none although it would fit.
    static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]{1,9}$"));
    const QString text = JsonText::textOf(value);
    if (!digits.match(text).hasMatch()) {
        return std::nullopt;
    }
    return text.toInt();
}

} // namespace

DesktopWorkflowDefinition DesktopWorkflowDefinition::fromJson(const Json &json)
{
    const auto text = [&json](const char *key) { return JsonText::textOrEmpty(Envelope::member(json, key)); };
    DesktopWorkflowDefinition definition;
    // Trimmed before the test below, so an id of spaces counts as missing.
    definition.id = text("id").trimmed();
    definition.flowName = text("flowName").trimmed();
    if (definition.id.isEmpty() || definition.flowName.isEmpty()) {
        throw FormatError(QStringLiteral("流程定义缺少身份或名称"));
    }
    definition.categoryName = text("categoryName");
    definition.version = text("version");
    // Any whole number is kept, not just 0 and 1, so a reader of these two fields must allow for
    // other values as well as none.
    definition.isPublish = wholeNumberOf(Envelope::member(json, "isPublish"));
    definition.activityStatus = wholeNumberOf(Envelope::member(json, "activityStatus"));
    return definition;
}

QStringList DesktopWorkflowDefinitionQuery::filterKeys()
{
    return {flowNameKey, categoryKey, unpublishedKey};
}

QString DesktopWorkflowDefinitionQuery::filterValue(const QString &key) const
{
    if (key == flowNameKey) {
        return flowName;
    }
    if (key == categoryKey) {
        return category;
    }
    if (key == unpublishedKey) {
        return unpublished ? QStringLiteral("true") : QStringLiteral("false");
    }
    // An unknown key gives an empty string here and is ignored by the setter, so neither fails on
    // a key it does not know.
    return {};
}

void DesktopWorkflowDefinitionQuery::setFilterValue(const QString &key, const QString &value)
{
    if (key == flowNameKey) {
        flowName = value;
    } else if (key == categoryKey) {
        category = value;
    } else if (key == unpublishedKey) {
        // Only the exact text "true" switches this on; "True" or "1" switches it off.
        unpublished = value == QLatin1String("true");
    }
}

DesktopWorkflowDefinitionQuery
DesktopWorkflowDefinitionQuery::copyWith(int page, std::optional<QString> name, std::optional<QString> chosen,
                                         std::optional<bool> unpublishedOnes) const
{
    DesktopWorkflowDefinitionQuery copy = *this;
    copy.pageNum = page;
    // An argument left out keeps the current value, while an empty string replaces it. Clearing a
    // filter therefore means passing an empty string, not nullopt.
    copy.flowName = name.value_or(flowName);
    copy.category = chosen.value_or(category);
    copy.unpublished = unpublishedOnes.value_or(unpublished);
    return copy;
}

DesktopWorkflowDefinitionQuery DesktopWorkflowDefinitionQuery::withOrderBy(const QString &column,
                                                                           const QString &direction) const
{
    // A new order changes which rows fall on which page, so the copy starts again at page 1.
    DesktopWorkflowDefinitionQuery copy = copyWith(1);
    copy.orderByColumn = column;
    copy.isAsc = direction;
    return copy;
}

QueryParameters DesktopWorkflowDefinitionQuery::toQueryParameters() const
{
    // The unpublished flag is not a parameter because it selects the path in listPath. The order
    // fields are not sent either, yet they still count when two queries are compared.
    QueryParameters parameters;
    appendDesktopListPaging(parameters, pageNum, pageSize);
    appendTrimmedListParameter(parameters, flowNameKey, flowName);
    if (!category.isEmpty() && category != QLatin1String("0")) {
        parameters.append({categoryKey, category});
    }
    return parameters;
}

QString DesktopWorkflowDefinitionQuery::listPath() const
{
    return unpublished ? QStringLiteral("/workflow/definition/unPublishList")
                       : QStringLiteral("/workflow/definition/list");
}

QList<DesktopWorkflowCategoryOption> DesktopWorkflowCategoryOption::parseTree(const Json &nodes)
{
    // One list still to walk: its nodes from `next` on, under the parent's id and path.
    struct Level
    {
        const Json *nodes;
        std::size_t next;
        QString parentId;
        QString parentPath;
    };
    if (!nodes.is_array()) {
        throw FormatError(QStringLiteral("流程分类响应格式异常"));
    }
    const QString invalid = QStringLiteral("流程分类身份或名称异常");
    QList<DesktopWorkflowCategoryOption> options;
    QSet<QString> seen;
    // An explicit stack makes the walk depth first. Its levels point into the caller's tree, which
    // must stay unchanged until the walk returns.
    std::vector<Level> levels{{&nodes, 0, QString(), QString()}};
    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next >= level.nodes->size()) {
            levels.pop_back();
            continue;
        }
        // The position moves on before the children are pushed, so the walk resumes at the next
        // sibling once they are done.
        const Json &node = (*level.nodes)[level.next++];
        if (!node.is_object()) {
            throw FormatError(QStringLiteral("流程分类节点格式异常"));
        }
        const QString id = JsonText::textOrEmpty(Envelope::member(node, "id")).trimmed();
        const QString label = JsonText::textOrEmpty(Envelope::member(node, "label")).trimmed();
        // The set covers the whole tree, not one level, and it holds "0" too, so a second virtual
        // root is also refused.
        if (id.isEmpty() || label.isEmpty() || seen.contains(id)) {
            throw FormatError(invalid);
        }
        seen.insert(id);
        const bool virtualRoot = id == QLatin1String("0");
        // Root "0" over 5 "HR" over 6 "Leave" gives two options: 5 with path "HR" and no parent,
        // then 6 with path "HR / Leave" and parent 5.
        const QString path =
            level.parentPath.isEmpty() ? label : level.parentPath + QStringLiteral(" / ") + label;
        if (!virtualRoot) {
            options.append({id, path, level.parentId, label});
        }
        const Json &children = Envelope::member(node, "children");
        if (children.is_null()) {
            continue;
        }
        if (!children.is_array()) {
            throw FormatError(QStringLiteral("流程分类子节点格式异常"));
        }
        // Copied before the push, which may move the level.
        Level below{&children, 0, virtualRoot ? level.parentId : id, virtualRoot ? level.parentPath : path};
        // An empty list of children is pushed as well and simply popped on the next turn.
        levels.push_back(std::move(below));
    }
    return options;
}
