/*
 * Gives the enumeration two run-time forms, a list that can be walked and a text name for each
 * value. Both are written out by hand and neither is derived from the other, so a new value has to
 * be added to the enumeration, the list and the switch together. The only state is the list, which
 * is built once and then only read.
 */
#include "features/approvals/business/app_business_type.h"

const QList<AppBusinessType> &allAppBusinessTypes()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until static destruction. The list starts with unknown, which a caller interested in real
    // types has to skip.
    static const QList<AppBusinessType> types = {
        AppBusinessType::unknown,
        AppBusinessType::inventoryLedger,
        AppBusinessType::materialIssue,
        AppBusinessType::projectPayment,
        AppBusinessType::generalPayment,
        AppBusinessType::reimbursement,
        AppBusinessType::invoiceApply,
        AppBusinessType::project,
        AppBusinessType::projectSettlement,
        AppBusinessType::projectCostEntry,
        AppBusinessType::productionReport,
        AppBusinessType::wagePayment,
        AppBusinessType::performancePayment,
        AppBusinessType::batchReimbursementPayment,
        AppBusinessType::supplierPayablePayment,
        AppBusinessType::batchPayment,
        AppBusinessType::receivableReceiptMark,
        AppBusinessType::avOffsetRecord,
    };
    return types;
}

QString appBusinessTypeName(AppBusinessType type)
{
    // There is no default label, so a compiler that checks enumeration switches can report a value
    // added without a name.
    switch (type) {
    case AppBusinessType::unknown:
        return QStringLiteral("unknown");
    case AppBusinessType::inventoryLedger:
        return QStringLiteral("inventoryLedger");
    case AppBusinessType::materialIssue:
        return QStringLiteral("materialIssue");
    case AppBusinessType::projectPayment:
        return QStringLiteral("projectPayment");
    case AppBusinessType::generalPayment:
        return QStringLiteral("generalPayment");
    case AppBusinessType::reimbursement:
        return QStringLiteral("reimbursement");
    case AppBusinessType::invoiceApply:
        return QStringLiteral("invoiceApply");
    case AppBusinessType::project:
        return QStringLiteral("project");
    case AppBusinessType::projectSettlement:
        return QStringLiteral("projectSettlement");
    case AppBusinessType::projectCostEntry:
        return QStringLiteral("projectCostEntry");
    case AppBusinessType::productionReport:
        return QStringLiteral("productionReport");
    case AppBusinessType::wagePayment:
        return QStringLiteral("wagePayment");
    case AppBusinessType::performancePayment:
        return QStringLiteral("performancePayment");
    case AppBusinessType::batchReimbursementPayment:
        return QStringLiteral("batchReimbursementPayment");
    case AppBusinessType::supplierPayablePayment:
        return QStringLiteral("supplierPayablePayment");
    case AppBusinessType::batchPayment:
        return QStringLiteral("batchPayment");
    case AppBusinessType::receivableReceiptMark:
        return QStringLiteral("receivableReceiptMark");
    case AppBusinessType::avOffsetRecord:
        return QStringLiteral("avOffsetRecord");
    }
    // Reached only by a number outside the enumeration, such as a cast from 99, which then reads
    // like the real unknown value.
    return QStringLiteral("unknown");
}
