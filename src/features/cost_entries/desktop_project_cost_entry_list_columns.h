#pragma once

#include "features/cost_entries/cost_entry_type_option.h"
#include "features/cost_entries/desktop_project_cost_entry_list_record.h"
#include "kit/style/desktop_palette.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

#include <functional>

// What the cost entry list and its detail dialog show of an entry, apart from any widget. The av
// layout puts the entry type first and the project in the accent colour, and shows the approval
// status as a tag.
namespace DesktopProjectCostEntryListColumns {

inline const QString actionsKey = QStringLiteral("actions");
// The table never gets narrower; the column widths share it.
inline constexpr qreal minimumTableWidth = 1450;

struct Column
{
    // The wire name a sortable column sorts by.
    QString key;
    QString title;
    // The column's share of the table, and its width from the shares of the minimum table width.
    int share = 2;
    qreal width = 0;
    bool sortable = true;
    // Cell text in the accent colour.
    bool emphasized = false;
    bool tag = false;
    // The cell text of the column for a row.
    std::function<QString(const DesktopProjectCostEntryListRow &row)> cell = {};
};

// The data columns in table order; "actions" is not one of them.
QList<Column> dataColumns(bool avLayout);
QStringList dataKeys(bool avLayout);
Column actionsColumn();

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

// The cell text of each data column for a row, in the order of dataColumns.
QStringList cells(const DesktopProjectCostEntryListRow &row, bool avLayout);

// The cost types a filter offers under an entry type: all of them for no entry type, else those of
// that entry type and every reserve-fund loan.
QList<CostEntryTypeOption> availableCostTypes(const QList<CostEntryTypeOption> &options,
                                              const QString &entryType);

} // namespace DesktopProjectCostEntryListColumns
