#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/materials/desktop_material_standard_repository.h"

// The workbook of every material standard matching a query, in its sort order: the worksheet "物料标准"
// with seven columns, all text; the amounts with two decimals.
class DesktopMaterialStandardExport final
    : public DesktopBaseDataRecordExport<DesktopMaterialStandardExport, DesktopMaterialStandardRepository,
                                         DesktopMaterialStandardQuery>
{
public:
    static inline const QString listName = QStringLiteral("物料标准");
    static constexpr QString DesktopMaterialStandard::*idField = &DesktopMaterialStandard::materialId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    // Type and status as their labels, an unknown code as it came and an empty one empty.
    static QStringList cellsOf(const DesktopMaterialStandard &material);
};
