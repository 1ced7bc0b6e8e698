#pragma once

#include "core/api_response.h"
#include "core/files/oss_upload_api.h"
#include "core/files/upload_pending_attachments.h"
#include "core/files/upload_result.h"
#include "core/json.h"
#include "core/net/http_types.h"
#include "core/session/management_domain_scope.h"
#include "core/session/session_realm.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApiClient;
class SessionRegistry;

// The requests an av form sends, bound to the scope the form was opened in. The application uses
// the API client underneath; tests script the answers.
class AvFormRequester
{
public:
    virtual ~AvFormRequester() = default;

    virtual SessionRealm realm() const = 0;
    // The client underneath, when there is one (the factory form state needs it for the profile).
    virtual ApiClient *apiClient() const = 0;
    virtual QCoro::Task<Json> getRawMap(QString path, QueryParameters query, ManagementDomainScope scope) = 0;
    virtual QCoro::Task<Json> postRawMap(QString path, Json body, ManagementDomainScope scope) = 0;
    virtual QCoro::Task<Json> putRawMap(QString path, Json body, ManagementDomainScope scope) = 0;
    virtual QCoro::Task<ApiResponse> get(QString path, ManagementDomainScope scope) = 0;
    virtual QCoro::Task<ApiResponse> postMultipart(QString path, QString filePath, QString fileName,
                                                   ManagementDomainScope scope) = 0;
};

// The requester over a real API client.
class ApiClientAvFormRequester final : public AvFormRequester
{
public:
    explicit ApiClientAvFormRequester(ApiClient &client);

    SessionRealm realm() const override;
    ApiClient *apiClient() const override { return m_client; }
    QCoro::Task<Json> getRawMap(QString path, QueryParameters query, ManagementDomainScope scope) override;
    QCoro::Task<Json> postRawMap(QString path, Json body, ManagementDomainScope scope) override;
    QCoro::Task<Json> putRawMap(QString path, Json body, ManagementDomainScope scope) override;
    QCoro::Task<ApiResponse> get(QString path, ManagementDomainScope scope) override;
    QCoro::Task<ApiResponse> postMultipart(QString path, QString filePath, QString fileName,
                                           ManagementDomainScope scope) override;

private:
    ApiClient *m_client;
};

// What a transport borrows of the signed-in av management session: the requester and the scope and
// registry it was opened in. The transport adds its area's scope check when the session has none.
struct AvFormTransportSession
{
    std::shared_ptr<AvFormRequester> requester;
    ManagementDomainScope scope;
    SessionRegistry *registry = nullptr;
    // Throws a StateError once the scope is no longer current.
    std::function<void()> ensureCurrent;

    static AvFormTransportSession over(std::shared_ptr<AvFormRequester> requester,
                                       ManagementDomainScope scope, SessionRegistry *registry);
};

// The texts an area's form transport refuses with.
struct AvFormTransportTexts
{
    // How a reply whose "code" is neither 0 nor 200 fails.
    enum class ReplyRefusal
    {
        // ApiException with the reply's "msg" as sent (blank included) and its code; `replyRefused`
        // only when the reply has no "msg".
        serviceMessage,
        // StateError with the reply's "msg"; `replyRefused` when that is missing or blank.
        stateError,
    };

    // The area as users know it, e.g. "项目管理".
    QString area;
    // The scope moved on; default "登录状态已变化，请重新进入" + area.
    QString scopeChanged;
    // The create right is not held; default "当前无新增权限，请重新进入页面".
    QString createRefused;
    // The edit right is not held; default "当前无修改权限，请重新进入页面".
    QString editRefused;
    ReplyRefusal replyRefusal = ReplyRefusal::serviceMessage;
    // Default "请求未成功，请核实后重试".
    QString replyRefused;

    // The defaults filled in for the area.
    static AvFormTransportTexts of(QString area);
};

// The gateway of an area's av business forms: every call re-checks the scope and the right the form
// was opened with, and only the read and save paths the area registered are admitted.
class AvFormTransport
{
public:
    using RightCheck = std::function<bool()>;

    // Without an edit check the transport serves a form that creates a record (create mode). A
    // session without a check gets texts.scopeChanged.
    AvFormTransport(QString areaKey, AvFormTransportTexts texts, AvFormTransportSession session,
                    RightCheck canCreate, std::optional<RightCheck> canEdit = std::nullopt);
    // With the area's default texts.
    AvFormTransport(QString areaKey, QString area, AvFormTransportSession session, RightCheck canCreate,
                    std::optional<RightCheck> canEdit = std::nullopt);
    virtual ~AvFormTransport();

    const AvFormTransportTexts &texts() const { return m_texts; }

    const AvFormTransportSession &session() const { return m_session; }
    bool isEditMode() const { return m_canEdit.has_value(); }

    void authorize() const;
    void authorizeEdit() const;

    // The data of a registered read ("data", else "rows").
    QCoro::Task<Json> get(QString path, QueryParameters query = {}) const;
    // The rows of a registered read, each an object.
    QCoro::Task<QList<Json>> rows(QString path, QueryParameters query = {}) const;
    // A registered read sent as a POST (a preview): the scope and right are checked before and after,
    // as for get; its data.
    QCoro::Task<Json> post(QString path, Json body) const;
    QCoro::Task<void> save(QString path, Json body) const;
    QCoro::Task<void> update(QString path, Json body) const;
    QCoro::Task<OssUploadResult> upload(QString filePath, QString fileName) const;
    // The attachments of the record being edited; every requested id must come back.
    QCoro::Task<QList<UploadResult>> editAttachments(QString ids) const;

    bool isRegisteredRead(const QString &path) const;
    bool isRegisteredSave(const QString &path) const;

private:
    // A registered read: a GET of the query, or a POST of the body when one is given.
    QCoro::Task<Json> read(QString path, QueryParameters query, std::optional<Json> body) const;
    QCoro::Task<void> write(QString path, Json body, bool put) const;
    void check(const Json &body) const;
    // "data", else "rows", of a checked body.
    static Json dataOf(const Json &body);

    QString m_areaKey;
    AvFormTransportTexts m_texts;
    AvFormTransportSession m_session;
    RightCheck m_canCreate;
    std::optional<RightCheck> m_canEdit;
};

// A form's attachment uploader over the transport: each entry's file as it names it, kept alive by the
// upload while it runs.
AttachmentUploader avFormUploader(std::shared_ptr<const AvFormTransport> transport);
