/*
 * Turns a list's raw GET and DELETE operations into checked list, summary, detail and delete calls
 * whose failures carry the list's own texts. The public methods pass copies of the stored
 * operations and texts to free coroutines, so a request under way does not need the routes object
 * that started it. An answer is checked in a fixed order: the body's code, then its shape, then
 * its rows or data, so a refusal by the service is reported before a malformed body. Ids are
 * checked before a detail or delete request is sent.
 */
#include "core/list/paged_list_routes.h"

#include "core/api_response.h"
#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace {

using Texts = PagedListRouteTexts;

// The body's code; a failed one throws with "msg", else the operation's own text.
int checkedCode(const Json &body, const QString &fallback)
{
    // Both 0 and 200 count as success. The code is handed back so that a later shape failure can
    // still carry it.
    const int code = Envelope::code(JsonFields::member(body, "code"));
    if (code != 0 && code != 200) {
        throw ApiException(Envelope::message(JsonFields::member(body, "msg"), fallback), std::nullopt, code);
    }
    return code;
}

// The answer's envelope and shape checked; its rows not read yet.
PagedListAnswer checkedListAnswer(Json body, const Texts &texts)
{
    // The body is moved in first because the checks below, and rows() later, read it from inside
    // the answer.
    PagedListAnswer answer;
    answer.body = std::move(body);
    answer.code = checkedCode(answer.body, texts.listFailed);
    const std::optional<qint64> total = Envelope::total(JsonFields::member(answer.body, "total"));
    // An empty array passes as a page of no rows; an object under "rows", or a total that cannot
    // be read, fails even when the code says success.
    if (!answer.rows().is_array() || !total) {
        throw ApiException(texts.listMalformed, std::nullopt, answer.code);
    }
    answer.total = *total;
    // The row rules travel with the answer, since readRows runs later and has no access to the
    // texts.
    answer.rowMalformed = texts.rowMalformed;
    answer.skipsRowsOfNoObject = texts.skipsRowsOfNoObject;
    return answer;
}

// Everything is taken by value: the coroutine's frame then owns it across the wait, where a
// reference into the caller could dangle.
QCoro::Task<PagedListAnswer> listWith(ApiOperations::RawGet get, Texts texts, QueryParameters parameters)
{
    Json body = co_await get(texts.prefix + QStringLiteral("list"), std::move(parameters));
    co_return checkedListAnswer(std::move(body), texts);
}

// The first row the stream refused, kept until the envelope passed its checks.
struct StreamedRowRefusal
{
    QString message;
    // The refusal as an exception, passed on inside the ApiException the page fails with.
    std::exception_ptr error;
};

// Streams the rows to the caller while the answer is parsed, then applies the same envelope checks
// as listWith. The callbacks and this coroutine share one refusal through a shared_ptr, so every
// copy of a callback writes to the slot that is read after the wait.
QCoro::Task<qint64> listStreamedWith(ReadingRawGet get, Texts texts, QueryParameters parameters,
                                     PagedListRowStream stream)
{
    auto refusal = std::make_shared<std::optional<StreamedRowRefusal>>();
    JsonRowStream rows;
    rows.keys = std::move(stream.keys);
    rows.restart = [refusal, restart = std::move(stream.restart)] {
        // A request sent again is parsed again: a bad row of the earlier answer must not fail a
        // good later one.
        refusal->reset();
        restart();
    };
    rows.row = [refusal, read = std::move(stream.read), malformed = texts.rowMalformed,
                skips = texts.skipsRowsOfNoObject](const JsonRowTexts *row) {
        // The first refusal stands. Later rows are not read, just as readRows stops at its first
        // bad row.
        if (*refusal) {
            return;
        }
        // A null pointer stands for a row that is no object.
        if (!row) {
            if (!skips) {
                // Kept, not thrown: parsing has to go on, as the code and total may stand after
                // the rows in the text.
                refusal->emplace(
                    StreamedRowRefusal{malformed, std::make_exception_ptr(FormatError(malformed))});
            }
            return;
        }
        // Only a FormatError is held back; another exception from the reader leaves through the
        // parser.
        try {
            read(*row);
        } catch (const FormatError &error) {
            refusal->emplace(StreamedRowRefusal{error.message(), std::current_exception()});
        }
    };
    JsonBodyReader reader = [rows = std::move(rows)](std::string_view text) {
        return JsonText::parseStreamingRows(text, "rows", rows);
    };
    Json body =
        co_await get.read(texts.prefix + QStringLiteral("list"), std::move(parameters), std::move(reader));
    // The envelope comes first: a body with code 500 and a bad row fails with its "msg", not with
    // the row's text. What the reader returns must still hold an array under "rows" to pass.
    const PagedListAnswer answer = checkedListAnswer(std::move(body), texts);
    if (*refusal) {
        throw ApiException((*refusal)->message, std::nullopt, answer.code, (*refusal)->error);
    }
    co_return answer.total;
}

QCoro::Task<qint64> readListWith(ApiOperations::RawGet get, Texts texts, QueryParameters parameters,
                                 PagedListRoutes::RowReader readRow)
{
    QCoro::Task<PagedListAnswer> load = listWith(std::move(get), std::move(texts), std::move(parameters));
    const PagedListAnswer answer = co_await std::move(load);
    // Rows before a bad one have already reached the reader when this throws, so the caller must
    // drop what it gathered.
    answer.readRows(readRow);
    co_return answer.total;
}

QCoro::Task<Decimal> summaryWith(ApiOperations::RawGet get, Texts texts, QueryParameters parameters)
{
    // The total covers every page in the list's order, so neither is sent unless the route asks.
    static const QStringList skipped{QStringLiteral("pageNum"), QStringLiteral("pageSize"),
                                     QStringLiteral("orderByColumn"), QStringLiteral("isAsc")};
    QueryParameters sent;
    for (auto &parameter : parameters) {
        if (texts.summarySendsPaging || !skipped.contains(parameter.first)) {
            sent.append(std::move(parameter));
        }
    }
    const Json body = co_await get(texts.prefix + texts.summaryRoute, std::move(sent));
    const int code = checkedCode(body, texts.summaryFailed);
    // Points into body, which stays in the coroutine's frame until the end. With the keys "total"
    // and "amount", the data {"total": null, "amount": 12.5} moves it to 12.5; when no key has a
    // value it stays on the object itself.
    const Json *value = &JsonFields::member(body, "data");
    if (value->is_object()) {
        for (const QString &key : texts.summaryKeys) {
            if (const Json &member = JsonFields::member(*value, key.toUtf8().constData());
                !member.is_null()) {
                value = &member;
                break;
            }
        }
    }
    // A number is read from its shortest text, so 0.1 stays 0.1; a text is read trimmed.
    const std::optional<Decimal> total =
        value->is_string() ? Decimal::parse(JsonText::textOf(*value).trimmed()) : Decimal::fromJson(*value);
    if (!total) {
        throw ApiException(texts.summaryMalformed, std::nullopt, code);
    }
    co_return *total;
}

QCoro::Task<Json> detailWith(ApiOperations::RawGet get, Texts texts, QString recordId)
{
    // The trimmed id serves both the path and the comparison below, so " 42 " asks for 42 and
    // expects 42.
    const QString id = recordId.trimmed();
    if (id.isEmpty()) {
        throw ArgumentError(texts.idKey, texts.detailBlankId);
    }
    const Json body = co_await get(texts.prefix + encodePathSegment(id), {});
    const int code = checkedCode(body, texts.detailFailed);
    const std::optional<int> failureCode = texts.detailFailuresCarryCode ? std::optional(code) : std::nullopt;
    const Json &data = JsonFields::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(texts.detailMalformed, std::nullopt, failureCode);
    }
    const QString answeredId = JsonFields(data).text(texts.idKey.toUtf8().constData()).trimmed();
    // Guards against showing another record: asked for 42, an answer with 43 fails. A blank
    // answered id passes only where the texts allow it.
    if (answeredId != id && !(texts.detailAcceptsBlankId && answeredId.isEmpty())) {
        throw ApiException(texts.detailMismatch, std::nullopt, failureCode);
    }
    co_return data;
}

QCoro::Task<void> removeWith(ApiOperations::Delete remove, Texts texts, QStringList recordIds,
                             QString argument, QString fallback)
{
    // Has to run before the check below: "7", " ", "8" then deletes 7 and 8 instead of being
    // refused, while a list of blanks alone ends up empty and is refused.
    if (texts.removeDropsBlankIds) {
        recordIds.removeIf([](const QString &id) { return id.trimmed().isEmpty(); });
    }
    // A dot segment would address another route once the path is read, so it is no id either.
    const bool invalid =
        recordIds.isEmpty() || std::any_of(recordIds.cbegin(), recordIds.cend(), [](const QString &id) {
            const QString trimmed = id.trimmed();
            return trimmed.isEmpty() || trimmed.contains(QLatin1Char(',')) || trimmed == QLatin1String(".") ||
                   trimmed == QLatin1String("..");
        });
    if (invalid) {
        throw ArgumentError(argument, texts.idsInvalid);
    }
    QStringList ids;
    for (const QString &id : recordIds) {
        const QString encoded = encodePathSegment(id.trimmed());
        // Compared after trimming and encoding, so "7" and " 7" are sent once, at the place of the
        // first.
        if (!ids.contains(encoded)) {
            ids.append(encoded);
        }
    }
    const ApiResponse response = co_await remove(texts.prefix + ids.join(QLatin1Char(',')));
    if (!response.success) {
        // A blank text falls back too, so a failure never shows an empty message.
        Envelope::fail(response, fallback);
    }
}

} // namespace

const Json &PagedListAnswer::rows() const
{
    // A reference into body, so it must not outlive this answer.
    return JsonFields::member(body, "rows");
}

void PagedListAnswer::readRows(const PagedListRowReader &readRow) const
{
    try {
        for (const Json &row : rows()) {
            if (!row.is_object()) {
                if (skipsRowsOfNoObject) {
                    continue;
                }
                // Caught just below, so a row of the wrong kind and a row the reader refuses fail
                // in the same way, with the body's code.
                throw FormatError(rowMalformed);
            }
            readRow(row);
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, code, std::current_exception());
    }
}

PagedListRouteTexts PagedListRouteTexts::of(QString prefix, QString idKey, const QString &noun)
{
    // Fields not set here keep their header defaults; a list that differs changes them on the
    // returned value.
    PagedListRouteTexts texts;
    texts.prefix = std::move(prefix);
    texts.idKey = std::move(idKey);
    texts.listFailed = QStringLiteral("获取%1列表失败").arg(noun);
    texts.listMalformed = QStringLiteral("%1列表响应格式异常").arg(noun);
    texts.rowMalformed = QStringLiteral("%1列表行格式异常").arg(noun);
    texts.summaryFailed = QStringLiteral("获取%1合计失败").arg(noun);
    texts.summaryMalformed = QStringLiteral("%1合计响应格式异常").arg(noun);
    texts.detailFailed = QStringLiteral("获取%1详情失败").arg(noun);
    texts.detailBlankId = QStringLiteral("%1身份不能为空").arg(noun);
    texts.detailMalformed = QStringLiteral("%1详情响应格式异常").arg(noun);
    texts.detailMismatch = QStringLiteral("%1详情与当前记录不一致").arg(noun);
    texts.idsInvalid = QStringLiteral("%1身份无效").arg(noun);
    texts.removeFailed = QStringLiteral("删除%1失败").arg(noun);
    texts.removeManyFailed = texts.removeFailed;
    return texts;
}

PagedListRoutes::PagedListRoutes(ApiOperations operations, PagedListRouteTexts texts)
    : m_operations(std::move(operations))
    , m_texts(std::move(texts))
{}

QCoro::Task<PagedListAnswer> PagedListRoutes::listAnswer(QueryParameters parameters) const
{
    return listWith(m_operations.rawGet, m_texts, std::move(parameters));
}

QCoro::Task<qint64> PagedListRoutes::list(QueryParameters parameters, RowReader readRow) const
{
    return readListWith(m_operations.rawGet, m_texts, std::move(parameters), std::move(readRow));
}

bool PagedListRoutes::streamsRows() const
{
    return ReadingRawGet::of(m_operations.rawGet) != nullptr;
}

QCoro::Task<qint64> PagedListRoutes::listStreamed(QueryParameters parameters, PagedListRowStream stream) const
{
    const ReadingRawGet *get = ReadingRawGet::of(m_operations.rawGet);
    // This method is no coroutine, so the error is thrown at the call itself and not when the task
    // is awaited.
    if (!get) {
        throw StateError(QStringLiteral("The list's GET cannot read answers as they are parsed."));
    }
    return listStreamedWith(*get, m_texts, std::move(parameters), std::move(stream));
}

QCoro::Task<Decimal> PagedListRoutes::summary(QueryParameters parameters) const
{
    return summaryWith(m_operations.rawGet, m_texts, std::move(parameters));
}

QCoro::Task<Json> PagedListRoutes::detail(QString recordId) const
{
    return detailWith(m_operations.rawGet, m_texts, std::move(recordId));
}

QCoro::Task<void> PagedListRoutes::remove(QString recordId) const
{
    // One id goes through the rules of many; only the reported argument and the fallback text
    // differ.
    return removeWith(m_operations.del, m_texts, QStringList{std::move(recordId)}, m_texts.removeArgument,
                      m_texts.removeFailed);
}

QCoro::Task<void> PagedListRoutes::removeMany(QStringList recordIds) const
{
    return removeWith(m_operations.del, m_texts, std::move(recordIds), m_texts.removeManyArgument,
                      m_texts.removeManyFailed);
}
