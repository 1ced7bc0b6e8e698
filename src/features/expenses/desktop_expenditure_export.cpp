#include "features/expenses/desktop_expenditure_export.h"

#include "features/expenses/desktop_expenditure_api.h"

namespace {

struct ExportCells
{
    DesktopExpenditurePolicy policy;
    DesktopExpenditureOptions methodLabels;
    DesktopExpenditureOptions costTypeLabels;
};

QCoro::Task<DesktopListExportPage> readExportPage(std::shared_ptr<DesktopExpenditureRepository> repository,
                                                  DesktopExpenditureQuery query,
                                                  std::shared_ptr<const ExportCells> cells)
{
    DesktopExpenditureListResult result = co_await repository->api().list(std::move(query));
    QCoro::Task<DesktopListExportPage> page = desktopListExportPage(
        std::move(result), &DesktopExpenditureRow::rowKey, [cells](const DesktopExpenditureRow &row) {
            return expenditureCells(row, cells->policy, cells->methodLabels, cells->costTypeLabels, true);
        });
    co_return co_await std::move(page);
}

} // namespace

DesktopExpenditureExport::DesktopExpenditureExport(std::shared_ptr<DesktopExpenditureRepository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<DesktopExpenditureRepository>())
{}

QString DesktopExpenditureExport::listName()
{
    return QStringLiteral("支出看板");
}

DesktopListExportDefinition DesktopExpenditureExport::definition(DesktopExpenditureQuery query,
                                                                 DesktopExpenditureOptions costTypeLabels,
                                                                 DesktopExpenditureOptions methodLabels,
                                                                 DesktopExpenditurePolicy policy) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    for (const DesktopExpenditureColumn &column : expenditureColumns(policy)) {
        definition.headers.append(column.title);
    }
    auto cells = std::make_shared<const ExportCells>(
        ExportCells{std::move(policy), std::move(methodLabels), std::move(costTypeLabels)});
    definition.loadPage = [repository = m_repository, query = std::move(query), cells](int pageNum) {
        return readExportPage(repository, query.withPage(pageNum), cells);
    };
    // One page after the other, with the board's own page size.
    definition.pagesInFlight = 1;
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopExpenditureExport::build(DesktopExpenditureQuery query, DesktopExpenditureOptions costTypeLabels,
                                DesktopListExport::CancelQuery isCancelled,
                                DesktopExpenditureOptions methodLabels,
                                DesktopListExport::Progress onProgress, DesktopExpenditurePolicy policy) const
{
    return DesktopListExport::build(
        definition(std::move(query), std::move(costTypeLabels), std::move(methodLabels), std::move(policy)),
        std::move(isCancelled), std::move(onProgress));
}
