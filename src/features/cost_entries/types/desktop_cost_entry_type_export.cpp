#include "features/cost_entries/types/desktop_cost_entry_type_export.h"

#include "core/base_data/desktop_base_data_export_definition.h"

DesktopCostEntryTypeExport::DesktopCostEntryTypeExport(DesktopCostEntryTypeRepository repository)
    : m_repository(std::move(repository))
{}

const QStringList &DesktopCostEntryTypeExport::headers()
{
    static const QStringList titles{QStringLiteral("录入类型"), QStringLiteral("类型名称"),
                                    QStringLiteral("排序"), QStringLiteral("状态"), QStringLiteral("备注")};
    return titles;
}

QStringList DesktopCostEntryTypeExport::cellsOf(const DesktopCostEntryType &type)
{
    return {costEntryTypeLabel(type.entryType), type.typeName, costEntryTypeSortOrderText(type.sortOrder),
            costEntryTypeStatusLabel(type.status), type.remark};
}

QCoro::Task<std::optional<QByteArray>>
DesktopCostEntryTypeExport::build(DesktopCostEntryTypeQuery query, DesktopListExport::CancelQuery isCancelled,
                                  DesktopListExport::Progress onProgress) const
{
    DesktopListExportDefinition definition =
        desktopBaseDataExportDefinition(listName, headers(), m_repository, std::move(query),
                                        &DesktopCostEntryType::typeId, &DesktopCostEntryTypeExport::cellsOf);
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}
