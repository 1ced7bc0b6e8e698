/*
 * Sends the worker management requests through the operations held in m_operations and turns each
 * reply into typed records or an exception. The public methods only pick an operation, a path and
 * the texts; the work runs in the free coroutines above them, which take their arguments by value
 * and so never read the object again once started. Replies come in two shapes: an envelope,
 * checked by Envelope::ensureSuccess and then read from its data, and a raw body, whose own code
 * is checked by requireRawSuccess before the page is read. In both, success is tested before the
 * content is parsed.
 */
#include "features/workers/worker_management_api.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "features/workers/worker_management_value_reader.h"

#include <limits>

namespace {

const QString projectOptionsPath = QStringLiteral("/erp/selector/project/options");
// Ends with a slash because dictOptionsPath appends the encoded type directly.
const QString dictPathPrefix = QStringLiteral("/system/dict/data/type/");
const QString memberListPath = QStringLiteral("/erp/worker/members/list");
const QString attendanceListPath = QStringLiteral("/erp/worker/attendance/list");
const QString consoleMenuPath = QStringLiteral("/mobile/menu/worker-management");

// A list value of a reply's data: null gives none, a list itself, anything else a format error.
Json responseList(const Json &value, const QString &subject)
{
    if (value.is_null()) {
        return Json::array();
    }
    if (!value.is_array()) {
        throw FormatError(subject + QStringLiteral(" must be a list."));
    }
    return value;
}

// The rows of a successful envelope's list data, each an object read by Row::fromJson; a format error
// becomes the call's format text with the envelope's code.
template <typename Row>
QList<Row> readEnvelopeList(const ApiResponse &response, const QString &listSubject,
                            const QString &rowSubject, const QString &formatText)
{
    // The try covers the list check and every row, so a single malformed row fails the whole call
    // and no partial list is returned.
    try {
        QList<Row> rows;
        // responseList returns its list by value, and the loop keeps that temporary alive while
        // the elements are read by reference.
        for (const Json &element : responseList(response.data, listSubject)) {
            rows.append(Row::fromJson(readWorkerManagementMap(element, rowSubject)));
        }
        return rows;
    } catch (const FormatError &) {
        throw ApiException(formatText, std::nullopt, response.code);
    }
}

// Reads data that is one object. Unlike readEnvelopeList there is no shortcut for null: the value
// goes to the map reader as it is, and a FormatError from there or from Record::fromJson ends as
// the call's format text.
template <typename Record>
Record readEnvelopeObject(const ApiResponse &response, const QString &subject, const QString &formatText)
{
    try {
        return Record::fromJson(readWorkerManagementMap(response.data, subject));
    } catch (const FormatError &) {
        throw ApiException(formatText, std::nullopt, response.code);
    }
}

template <typename Row>
WorkerManagementPage<Row> readRawPage(const Json &body, const QString &fallback, const QString &formatText)
{
    // Must come before the page is read: a failed body need not hold rows, and reading it first
    // could report a format error in place of the service's message.
    WorkerManagementApi::requireRawSuccess(body, fallback);
    try {
        return WorkerManagementPage<Row>::fromJson(body, [](const Json &row) { return Row::fromJson(row); });
    } catch (const FormatError &) {
        // The body passed the check above, so the code carried here is 0 or 200; the exception
        // reports a bad shape, not a refused request.
        throw ApiException(formatText, std::nullopt, WorkerManagementApi::rawResponseCode(body));
    }
}

QCoro::Task<QList<WorkerManagementProjectOption>> projectOptionsWith(ApiOperations::Get get, QString keyword,
                                                                     int pageNum)
{
    QueryParameters query{{QStringLiteral("pageNum"), QString::number(pageNum)},
                          {QStringLiteral("pageSize"), QStringLiteral("50")},
                          {QStringLiteral("selectable"), QStringLiteral("true")}};
    // Only the trimmed keyword counts: "  " sends no projectName at all, and " north " sends
    // "north". The page number is sent as given, without a range check.
    const QString name = keyword.trimmed();
    if (!name.isEmpty()) {
        query.append({QStringLiteral("projectName"), name});
    }
    const ApiResponse response = co_await get(projectOptionsPath, std::move(query));
    // Checked before the data is read, because responseList turns null into an empty list; a
    // failed envelope with null data would otherwise look like a successful reply without
    // projects.
    Envelope::ensureSuccess(response, QStringLiteral("获取项目列表失败"));
    co_return readEnvelopeList<WorkerManagementProjectOption>(response, QStringLiteral("project options"),
                                                              QStringLiteral("project option"),
                                                              QStringLiteral("项目列表响应格式错误"));
}

// The request path of a dictionary type, or the ArgumentError before anything is sent.
QString dictOptionsPath(const QString &dictType)
{
    const QString trimmed = dictType.trimmed();
    // The error carries the type as the caller gave it, spaces included, not the trimmed copy.
    // Capturing by reference is fine here, as the lambda does not outlive this call.
    const auto invalid = [&dictType] {
        return ArgumentError(QStringLiteral("dictType"), QStringLiteral("字典类型无效"), dictType);
    };
    // The type must stay one segment of the path: " gender " becomes
    // "/system/dict/data/type/gender", while "a/b" is refused here before it reaches the encoder.
    if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('/'))) {
        throw invalid();
    }
    try {
        return dictPathPrefix + encodePathSegment(trimmed);
    } catch (const ArgumentError &) {
        // "." and ".." cannot be one segment.
        throw invalid();
    }
}

QCoro::Task<QList<WorkerManagementDictOption>> dictOptionsWith(ApiOperations::Get get, QString dictType)
{
    // The path is built inside the coroutine, so an ArgumentError for a bad type is stored in the
    // task and reaches the caller when the task is awaited, not at the call itself.
    const ApiResponse response = co_await get(dictOptionsPath(dictType), {});
    Envelope::ensureSuccess(response, QStringLiteral("获取字典失败"));
    co_return readEnvelopeList<WorkerManagementDictOption>(response, QStringLiteral("dict options"),
                                                           QStringLiteral("dict option"),
                                                           QStringLiteral("字典响应格式错误"));
}

QCoro::Task<WorkerManagementPage<WorkerManagementMember>> memberPageWith(ApiOperations::RawGet rawGet,
                                                                         WorkerManagementMemberQuery query)
{
    // A raw get yields the whole body, since the page reader takes the body itself and not a data
    // value inside an envelope.
    const Json body = co_await rawGet(memberListPath, query.toQueryParameters());
    co_return readRawPage<WorkerManagementMember>(body, QStringLiteral("获取工人列表失败"),
                                                  QStringLiteral("工人列表响应格式错误"));
}

QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
attendancePageWith(ApiOperations::RawGet rawGet, WorkerManagementAttendanceQuery query)
{
    const Json body = co_await rawGet(attendanceListPath, query.toQueryParameters());
    co_return readRawPage<WorkerManagementAttendance>(body, QStringLiteral("获取工人打卡记录失败"),
                                                      QStringLiteral("工人打卡记录响应格式错误"));
}

QCoro::Task<QList<WorkerManagementMenuItem>> consoleMenuWith(ApiOperations::Get get)
{
    const ApiResponse response = co_await get(consoleMenuPath, {});
    Envelope::ensureSuccess(response, QStringLiteral("获取工人管理功能失败"));
    co_return readEnvelopeList<WorkerManagementMenuItem>(response, QStringLiteral("menu items"),
                                                         QStringLiteral("menu item"),
                                                         QStringLiteral("工人管理功能响应格式错误"));
}

// Shared by the calls that return nothing. The caller chooses post or put through the write
// argument; only the envelope's success is looked at, and any data in the reply is ignored.
QCoro::Task<void> writeWith(ApiOperations::Write write, QString path, Json body, QString fallback)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    Envelope::ensureSuccess(response, fallback);
}

// Works for any request whose validate() gives an optional message, where no message means valid.
// The message becomes the text of the ArgumentError.
template <typename Request>
void requireValid(const Request &request)
{
    if (std::optional<QString> message = request.validate()) {
        throw ArgumentError(QStringLiteral("request"), *message);
    }
}

QCoro::Task<WorkerManagementLaborReport> previewWith(ApiOperations::Write post,
                                                     WorkerManagementLaborReportPreviewRequest request)
{
    // Runs before toJson() and the post, so an invalid request never leaves the client. As this is
    // a coroutine, the error shows when the task is awaited.
    requireValid(request);
    const ApiResponse response =
        co_await post(QStringLiteral("/erp/worker/attendance/report-preview"), request.toJson());
    Envelope::ensureSuccess(response, QStringLiteral("获取用工核算预览失败"));
    co_return readEnvelopeObject<WorkerManagementLaborReport>(response, QStringLiteral("labor report"),
                                                              QStringLiteral("用工核算预览响应格式错误"));
}

QCoro::Task<WorkerManagementLaborReportSubmitResult>
submitWith(ApiOperations::Write post, WorkerManagementLaborReportSubmitRequest request)
{
    // The same order as in previewWith, and it matters more here because the post submits the
    // report: validate, send, check the envelope, then read the result.
    requireValid(request);
    const ApiResponse response =
        co_await post(QStringLiteral("/erp/worker/attendance/report-submit"), request.toJson());
    Envelope::ensureSuccess(response, QStringLiteral("提交用工核算失败"));
    // A format error at this point comes after the service reported success, so it does not mean
    // that the submission was refused.
    co_return readEnvelopeObject<WorkerManagementLaborReportSubmitResult>(
        response, QStringLiteral("submit result"), QStringLiteral("用工核算提交响应格式错误"));
}

} // namespace

WorkerManagementApi::WorkerManagementApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

// Narrows the code to int without wrapping. A missing code, a text such as "200" or a number
// outside the range of int all give -1, which requireRawSuccess treats as a failure.
int WorkerManagementApi::rawResponseCode(const Json &body)
{
    const Json &code = workerManagementField(body, "code");
    // is_number_integer() is true for unsigned numbers as well, so they are excluded here and
    // handled below, where large values can be compared without a sign change.
    if (code.is_number_integer() && !code.is_number_unsigned()) {
        const qint64 value = code.get<qint64>();
        return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
                   ? int(value)
                   : -1;
    }
    if (code.is_number_unsigned()) {
        const quint64 value = code.get<quint64>();
        // The range test has to precede the cast: 4294967496 is 2^32 + 200 and would typically
        // wrap to 200, passing for success; here it gives -1.
        return value <= quint64(std::numeric_limits<int>::max()) ? int(value) : -1;
    }
    return -1;
}

void WorkerManagementApi::requireRawSuccess(const Json &body, const QString &fallback)
{
    const int code = rawResponseCode(body);
    if (code == 0 || code == 200) {
        return;
    }
    const Json &msg = workerManagementField(body, "msg");
    // Only a null "msg" makes way for "message". With "msg" as " " and "message" as "Closed", the
    // candidate is the blank "msg", so the fallback is used.
    const Json &candidate = msg.is_null() ? workerManagementField(body, "message") : msg;
    QString message = fallback;
    if (candidate.is_string()) {
        const QString text = JsonText::toQString(candidate.get_ref<const std::string &>());
        // Trimming serves the blank test alone; the message that is thrown keeps its own spaces.
        if (!text.trimmed().isEmpty()) {
            message = text;
        }
    }
    throw ApiException(message, std::nullopt, code);
}

QCoro::Task<QList<WorkerManagementProjectOption>> WorkerManagementApi::getProjectOptions(QString keyword,
                                                                                         int pageNum) const
{
    // Not a coroutine itself: it copies the operation and moves the keyword into
    // projectOptionsWith, whose task it returns.
    return projectOptionsWith(m_operations.get, std::move(keyword), pageNum);
}

QCoro::Task<QList<WorkerManagementDictOption>> WorkerManagementApi::getDictOptions(QString dictType) const
{
    return dictOptionsWith(m_operations.get, std::move(dictType));
}

QCoro::Task<WorkerManagementPage<WorkerManagementMember>>
WorkerManagementApi::getMemberPage(WorkerManagementMemberQuery query) const
{
    // The query is moved into the coroutine, which owns it until the parameters have been built.
    return memberPageWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<WorkerManagementPage<WorkerManagementAttendance>>
WorkerManagementApi::getAttendancePage(WorkerManagementAttendanceQuery query) const
{
    return attendancePageWith(m_operations.rawGet, std::move(query));
}

QCoro::Task<QList<WorkerManagementMenuItem>> WorkerManagementApi::getConsoleMenuItems() const
{
    return consoleMenuWith(m_operations.get);
}

QCoro::Task<void> WorkerManagementApi::auditMember(WorkerManagementMemberAuditRequest request) const
{
    // The JSON is built before writeWith starts, so its task does not depend on the request
    // object. validate() is not called here; in this class only the two labor report calls run it.
    return writeWith(m_operations.post, QStringLiteral("/erp/worker/members/audit"), request.toJson(),
                     QStringLiteral("审核工人进厂申请失败"));
}

QCoro::Task<void> WorkerManagementApi::leaveMember(WorkerManagementMemberLeaveRequest request) const
{
    return writeWith(m_operations.post, QStringLiteral("/erp/worker/members/leave"), request.toJson(),
                     QStringLiteral("办理工人离场失败"));
}

QCoro::Task<void> WorkerManagementApi::updateMemberProfile(WorkerManagementMemberProfileRequest request) const
{
    // The one write that goes out as a put; the others use post.
    return writeWith(m_operations.put, QStringLiteral("/erp/worker/members/profile"), request.toJson(),
                     QStringLiteral("保存工人档案失败"));
}

QCoro::Task<void> WorkerManagementApi::auditAttendance(WorkerManagementAttendanceAuditRequest request) const
{
    return writeWith(m_operations.post, QStringLiteral("/erp/worker/attendance/audit"), request.toJson(),
                     QStringLiteral("审核工人打卡记录失败"));
}

QCoro::Task<WorkerManagementLaborReport>
WorkerManagementApi::previewLaborReport(WorkerManagementLaborReportPreviewRequest request) const
{
    return previewWith(m_operations.post, std::move(request));
}

QCoro::Task<WorkerManagementLaborReportSubmitResult>
WorkerManagementApi::submitLaborReport(WorkerManagementLaborReportSubmitRequest request) const
{
    return submitWith(m_operations.post, std::move(request));
}
