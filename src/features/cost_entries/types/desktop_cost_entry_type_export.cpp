#include "features/cost_entries/types/desktop_cost_entry_type_export.h"

namespace {

QCoro::Task<DesktopListExportPage> readPage(DesktopCostEntryTypeRepository repository,
                                            DesktopCostEntryTypeQuery query, int pageNum)
{
    QCoro::Task<DesktopCostEntryTypeListResult> list = repository.list(query.withPage(pageNum));
    const DesktopCostEntryTypeListResult result = co_await std::move(list);
    co_return desktopListExportPage(result, &DesktopCostEntryType::typeId,
                                    &DesktopCostEntryTypeExport::cellsOf);
}

} // namespace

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
    DesktopListExportDefinition definition;
    definition.listName = listName;
    definition.headers = headers();
    const DesktopCostEntryTypeRepository repository = m_repository;
    definition.loadPage = [repository, query](int pageNum) { return readPage(repository, query, pageNum); };
    // One page after another: each answer is checked before the next is asked for.
    definition.pagesInFlight = 1;
    return DesktopListExport::build(std::move(definition), std::move(isCancelled), std::move(onProgress));
}
