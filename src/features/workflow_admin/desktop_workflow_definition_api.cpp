/*
 * Reads workflow definitions and their category tree from the service, deletes definitions, and
 * offers the same calls again through a thin repository. The scoped factories wrap the client's
 * operations with the permission checks, so the request methods themselves ask no right. Both
 * reads go through a coroutine that tests the envelope first and then turns the JSON into records.
 * Deletes go to the shared base-data helper, which gets only the path and the texts.
 */
#include "features/workflow_admin/desktop_workflow_definition_api.h"

#include "core/api_response.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/checked_api_operations.h"

namespace {

QCoro::Task<DesktopWorkflowDefinitionListResult> readDefinitions(ApiOperations::RawGet get,
                                                                 DesktopWorkflowDefinitionQuery query)
{
    const Json body = co_await get(query.listPath(), query.toQueryParameters());
    // The envelope is tested before its members, so a refusal from the service is reported with
    // its message and not as a malformed list.
    DesktopBaseDataApi::ensureSuccess(body, QStringLiteral("获取流程定义失败"), true);
    const Json &rows = Envelope::member(body, "rows");
    const std::optional<qint64> total = DesktopBaseDataApi::totalOf(Envelope::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw FormatError(QStringLiteral("流程定义列表响应格式异常"));
    }
    // One bad row fails the whole page: the exception discards the rows already converted, so a
    // caller gets a complete page or none.
    DesktopWorkflowDefinitionListResult page;
    page.total = *total;
    for (const Json &row : rows) {
        if (!row.is_object()) {
            throw FormatError(QStringLiteral("流程定义行格式异常"));
        }
        page.rows.append(DesktopWorkflowDefinition::fromJson(row));
    }
    co_return page;
}

QCoro::Task<QList<DesktopWorkflowCategoryOption>> readCategories(ApiOperations::RawGet get)
{
    const Json body = co_await get(QStringLiteral("/workflow/category/categoryTree"), {});
    DesktopBaseDataApi::ensureSuccess(body, QStringLiteral("获取流程分类失败"), true);
    co_return DesktopWorkflowCategoryOption::parseTree(Envelope::member(body, "data"));
}

} // namespace

DesktopWorkflowDefinitionApi::DesktopWorkflowDefinitionApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

DesktopWorkflowDefinitionApi DesktopWorkflowDefinitionApi::scoped(Check canDelete, Check canRead,
                                                                  ManagementDomainScope scope,
                                                                  ApiClient &client)
{
    // Tested before any operations are built, so a client of another realm never gets as far as a
    // usable API object.
    if (client.realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("client"), QStringLiteral("流程定义需要管理端会话"));
    }
    ApiOperationChecks checks;
    // Both checks have the same type, so swapping them at a call would still compile; the
    // parameter order is delete first, then read.
    checks.canRead = std::move(canRead);
    checks.canDelete = std::move(canDelete);
    checks.deniedText = QStringLiteral("当前无删除权限");
    return DesktopWorkflowDefinitionApi(
        checkedApiOperations(ApiOperations::of(client, std::move(scope)), std::move(checks), changedMessage));
}

DesktopWorkflowDefinitionApi DesktopWorkflowDefinitionApi::scoped(Check canDelete, Check canRead,
                                                                  ManagementDomainScope scope)
{
    // Goes through the overload above, so the realm test and the checks are the same for both.
    return scoped(std::move(canDelete), std::move(canRead), std::move(scope),
                  ApiClient::forRealm(SessionRealm::management));
}

QCoro::Task<DesktopWorkflowDefinitionListResult>
DesktopWorkflowDefinitionApi::list(DesktopWorkflowDefinitionQuery query) const
{
    // The getter and the query are passed by value into the coroutine, which keeps them in its own
    // frame; the task does not need this object while it waits.
    return readDefinitions(m_operations.rawGet, std::move(query));
}

QCoro::Task<QList<DesktopWorkflowCategoryOption>> DesktopWorkflowDefinitionApi::categories() const
{
    return readCategories(m_operations.rawGet);
}

QCoro::Task<void> DesktopWorkflowDefinitionApi::remove(QString id) const
{
    // A single id becomes a list of one, so it meets the same id rules and failure texts as a
    // larger delete.
    return removeMany({std::move(id)});
}

QCoro::Task<void> DesktopWorkflowDefinitionApi::removeMany(QStringList ids) const
{
    DesktopBaseDataApiTexts texts;
    texts.invalidIds = QStringLiteral("流程定义身份无效");
    texts.removeManyFailed = QStringLiteral("删除流程定义失败");
    return DesktopBaseDataApi::removeMany(m_operations.del, QStringLiteral("/workflow/definition/"),
                                          std::move(ids), std::move(texts));
}

DesktopWorkflowDefinitionRepository::DesktopWorkflowDefinitionRepository(DesktopWorkflowDefinitionApi api)
    : m_api(std::move(api))
{}

QCoro::Task<DesktopWorkflowDefinitionListResult>
DesktopWorkflowDefinitionRepository::list(DesktopWorkflowDefinitionQuery query) const
{
    return m_api.list(std::move(query));
}

QCoro::Task<QList<DesktopWorkflowCategoryOption>> DesktopWorkflowDefinitionRepository::categories() const
{
    return m_api.categories();
}

QCoro::Task<void> DesktopWorkflowDefinitionRepository::remove(QString id) const
{
    return m_api.remove(std::move(id));
}

QCoro::Task<void> DesktopWorkflowDefinitionRepository::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}
