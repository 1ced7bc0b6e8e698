#pragma once

#include "core/list/paged_list_export.h"
#include "features/payables_receivables/desktop_project_payable_api.h"

#include <memory>

// The ledger's workbook: every payable of the applied filters read page by page with the list's page
// size, one sheet "挂账明细" of ten text cells per payable (the type, invoice and payment status by
// their labels, "-" for a blank one; amounts and dates as stored), and the save dialog "保存挂账明细".
class DesktopProjectPayableExport final
    : public PagedListExport<DesktopProjectPayableExport, DesktopProjectPayableRepository>
{
public:
    // Without a repository, the factory routes on the management client.
    explicit DesktopProjectPayableExport(
        std::shared_ptr<DesktopProjectPayableRepository> repository = nullptr);

    static QString listName();
    static QStringList headers();
    QStringList cellsOf(const DesktopProjectPayableRow &row) const;
};

extern template class PagedListExport<DesktopProjectPayableExport, DesktopProjectPayableRepository>;
