/*
 * Defines the supplier list's columns once for the screen, the sort names and the workbook. Most
 * columns show a member's text as it is; the status is turned into a label and has its own reader
 * for export. The controller and the export both read this table, so a change here reaches the
 * page and the workbook alike.
 */
#include "features/materials/desktop_supplier_columns.h"

#include "core/base_data/desktop_base_data_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

const DesktopBaseDataColumnTable<DesktopSupplier> &supplierColumns()
{
    using Column = DesktopBaseDataColumnOf<DesktopSupplier>;
    using Row = DesktopSupplier;
    // Shortens the sortable columns that show a plain member. A fixed width comes with minimum 0,
    // a flexible one with no width and a minimum. The status needs a reader instead of a member
    // and the remark is not sortable, so both are built directly.
    const auto sorted = [](const QString &key, const QString &title, std::optional<int> width, int minWidth,
                           QString Row::*member) {
        return Column::of(desktopBaseDataColumn(key, title, true, width, minWidth), member);
    };
    // The tax number is shown and sortable but marked as not exported, so the workbook has one
    // column fewer than the list.
    static const DesktopBaseDataColumnTable<Row> table({
        sorted(QStringLiteral("partnerName"), QStringLiteral("供应商名称"), std::nullopt, 180,
               &Row::partnerName)
            .emphasized(),
        sorted(QStringLiteral("principalName"), QStringLiteral("联系人"), 120, 0, &Row::principalName),
        sorted(QStringLiteral("contactPhone"), QStringLiteral("联系电话"), 140, 0, &Row::contactPhone),
        sorted(QStringLiteral("bankName"), QStringLiteral("开户行"), std::nullopt, 160, &Row::bankName),
        sorted(QStringLiteral("bankAccount"), QStringLiteral("银行账号"), std::nullopt, 180,
               &Row::bankAccount),
        sorted(QStringLiteral("taxNo"), QStringLiteral("税号"), std::nullopt, 160, &Row::taxNo).notExported(),
        Column::of(desktopBaseDataColumn(QStringLiteral("status"), QStringLiteral("状态"), true, 90),
                   [](const Row &row) {
                       // An empty status gets the unset text on screen; the export reader below
                       // uses labelOf instead.
                       return DesktopBaseDataLabels::labelOrUnset(DesktopBaseDataLabels::statuses(),
                                                                  row.status);
                   })
            .tagged(&desktopBaseDataStatusTone)
            .exportedAs([](const Row &row) {
                return DesktopBaseDataLabels::labelOf(DesktopBaseDataLabels::statuses(), row.status);
            }),
        Column::of(
            desktopBaseDataColumn(QStringLiteral("remark"), QStringLiteral("备注"), false, std::nullopt, 160),
            &Row::remark),
    });
    return table;
}
