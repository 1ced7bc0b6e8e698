/*
 * Sends the reads, writes and workbook downloads of the system administration pages and refuses
 * them when the caller's right does not hold. The public methods only copy what is needed into the
 * coroutines above them, so a running request does not depend on the object that started it. Reads
 * and workbooks ask the right before sending and again when the answer is in; writes ask only
 * before sending. Failures inside these coroutines arrive when the task is awaited, while
 * require() throws at once.
 */
#include "features/system_config/desktop_system_requests.h"

#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/files/desktop_excel_download.h"
#include "core/net/api_client.h"

namespace {

QCoro::Task<QByteArray> postWorkbook(QPointer<ApiClient> client, ManagementDomainScope scope, QString path,
                                     Json fields)
{
    // The client is held weakly, so it may be gone by the time a download is asked for; the raw
    // pointer below is taken only after this test.
    if (!client) {
        throw StateError(QStringLiteral("The API client is no longer available."));
    }
    // Made before the co_await: GCC 12 destroys a temporary of a co_await operand twice.
    QCoro::Task<QByteArray> posting = downloadDesktopExcelOnce(std::move(path), std::move(fields), true,
                                                               std::move(scope), {}, client.data());
    co_return co_await std::move(posting);
}

QCoro::Task<Json> readChecked(ApiOperations::RawGet get, DesktopSystemRequests::Right right, QString changed,
                              QString failed, QString path, QueryParameters query)
{
    if (!right()) {
        throw StateError(changed);
    }
    Json body = co_await get(std::move(path), std::move(query));
    // The wait may have been long enough for the session or right to change. This comes before the
    // envelope check, so a lost right is reported as such even when the service also answered with
    // an error.
    if (!right()) {
        throw StateError(changed);
    }
    DesktopBaseDataApi::ensureSuccess(body, failed, true);
    co_return body;
}

QCoro::Task<void> writeChecked(ApiOperations operations, DesktopSystemRequests::Right right,
                               DesktopSystemRequests::Texts texts, QString method, QString path,
                               std::optional<Json> body)
{
    // GET counts as a write only for services that declare it in their texts; otherwise it falls
    // into the unsupported methods below. The method is checked before the right, so a wrong
    // method is reported whatever the rights.
    const bool get = texts.writesByGet && method == QLatin1String("GET");
    if (method != QLatin1String("POST") && method != QLatin1String("PUT") &&
        method != QLatin1String("DELETE") && !get) {
        throw ArgumentError(QStringLiteral("method"), texts.unsupportedMethod, method);
    }
    if (!right()) {
        throw StateError(texts.changed);
    }
    ApiResponse response;
    if (method == QLatin1String("POST")) {
        // Without a body an empty JSON object is sent. DELETE and GET below ignore a body that was
        // passed.
        response = co_await operations.post(std::move(path), body.value_or(Json::object()));
    } else if (method == QLatin1String("PUT")) {
        response = co_await operations.put(std::move(path), body.value_or(Json::object()));
    } else if (method == QLatin1String("DELETE")) {
        response = co_await operations.del(std::move(path));
    } else {
        response = co_await operations.get(std::move(path), {});
    }
    // The right is not asked again: the change has already been sent, and refusing now would hide
    // its outcome.
    DesktopBaseDataApi::ensureWritten(response, texts.writeFailed);
}

QCoro::Task<QByteArray> workbookChecked(DesktopSystemRequests::Workbook workbook,
                                        DesktopSystemRequests::Right right, QString changed, QString path,
                                        QueryParameters parameters)
{
    if (!right()) {
        throw StateError(changed);
    }
    Json fields = Json::object();
    for (const auto &[key, value] : parameters) {
        // The fields form an object, so when a key occurs twice the later value replaces the
        // earlier one.
        fields[key.toStdString()] = value.toStdString();
    }
    QByteArray bytes = co_await workbook(std::move(path), std::move(fields));
    // The finished workbook is dropped when the right was lost during the download.
    if (!right()) {
        throw StateError(changed);
    }
    co_return bytes;
}

} // namespace

DesktopSystemRequests::DesktopSystemRequests(ApiOperations operations, Workbook workbook, Texts texts)
    : m_operations(std::move(operations))
    , m_workbook(std::move(workbook))
    , m_texts(std::move(texts))
{}

void DesktopSystemRequests::requireManagement(const ApiClient &client)
{
    if (client.realm() != SessionRealm::management) {
        throw ArgumentError(QStringLiteral("client"), QStringLiteral("系统管理需要管理端会话"));
    }
}

DesktopSystemRequests::Workbook DesktopSystemRequests::scopedWorkbook(QPointer<ApiClient> client,
                                                                      ManagementDomainScope scope)
{
    // The function keeps its own copies of the weak client and the scope, so it can be stored and
    // called repeatedly.
    return [client, scope](QString path, Json fields) {
        return postWorkbook(client, scope, std::move(path), std::move(fields));
    };
}

void DesktopSystemRequests::require(const Right &right) const
{
    if (!right()) {
        throw StateError(m_texts.changed);
    }
}

QCoro::Task<Json> DesktopSystemRequests::read(Right right, QString path, QueryParameters query) const
{
    // This is no coroutine itself: the members are copied into the parameters of readChecked
    // before the call returns.
    return readChecked(m_operations.rawGet, std::move(right), m_texts.changed, m_texts.readFailed,
                       std::move(path), std::move(query));
}

QCoro::Task<void> DesktopSystemRequests::write(Right right, QString method, QString path,
                                               std::optional<Json> body) const
{
    return writeChecked(m_operations, std::move(right), m_texts, std::move(method), std::move(path),
                        std::move(body));
}

QCoro::Task<QByteArray> DesktopSystemRequests::workbook(Right right, QString path,
                                                        QueryParameters parameters) const
{
    return workbookChecked(m_workbook, std::move(right), m_texts.changed, std::move(path),
                           std::move(parameters));
}
