/*
 * Registers the ledger row and its list as Qt meta-types, so that they can travel in a QVariant,
 * and builds test rows from a key, a payee and an amount.
 */
#pragma once

#include "features/payables_receivables/desktop_project_payable_models.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

Q_DECLARE_METATYPE(DesktopProjectPayableRow)
Q_DECLARE_METATYPE(QList<DesktopProjectPayableRow>)

// A payable row of the ledger for the tests: eligible for payment unless told otherwise.
inline DesktopProjectPayableRow payableRowOf(const QString &key, const QString &payee,
                                             const QString &unpaid = QStringLiteral("100.00"),
                                             const QString &paymentApplyId = QString())
{
    DesktopProjectPayableRow row;
    row.recordKey = key;
    row.payableType = QStringLiteral("project");
    row.projectNameSnapshot = QStringLiteral("项目") + key;
    row.supplierName = payee;
    row.payeeName = payee;
    // One amount fills both the payment and the unpaid field while the paid one stays 0, so the
    // three agree: 100.00 - 0 = 100.00.
    row.paymentAmount = unpaid;
    row.paidAmount = QStringLiteral("0");
    row.unpaidAmount = unpaid;
    row.businessDate = QStringLiteral("2026-05-06 08:00:00");
    row.invoiceStatus = QStringLiteral("unissued");
    row.paymentStatus = QStringLiteral("unpaid");
    row.paymentApplyId = paymentApplyId;
    return row;
}
