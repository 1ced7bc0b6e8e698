/*
 * Serves the project, cost entry and invoice lists from the av domain's routes, under the scope
 * and delete rights held by the adapter base. The repositories are built lazily over function
 * objects taken from the adapter, so their requests go through its mapping and checks. The
 * requests written out here are coroutines that take the adapter's state as a shared pointer and
 * check the scope both before sending and after the reply. The project delete differs from the
 * general one in that it also asks for its right a second time once the reply is in.
 */
#include "features/projects/av_project_management_repositories.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "features/av/av_route_registry.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"
#include "features/invoices/desktop_invoice_apply_list_repository.h"
#include "features/projects/desktop_project_list_repository.h"
#include "features/projects/projects_av_routes.h"

namespace {

using State = AvRouteAdapterState;

// These are the wordings for failures raised by the adapter base and readPath. The project delete
// raises its own texts instead, so changing rightMissing here does not change what
// deleteProjectWith reports.
AvAdapterTexts projectTexts()
{
    AvAdapterTexts texts = AvAdapterTexts::of(QStringLiteral("项目管理"));
    texts.unmapped = QStringLiteral("AV 项目管理未适配此操作：");
    texts.rightMissing = QStringLiteral("当前无删除权限");
    texts.deleteUnmapped = QStringLiteral("AV 删除身份无效");
    return texts;
}

// Files each callback under its registered right name, the same kind of name deleteProjectWith
// passes to holds. The callbacks are moved and not called here, so no answer is fixed at
// construction.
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

// State and path are taken by value because the coroutine suspends at the request, and a reference
// to a caller's temporary could be gone when it resumes. With the ids "7" taken from
// "/erp/project/7", the request goes to "/av/project/7".
QCoro::Task<ApiResponse> deleteProjectWith(std::shared_ptr<const State> state, QString path)
{
    state->ensureCurrent();
    if (!state->holds(ProjectsAvRights::deleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    // The ids are parsed before anything is sent, so a path outside "/erp/project/" ends in an
    // ArgumentError and no request.
    const std::optional<QString> ids = AvRouteRegistry::idsAfter(path, QStringLiteral("/erp/project/"));
    if (!ids) {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("项目删除身份无效"), path);
    }
    ApiResponse response =
        co_await state->client->del(QStringLiteral("/av/project/") + *ids, nullptr, state->scope);
    // The scope may have changed while the request was under way. A throw here withholds the reply
    // but does not undo the delete on the server.
    state->ensureCurrent();
    // The delete has been sent; a right withdrawn meanwhile still fails the operation.
    if (!state->holds(ProjectsAvRights::deleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    co_return response;
}

// The second scope check keeps a reply from reaching a caller whose scope has ended meanwhile. The
// save itself has been sent by then, so a failure at that point does not mean that nothing was
// stored.
QCoro::Task<ApiResponse> createCostWith(std::shared_ptr<const State> state, Json body)
{
    state->ensureCurrent();
    ApiResponse response = co_await state->client->post(QStringLiteral("/av/project/cost-entry/save"),
                                                        std::move(body), state->scope);
    state->ensureCurrent();
    co_return response;
}

// Uses the same path as the create, so the PUT verb is what tells the server that an entry is
// being replaced.
QCoro::Task<ApiResponse> updateCostWith(std::shared_ptr<const State> state, Json body)
{
    state->ensureCurrent();
    ApiResponse response = co_await state->client->put(QStringLiteral("/av/project/cost-entry/save"),
                                                       std::move(body), state->scope);
    state->ensureCurrent();
    co_return response;
}

// Reads one dictionary into a map of status labels. The getter is a by-value parameter, so it
// lives in the coroutine frame for as long as the request runs.
QCoro::Task<DesktopStatusLabels> avStatusLabels(ApiOperations::Get get, QString dictType)
{
    const ApiResponse response = co_await get(QStringLiteral("/system/dict/data/type/") + dictType, {});
    // An unsuccessful reply or one without an array fails the whole load, so it cannot pass for an
    // empty dictionary.
    if (!response.success || !response.data.is_array()) {
        throw StateError(QStringLiteral("加载项目状态字典失败"));
    }
    DesktopStatusLabels labels;
    for (const Json &entry : response.data) {
        // A malformed entry is skipped and the rest are kept. Of {"dictValue":"1","dictLabel":"A"}
        // and {"dictValue":"2"}, only the first reaches putStatusLabel.
        if (!entry.is_object()) {
            continue;
        }
        const auto value = entry.find("dictValue");
        const auto label = entry.find("dictLabel");
        if (value == entry.end() || label == entry.end() || value->is_null() || label->is_null()) {
            continue;
        }
        putStatusLabel(labels, JsonText::textOf(*value), JsonText::textOf(*label));
    }
    co_return labels;
}

// The project list of the av domain: the shared API over the adapter's routes, and the two status
// dictionaries read through the adapter (labels kept as sent).
class AvProjectListRepository final : public DesktopProjectListRepository
{
public:
    // The base is initialised before m_get, so the list API receives the operations whole before
    // their getter is moved out.
    explicit AvProjectListRepository(ApiOperations operations)
        : DesktopProjectListRepository(DesktopProjectListApi(operations))
        , m_get(std::move(operations.get))
    {}

protected:
    QCoro::Task<DesktopStatusLabels> loadStatusLabels(QString dictType) const override
    {
        // Passing m_get copies it into the coroutine, so the task does not read this repository
        // after it has started.
        return avStatusLabels(m_get, std::move(dictType));
    }

private:
    ApiOperations::Get m_get;
};

} // namespace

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

// A plain function that hands the shared state to a coroutine. Were it a coroutine itself, it
// would keep using this after a suspension and would need the adapter to outlive the request.
QCoro::Task<ApiResponse> AvProjectManagementRepositories::createCost(Json body) const
{
    return createCostWith(state(), std::move(body));
}

QCoro::Task<ApiResponse> AvProjectManagementRepositories::updateCost(Json body) const
{
    return updateCostWith(state(), std::move(body));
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
    // The lambda holds the shared state and not the adapter, so a list may keep the function after
    // the adapter is gone.
    return [state = state()](QString path) { return deleteProjectWith(state, std::move(path)); };
}

ApiOperations AvProjectManagementRepositories::projectOperations() const
{
    // Works on its own set of operations, so replacing the delete leaves the general delete of the
    // other lists as it was.
    ApiOperations result = operations();
    result.del = projectDeleteFunction();
    return result;
}

// Returns a reference to the member, valid as long as the adapter lives; a caller that needs the
// repository longer copies the shared pointer.
const std::shared_ptr<DesktopProjectListRepository> &AvProjectManagementRepositories::projects()
{
    if (!m_projects) {
        // Needs projectOperations, since plain operations would send project deletes through the
        // general delete, without the check after the reply made in deleteProjectWith.
        m_projects = std::make_shared<AvProjectListRepository>(projectOperations());
    }
    return m_projects;
}

const std::shared_ptr<DesktopProjectCostEntryListRepository> &AvProjectManagementRepositories::costs()
{
    if (!m_costs) {
        m_costs = std::make_shared<DesktopProjectCostEntryListRepository>(
            DesktopProjectCostEntryListApi(operations()));
    }
    return m_costs;
}

// The invoice API takes just the raw GET and the general delete, so it is given those two and not
// the whole set of operations.
const std::shared_ptr<DesktopInvoiceApplyListRepository> &AvProjectManagementRepositories::invoices()
{
    if (!m_invoices) {
        m_invoices = std::make_shared<DesktopInvoiceApplyListRepository>(
            DesktopInvoiceApplyListApi(rawGetFunction(), generalDeleteFunction()));
    }
    return m_invoices;
}
