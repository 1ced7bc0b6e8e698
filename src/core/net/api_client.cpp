/*
 * Sends the requests of one session realm and hands back either a parsed ApiResponse or the raw
 * JSON object. A call builds its request with the session captured, then sends it through
 * authorization, transport and the auth interceptor, which has the last word on the answer or the
 * failure; transport errors leave as ApiException. The process's management and worker clients are
 * created together on first use and dropped together by a releaser.
 */
#include "core/net/api_client.h"

#include "core/config/build_environment.h"
#include "core/crypto/aes_encryptor.h"
#include "core/crypto/rsa_encryptor.h"
#include "core/files/path_segments.h"
#include "core/net/api_log.h"
#include "core/net/http_transport.h"
#include "core/net/realm_auth_interceptor.h"
#include "core/net/session_refresh.h"
#include "core/session/session_registry.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>

namespace {

struct ProcessClients
{
    std::unique_ptr<ApiClient> management;
    std::unique_ptr<ApiClient> worker;
    // A test's own client standing in for the process's management client.
    ApiClient *managementStandIn = nullptr;
};

ProcessClients &processClients()
{
    static ProcessClients clients;
    static bool releaserAdded = false;
    // Only the management slot is tested, so the two clients must always be filled and emptied
    // together.
    if (!clients.management) {
        const BuildSettings &settings = BuildSettings::compiled();
        clients.management = std::make_unique<ApiClient>(
            SessionRealm::management, EnvConfig::managementBaseUrl(), settings.managementClientId);
        clients.worker = std::make_unique<ApiClient>(SessionRealm::worker, EnvConfig::workerBaseUrl(),
                                                     settings.workerClientId);
        // The clients are QObjects: they go before the application does. The releaser empties the
        // slots without asking for them, which would create the clients again.
        if (!releaserAdded) {
            // The flag outlives the clients: a call after the release makes new ones but adds no
            // second releaser.
            releaserAdded = true;
            Holders::addReleaser([] {
                clients.management.reset();
                clients.worker.reset();
            });
        }
    }
    return clients;
}

ApiResponse parseEnvelope(const HttpResponse &response)
{
    return Envelope::parseResponse(response.body);
}

} // namespace

// The client id is copied into m_clientId and then moved into the interceptor, so m_clientId has
// to be declared before m_auth. The registry and the refresh coordinator are passed as functions,
// which looks them up when the interceptor asks and not while the client is being built.
ApiClient::ApiClient(SessionRealm realm, QString baseUrl, QString clientId, QObject *parent)
    : QObject(parent)
    , m_realm(realm)
    , m_clientId(clientId)
    , m_transport(std::make_unique<HttpTransport>(std::move(baseUrl)))
    , m_auth(std::make_unique<RealmAuthInterceptor>(
          this, realm, std::move(clientId),
          []() -> SessionRegistry & { return SessionRegistryHolder::instance(); },
          []() -> SessionRefreshCoordinator & { return SessionRefreshCoordinatorHolder::instance(); }))
    , m_encryptionKeyPem(BuildSettings::compiled().rsaPublicKeyPem)
{}

// Defaulted here, where HttpTransport and RealmAuthInterceptor are complete types, as unique_ptr
// needs in order to delete them.
ApiClient::~ApiClient() = default;

ApiClient &ApiClient::forRealm(SessionRealm realm)
{
    ProcessClients &clients = processClients();
    if (realm == SessionRealm::management && clients.managementStandIn) {
        return *clients.managementStandIn;
    }
    return realm == SessionRealm::management ? *clients.management : *clients.worker;
}

void ApiClient::setManagementClientForTesting(ApiClient *client)
{
    processClients().managementStandIn = client;
}

const QString &ApiClient::baseUrl() const
{
    return m_transport->baseUrl();
}

HttpTransport &ApiClient::transport()
{
    return *m_transport;
}

HttpRequest ApiClient::buildRequest(QString method, QString path, Scope scope)
{
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.headers = {{QStringLiteral("Content-Language"), QStringLiteral("zh_CN")}};
    // The session is captured when the request is built, not when it is sent, which lets a change
    // in between be noticed. Public auth requests carry no binding.
    if (!RequestSessionBinding::isPublicAuthRequest(request.path)) {
        request.binding =
            RequestSessionBinding::capture(SessionRegistryHolder::instance(), m_realm, std::move(scope));
    }
    return request;
}

QCoro::Task<HttpResponse> ApiClient::send(HttpRequest request)
{
    // The client may be destroyed during the wait below, so this pointer must be tested before a
    // member is used again.
    QPointer<ApiClient> self(this);
    // Before the domain check, which reads the path as written, and before anything is sent.
    refuseDotSegments(request.path);
    m_auth->authorize(request);
    request.traceId = QString::number(QDateTime::currentMSecsSinceEpoch());
    request.startMs = QDateTime::currentMSecsSinceEpoch();
    // Worked out before the wait, so the log lines after it do not need the transport.
    const QUrl url = m_transport->urlFor(request);
    ApiLog::logRequest(request, url);

    std::optional<HttpResponse> response;
    std::optional<TransportError> error;
    try {
        // The second check: the session may have changed while the request waited in the chain.
        HttpRequest outgoing = request;
        // Authorizes a copy, which fetch consumes; the original stays for onError and the
        // stale-session failure. The copy has been authorized once already, so authorizing has to
        // bear repeating.
        m_auth->authorize(outgoing);
        response = co_await m_transport->fetch(std::move(outgoing));
    } catch (const TransportError &e) {
        // Kept for later because C++ allows no co_await inside a catch handler, and onError has to
        // be awaited.
        error = e;
    }
    // Must come before m_auth is touched: without the client there is no interceptor left to ask.
    if (!self) {
        throw RealmAuthInterceptor::staleSessionRequest(request);
    }
    // The interceptor may turn an answer into a failure, or a failure into an answer. Each branch
    // therefore ends with exactly one of response and error set, which the lines after rely on.
    if (response) {
        try {
            response = co_await m_auth->onResponse(std::move(*response));
        } catch (const TransportError &e) {
            error = e;
            // The response was moved from, so it is emptied and cannot be taken for an answer.
            response.reset();
        }
    } else {
        try {
            // With no response, the catch above must have set error, so it can be read here.
            response = co_await m_auth->onError(*error, request);
            error.reset();
        } catch (const TransportError &e) {
            error = e;
        }
    }
    if (error) {
        ApiLog::logError(*error, url, request.startMs);
        throw *error;
    }
    ApiLog::logResponse(*response, url);
    // Moved, not copied: a page of a long list is a large JSON tree.
    co_return std::move(*response);
}

QCoro::Task<HttpResponse> ApiClient::sendConverting(HttpRequest request)
{
    std::exception_ptr failure;
    std::optional<HttpResponse> response;
    try {
        response = co_await send(std::move(request));
    } catch (const TransportError &e) {
        // Only transport errors are converted; other exceptions pass through unchanged. Holding an
        // exception_ptr keeps the converted exception's own type when it is rethrown.
        failure = ApiException::fromTransportError(e);
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return std::move(*response);
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QueryParameters query, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("GET"), std::move(path), std::move(scope));
    request.query = std::move(query);
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, Json body, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("POST"), std::move(path), std::move(scope));
    // A null body means none is set, where postRawMap sets whatever it is given.
    if (!body.is_null()) {
        request.body = std::move(body);
    }
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, Json data, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("PUT"), std::move(path), std::move(scope));
    if (!data.is_null()) {
        request.body = std::move(data);
    }
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}

QCoro::Task<ApiResponse> ApiClient::del(QString path, Json data, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("DELETE"), std::move(path), std::move(scope));
    if (!data.is_null()) {
        request.body = std::move(data);
    }
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}

QCoro::Task<Json> ApiClient::rawMap(HttpRequest request, bool write)
{
    HttpResponse response = co_await sendConverting(std::move(request));
    // Only the kind of the body is checked. The envelope's code is not read here, so a caller must
    // check it before using the data.
    if (!response.body.is_object()) {
        // The flag merely picks the text. The request has been answered by now, so the service may
        // already have applied the write.
        if (write) {
            throw ApiException(QStringLiteral("写入响应格式异常"), std::nullopt, -1);
        }
        throw ApiException(QStringLiteral("响应不是 Map: ") + JsonText::typeName(response.body), std::nullopt,
                           -1);
    }
    co_return std::move(response.body);
}

QCoro::Task<Json> ApiClient::getRawMap(QString path, HttpHeaders headers, QueryParameters query, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("GET"), std::move(path), std::move(scope));
    // Added to the headers buildRequest set, not put in their place.
    request.headers.append(headers);
    request.query = std::move(query);
    co_return co_await rawMap(std::move(request), false);
}

QCoro::Task<Json> ApiClient::getRawMapReading(QString path, QueryParameters query, Scope scope,
                                              JsonBodyReader reader)
{
    HttpRequest request = buildRequest(QStringLiteral("GET"), std::move(path), std::move(scope));
    request.query = std::move(query);
    // The reader is part of the request, so the copy that send makes carries it too, and a
    // repeated request can call it again.
    request.jsonReader = std::move(reader);
    co_return co_await rawMap(std::move(request), false);
}

QCoro::Task<Json> ApiClient::postRawMap(QString path, Json body, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("POST"), std::move(path), std::move(scope));
    request.body = std::move(body);
    co_return co_await rawMap(std::move(request), true);
}

QCoro::Task<Json> ApiClient::putRawMap(QString path, Json body, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("PUT"), std::move(path), std::move(scope));
    request.body = std::move(body);
    co_return co_await rawMap(std::move(request), true);
}

QCoro::Task<ApiResponse> ApiClient::postMultipart(QString path, QString filePath, QString fieldName,
                                                  std::optional<QString> filename, Scope scope)
{
    HttpRequest request = buildRequest(QStringLiteral("POST"), std::move(path), std::move(scope));
    // Either separator: a Windows path never leaks into the upload.
    const qsizetype slash =
        std::max(filePath.lastIndexOf(QLatin1Char('/')), filePath.lastIndexOf(QLatin1Char('\\')));
    // A given filename wins; otherwise "C:\docs\a.pdf" gives "a.pdf", and a path with no separator
    // is used whole. The name must be cut out before filePath is moved on the next line.
    const QString name = filename ? *filename : (slash < 0 ? filePath : filePath.mid(slash + 1));
    request.body = MultipartFile{std::move(fieldName), std::move(filePath), name};
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}

QCoro::Task<ApiResponse> ApiClient::postEncrypted(Json body)
{
    // The path is fixed to the login route and no scope is passed.
    co_return co_await encryptedRequest(QStringLiteral("POST"), QStringLiteral("/auth/login"),
                                        std::move(body), std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::putEncrypted(QString path, Json body, Scope scope)
{
    co_return co_await encryptedRequest(QStringLiteral("PUT"), std::move(path), std::move(body),
                                        std::move(scope));
}

QCoro::Task<ApiResponse> ApiClient::encryptedRequest(QString method, QString path, Json body, Scope scope)
{
    // Method and path are copied, not moved, as the log line below still needs them.
    HttpRequest request = buildRequest(method, path, std::move(scope));
    // Each request gets its own AES key. The body is encrypted with it, and the key, as Base64 of
    // its text, is encrypted with the RSA public key and sent in the "encrypt-key" header.
    const QString key = AesEncryptor::generateKey();
    const QString encryptedBody = AesEncryptor::encrypt(JsonText::toQString(body.dump()), key);
    RsaEncryptor rsa(m_encryptionKeyPem);
    const QString encryptedKey = rsa.encryptWithPublicKey(QString::fromLatin1(key.toUtf8().toBase64()));
    // These lines log the method, the path and sizes; the key and the plain body must stay out of
    // them.
    ApiLog::write(QStringLiteral("[%1] %2").arg(method, path));
    ApiLog::write(QStringLiteral("rsaKey bits: %1").arg(rsa.getKeyBits()));
    ApiLog::write(QStringLiteral("encryptedKey length: %1 chars").arg(encryptedKey.size()));
    ApiLog::write(QStringLiteral("encryptedBody length: %1 chars").arg(encryptedBody.size()));
    request.headers.append({QStringLiteral("encrypt-key"), encryptedKey});
    request.headers.append({QStringLiteral("isEncrypt"), QStringLiteral("true")});
    request.encrypted = true;
    // The cipher text goes out as one JSON string, not as an object.
    request.body = Json(JsonText::toStd(encryptedBody));
    co_return parseEnvelope(co_await sendConverting(std::move(request)));
}
