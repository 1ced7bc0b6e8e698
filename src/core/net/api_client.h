#pragma once

#include "core/api_response.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "core/session/session_realm.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class HttpTransport;
class RealmAuthInterceptor;

// The one way the application talks to the service, one instance per realm for the life of the
// process. Every request is bound to the session and scope it was built under, carries the realm's
// identity and the bearer token, is refreshed and re-issued once on 401, and comes back unwrapped.
// Transport failures are thrown as ApiException (see ApiException::fromTransportError).
class ApiClient final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ApiClient)

public:
    // Tests point a client of their own at the local service; the application uses forRealm().
    ApiClient(SessionRealm realm, QString baseUrl, QString clientId, QObject *parent = nullptr);
    ~ApiClient() override;

    // The process's client of the realm (management by default); both are created on first use.
    static ApiClient &forRealm(SessionRealm realm = SessionRealm::management);
    // Makes a test's own client the process's management client until it is given null again, so
    // that screens reading through the process's client reach the local service.
    static void setManagementClientForTesting(ApiClient *client);

    SessionRealm realm() const { return m_realm; }
    const QString &baseUrl() const;
    const QString &clientId() const { return m_clientId; }

    using Scope = std::optional<ManagementDomainScope>;

    QCoro::Task<ApiResponse> get(QString path, QueryParameters query = {}, Scope scope = std::nullopt);
    // A null body of post, put or del sends no body at all (not the text "null").
    QCoro::Task<ApiResponse> post(QString path, Json body, Scope scope = std::nullopt);
    QCoro::Task<ApiResponse> put(QString path, Json data = nullptr, Scope scope = std::nullopt);
    QCoro::Task<ApiResponse> del(QString path, Json data = nullptr, Scope scope = std::nullopt);
    // The body as a JSON object, envelope unchecked; "响应不是 Map: <type>" otherwise.
    QCoro::Task<Json> getRawMap(QString path, HttpHeaders headers = {}, QueryParameters query = {},
                                Scope scope = std::nullopt);
    // The same, a successful JSON answer read by the reader instead of parsed whole.
    QCoro::Task<Json> getRawMapReading(QString path, QueryParameters query, Scope scope,
                                       JsonBodyReader reader);
    // One shared write; "写入响应格式异常" when the body is not an object.
    QCoro::Task<Json> postRawMap(QString path, Json body, Scope scope = std::nullopt);
    QCoro::Task<Json> putRawMap(QString path, Json body, Scope scope = std::nullopt);
    // The file is streamed from disk under the field name.
    QCoro::Task<ApiResponse> postMultipart(QString path, QString filePath,
                                           QString fieldName = QStringLiteral("file"),
                                           std::optional<QString> filename = std::nullopt,
                                           Scope scope = std::nullopt);
    // POST "/auth/login" with the body AES-encrypted and its key RSA-encrypted in "encrypt-key".
    QCoro::Task<ApiResponse> postEncrypted(Json body);
    QCoro::Task<ApiResponse> putEncrypted(QString path, Json body, Scope scope = std::nullopt);

    // Sends a request through the whole chain (binding, token, refresh, logging). Used by the
    // operations above and by the re-issue after a refresh; throws TransportError, or an
    // ArgumentError without sending anything when the path holds a dot segment.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // The service's public key for encrypted requests; the build's key unless replaced.
    void setEncryptionKeyPem(QByteArray pem) { m_encryptionKeyPem = std::move(pem); }

    // The plain client underneath (time-outs are set here in tests).
    HttpTransport &transport();

private:
    HttpRequest buildRequest(QString method, QString path, Scope scope);
    QCoro::Task<HttpResponse> sendConverting(HttpRequest request);
    QCoro::Task<Json> rawMap(HttpRequest request, bool write);
    QCoro::Task<ApiResponse> encryptedRequest(QString method, QString path, Json body, Scope scope);

    SessionRealm m_realm;
    QString m_clientId;
    std::unique_ptr<HttpTransport> m_transport;
    std::unique_ptr<RealmAuthInterceptor> m_auth;
    QByteArray m_encryptionKeyPem;
};
