#pragma once

#include "core/api_response.h"
#include "core/json.h"
#include "core/net/api_operations.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Reads and writes over the factory routes' envelope. A failed envelope throws ApiException with the
// server's message, or the given fallback when that is blank, and the code.

// The rows of a selector or dictionary reply's data: the data itself when it is a list, else its
// "rows" (or, without them, its "data") when it is an object; rows that are no objects are skipped,
// any other shape is no rows.
QList<Json> envelopeRowObjects(const Json &data);

// The rows of a reply whose data must be the list itself: null data is no rows, a list gives its
// object elements (the others skipped), any other data throws TypeError with `malformed`.
QList<Json> envelopeListObjects(const Json &data, const QString &malformed);

// The rows at `path`, each read with `Row::fromJson`. With `malformed` the data must be a list or
// null (envelopeListObjects); without, the rows are found as envelopeRowObjects finds them.
template <typename Row>
QCoro::Task<QList<Row>> readEnvelopeRows(ApiOperations::Get get, QString path, QueryParameters query,
                                         QString fallback, std::optional<QString> malformed = std::nullopt)
{
    const ApiResponse response = co_await get(std::move(path), std::move(query));
    Envelope::ensureSuccess(response, fallback);
    QList<Row> rows;
    const QList<Json> objects =
        malformed ? envelopeListObjects(response.data, *malformed) : envelopeRowObjects(response.data);
    for (const Json &row : objects) {
        rows.append(Row::fromJson(row));
    }
    co_return rows;
}

// "/system/dict/data/type/" with the type as one path segment, so that a type no path may carry
// fails the awaited read.
QString dictDataPath(const QString &dictType);

// The entries of a dictionary type, each read with `Row::fromJson`.
template <typename Row>
QCoro::Task<QList<Row>> readDictRows(ApiOperations::Get get, QString dictType)
{
    co_return co_await readEnvelopeRows<Row>(std::move(get), dictDataPath(dictType), {},
                                             QStringLiteral("获取字典失败"));
}

// A create or update sent to `path`; only the envelope's success is read.
QCoro::Task<void> writeEnvelopeRecord(ApiOperations::Write write, QString path, Json body, QString fallback);
