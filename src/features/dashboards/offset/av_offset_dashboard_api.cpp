/*
 * Sends the requests of the offset dashboard and turns the replies into typed pages, records and
 * ids. The public methods build a path and parameters and start a free coroutine; read() and
 * write() add the prefix, await the transport and pass the reply through checked() before a field
 * is used. Pages then go through pageOf(), saves through writtenId(). The coroutines take their
 * arguments by value, so a running request needs neither the API object nor the caller's command.
 */
#include "features/dashboards/offset/av_offset_dashboard_api.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "features/av/av_scoped_reader.h"

namespace {

const QString readFailed = QStringLiteral("同行看板查询失败");
const QString writeFailed = QStringLiteral("同行看板保存失败");

// The body when its "code" text is 0 or 200; otherwise ApiException with "msg" or the fallback.
Json checked(Json body, const QString &fallback)
{
    // Called for its throw alone. The whole body goes back, since a page's rows and total may
    // stand beside "data" instead of inside it.
    avEnvelopeData(body, fallback);
    return body;
}

const Json &objectOf(const Json &value)
{
    if (!value.is_object()) {
        throw FormatError(QStringLiteral("同行看板响应格式异常"));
    }
    return value;
}

template <typename Row>
AvOffsetPage<Row> pageOf(const Json &body)
{
    const Json &data = Envelope::member(body, "data");
    // Three shapes are read: {"data": {"rows": [...], "total": 12}}, {"rows": [...], "total": 12}
    // and {"data": [...], "total": 12}. In the last one the data is itself the list of rows and
    // the total stands beside it.
    const Json &container = data.is_object() ? data : body;
    const Json *rows = &Envelope::member(container, "rows");
    if (rows->is_null() && data.is_array()) {
        rows = &data;
    }
    bool ok = false;
    const qint64 total = JsonText::textOf(Envelope::member(container, "total")).toLongLong(&ok, 10);
    // A missing total fails the page even when the rows are good; an empty list with total 0 is a
    // valid page.
    if (!rows->is_array() || !ok || total < 0) {
        throw FormatError(QStringLiteral("同行看板分页格式异常"));
    }
    AvOffsetPage<Row> page;
    page.total = total;
    for (const Json &row : *rows) {
        page.rows.append(Row::fromJson(objectOf(row)));
    }
    return page;
}

QueryParameters paged(const AvOffsetQuery &query, int pageNum, int pageSize)
{
    QueryParameters parameters = query.toQueryParameters();
    parameters.append({QStringLiteral("pageNum"), QString::number(pageNum)});
    parameters.append({QStringLiteral("pageSize"), QString::number(pageSize)});
    return parameters;
}

// The saved offset's id: "data" itself, or its "offsetId" when it is an object; else the command's.
QString writtenId(const Json &body, const QString &fallback)
{
    const Json &data = Envelope::member(body, "data");
    const Json &value = data.is_object() ? Envelope::member(data, "offsetId") : data;
    // Only a null value falls back to the command's id: {"data": null} and {"data": {}} do, while
    // {"data": ""} gives an empty id and is refused below. The fallback is used untrimmed.
    const QString id = value.is_null() ? fallback : JsonText::textOf(value).trimmed();
    if (id.isEmpty()) {
        throw FormatError(QStringLiteral("同行看板保存响应缺少冲账身份"));
    }
    return id;
}

QCoro::Task<Json> read(ApiOperations::RawGet get, QString path, QueryParameters query)
{
    Json body = co_await get(AvOffsetDashboardApi::prefix + path, std::move(query));
    co_return checked(std::move(body), readFailed);
}

template <typename Row>
QCoro::Task<AvOffsetPage<Row>> readPage(ApiOperations::RawGet get, QString path, QueryParameters query)
{
    const Json body = co_await read(std::move(get), std::move(path), std::move(query));
    co_return pageOf<Row>(body);
}

QCoro::Task<QString> write(ApiOperations::RawWrite send, QString path, Json body, QString fallbackId)
{
    Json reply = co_await send(AvOffsetDashboardApi::prefix + path, std::move(body));
    // The code is checked before the id is taken; otherwise a refused save could come back with
    // the command's own id and look like a success.
    co_return writtenId(checked(std::move(reply), writeFailed), fallbackId);
}

QCoro::Task<AvOffsetSummary> readSummary(ApiOperations::RawGet get, QueryParameters query)
{
    const Json body = co_await read(std::move(get), QStringLiteral("/summary"), std::move(query));
    co_return AvOffsetSummary::fromJson(objectOf(Envelope::member(body, "data")));
}

QCoro::Task<AvOffsetRecord> readDetail(ApiOperations::RawGet get, QString offsetId)
{
    // Refused before anything is sent: the task runs to its first wait at once.
    if (offsetId.trimmed().isEmpty()) {
        // The exception is kept in the task and reaches the caller when the task is awaited.
        throw ArgumentError(QStringLiteral("offsetId"), QStringLiteral("缺少冲账记录身份"));
    }
    // The id is encoded as one path segment, so "a/b" becomes "a%2Fb" and does not split the
    // route. Only the emptiness test trims; the id is sent as given.
    const Json body = co_await read(
        std::move(get),
        QStringLiteral("/records/") + encodePathSegment(offsetId, PathSegmentEncoding::uriComponent), {});
    AvOffsetRecord record = AvOffsetRecord::fromJson(objectOf(Envelope::member(body, "data")));
    // The exact comparison keeps the detail of another record from being handed on as the one
    // asked for.
    if (record.offsetId != offsetId) {
        throw FormatError(QStringLiteral("冲账记录身份不一致"));
    }
    co_return record;
}

} // namespace

AvOffsetDashboardApi::AvOffsetDashboardApi(ApiOperations operations)
    : m_operations(std::move(operations))
{}

QCoro::Task<AvOffsetSummary> AvOffsetDashboardApi::summary(AvOffsetQuery query) const
{
    return readSummary(m_operations.rawGet, query.toQueryParameters());
}

QCoro::Task<AvOffsetPage<AvOffsetProject>> AvOffsetDashboardApi::projects(AvOffsetQuery query, int pageNum,
                                                                          int pageSize) const
{
    return readPage<AvOffsetProject>(m_operations.rawGet, QStringLiteral("/project/list"),
                                     paged(query, pageNum, pageSize));
}

QCoro::Task<AvOffsetPage<AvOffsetPayable>> AvOffsetDashboardApi::payables(AvOffsetQuery query, int pageNum,
                                                                          int pageSize) const
{
    return readPage<AvOffsetPayable>(m_operations.rawGet, QStringLiteral("/payable/list"),
                                     paged(query, pageNum, pageSize));
}

// Takes no filter, so the recorded offsets do not follow the query used for the summary, projects
// and payables.
QCoro::Task<AvOffsetPage<AvOffsetRecord>> AvOffsetDashboardApi::records(int page) const
{
    return readPage<AvOffsetRecord>(m_operations.rawGet, QStringLiteral("/records"),
                                    {{QStringLiteral("pageNum"), QString::number(page)},
                                     {QStringLiteral("pageSize"), QStringLiteral("10")}});
}

QCoro::Task<AvOffsetRecord> AvOffsetDashboardApi::detail(QString offsetId) const
{
    return readDetail(m_operations.rawGet, std::move(offsetId));
}

// The command is read twice before the request starts: for the body, and for the id to return if
// the reply names none.
QCoro::Task<QString> AvOffsetDashboardApi::update(AvOffsetUpdateCommand command) const
{
    return write(m_operations.rawPut, QStringLiteral("/records"), command.toJson(), command.offsetId);
}

QCoro::Task<QString> AvOffsetDashboardApi::submit(AvOffsetSubmitCommand command) const
{
    return write(m_operations.rawPost, QStringLiteral("/submit"), command.toJson(), command.offsetId);
}
