#pragma once

#include "core/base_data/desktop_base_data_record_export.h"
#include "features/materials/desktop_supplier_repository.h"

// The workbook of every supplier matching a query, in its sort order: the worksheet "供应商" with seven
// columns (the tax number is not among them), all text so that account numbers keep their zeros.
class DesktopSupplierExport final
    : public DesktopBaseDataRecordExport<DesktopSupplierExport, DesktopSupplierRepository,
                                         DesktopSupplierQuery>
{
public:
    static inline const QString listName = QStringLiteral("供应商");
    static constexpr QString DesktopSupplier::*idField = &DesktopSupplier::partnerId;

    using DesktopBaseDataRecordExport::DesktopBaseDataRecordExport;

    static const QStringList &headers();
    // The status as its label, an unknown code as it came and an empty one empty.
    static QStringList cellsOf(const DesktopSupplier &supplier);
};
