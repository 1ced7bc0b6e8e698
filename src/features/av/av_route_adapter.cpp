/*
 * Sends an area's list requests over the av routes registered for it, under one bound session
 * scope. A read or delete looks its path up in AvRouteRegistry, checks the scope together with the
 * caller's right and the route's right, sends the request, and repeats those checks before the
 * answer is returned. The adapter's own methods and the function values from operations() run the
 * same coroutines, which hold the shared state and so can outlast the adapter. Writes have no
 * route here and end in refusedWrite.
 */
#include "features/av/av_route_adapter.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/net/session_bound_request.h"
#include "core/session/session_registry.h"
#include "features/av/av_route_registry.h"

namespace {

using State = AvRouteAdapterState;

// Looked up at each request, so a later registration of the area takes effect for adapters that
// already exist. With unmappedReadIsArgument the path travels in the ArgumentError beside the
// text; otherwise it is appended, as in "未适配的 AV 项目管理操作：/erp/x".
AvRouteRegistry::ReadTarget mappedWith(const State &state, const QString &path)
{
    if (std::optional<AvRouteRegistry::ReadTarget> target =
            AvRouteRegistry::readTarget(state.areaKey, path)) {
        return std::move(*target);
    }
    if (state.texts.unmappedReadIsArgument) {
        throw ArgumentError(QStringLiteral("path"), state.texts.unmapped, path);
    }
    throw StateError(state.texts.unmapped + path);
}

// With a reader, a successful answer is read by it as it is parsed (a list page's rows straight into
// their records); the scope and rights are asked before the request and again once the read is done,
// so nothing read reaches the caller past a right withdrawn meanwhile.
QCoro::Task<Json> rawGetWith(std::shared_ptr<const State> state, QString right, QString path,
                             QueryParameters query, JsonBodyReader reader = {})
{
    state->ensureCurrent();
    const AvRouteRegistry::ReadTarget target = mappedWith(*state, path);
    // Either name may be empty, and ensureAllowed skips empty ones: two empty names leave the
    // scope check alone.
    const QStringList rights{right, target.right};
    state->ensureAllowed(rights);
    QCoro::Task<Json> read =
        reader
            ? state->client->getRawMapReading(target.path, std::move(query), state->scope, std::move(reader))
            : state->client->getRawMap(target.path, {}, std::move(query), state->scope);
    const std::function<void()> ensureCurrent = [state] { state->ensureCurrent(); };
    QCoro::Task<Json> answered = awaitInSession(std::move(read), ensureCurrent);
    Json body = co_await std::move(answered);
    state->ensureAllowed(rights);
    co_return body;
}

QCoro::Task<ApiResponse> getWith(std::shared_ptr<const State> state, QString right, QString path,
                                 QueryParameters query)
{
    const Json body = co_await rawGetWith(state, std::move(right), std::move(path), std::move(query));
    co_return ApiResponse::fromJson(body);
}

QCoro::Task<ApiResponse> deleteWith(std::shared_ptr<const State> state, QString right, QString path)
{
    state->ensureCurrent();
    const std::optional<AvRouteRegistry::DeleteTarget> target =
        AvRouteRegistry::deleteTarget(state->areaKey, path);
    // An unmapped delete is an ArgumentError whatever unmappedReadIsArgument says; that switch is
    // for reads.
    if (!target) {
        throw ArgumentError(QStringLiteral("path"), state->texts.deleteUnmapped, path);
    }
    const QStringList rights{right, target->right};
    state->ensureAllowed(rights);
    const std::function<void()> ensureCurrent = [state] { state->ensureCurrent(); };
    QCoro::Task<ApiResponse> deleting =
        awaitInSession(state->client->del(target->path, nullptr, state->scope), ensureCurrent);
    ApiResponse response = co_await std::move(deleting);
    // The delete has been sent; a scope or right that went meanwhile still fails the operation, and
    // the caller reads the list again.
    state->ensureAllowed(rights);
    co_return response;
}

// The co_return after the throw is never reached, but it makes this a coroutine: the refusal is
// stored in the returned task and surfaces when that is awaited, instead of being thrown at the
// call. The scope is checked first, so a changed session is reported as such and not as an
// unmapped path.
template <typename Result>
QCoro::Task<Result> refusedWrite(std::shared_ptr<const State> state, QString path)
{
    state->ensureCurrent();
    throw StateError(state->texts.unmapped + path);
    co_return Result();
}

} // namespace

AvAdapterTexts AvAdapterTexts::of(QString area)
{
    AvAdapterTexts texts;
    texts.sessionRequired = area + QStringLiteral(" AV 适配需要 AV 管理会话");
    texts.unmapped = QStringLiteral("未适配的 AV ") + area + QStringLiteral("操作：");
    texts.rightMissing = QStringLiteral("当前无此操作权限");
    texts.deleteUnmapped = QStringLiteral("未适配的 AV ") + area + QStringLiteral("删除操作");
    // Moved last, because the lines above still read area. sessionChanged stays empty, and
    // ensureCurrent then composes its text from the area.
    texts.area = std::move(area);
    return texts;
}

void AvRouteAdapterState::ensureCurrent() const
{
    const std::optional<ManagementDomainScope> current =
        registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
    if (!current || !(*current == scope)) {
        throw StateError(texts.sessionChanged.isEmpty()
                             ? QStringLiteral("登录状态已变化，请重新进入") + texts.area
                             : texts.sessionChanged);
    }
}

// False for a name that was not given to the adapter and for an empty function, so a misspelled
// right refuses instead of letting the call through.
bool AvRouteAdapterState::holds(const QString &right) const
{
    const auto it = rights.constFind(right);
    return it != rights.cend() && *it && (*it)();
}

// Repeats the scope check itself, so callers need no separate ensureCurrent after the answer. An
// empty name is skipped here, although holds would look it up like any other.
void AvRouteAdapterState::ensureAllowed(const QStringList &named) const
{
    ensureCurrent();
    for (const QString &right : named) {
        if (!right.isEmpty() && !holds(right)) {
            throw StateError(texts.rightMissing);
        }
    }
}

AvRouteAdapter::AvRouteAdapter(QString areaKey, AvAdapterTexts texts, Rights rights,
                               ManagementDomainScope scope, SessionRegistry &registry, ApiClient *client)
    : m_state(std::make_shared<State>(State{std::move(areaKey), std::move(texts), std::move(rights),
                                            std::move(scope), &registry, client}))
{
    if (!m_state->client) {
        m_state->client = &ApiClient::forRealm(SessionRealm::management);
    }
    // Reads the state and not the parameters, which were moved into it above; the client must
    // already be filled in, because it is dereferenced.
    if (m_state->scope.businessDomain() != ManagementBusinessDomain::av ||
        m_state->client->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), m_state->texts.sessionRequired);
    }
}

AvRouteAdapter::~AvRouteAdapter() = default;

const ManagementDomainScope &AvRouteAdapter::scope() const
{
    return m_state->scope;
}

ApiClient &AvRouteAdapter::client() const
{
    return *m_state->client;
}

SessionRegistry *AvRouteAdapter::registry() const
{
    return m_state->registry;
}

void AvRouteAdapter::ensureCurrent() const
{
    m_state->ensureCurrent();
}

bool AvRouteAdapter::holds(const QString &right) const
{
    return m_state->holds(right);
}

// The empty right leaves only the route's own right to ask.
QCoro::Task<Json> AvRouteAdapter::rawGet(QString path, QueryParameters query) const
{
    return rawGetWith(m_state, {}, std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> AvRouteAdapter::get(QString path, QueryParameters query) const
{
    return getWith(m_state, {}, std::move(path), std::move(query));
}

QCoro::Task<ApiResponse> AvRouteAdapter::del(QString path) const
{
    return deleteWith(m_state, {}, std::move(path));
}

// Function values bound to one right, which get, rawGet and del ask in addition to the route's: if
// both are named, both must be held. The writes do not capture the right, as they are refused
// anyway.
ApiOperations AvRouteAdapter::operations(QString right) const
{
    const std::shared_ptr<const State> state = m_state;
    ApiOperations operations;
    operations.get = [state, right](QString path, QueryParameters query) {
        return getWith(state, right, std::move(path), std::move(query));
    };
    operations.rawGet =
        ReadingRawGet{[state, right](QString path, QueryParameters query, JsonBodyReader reader) {
            // An empty reader makes rawGetWith fall back to the plain read.
            return rawGetWith(state, right, std::move(path), std::move(query), std::move(reader));
        }};
    operations.del = [state, right](QString path) { return deleteWith(state, right, std::move(path)); };
    operations.post = [state](QString path, Json) {
        return refusedWrite<ApiResponse>(state, std::move(path));
    };
    operations.put = operations.post;
    operations.rawPost = [state](QString path, Json) { return refusedWrite<Json>(state, std::move(path)); };
    operations.rawPut = operations.rawPost;
    operations.multipart = [state](QString path, QString, QString) {
        return refusedWrite<ApiResponse>(state, std::move(path));
    };
    return operations;
}
