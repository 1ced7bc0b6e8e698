#pragma once

#include "features/payables_receivables/desktop_project_payable_models.h"
#include "kit/list/desktop_list_column_table.h"

#include <functional>
#include <optional>

// What the payable ledger shows of a payable: its ten columns with least widths, sorts, cells and tag
// tones, apart from any widget. The workbook writes the amounts and the date as stored, the payee
// without the supplier in its place and the labels by the dictionary ("-" for a blank code), the
// payment status as "未支付" / "已支付".
namespace DesktopProjectPayableListColumns {

// What a shown table knows of its rows: the row of a table row's id (the tags take their tone from
// its codes; without it they stay plain) and the invoice status a row shows now (a choice being
// saved; without it the row's own).
struct Shown
{
    std::function<std::optional<DesktopProjectPayableRow>(const QString &id)> rowWithId;
    std::function<QString(const DesktopProjectPayableRow &row)> invoiceStatusOf;
};

DesktopListColumnTable<DesktopProjectPayableRow> columnTable(Shown shown = {});

// The columns the ledger sorts by: every column's, the remark included although its header does
// not offer it.
const QStringList &sortNames();

} // namespace DesktopProjectPayableListColumns
