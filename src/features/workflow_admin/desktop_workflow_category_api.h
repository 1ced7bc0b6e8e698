#pragma once

#include "core/net/api_operations.h"
#include "features/workflow_admin/desktop_workflow_category_records.h"

#include <QCoro/QCoroTask>

#include <QtCore/QList>

// The workflow category routes: the whole list ("/workflow/category/list", by a name it contains),
// one category ("/<id>"), create (POST) and update (PUT) with the id in the body, and the delete of
// one id. Each request goes under the management session current when it is sent; the page checks
// the rights.
//
// Refusals before anything is sent: ArgumentError "缺少流程分类记录身份" (a blank id),
// "新增不能包含已有记录身份" and the form's own rules. Reads fail with the service's "msg" or
// "获取流程分类失败", ApiException "流程分类列表响应格式异常" (a "data" no list), FormatError
// "流程分类行格式异常" (a row no object) and the record's own, "流程分类详情响应格式异常" and
// "流程分类详情与当前记录不一致"; writes with the service's message or "流程分类操作失败".
class DesktopWorkflowCategoryApi final
{
public:
    // Without operations, those of the management realm's client.
    explicit DesktopWorkflowCategoryApi(ApiOperations operations = ApiOperations::management());

    // "categoryName" the trimmed name, only when it is not blank.
    QCoro::Task<QList<DesktopWorkflowCategory>> list(QString name = {}) const;
    QCoro::Task<DesktopWorkflowCategory> detail(QString categoryId) const;
    QCoro::Task<void> create(DesktopWorkflowCategoryForm form) const;
    QCoro::Task<void> update(DesktopWorkflowCategoryForm form) const;
    QCoro::Task<void> remove(QString categoryId) const;

private:
    ApiOperations m_operations;
};

// The categories' data access, each call forwarded to the API it holds.
class DesktopWorkflowCategoryRepository final
{
public:
    explicit DesktopWorkflowCategoryRepository(DesktopWorkflowCategoryApi api = DesktopWorkflowCategoryApi());

    QCoro::Task<QList<DesktopWorkflowCategory>> list(QString name = {}) const;
    QCoro::Task<DesktopWorkflowCategory> detail(QString categoryId) const;
    QCoro::Task<void> create(DesktopWorkflowCategoryForm form) const;
    QCoro::Task<void> update(DesktopWorkflowCategoryForm form) const;
    QCoro::Task<void> remove(QString categoryId) const;

private:
    DesktopWorkflowCategoryApi m_api;
};
