#include "features/expenses/desktop_reimbursement_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "features/approvals/pages/desktop_approve_status_tone.h"
#include "kit/style/desktop_palette.h"
#include "kit/table/desktop_tag_cell.h"

namespace DesktopReimbursementListColumns {

namespace {

using Row = DesktopReimbursementRow;

DesktopListColumnOf<Row> reimbursementColumn(const char *key, const char *title, qreal width, bool sortable,
                                             std::function<QString(const Row &)> cell)
{
    DesktopListColumnOf<Row> column;
    column.spec.key = QLatin1String(key);
    column.spec.title = QString::fromUtf8(title);
    column.spec.width = width;
    column.spec.sortable = sortable;
    column.cell = std::move(cell);
    return column;
}

} // namespace

const DesktopListColumnTable<Row> &columnTable()
{
    static const DesktopListColumnTable<Row> columns = [] {
        DesktopListColumnOf<Row> project =
            reimbursementColumn("projectNameSnapshot", "项目名称", 150, true, [](const Row &row) {
                return row.projectNameSnapshot.isEmpty() ? QStringLiteral("-") : row.projectNameSnapshot;
            });
        project.spec.emphasized = true;
        project = std::move(project).exportedAs(&Row::projectNameSnapshot);
        DesktopListColumnOf<Row> invoice =
            reimbursementColumn("invoiceStatus", "发票情况", 120, false, [](const Row &row) {
                return desktopReimbursementInvoiceStatusLabel(row.invoiceStatus);
            });
        invoice.spec.cellBuilder = desktopTagCell([](const QString &) { return DesktopTagTone::Primary; });
        DesktopListColumnOf<Row> approval =
            reimbursementColumn("approveStatus", "审批状态", 110, true, [](const Row &row) {
                return desktopReimbursementApproveStatusLabel(row.approveStatus);
            });
        approval.spec.cellBuilder = desktopTagCell(&desktopApproveStatusLabelTone);
        return DesktopListColumnTable<Row>({
            project,
            reimbursementColumn("clientNameSnapshot", "客户名称", 150, false,
                                [](const Row &row) { return row.clientNameSnapshot; }),
            reimbursementColumn("clientPrincipalSnapshot", "客户负责人", 120, false,
                                [](const Row &row) { return row.clientPrincipalSnapshot; }),
            reimbursementColumn("projectManagerNameSnapshot", "项目负责人", 120, false,
                                [](const Row &row) { return row.projectManagerNameSnapshot; }),
            reimbursementColumn("reimbursementUserName", "报销人", 120, true,
                                [](const Row &row) { return row.reimbursementUserName; }),
            // The date alone, as its export and every other page write it, also for a record the
            // service answers with its time.
            reimbursementColumn("reimbursementDate", "报销日期", 180, true,
                                [](const Row &row) { return row.dayText(); })
                .exportedAs([](const Row &row) { return row.dayText(); }),
            reimbursementColumn("reimbursementAmount", "报销金额", 120, true,
                                [](const Row &row) { return row.amountText(); })
                .figure()
                .exportedAs([](const Row &row) {
                    return row.reimbursementAmount ? row.reimbursementAmount->toString() : QString();
                }),
            invoice,
            approval,
        });
    }();
    return columns;
}

DesktopListColumnTable<Row> columnTable(bool includesApproval)
{
    return includesApproval ? columnTable() : columnTable().without({QStringLiteral("approveStatus")});
}

} // namespace DesktopReimbursementListColumns
