/*
 * Defines how a material standard becomes a list row: each column pairs a key, title and width
 * with the way its text is read. Plain texts come straight from a member, amounts go through
 * materialAmountText, and type and status codes through their label lists. Type and status have a
 * second reader for export, so the screen and the workbook can show the same row differently. The
 * controller takes its sort names from this table and the export its headers and cells.
 */
#include "features/materials/desktop_material_standard_columns.h"

#include "core/base_data/desktop_base_data_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

namespace {

// The tone depends on the label, not the code, so the label of "reusable" is looked up instead of
// written out again: a new wording in materialTypeLabels keeps its Warning tone. Any other label
// gets Info.
DesktopTagTone typeTone(const QString &label)
{
    return label == DesktopBaseDataLabels::labelOf(materialTypeLabels(), QStringLiteral("reusable"))
               ? DesktopTagTone::Warning
               : DesktopTagTone::Info;
}

} // namespace

const DesktopBaseDataColumnTable<DesktopMaterialStandard> &materialStandardColumns()
{
    using Column = DesktopBaseDataColumnOf<DesktopMaterialStandard>;
    using Row = DesktopMaterialStandard;
    namespace Labels = DesktopBaseDataLabels;
    // Built on the first call and shared by reference afterwards. The remark is the one column
    // that is not sortable, so it is missing from the controller's sort names.
    static const DesktopBaseDataColumnTable<Row> table({
        Column::of(desktopBaseDataColumn(QStringLiteral("materialName"), QStringLiteral("物料名称"), true,
                                         std::nullopt, 180),
                   &Row::materialName)
            .emphasized(),
        Column::of(desktopBaseDataColumn(QStringLiteral("unitName"), QStringLiteral("单位"), true, 120),
                   &Row::unitName),
        Column::of(
            desktopBaseDataColumn(QStringLiteral("materialType"), QStringLiteral("物料类型"), true, 120),
            [](const Row &row) { return Labels::labelOrUnset(materialTypeLabels(), row.materialType); })
            .tagged(&typeTone)
            .exportedAs(
                [](const Row &row) { return Labels::labelOf(materialTypeLabels(), row.materialType); }),
        Column::of(
            desktopBaseDataColumn(QStringLiteral("standardPrice"), QStringLiteral("标准单价"), true, 140),
            [](const Row &row) { return materialAmountText(row.standardPrice); }),
        Column::of(desktopBaseDataColumn(QStringLiteral("safeStock"), QStringLiteral("安全库存"), true, 140),
                   [](const Row &row) { return materialAmountText(row.safeStock); }),
        Column::of(desktopBaseDataColumn(QStringLiteral("status"), QStringLiteral("状态"), true, 90),
                   [](const Row &row) { return Labels::labelOrUnset(Labels::statuses(), row.status); })
            .tagged(&desktopBaseDataStatusTone)
            .exportedAs([](const Row &row) { return Labels::labelOf(Labels::statuses(), row.status); }),
        Column::of(
            desktopBaseDataColumn(QStringLiteral("remark"), QStringLiteral("备注"), false, std::nullopt, 180),
            &Row::remark),
    });
    return table;
}
