#pragma once

#include "core/list/paged_list_export.h"
#include "features/cost_entries/desktop_project_cost_entry_list_repository.h"

// The cost entry list's workbook "成本录入", read through the repository it was given (so an av
// workspace reads the av routes), one page after the other with the query's own page size. Codes are
// written as stored, not as the table's labels; the save dialog "保存成本录入".
class DesktopProjectCostEntryListExport final
    : public PagedListExport<DesktopProjectCostEntryListExport, DesktopProjectCostEntryListRepository>
{
public:
    // A cancel shows its cancelling text.
    static constexpr bool keepsTextOnCancel = false;

    using PagedListExport::PagedListExport;

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    static QStringList cellsOf(const DesktopProjectCostEntryListRow &row);
};

extern template class PagedListExport<DesktopProjectCostEntryListExport,
                                      DesktopProjectCostEntryListRepository>;
