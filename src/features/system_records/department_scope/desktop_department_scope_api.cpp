/*
 * Sends the department isolation requests: reading the setting, saving it, previewing a change and
 * activating it. The public methods are thin: they pack the members into a Context and hand it to
 * a coroutine that does the work. Each of these requests first goes through authorizeOn, which
 * fetches the user's roles and permissions anew. The three that post a body then share postOn,
 * which asks the caller whether the request is still wanted before sending it. Authority is
 * checked again after waits, because it may have changed while the coroutine was suspended.
 */
#include "features/system_records/department_scope/desktop_department_scope_api.h"

#include "core/errors.h"

#include <QtCore/QUrl>

namespace {

using Api = DesktopDepartmentScopeApi;

std::optional<int> codeOf(const Json &reply)
{
    if (!reply.is_object() || !reply.contains("code")) {
        return std::nullopt;
    }
    bool ok = false;
    // Going through text accepts the code as a number or as a string, so 200 and " 200 " both give
    // 200. Text that is no integer gives no code, which data treats as a failure.
    const int code = JsonText::textOrEmpty(reply["code"]).trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

QStringList trimmedTexts(const Json &data, const char *key, bool &present)
{
    present = data.contains(key) && data[key].is_array();
    QStringList texts;
    if (present) {
        for (const Json &element : data[key]) {
            texts.append(JsonText::textOf(element).trimmed());
        }
    }
    return texts;
}

// Passed by value, so each coroutine holds its own copy in its frame and does not reach back into
// the API object that started it.
struct Context
{
    DesktopSystemAccessApi systemAccess;
    std::function<void()> checkAuthority;
    QString editPermission;

    void check() const
    {
        // A supplied checkAuthority replaces the roles check and is not added to it. Neither path
        // returns a result, so a refusal can stop the caller only by throwing.
        if (checkAuthority) {
            checkAuthority();
        } else {
            systemAccess.check(SystemAccessKind::roles, SystemAccessAction::edit);
        }
    }
};

QCoro::Task<bool> eligibleOn(Context context)
{
    context.check();
    QCoro::Task<Json> reading = context.systemAccess.read(QStringLiteral("/system/user/getInfo"));
    const Json reply = co_await std::move(reading);
    const Json info = Api::data(reply);
    context.check();
    bool hasRoles = false;
    bool hasPermissions = false;
    const QStringList roles = trimmedTexts(info, "roles", hasRoles);
    const QStringList permissions = trimmedTexts(info, "permissions", hasPermissions);
    const bool admin =
        hasRoles && (roles.contains(QStringLiteral("admin")) || roles.contains(QStringLiteral("superadmin")));
    const bool permitted = hasPermissions && (permissions.contains(QStringLiteral("*:*:*")) ||
                                              permissions.contains(context.editPermission));
    // Both halves are needed: an "admin" role without "*:*:*" or the edit permission is not
    // eligible, nor is the permission without one of the two roles.
    co_return admin &&permitted;
}

QCoro::Task<void> authorizeOn(Context context)
{
    QCoro::Task<bool> asking = eligibleOn(context);
    const bool eligible = co_await std::move(asking);
    if (!eligible) {
        throw StateError(Api::notAllowedMessage);
    }
    context.check();
}

QCoro::Task<DepartmentScopeConfig> configOn(Context context, std::optional<QString> tenantId)
{
    QCoro::Task<void> authorizing = authorizeOn(context);
    co_await std::move(authorizing);
    QueryParameters query;
    if (tenantId) {
        query.append({QStringLiteral("tenantId"), *tenantId});
    }
    QCoro::Task<Json> reading =
        context.systemAccess.read(QStringLiteral("/erp/departmentScope/config"), std::move(query));
    const Json reply = co_await std::move(reading);
    const Json data = Api::data(reply);
    context.check();
    DepartmentScopeConfig config = DepartmentScopeConfig::fromJson(data);
    // Compared only when a tenant was asked for; without one, the service's own choice is
    // accepted. The match is exact, and an integer 5 in the reply equals "5" because identities
    // are read as text.
    if (tenantId && config.tenantId != *tenantId) {
        throw StateError(Api::otherTenantMessage);
    }
    co_return config;
}

QCoro::Task<Json> postOn(Context context, QString method, QString path, Json body, Api::IsCurrent isCurrent)
{
    QCoro::Task<void> authorizing = authorizeOn(context);
    co_await std::move(authorizing);
    // Asked after authorisation, since the user may have moved on during that wait, and with no
    // further wait before the write starts. A missing callback counts as stale, so callers must
    // supply one.
    if (!isCurrent || !isCurrent()) {
        throw StateError(Api::staleMessage);
    }
    QCoro::Task<ApiResponse> writing =
        context.systemAccess.write(std::move(method), std::move(path), std::move(body));
    const ApiResponse response = co_await std::move(writing);
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? Api::requestFailedMessage : response.message,
                           std::nullopt, response.code);
    }
    co_return response.data;
}

QCoro::Task<void> saveOn(Context context, QString path, Json body, Api::IsCurrent isCurrent)
{
    QCoro::Task<Json> posting =
        postOn(context, QStringLiteral("PUT"), std::move(path), std::move(body), std::move(isCurrent));
    co_await std::move(posting);
}

QCoro::Task<DepartmentScopePreview> previewOn(Context context, QString path, Json body,
                                              Api::IsCurrent isCurrent)
{
    QCoro::Task<Json> posting =
        postOn(context, QStringLiteral("POST"), std::move(path), std::move(body), std::move(isCurrent));
    const Json data = co_await std::move(posting);
    // The preview is handed back only if authority still holds after the wait.
    context.check();
    co_return DepartmentScopePreview::fromJson(systemMap(data));
}

QCoro::Task<void> activateOn(Context context, QString path, qint64 revision, Api::IsCurrent isCurrent)
{
    Json body = Json::object();
    body["revision"] = revision;
    // Sent as true on each activation with no argument to control it, so a caller that wants the
    // user's consent has to obtain it before calling.
    body["confirmLegacyPublic"] = true;
    QCoro::Task<Json> posting =
        postOn(context, QStringLiteral("POST"), std::move(path), std::move(body), std::move(isCurrent));
    co_await std::move(posting);
}

} // namespace

DesktopDepartmentScopeApi::DesktopDepartmentScopeApi(DesktopSystemAccessApi systemAccess,
                                                     std::function<void()> checkAuthority,
                                                     QString editPermission)
    : m_systemAccess(std::move(systemAccess))
    , m_checkAuthority(std::move(checkAuthority))
    , m_editPermission(std::move(editPermission))
{}

void DesktopDepartmentScopeApi::check() const
{
    Context{m_systemAccess, m_checkAuthority, m_editPermission}.check();
}

QCoro::Task<bool> DesktopDepartmentScopeApi::eligible() const
{
    return eligibleOn(Context{m_systemAccess, m_checkAuthority, m_editPermission});
}

QCoro::Task<DepartmentScopeConfig> DesktopDepartmentScopeApi::config(std::optional<QString> tenantId) const
{
    return configOn(Context{m_systemAccess, m_checkAuthority, m_editPermission}, std::move(tenantId));
}

QCoro::Task<void> DesktopDepartmentScopeApi::save(QString tenantId, Json body, IsCurrent isCurrent) const
{
    // Built before the coroutine starts. This method is not a coroutine itself, so a blank tenant
    // id throws straight from the call and not through the returned task; preview and activate
    // behave the same way.
    QString route = path(QStringLiteral("config"), tenantId);
    return saveOn(Context{m_systemAccess, m_checkAuthority, m_editPermission}, std::move(route),
                  std::move(body), std::move(isCurrent));
}

QCoro::Task<DepartmentScopePreview> DesktopDepartmentScopeApi::preview(QString tenantId, Json body,
                                                                       IsCurrent isCurrent) const
{
    QString route = path(QStringLiteral("preview"), tenantId);
    return previewOn(Context{m_systemAccess, m_checkAuthority, m_editPermission}, std::move(route),
                     std::move(body), std::move(isCurrent));
}

QCoro::Task<void> DesktopDepartmentScopeApi::activate(QString tenantId, qint64 revision,
                                                      IsCurrent isCurrent) const
{
    QString route = path(QStringLiteral("activate"), tenantId);
    return activateOn(Context{m_systemAccess, m_checkAuthority, m_editPermission}, std::move(route), revision,
                      std::move(isCurrent));
}

// A literal plus is already encoded as %2B when the spaces are replaced, so the two stay distinct:
// "a b+c" becomes "a+b%2Bc". Trimming is for the blank test alone; the id is sent as given.
QString DesktopDepartmentScopeApi::path(const QString &action, const QString &tenantId)
{
    if (tenantId.trimmed().isEmpty()) {
        throw StateError(missingTenantMessage);
    }
    // A form-style query value: percent-encoded, a space as "+".
    const QString value = QString::fromLatin1(QUrl::toPercentEncoding(tenantId))
                              .replace(QStringLiteral("%20"), QStringLiteral("+"));
    return QStringLiteral("/erp/departmentScope/") + action + QStringLiteral("?tenantId=") + value;
}

Json DesktopDepartmentScopeApi::data(const Json &reply)
{
    const std::optional<int> code = codeOf(reply);
    // Success is code 0 or 200; a missing or unreadable code is a failure. The service's "msg" is
    // used when it has text, the general message otherwise.
    if (!code || (*code != 0 && *code != 200)) {
        const QString message =
            reply.is_object() && reply.contains("msg") ? JsonText::textOrEmpty(reply["msg"]) : QString();
        throw ApiException(message.isEmpty() ? requestFailedMessage : message, std::nullopt, code);
    }
    // The reply is known to be an object here, because codeOf finds no code in anything else. A
    // successful code without an object under "data" is a format error, not a refusal by the
    // service.
    if (!reply.contains("data") || !reply["data"].is_object()) {
        throw FormatError(badReplyMessage);
    }
    return reply["data"];
}
