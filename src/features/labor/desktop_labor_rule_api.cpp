/*
 * Reads and publishes the labour calculation rule through two replaceable operations, one for GET
 * and one for PUT. The scoped factory builds them from a client and the rights checks, and the
 * coroutines behind them ask those checks around each request. Reply handling is kept apart: one
 * coroutine turns a body into a rule, the other validates a draft, sends it and turns a failed
 * envelope into an exception.
 */
#include "features/labor/desktop_labor_rule_api.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"

#include <QtCore/QPointer>

#include <limits>

namespace {

const QString ruleChanged = QStringLiteral("用工核算规则会话已变化");

// A check that was never set refuses; calling an empty std::function would throw instead.
bool holds(const DesktopLaborRuleApi::Check &check)
{
    return check && check();
}

// The parameters are taken by value because they must live in the coroutine's frame while the
// request is awaited.
QCoro::Task<Json> scopedRuleRead(QPointer<ApiClient> client, DesktopLaborRuleApi::Check canRead,
                                 ManagementDomainScope scope, QString path)
{
    if (!holds(canRead)) {
        throw StateError(QStringLiteral("当前无权读取用工核算规则"));
    }
    if (!client) {
        throw StateError(ruleChanged);
    }
    Json body = co_await client->getRawMap(std::move(path), {}, {}, scope);
    // The right may be lost while the request is under way; the body is then discarded rather than
    // handed on.
    if (!holds(canRead)) {
        throw StateError(ruleChanged);
    }
    co_return body;
}

QCoro::Task<ApiResponse> scopedRuleWrite(QPointer<ApiClient> client, DesktopLaborRuleApi::Check canRead,
                                         DesktopLaborRuleApi::Check canPublish, ManagementDomainScope scope,
                                         QString path, Json data)
{
    if (!holds(canRead) || !holds(canPublish)) {
        throw StateError(QStringLiteral("当前无权发布用工核算规则"));
    }
    if (!client) {
        throw StateError(ruleChanged);
    }
    ApiResponse response = co_await client->put(std::move(path), std::move(data), scope);
    // Only the read right is asked again. The PUT has been answered by now, so this exception does
    // not mean that nothing was stored.
    if (!holds(canRead)) {
        throw StateError(ruleChanged);
    }
    co_return response;
}

// The body's "code" read from its text as a whole number; none when it is missing or no integer.
std::optional<int> ruleReplyCode(const Json &body)
{
    bool ok = false;
    const qint64 code = JsonText::textOf(JsonFields::member(body, "code")).toLongLong(&ok, 10);
    // The range is checked before narrowing: 4294967496 cut to 32 bits would become 200 and pass
    // for success.
    if (!ok || code < std::numeric_limits<int>::min() || code > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(code);
}

QCoro::Task<DesktopLaborRule> readCurrentRule(DesktopLaborRuleApi::Read read)
{
    const Json body = co_await read(QStringLiteral("/erp/labor-calculation-rule/current"));
    const std::optional<int> code = ruleReplyCode(body);
    if (!code || (*code != 0 && *code != 200)) {
        const QString message = JsonText::textOrEmpty(JsonFields::member(body, "msg"));
        // A "msg" of blanks alone gives way to the fixed text; any other is passed on untrimmed.
        throw ApiException(message.trimmed().isEmpty() ? QStringLiteral("读取用工核算规则失败") : message,
                           std::nullopt, code);
    }
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw FormatError(QStringLiteral("用工核算规则响应缺少数据"));
    }
    co_return DesktopLaborRule::fromJson(data);
}

QCoro::Task<void> publishRule(DesktopLaborRuleApi::Write write, DesktopLaborRuleDraft draft)
{
    // An invalid draft ends here, before the write operation is called.
    if (const std::optional<QString> failure = draft.validate()) {
        throw ArgumentError(QStringLiteral("draft"), *failure);
    }
    const ApiResponse response =
        co_await write(QStringLiteral("/erp/labor-calculation-rule"), draft.toJson());
    if (!response.success) {
        throw ApiException(response.message.isEmpty() ? QStringLiteral("发布用工核算规则失败")
                                                      : response.message,
                           std::nullopt, response.code);
    }
}

} // namespace

DesktopLaborRuleApi::DesktopLaborRuleApi(Read read, Write write)
    : m_read(std::move(read))
    , m_write(std::move(write))
{}

DesktopLaborRuleApi DesktopLaborRuleApi::scoped(Check canPublish, Check canRead, ManagementDomainScope scope,
                                                ApiClient *client)
{
    // The QPointer turns null when the client is destroyed, so a later request ends in a
    // StateError instead of using a dangling pointer.
    QPointer<ApiClient> bound = client ? client : &ApiClient::forRealm(SessionRealm::management);
    // The lambdas are not coroutines themselves: they pass copies of their captures on, so a
    // running request does not depend on the lambda still existing.
    Read read = [bound, canRead, scope](QString path) {
        return scopedRuleRead(bound, canRead, scope, std::move(path));
    };
    Write write = [bound, canRead, canPublish, scope](QString path, Json data) {
        return scopedRuleWrite(bound, canRead, canPublish, scope, std::move(path), std::move(data));
    };
    return DesktopLaborRuleApi(std::move(read), std::move(write));
}

QCoro::Task<DesktopLaborRule> DesktopLaborRuleApi::current() const
{
    // The operation is copied into the task, which therefore never touches this object after the
    // call.
    return readCurrentRule(m_read);
}

QCoro::Task<void> DesktopLaborRuleApi::publish(DesktopLaborRuleDraft draft) const
{
    return publishRule(m_write, std::move(draft));
}
