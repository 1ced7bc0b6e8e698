/*
 * Sends an av form's reads, saves and uploads through a requester, under the scope and rights the
 * form was opened with. A call first checks scope and right, then, for reads and saves, that the
 * path is registered for the area. The request runs wrapped with the session's scope check, and
 * the scope is checked again once the answer is there, before its content is used. Only then is
 * the reply's code or success flag judged and its data unwrapped. Whether an edit check was given
 * at construction decides the mode: without one the transport creates records, with one it edits
 * them.
 */
#include "features/av/av_form_transport.h"

#include "core/errors.h"
#include "core/files/oss_resource_api.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"
#include "core/net/session_bound_request.h"
#include "core/session/session_registry.h"
#include "features/av/av_route_registry.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

namespace {

// An empty function counts as a right not held; calling it would throw std::bad_function_call
// instead of the area's refusal text.
bool answersTrue(const std::function<bool()> &check)
{
    return check && check();
}

} // namespace

// The client is borrowed, not owned, so it must outlive this requester.
ApiClientAvFormRequester::ApiClientAvFormRequester(ApiClient &client)
    : m_client(&client)
{}

SessionRealm ApiClientAvFormRequester::realm() const
{
    return m_client->realm();
}

QCoro::Task<Json> ApiClientAvFormRequester::getRawMap(QString path, QueryParameters query,
                                                      ManagementDomainScope scope)
{
    return m_client->getRawMap(std::move(path), {}, std::move(query), std::move(scope));
}

QCoro::Task<Json> ApiClientAvFormRequester::postRawMap(QString path, Json body, ManagementDomainScope scope)
{
    return m_client->postRawMap(std::move(path), std::move(body), std::move(scope));
}

QCoro::Task<Json> ApiClientAvFormRequester::putRawMap(QString path, Json body, ManagementDomainScope scope)
{
    return m_client->putRawMap(std::move(path), std::move(body), std::move(scope));
}

QCoro::Task<ApiResponse> ApiClientAvFormRequester::get(QString path, ManagementDomainScope scope)
{
    return m_client->get(std::move(path), {}, std::move(scope));
}

QCoro::Task<ApiResponse> ApiClientAvFormRequester::postMultipart(QString path, QString filePath,
                                                                 QString fileName,
                                                                 ManagementDomainScope scope)
{
    return m_client->postMultipart(std::move(path), std::move(filePath), QStringLiteral("file"),
                                   std::move(fileName), std::move(scope));
}

// Leaves ensureCurrent empty on purpose of the constructor below, which fills in a check with the
// area's own text.
AvFormTransportSession AvFormTransportSession::over(std::shared_ptr<AvFormRequester> requester,
                                                    ManagementDomainScope scope, SessionRegistry *registry)
{
    return AvFormTransportSession{std::move(requester), std::move(scope), registry, {}};
}

AvFormTransportTexts AvFormTransportTexts::of(QString area)
{
    AvFormTransportTexts texts;
    // The area is read here before the next line moves it away; swapping the two would lose it
    // from the text.
    texts.scopeChanged = QStringLiteral("登录状态已变化，请重新进入") + area;
    texts.area = std::move(area);
    texts.createRefused = QStringLiteral("当前无新增权限，请重新进入页面");
    texts.editRefused = QStringLiteral("当前无修改权限，请重新进入页面");
    texts.replyRefused = QStringLiteral("请求未成功，请核实后重试");
    return texts;
}

AvFormTransport::AvFormTransport(QString areaKey, AvFormTransportTexts texts, AvFormTransportSession session,
                                 RightCheck canCreate, std::optional<RightCheck> canEdit)
    : m_areaKey(std::move(areaKey))
    , m_texts(std::move(texts))
    , m_session(std::move(session))
    , m_canCreate(std::move(canCreate))
    , m_canEdit(std::move(canEdit))
{
    // A check the session already brings is kept, and texts.scopeChanged is then not used by this
    // transport's scope check.
    if (!m_session.ensureCurrent) {
        // The lambda holds copies and no pointer to the transport, so copies of the session stay
        // usable without it. QPointer turns null when the registry is destroyed, which the check
        // below treats as a changed scope.
        m_session.ensureCurrent = [registry = QPointer<SessionRegistry>(m_session.registry),
                                   scope = m_session.scope, text = m_texts.scopeChanged] {
            const auto current = registry ? registry->managementDomainScope() : std::nullopt;
            // No registry, no current scope and a different scope all end in the same error.
            if (!current || !(*current == scope)) {
                throw StateError(text);
            }
        };
    }
}

AvFormTransport::AvFormTransport(QString areaKey, QString area, AvFormTransportSession session,
                                 RightCheck canCreate, std::optional<RightCheck> canEdit)
    : AvFormTransport(std::move(areaKey), AvFormTransportTexts::of(std::move(area)), std::move(session),
                      std::move(canCreate), std::move(canEdit))
{}

AvFormTransport::~AvFormTransport() = default;

bool AvFormTransport::isRegisteredRead(const QString &path) const
{
    return AvRouteRegistry::isFormReadPath(m_areaKey, path);
}

bool AvFormTransport::isRegisteredSave(const QString &path) const
{
    return AvRouteRegistry::isFormSavePath(m_areaKey, path);
}

// The scope comes before the right, so a user whose session has changed sees that text and not a
// missing-right one. In edit mode the create right is not consulted at all.
void AvFormTransport::authorize() const
{
    m_session.ensureCurrent();
    if (!m_canEdit) {
        if (!answersTrue(m_canCreate)) {
            throw StateError(m_texts.createRefused);
        }
        return;
    }
    authorizeEdit();
}

// Without an edit check this refuses, which keeps update and editAttachments out of create mode.
void AvFormTransport::authorizeEdit() const
{
    m_session.ensureCurrent();
    if (!m_canEdit || !answersTrue(*m_canEdit)) {
        throw StateError(m_texts.editRefused);
    }
}

// Success needs a code that reads as 0 or 200. A reply that is no object, has no code, or has one
// that is not an integer is refused too, and the ApiException then carries no code.
void AvFormTransport::check(const Json &body) const
{
    std::optional<int> code;
    if (body.is_object() && body.contains("code")) {
        bool ok = false;
        const int value = JsonText::textOf(body.at("code")).toInt(&ok);
        if (ok) {
            code = value;
        }
    }
    if (code && (*code == 0 || *code == 200)) {
        return;
    }
    const bool hasMessage = body.is_object() && body.contains("msg");
    if (m_texts.replyRefusal == AvFormTransportTexts::ReplyRefusal::stateError) {
        const QString message = hasMessage ? JsonText::textOrEmpty(body.at("msg")).trimmed() : QString();
        throw StateError(message.isEmpty() ? m_texts.replyRefused : message);
    }
    throw ApiException(hasMessage ? JsonText::textOf(body.at("msg")) : m_texts.replyRefused, std::nullopt,
                       code);
}

// A null "data" counts as missing: {"code":200,"data":null,"rows":[]} gives the empty array. With
// neither key the result is null. The body has passed check, so it is an object.
Json AvFormTransport::dataOf(const Json &body)
{
    if (body.contains("data") && !body.at("data").is_null()) {
        return body.at("data");
    }
    return body.contains("rows") ? body.at("rows") : Json();
}

QCoro::Task<Json> AvFormTransport::get(QString path, QueryParameters query) const
{
    return read(std::move(path), std::move(query), std::nullopt);
}

// The transport is used again after the wait, so the caller must keep it alive until the task
// ends.
QCoro::Task<Json> AvFormTransport::read(QString path, QueryParameters query, std::optional<Json> body) const
{
    authorize();
    if (!isRegisteredRead(path)) {
        throw StateError(QStringLiteral("未登记的 AV 表单读取：") + path);
    }
    const std::shared_ptr<AvFormRequester> requester = m_session.requester;
    // The presence of a body, not its content, chooses POST; the query is then not sent.
    QCoro::Task<Json> request = body ? requester->postRawMap(path, std::move(*body), m_session.scope)
                                     : requester->getRawMap(path, std::move(query), m_session.scope);
    QCoro::Task<Json> answered = awaitInSession(std::move(request), m_session.ensureCurrent);
    const Json answer = co_await std::move(answered);
    // Scope and right may have changed during the wait. Checking them before the reply's code
    // keeps an answer for an old scope from surfacing, even as an error message.
    authorize();
    check(answer);
    co_return dataOf(answer);
}

QCoro::Task<QList<Json>> AvFormTransport::rows(QString path, QueryParameters query) const
{
    Json value = co_await get(std::move(path), std::move(query));
    // The outer "data" or "rows" is already unwrapped, so an object here is a nested page:
    // {"data":{"rows":[{"id":1}]}} arrives as {"rows":[{"id":1}]} and yields one row. Missing or
    // null "rows" falls back to an inner "data".
    if (value.is_object()) {
        const Json rowsValue = value.contains("rows") ? value.at("rows") : Json();
        value = !rowsValue.is_null() ? rowsValue : (value.contains("data") ? value.at("data") : Json());
    }
    // A reply without any data arrives as null and fails here; only a real empty array gives an
    // empty list.
    if (!value.is_array()) {
        throw FormatError(QStringLiteral("选项响应格式错误"));
    }
    QList<Json> result;
    for (const Json &element : value) {
        // One element of another kind fails the whole read instead of being skipped.
        if (!element.is_object()) {
            throw TypeError(QStringLiteral("选项响应元素不是对象"));
        }
        result.append(element);
    }
    co_return result;
}

QCoro::Task<Json> AvFormTransport::post(QString path, Json body) const
{
    return read(std::move(path), {}, std::move(body));
}

// For create mode only. The right is tested here with a shorter text; write then checks the scope
// and the right again before sending.
QCoro::Task<void> AvFormTransport::save(QString path, Json body) const
{
    if (m_canEdit) {
        throw StateError(QStringLiteral("编辑场景请使用 update"));
    }
    if (!answersTrue(m_canCreate)) {
        throw StateError(QStringLiteral("当前无新增权限"));
    }
    co_await write(std::move(path), std::move(body), false);
}

QCoro::Task<void> AvFormTransport::update(QString path, Json body) const
{
    // Needed besides the check in write, which in create mode would accept the create right and
    // let a PUT through.
    authorizeEdit();
    co_await write(std::move(path), std::move(body), true);
}

QCoro::Task<void> AvFormTransport::write(QString path, Json body, bool put) const
{
    authorize();
    if (!isRegisteredSave(path)) {
        throw StateError(QStringLiteral("未登记的 AV 表单保存"));
    }
    const std::shared_ptr<AvFormRequester> requester = m_session.requester;
    QCoro::Task<Json> request = put ? requester->putRawMap(path, std::move(body), m_session.scope)
                                    : requester->postRawMap(path, std::move(body), m_session.scope);
    QCoro::Task<Json> answered = awaitInSession(std::move(request), m_session.ensureCurrent);
    const Json answer = co_await std::move(answered);
    // Only the scope is checked again here, not the right: a right withdrawn while the request ran
    // does not turn a stored record into an error.
    m_session.ensureCurrent();
    check(answer);
}

// Open to both modes through authorize. The route is fixed, so no registered path is looked up.
QCoro::Task<OssUploadResult> AvFormTransport::upload(QString filePath, QString fileName) const
{
    authorize();
    const std::shared_ptr<AvFormRequester> requester = m_session.requester;
    QCoro::Task<ApiResponse> uploading = awaitInSession(
        requester->postMultipart(QStringLiteral("/resource/oss/upload"), filePath, fileName, m_session.scope),
        m_session.ensureCurrent);
    const ApiResponse response = co_await std::move(uploading);
    authorize();
    if (!response.success || !response.data.is_object()) {
        throw StateError(QStringLiteral("附件上传失败"));
    }
    const Json &data = response.data;
    const QString ossId = data.contains("ossId") && !data.at("ossId").is_null()
                              ? JsonText::textOf(data.at("ossId"))
                              : QString();
    // The id is the one field the result cannot do without. A missing url stays empty, and a
    // missing file name falls back to the one sent.
    if (ossId.isEmpty()) {
        throw StateError(QStringLiteral("附件标识缺失"));
    }
    OssUploadResult result;
    result.ossId = ossId;
    result.url =
        data.contains("url") && !data.at("url").is_null() ? JsonText::textOf(data.at("url")) : QString();
    result.fileName = data.contains("fileName") && !data.at("fileName").is_null()
                          ? JsonText::textOf(data.at("fileName"))
                          : fileName;
    co_return result;
}

QCoro::Task<QList<UploadResult>> AvFormTransport::editAttachments(QString ids) const
{
    authorizeEdit();
    QList<UploadResult> results;
    // Each id one path segment: an id never climbs out of the attachment route.
    const QString segments = encodePathSegmentList(ids);
    // With no segments nothing is requested; for an empty id text both sets below are then empty
    // and the result is an empty list.
    if (!segments.isEmpty()) {
        const std::shared_ptr<AvFormRequester> requester = m_session.requester;
        QCoro::Task<ApiResponse> listing = awaitInSession(
            requester->get(QStringLiteral("/resource/oss/listByIds/") + segments, m_session.scope),
            m_session.ensureCurrent);
        const ApiResponse response = co_await std::move(listing);
        if (!response.success) {
            throw ApiException(response.message.isEmpty() ? QStringLiteral("获取附件信息失败")
                                                          : response.message,
                               std::nullopt, response.code);
        }
        // Data that is no array and elements that are no objects are passed over silently here;
        // the comparison of ids below is what reports an attachment missing because of it.
        if (response.data.is_array()) {
            for (const Json &element : response.data) {
                if (element.is_object()) {
                    results.append(OssResourceApi::entryFromJson(element));
                }
            }
        }
    }
    authorizeEdit();
    // Sets make order and repeats irrelevant: "5,7,5" matches an answer of 7 and 5. A missing 7
    // fails, and so does an extra 9.
    QSet<QString> requested;
    for (const QString &part : ids.split(QLatin1Char(','))) {
        if (!part.isEmpty()) {
            requested.insert(part);
        }
    }
    QSet<QString> returned;
    for (const UploadResult &entry : results) {
        // An entry without an id adds an empty text, which the requested set cannot contain, so
        // the comparison fails.
        returned.insert(entry.ossId.value_or(QString()));
    }
    if (requested != returned) {
        throw StateError(QStringLiteral("附件信息不完整，请重新加载原单据"));
    }
    co_return results;
}

namespace {

// The shared pointer is taken by value and so lives in the coroutine's frame, holding the
// transport until the upload has finished.
QCoro::Task<OssUploadResult> uploadThrough(std::shared_ptr<const AvFormTransport> transport,
                                           UploadResult entry)
{
    co_return co_await transport->upload(entry.localPath, entry.name);
}

} // namespace

AttachmentUploader avFormUploader(std::shared_ptr<const AvFormTransport> transport)
{
    // The lambda only starts the coroutine function and is none itself: a coroutine lambda would
    // find its captures in the closure, which may be gone when it resumes.
    return [transport](UploadResult entry) { return uploadThrough(transport, std::move(entry)); };
}
