#pragma once

#include "core/decimal.h"
#include "core/json.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// One workflow category as the service returns it.
struct DesktopWorkflowCategory
{
    // Trimmed, never empty.
    QString categoryId;
    // Trimmed; empty, "0" or a category the list does not hold for a root.
    QString parentId;
    // As sent; empty when absent or null.
    QString categoryName;
    QString createTime;
    // Whole or decimal as sent; none when absent or null.
    std::optional<Decimal> orderNum;

    // The display order's text form, empty without one.
    QString orderText() const;

    // FormatError "流程分类缺少记录身份" for a blank "categoryId" (checked first), then
    // "流程分类显示顺序格式异常" for an "orderNum" that is no finite number.
    static DesktopWorkflowCategory fromJson(const Json &json);
};

// One node of the category tree: its record and the nodes under it in the service's order.
struct DesktopWorkflowCategoryNode
{
    DesktopWorkflowCategory category;
    QList<DesktopWorkflowCategoryNode> children;

    // The roots of the records' tree, in the service's order: a record whose parent is no record of
    // the list is a root. FormatError "流程分类存在重复记录，请刷新或联系管理员" for an id met twice,
    // "流程分类层级存在循环，请联系管理员" for a record that is its own ancestor,
    // "流程分类层级过深，请联系管理员" for a tree deeper than the forest's bound. Built without recursion.
    static QList<DesktopWorkflowCategoryNode> build(const QList<DesktopWorkflowCategory> &records);
};

// One category of a tree listed depth first, every node's children listed: its depth (0 for a root)
// and its path, the names from the root down joined by " / ", a blank name standing as "—".
struct DesktopWorkflowCategoryRow
{
    int depth = 0;
    DesktopWorkflowCategory category;
    QString path;

    // The nodes' rows, each node before its children, walked without recursion.
    static QList<DesktopWorkflowCategoryRow> flatten(const QList<DesktopWorkflowCategoryNode> &nodes);
    // The shown name of a category: "—" for a blank one.
    static QString nameOf(const DesktopWorkflowCategory &category);
};

// What a save sends.
struct DesktopWorkflowCategoryForm
{
    // Empty for a new category.
    QString categoryId;
    QString parentId;
    QString categoryName;
    Decimal orderNum;

    // A new category under the parent: no name, order 0.
    static DesktopWorkflowCategoryForm blank(const QString &parentId);
    // The record's ids and name; its order, or 0 without one.
    static DesktopWorkflowCategoryForm fromRecord(const DesktopWorkflowCategory &record);

    // "categoryId" (only when not empty, as is), "parentId" and "categoryName" trimmed, "orderNum" (a
    // whole number as one, a decimal as one). ArgumentError "请选择上级分类" for a blank parent, then
    // "请输入分类名称" for a blank name, then "排序必须为不小于 0 的数字" for an order below 0.
    Json toJson() const;
};
