#pragma once

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

// The closed set of business records a workflow task can concern. The order is fixed: it is the
// order of the standard directory's table.
enum class AppBusinessType
{
    unknown,
    inventoryLedger,
    materialIssue,
    projectPayment,
    generalPayment,
    reimbursement,
    invoiceApply,
    project,
    projectSettlement,
    projectCostEntry,
    productionReport,
    wagePayment,
    performancePayment,
    batchReimbursementPayment,
    supplierPayablePayment,
    batchPayment,
    receivableReceiptMark,
    avOffsetRecord
};

// Every value in enumeration order.
const QList<AppBusinessType> &allAppBusinessTypes();
// The value's identifier ("inventoryLedger").
QString appBusinessTypeName(AppBusinessType type);

inline size_t qHash(AppBusinessType type, size_t seed = 0)
{
    return ::qHash(int(type), seed);
}
