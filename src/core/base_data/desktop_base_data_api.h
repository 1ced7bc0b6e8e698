#pragma once

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/list/desktop_list_paging.h"
#include "core/net/api_operations.h"
#include "core/net/http_types.h"

#include <QCoro/QCoroTask>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

// The texts one base-data subject's service calls fail with: the fallbacks when the service gives no
// message of its own, and the shape refusals of its list and detail bodies.
struct DesktopBaseDataApiTexts
{
    QString listFailed;
    QString detailFailed;
    QString createFailed;
    QString updateFailed;
    QString removeFailed;
    QString removeManyFailed;
    // No "rows" list or no whole "total" of at least 0.
    QString listMalformed;
    // A row that is no object; raised as a FormatError, so it is wrapped like a record's own.
    QString rowMalformed;
    // A detail whose "data" is no object.
    QString detailMalformed;
    // A detail of another record than the one asked for.
    QString otherRecord;
    // The ArgumentError messages of a blank id and of a refused id list.
    QString blankId = QStringLiteral("记录身份不能为空");
    QString invalidIds = QStringLiteral("删除记录身份无效");
    // When set, an update of a record without id fails with this ArgumentError ("id") before
    // anything is sent.
    QString updateWithoutId = QString();
    // When set, a create of a form that already has an id fails with this ArgumentError ("id") before
    // anything is sent.
    QString createWithId = QString();
    // When set, a page is also refused with this ApiException when it holds more rows than the page
    // size asked for, more rows than its total, or two rows of the same id.
    QString pageRecordsMalformed = QString();
    // Whether a delete of an id given twice (after trimming) is refused like a blank one instead of
    // sending the id once.
    bool repeatedIdsRefused = false;
    // Whether a failed body without a readable "code" fails with no code instead of -1.
    bool unreadCodeAbsent = false;
};

// Where one base-data subject's calls go.
struct DesktopBaseDataRoutes
{
    // GET with the query's parameters.
    QString listPath;
    // Followed by one id segment (detail, delete) or the batch id path (delete of several).
    QString recordPrefix;
    // POST and PUT of the record's body; the id travels in the body.
    QString createPath;
    QString updatePath;
};

// The service-call rules every base-data API shares; only the subject's texts and routes differ.
// Lists and details read the raw body, writes the client's ApiResponse. Ids travel as one
// URI-component segment each.
namespace DesktopBaseDataApi {

// The body's "code" read from its text; 0 and 200 pass and are given back. Otherwise ApiException
// with the body's "msg" (never "message"), the fallback when that is missing or blank, and the code:
// -1 when there was no readable code or, with `unreadCodeAbsent`, none.
int ensureSuccess(const Json &body, const QString &fallback, bool unreadCodeAbsent = false);

// Returns on a successful response; otherwise ApiException with its message, the fallback when that
// is blank, and its code (no status, no cause).
void ensureWritten(const ApiResponse &response, const QString &fallback);

// The trimmed id as one URI-component segment; ArgumentError "id" when it is blank.
QString idSegment(const QString &id, const QString &blankText = DesktopBaseDataApiTexts().blankId);

// The ids of one delete: each trimmed and encoded as one URI-component segment, repeats dropped
// (the first kept, in order) or, with `refuseRepeats`, refused, joined by ","; ArgumentError "ids"
// for no id, a blank one or one holding ",".
QString batchIdPath(const QStringList &ids, const QString &invalidText = DesktopBaseDataApiTexts().invalidIds,
                    bool refuseRepeats = false);

// The wire forms that base-data records and queries share.

// The trimmed text of the object's value under the key (missing or null: empty); FormatError with
// `missingText` when that is empty.
QString requiredText(const Json &object, const char *key, const QString &missingText);
// A status as it is sent: trimmed, "enabled" when blank.
QString writtenStatus(const QString &status);
// How "isAsc" names a direction on the wire.
enum class SortWords
{
    // "ascending", "descending": the words the page holds.
    full,
    // "asc", "desc".
    shortened,
};
// "orderByColumn" (trimmed) and "isAsc", only when the column is not blank and the direction is
// exactly "ascending" or "descending".
void appendSort(QueryParameters &parameters, const QString &column, const QString &direction,
                SortWords words = SortWords::full);
// The same as a filter table's sort (`DesktopListFilterFields::sortedBy`).
std::function<void(QueryParameters &, const QString &, const QString &)>
sortIn(SortWords words = SortWords::full);

// The whole number of a list body's "total" text, none when it is no such number or below 0.
std::optional<qint64> totalOf(const Json &value);

// One page of a list body that passed the envelope check, each row read by Record::fromJson. A body
// without a "rows" list or a total fails with ApiException `listMalformed`; a FormatError while the
// rows are read (a row that is no object gives `rowMalformed`) becomes an ApiException with its
// message and the FormatError as cause.
template <typename Record>
DesktopListPaging::Page<Record> readPage(const Json &body, const DesktopBaseDataApiTexts &texts)
{
    const Json &rows = Envelope::member(body, "rows");
    const std::optional<qint64> total = totalOf(Envelope::member(body, "total"));
    if (!rows.is_array() || !total) {
        throw ApiException(texts.listMalformed);
    }
    DesktopListPaging::Page<Record> page;
    page.total = *total;
    try {
        for (const Json &row : rows) {
            if (!row.is_object()) {
                throw FormatError(texts.rowMalformed);
            }
            page.rows.append(Record::fromJson(row));
        }
    } catch (const FormatError &error) {
        throw ApiException(error.message(), std::nullopt, std::nullopt, std::current_exception());
    }
    return page;
}

// The record of a detail body that passed the envelope check: "data" must be an object (else
// ApiException `detailMalformed`), read by Record::fromJson (its FormatError passes as it is), and
// its id (`idField`) must be the trimmed id asked for (else ApiException `otherRecord`).
template <typename Record>
Record readDetail(const Json &body, const QString &id, QString Record::*idField,
                  const DesktopBaseDataApiTexts &texts)
{
    const Json &data = Envelope::member(body, "data");
    if (!data.is_object()) {
        throw ApiException(texts.detailMalformed);
    }
    Record record = Record::fromJson(data);
    if (record.*idField != id.trimmed()) {
        throw ApiException(texts.otherRecord);
    }
    return record;
}

// Where the texts ask for it (`pageRecordsMalformed`), ApiException with that text for a page of
// more rows than `pageSize` or than its total, or with two rows of one id.
template <typename Record>
void checkPageRecords(const DesktopListPaging::Page<Record> &page, int pageSize, QString Record::*idField,
                      const DesktopBaseDataApiTexts &texts)
{
    if (texts.pageRecordsMalformed.isEmpty()) {
        return;
    }
    const qsizetype count = page.rows.size();
    bool repeated = false;
    QStringList ids;
    for (const Record &record : page.rows) {
        repeated = repeated || ids.contains(record.*idField);
        ids.append(record.*idField);
    }
    if (count > pageSize || page.total < count || repeated) {
        throw ApiException(texts.pageRecordsMalformed);
    }
}

// GET `path` with the parameters: one checked page (its records checked against the page size and
// by id where the texts ask for it).
template <typename Record>
QCoro::Task<DesktopListPaging::Page<Record>> list(ApiOperations::RawGet get, QString path,
                                                  QueryParameters parameters, DesktopBaseDataApiTexts texts,
                                                  int pageSize = 0, QString Record::*idField = nullptr)
{
    const Json body = co_await get(std::move(path), std::move(parameters));
    ensureSuccess(body, texts.listFailed, texts.unreadCodeAbsent);
    DesktopListPaging::Page<Record> page = readPage<Record>(body, texts);
    if (idField) {
        checkPageRecords(page, pageSize, idField, texts);
    }
    co_return page;
}

// GET `prefix` followed by the id segment: the checked record of that id. A blank id is refused
// before anything is sent.
template <typename Record>
QCoro::Task<Record> detail(ApiOperations::RawGet get, QString prefix, QString id, QString Record::*idField,
                           DesktopBaseDataApiTexts texts)
{
    const QString segment = idSegment(id, texts.blankId);
    const Json body = co_await get(prefix + segment, {});
    ensureSuccess(body, texts.detailFailed, texts.unreadCodeAbsent);
    co_return readDetail<Record>(body, id, idField, texts);
}

// A create or update of the body at `path`, checked by ensureWritten.
QCoro::Task<void> write(ApiOperations::Write send, QString path, Json body, QString fallback);

// Fails with ArgumentError "id" and the text when awaited: an update without id or a create with
// one, nothing sent.
QCoro::Task<void> refusedUpdate(QString text);

// DELETE `prefix` followed by the id segment; a blank id is refused before anything is sent.
QCoro::Task<void> remove(ApiOperations::Delete del, QString prefix, QString id,
                         DesktopBaseDataApiTexts texts);

// DELETE `prefix` followed by the batch id path; refused ids send nothing.
QCoro::Task<void> removeMany(ApiOperations::Delete del, QString prefix, QStringList ids,
                             DesktopBaseDataApiTexts texts);

} // namespace DesktopBaseDataApi

// The six calls of one base-data subject over these rules: a subject's API derives from it privately
// and offers the calls its routes have. A subject whose saves send a form of their own (a draft
// without the record's read-only fields) names it and its id.
template <typename Record, typename Query, typename Form = Record>
class DesktopBaseDataRecordApi
{
public:
    using Page = DesktopListPaging::Page<Record>;

    QCoro::Task<Page> list(Query query) const
    {
        return DesktopBaseDataApi::list<Record>(m_operations.rawGet, m_routes.listPath,
                                                query.toQueryParameters(), m_texts, query.pageSize,
                                                m_idField);
    }
    QCoro::Task<Record> detail(QString id) const
    {
        return DesktopBaseDataApi::detail<Record>(m_operations.rawGet, m_routes.recordPrefix, std::move(id),
                                                  m_idField, m_texts);
    }
    QCoro::Task<void> create(Form form) const
    {
        if (!m_texts.createWithId.isEmpty() && !(form.*m_formIdField).isEmpty()) {
            return DesktopBaseDataApi::refusedUpdate(m_texts.createWithId);
        }
        return DesktopBaseDataApi::write(m_operations.post, m_routes.createPath, form.toJson(),
                                         m_texts.createFailed);
    }
    QCoro::Task<void> update(Form form) const
    {
        if (!m_texts.updateWithoutId.isEmpty() && (form.*m_formIdField).trimmed().isEmpty()) {
            return DesktopBaseDataApi::refusedUpdate(m_texts.updateWithoutId);
        }
        return DesktopBaseDataApi::write(m_operations.put, m_routes.updatePath, form.toJson(),
                                         m_texts.updateFailed);
    }
    QCoro::Task<void> remove(QString id) const
    {
        return DesktopBaseDataApi::remove(m_operations.del, m_routes.recordPrefix, std::move(id), m_texts);
    }
    QCoro::Task<void> removeMany(QStringList ids) const
    {
        return DesktopBaseDataApi::removeMany(m_operations.del, m_routes.recordPrefix, std::move(ids),
                                              m_texts);
    }

protected:
    const ApiOperations &operations() const { return m_operations; }
    const DesktopBaseDataRoutes &routes() const { return m_routes; }
    const DesktopBaseDataApiTexts &texts() const { return m_texts; }

    DesktopBaseDataRecordApi(ApiOperations operations, DesktopBaseDataRoutes routes,
                             DesktopBaseDataApiTexts texts,
                             QString Record::*idField) requires std::same_as<Record, Form>
        : DesktopBaseDataRecordApi(std::move(operations), std::move(routes), std::move(texts), idField,
                                   idField)
    {}
    DesktopBaseDataRecordApi(ApiOperations operations, DesktopBaseDataRoutes routes,
                             DesktopBaseDataApiTexts texts, QString Record::*idField,
                             QString Form::*formIdField)
        : m_operations(std::move(operations))
        , m_routes(std::move(routes))
        , m_texts(std::move(texts))
        , m_idField(idField)
        , m_formIdField(formIdField)
    {}

private:
    ApiOperations m_operations;
    DesktopBaseDataRoutes m_routes;
    DesktopBaseDataApiTexts m_texts;
    QString Record::*m_idField;
    QString Form::*m_formIdField;
};
