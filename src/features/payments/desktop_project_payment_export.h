#pragma once

#include "core/list/paged_list_export.h"
#include "features/payments/desktop_project_payment_list_repository.h"

// The project payment list's workbook: every page of the filtered list read through the repository
// it was given (so an av workspace reads the av routes, under its export right), one page after the
// other with the query's own page size. The codes are written as labels.
class DesktopProjectPaymentExport final
    : public PagedListExport<DesktopProjectPaymentExport, DesktopProjectPaymentListRepository>
{
public:
    using PagedListExport::PagedListExport;

    // A cancelled export clears the run's progress text.
    static constexpr bool keepsTextOnCancel = false;

    // The worksheet's and the save dialog's name.
    static QString listName();
    static QStringList headers();
    // The approval status is written also where the list hides it.
    static QStringList cellsOf(const DesktopProjectPaymentListRow &row);
};

extern template class PagedListExport<DesktopProjectPaymentExport, DesktopProjectPaymentListRepository>;
