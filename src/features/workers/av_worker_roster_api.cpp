/*
 * Sends the roster's reads and writes over the session's operations and turns the reply envelopes
 * into typed rows, options or exceptions. The public methods copy the operation they need into a
 * free coroutine, so a running task holds its own copy and does not refer back to the
 * AvWorkerRosterApi object. Reads pass through readRoster, which runs checkRead before any data is
 * parsed, and writes end in checkWrite. Whether a registration's state allows a change is not
 * decided here; the caller has to settle that first.
 */
#include "features/workers/av_worker_roster_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "features/workers/worker_management_value_reader.h"

#include <algorithm>
#include <functional>
#include <limits>

namespace {

const QString rosterBase = QStringLiteral("/av/worker/roster");

// A refused id throws here, so this is called only inside coroutines, where the exception fails
// the task instead of leaving the plain method that made it.
QString rosterSegment(const QString &id)
{
    return encodePathSegment(id, PathSegmentEncoding::uriComponent);
}

// The parameters are taken by value because the coroutine frame must own them across the await; a
// reference could outlive what the caller passed.
QCoro::Task<Json> readRoster(ApiOperations::RawGet rawGet, QString path, QueryParameters query)
{
    Json body = co_await rawGet(std::move(path), std::move(query));
    AvWorkerRosterApi::checkRead(body);
    co_return body;
}

// For writes with a fixed path and a body the caller has already built; writeRosterMade serves
// those that must build either one inside the task.
QCoro::Task<void> writeRoster(ApiOperations::Write write, QString path, Json body)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    AvWorkerRosterApi::checkWrite(response);
}

// The path and body are made inside the task, so that a refused id or command fails the task.
QCoro::Task<void> writeRosterMade(ApiOperations::Write write, std::function<QString()> path,
                                  std::function<Json()> body)
{
    const QString target = path();
    Json sent = body();
    const ApiResponse response = co_await write(target, std::move(sent));
    AvWorkerRosterApi::checkWrite(response);
}

QCoro::Task<void> deleteRoster(ApiOperations::Delete del, QStringList memberIds)
{
    // Each id is encoded before the join, so the commas between ids stay literal separators: the
    // ids 7 and 9 give "/av/worker/roster/7,9".
    QStringList segments;
    for (const QString &id : memberIds) {
        segments.append(rosterSegment(id));
    }
    const ApiResponse response =
        co_await del(rosterBase + QLatin1Char('/') + segments.join(QLatin1Char(',')));
    AvWorkerRosterApi::checkWrite(response);
}

// "data" as a list of objects, each read by Row::fromJson; with `pagedRows` also the "rows" of paged
// data, as the av project selector may answer its page.
template <typename Row>
QList<Row> rosterDataList(const Json &body, const QString &listFailure, const QString &itemLabel,
                          bool pagedRows = false)
{
    // With `pagedRows` both shapes are accepted: a bare array is used as it is, an object is
    // replaced by its "rows". Whatever is then not an array fails with `listFailure`, while an
    // empty array gives an empty list.
    const Json &answer = workerManagementField(body, "data");
    const Json &data = pagedRows && answer.is_object() ? workerManagementField(answer, "rows") : answer;
    if (!data.is_array()) {
        throw FormatError(listFailure);
    }
    QList<Row> rows;
    for (const Json &item : data) {
        // An exception from one item leaves the function, so the caller gets the whole list or
        // none of it.
        rows.append(Row::fromJson(readWorkerManagementMap(item, itemLabel)));
    }
    return rows;
}

QCoro::Task<WorkerManagementPage<AvWorkerRoster>> rosterListWith(ApiOperations::RawGet rawGet,
                                                                 AvWorkerRosterQuery query)
{
    const Json body =
        co_await readRoster(rawGet, rosterBase + QStringLiteral("/list"), query.toQueryParameters());
    co_return WorkerManagementPage<AvWorkerRoster>::fromJson(
        body, [](const Json &row) { return AvWorkerRoster::fromJson(row); });
}

QCoro::Task<AvWorkerRoster> rosterDetailWith(ApiOperations::RawGet rawGet, QString memberId)
{
    const Json body =
        co_await readRoster(rawGet, rosterBase + QLatin1Char('/') + rosterSegment(memberId), {});
    const AvWorkerRoster roster = AvWorkerRoster::fromJson(
        readWorkerManagementMap(workerManagementField(body, "data"), QStringLiteral("data")));
    // The id is compared exactly as it was requested, before the record is handed out; otherwise a
    // form could open, and later save, another member's registration.
    if (roster.memberId() != memberId) {
        throw FormatError(QStringLiteral("预录详情身份不一致"));
    }
    co_return roster;
}

QCoro::Task<QList<WorkerManagementProjectOption>> rosterProjectsWith(ApiOperations::RawGet rawGet,
                                                                     int pageNum, QString keyword)
{
    // Appended one by one: GCC 12 refuses a braced list inside a coroutine.
    QueryParameters query;
    query.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    query.append({QStringLiteral("pageSize"), QStringLiteral("50")});
    query.append({QStringLiteral("selectable"), QStringLiteral("true")});
    // Sent even when it is blank after trimming, so the query has the same four keys for each
    // call.
    query.append({QStringLiteral("keyword"), keyword.trimmed()});
    const Json body =
        co_await readRoster(rawGet, QStringLiteral("/av/selector/project/options"), std::move(query));
    co_return rosterDataList<WorkerManagementProjectOption>(body, QStringLiteral("项目候选响应异常"),
                                                            QStringLiteral("project"), true);
}

QCoro::Task<QList<WorkerManagementDictOption>> rosterDictionaryWith(ApiOperations::RawGet rawGet,
                                                                    QString dictType)
{
    const Json body =
        co_await readRoster(rawGet, QStringLiteral("/system/dict/data/type/") + rosterSegment(dictType), {});
    QList<WorkerManagementDictOption> options = rosterDataList<WorkerManagementDictOption>(
        body, QStringLiteral("工人字典响应异常"), QStringLiteral("dict"));
    // A stable sort keeps entries of equal dictSort in the order of the reply: sort values 2, 1, 1
    // become 1, 1, 2 with the two 1s not swapped.
    std::stable_sort(options.begin(), options.end(),
                     [](const WorkerManagementDictOption &a, const WorkerManagementDictOption &b) {
                         return a.dictSort < b.dictSort;
                     });
    co_return options;
}

} // namespace

AvWorkerRosterApi::AvWorkerRosterApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

void AvWorkerRosterApi::checkRead(const Json &body)
{
    const Json &codeValue = workerManagementField(body, "code");
    bool ok = false;
    // A missing code, a text that is no number and a number beyond 64 bits all leave `ok` false,
    // so the 0 that comes with them is not taken for success.
    const qint64 code = codeValue.is_null() ? 0 : JsonText::textOf(codeValue).trimmed().toLongLong(&ok, 10);
    if (ok && (code == 0 || code == 200)) {
        return;
    }
    // The exception carries a code only if it fits an int. A plain cast would turn 4294967296 into
    // 0, which reads as success; here the code stays empty instead.
    std::optional<int> bodyCode;
    if (ok && code >= std::numeric_limits<int>::min() && code <= std::numeric_limits<int>::max()) {
        bodyCode = int(code);
    }
    const Json &msg = workerManagementField(body, "msg");
    // Trimming only decides whether the message is blank. A message with text is passed on with
    // its surrounding spaces.
    const QString message = msg.is_null() ? QString() : JsonText::textOf(msg);
    throw ApiException(message.trimmed().isEmpty() ? QStringLiteral("工人预录读取失败") : message,
                       std::nullopt, bodyCode);
}

// Unlike checkRead, only a truly empty message is replaced here; one made of spaces is kept.
void AvWorkerRosterApi::checkWrite(const ApiResponse &response)
{
    if (response.success) {
        return;
    }
    throw ApiException(response.message.isEmpty() ? QStringLiteral("操作失败") : response.message,
                       std::nullopt, response.code);
}

QCoro::Task<WorkerManagementPage<AvWorkerRoster>> AvWorkerRosterApi::list(AvWorkerRosterQuery query) const
{
    return rosterListWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<AvWorkerRoster> AvWorkerRosterApi::detail(QString memberId) const
{
    return rosterDetailWith(m_operations.rawGet, std::move(memberId));
}

QCoro::Task<void> AvWorkerRosterApi::save(AvWorkerRosterCommand command) const
{
    // The presence of the loaded registration chooses between PUT and POST. The body is built
    // later, inside the task, so an invalid command fails when the task is awaited and before
    // anything is sent.
    const bool editing = command.roster.has_value();
    return writeRosterMade(
        editing ? m_operations.put : m_operations.post, [] { return rosterBase; },
        [command] { return command.toJson(); });
}

// The list must not be empty: the path would then end at the slash after the base and name no
// member. AvWorkerRosterController::act refuses an empty selection beforehand.
QCoro::Task<void> AvWorkerRosterApi::remove(QStringList memberIds) const
{
    return deleteRoster(m_operations.del, std::move(memberIds));
}

// One route serves both directions, and `restricted` tells restricting from lifting. The reason
// may be empty and is still sent.
QCoro::Task<void> AvWorkerRosterApi::restriction(QString memberId, bool restricted, QString reason) const
{
    Json body{{"memberId", JsonText::toStd(memberId)},
              {"restricted", restricted},
              {"reason", JsonText::toStd(reason.trimmed())}};
    return writeRoster(m_operations.put, rosterBase + QStringLiteral("/restriction"), std::move(body));
}

// Leaving is posted to the members route, not under rosterBase, and its reason has a key of its
// own, "leaveReason". A blank reason is not refused here; the controller's act does that.
QCoro::Task<void> AvWorkerRosterApi::leave(QString memberId, QString reason) const
{
    Json body{{"memberId", JsonText::toStd(memberId)}, {"leaveReason", JsonText::toStd(reason.trimmed())}};
    return writeRoster(m_operations.post, QStringLiteral("/av/worker/members/leave"), std::move(body));
}

QCoro::Task<void> AvWorkerRosterApi::enter(QString memberId) const
{
    // The path is made by a callable because encoding the id may throw, which then fails the task
    // rather than this call.
    return writeRosterMade(
        m_operations.post,
        [memberId] {
            return rosterBase + QLatin1Char('/') + rosterSegment(memberId) + QStringLiteral("/enter");
        },
        // Entering carries no body: the null JSON value is sent as none.
        [] { return Json(nullptr); });
}

QCoro::Task<QList<WorkerManagementProjectOption>> AvWorkerRosterApi::projects(int pageNum,
                                                                              QString keyword) const
{
    return rosterProjectsWith(m_operations.rawGet, pageNum, std::move(keyword));
}

QCoro::Task<QList<WorkerManagementDictOption>> AvWorkerRosterApi::dictionary(QString dictType) const
{
    return rosterDictionaryWith(m_operations.rawGet, std::move(dictType));
}
