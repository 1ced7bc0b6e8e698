#pragma once

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "features/payments/dict_option_vo.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The reads and writes both payment forms make on the factory routes. A failed envelope throws
// ApiException with the server's message, or the given fallback when that is blank, and the code.

// The rows of a selector or dictionary reply's data: the data itself when it is a list, else its
// "rows" (or, without them, its "data") when it is an object; rows that are no objects are skipped,
// any other shape is no rows.
QList<Json> paymentOptionRows(const Json &data);

template <typename Row>
QCoro::Task<QList<Row>> readPaymentOptionRows(ApiOperations::Get get, QString path, QueryParameters query,
                                              QString fallback)
{
    const ApiResponse response = co_await get(std::move(path), std::move(query));
    Envelope::ensureSuccess(response, fallback);
    QList<Row> rows;
    for (const Json &row : paymentOptionRows(response.data)) {
        rows.append(Row::fromJson(row));
    }
    co_return rows;
}

// "/system/dict/data/type/" with the type as one path segment, so that a type no path may carry
// fails the awaited read.
QCoro::Task<QList<DictOptionVo>> readPaymentDict(ApiOperations::Get get, QString dictType);
// The first 50 enabled suppliers of the supplier selector.
QCoro::Task<QList<SupplierVo>> readPaymentSuppliers(ApiOperations::Get get);
// A create or update of the record at `path`.
QCoro::Task<void> writePaymentRecord(ApiOperations::Write write, QString path, Json body, QString fallback);

// `base` + "/" + the id encoded as one segment.
QString paymentRecordPath(const QString &base, const QString &paymentId);

// The stored record at `base` + "/" + the id as one segment. Data that is no object counts as a
// failed envelope; a record whose trimmed "paymentId" is not the trimmed id throws `mismatch`.
template <typename Record>
QCoro::Task<Record> readPaymentRecord(ApiOperations::Get get, QString base, QString paymentId,
                                      QString fallback, QString mismatch)
{
    const ApiResponse response = co_await get(paymentRecordPath(base, paymentId), {});
    if (!response.success || !response.data.is_object()) {
        Envelope::fail(response, fallback);
    }
    Record payment = Record::fromJson(response.data);
    if (payment.paymentId.value_or(QString()).trimmed() != paymentId.trimmed()) {
        throw ApiException(mismatch, std::nullopt, response.code);
    }
    co_return payment;
}
