#pragma once

#include "core/export/desktop_list_export.h"
#include "features/inventory/desktop_inventory_filter.h"
#include "features/inventory/desktop_inventory_ledger.h"
#include "features/inventory/inventory_repository.h"

#include <QCoro/QCoroTask>

#include <QtCore/QByteArray>

#include <memory>
#include <optional>

// The stock ledger as an Excel workbook, through the shared list export: every page of 100 rows under
// the filter and sort the list shows, read through the repository's API, in one sheet "库存流水" of the
// ledger page's 13 columns as texts (`DesktopInventoryPageColumns::ledger()`; amounts with exactly two
// decimals). The engine refuses a ledger that changed or came back incomplete while it was read.
class DesktopInventoryExport final
{
public:
    static constexpr int pageSize = 100;

    // A default repository (the factory routes) when none is given.
    explicit DesktopInventoryExport(std::shared_ptr<InventoryRepository> repository = nullptr);

    static QString listName();
    static QStringList headers();
    // Every cell a text: absent snapshots empty, numbers rounded half away from zero to two places.
    static QStringList cellsOf(const DesktopInventoryLedger &row);

    // The export of the filter at the sort ("orderByColumn" and "isAsc" only when not empty).
    DesktopListExportDefinition definition(DesktopInventoryFilter filter, QString sortColumn,
                                           QString sortDirection) const;
    // The workbook's bytes, none when cancelled; the engine's refusals and any failed page read
    // are thrown.
    QCoro::Task<std::optional<QByteArray>> build(DesktopInventoryFilter filter,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress, QString sortColumn,
                                                 QString sortDirection) const;

private:
    std::shared_ptr<InventoryRepository> m_repository;
};
