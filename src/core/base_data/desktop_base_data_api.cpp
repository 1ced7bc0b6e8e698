/*
 * Holds the request and reply rules that base-data calls share. The delete coroutines check and
 * encode ids before sending, while write sends a path and body that are ready; all of them let
 * ensureWritten turn a failed reply into an exception. ensureSuccess and totalOf serve the raw
 * list and detail bodies read by the header's templates.
 */
#include "core/base_data/desktop_base_data_api.h"

#include "core/files/path_segments.h"
#include "core/json_fields.h"

#include <algorithm>

namespace DesktopBaseDataApi {

int ensureSuccess(const Json &body, const QString &fallback, bool unreadCodeAbsent)
{
    try {
        Envelope::ensureSuccess(body, fallback);
    } catch (const ApiException &error) {
        // The envelope reads no readable code as -1.
        if (!unreadCodeAbsent || error.bodyCode() != -1) {
            throw;
        }
        // Built from the message alone, which leaves the code out.
        throw ApiException(error.message());
    }
    // Passed, so the code's text read as 0 or 200.
    return Envelope::code(Envelope::member(body, "code"));
}

void ensureWritten(const ApiResponse &response, const QString &fallback)
{
    Envelope::ensureSuccess(response, fallback);
}

QString idSegment(const QString &id, const QString &blankText)
{
    const QString trimmed = id.trimmed();
    if (trimmed.isEmpty()) {
        throw ArgumentError(QStringLiteral("id"), blankText, id);
    }
    // Encoding keeps an id within one segment: "a/b" is sent as "a%2Fb".
    return encodePathSegment(trimmed, PathSegmentEncoding::uriComponent);
}

QString batchIdPath(const QStringList &ids, const QString &invalidText, bool refuseRepeats)
{
    // A comma is refused because it separates the ids in the joined path.
    const bool invalid = ids.isEmpty() || std::any_of(ids.cbegin(), ids.cend(), [](const QString &id) {
                             return id.trimmed().isEmpty() || id.contains(QLatin1Char(','));
                         });
    if (invalid) {
        throw ArgumentError(QStringLiteral("ids"), invalidText);
    }
    QStringList segments;
    for (const QString &id : ids) {
        const QString segment = encodePathSegment(id.trimmed(), PathSegmentEncoding::uriComponent);
        // Compared after trimming and encoding: " 7", "7" and "8" give "7,8", or an ArgumentError
        // when repeats are refused.
        if (!segments.contains(segment)) {
            segments.append(segment);
        } else if (refuseRepeats) {
            throw ArgumentError(QStringLiteral("ids"), invalidText);
        }
    }
    return segments.join(QLatin1Char(','));
}

QString requiredText(const Json &object, const char *key, const QString &missingText)
{
    const QString text = JsonText::textOrEmpty(Envelope::member(object, key)).trimmed();
    if (text.isEmpty()) {
        throw FormatError(missingText);
    }
    return text;
}

QString writtenStatus(const QString &status)
{
    const QString trimmed = status.trimmed();
    return trimmed.isEmpty() ? QStringLiteral("enabled") : trimmed;
}

void appendSort(QueryParameters &parameters, const QString &column, const QString &direction, SortWords words)
{
    const QString trimmed = column.trimmed();
    const bool ascending = direction == DesktopListPaging::ascending;
    // Column and direction are sent together or not at all. With shortened words, " name " and
    // "ascending" give orderByColumn=name and isAsc=asc.
    if (!trimmed.isEmpty() && (ascending || direction == DesktopListPaging::descending)) {
        parameters.append({QStringLiteral("orderByColumn"), trimmed});
        if (words == SortWords::shortened) {
            parameters.append(
                {QStringLiteral("isAsc"), ascending ? QStringLiteral("asc") : QStringLiteral("desc")});
        } else {
            parameters.append({QStringLiteral("isAsc"), direction});
        }
    }
}

std::function<void(QueryParameters &, const QString &, const QString &)> sortIn(SortWords words)
{
    // The words are captured by value, so the function stays valid after this call returns.
    return [words](QueryParameters &parameters, const QString &column, const QString &direction) {
        appendSort(parameters, column, direction, words);
    };
}

std::optional<qint64> totalOf(const Json &value)
{
    // From the text, so 12.0 or 12.5 are no whole number.
    bool ok = false;
    // "12" gives 12; empty or overflowing text clears ok, and "-1" parses but fails the range
    // check.
    const qint64 total = JsonText::textOf(value).trimmed().toLongLong(&ok, 10);
    return ok && total >= 0 ? std::optional<qint64>(total) : std::nullopt;
}

// The parameters are taken by value so that they live in the coroutine's frame across the wait.
QCoro::Task<void> write(ApiOperations::Write send, QString path, Json body, QString fallback)
{
    const ApiResponse response = co_await send(std::move(path), std::move(body));
    ensureWritten(response, fallback);
}

QCoro::Task<void> refusedUpdate(QString text)
{
    throw ArgumentError(QStringLiteral("id"), text);
    // Never reached, but it makes this function a coroutine, so the exception is kept in the task
    // and surfaces when awaited, not at the call.
    co_return;
}

QCoro::Task<void> remove(ApiOperations::Delete del, QString prefix, QString id, DesktopBaseDataApiTexts texts)
{
    // Runs inside the coroutine, so a blank id also fails through the task.
    const QString segment = idSegment(id, texts.blankId);
    const ApiResponse response = co_await del(prefix + segment);
    ensureWritten(response, texts.removeFailed);
}

QCoro::Task<void> removeMany(ApiOperations::Delete del, QString prefix, QStringList ids,
                             DesktopBaseDataApiTexts texts)
{
    // One refused id stops the whole delete; otherwise a single request carries all the ids.
    const QString path = batchIdPath(ids, texts.invalidIds, texts.repeatedIdsRefused);
    const ApiResponse response = co_await del(prefix + path);
    ensureWritten(response, texts.removeManyFailed);
}

} // namespace DesktopBaseDataApi
