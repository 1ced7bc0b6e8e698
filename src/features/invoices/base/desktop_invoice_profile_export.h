#pragma once

#include "core/export/desktop_list_export.h"
#include "features/invoices/base/desktop_invoice_profile_repository.h"

// The workbook of every customer invoice profile matching a query, in its sort order: the worksheet
// "客户开票信息" with ten columns, the address (not a list column) among them, all as text so that tax
// and account numbers keep their leading zeros.
class DesktopInvoiceProfileExport final
{
public:
    static inline const QString listName = QStringLiteral("客户开票信息");

    // Without a repository, a new one over the default operations.
    explicit DesktopInvoiceProfileExport(
        DesktopInvoiceProfileRepository repository = DesktopInvoiceProfileRepository());

    static const QStringList &headers();
    // The company type and status as their labels, unknown codes as they came.
    static QStringList cellsOf(const invoicebase::DesktopInvoiceProfile &profile);

    // Reads the pages one after another with the query's page size, filters and sort; none when
    // isCancelled said yes (asked before and after each page and before the workbook is made).
    // A changed total, a repeated or missing id and missing rows fail with the export's texts.
    QCoro::Task<std::optional<QByteArray>> build(invoicebase::DesktopInvoiceProfileQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    DesktopInvoiceProfileRepository m_repository;
};
