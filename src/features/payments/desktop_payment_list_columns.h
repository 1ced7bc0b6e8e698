#pragma once

#include "core/dict/desktop_dictionary_labels.h"
#include "features/payments/desktop_general_payment_list_record.h"
#include "features/payments/desktop_project_payment_list_record.h"
#include "kit/list/desktop_list_column_table.h"

#include <functional>

// What the two payment lists show of a payment: their columns with least widths, sorts, cells and tag
// tones, apart from any widget. Both workbooks write the amount as sent, always write the approval
// status and put "申请人" before "审批状态".
namespace DesktopPaymentListColumns {

// Tag tones by the shown label.
DesktopTagTone methodTone(const QString &label);
// Every invoice status is primary.
DesktopTagTone invoiceTone(const QString &label);

// One payment column: a column with a tone shows its label as a tag of that tone. `width` is its
// least width; a wider table shares the rest among the columns by their least widths, so no empty
// strip is left before the pinned actions.
template <typename Row>
DesktopListColumnOf<Row> column(const char *key, const char *title, qreal width, bool sortable,
                                DesktopTagTone (*tone)(const QString &),
                                std::function<QString(const Row &)> cell)
{
    auto column =
        DesktopListColumnOf<Row>::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell))
            .flexed(int(width));
    column.core.sorted = sortable;
    return tone ? std::move(column).tagged(tone) : column;
}

// The project payments' ten data columns in table order, "approveStatus" last.
const DesktopListColumnTable<DesktopProjectPaymentListRow> &projectColumnTable();

// The general payments' eight data columns in table order, "approveStatus" last; the fee types shown
// with the labels `feeTypeLabels` gives when a cell is read.
DesktopListColumnTable<DesktopGeneralPaymentListRow>
generalColumnTable(std::function<DesktopLabelMap()> feeTypeLabels);

} // namespace DesktopPaymentListColumns
