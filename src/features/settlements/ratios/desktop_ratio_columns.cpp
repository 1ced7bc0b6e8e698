/*
 * Defines the ratio columns once, so the list page, the workbook and the sort names agree. Each
 * column pairs a key and title with a way to read its text from a row, and exportedAs supplies a
 * different text where the workbook departs from the screen.
 */
#include "features/settlements/ratios/desktop_ratio_columns.h"

#include "core/base_data/desktop_base_data_labels.h"
#include "kit/base_data/desktop_base_data_specs.h"

const DesktopBaseDataColumnTable<DesktopRatio> &ratioColumns()
{
    using Column = DesktopBaseDataColumnOf<DesktopRatio>;
    using Row = DesktopRatio;
    namespace Labels = DesktopBaseDataLabels;
    const auto spec = [](const QString &key, const QString &title, int minWidth) {
        return desktopBaseDataColumn(key, title, true, std::nullopt, minWidth);
    };
    // Built on the first call and then shared by reference. An empty status shows the unset label
    // on screen but is exported empty. The order matters beyond display:
    // DesktopRatioExport::numberColumns names ratioValue by its position, so moving that column
    // means changing the index there.
    static const DesktopBaseDataColumnTable<Row> table({
        Column::of(spec(QStringLiteral("ratioCode"), QStringLiteral("比例编码"), 200), &Row::ratioCode),
        Column::of(spec(QStringLiteral("ratioName"), QStringLiteral("比例名称"), 120), &Row::ratioName)
            .emphasized(),
        Column::of(spec(QStringLiteral("ratioValue"), QStringLiteral("比例值"), 120),
                   [](const Row &row) { return desktopRatioValueText(row.ratioValue); })
            .exportedAs([](const Row &row) { return row.ratioValue.toString(); }),
        Column::of(spec(QStringLiteral("status"), QStringLiteral("状态"), 120),
                   [](const Row &row) { return Labels::labelOrUnset(Labels::statuses(), row.status); })
            .tagged(&desktopBaseDataStatusTone)
            .exportedAs([](const Row &row) { return Labels::labelOf(Labels::statuses(), row.status); }),
        Column::of(spec(QStringLiteral("remark"), QStringLiteral("备注"), 120), &Row::remark),
    });
    return table;
}
