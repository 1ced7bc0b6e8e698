#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/invoices/base/desktop_invoice_profile_repository.h"

// The workbook of every customer invoice profile matching a query, in its sort order: the worksheet
// "客户开票信息" with ten columns, the address (not a list column) among them, all as text so that tax
// and account numbers keep their leading zeros.
class DesktopInvoiceProfileExport final
    : public DesktopBaseDataRecordExport<DesktopInvoiceProfileExport, DesktopInvoiceProfileRepository,
                                         invoicebase::DesktopInvoiceProfileQuery>
{
public:
    static inline const QString listName = QStringLiteral("客户开票信息");
    static constexpr QString invoicebase::DesktopInvoiceProfile::*idField =
        &invoicebase::DesktopInvoiceProfile::profileId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    // The company type and status as their labels, unknown codes as they came.
    static QStringList cellsOf(const invoicebase::DesktopInvoiceProfile &profile);
};
