/*
 * Holds the two non-template pieces the payment form templates rely on: the supplier read, one
 * fixed page of 50 enabled entries, and the path of a single record.
 */
#include "features/payments/payment_form_repository.h"

#include "core/files/path_segments.h"

QCoro::Task<QList<SupplierVo>> readPaymentSuppliers(ApiOperations::Get get)
{
    QueryParameters query = {{QStringLiteral("pageNum"), QStringLiteral("1")},
                             {QStringLiteral("pageSize"), QStringLiteral("50")},
                             {QStringLiteral("status"), QStringLiteral("enabled")}};
    co_return co_await readEnvelopeRows<SupplierVo>(std::move(get),
                                                    QStringLiteral("/erp/selector/supplier/options"),
                                                    std::move(query), QStringLiteral("获取供应商列表失败"));
}

QString paymentRecordPath(const QString &base, const QString &paymentId)
{
    // Only the id is encoded; the base keeps its slashes as path levels.
    return base + QLatin1Char('/') + encodePathSegment(paymentId);
}
