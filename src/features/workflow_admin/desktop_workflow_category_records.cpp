/*
 * Converts category JSON into records, arranges the flat records as a tree, and lists that tree as
 * indented rows for display. Edits travel the other way: a form starts blank or from a record, and
 * toJson checks it before producing the body. Parent links are matched by id text, so ids and
 * parents are trimmed on reading. Building and flattening use indexes and an explicit stack, so a
 * deep tree does not use up the call stack.
 */
#include "features/workflow_admin/desktop_workflow_category_records.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/tree/desktop_forest.h"

#include <vector>

QList<DesktopWorkflowCategoryNode>
DesktopWorkflowCategoryNode::build(const QList<DesktopWorkflowCategory> &records)
{
    // Two parallel lists: position i in both belongs to record i, and the forest hands that index
    // back when it builds a node. Ids 1, 2 with parents 0, 1 give root 1 holding 2.
    QStringList ids;
    QStringList parents;
    for (const DesktopWorkflowCategory &record : records) {
        ids.append(record.categoryId);
        parents.append(record.parentId);
    }
    const DesktopForest forest =
        DesktopForest::of(ids, parents,
                          {QStringLiteral("流程分类存在重复记录，请刷新或联系管理员"),
                           QStringLiteral("流程分类层级存在循环，请联系管理员"),
                           QStringLiteral("流程分类层级过深，请联系管理员")});
    return forest.build<DesktopWorkflowCategoryNode>(
        [&records](qsizetype index, QList<DesktopWorkflowCategoryNode> children) {
            return DesktopWorkflowCategoryNode{records.at(index), std::move(children)};
        });
}

QString DesktopWorkflowCategory::orderText() const
{
    return orderNum ? orderNum->toString() : QString();
}

DesktopWorkflowCategory DesktopWorkflowCategory::fromJson(const Json &json)
{
    const auto text = [&json](const char *key) { return JsonText::textOrEmpty(Envelope::member(json, key)); };
    DesktopWorkflowCategory category;
    category.categoryId =
        DesktopBaseDataApi::requiredText(json, "categoryId", QStringLiteral("流程分类缺少记录身份"));
    // Trimmed like the id, or a parent sent as " 5 " would not match category "5" and its child
    // would turn into a root.
    category.parentId = text("parentId").trimmed();
    category.categoryName = text("categoryName");
    category.createTime = text("createTime");
    const Json &order = Envelope::member(json, "orderNum");
    if (!order.is_null()) {
        // A number, or a text of one; NaN, infinities and absurd exponents are no order.
        category.orderNum = order.is_string() || order.is_number() ? Decimal::fromJson(order) : std::nullopt;
        // A boolean, an object or an array gets here without a value too, so it fails with the
        // same message as an unreadable number.
        if (!category.orderNum) {
            throw FormatError(QStringLiteral("流程分类显示顺序格式异常"));
        }
    }
    return category;
}

DesktopWorkflowCategoryForm DesktopWorkflowCategoryForm::blank(const QString &parentId)
{
    DesktopWorkflowCategoryForm form;
    form.parentId = parentId;
    return form;
}

DesktopWorkflowCategoryForm DesktopWorkflowCategoryForm::fromRecord(const DesktopWorkflowCategory &record)
{
    DesktopWorkflowCategoryForm form;
    form.categoryId = record.categoryId;
    form.parentId = record.parentId;
    form.categoryName = record.categoryName;
    // A record without an order becomes 0 here, so saving it unchanged sends 0 rather than leaving
    // the order out.
    form.orderNum = record.orderNum.value_or(Decimal());
    return form;
}

Json DesktopWorkflowCategoryForm::toJson() const
{
    // The first broken rule is the one reported, so these checks follow a fixed order: parent,
    // name, sorting.
    if (parentId.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("parentId"), QStringLiteral("请选择上级分类"));
    }
    if (categoryName.trimmed().isEmpty()) {
        throw ArgumentError(QStringLiteral("categoryName"), QStringLiteral("请输入分类名称"));
    }
    if (orderNum.isNegative()) {
        throw ArgumentError(QStringLiteral("orderNum"), QStringLiteral("排序必须为不小于 0 的数字"));
    }
    Json json = Json::object();
    if (!categoryId.isEmpty()) {
        json["categoryId"] = JsonText::toStd(categoryId);
    }
    json["parentId"] = JsonText::toStd(parentId.trimmed());
    json["categoryName"] = JsonText::toStd(categoryName.trimmed());
    // Only a value of scale 0 that converts to 64 bits is sent as a JSON integer: 3 goes as 3,
    // while 1.5 goes as a double. A whole number that does not convert also takes the double path
    // and may lose digits.
    const std::optional<qint64> whole = orderNum.scale() == 0 ? orderNum.toQint64() : std::nullopt;
    if (whole) {
        json["orderNum"] = *whole;
    } else {
        json["orderNum"] = orderNum.toDouble();
    }
    return json;
}

QList<DesktopWorkflowCategoryRow>
DesktopWorkflowCategoryRow::flatten(const QList<DesktopWorkflowCategoryNode> &nodes)
{
    // A node still to be listed, with the depth and parent path it will need, since nodes have no
    // link upwards.
    struct Open
    {
        const DesktopWorkflowCategoryNode *node;
        int depth;
        QString parentPath;
    };
    QList<DesktopWorkflowCategoryRow> rows;
    std::vector<Open> open;
    // Pushed in reverse because the stack gives back the last entry first. Roots A and B, with A1
    // and A2 under A, come out as A, A1, A2, B.
    for (auto it = nodes.crbegin(); it != nodes.crend(); ++it) {
        open.push_back({&*it, 0, QString()});
    }
    while (!open.empty()) {
        // Copied, because pop_back destroys the entry and the pushes below may move the others.
        const Open next = open.back();
        open.pop_back();
        const QString name = nameOf(next.node->category);
        // A root's path is its name alone; a child A1 of A gets "A / A1", and that text is passed
        // on to its own children.
        const QString path = next.depth == 0 ? name : next.parentPath + QStringLiteral(" / ") + name;
        rows.append({next.depth, next.node->category, path});
        const QList<DesktopWorkflowCategoryNode> &children = next.node->children;
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            open.push_back({&*it, next.depth + 1, path});
        }
    }
    return rows;
}

QString DesktopWorkflowCategoryRow::nameOf(const DesktopWorkflowCategory &category)
{
    // Trimming only decides whether the name is blank; a name with text is shown as sent, outer
    // spaces included.
    return category.categoryName.trimmed().isEmpty() ? QStringLiteral("—") : category.categoryName;
}
