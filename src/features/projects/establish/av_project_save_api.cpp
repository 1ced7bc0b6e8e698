/*
 * Reads and saves av projects over the requester of a management session. Both api classes refuse
 * to be built outside an av management session, and they compare the registry's current scope with
 * their own before a request and again after it, so an answer that arrives after a change of login
 * or scope is not used. The two free functions at the end are the entry points: they ask the
 * transport for edit permission, build the api from its session and run one request. A read ends
 * in a checked record or an error; an update can also end as unconfirmed, when its outcome is not
 * known.
 */
#include "features/projects/establish/av_project_save_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/net/session_bound_request.h"
#include "core/session/session_registry.h"
#include "features/av/av_form_transport.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/establish/av_project_draft.h"

namespace {

bool isAvManagement(const AvFormRequester &client, const ManagementDomainScope &scope)
{
    return scope.businessDomain() == ManagementBusinessDomain::av &&
           client.realm() == SessionRealm::management;
}

// Without a registry there is no current scope, which is treated like a changed login and throws.
void ensureScope(const SessionRegistry *registry, const ManagementDomainScope &scope)
{
    const auto current = registry ? registry->managementDomainScope() : std::nullopt;
    if (!current || !(*current == scope)) {
        throw StateError(QStringLiteral("登录状态已变化，请重新进入 AV 项目"));
    }
}

} // namespace

// Accepts an integer or a string that holds one, so 200 and "200" give the same code. A missing
// code, a fraction or a text such as "ok" gives none, which detail treats as a failed read and
// update as an unconfirmed save.
std::optional<int> avProjectBodyCode(const Json &body)
{
    if (!body.is_object() || !body.contains("code")) {
        return std::nullopt;
    }
    const Json &code = body.at("code");
    if (code.is_number_integer()) {
        return int(code.get<qint64>());
    }
    if (code.is_string()) {
        bool ok = false;
        const int value = JsonText::toQString(code.get<std::string>()).toInt(&ok);
        return ok ? std::optional<int>(value) : std::nullopt;
    }
    return std::nullopt;
}

AvProjectReadApi::AvProjectReadApi(std::shared_ptr<AvFormRequester> client, ManagementDomainScope scope,
                                   SessionRegistry *registry)
    : m_registry(registry)
    , m_scope(std::move(scope))
    , m_client(std::move(client))
{
    if (!m_client || !isAvManagement(*m_client, m_scope)) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("AV 项目读取需要 AV 管理会话"));
    }
    ensureCurrent();
}

void AvProjectReadApi::ensureCurrent() const
{
    ensureScope(m_registry, m_scope);
}

QCoro::Task<AvProjectRecord> AvProjectReadApi::detail(QString projectId) const
{
    const QString id = projectId.trimmed();
    // A comma is refused so that the path names a single project and not a list such as "12,15".
    if (id.isEmpty() || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("projectId"), QStringLiteral("AV 项目身份无效"));
    }
    ensureCurrent();
    const std::shared_ptr<AvFormRequester> client = m_client;
    const SessionRegistry *registry = m_registry;
    const ManagementDomainScope scope = m_scope;
    // Captures copies instead of this, so the check can run while the request is pending without
    // touching the api object.
    const std::function<void()> ensureCurrent = [registry, scope] { ensureScope(registry, scope); };
    QCoro::Task<Json> reading =
        awaitInSession(client->getRawMap(QStringLiteral("/av/project/") + encodePathSegment(id), {}, m_scope),
                       ensureCurrent);
    const Json body = co_await std::move(reading);
    ensureCurrent();
    const std::optional<int> code = avProjectBodyCode(body);
    // Both 0 and 200 mean success. Otherwise the service's own text is used when it is not blank,
    // so code 500 without "msg" gives the default message together with 500.
    if (!code || (*code != 0 && *code != 200)) {
        QString message;
        if (body.contains("msg") && !body.at("msg").is_null()) {
            message = JsonText::textOf(body.at("msg")).trimmed();
        }
        throw ApiException(message.isEmpty() ? QStringLiteral("读取 AV 项目失败") : message, std::nullopt,
                           code);
    }
    try {
        if (!body.contains("data") || !body.at("data").is_object()) {
            throw FormatError(QStringLiteral("AV 项目数据格式异常"));
        }
        AvProjectRecord record = AvProjectRecord::fromJson(body.at("data"));
        // An answer for another project must not reach the form, where it would be edited and
        // saved as if it were the requested one.
        if (record.projectId != id) {
            throw FormatError(QStringLiteral("AV 项目详情与当前项目不一致"));
        }
        co_return record;
    } catch (const FormatError &error) {
        // Format errors are rethrown as the same type as a refused read, with the original
        // attached as the cause, so callers handle one kind of failure.
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::make_exception_ptr(error));
    }
}

const char *AvProjectSaveUnconfirmed::what() const noexcept
{
    // Built on the first call and kept from then on, so the returned pointer stays valid after the
    // exception object is gone.
    static const QByteArray utf8 = text().toUtf8();
    return utf8.constData();
}

AvProjectSaveApi::AvProjectSaveApi(std::shared_ptr<AvFormRequester> client, ManagementDomainScope scope,
                                   SessionRegistry *registry)
    : m_registry(registry)
    , m_scope(std::move(scope))
    , m_client(std::move(client))
{
    if (!m_client || !isAvManagement(*m_client, m_scope)) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("AV 项目保存需要 AV 管理会话"));
    }
    ensureCurrent();
}

void AvProjectSaveApi::ensureCurrent() const
{
    ensureScope(m_registry, m_scope);
}

// Tells a refusal from an unknown outcome. A readable code other than 0 or 200 means the service
// declined and gives an ApiException; no usable answer gives AvProjectSaveUnconfirmed, since the
// change may have been stored. Members are used after the wait, so the api object must outlive the
// task, as it does in the frame of updateAvProject.
QCoro::Task<AvProjectSaveReceipt> AvProjectSaveApi::update(AvProjectUpdateCommand command) const
{
    ensureCurrent();
    const std::shared_ptr<AvFormRequester> client = m_client;
    Json body;
    bool answered = false;
    try {
        body =
            co_await client->putRawMap(QStringLiteral("/av/project/save"), command.toWebPayload(), m_scope);
        answered = body.is_object();
    } catch (...) {
        answered = false;
    }
    if (!answered) {
        // Checked before the unconfirmed error, so a changed login is reported as such and not as
        // a doubtful save.
        ensureCurrent();
        throw AvProjectSaveUnconfirmed();
    }
    ensureCurrent();
    const std::optional<int> code = avProjectBodyCode(body);
    if (!code) {
        throw AvProjectSaveUnconfirmed();
    }
    std::optional<QString> message;
    // "message" is consulted only when the "msg" key is absent.
    const char *messageKey = body.contains("msg") ? "msg" : "message";
    if (body.contains(messageKey) && body.at(messageKey).is_string()) {
        const QString text = JsonText::toQString(body.at(messageKey).get<std::string>());
        if (!text.trimmed().isEmpty()) {
            message = text;
        }
    }
    if (*code != 0 && *code != 200) {
        throw ApiException(message.value_or(QStringLiteral("AV 项目保存被拒绝")), std::nullopt, code);
    }
    co_return AvProjectSaveReceipt{command.projectId()};
}

// Permission is checked before the read and again after it, because it can change while the
// coroutine is suspended. The transport is taken by shared pointer, which keeps the session
// reference valid across the wait.
QCoro::Task<AvProjectRecord> readAvProjectForEdit(std::shared_ptr<const AvProjectFormTransport> transport,
                                                  QString projectId)
{
    transport->authorizeEdit();
    const AvFormTransportSession &session = transport->session();
    const AvProjectReadApi api(session.requester, session.scope, session.registry);
    AvProjectRecord record = co_await api.detail(std::move(projectId));
    transport->authorizeEdit();
    co_return record;
}

QCoro::Task<void> updateAvProject(std::shared_ptr<const AvProjectFormTransport> transport,
                                  AvProjectUpdateCommand command)
{
    transport->authorizeEdit();
    const AvFormTransportSession &session = transport->session();
    const AvProjectSaveApi api(session.requester, session.scope, session.registry);
    // The receipt is not passed on: returning without an exception is the sign that the service
    // accepted the update.
    co_await api.update(std::move(command));
    session.ensureCurrent();
}
