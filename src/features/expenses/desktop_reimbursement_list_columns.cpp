/*
 * Defines the reimbursement list's columns in one table, each with its key, title, width, screen
 * cell and, where it differs, its export text. The workbook takes its headings and cells from here
 * and the sort rule its accepted column names, so an edit to the table reaches both.
 */
#include "features/expenses/desktop_reimbursement_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopReimbursementListColumns {

namespace {

using Row = DesktopReimbursementRow;
using Column = DesktopListColumnOf<Row>;

// A column of the list, sorted by its key unless told otherwise.
Column reimbursementColumn(const char *key, const char *title, qreal width, Column::Cell cell)
{
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell));
}

} // namespace

// Built on the first call and shared by reference afterwards. The order matters outside this
// function, because the export names the amount by its index. The entries without unsorted() are
// the five the list may be sorted by.
const DesktopListColumnTable<Row> &columnTable()
{
    static const DesktopListColumnTable<Row> columns({
        reimbursementColumn("projectNameSnapshot", "项目名称", 150,
                            [](const Row &row) {
                                // The dash is for the screen only; the export reads the member
                                // itself, so a missing project name leaves its cell empty.
                                return row.projectNameSnapshot.isEmpty() ? QStringLiteral("-")
                                                                         : row.projectNameSnapshot;
                            })
            .emphasized()
            .exportedAs(&Row::projectNameSnapshot),
        reimbursementColumn("clientNameSnapshot", "客户名称", 150, &Row::clientNameSnapshot).unsorted(),
        reimbursementColumn("clientPrincipalSnapshot", "客户负责人", 120, &Row::clientPrincipalSnapshot)
            .unsorted(),
        reimbursementColumn("projectManagerNameSnapshot", "项目负责人", 120, &Row::projectManagerNameSnapshot)
            .unsorted(),
        reimbursementColumn("reimbursementUserName", "报销人", 120, &Row::reimbursementUserName),
        // The date alone, as its export and every other page write it, also for a record the
        // service answers with its time.
        reimbursementColumn("reimbursementDate", "报销日期", 180,
                            [](const Row &row) { return row.dayText(); })
            .exportedAs([](const Row &row) { return row.dayText(); }),
        reimbursementColumn("reimbursementAmount", "报销金额", 120,
                            [](const Row &row) { return row.amountText(); })
            .figure()
            .exportedAs([](const Row &row) {
                // Exports the exact value where the screen rounds: 12.345 is shown as 12.35 but
                // written as 12.345. Without an amount the cell is empty, not "-".
                return row.reimbursementAmount ? row.reimbursementAmount->toString() : QString();
            }),
        reimbursementColumn(
            "invoiceStatus", "发票情况", 120,
            [](const Row &row) { return desktopReimbursementInvoiceStatusLabel(row.invoiceStatus); })
            .unsorted()
            .tagged([](const QString &) { return DesktopTagTone::Primary; }),
        reimbursementColumn(
            "approveStatus", "审批状态", 110,
            [](const Row &row) { return desktopReimbursementApproveStatusLabel(row.approveStatus); })
            .tagged(&desktopApproveStatusLabelTone),
    });
    return columns;
}

// Returns a table by value, so leaving out a column never touches the shared one. The key given
// here has to stay the same as the approval entry's key above.
DesktopListColumnTable<Row> columnTable(bool includesApproval)
{
    return includesApproval ? columnTable() : columnTable().without({QStringLiteral("approveStatus")});
}

} // namespace DesktopReimbursementListColumns
