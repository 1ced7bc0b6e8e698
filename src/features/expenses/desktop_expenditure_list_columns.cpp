/*
 * Defines how an outgoing payment is laid out in columns, for the screen and for the workbook.
 * `columnTable` with labels builds the full set, where each column takes its text from the row and
 * may have its own export text or tag tone; the overload with a policy builds the same set and
 * then takes out what the policy does not offer. Tags for method and status need the row's codes,
 * which `rowTag` finds through the caller's lookup by row id.
 */
#include "features/expenses/desktop_expenditure_list_columns.h"

#include "core/decimal.h"
#include "features/expenses/desktop_expenditure_policy.h"
#include "features/finance_actions/desktop_payable_invoice.h"

namespace DesktopExpenditureListColumns {

namespace {

using Row = DesktopExpenditureRow;
using Column = DesktopListColumnOf<Row>;

// Goes by the shown word, not by a code, so the words must match the expense types as received. A
// word not listed, such as "报销付款", gets the Info tone.
DesktopTagTone expenseTypeTone(const QString &label)
{
    if (label == QStringLiteral("项目付款")) {
        return DesktopTagTone::Primary;
    }
    if (label == QStringLiteral("综合付款")) {
        return DesktopTagTone::Warning;
    }
    if (label == QStringLiteral("工资发放") || label == QStringLiteral("绩效发放")) {
        return DesktopTagTone::Success;
    }
    if (label == QStringLiteral("挂账付款")) {
        return DesktopTagTone::Danger;
    }
    return DesktopTagTone::Info;
}

// An empty status is toned like "unpaid"; a code outside the three known ones gets Info.
DesktopTagTone paymentStatusTone(const Row &row)
{
    if (row.paymentStatus == QLatin1String("paid")) {
        return DesktopTagTone::Success;
    }
    if (row.paymentStatus.isEmpty() || row.paymentStatus == QLatin1String("unpaid")) {
        return DesktopTagTone::Danger;
    }
    return row.paymentStatus == QLatin1String("pending") ? DesktopTagTone::Warning : DesktopTagTone::Info;
}

DesktopTagTone paymentMethodTone(const Row &row)
{
    if (row.paymentMethod == QLatin1String("cash")) {
        return DesktopTagTone::Warning;
    }
    return row.paymentMethod == QLatin1String("bank_transfer") ? DesktopTagTone::Primary
                                                               : DesktopTagTone::Info;
}

// A tag whose tone the row gives; a dash stays plain.
DesktopTableColumn::CellBuilder rowTag(const RowWithId &rowWithId, DesktopTagTone (*tone)(const Row &row))
{
    // The builder keeps its own copy of the lookup, as it is called long after `rowTag` has
    // returned.
    return
        [rowWithId, tone](const DesktopTableRowData &data, int cellIndex) -> std::optional<DesktopTableCell> {
            const QString label = data.cells.value(cellIndex);
            // The tone depends on the row's code, which the cell's label no longer carries, so the
            // row is looked up again. Without a lookup, or when the id finds no row, no cell is
            // built here.
            const std::optional<Row> row =
                label == QLatin1String("-") || !rowWithId ? std::nullopt : rowWithId(data.id);
            if (!row) {
                return std::nullopt;
            }
            DesktopTableCell cell = DesktopTableCell::tagList({DesktopTableCellTag::tone(label, tone(*row))});
            cell.toolTip = label;
            return cell;
        };
}

// Titles are Chinese and have to be read as UTF-8; the keys are plain ASCII, for which Latin-1 is
// enough.
Column boardColumn(const char *key, const char *title, qreal width, Column::Cell cell)
{
    return Column::text(QLatin1String(key), QString::fromUtf8(title), width, std::move(cell))
        .blankShownAs(QStringLiteral("-"));
}

// Cuts at the first "T" or blank: "2024-05-06T08:30:00" and "2024-05-06 08:30:00" both give
// "2024-05-06". Text with neither comes back whole.
QString dayOf(const QString &stamp)
{
    for (qsizetype at = 0; at < stamp.size(); ++at) {
        if (stamp.at(at) == QLatin1Char('T') || stamp.at(at) == QLatin1Char(' ')) {
            return stamp.left(at);
        }
    }
    return stamp;
}

} // namespace

DesktopListColumnTable<Row> columnTable(const Labels &labels, const RowWithId &rowWithId)
{
    // Built ahead of the table because the cell builder is set on the column's spec, after the
    // column exists. The labels are captured by copy, so the table does not depend on the caller's
    // dictionaries.
    Column paymentMethod =
        boardColumn("paymentMethod", "付款方式", 120, [methods = labels.methods](const Row &row) {
            return expenditureMethodLabel(row.paymentMethod, methods);
        }).unsorted();
    paymentMethod.spec.cellBuilder = rowTag(rowWithId, &paymentMethodTone);
    Column paymentStatus = boardColumn("paymentStatus", "付款状态", 110, [](const Row &row) {
                               return expenditurePaymentLabel(row.paymentStatus);
                           }).unsorted();
    paymentStatus.spec.cellBuilder = rowTag(rowWithId, &paymentStatusTone);
    return DesktopListColumnTable<Row>({
        boardColumn("supplierName", "供应商/收款人", 180, [](const Row &row) { return row.supplierName; }),
        boardColumn("expenseType", "支出类型", 120, [](const Row &row) { return row.expenseType; })
            .unsorted()
            .tagged(&expenseTypeTone, QStringLiteral("-")),
        boardColumn(
            "costType", "成本类型", 130,
            [costTypes = labels.costTypes](const Row &row) { return expenditureCostLabel(row, costTypes); })
            .unsorted(),
        boardColumn("businessDate", "支出发生日期", 140,
                    [](const Row &row) { return dayOf(row.businessDate); }),
        paymentMethod,
        boardColumn("projectNames", "项目信息", 260, [](const Row &row) { return row.projectNames; })
            .unsorted()
            .lines(2),
        boardColumn("expenseAmount", "支出金额", 120,
                    [](const Row &row) {
                        // An amount of "12.5" shows as "12.50" here, while the export below writes
                        // "12.5". A missing amount gives empty text, which the screen turns into
                        // the dash.
                        return row.expenseAmount ? Decimal::fromText(*row.expenseAmount).toFixed2()
                                                 : QString();
                    })
            .figure()
            .exportedAs([](const Row &row) { return row.expenseAmount.value_or(QString()); }),
        // A row of no payable has no invoice status to show; its workbook row still has the label.
        boardColumn("invoiceStatus", "发票情况", 170,
                    [](const Row &row) {
                        return row.recordKey.isEmpty() ? QString() : payableInvoiceLabel(row.invoiceStatus);
                    })
            .unsorted()
            .exportedAs([](const Row &row) { return payableInvoiceLabel(row.invoiceStatus); }),
        paymentStatus,
    });
}

DesktopListColumnTable<Row> columnTable(const DesktopExpenditurePolicy &policy, const Labels &labels,
                                        const RowWithId &rowWithId)
{
    // These names have to be the keys given to `boardColumn` above; a key renamed there must be
    // renamed here too.
    QStringList absent;
    if (!policy.cost()) {
        absent.append(QStringLiteral("costType"));
    }
    if (!policy.invoice()) {
        absent.append(QStringLiteral("invoiceStatus"));
    }
    return columnTable(labels, rowWithId).without(absent);
}

} // namespace DesktopExpenditureListColumns
