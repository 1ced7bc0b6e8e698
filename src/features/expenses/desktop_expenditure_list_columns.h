#pragma once

#include "features/expenses/desktop_expenditure_models.h"
#include "kit/list/desktop_list_column_table.h"

#include <functional>
#include <optional>

class DesktopExpenditurePolicy;

// What the board shows of an outgoing payment: its columns with their widths, sorts, cells and tag
// tones, apart from any widget. The screen shows "-" for an empty cell and two places for an amount;
// the workbook leaves an empty cell empty, writes the amount as received and the invoice label of
// every row, also of a row of no payable, which shows a plain "-" on screen.
namespace DesktopExpenditureListColumns {

// The dictionaries the cells read their labels from.
struct Labels
{
    DesktopExpenditureOptions methods;
    DesktopExpenditureOptions costTypes;
};

// The row of a table row's id, for the tags toned by the row; none where no tag is drawn.
using RowWithId = std::function<std::optional<DesktopExpenditureRow>(const QString &rowKey)>;

// The nine columns the board knows, in table order.
DesktopListColumnTable<DesktopExpenditureRow> columnTable(const Labels &labels = {},
                                                          const RowWithId &rowWithId = {});
// The columns the policy offers: no cost type without cost entries, no invoice status without
// project or general payments.
DesktopListColumnTable<DesktopExpenditureRow> columnTable(const DesktopExpenditurePolicy &policy,
                                                          const Labels &labels = {},
                                                          const RowWithId &rowWithId = {});

} // namespace DesktopExpenditureListColumns
