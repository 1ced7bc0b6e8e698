/*
 * Turns the payment forms' requests into calls on the get and write functions passed in, keeping
 * no state of its own. The two list reads differ in path, query and failure text and share one row
 * reader. A write yields no data, only success or an exception.
 */
#include "features/payments/payment_form_reads.h"

#include "core/files/path_segments.h"
#include "core/json_fields.h"

// Yields an empty list, not an error, when neither place holds an array.
QList<Json> paymentOptionRows(const Json &data)
{
    const Json *rows = &data;
    if (data.is_object()) {
        const Json &listed = JsonFields::member(data, "rows");
        // A "rows" that is null gives way to "data", but an empty "rows" list is kept, so {"rows":
        // [], "data": [{}]} yields nothing.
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

QCoro::Task<QList<DictOptionVo>> readPaymentDict(ApiOperations::Get get, QString dictType)
{
    co_return co_await readPaymentOptionRows<DictOptionVo>(
        std::move(get), QStringLiteral("/system/dict/data/type/") + encodePathSegment(dictType), {},
        QStringLiteral("获取字典失败"));
}

QCoro::Task<QList<SupplierVo>> readPaymentSuppliers(ApiOperations::Get get)
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("status"), QStringLiteral("enabled")}};
    co_return co_await readPaymentOptionRows<SupplierVo>(
        std::move(get), QStringLiteral("/erp/selector/supplier/options"), std::move(query),
        QStringLiteral("获取供应商列表失败"));
}

QCoro::Task<void> writePaymentRecord(ApiOperations::Write write, QString path, Json body, QString fallback)
{
    const ApiResponse response = co_await write(std::move(path), std::move(body));
    Envelope::ensureSuccess(response, fallback);
}

QString paymentRecordPath(const QString &base, const QString &paymentId)
{
    return base + QLatin1Char('/') + encodePathSegment(paymentId);
}
