/*
 * Runs client requests under one session scope fixed at creation. The static request methods pack
 * their arguments into a check closure and a send closure and hand both to sendChecked, which asks
 * the check, awaits the client, then asks again before a result or an error gets out. State is
 * filled once in create and only read afterwards, so calls may overlap in any order. The free
 * functions at the end work on bodies already received.
 */
#include "features/av/av_scoped_reader.h"

#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/files/upload_result.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/session/session_registry.h"

#include <QtCore/QPointer>

#include <exception>
#include <limits>

// Owns the scope, the checks and the texts but neither the registry nor the client: both are
// QPointers, which turn null when the object is destroyed, so each use tests them first.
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
    // Fields are filled by position, and canRead and canWrite have the same type, so swapping them
    // would compile and exchange the two rights.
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
    // A destroyed registry counts as having no scope, the same as a session that is gone.
    const std::optional<ManagementDomainScope> current = m_state->registry
                                                             ? m_state->registry->managementDomainScope()
                                                             : std::optional<ManagementDomainScope>();
    return current && *current == m_state->scope && m_state->canRead && m_state->canRead();
}

void AvScopedReader::guard(const Check &also) const
{
    const std::optional<ManagementDomainScope> current = m_state->registry
                                                             ? m_state->registry->managementDomainScope()
                                                             : std::optional<ManagementDomainScope>();
    if (!current || !(*current == m_state->scope)) {
        throw StateError(m_state->texts.changed);
    }
    // Evaluated left to right: an unset canRead refuses, while an unset `also` adds no condition.
    // `also` is not called once canRead has said no.
    const bool allowed = m_state->canRead && m_state->canRead() && (!also || also());
    if (!allowed) {
        throw StateError(m_state->texts.readRefused.isEmpty() ? m_state->texts.changed
                                                              : m_state->texts.readRefused);
    }
}

void AvScopedReader::guardWrite(const Check &writeCheck) const
{
    guard();
    const Check &check = writeCheck ? writeCheck : m_state->canWrite;
    // With neither a given nor a bound check the write is refused; testing the Check first also
    // avoids calling an empty one, which would throw std::bad_function_call.
    if (!check || !check()) {
        throw StateError(m_state->texts.writeRefused);
    }
}

// The arguments are taken by value because the coroutine frame must keep them over the suspension:
// `send` holds the path and body of the running request, and `reader` holds the scope passed by
// reference.
template <typename Result>
QCoro::Task<Result> AvScopedReader::sendChecked(
    std::shared_ptr<const AvScopedReader> reader, std::function<void()> before,
    std::function<QCoro::Task<Result>(ApiClient &client, const ManagementDomainScope &scope)> send,
    std::function<void()> after)
{
    before();
    // Read only after `before` passed; a client destroyed since creation is told as a changed
    // session instead of being dereferenced.
    QPointer<ApiClient> client = reader->m_state->client;
    if (!client) {
        throw StateError(reader->m_state->texts.changed);
    }
    std::optional<Result> reply;
    std::exception_ptr failure;
    try {
        reply.emplace(co_await send(*client, reader->m_state->scope));
    } catch (...) {
        // Kept instead of passed on at once so that the second check runs on this path too. If
        // that check throws, its error replaces the client's, which is then never rethrown.
        failure = std::current_exception();
    }
    // A reply (or a refusal of the client) after the session or a right changed counts as that change.
    if (after) {
        after();
    } else {
        before();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    Result done = std::move(*reply);
    co_return done;
}

// The template's body is visible in this file only, so callers elsewhere link against
// instantiations made here. A further result type used from outside needs its own entry, or
// linking fails.
template QCoro::Task<QList<UploadResult>> AvScopedReader::sendChecked(
    std::shared_ptr<const AvScopedReader>, std::function<void()>,
    std::function<QCoro::Task<QList<UploadResult>>(ApiClient &, const ManagementDomainScope &)>,
    std::function<void()>);
template QCoro::Task<ApiResponse> AvScopedReader::sendChecked(
    std::shared_ptr<const AvScopedReader>, std::function<void()>,
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)>,
    std::function<void()>);

QCoro::Task<Json> AvScopedReader::get(std::shared_ptr<const AvScopedReader> reader, QString path,
                                      QueryParameters query, Check also)
{
    // Captures the reader by copy, so moving `reader` into sendChecked below leaves the check with
    // a valid pointer.
    std::function<void()> check = [reader, also] { reader->guard(also); };
    std::function<QCoro::Task<Json>(ApiClient &, const ManagementDomainScope &)> send =
        [path, query](ApiClient &client, const ManagementDomainScope &scope) {
            return client.getRawMap(path, {}, query, scope);
        };
    return sendChecked<Json>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<Json> AvScopedReader::post(std::shared_ptr<const AvScopedReader> reader, QString path, Json body,
                                       Check writeCheck)
{
    // One closure serves both sides of the request, so writeCheck may be called twice and has to
    // give its current answer each time, not a remembered one.
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    std::function<QCoro::Task<Json>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body](ApiClient &client, const ManagementDomainScope &scope) {
            return client.postRawMap(path, body, scope);
        };
    return sendChecked<Json>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<Json> AvScopedReader::put(std::shared_ptr<const AvScopedReader> reader, QString path, Json body,
                                      Check writeCheck)
{
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    std::function<QCoro::Task<Json>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body](ApiClient &client, const ManagementDomainScope &scope) {
            return client.putRawMap(path, body, scope);
        };
    return sendChecked<Json>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<QByteArray> AvScopedReader::download(std::shared_ptr<const AvScopedReader> reader, QString path,
                                                 Json body, bool formEncoded, Check writeCheck)
{
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    QPointer<SessionRegistry> registry = reader->m_state->registry;
    std::function<QCoro::Task<QByteArray>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body, formEncoded, registry](ApiClient &client, const ManagementDomainScope &scope) {
            // This callback has to return a reference and cannot report a missing registry, so it
            // falls back to the holder's instance once the bound one is destroyed. The check after
            // the reply still throws `changed` then, as a destroyed registry has no scope.
            DesktopDownloadClient::SessionsReader sessions = [registry]() -> SessionRegistry & {
                return registry ? *registry : SessionRegistryHolder::instance();
            };
            return downloadDesktopExcelOnce(path, body, formEncoded, scope, std::move(sessions), &client);
        };
    return sendChecked<QByteArray>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<ApiResponse> AvScopedReader::postEnvelope(std::shared_ptr<const AvScopedReader> reader,
                                                      QString path, Json body, Check writeCheck)
{
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body](ApiClient &client, const ManagementDomainScope &scope) {
            return client.post(path, body, scope);
        };
    return sendChecked<ApiResponse>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<ApiResponse> AvScopedReader::putEnvelope(std::shared_ptr<const AvScopedReader> reader,
                                                     QString path, Json body, Check writeCheck)
{
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body](ApiClient &client, const ManagementDomainScope &scope) {
            return client.put(path, body, scope);
        };
    return sendChecked<ApiResponse>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<ApiResponse> AvScopedReader::deleteEnvelope(std::shared_ptr<const AvScopedReader> reader,
                                                        QString path, Check writeCheck)
{
    std::function<void()> check = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)> send =
        [path](ApiClient &client, const ManagementDomainScope &scope) {
            return client.del(path, nullptr, scope);
        };
    return sendChecked<ApiResponse>(std::move(reader), std::move(check), std::move(send));
}

QCoro::Task<ApiResponse> AvScopedReader::putEnvelopeWriteFirst(std::shared_ptr<const AvScopedReader> reader,
                                                               QString path, Json body, Check writeCheck)
{
    std::function<void()> before = [reader, writeCheck] { reader->guardWrite(writeCheck); };
    // Giving a separate `after` keeps sendChecked from repeating `before`. If the write right goes
    // while the PUT runs, putEnvelope throws writeRefused but this one returns the reply.
    std::function<void()> after = [reader] { reader->guard(); };
    std::function<QCoro::Task<ApiResponse>(ApiClient &, const ManagementDomainScope &)> send =
        [path, body](ApiClient &client, const ManagementDomainScope &scope) {
            return client.put(path, body, scope);
        };
    return sendChecked<ApiResponse>(std::move(reader), std::move(before), std::move(send), std::move(after));
}

const AvScopedReadTexts &AvScopedReader::texts() const
{
    return m_state->texts;
}

std::optional<qint64> avEnvelopeCode(const Json &body)
{
    // toLongLong yields 0 when it fails, and 0 is a success code for avEnvelopeData, so `ok` has
    // to tell a real "0" from text such as "abc" or an out-of-range number.
    bool ok = false;
    const qint64 parsed = JsonText::textOf(JsonFields::member(body, "code")).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

const Json &avEnvelopeData(const Json &body, const QString &fallback)
{
    const std::optional<qint64> code = avEnvelopeCode(body);
    if (code && (*code == 0 || *code == 200)) {
        // The result is a reference, so `body` must outlive its use; passing a temporary could
        // leave it dangling.
        return JsonFields::member(body, "data");
    }
    const Json &message = JsonFields::member(body, "msg");
    std::optional<int> bodyCode;
    // A code beyond int, such as 3000000000, is left out rather than cut to a wrong number; the
    // message is still thrown.
    if (code && *code >= std::numeric_limits<int>::min() && *code <= std::numeric_limits<int>::max()) {
        bodyCode = int(*code);
    }
    throw ApiException(message.is_null() ? fallback : JsonText::textOf(message), std::nullopt, bodyCode);
}

bool avIsCount(const Json &value)
{
    // Unsigned is tested first because a value above the signed range would turn negative in
    // get<qint64>: 18446744073709551615 would read as -1. The second test takes non-negative
    // numbers stored as signed.
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<qint64>() >= 0);
}
