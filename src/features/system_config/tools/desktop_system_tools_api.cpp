/*
 * Carries out the requests of the system tools pages: lists, dictionary choices, details, changes,
 * exports and file transfers. A call goes from the repository to the API and on to a helper, which
 * pairs the request with a check of the kind's rights and hands it to the shared request object or
 * a file operation. The state behind an API object is immutable and shared by pointer, so running
 * tasks keep it alive after the object is gone. Invalid arguments of the changing calls come back
 * as failed tasks, while check, query and pathId throw directly.
 */
#include "features/system_config/tools/desktop_system_tools_api.h"

#include "core/async/completed_task.h"
#include "core/base_data/desktop_base_data_api.h"
#include "core/errors.h"
#include "core/files/desktop_oss_download.h"
#include "core/files/path_segments.h"
#include "core/net/api_client.h"
#include "features/system_config/desktop_system_requests.h"
#include "features/system_config/tools/system_tools_kind_table.h"

#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSet>

// What the copies of one API object share: the operations as they were given, and the request
// object built from them. It is held as const, so calls running at the same time cannot change it
// under each other.
struct DesktopSystemToolsApi::Bound
{
    DesktopSystemToolsOperations given;
    DesktopSystemRequests requests;
};

namespace {

using SystemToolsShared = std::shared_ptr<const DesktopSystemToolsApi::Bound>;

const QString toolsReadFailed = QStringLiteral("读取失败");
const QString toolsWriteFailed = QStringLiteral("操作失败");

// The kind supports the action, and both the kind's read right and the action's own hold.
DesktopSystemRequests::Right toolsRight(const SystemToolsShared &shared, SystemToolsKind kind,
                                        SystemToolsAction action)
{
    // The rights are looked up when the closure runs, not here, so it can be asked again later in
    // a request. An empty allowed function refuses everything, and a kind without the action is
    // refused before the function is asked.
    return [shared, kind, action] {
        const auto &allowed = shared->given.allowed;
        return SystemToolsKinds::supports(kind, action) && allowed &&
               allowed(kind, SystemToolsAction::read) && allowed(kind, action);
    };
}

// Builds the right and has it checked at once, for the calls whose work does not go through the
// request object or that need the answer ahead of it.
void toolsRequire(const SystemToolsShared &shared, SystemToolsKind kind, SystemToolsAction action)
{
    shared->requests.require(toolsRight(shared, kind, action));
}

// Not a coroutine: shared is only borrowed during the call, and the right made here takes its own
// copy, which keeps the state alive while the request runs.
QCoro::Task<Json> toolsRead(const SystemToolsShared &shared, SystemToolsKind kind, QString path,
                            SystemToolsAction action, QueryParameters query)
{
    return shared->requests.read(toolsRight(shared, kind, action), std::move(path), std::move(query));
}

Json toolsBodyMember(const Json &body, const char *member)
{
    // Answers null for a body that is no object or lacks the member. The contains test has to come
    // first, since indexing a const value cannot add a missing key.
    return body.is_object() && body.contains(member) ? body[member] : Json();
}

// Takes its arguments by value because a coroutine keeps only its own copies across an await;
// references to a caller's locals could dangle.
QCoro::Task<SystemToolsPage> toolsList(SystemToolsShared shared, SystemToolsKind kind,
                                       SystemAccessQuery query)
{
    // A bad filter throws here, before anything is sent; inside the coroutine the error is kept in
    // the task and reaches the caller at its co_await.
    const QueryParameters parameters = DesktopSystemToolsApi::query(kind, query);
    const Json body = co_await toolsRead(shared, kind, SystemToolsKindTable::listRoute(kind),
                                         SystemToolsAction::read, parameters);
    SystemToolsPage page;
    for (const Json &item : systemMaps(toolsBodyMember(body, "rows"))) {
        page.rows.append(std::make_shared<const SystemToolsRecord>(kind, item));
    }
    // Stays false when the total is not a whole number, which tells a missing count from a real 0.
    bool counted = false;
    page.total = systemId(toolsBodyMember(body, "total")).toLongLong(&counted);
    QSet<QString> ids;
    for (const SystemToolsRecordPtr &record : std::as_const(page.rows)) {
        ids.insert(record->id());
    }
    // An answer is refused as a whole when its numbers contradict each other. With a page size of
    // 10, ten rows and a total of 9 fail, as do eleven rows or two rows with the same id. An empty
    // page with total 0 passes, but a total of -1 does not, being less than 0 rows.
    if (!counted || page.total < page.rows.size() || query.size() < page.rows.size() ||
        ids.size() != page.rows.size()) {
        throw FormatError(QStringLiteral("列表分页或身份异常"));
    }
    co_return page;
}

QCoro::Task<SystemToolsChoices> toolsChoices(SystemToolsShared shared, SystemToolsKind kind)
{
    SystemToolsChoices choices;
    // The dictionaries are fetched one after another under the kind's own read right; the first
    // failure ends the whole call without partial choices.
    for (const QString &type : SystemToolsKindTable::dictionaries(kind)) {
        const Json body = co_await toolsRead(shared, kind, QStringLiteral("/system/dict/data/type/") + type,
                                             SystemToolsAction::read, {});
        // Keeps the service's order with one entry per value. The values 1, 2, 1 with the labels
        // A, B, C give 1 as C, then 2 as B: the repeat changes the label but not the position.
        QList<QPair<QString, QString>> entries;
        for (const Json &item : systemMaps(toolsBodyMember(body, "data"))) {
            const QString value = SystemToolsRecord::textOf(toolsBodyMember(item, "dictValue"));
            const QString label = SystemToolsRecord::textOf(toolsBodyMember(item, "dictLabel"));
            // A later entry of the same value names it.
            const auto same = std::find_if(entries.begin(), entries.end(),
                                           [&value](const auto &entry) { return entry.first == value; });
            if (same != entries.end()) {
                same->second = label;
            } else {
                entries.append({value, label});
            }
        }
        // Inserted even when the list is empty, so a dictionary without entries is still present
        // under its type.
        choices.insert(type, entries);
    }
    co_return choices;
}

QCoro::Task<SystemToolsRecordPtr> toolsDetail(SystemToolsShared shared, SystemToolsKind kind, QString id)
{
    // Only these two kinds have a detail request; others are refused before a path is built.
    if (kind != SystemToolsKind::clients && kind != SystemToolsKind::pushRecords) {
        throw ArgumentError(QStringLiteral("kind"), QStringLiteral("此页面无详情请求"));
    }
    const QString path =
        SystemToolsKindTable::base(kind) + QLatin1Char('/') + DesktopSystemToolsApi::pathId(id);
    // The client's detail is read under the edit right, the push record's under its own detail
    // right.
    const Json body = co_await toolsRead(
        shared, kind, path,
        kind == SystemToolsKind::clients ? SystemToolsAction::edit : SystemToolsAction::detail, {});
    auto record = std::make_shared<const SystemToolsRecord>(kind, systemMap(toolsBodyMember(body, "data")));
    // Compares the id of the answer with the one asked for, so that another record or an empty
    // answer is not shown as the selected row.
    if (record->id() != id) {
        throw StateError(QStringLiteral("详情与当前记录不一致"));
    }
    co_return record;
}

QCoro::Task<void> toolsMutate(const SystemToolsShared &shared, SystemToolsKind kind, SystemToolsAction action,
                              QString method, QString path, std::optional<Json> body)
{
    return shared->requests.write(toolsRight(shared, kind, action), std::move(method), std::move(path),
                                  std::move(body));
}

// A plain function that returns the request's task. What fails while the request is being prepared
// is turned into a failed task, so the caller meets all errors at its co_await.
QCoro::Task<QByteArray> toolsExport(const SystemToolsShared &shared, SystemToolsKind kind,
                                    const SystemAccessQuery &query)
{
    try {
        // Asked before the query is built, so a missing right is reported ahead of a bad filter.
        toolsRequire(shared, kind, SystemToolsAction::export_);
        return shared->requests.workbook(toolsRight(shared, kind, SystemToolsAction::export_),
                                         SystemToolsKindTable::base(kind) + QStringLiteral("/export"),
                                         DesktopSystemToolsApi::query(kind, query, true));
    } catch (...) {
        return failedTask<QByteArray>(std::current_exception());
    }
}

QCoro::Task<QByteArray> toolsDownload(SystemToolsShared shared, QString ossId)
{
    toolsRequire(shared, SystemToolsKind::files, SystemToolsAction::download);
    // Called only for its check: a blank id or one with a comma throws. The download gets the id
    // unencoded.
    DesktopSystemToolsApi::pathId(ossId);
    QByteArray bytes = co_await shared->given.fileDownload(ossId);
    // The right may have been withdrawn while the file was on its way; asking again keeps the
    // bytes from being handed out in that case.
    toolsRequire(shared, SystemToolsKind::files, SystemToolsAction::download);
    co_return bytes;
}

// The file has already been sent when the id is checked. Without an ossId nothing could refer to
// it later, so such an answer counts as a failure.
QCoro::Task<OssUploadResult> toolsUpload(SystemToolsShared shared, UploadResult entry)
{
    toolsRequire(shared, SystemToolsKind::files, SystemToolsAction::upload);
    OssUploadResult result = co_await shared->given.upload(std::move(entry));
    if (result.ossId.trimmed().isEmpty()) {
        throw FormatError(QStringLiteral("上传响应缺少文件身份"));
    }
    co_return result;
}

// The client's own calls; a client that went away fails as a state error.
ApiClient &toolsClientOf(const QPointer<ApiClient> &client)
{
    if (!client) {
        throw StateError(QStringLiteral("The API client is no longer available."));
    }
    return *client;
}

QCoro::Task<QByteArray> toolsStoredFile(QPointer<ApiClient> client, ManagementDomainScope scope,
                                        QString ossId)
{
    // Held by the coroutine's frame so that it lives across the await; the client must still exist
    // at this point or the call fails with a StateError.
    auto download = std::make_unique<DesktopOssDownload>(&toolsClientOf(client));
    std::exception_ptr failure;
    QByteArray bytes;
    try {
        // The task is a local of the try block and so is destroyed before close() runs below.
        QCoro::Task<QByteArray> getting = download->get(std::move(ossId), scope);
        bytes = co_await std::move(getting);
    } catch (...) {
        // The error is only kept here, so that close() below runs on success and on failure alike
        // before it is thrown again.
        failure = std::current_exception();
    }
    download->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return bytes;
}

// Taking send and entry by value puts both in the coroutine's frame, so the upload does not depend
// on the closure that started it.
QCoro::Task<OssUploadResult> toolsSendFile(ApiOperations::Multipart send, UploadResult entry)
{
    const ApiResponse response =
        co_await send(QStringLiteral("/resource/oss/upload"), entry.localPath, entry.name);
    // A refusal by the service becomes an ApiException with the service's message, or a general
    // text when that message is blank; its code is passed on.
    if (!response.success) {
        throw ApiException(response.message.trimmed().isEmpty() ? QStringLiteral("上传失败")
                                                                : response.message,
                           std::nullopt, response.code);
    }
    const Json data = systemMap(response.data);
    co_return OssUploadResult{SystemToolsRecord::textOf(toolsBodyMember(data, "ossId")),
                              SystemToolsRecord::textOf(toolsBodyMember(data, "url")),
                              SystemToolsRecord::textOf(toolsBodyMember(data, "fileName"))};
}

} // namespace

// Lower case and without the dot, the form in which admits() compares them.
QStringList SystemToolsUploadMode::extensions() const
{
    return images ? QStringList{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg")}
                  : QStringList{QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
                                QStringLiteral("xlsx"), QStringLiteral("ppt"),  QStringLiteral("pptx"),
                                QStringLiteral("txt"),  QStringLiteral("pdf")};
}

// 5 MiB is 5,242,880 bytes and 200 MiB is 209,715,200. admits() treats the limit as exclusive, so
// a file of just that size is refused.
qint64 SystemToolsUploadMode::limit() const
{
    return images ? qint64(5) * 1024 * 1024 : qint64(200) * 1024 * 1024;
}

QString SystemToolsUploadMode::title() const
{
    return images ? QStringLiteral("上传图片") : QStringLiteral("上传文件");
}

// The sizes and types repeat limit() and extensions(), and the five files repeat the bound in the
// repository's upload; a change to one needs the others.
QString SystemToolsUploadMode::hint() const
{
    return images ? QStringLiteral("最多 5 张 PNG/JPG/JPEG，每张小于 5 MB。")
                  : QStringLiteral("最多 5 个 DOC/DOCX/XLS/XLSX/PPT/PPTX/TXT/PDF，每个小于 200 MB。");
}

// Gives each extension in both cases, such as "png" and "PNG", for pickers that compare case. A
// mixed "Png" is not in the list, though admits() accepts it.
QStringList SystemToolsUploadMode::pickerExtensions() const
{
    QStringList both;
    for (const QString &extension : extensions()) {
        both << extension << extension.toUpper();
    }
    return both;
}

// The last dot decides: "report.v2.PDF" gives "pdf", while a name with no dot or ending in one
// gives an empty extension and is refused. Size 0 is accepted, a negative size is not.
bool SystemToolsUploadMode::admits(const QString &fileName, qint64 size) const
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    return extensions().contains(extension) && size >= 0 && size < limit();
}

// The request object gets its own copies of the operations it needs, together with the messages
// for changed rights, failed reads, failed writes and unsupported actions.
DesktopSystemToolsApi::DesktopSystemToolsApi(DesktopSystemToolsOperations operations)
    : m_shared(std::make_shared<const Bound>(
          Bound{operations, DesktopSystemRequests(operations.operations, operations.exportDownload,
                                                  {changedMessage, toolsReadFailed, toolsWriteFailed,
                                                   QStringLiteral("不支持的操作"), true})}))
{}

// Binds the operations to one client and management scope. The client is tested first, so an
// unsuitable one fails here and not at the first request.
DesktopSystemToolsApi DesktopSystemToolsApi::scoped(std::function<bool(Kind, Action)> allowed,
                                                    ManagementDomainScope scope, ApiClient &client)
{
    DesktopSystemRequests::requireManagement(client);
    DesktopSystemToolsOperations operations;
    operations.operations = ApiOperations::of(client, scope);
    operations.allowed = std::move(allowed);
    const QPointer<ApiClient> pointer(&client);
    operations.exportDownload = DesktopSystemRequests::scopedWorkbook(pointer, scope);
    // Not a coroutine itself: the captures are copied into the parameters of toolsStoredFile, so
    // the download survives this closure. The guarded pointer lets it notice a client that has
    // been destroyed.
    operations.fileDownload = [pointer, scope](QString ossId) {
        return toolsStoredFile(pointer, scope, std::move(ossId));
    };
    // Takes its own copy of the multipart function, because operations is moved away at the end of
    // this method.
    operations.upload = [send = operations.operations.multipart](UploadResult entry) {
        return toolsSendFile(send, std::move(entry));
    };
    return DesktopSystemToolsApi(std::move(operations));
}

// Lets a caller test a right without a request; a refusal is reported by the call itself, not
// through a task.
void DesktopSystemToolsApi::check(Kind kind, Action action) const
{
    toolsRequire(m_shared, kind, action);
}

QCoro::Task<Json> DesktopSystemToolsApi::read(Kind kind, QString path, Action action,
                                              QueryParameters query) const
{
    return toolsRead(m_shared, kind, std::move(path), action, std::move(query));
}

// Checks the filters and turns them into request parameters; it throws ArgumentError at the first
// rule that is broken. Static, so it needs no rights and sends nothing.
QueryParameters DesktopSystemToolsApi::query(Kind kind, const SystemAccessQuery &query, bool exporting)
{
    // The page is checked for an export too, which does not send it.
    query.toJson();
    // A key the kind does not know is refused even when its value is empty, so a filter carried
    // over from another kind is noticed.
    const QStringList allowed = SystemToolsKindTable::filterKeys(kind);
    const SystemAccessFilters &filters = query.filters();
    for (const auto &[key, value] : filters) {
        if (!allowed.contains(key)) {
            throw ArgumentError(QStringLiteral("filters"), QStringLiteral("不支持的筛选条件"), key);
        }
    }
    if (const std::optional<SystemToolsKindTable::DateKeys> dates = SystemToolsKindTable::dateKeys(kind)) {
        const QString begin = SystemAccessFilterMap::valueOf(filters, dates->begin);
        const QString end = SystemAccessFilterMap::valueOf(filters, dates->end);
        // Both bounds or neither: two empty ones pass, a single one fails. The comparison is of
        // text, so it follows time only when both bounds use the same year-first, zero-padded
        // form; "2024-02-01" to "2024-01-31" is refused, equal bounds are accepted.
        if (begin.isEmpty() != end.isEmpty() || begin > end) {
            throw ArgumentError(QStringLiteral("filters"), QStringLiteral("时间范围无效"));
        }
    }
    // Only a given column is looked up; an empty column or direction passes, because empty values
    // are left out below and the default sort then applies. A kind without sort fields refuses any
    // given column.
    bool sorted = false;
    for (const auto &[key, value] : filters) {
        if (key == SystemToolsKindTable::orderByColumn && !value.isEmpty()) {
            for (const auto &field : SystemToolsKindTable::sortFields(kind)) {
                sorted = sorted || field.first == value;
            }
            if (!sorted) {
                throw ArgumentError(QStringLiteral("orderByColumn"), QStringLiteral("排序字段无效"), value);
            }
        }
        if (key == SystemToolsKindTable::isAsc && !value.isEmpty() &&
            value != SystemToolsKindTable::ascending && value != SystemToolsKindTable::descending) {
            throw ArgumentError(QStringLiteral("isAsc"), QStringLiteral("排序方向无效"), value);
        }
    }
    QueryParameters parameters;
    if (!exporting) {
        parameters.append({QStringLiteral("pageNum"), QString::number(query.pageNum())});
        parameters.append({QStringLiteral("pageSize"), QString::number(query.size())});
    }
    // The defaults go in first and the given values after them under the same keys. A filter that
    // names only the direction therefore keeps the default column, and an empty value does not
    // wipe out a default.
    SystemAccessFilters sent;
    for (const auto &[key, value] : SystemToolsKindTable::defaultSort(kind)) {
        SystemAccessFilterMap::set(sent, key, value);
    }
    for (const auto &[key, value] : filters) {
        if (!value.isEmpty()) {
            SystemAccessFilterMap::set(sent, key, value);
        }
    }
    parameters.append(sent);
    return parameters;
}

QCoro::Task<SystemToolsPage> DesktopSystemToolsApi::list(Kind kind, SystemAccessQuery query) const
{
    return toolsList(m_shared, kind, std::move(query));
}

QCoro::Task<SystemToolsChoices> DesktopSystemToolsApi::choices(Kind kind) const
{
    return toolsChoices(m_shared, kind);
}

QCoro::Task<SystemToolsRecordPtr> DesktopSystemToolsApi::detail(Kind kind, QString id) const
{
    return toolsDetail(m_shared, kind, std::move(id));
}

// Deletes all the ids in one request: "3" and "5" end the path with "/3,5". An empty list or a
// repeated id is refused, as "7","7" gives a set of one for two ids, and one invalid id stops the
// whole deletion before anything is sent.
QCoro::Task<void> DesktopSystemToolsApi::remove(Kind kind, QStringList ids) const
{
    QStringList segments;
    try {
        if (ids.isEmpty() || QSet<QString>(ids.cbegin(), ids.cend()).size() != ids.size()) {
            throw ArgumentError(QStringLiteral("ids"), QStringLiteral("请选择记录"));
        }
        for (const QString &id : std::as_const(ids)) {
            segments.append(pathId(id));
        }
    } catch (...) {
        return failedTask(std::current_exception());
    }
    return toolsMutate(m_shared, kind, SystemToolsAction::delete_, QStringLiteral("DELETE"),
                       SystemToolsKindTable::base(kind) + QLatin1Char('/') + segments.join(QLatin1Char(',')),
                       std::nullopt);
}

// Takes no ids, so it covers the kind as a whole. Kinds that do not support cleaning are refused
// by the right that toolsMutate attaches.
QCoro::Task<void> DesktopSystemToolsApi::clean(Kind kind) const
{
    return toolsMutate(m_shared, kind, SystemToolsAction::clean, QStringLiteral("DELETE"),
                       SystemToolsKindTable::base(kind) + QStringLiteral("/clean"), std::nullopt);
}

// The user name takes the place of an id in the path and must pass the same check, so a blank name
// or one with a comma fails before a request.
QCoro::Task<void> DesktopSystemToolsApi::unlock(QString userName) const
{
    QString segment;
    try {
        segment = pathId(userName);
    } catch (...) {
        return failedTask(std::current_exception());
    }
    return toolsMutate(m_shared, SystemToolsKind::loginLogs, SystemToolsAction::unlock, QStringLiteral("GET"),
                       QStringLiteral("/monitor/logininfor/unlock/") + segment, std::nullopt);
}

// Switches a client between the two states "0" and "1"; a null record, another kind of record or
// any other status gives a failed task.
QCoro::Task<void> DesktopSystemToolsApi::status(SystemToolsRecordPtr record, QString status) const
{
    Json body = Json::object();
    try {
        if (!record || record->kind() != SystemToolsKind::clients ||
            (status != QStringLiteral("0") && status != QStringLiteral("1"))) {
            throw ArgumentError(QStringLiteral("status"), QStringLiteral("状态无效"), status);
        }
        const QString clientId = record->text(QStringLiteral("clientId"));
        // Used as a check only: the body carries the clientId as the record has it, not the
        // encoded form made for paths.
        pathId(clientId);
        body["clientId"] = clientId.toStdString();
        body["status"] = status.toStdString();
    } catch (...) {
        return failedTask(std::current_exception());
    }
    return toolsMutate(m_shared, SystemToolsKind::clients, SystemToolsAction::edit, QStringLiteral("PUT"),
                       QStringLiteral("/system/client/changeStatus"), std::move(body));
}

// The query is only borrowed by toolsExport, which finishes using it before it returns the task,
// so it need not outlive this call.
QCoro::Task<QByteArray> DesktopSystemToolsApi::exportList(Kind kind, SystemAccessQuery query) const
{
    return toolsExport(m_shared, kind, std::move(query));
}

QCoro::Task<QByteArray> DesktopSystemToolsApi::download(QString ossId) const
{
    return toolsDownload(m_shared, std::move(ossId));
}

// The open form of the calls above: the method, path and body are not checked here, so a caller
// has to put ids through pathId itself.
QCoro::Task<void> DesktopSystemToolsApi::mutate(Kind kind, Action action, QString method, QString path,
                                                std::optional<Json> body) const
{
    return toolsMutate(m_shared, kind, action, std::move(method), std::move(path), std::move(body));
}

// The form's id decides between the two cases: with one the client is changed by PUT under the
// edit right, without one it is created by POST under the create right. The path is the same for
// both.
QCoro::Task<void> DesktopSystemToolsApi::saveClient(SystemClientForm form) const
{
    Json body;
    try {
        // Runs the form's own checks; their error becomes a failed task and nothing is sent.
        body = form.toJson();
    } catch (...) {
        return failedTask(std::current_exception());
    }
    const bool existing = !form.text(QStringLiteral("id")).isEmpty();
    return toolsMutate(m_shared, SystemToolsKind::clients,
                       existing ? SystemToolsAction::edit : SystemToolsAction::create,
                       existing ? QStringLiteral("PUT") : QStringLiteral("POST"),
                       QStringLiteral("/system/client"), std::move(body));
}

QCoro::Task<OssUploadResult> DesktopSystemToolsApi::upload(UploadResult entry) const
{
    return toolsUpload(m_shared, std::move(entry));
}

// Commas are refused because remove() joins ids with them, and "3,5" as one id would address two
// records. Blanks around an id are not removed: trimming serves only the test for an empty one.
QString DesktopSystemToolsApi::pathId(const QString &id)
{
    if (id.trimmed().isEmpty() || id.contains(QLatin1Char(','))) {
        throw ArgumentError(QStringLiteral("id"), QStringLiteral("记录身份无效"), id);
    }
    return encodePathSegment(id, PathSegmentEncoding::uriComponent);
}

namespace {

// One file just before it is sent: still there and still within the mode's size, since it may have
// grown after it was picked.
QCoro::Task<OssUploadResult> toolsUploadChecked(DesktopSystemToolsApi api, SystemToolsUploadMode mode,
                                                UploadResult entry)
{
    // Reads the size from the disk now, not from the entry, whose size dates from the selection. A
    // file that has vanished or turned into a directory fails here too.
    const QFileInfo file(entry.localPath);
    if (!file.isFile() || !mode.admits(entry.name, file.size())) {
        throw ArgumentError(QStringLiteral("entries"), QStringLiteral("文件类型或大小不符合要求"),
                            entry.name);
    }
    co_return co_await api.upload(std::move(entry));
}

} // namespace

// Holds the API by value. Most methods below pass straight through to it; upload is the one that
// adds rules of its own.
DesktopSystemToolsRepository::DesktopSystemToolsRepository(DesktopSystemToolsApi api)
    : m_api(std::move(api))
{}

QCoro::Task<SystemToolsPage> DesktopSystemToolsRepository::list(SystemToolsKind kind,
                                                                SystemAccessQuery query) const
{
    return m_api.list(kind, std::move(query));
}

QCoro::Task<SystemToolsChoices> DesktopSystemToolsRepository::choices(SystemToolsKind kind) const
{
    return m_api.choices(kind);
}

QCoro::Task<SystemToolsRecordPtr> DesktopSystemToolsRepository::detail(SystemToolsKind kind, QString id) const
{
    return m_api.detail(kind, std::move(id));
}

QCoro::Task<void> DesktopSystemToolsRepository::remove(SystemToolsKind kind, QStringList ids) const
{
    return m_api.remove(kind, std::move(ids));
}

QCoro::Task<void> DesktopSystemToolsRepository::clean(SystemToolsKind kind) const
{
    return m_api.clean(kind);
}

QCoro::Task<void> DesktopSystemToolsRepository::unlock(QString userName) const
{
    return m_api.unlock(std::move(userName));
}

QCoro::Task<void> DesktopSystemToolsRepository::status(SystemToolsRecordPtr record, QString status) const
{
    return m_api.status(std::move(record), std::move(status));
}

QCoro::Task<QByteArray> DesktopSystemToolsRepository::exportList(SystemToolsKind kind,
                                                                 SystemAccessQuery query) const
{
    return m_api.exportList(kind, std::move(query));
}

QCoro::Task<QByteArray> DesktopSystemToolsRepository::download(QString ossId) const
{
    return m_api.download(std::move(ossId));
}

QCoro::Task<void> DesktopSystemToolsRepository::saveClient(SystemClientForm form) const
{
    return m_api.saveClient(std::move(form));
}

// Checks the whole selection first, so one unsuitable file fails the call before any other has
// been sent.
QCoro::Task<QList<UploadResult>> DesktopSystemToolsRepository::upload(QList<UploadResult> entries,
                                                                      bool images,
                                                                      AttachmentsChanged onChanged) const
{
    const SystemToolsUploadMode mode{images};
    try {
        // Entries uploaded earlier count towards the five as well.
        if (entries.isEmpty() || entries.size() > 5) {
            throw ArgumentError(QStringLiteral("entries"), QStringLiteral("请选择 1–5 个文件"));
        }
        for (const UploadResult &entry : std::as_const(entries)) {
            // An entry with a file id is already stored by the service, so it needs neither a
            // local path nor an admitted type and size; this lets a list be handed in again after
            // some of its files went through.
            const bool uploaded = entry.ossId && !entry.ossId->trimmed().isEmpty();
            if (!uploaded && (entry.localPath.trimmed().isEmpty() || !mode.admits(entry.name, entry.size))) {
                throw ArgumentError(QStringLiteral("entries"), QStringLiteral("文件类型或大小不符合要求"),
                                    entry.name);
            }
        }
    } catch (...) {
        return failedTask<QList<UploadResult>>(std::current_exception());
    }
    // A copy for the uploader to capture, so that it does not refer to this repository and may
    // outlive it.
    const DesktopSystemToolsApi api = m_api;
    AttachmentUploader uploader = [api, mode](UploadResult entry) {
        // The picked size was checked above; this second check runs per file, right before that
        // file is sent.
        return toolsUploadChecked(api, mode, std::move(entry));
    };
    return uploadPendingAttachments(std::move(entries), std::move(uploader), std::move(onChanged));
}
