#pragma once

#include "core/api_response.h"
#include "core/errors.h"
#include "core/json.h"
#include "core/net/api_operations.h"
#include "core/net/envelope_rows.h"
#include "features/payments/supplier_vo.h"

#include <QCoro/QCoroTask>
#include <QtCore/QList>
#include <QtCore/QString>

// The reads both payment forms make on the factory routes. A failed envelope throws
// ApiException with the server's message, or the given fallback when that is blank, and the code.

// The first 50 enabled suppliers of the supplier selector.
QCoro::Task<QList<SupplierVo>> readPaymentSuppliers(ApiOperations::Get get);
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
