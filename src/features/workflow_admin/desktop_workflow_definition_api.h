#pragma once

#include "core/net/api_operations.h"
#include "core/session/management_domain_scope.h"
#include "features/workflow_admin/desktop_workflow_definition_records.h"

#include <QCoro/QCoroTask>

#include <QtCore/QStringList>

#include <functional>

class ApiClient;

// The workflow definitions' routes: the published ("/workflow/definition/list") and unpublished
// ("/unPublishList") pages, the category tree ("/workflow/category/categoryTree") and the delete of
// ids joined by ",". A page's failures: ApiException with the service's "msg" or "获取流程定义失败",
// FormatError "流程定义列表响应格式异常" (no "rows" list, no whole "total" of at least 0),
// "流程定义行格式异常" (a row no object) and the record's own. The tree's: the service's "msg" or
// "获取流程分类失败", "流程分类响应格式异常" (a "data" no list) and the tree's own. A delete: ArgumentError
// "ids" (none, a blank one, one holding ",") before anything is sent, else the service's message or
// "删除流程定义失败".
class DesktopWorkflowDefinitionApi final
{
public:
    using Check = std::function<bool()>;

    inline static const QString changedMessage = QStringLiteral("流程定义会话或读取权限已变化");

    // Over operations that are sent as they are (a test's, or checked already).
    explicit DesktopWorkflowDefinitionApi(ApiOperations operations);

    // Over the management client bound to the scope: the read check before every request and after
    // every read (StateError "流程定义会话或读取权限已变化"), the delete check before a delete
    // (StateError "当前无删除权限"). ArgumentError "流程定义需要管理端会话" when the client is another
    // realm's.
    static DesktopWorkflowDefinitionApi scoped(Check canDelete, Check canRead, ManagementDomainScope scope,
                                               ApiClient &client);
    // The same over the management realm's client.
    static DesktopWorkflowDefinitionApi scoped(Check canDelete, Check canRead, ManagementDomainScope scope);

    QCoro::Task<DesktopWorkflowDefinitionListResult> list(DesktopWorkflowDefinitionQuery query) const;
    QCoro::Task<QList<DesktopWorkflowCategoryOption>> categories() const;
    // The delete of the one id.
    QCoro::Task<void> remove(QString id) const;
    // Each id trimmed, repeats dropped (the first kept).
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    ApiOperations m_operations;
};

// The definitions' data access, each call forwarded to the API.
class DesktopWorkflowDefinitionRepository final
{
public:
    explicit DesktopWorkflowDefinitionRepository(DesktopWorkflowDefinitionApi api);

    QCoro::Task<DesktopWorkflowDefinitionListResult> list(DesktopWorkflowDefinitionQuery query) const;
    QCoro::Task<QList<DesktopWorkflowCategoryOption>> categories() const;
    QCoro::Task<void> remove(QString id) const;
    QCoro::Task<void> removeMany(QStringList ids) const;

private:
    DesktopWorkflowDefinitionApi m_api;
};
