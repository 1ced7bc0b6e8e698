/*
 * Sends the requests of the project-management lists and the saves of the area's forms to their av
 * routes. The constructor hands the area key, the messages and the named delete rights to
 * AvRouteAdapter, whose operations serve the lists. Project deletes and form saves run through the
 * coroutines here instead, which check the session before the request and again after it. They
 * take the adapter's state as a shared pointer, so it stays alive while they are suspended.
 */
#include "features/project_management/av_project_management_repositories.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/session_bound_request.h"
#include "features/av/av_route_registry.h"
#include "features/project_management/projects_av_routes.h"

namespace {

using State = AvRouteAdapterState;

AvAdapterTexts projectTexts()
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("项目管理"));
    texts.unmapped = QStringLiteral("AV 项目管理未适配此操作：");
    texts.rightMissing = QStringLiteral("当前无删除权限");
    texts.deleteUnmapped = QStringLiteral("AV 删除身份无效");
    return texts;
}

// The names must agree with those deleteRoutes() gives for its paths. deleteProjects belongs to no
// route there; deleteProjectWith asks for it directly.
AvRouteAdapter::Rights rightsOf(AvProjectManagementRights rights)
{
    AvRouteAdapter::Rights named;
    named.insert(ProjectsAvRights::deleteProjects, std::move(rights.canDeleteProjects));
    named.insert(ProjectsAvRights::deleteSettlements, std::move(rights.canDeleteSettlements));
    named.insert(ProjectsAvRights::deleteInvoices, std::move(rights.canDeleteInvoices));
    named.insert(ProjectsAvRights::deleteReimbursements, std::move(rights.canDeleteReimbursements));
    named.insert(ProjectsAvRights::deleteCostEntries, std::move(rights.canDeleteCostEntries));
    return named;
}

// Deletes projects outside the registered delete routes: with "12" taken from "/erp/project/12",
// the request goes to "/av/project/12". The session and the right are checked before the path, so
// their errors come first, and a path that yields no ids sends nothing.
QCoro::Task<ApiResponse> deleteProjectWith(std::shared_ptr<const State> state, QString path)
{
    state->ensureCurrent();
    if (!state->holds(ProjectsAvRights::deleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    const std::optional<QString> ids = AvRouteRegistry::idsAfter(path, QStringLiteral("/erp/project/"));
    if (!ids) {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("项目删除身份无效"), path);
    }
    const std::function<void()> ensureCurrent = [state] { state->ensureCurrent(); };
    QCoro::Task<ApiResponse> deleting = awaitInSession(
        state->client->del(QStringLiteral("/av/project/") + *ids, nullptr, state->scope), ensureCurrent);
    ApiResponse response = co_await std::move(deleting);
    state->ensureCurrent();
    // The delete has been sent; a right withdrawn meanwhile still fails the operation.
    if (!state->holds(ProjectsAvRights::deleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    co_return response;
}

void ensureSavePath(const QString &path)
{
    if (!AvRouteRegistry::isFormSavePath(registeredProjectsAvArea(), path)) {
        throw StateError(projectTexts().unmapped + path);
    }
}

// The path is checked first, so an unregistered one is refused before anything is sent. The second
// session check keeps back a reply that arrives after the session has changed, although the server
// may have stored the record by then.
QCoro::Task<ApiResponse> postSaveWith(std::shared_ptr<const State> state, QString path, Json body)
{
    ensureSavePath(path);
    state->ensureCurrent();
    ApiResponse response = co_await state->client->post(path, std::move(body), state->scope);
    state->ensureCurrent();
    co_return response;
}

QCoro::Task<ApiResponse> putSaveWith(std::shared_ptr<const State> state, QString path, Json body)
{
    ensureSavePath(path);
    state->ensureCurrent();
    ApiResponse response = co_await state->client->put(path, std::move(body), state->scope);
    state->ensureCurrent();
    co_return response;
}

} // namespace

AvProjectManagementRights AvProjectManagementRights::readOnly()
{
    // A real callable for each right, because calling an empty std::function throws
    // std::bad_function_call.
    const auto never = [] { return false; };
    return {never, never, never, never, never};
}

AvProjectManagementRepositories::AvProjectManagementRepositories(AvProjectManagementRights rights,
                                                                 ManagementDomainScope scope,
                                                                 SessionRegistry &registry, ApiClient *client)
    : AvRouteAdapter(registeredProjectsAvArea(), projectTexts(), rightsOf(std::move(rights)),
                     std::move(scope), registry, client)
{}

AvProjectManagementRepositories::~AvProjectManagementRepositories() = default;

QString AvProjectManagementRepositories::readPath(const QString &path)
{
    if (const std::optional<QString> mapped = AvRouteRegistry::readPath(registeredProjectsAvArea(), path)) {
        return *mapped;
    }
    throw StateError(projectTexts().unmapped + path);
}

QCoro::Task<ApiResponse> AvProjectManagementRepositories::postSave(QString path, Json body) const
{
    return postSaveWith(state(), std::move(path), std::move(body));
}

QCoro::Task<ApiResponse> AvProjectManagementRepositories::putSave(QString path, Json body) const
{
    return putSaveWith(state(), std::move(path), std::move(body));
}

ApiOperations::RawGet AvProjectManagementRepositories::rawGetFunction() const
{
    return operations().rawGet;
}

ApiOperations::Delete AvProjectManagementRepositories::generalDeleteFunction() const
{
    return operations().del;
}

ApiOperations::Delete AvProjectManagementRepositories::projectDeleteFunction() const
{
    // Captures the shared state and not `this`, so the returned function does not depend on the
    // adapter object's lifetime.
    return [state = state()](QString path) { return deleteProjectWith(state, std::move(path)); };
}

ApiOperations AvProjectManagementRepositories::projectOperations() const
{
    ApiOperations result = operations();
    // Only the delete is replaced, in a copy; the registered delete routes hold no "/erp/project/"
    // entry for the general one to use.
    result.del = projectDeleteFunction();
    return result;
}
