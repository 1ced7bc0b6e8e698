#pragma once

#include "core/export/desktop_list_export.h"
#include "features/invoices/base/desktop_invoice_item_repository.h"

// The workbook of every invoice item matching a query, in its sort order: the worksheet "开票项目"
// with the name, status and remark, all as text.
class DesktopInvoiceItemExport final
{
public:
    static inline const QString listName = QStringLiteral("开票项目");

    // Without a repository, a new one over the default operations.
    explicit DesktopInvoiceItemExport(
        DesktopInvoiceItemRepository repository = DesktopInvoiceItemRepository());

    static const QStringList &headers();
    // The status as its label, an unknown code as it came.
    static QStringList cellsOf(const invoicebase::DesktopInvoiceItem &item);

    // Reads the pages one after another with the query's page size, filters and sort; none when
    // isCancelled said yes (asked before and after each page and before the workbook is made).
    // A changed total, a repeated or missing id and missing rows fail with the export's texts.
    QCoro::Task<std::optional<QByteArray>> build(invoicebase::DesktopInvoiceItemQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    DesktopInvoiceItemRepository m_repository;
};
