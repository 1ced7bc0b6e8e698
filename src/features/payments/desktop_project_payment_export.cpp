/*
 * Gives the shared paged export its sheet name, headers and row cells, the latter two from the
 * same column table so that they stay aligned.
 */
#include "features/payments/desktop_project_payment_export.h"

#include "core/list/paged_list_bodies.h"
#include "features/payments/desktop_payment_list_columns.h"

template class PagedListExport<DesktopProjectPaymentExport, DesktopProjectPaymentListRepository>;

QString DesktopProjectPaymentExport::listName()
{
    return QStringLiteral("项目付款");
}

namespace {

const DesktopListColumns<DesktopProjectPaymentListRow> &workbookColumns()
{
    // Built on the first call and kept, so a long export does not rebuild the table for every row.
    static const DesktopListColumns<DesktopProjectPaymentListRow> columns =
        DesktopPaymentListColumns::projectColumnTable().columns();
    return columns;
}

} // namespace

QStringList DesktopProjectPaymentExport::headers()
{
    return workbookColumns().exportHeaders();
}

QStringList DesktopProjectPaymentExport::cellsOf(const DesktopProjectPaymentListRow &row)
{
    return workbookColumns().exportCellsOf(row);
}
