/*
 * Carries the requests of the project-management lists to the av routes under one bound session
 * scope. A read has its path rewritten or refused by readPath and is then sent by rawGetWith, on
 * which getWith and the status dictionaries build. Deletes go through deleteAvWith or
 * deleteProjectWith, which take only a known prefix followed by ids and ask the matching right.
 * The coroutines are free functions holding their own shared pointer to State, so neither a
 * running call nor a handed-out function value depends on the AvProjectManagementRepositories
 * object staying alive.
 */
#include "features/av/av_project_management_repositories.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"
#include "features/projects/desktop_project_list_repository.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

#include <array>
#include <utility>

// Shared by the repositories object, its running coroutines and the function values it hands out.
// The constructor fills in the client before any of them receives the state; afterwards they hold
// it as const.
struct AvProjectManagementRepositories::State
{
    AvProjectManagementRights rights;
    ManagementDomainScope scope;
    // Becomes null by itself when the registry is destroyed, and ensureCurrent then treats the
    // session as changed.
    QPointer<SessionRegistry> registry;
    // Not owned: sharing the state does not keep the client alive, so it has to outlive the
    // requests made through it.
    ApiClient *client = nullptr;

    void ensureCurrent() const
    {
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        if (!current || !(*current == scope)) {
            throw StateError(QStringLiteral("登录状态已变化，请重新进入项目管理"));
        }
    }
};

namespace {

using State = AvProjectManagementRepositories::State;

bool isIdList(const QString &text)
{
    // At least one number, with single commas between: "7" and "7,9" pass, while "", "7," and
    // "settlement/7" do not. The prefix tables rely on that last refusal to tell nested routes
    // apart.
    static const QRegularExpression ids(QStringLiteral("^[0-9]+(,[0-9]+)*$"));
    return ids.match(text).hasMatch();
}

bool holds(const std::function<bool()> &right)
{
    // An unset right counts as not held; calling an empty std::function would throw
    // std::bad_function_call instead. The right is asked anew at each call, so the answers before
    // and after one request can differ.
    return right && right();
}

// The remainder after the prefix when it is a list of ids.
std::optional<QString> idsAfter(const QString &path, const QString &prefix)
{
    if (!path.startsWith(prefix)) {
        return std::nullopt;
    }
    const QString rest = path.mid(prefix.size());
    if (!isIdList(rest)) {
        return std::nullopt;
    }
    return rest;
}

// Requested path first, path sent second; readPath compares these whole before it tries the
// prefixes. The pairs are not a plain swap of /erp for /av: personal-summary becomes
// amount-summary, and some paths are sent unchanged. The array size has to follow the entries,
// since a count left too high would add null pairs at the end.
const std::array<std::pair<const char *, const char *>, 20> exactReadPaths{{
    {"/av/purchase/inventory/project-dashboard/list", "/av/purchase/inventory/project-dashboard/list"},
    {"/av/purchase/inventory/project-dashboard/summary", "/av/purchase/inventory/project-dashboard/summary"},
    {"/erp/project/list", "/av/project/list"},
    {"/erp/project/settlement/list", "/av/project/settlement/list"},
    {"/erp/finance/invoice/list", "/av/finance/invoice/list"},
    {"/erp/finance/invoice/summary", "/av/finance/invoice/summary"},
    {"/erp/selector/invoiceIssuers", "/av/selector/invoiceIssuers"},
    {"/erp/project/cost-entry/list", "/av/project/cost-entry/list"},
    {"/erp/project/cost-entry/personal-summary", "/av/project/cost-entry/amount-summary"},
    {"/erp/base/cost-entry-type/options", "/erp/base/cost-entry-type/options"},
    {"/av/selector/project/data-scope/options", "/av/selector/project/data-scope/options"},
    {"/av/selector/supplier/options", "/av/selector/supplier/options"},
    {"/av/selector/invoice-profile/options", "/av/selector/invoice-profile/options"},
    {"/erp/reimbursement/list", "/av/reimbursement/list"},
    {"/erp/reimbursement/summary", "/av/reimbursement/amount-summary"},
    {"/erp/finance/query/worker-performance/list", "/av/finance/query/worker-performance/list"},
    {"/erp/finance/query/worker-performance/summary", "/av/finance/query/worker-performance/summary"},
    {"/erp/selector/project/options", "/av/selector/project/options"},
    {"/system/dict/data/type/erp_invoice_status", "/system/dict/data/type/erp_invoice_status"},
    {"/system/dict/data/type/erp_receipt_status", "/system/dict/data/type/erp_receipt_status"},
}};

// Prefixes that readPath accepts when only ids follow. Their order does not matter even though
// /erp/project/ begins others: for /erp/project/settlement/12 it leaves "settlement/12", which is
// no id list, so the search goes on to the settlement entry and yields /av/project/settlement/12.
const std::array<std::pair<const char *, const char *>, 8> prefixReadPaths{{
    {"/av/selector/project/data-scope/", "/av/selector/project/data-scope/"},
    {"/erp/project/", "/av/project/"},
    {"/erp/project/settlement/", "/av/project/settlement/"},
    {"/erp/finance/invoice/", "/av/finance/invoice/"},
    {"/erp/project/cost-entry/", "/av/project/cost-entry/"},
    {"/av/project/cost-entry/", "/av/project/cost-entry/"},
    {"/erp/reimbursement/", "/av/reimbursement/"},
    {"/resource/oss/listByIds/", "/resource/oss/listByIds/"},
}};

struct DeleteRule
{
    const char *prefix;
    const char *target;
    // A pointer to member, so the table can be constant while each delete reads the right from its
    // own state.
    std::function<bool()> AvProjectManagementRights::*right;
};

// Projects have no entry, so deleteAvWith refuses /erp/project/12; that delete goes through
// deleteProjectWith.
const std::array<DeleteRule, 4> deleteRules{{
    {"/erp/project/settlement/", "/av/project/settlement/", &AvProjectManagementRights::canDeleteSettlements},
    {"/erp/finance/invoice/", "/av/finance/invoice/", &AvProjectManagementRights::canDeleteInvoices},
    {"/erp/reimbursement/", "/av/reimbursement/", &AvProjectManagementRights::canDeleteReimbursements},
    {"/erp/project/cost-entry/", "/av/project/cost-entry/", &AvProjectManagementRights::canDeleteCostEntries},
}};

QCoro::Task<Json> rawGetWith(std::shared_ptr<const State> state, QString path, QueryParameters query)
{
    state->ensureCurrent();
    const QString mapped = AvProjectManagementRepositories::readPath(path);
    Json body = co_await state->client->getRawMap(mapped, {}, std::move(query), state->scope);
    // The session may have changed while the request was pending; throwing here keeps the old
    // scope's data from the caller.
    state->ensureCurrent();
    co_return body;
}

QCoro::Task<ApiResponse> getWith(std::shared_ptr<const State> state, QString path, QueryParameters query)
{
    const Json body = co_await rawGetWith(state, std::move(path), std::move(query));
    co_return ApiResponse::fromJson(body);
}

QCoro::Task<ApiResponse> deleteProjectWith(std::shared_ptr<const State> state, QString path)
{
    state->ensureCurrent();
    if (!holds(state->rights.canDeleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    // /erp/project/3,5 gives "3,5" and is sent as /av/project/3,5; a nested path such as
    // /erp/project/settlement/3 gives nothing and is refused.
    const std::optional<QString> ids = idsAfter(path, QStringLiteral("/erp/project/"));
    if (!ids) {
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("项目删除身份无效"), path);
    }
    ApiResponse response =
        co_await state->client->del(QStringLiteral("/av/project/") + *ids, nullptr, state->scope);
    state->ensureCurrent();
    // The delete has been sent; a right withdrawn meanwhile still fails the operation.
    if (!holds(state->rights.canDeleteProjects)) {
        throw StateError(QStringLiteral("当前无项目删除权限"));
    }
    co_return response;
}

// Finds the rule whose prefix leaves a list of ids, then asks that rule's right. Because the rule
// decides the right, an unknown path ends in the ArgumentError whatever rights are held. After the
// answer only the scope is checked again, unlike deleteProjectWith, which also asks the right a
// second time.
QCoro::Task<ApiResponse> deleteAvWith(std::shared_ptr<const State> state, QString path)
{
    state->ensureCurrent();
    for (const DeleteRule &rule : deleteRules) {
        const std::optional<QString> ids = idsAfter(path, QLatin1String(rule.prefix));
        if (!ids) {
            continue;
        }
        if (!holds(state->rights.*rule.right)) {
            throw StateError(QStringLiteral("当前无删除权限"));
        }
        ApiResponse response =
            co_await state->client->del(QLatin1String(rule.target) + *ids, nullptr, state->scope);
        state->ensureCurrent();
        co_return response;
    }
    throw ArgumentError(QStringLiteral("path"), QStringLiteral("AV 删除身份无效"), path);
}

// The route is fixed, so readPath is not involved, and only the scope is checked: the rights cover
// deletes alone.
QCoro::Task<ApiResponse> createCostWith(std::shared_ptr<const State> state, Json body)
{
    state->ensureCurrent();
    ApiResponse response = co_await state->client->post(QStringLiteral("/av/project/cost-entry/save"),
                                                        std::move(body), state->scope);
    state->ensureCurrent();
    co_return response;
}

// Reads a dictionary through getWith, so its path is mapped like any list read: only
// erp_invoice_status and erp_receipt_status are in the exact table, and another type fails with
// readPath's StateError. An empty array gives empty labels without an error.
QCoro::Task<DesktopStatusLabels> avStatusLabels(std::shared_ptr<const State> state, QString dictType)
{
    const ApiResponse response =
        co_await getWith(state, QStringLiteral("/system/dict/data/type/") + dictType, {});
    if (!response.success || !response.data.is_array()) {
        throw StateError(QStringLiteral("加载项目状态字典失败"));
    }
    DesktopStatusLabels labels;
    for (const Json &entry : response.data) {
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
    AvProjectListRepository(DesktopProjectListApi api, std::shared_ptr<const State> state)
        : DesktopProjectListRepository(std::move(api))
        , m_state(std::move(state))
    {}

protected:
    QCoro::Task<DesktopStatusLabels> loadStatusLabels(QString dictType) const override
    {
        return avStatusLabels(m_state, std::move(dictType));
    }

private:
    std::shared_ptr<const State> m_state;
};

} // namespace

AvProjectManagementRepositories::AvProjectManagementRepositories(AvProjectManagementRights rights,
                                                                 ManagementDomainScope scope,
                                                                 SessionRegistry &registry, ApiClient *client)
    : m_state(std::make_shared<State>(State{std::move(rights), std::move(scope), &registry, client}))
{
    if (!m_state->client) {
        m_state->client = &ApiClient::forRealm(SessionRealm::management);
    }
    // Tests the state's copies, since scope was moved into it above; the default client has to be
    // in place by now, because it is dereferenced.
    if (m_state->scope.businessDomain() != ManagementBusinessDomain::av ||
        m_state->client->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("项目管理 AV 适配需要 AV 管理会话"));
    }
}

AvProjectManagementRepositories::~AvProjectManagementRepositories() = default;

const ManagementDomainScope &AvProjectManagementRepositories::scope() const
{
    return m_state->scope;
}

ApiClient &AvProjectManagementRepositories::client() const
{
    return *m_state->client;
}

SessionRegistry *AvProjectManagementRepositories::registry() const
{
    return m_state->registry;
}

void AvProjectManagementRepositories::ensureCurrent() const
{
    m_state->ensureCurrent();
}

// Tries whole paths, then prefixes with ids, then the one pattern with an id in the middle. For
// instance /erp/reimbursement/4,8 misses the exact table and becomes /av/reimbursement/4,8, while
// /erp/reimbursement/export matches nothing and throws.
QString AvProjectManagementRepositories::readPath(const QString &path)
{
    for (const auto &[requested, sent] : exactReadPaths) {
        if (path == QLatin1String(requested)) {
            return QLatin1String(sent);
        }
    }
    for (const auto &[prefix, replacement] : prefixReadPaths) {
        if (const std::optional<QString> ids = idsAfter(path, QLatin1String(prefix))) {
            return QLatin1String(replacement) + *ids;
        }
    }
    static const QRegularExpression ledgers(
        QStringLiteral("^/av/purchase/inventory/project-dashboard/[0-9]+/ledgers$"));
    if (ledgers.match(path).hasMatch()) {
        return path;
    }
    throw StateError(QStringLiteral("AV 项目管理未适配此操作：") + path);
}

QCoro::Task<Json> AvProjectManagementRepositories::rawGet(QString path, QueryParameters query) const
{
    return rawGetWith(m_state, std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> AvProjectManagementRepositories::get(QString path, QueryParameters query) const
{
    return getWith(m_state, std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> AvProjectManagementRepositories::createCost(Json body) const
{
    return createCostWith(m_state, std::move(body));
}

DesktopProjectListGet AvProjectManagementRepositories::rawGetFunction() const
{
    // The lambda copies its captured pointer into the coroutine's parameters, so the function
    // value may be destroyed while a request it started is still pending. The other function
    // values work the same way.
    return [state = std::shared_ptr<const State>(m_state)](QString path, QueryParameters query) {
        return rawGetWith(state, std::move(path), std::move(query));
    };
}

std::function<QCoro::Task<ApiResponse>(QString, QueryParameters)>
AvProjectManagementRepositories::getFunction() const
{
    return [state = std::shared_ptr<const State>(m_state)](QString path, QueryParameters query) {
        return getWith(state, std::move(path), std::move(query));
    };
}

DesktopProjectListDelete AvProjectManagementRepositories::generalDeleteFunction() const
{
    return [state = std::shared_ptr<const State>(m_state)](QString path) {
        return deleteAvWith(state, std::move(path));
    };
}

DesktopProjectListDelete AvProjectManagementRepositories::projectDeleteFunction() const
{
    return [state = std::shared_ptr<const State>(m_state)](QString path) {
        return deleteProjectWith(state, std::move(path));
    };
}

// The repository holds the state, not this object, so a copy of the pointer stays usable after
// this object is gone. The returned reference is to a member and ends with it.
const std::shared_ptr<DesktopProjectListRepository> &AvProjectManagementRepositories::projects()
{
    if (!m_projects) {
        m_projects = std::make_shared<AvProjectListRepository>(
            DesktopProjectListApi(projectDeleteFunction(), rawGetFunction()), m_state);
    }
    return m_projects;
}
