/*
 * Reads the supplier selector page by page into one list and gives it out only when every row has
 * passed the id check. A bad row throws out of the coroutine, so the rows gathered so far are
 * dropped with it.
 */
#include "features/payments/load_av_payment_suppliers.h"

#include "core/errors.h"
#include "features/project_management/av_project_form_transport.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

namespace {

constexpr int supplierPageSize = 200;

// An empty id fails too, as the pattern needs at least one digit.
bool isDigits(const QString &id)
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+$"));
    return pattern.match(id).hasMatch();
}

} // namespace

QCoro::Task<QList<SupplierVo>> loadAvPaymentSuppliers(std::shared_ptr<AvProjectFormTransport> transport)
{
    QList<SupplierVo> suppliers;
    QSet<QString> seen;
    for (int page = 1;; ++page) {
        const QueryParameters query{{QStringLiteral("pageNum"), QString::number(page)},
                                    {QStringLiteral("pageSize"), QString::number(supplierPageSize)},
                                    {QStringLiteral("status"), QStringLiteral("enabled")}};
        const QList<Json> rows =
            co_await transport->rows(QStringLiteral("/av/selector/supplier/options"), query);
        for (const Json &row : rows) {
            SupplierVo supplier = SupplierVo::fromJson(row);
            if (!isDigits(supplier.supplierId) || seen.contains(supplier.supplierId)) {
                throw StateError(QStringLiteral("供应商选项不完整，请重新加载"));
            }
            seen.insert(supplier.supplierId);
            suppliers.append(std::move(supplier));
        }
        // A short page is the last: 450 suppliers take pages of 200, 200 and 50, while 400 take a
        // third, empty page to end the loop.
        if (rows.size() < supplierPageSize) {
            break;
        }
    }
    co_return suppliers;
}
