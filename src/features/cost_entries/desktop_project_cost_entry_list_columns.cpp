/*
 * Defines how a cost entry is shown, sorted and exported, in one column table for both layouts.
 * Each column pairs a cell text with a width share and, where the workbook differs, its own title
 * or value. The label functions below turn blank names and codes into display texts, and the
 * export settings bypass most of them to reach the row's fields. The last function narrows the
 * cost types by entry type.
 */
#include "features/cost_entries/desktop_project_cost_entry_list_columns.h"

#include "core/dict/desktop_dictionary_labels.h"
#include "core/money_amount.h"
#include "kit/table/desktop_table_width_resolver.h"

namespace DesktopProjectCostEntryListColumns {

// Builds the two leading columns and the status first, because the layout changes their order or
// look, then appends the columns common to both layouts and puts the status last.
DesktopListColumnTable<DesktopProjectCostEntryListRow>
columnTable(bool avLayout,
            std::function<std::optional<DesktopProjectCostEntryListRow>(const QString &id)> rowWithId)
{
    using Row = DesktopProjectCostEntryListRow;
    using Column = DesktopListColumnOf<Row>;
    // The sum of the shares below: 4 for the project, 3 for the payee and 2 for each of the other
    // seven columns. Adding a column or changing a share means changing this number too, or the
    // widths no longer add up to the space available.
    constexpr int dataShares = 21;
    // The scrolling part is 1450 - 1450 / 22, about 1384.1; less 70 for the row numbers and the
    // checkbox width, the rest is split into 21 units. The project column starts at four of them.
    const qreal unit =
        (scrollingWidth - DesktopTableWidthResolver::checkboxWidth - rowNumberWidth) / dataShares;
    const auto column = [unit](const char *key, const char *title, int share, Column::Cell cell) {
        return Column::text(QLatin1String(key), QString::fromUtf8(title), unit * share, std::move(cell))
            .flexed(share);
    };
    // The workbook writes the codes and texts as sent, under titles of its own.
    Column project = column("projectNameSnapshot", "关联项目", 4, &projectLabel)
                         .exportTitled(QStringLiteral("项目名称"))
                         .exportedAs(&Row::projectNameSnapshot);
    Column entryType = column("entryType", "录入类型", 2, [](const Row &row) {
                           return desktopEntryTypeLabel(row.entryType);
                       }).exportedAs(&Row::entryType);
    Column status = column("approveStatus", "审批状态", 2,
                           [](const Row &row) { return desktopApproveStatusLabel(row.approveStatus); });
    QList<Column> columns;
    if (avLayout) {
        // The row finder is used in this branch only; without the av layout the argument has no
        // effect.
        status = std::move(status).taggedByRow(
            std::move(rowWithId), [](const Row &row) { return approveStatusTone(row.approveStatus); });
        columns << std::move(entryType) << std::move(project).emphasized();
    } else {
        columns << std::move(project) << std::move(entryType);
    }
    // The workbook gets the type's name, or its code when the name is empty, where the table shows
    // "未设置".
    columns << column("costType", "成本类型", 2, &costTypeLabel).exportedAs([](const Row &row) {
        return row.costTypeName.isEmpty() ? row.costType : row.costTypeName;
    })
            << column("costDate", "发生日期", 2, [](const Row &row) { return dateText(row.costDate); })
                   .exportTitled(QStringLiteral("成本日期"))
                   .exportedAs(&Row::costDate)
            << column("costAmount", "成本金额", 2,
                      [](const Row &row) { return MoneyAmount::displayText(row.costAmount); })
                   .figure()
                   .exportedAs(&Row::costAmount)
            << column("paymentMethod", "付款方式", 2,
                      [](const Row &row) { return paymentMethodLabel(row.paymentMethod); })
                   .exportedAs(&Row::paymentMethod)
            << column("payeeName", "收款/报销对象", 3, &payeeLabel)
                   .unsorted()
                   .exportTitled(QStringLiteral("收款人"))
                   .exportedAs(&Row::payeeName)
            << column("createByName", "申请人", 2, [](const Row &row) { return row.createByName; })
                   .unsorted()
                   .exportTitled(QStringLiteral("录入人"))
            << std::move(status);
    // Exists for the workbook only. In the table the supplier has no column of its own and appears
    // through the payee column.
    const DesktopListColumn<Row> supplier{.key = QStringLiteral("supplierName"),
                                          .title = QStringLiteral("供应商"),
                                          .cell = [](const Row &row) { return row.supplierName; },
                                          .sorted = false};
    // The workbook's order is given by key and does not follow the table: the entry type precedes
    // the project here even when the layout shows the project first. A renamed column key has to
    // be renamed in this list as well.
    return DesktopListColumnTable<Row>(std::move(columns))
        .exportedAs({QStringLiteral("entryType"), QStringLiteral("projectNameSnapshot"),
                     QStringLiteral("costType"), QStringLiteral("costDate"), QStringLiteral("costAmount"),
                     QStringLiteral("paymentMethod"), QStringLiteral("payeeName"),
                     QStringLiteral("supplierName"), QStringLiteral("createByName"),
                     QStringLiteral("approveStatus")},
                    {supplier});
}

// Blanks count as no name, but a real name is returned untrimmed. With a blank name,
// "admin_payment" gives "综合付款成本" and any other entry type "未关联项目".
QString projectLabel(const DesktopProjectCostEntryListRow &row)
{
    if (!row.projectNameSnapshot.trimmed().isEmpty()) {
        return row.projectNameSnapshot;
    }
    return row.entryType == QLatin1String("admin_payment") ? QStringLiteral("综合付款成本")
                                                           : QStringLiteral("未关联项目");
}

QString costTypeLabel(const DesktopProjectCostEntryListRow &row)
{
    return row.costTypeName.trimmed().isEmpty() ? QStringLiteral("未设置") : row.costTypeName;
}

// Catches "peer_company" before the shared label lookup, which gets all other codes, the empty one
// included.
QString paymentMethodLabel(const QString &code)
{
    return code == QLatin1String("peer_company") ? QStringLiteral("同行公司")
                                                 : desktopPaymentMethodLabel(code);
}

// The supplier wins when both names are set; a supplier of blanks only counts as missing.
QString payeeLabel(const DesktopProjectCostEntryListRow &row)
{
    return row.supplierName.trimmed().isEmpty() ? row.payeeName : row.supplierName;
}

// Cuts by position without parsing: "2025-03-14 00:00:00" becomes "2025-03-14".
QString dateText(const QString &text)
{
    return text.left(10);
}

// Codes are matched exactly, case included. An empty or unknown code falls through to Info.
DesktopTagTone approveStatusTone(const QString &code)
{
    if (code == QLatin1String("approved")) {
        return DesktopTagTone::Success;
    }
    if (code == QLatin1String("rejected")) {
        return DesktopTagTone::Danger;
    }
    if (code == QLatin1String("pending") || code == QLatin1String("approving") ||
        code == QLatin1String("approve_pending")) {
        return DesktopTagTone::Warning;
    }
    return DesktopTagTone::Info;
}

// Keeps the order of the options. Under "admin_payment", an option of "project_payment" is dropped
// unless it is a reserve loan.
QList<CostEntryTypeOption> availableCostTypes(const QList<CostEntryTypeOption> &options,
                                              const QString &entryType)
{
    if (entryType.isEmpty()) {
        return options;
    }
    QList<CostEntryTypeOption> fitting;
    for (const CostEntryTypeOption &option : options) {
        if (option.entryType == entryType || option.isReserveLoan()) {
            fitting.append(option);
        }
    }
    return fitting;
}

} // namespace DesktopProjectCostEntryListColumns
