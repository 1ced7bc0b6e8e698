/*
 * Lists, counts, marks as read and deletes AV warning messages for one management session scope.
 * The public methods forward to coroutines that share one State through a shared_ptr, so it stays
 * alive while a request waits even if the repository is dropped. Session and rights are tested
 * before a request is sent and again after its reply, because either can change during the wait. A
 * page has to be loaded before a single message can be read or deleted: only ids from the newest
 * listing are accepted.
 */
#include "features/messages/av_warning_notice_repository.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/net/api_client.h"
#include "core/net/session_bound_request.h"
#include "core/session/session_registry.h"
#include "features/messages/work_notice_reading.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>

namespace {

const QString avWarning = QStringLiteral("av_warning");
const QString systemMessagePath = QStringLiteral("/system/message/page");

// Raised when the session, the scope, a right or the client no longer holds. Being noreturn, it
// lets callers such as liveClient() carry on below the test without a further branch.
[[noreturn]] void changed()
{
    throw StateError(QStringLiteral("预警通知会话或权限已变化，请重新进入"));
}

// Accepts ASCII digits and needs at least one, so an empty text, "-5" and "1.5" fail.
bool isDigits(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

// A JSON integer of at least 0; 2.0 is not one.
std::optional<qint64> countOf(const Json &value)
{
    // The JSON library stores a parsed non-negative integer as unsigned, and is_number_integer()
    // is true for those as well, so they are taken here first. The branch below handles signed
    // values: -1 gives nullopt.
    if (value.is_number_unsigned()) {
        return WorkNoticeReading::integer(value);
    }
    if (value.is_number_integer() && value.get<qint64>() >= 0) {
        return value.get<qint64>();
    }
    return std::nullopt;
}

// Only 0 and 200 succeed; a code that does not parse (a missing one too) fails.
void ensureSuccess(const Json &body)
{
    bool ok = false;
    // toLongLong returns 0 when it cannot parse, and 0 is also a success code, so ok must be
    // tested along with the value.
    const qint64 code = WorkNoticeReading::text(JsonFields::member(body, "code")).toLongLong(&ok, 10);
    if (ok && (code == 0 || code == 200)) {
        return;
    }
    const QString message = WorkNoticeReading::text(JsonFields::member(body, "msg"));
    // The server's message is preferred, with a fixed text when it is empty. The exception carries
    // a code only if one was parsed.
    throw ApiException(message.isEmpty() ? QStringLiteral("预警通知请求失败") : message, std::nullopt,
                       ok ? std::optional<int>(int(code)) : std::nullopt);
}

// The one row form an av warning may have.
WorkNoticeItem parseRow(const Json &row)
{
    if (!row.is_object()) {
        throw FormatError(QStringLiteral("AV 预警行格式异常"));
    }
    const JsonFields fields(row, QStringLiteral("AV 预警字段异常：%1"));
    const Json &messageId = fields.value("messageId");
    // The id may arrive as a string or as an integer; "17" and 17 both become the notice id "17".
    // The digit test also refuses negative numbers.
    const bool idValid =
        (messageId.is_string() || messageId.is_number_integer()) && isDigits(JsonText::textOf(messageId));
    const Json &readFlag = fields.value("readFlag");
    const QString readFlagText = WorkNoticeReading::text(readFlag);
    // The request already filters by source type, yet each row is checked again, so a message of
    // another kind fails the page instead of entering the visible ids. The source type must be
    // exactly that JSON string.
    if (!idValid || fields.value("sourceType") != Json(JsonText::toStd(avWarning)) ||
        (readFlagText != QLatin1String("0") && readFlagText != QLatin1String("1"))) {
        throw FormatError(QStringLiteral("AV 预警身份或阅读状态异常"));
    }
    WorkNoticeItem item;
    // These must be strings; null is refused, while an empty string passes.
    for (const char *key : {"title", "content", "createTime"}) {
        if (!fields.value(key).is_string()) {
            fields.fail(key);
        }
    }
    const Json &readTime = fields.value("readTime");
    // Null is allowed here and becomes an empty readTime.
    if (!readTime.is_null() && !readTime.is_string()) {
        throw FormatError(QStringLiteral("AV 预警已读时间异常"));
    }
    item.noticeId = JsonText::textOf(messageId);
    item.noticeType = avWarning;
    item.sourceType = avWarning;
    item.title = JsonText::toQString(fields.value("title").get<std::string>());
    item.content = JsonText::toQString(fields.value("content").get<std::string>());
    item.createTime = JsonText::toQString(fields.value("createTime").get<std::string>());
    item.readTime = readTime.is_null() ? QString() : JsonText::toQString(readTime.get<std::string>());
    item.readFlag = WorkNoticeReading::integer(readFlag, 0);
    return item;
}

} // namespace

// Shared by the repository and its running coroutines. The registry and client are not owned;
// their QPointers turn null when the objects are destroyed, and the methods test for that.
struct AvWarningNoticeRepository::State
{
    Check canDelete;
    Check canRead;
    ManagementDomainScope scope;
    QPointer<SessionRegistry> registry;
    QPointer<ApiClient> client;
    // The ids a single read or delete may name. They come from the newest page request and shrink
    // with each successful delete.
    QSet<QString> visibleIds;
    // Number of the latest page request, used to recognize replies that have been overtaken.
    qint64 requests = 0;

    bool readable() const
    {
        // A missing registry counts as no session. An unset canRead counts as no right, and a set
        // one is asked anew on each call, so a withdrawn right takes effect at once.
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        return current && *current == scope && canRead && canRead();
    }

    // Deleting needs the read right too; canDelete alone is not enough.
    bool mayDelete() const { return readable() && canDelete && canDelete(); }

    // The bound session still holds (a failed request asks no right again).
    void ensureSession() const
    {
        const std::optional<ManagementDomainScope> current =
            registry ? registry->managementDomainScope() : std::optional<ManagementDomainScope>();
        if (!current || !(*current == scope)) {
            changed();
        }
    }

    // Around each request: the session and the rights the request needs still hold.
    void guard(bool deleting) const
    {
        if (!(deleting ? mayDelete() : readable())) {
            changed();
        }
    }

    ApiClient &liveClient() const
    {
        if (!client) {
            changed();
        }
        return *client;
    }

    // Checks access, then the delete right if deleting, then that the id, if given, is visible.
    // Lost access also clears the visible ids, so after access returns a page must be loaded again
    // before a single message can be named.
    void check(const std::optional<QString> &id = std::nullopt, bool deleting = false)
    {
        if (!readable()) {
            visibleIds.clear();
            throw StateError(QStringLiteral("预警通知访问已失效"));
        }
        if ((deleting && !mayDelete()) || (id && !visibleIds.contains(*id))) {
            throw StateError(QStringLiteral("无权操作此预警通知"));
        }
    }
};

namespace {

using State = AvWarningNoticeRepository::State;

// The state is taken by value because a coroutine keeps its parameters in its frame; a reference
// could dangle once the call is suspended.
QCoro::Task<Json> guardedGet(std::shared_ptr<State> state, QString path, QueryParameters query)
{
    state->guard(false);
    const std::function<void()> ensureSession = [state] { state->ensureSession(); };
    QCoro::Task<Json> reading = awaitInSession(
        state->liveClient().getRawMap(std::move(path), {}, std::move(query), state->scope), ensureSession);
    Json body = co_await std::move(reading);
    // Reached only when the request succeeded. A reply that arrives after the read right was
    // withdrawn is dropped here instead of being returned.
    state->guard(false);
    co_return body;
}

// Selects the HTTP method, and with it the right required: del needs the delete right, put only
// the read right.
enum class WriteKind
{
    put,
    del
};

// A write of one visible message (the id is appended to the path as one segment) or of all of them.
QCoro::Task<void> write(std::shared_ptr<State> state, WriteKind kind, QString path, std::optional<QString> id)
{
    const bool deleting = kind == WriteKind::del;
    // Runs before anything is sent, so an id outside the visible ones causes no request.
    state->check(id, deleting);
    if (id) {
        // Encoding keeps the id within one path segment. For id "17" the read path becomes
        // "/system/message/read/17".
        path += encodePathSegment(*id);
    }
    state->guard(deleting);
    ApiClient &client = state->liveClient();
    const std::function<void()> ensureSession = [state] { state->ensureSession(); };
    QCoro::Task<ApiResponse> writing =
        awaitInSession(deleting ? client.del(std::move(path), nullptr, state->scope)
                                : client.put(std::move(path), nullptr, state->scope),
                       ensureSession);
    const ApiResponse response = co_await std::move(writing);
    state->guard(deleting);
    // The id is left out this time: a page loaded during the wait may have replaced the visible
    // ids, and a write already carried out must not be refused for that.
    state->check(std::nullopt, deleting);
    if (!response.success) {
        throw ApiException(response.message, std::nullopt, response.code);
    }
    // A deleted id is no longer visible, so deleting it again is refused until a page lists it. A
    // message marked as read keeps its id here.
    if (deleting && id) {
        state->visibleIds.remove(*id);
    }
}

QCoro::Task<WorkNoticePageResult> pageWith(std::shared_ptr<State> state, SystemMessagePageQuery query)
{
    // A QCoro task starts running when it is called, so this check and the request number below
    // follow the order of the calls. Errors thrown here reach the caller when it awaits the task.
    state->check();
    const qint64 request = ++state->requests;
    // Page number and size start at 1. An empty readFlag means read and unread alike and is then
    // left out of the parameters.
    if (query.pageNum <= 0 || query.pageSize <= 0 ||
        !(query.readFlag.isEmpty() || query.readFlag == QLatin1String("0") ||
          query.readFlag == QLatin1String("1"))) {
        throw ArgumentError(QStringLiteral("query"), QStringLiteral("预警查询参数无效"));
    }
    QueryParameters parameters{{QStringLiteral("pageNum"), QString::number(query.pageNum)},
                               {QStringLiteral("pageSize"), QString::number(query.pageSize)},
                               {QStringLiteral("sourceType"), avWarning}};
    const QString title = query.title.trimmed();
    if (!title.isEmpty()) {
        parameters.append({QStringLiteral("title"), title});
    }
    if (!query.readFlag.isEmpty()) {
        parameters.append({QStringLiteral("readFlag"), query.readFlag});
    }
    // Each bound is sent on its own, so a range may be open at either end.
    if (query.beginTime) {
        parameters.append({QStringLiteral("params[beginTime]"), *query.beginTime});
    }
    if (query.endTime) {
        parameters.append({QStringLiteral("params[endTime]"), *query.endTime});
    }
    const Json body = co_await guardedGet(state, systemMessagePath, std::move(parameters));
    state->check();
    ensureSuccess(body);

    // The page is taken whole or not at all: one malformed row makes parseRow throw, and the
    // visible ids stay as they were.
    const Json &rows = JsonFields::member(body, "rows");
    if (!rows.is_array()) {
        throw FormatError(QStringLiteral("AV 预警列表异常"));
    }
    WorkNoticePageResult result;
    for (const Json &row : rows) {
        result.items.append(parseRow(row));
    }
    const std::optional<qint64> total = countOf(JsonFields::member(body, "total"));
    if (!total) {
        throw FormatError(QStringLiteral("预警通知数量格式异常"));
    }
    QSet<QString> ids;
    for (const WorkNoticeItem &item : std::as_const(result.items)) {
        ids.insert(item.noticeId);
    }
    // Fewer ids than items means a duplicate: rows 5, 5 and 7 give two ids for three items. More
    // items than the total is refused too, while fewer is normal, as a page is part of the whole.
    if (ids.size() != result.items.size() || result.items.size() > *total) {
        throw FormatError(QStringLiteral("AV 预警分页身份异常"));
    }
    // Only the newest request may set the visible ids. If request 1 is answered after request 2
    // has started, 1 differs from 2, so the ids are left alone, though the caller of request 1
    // still gets its result.
    if (request == state->requests) {
        state->visibleIds = ids;
    }
    result.total = *total;
    co_return result;
}

// Counts under the same checks as a page request but leaves the request number and the visible ids
// alone, so it can run beside a page load.
QCoro::Task<qint64> unreadCountWith(std::shared_ptr<State> state)
{
    state->check();
    QueryParameters query{{QStringLiteral("sourceType"), avWarning}};
    const Json body =
        co_await guardedGet(state, QStringLiteral("/system/message/unreadCount"), std::move(query));
    state->check();
    ensureSuccess(body);
    const std::optional<qint64> count = countOf(JsonFields::member(body, "data"));
    if (!count) {
        throw FormatError(QStringLiteral("预警通知数量格式异常"));
    }
    co_return *count;
}

} // namespace

std::shared_ptr<AvWarningNoticeRepository> AvWarningNoticeRepository::scoped(Check canDelete, Check canRead,
                                                                             ManagementDomainScope scope,
                                                                             SessionRegistry &registry,
                                                                             ApiClient *client)
{
    // Without a client the shared one of the management realm is used. The realm is still tested
    // below, since a client passed in may belong to another one.
    ApiClient *effective = client ? client : &ApiClient::forRealm(SessionRealm::management);
    if (scope.businessDomain() != ManagementBusinessDomain::av ||
        effective->realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("scope"), QStringLiteral("AV 预警需要 AV 管理会话"));
    }
    // The values follow the declaration order of State, which this initialization depends on. The
    // visible ids start empty, so no single message can be read or deleted before the first page.
    // The scope is moved only after the test above has read it.
    auto state = std::make_shared<State>(
        State{std::move(canDelete), std::move(canRead), std::move(scope), &registry, effective, {}, 0});
    return std::shared_ptr<AvWarningNoticeRepository>(new AvWarningNoticeRepository(std::move(state)));
}

AvWarningNoticeRepository::AvWarningNoticeRepository(std::shared_ptr<State> state)
    : m_state(std::move(state))
{}

AvWarningNoticeRepository::~AvWarningNoticeRepository() = default;

QCoro::Task<WorkNoticePageResult>
AvWarningNoticeRepository::systemMessagePage(SystemMessagePageQuery query) const
{
    return pageWith(m_state, std::move(query));
}

// Needs only the read right, but the id must be among the visible ones.
QCoro::Task<void> AvWarningNoticeRepository::readSystemMessage(QString id) const
{
    return write(m_state, WriteKind::put, QStringLiteral("/system/message/read/"), std::move(id));
}

// Passing no id skips the test against the visible ids, so this works before a page is loaded. The
// source type in the path limits it to AV warnings.
QCoro::Task<void> AvWarningNoticeRepository::readAllSystemMessages() const
{
    return write(m_state, WriteKind::put, QStringLiteral("/system/message/readAll?sourceType=av_warning"),
                 std::nullopt);
}

QCoro::Task<qint64> AvWarningNoticeRepository::warningUnreadCount() const
{
    return unreadCountWith(m_state);
}

// The delete right is asked before sending and again after the reply; the id must be visible when
// the call is made.
QCoro::Task<void> AvWarningNoticeRepository::deleteWarning(QString id) const
{
    return write(m_state, WriteKind::del, QStringLiteral("/system/message/warning/"), std::move(id));
}

bool AvWarningNoticeRepository::readable() const
{
    return m_state->readable();
}

bool AvWarningNoticeRepository::mayDelete() const
{
    return m_state->mayDelete();
}

// Returns a copy, so a set taken earlier does not change when a later page or delete updates the
// state.
QSet<QString> AvWarningNoticeRepository::visibleIds() const
{
    return m_state->visibleIds;
}
