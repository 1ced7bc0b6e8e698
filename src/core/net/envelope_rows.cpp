/*
 * Turns envelope data into lists of JSON objects, leniently or strictly about its shape, and
 * builds the path and the write that go with them.
 */
#include "core/net/envelope_rows.h"

#include "core/errors.h"
#include "core/files/path_segments.h"
#include "core/json_fields.h"

QList<Json> envelopeRowObjects(const Json &data)
{
    const Json *rows = &data;
    if (data.is_object()) {
        const Json &listed = JsonFields::member(data, "rows");
        // A null "rows" falls back to "data", but any other value is final: {"rows": 5, "data":
        // [{}]} gives no rows.
        rows = listed.is_null() ? &JsonFields::member(data, "data") : &listed;
    }
    QList<Json> objects;
    if (!rows->is_array()) {
        return objects;
    }
    for (const Json &row : *rows) {
        if (row.is_object()) {
            objects.append(row);
        }
    }
    return objects;
}

QList<Json> envelopeListObjects(const Json &data, const QString &malformed)
{
    QList<Json> objects;
    if (data.is_null()) {
        return objects;
    }
    if (!data.is_array()) {
        throw TypeError(malformed);
    }
    for (const Json &row : data) {
        if (row.is_object()) {
            objects.append(row);
        }
    }
    return objects;
}

QString dictDataPath(const QString &dictType)
{
    return QStringLiteral("/system/dict/data/type/") + encodePathSegment(dictType);
}

// Parameters are taken by value because the coroutine may outlive the caller's arguments while the
// write is pending.
QCoro::Task<void> writeEnvelopeRecord(ApiOperations::Write write, QString path, Json body, QString fallback)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    Envelope::ensureSuccess(response, fallback);
}
