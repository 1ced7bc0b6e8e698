#pragma once

#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/list/desktop_list_query_fields.h"
#include "core/net/http_types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// One workflow definition as the service lists it.
struct DesktopWorkflowDefinition
{
    // Trimmed, never empty.
    QString id;
    QString flowName;
    // As sent; empty when absent or null.
    QString categoryName;
    QString version;
    // 1 published, 0 not; none unless the text form is a whole decimal number.
    std::optional<int> isPublish;
    // 1 active, 0 suspended; read as isPublish.
    std::optional<int> activityStatus;

    // Throws FormatError "流程定义缺少身份或名称" for a blank id or flow name.
    static DesktopWorkflowDefinition fromJson(const Json &json);
};

using DesktopWorkflowDefinitionListResult = DesktopListPaging::Page<DesktopWorkflowDefinition>;

// The definition list's query: published or unpublished definitions by name and category. The list has
// no sort.
struct DesktopWorkflowDefinitionQuery
{
    int pageNum = 1;
    int pageSize = 10;
    // As typed; sent trimmed.
    QString flowName;
    // A category's id; empty (or "0") for every category.
    QString category;
    bool unpublished = false;
    QString orderByColumn;
    QString isAsc;

    // The filters by the names the page context keeps: "flowName", "category" and "unpublished"
    // ("true" or "false").
    static QStringList filterKeys();
    QString filterValue(const QString &key) const;
    void setFilterValue(const QString &key, const QString &value);

    // The page given, this page size, and each filter given in place of its own.
    DesktopWorkflowDefinitionQuery copyWith(int page, std::optional<QString> flowName = std::nullopt,
                                            std::optional<QString> category = std::nullopt,
                                            std::optional<bool> unpublished = std::nullopt) const;
    DesktopWorkflowDefinitionQuery withPage(int page) const { return copyWith(page); }
    DesktopWorkflowDefinitionQuery withOrderBy(const QString &column, const QString &direction) const;

    // "pageNum", "pageSize", "flowName" trimmed unless blank, "category" unless empty or "0".
    QueryParameters toQueryParameters() const;
    // "/workflow/definition/unPublishList" for unpublished definitions, else "/workflow/definition/list".
    QString listPath() const;

    friend bool operator==(const DesktopWorkflowDefinitionQuery &,
                           const DesktopWorkflowDefinitionQuery &) = default;
};

// One category as a choice of the definition page: its own label and the labels of its ancestors
// before it.
struct DesktopWorkflowCategoryOption
{
    // Never empty, never "0".
    QString id;
    // The labels from the top down joined by " / ".
    QString path;
    // Empty for a top-level category.
    QString parentId;
    QString label;

    // The options of the service's category tree, every parent before its children, siblings in the
    // service's order (FormatError "流程分类响应格式异常" when they are no list). A node "0" is a virtual
    // root: no option, no part of any path, its children taking its parent. FormatError
    // "流程分类节点格式异常" (a node no object), "流程分类身份或名称异常" (a blank id or label, an id met
    // twice anywhere) and "流程分类子节点格式异常" (children neither a list nor null). Walked without
    // recursion.
    static QList<DesktopWorkflowCategoryOption> parseTree(const Json &nodes);

    friend bool operator==(const DesktopWorkflowCategoryOption &,
                           const DesktopWorkflowCategoryOption &) = default;
};
