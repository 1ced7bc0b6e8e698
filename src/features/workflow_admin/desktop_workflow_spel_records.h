#pragma once

#include "core/base_data/desktop_base_data_query.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/http_types.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

// One entry of the expression library: a component of the service's container, one of its methods
// and the method's parameters, with the expression text stored from them.
struct DesktopWorkflowSpel
{
    // Trimmed when read; a number from the service as its digits.
    QString id;
    // The others as they came; empty when absent or null.
    QString componentName;
    QString methodName;
    // The parameter names separated by ",".
    QString methodParams;
    QString viewSpel;
    // "0" normal, "1" stopped; another code is kept as it came.
    QString status;
    QString remark;

    // The trimmed component and method, the non-empty ones joined by ".".
    QString displayName() const;
    // "正常", "停用", else "未知状态".
    static QString statusLabel(const QString &status);

    // Throws FormatError "流程表达式缺少记录身份" for a blank "id".
    static DesktopWorkflowSpel fromJson(const Json &json);
};

using DesktopWorkflowSpelListResult = DesktopListPaging::Page<DesktopWorkflowSpel>;

// The expression list's paging and its two name filters. The list has no sort, and asks for entries of
// every status.
struct DesktopWorkflowSpelQuery : DesktopBaseDataQuery<DesktopWorkflowSpelQuery>
{
    QString componentName;
    QString methodName;

    // "componentName", "methodName".
    static const DesktopListFilterFields<DesktopWorkflowSpelQuery> &filterFields();
    // "pageNum", "pageSize", then the trimmed filters unless blank. ArgumentError "分页参数无效" for a
    // page or page size below 1.
    QueryParameters toQueryParameters() const;
};

// The edit draft: every text as typed. A new entry's form is blank and normal ("0").
struct DesktopWorkflowSpelForm
{
    // Empty for a new entry.
    QString id;
    QString componentName;
    QString methodName;
    QString methodParams;
    QString status = QStringLiteral("0");
    QString remark;

    // The hint a preview gives while the names do not make an expression.
    static inline const QString incompleteHint = QStringLiteral("请填写组件名称和方法名");

    // The record's texts; its stored expression is not taken, the form builds its own.
    static DesktopWorkflowSpelForm fromRecord(const DesktopWorkflowSpel &record);

    // The parameter names of the trimmed text split at ",", each trimmed, blanks dropped.
    QStringList parameters() const;
    // The expression of the trimmed names: "#{@component.method(#a,#b)}" with both names, "${a}" with
    // neither and one parameter, the empty text when all three are blank, else the hint.
    QString viewSpel() const;

    // "id" (only when not empty), "componentName", "methodName", "methodParams" as typed, "viewSpel",
    // "status", "remark". ArgumentError "请选择正常或停用状态" unless the status is "0" or "1"; then
    // "组件名称、方法名和参数只能包含字母、数字、_ 和 $" for a name that is not one identifier (the
    // service evaluates the built text); then the hint when the names make no expression.
    Json toJson() const;
};
