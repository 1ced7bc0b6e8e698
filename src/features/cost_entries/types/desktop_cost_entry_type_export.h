#pragma once

#include "core/export/desktop_list_export.h"
#include "features/cost_entries/types/desktop_cost_entry_type_repository.h"

// The workbook of every cost entry type matching a query, in its sort order: the worksheet
// "成本录入类型" with the entry type, name, sort order, status and remark, all as text.
class DesktopCostEntryTypeExport final
{
public:
    static inline const QString listName = QStringLiteral("成本录入类型");

    // Without a repository, a new one over the default operations.
    explicit DesktopCostEntryTypeExport(
        DesktopCostEntryTypeRepository repository = DesktopCostEntryTypeRepository());

    static const QStringList &headers();
    static QStringList cellsOf(const DesktopCostEntryType &type);

    // Reads the pages one after another with the query's page size, filters and sort; none when
    // isCancelled said yes (asked before and after each page and before the workbook is made).
    // A changed total, a repeated or missing id and missing rows fail with the export's texts.
    QCoro::Task<std::optional<QByteArray>> build(DesktopCostEntryTypeQuery query,
                                                 DesktopListExport::CancelQuery isCancelled,
                                                 DesktopListExport::Progress onProgress) const;

private:
    DesktopCostEntryTypeRepository m_repository;
};
