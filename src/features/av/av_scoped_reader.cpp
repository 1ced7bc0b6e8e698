#include "features/av/av_scoped_reader.h"

#include "core/errors.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>

#include <exception>
#include <limits>

struct AvScopedReader::State
{
    Check canRead;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    QPointer<ApiClient> client;
    AvScopedReadTexts texts;
    Check canWrite;
};

std::shared_ptr<AvScopedReader> AvScopedReader::create(Check canRead, ManagementDomainScope scope,
                                                       SessionRegistry &registry, ApiClient *client,
                                                       AvScopedReadTexts texts, Check canWrite)
{
    ApiClient *effective = client ? client : &ApiClient::forRealm(SessionRealm::management);
    if (scope.businessDomain() != ManagementBusinessDomain::av ||
        effective->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), texts.needsAvSession);
    }
    auto state = std::make_unique<State>(State{std::move(canRead), std::move(scope), &registry, effective,
                                               std::move(texts), std::move(canWrite)});
    return std::shared_ptr<AvScopedReader>(new AvScopedReader(std::move(state)));
}

AvScopedReader::AvScopedReader(std::unique_ptr<State> state)
    : m_state(std::move(state))
{}

AvScopedReader::~AvScopedReader() = default;

bool AvScopedReader::readable() const
{
    const std::optional<ManagementDomainScope> current = m_state->registry
                                                             ? m_state->registry->managementDomainScope()
                                                             : std::optional<ManagementDomainScope>();
    return current && *current == m_state->scope && m_state->canRead && m_state->canRead();
}

void AvScopedReader::guard() const
{
    if (!readable()) {
        throw StateError(m_state->texts.changed);
    }
}

void AvScopedReader::guardWrite() const
{
    guard();
    if (!m_state->canWrite || !m_state->canWrite()) {
        throw StateError(m_state->texts.writeRefused);
    }
}

QCoro::Task<Json> AvScopedReader::post(std::shared_ptr<const AvScopedReader> reader, QString path, Json body)
{
    return write(std::move(reader), true, std::move(path), std::move(body));
}

QCoro::Task<Json> AvScopedReader::put(std::shared_ptr<const AvScopedReader> reader, QString path, Json body)
{
    return write(std::move(reader), false, std::move(path), std::move(body));
}

QCoro::Task<Json> AvScopedReader::write(std::shared_ptr<const AvScopedReader> reader, bool create,
                                        QString path, Json body)
{
    reader->guardWrite();
    QPointer<ApiClient> client = reader->m_state->client;
    if (!client) {
        throw StateError(reader->m_state->texts.changed);
    }
    Json reply;
    std::exception_ptr failure;
    try {
        const ManagementDomainScope &scope = reader->m_state->scope;
        if (create) {
            reply = co_await client->postRawMap(std::move(path), std::move(body), scope);
        } else {
            reply = co_await client->putRawMap(std::move(path), std::move(body), scope);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    reader->guardWrite();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return reply;
}

const AvScopedReadTexts &AvScopedReader::texts() const
{
    return m_state->texts;
}

QCoro::Task<Json> AvScopedReader::get(std::shared_ptr<const AvScopedReader> reader, QString path,
                                      QueryParameters query)
{
    reader->guard();
    QPointer<ApiClient> client = reader->m_state->client;
    if (!client) {
        throw StateError(reader->m_state->texts.changed);
    }
    Json body;
    std::exception_ptr failure;
    try {
        body = co_await client->getRawMap(std::move(path), {}, std::move(query), reader->m_state->scope);
    } catch (...) {
        failure = std::current_exception();
    }
    reader->guard();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return body;
}

std::optional<qint64> avEnvelopeCode(const Json &body)
{
    bool ok = false;
    const qint64 parsed = JsonText::textOf(JsonFields::member(body, "code")).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

const Json &avEnvelopeData(const Json &body, const QString &fallback)
{
    const std::optional<qint64> code = avEnvelopeCode(body);
    if (code && (*code == 0 || *code == 200)) {
        return JsonFields::member(body, "data");
    }
    const Json &message = JsonFields::member(body, "msg");
    std::optional<int> bodyCode;
    if (code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max()) {
        bodyCode = int(*code);
    }
    throw ApiException(message.is_null() ? fallback : JsonText::textOf(message), std::nullopt, bodyCode);
}

bool avIsCount(const Json &value)
{
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<qint64>() >= 0);
}
