#pragma once

#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "kit/list/desktop_list_column_table.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

// What the cost entry list and its detail dialog show of an entry, apart from any widget. The av
// layout puts the entry type first and the project in the accent colour, and shows the approval
// status as a tag.
namespace DesktopProjectCostEntryListColumns {

inline const QString actionsKey = QStringLiteral("actions");
inline const QString actionsTitle = QStringLiteral("操作");
// The table never gets narrower; the columns share it.
inline constexpr qreal minimumTableWidth = 1450;
// The actions column takes one share of the least width, the data columns the other 21 of 22.
inline constexpr qreal actionsWidth = minimumTableWidth / 22;
inline constexpr int rowNumberWidth = 70;
// The least width of the table's scrolling part: the whole table, pinned actions aside.
inline constexpr qreal scrollingWidth = minimumTableWidth - actionsWidth;

// The data columns in table order, each with its cell; "actions" is not one of them. They share by
// their shares what the ticks and the row numbers leave of the scrolling part's least width, and any
// width beyond it in the same proportions. The av status tag takes its tone from the status code of
// the row `rowWithId` finds.
DesktopListColumnTable<DesktopProjectCostEntryListRow>
columnTable(bool avLayout,
            std::function<std::optional<DesktopProjectCostEntryListRow>(const QString &id)> rowWithId = {});

// The project name, else "综合付款成本" for a cost of the company, else "未关联项目".
QString projectLabel(const DesktopProjectCostEntryListRow &row);
// The cost type name, else "未设置".
QString costTypeLabel(const DesktopProjectCostEntryListRow &row);
// "同行公司" for a peer company, else the payment method's label.
QString paymentMethodLabel(const QString &code);
// The supplier, else the payee.
QString payeeLabel(const DesktopProjectCostEntryListRow &row);
// The first 10 characters (the day), or the whole text when shorter.
QString dateText(const QString &text);
// The av layout's tag tone of an approval status code.
DesktopTagTone approveStatusTone(const QString &code);

// The cost types a filter offers under an entry type: all of them for no entry type, else those of
// that entry type and every reserve-fund loan.
QList<CostEntryTypeOption> availableCostTypes(const QList<CostEntryTypeOption> &options,
                                              const QString &entryType);

} // namespace DesktopProjectCostEntryListColumns
