/*
 * Turns stock and ledger rows into table cells: a column pairs a key, title and width with a
 * function or member that yields its text, and chained calls add marks such as tags, links or
 * replacements for blanks. The stock status goes through two stages, from code to label and from
 * label to tone. The tone functions therefore compare with the displayed words and not with codes,
 * and a label reworded in one place alone falls to the default tone.
 */
#include "features/inventory/desktop_inventory_page_columns.h"

namespace DesktopInventoryPageColumns {

namespace {

const QString unnamedMaterial = QStringLiteral("未命名物料");

// Expects the text made by stockStatusLabel. A code unknown there arrives here unchanged and gets
// the Info tone.
DesktopTagTone stockStatusTone(const QString &label)
{
    if (label == QStringLiteral("库存预警")) {
        return DesktopTagTone::Warning;
    }
    return label == QStringLiteral("正常") ? DesktopTagTone::Success : DesktopTagTone::Info;
}

// Whatever is not "入库", an empty label included, gets the warning tone.
DesktopTagTone operationTone(const QString &label)
{
    return label == QStringLiteral("入库") ? DesktopTagTone::Success : DesktopTagTone::Warning;
}

DesktopTagTone approvalTone(const QString &label)
{
    if (label == QStringLiteral("已通过")) {
        return DesktopTagTone::Success;
    }
    if (label == QStringLiteral("已驳回")) {
        return DesktopTagTone::Danger;
    }
    // An empty or unrecognised label ends up as Info, so a new approval state still shows, in a
    // neutral tone.
    return label == QStringLiteral("审批中") ? DesktopTagTone::Primary : DesktopTagTone::Info;
}

} // namespace

QString stockStatusLabel(const QString &code)
{
    if (code == QStringLiteral("shortage")) {
        return QStringLiteral("库存预警");
    }
    // An unknown code is returned as it is, so a new status stays visible instead of turning
    // blank.
    return code == QStringLiteral("normal") ? QStringLiteral("正常") : code;
}

QString materialNameOf(const QString &name)
{
    // Just an empty name is replaced; one made of spaces is returned unchanged.
    return name.isEmpty() ? unnamedMaterial : name;
}

DesktopListColumnTable<DesktopInventorySummary> stock()
{
    using Column = DesktopListColumnOf<DesktopInventorySummary>;
    // Every stock column is made by this helper, which is what leaves the whole table unsorted.
    const auto column = [](const char *key, const char *title, qreal width, Column::Cell cell) {
        return Column::text(QString::fromUtf8(key), QString::fromUtf8(title), width, std::move(cell))
            .unsorted();
    };
    // The amount has four places while the stock and the price have two: an amount of 3.125 reads
    // "3.1250", which two places could not show exactly.
    return DesktopListColumnTable<DesktopInventorySummary>({
        column("materialName", "物料名称", 410,
               [](const DesktopInventorySummary &row) { return materialNameOf(row.materialName); }),
        column("unitName", "单位", 120, &DesktopInventorySummary::unitName),
        column("currentStock", "现有库存", 140,
               [](const DesktopInventorySummary &row) { return row.currentStock.toFixed2(); })
            .figure(),
        column("unitPrice", "库存单价", 140,
               [](const DesktopInventorySummary &row) { return row.unitPrice.toFixed2(); })
            .figure(),
        column("stockAmount", "库存金额", 160,
               [](const DesktopInventorySummary &row) { return row.stockAmount.toFixed(4); })
            .figure(),
        column("stockStatus", "库存状态", 140,
               [](const DesktopInventorySummary &row) { return stockStatusLabel(row.stockStatus); })
            .tagged(&stockStatusTone),
    });
}

const DesktopListColumnTable<DesktopInventoryLedger> &ledger()
{
    using Column = DesktopListColumnOf<DesktopInventoryLedger>;
    using Row = DesktopInventoryLedger;
    // Unlike the helper in stock(), this one leaves the sorting alone, so a column opts out by
    // itself, as the claimant does.
    const auto column = [](const char *key, const char *title, qreal width, Column::Cell cell) {
        return Column::text(QString::fromUtf8(key), QString::fromUtf8(title), width, std::move(cell));
    };
    // A snapshot the record lacks (or holds as blanks) shows "-"; the workbook leaves it as read.
    const auto snapshot = [column](const char *key, const char *title, QString Row::*field) {
        return column(key, title, 120, field).blankOrSpacesShownAs(QStringLiteral("-"));
    };
    const auto amount = [](Decimal Row::*field) {
        // The member pointer is captured by value, because the returned function is kept in the
        // table and runs after this call has ended.
        return [field](const Row &row) { return (row.*field).toFixed2(); };
    };
    // Built on the first call and shared from then on, which lets the function return a reference.
    // The keys appear twice, in the columns and in the export order, so renaming one means
    // changing both. The material name column reads the raw member and replaces blanks for
    // display, where stock() puts the replacement into the cell text itself; that leaves the empty
    // name available to the workbook.
    static const DesktopListColumnTable<Row> table =
        DesktopListColumnTable<Row>(
            {
                column("materialName", "物料名称", 190, &Row::materialName)
                    .blankShownAs(unnamedMaterial)
                    .link(),
                column("unitName", "单位", 120, &Row::unitName),
                snapshot("projectNameSnapshot", "项目名称", &Row::projectName),
                snapshot("clientNameSnapshot", "客户名称", &Row::clientName),
                snapshot("projectManagerNameSnapshot", "项目负责人", &Row::projectManagerName),
                column("operationType", "操作类型", 120, &Row::operationLabel).tagged(&operationTone),
                column("createByName", "申领人", 120, &Row::createByName).unsorted(),
                column("quantity", "变动数量", 120, amount(&Row::quantity)).figure(),
                column("currentStock", "当前库存", 120, amount(&Row::currentStock)).figure(),
                column("unitPrice", "单价", 120, amount(&Row::unitPrice)).figure(),
                column("totalAmount", "总金额", 120, amount(&Row::totalAmount)).figure(),
                column("createTime", "创建时间", 180, &Row::createTime),
                column("approveStatus", "审批状态", 120, &Row::approvalLabel).tagged(&approvalTone),
            })
            .exportedAs({QStringLiteral("materialName"), QStringLiteral("unitName"),
                         QStringLiteral("projectNameSnapshot"), QStringLiteral("clientNameSnapshot"),
                         QStringLiteral("projectManagerNameSnapshot"), QStringLiteral("operationType"),
                         QStringLiteral("createByName"), QStringLiteral("quantity"),
                         QStringLiteral("currentStock"), QStringLiteral("unitPrice"),
                         QStringLiteral("totalAmount"), QStringLiteral("approveStatus"),
                         QStringLiteral("createTime")});
    return table;
}

} // namespace DesktopInventoryPageColumns
