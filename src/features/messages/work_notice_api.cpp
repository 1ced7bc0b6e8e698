/*
 * Talks to the server about work notices and system messages and turns its answers into notice
 * items, pages and summaries. Page reads receive the raw body and go through checkRaw, the other
 * calls receive an ApiResponse and go through checkEnvelope; either check throws an ApiException
 * before any payload is read. System message rows are first rewritten into the shape of a notice,
 * so both sources end in WorkNoticeItem::fromJson. The methods share only the operations handed to
 * the constructor, so no call depends on an earlier one.
 */
#include "features/messages/work_notice_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"
#include "core/json_records.h"
#include "core/net/api_client.h"
#include "features/messages/work_notice_reading.h"

#include <cmath>

namespace {

const QString noticeBase = QStringLiteral("/mobile/message/work-notice/");
const QString messagePagePath = QStringLiteral("/system/message/page");

// Because codeOf yields 0 for a body without a code, such a body counts as a success too.
bool isSuccessCode(qint64 code)
{
    return code == 0 || code == 200;
}

// A raw body's code: a number's integer part, a numeric text parsed; anything else (none too) is 0.
qint64 codeOf(const Json &body)
{
    const Json &code = JsonFields::member(body, "code");
    if (code.is_number() || code.is_string()) {
        return WorkNoticeReading::integer(code, 0);
    }
    return 0;
}

// Fails with the body's "msg" (or the fallback when it has none) unless the code is a success.
void checkRaw(const Json &body, const QString &fallback)
{
    const qint64 code = codeOf(body);
    if (!isSuccessCode(code)) {
        const QString message = WorkNoticeReading::text(JsonFields::member(body, "msg"));
        // A body with code 500 and an empty msg throws the fallback text, with 500 kept as the
        // exception's code.
        throw ApiException(message.isEmpty() ? fallback : message, std::nullopt, int(code));
    }
}

// Here the success flag decides, not the code, which is only passed on. A message of nothing but
// blanks gives way to the fallback.
void checkEnvelope(const ApiResponse &response, const QString &fallback)
{
    if (!response.success) {
        const QString message = response.message.trimmed();
        throw ApiException(message.isEmpty() ? fallback : message, std::nullopt, response.code);
    }
}

// "total" as an integer; the number of rows read when it is missing or null.
qint64 totalOf(const Json &body, qsizetype rowCount)
{
    const Json &total = JsonFields::member(body, "total");
    if (total.is_null()) {
        // The count covers this page alone: 20 rows without a total report 20, even if the server
        // holds more.
        return rowCount;
    }
    // Stricter than codeOf: a total sent as the text "35" is refused with a TypeError, not parsed.
    if (!total.is_number()) {
        throw TypeError(QStringLiteral("type '%1' is not a subtype of type 'num?' of 'total'")
                            .arg(JsonText::typeName(total)));
    }
    return WorkNoticeReading::integer(total, 0);
}

// A system message is read only when its flag is the number 1 or the text "1".
int readFlagOf(const Json &value)
{
    if (value.is_number()) {
        // JSON numbers compare by value, so 1.0 counts as read while 2 and 1.5 do not.
        return value == Json(1) ? 1 : 0;
    }
    return !value.is_null() && JsonText::textOf(value) == QLatin1String("1") ? 1 : 0;
}

// A system message row in the shape of a notice: its id, source type and route as the notice's.
WorkNoticeItem systemMessageOf(const Json &row)
{
    // Works on a copy, so fields not overwritten below reach fromJson as they came, and the
    // references into row stay valid while keys are added. The row must be an object, since
    // setting a text key on an array or a plain value throws.
    Json notice = row;
    const Json &messageId = JsonFields::member(row, "messageId");
    const Json &sourceType = JsonFields::member(row, "sourceType");
    notice["noticeId"] = messageId;
    notice["noticeType"] = sourceType.is_null() ? Json("") : sourceType;
    // With messageId 7 and route "/a" this becomes {"route": "/a", "noticeId": 7}; a null route
    // stays in as null.
    notice["targetParams"] = Json{{"route", JsonFields::member(row, "route")}, {"noticeId", messageId}};
    notice["readFlag"] = readFlagOf(JsonFields::member(row, "readFlag"));
    return WorkNoticeItem::fromJson(notice);
}

// Takes its arguments by value so that they live in the coroutine's frame while the request is
// pending.
QCoro::Task<Json> systemMessageBody(ApiOperations::RawGet get, QueryParameters query)
{
    Json body = co_await get(messagePagePath, std::move(query));
    checkRaw(body, QStringLiteral("获取站内信失败"));
    co_return body;
}

} // namespace

WorkNoticeApi::WorkNoticeApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

WorkNoticeApi WorkNoticeApi::of(ApiClient &client, std::optional<ManagementDomainScope> scope)
{
    return WorkNoticeApi(ApiOperations::of(client, std::move(scope)));
}

QueryParameters WorkNoticeApi::pageQuery(int page, WorkNoticeFilter filter, WorkNoticeTypeFilter typeFilter,
                                         const QSet<WorkNoticeBusinessTypeFilter> &businessTypeFilters)
{
    // The page size is written out here apart from SystemNotificationController::pageSize, also
    // 20; changing one does not change the other.
    QueryParameters query{{QStringLiteral("pageNum"), QString::number(page)},
                          {QStringLiteral("pageSize"), QStringLiteral("20")}};
    query.append(workNoticeFilterQueryParameters(filter));
    query.append(workNoticeTypeFilterQueryParameters(typeFilter));
    query.append(workNoticeBusinessTypeQueryParameters(businessTypeFilters));
    return query;
}

QCoro::Task<WorkNoticePageResult>
WorkNoticeApi::page(int page, WorkNoticeFilter filter, WorkNoticeTypeFilter typeFilter,
                    QSet<WorkNoticeBusinessTypeFilter> businessTypeFilters) const
{
    const Json body = co_await m_operations.rawGet(noticeBase + QStringLiteral("page"),
                                                   pageQuery(page, filter, typeFilter, businessTypeFilters));
    // Must come before the rows are read, so that a refused request surfaces as an error and not
    // as a page of notices.
    checkRaw(body, QStringLiteral("获取通知列表失败"));
    WorkNoticePageResult result;
    result.items = jsonRecordsOf<WorkNoticeItem>(JsonFields::member(body, "rows"));
    result.total = totalOf(body, result.items.size());
    co_return result;
}

QCoro::Task<WorkNoticeSummary> WorkNoticeApi::summary() const
{
    const ApiResponse response = co_await m_operations.get(noticeBase + QStringLiteral("summary"), {});
    checkEnvelope(response, QStringLiteral("获取通知摘要失败"));
    // A successful answer without an object gives a default summary, whereas detail treats the
    // same case as a failure.
    co_return response.data.is_object() ? WorkNoticeSummary::fromJson(response.data) : WorkNoticeSummary();
}

QCoro::Task<WorkNoticeItem> WorkNoticeApi::detail(QString noticeId) const
{
    const ApiResponse response = co_await m_operations.get(noticeBase + encodePathSegment(noticeId), {});
    checkEnvelope(response, QStringLiteral("获取通知详情失败"));
    if (!response.data.is_object()) {
        // The envelope has already passed as a success here, so the exception carries -1 in place
        // of the response's code.
        throw ApiException(QStringLiteral("通知详情响应格式异常"), std::nullopt, -1);
    }
    co_return WorkNoticeItem::fromJson(response.data);
}

QCoro::Task<void> WorkNoticeApi::markRead(QString noticeId) const
{
    const ApiResponse response =
        co_await m_operations.put(noticeBase + QStringLiteral("read/") + encodePathSegment(noticeId), Json());
    checkEnvelope(response, QStringLiteral("标记已读失败"));
}

QCoro::Task<void> WorkNoticeApi::markAllRead() const
{
    const ApiResponse response = co_await m_operations.put(noticeBase + QStringLiteral("read-all"), Json());
    checkEnvelope(response, QStringLiteral("全部标记已读失败"));
}

QCoro::Task<WorkNoticeItem> WorkNoticeApi::submitAction(QString action, QString comment,
                                                        QString noticeId) const
{
    Json body = {{"action", JsonText::toStd(action)}};
    const QString trimmed = comment.trimmed();
    // A comment of "  ok " is sent as "ok"; one of only blanks leaves the key out of the body.
    if (!trimmed.isEmpty()) {
        body["comment"] = JsonText::toStd(trimmed);
    }
    const ApiResponse response = co_await m_operations.post(
        noticeBase + encodePathSegment(noticeId) + QStringLiteral("/action"), std::move(body));
    checkEnvelope(response, QStringLiteral("通知处理失败"));
    if (!response.data.is_object()) {
        // The server has accepted the action by now, so missing data is no failure: the caller
        // gets a blank notice made from the id and must not take it for the notice's current
        // content.
        co_return WorkNoticeItem::blank(noticeId);
    }
    co_return WorkNoticeItem::fromJson(response.data);
}

QCoro::Task<WorkNoticePageResult> WorkNoticeApi::systemMessagePage(SystemMessagePageQuery query) const
{
    QueryParameters parameters{{QStringLiteral("pageNum"), QString::number(query.pageNum)},
                               {QStringLiteral("pageSize"), QString::number(query.pageSize)}};
    const QString title = query.title.trimmed();
    if (!title.isEmpty()) {
        parameters.append({QStringLiteral("title"), title});
    }
    if (!query.sourceType.isEmpty()) {
        parameters.append({QStringLiteral("sourceType"), query.sourceType});
    }
    if (!query.readFlag.isEmpty()) {
        parameters.append({QStringLiteral("readFlag"), query.readFlag});
    }
    // An unset and an empty time are both left out, and each bound is tested alone, so a range may
    // be open at either end.
    if (query.beginTime && !query.beginTime->isEmpty()) {
        parameters.append({QStringLiteral("params[beginTime]"), *query.beginTime});
    }
    if (query.endTime && !query.endTime->isEmpty()) {
        parameters.append({QStringLiteral("params[endTime]"), *query.endTime});
    }
    const Json body = co_await systemMessageBody(m_operations.rawGet, std::move(parameters));
    WorkNoticePageResult result;
    const Json &rows = JsonFields::member(body, "rows");
    if (rows.is_array()) {
        for (const Json &row : rows) {
            // Skips entries that systemMessageOf cannot take; rows that is not an array leaves the
            // page empty.
            if (row.is_object()) {
                result.items.append(systemMessageOf(row));
            }
        }
    }
    // The fallback counts converted rows only: three entries, one of them null, and no total give
    // 2.
    result.total = totalOf(body, result.items.size());
    co_return result;
}

// The id is a system message's messageId, which systemMessageOf stores as the item's noticeId;
// work notices go through markRead and its own path.
QCoro::Task<void> WorkNoticeApi::readSystemMessage(QString id) const
{
    const ApiResponse response =
        co_await m_operations.put(QStringLiteral("/system/message/read/") + encodePathSegment(id), Json());
    checkEnvelope(response, QStringLiteral("标记已读失败"));
}

QCoro::Task<void> WorkNoticeApi::readAllSystemMessages() const
{
    const ApiResponse response = co_await m_operations.put(QStringLiteral("/system/message/readAll"), Json());
    checkEnvelope(response, QStringLiteral("全部标记已读失败"));
}

// Requests a single unread row of the warning source and ignores it; only the total matters.
QCoro::Task<qint64> WorkNoticeApi::warningUnreadCount() const
{
    QueryParameters query{{QStringLiteral("pageNum"), QStringLiteral("1")},
                          {QStringLiteral("pageSize"), QStringLiteral("1")},
                          {QStringLiteral("sourceType"), QStringLiteral("erp_warning")},
                          {QStringLiteral("readFlag"), QStringLiteral("0")}};
    const Json body = co_await systemMessageBody(m_operations.rawGet, std::move(query));
    const Json &total = JsonFields::member(body, "total");
    // Accepts 3 and 3.0, refuses 3.5 and the text "3". The finite test is needed because infinity
    // equals its own truncation. A missing total is refused as well, since totalOf's fallback
    // could report no more than the one row requested.
    const bool whole =
        total.is_number_integer() || (total.is_number_float() && std::isfinite(total.get<double>()) &&
                                      std::trunc(total.get<double>()) == total.get<double>());
    // The -1 fallback makes a total that cannot be converted fail the same test as a negative one.
    if (!whole || WorkNoticeReading::integer(total, -1) < 0) {
        throw ApiException(QStringLiteral("预警未读数量响应异常"));
    }
    co_return WorkNoticeReading::integer(total, 0);
}
