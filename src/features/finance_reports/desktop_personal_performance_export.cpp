/*
 * Turns the whole filtered bonus list of one user into workbook bytes by describing it to the
 * shared list export. build makes a definition and hands it over with the cancel query and the
 * progress callback. The definition's loader reads one page through the repository and has each
 * row turned into text cells. Headers and cells come from one column table, so they cannot drift
 * apart.
 */
#include "features/finance_reports/desktop_personal_performance_export.h"

#include "features/finance_reports/desktop_personal_performance_columns.h"

namespace {

// Everything is taken by value because a coroutine keeps its own copies across co_await. The
// shared pointer thus holds the repository until the page has been read.
QCoro::Task<DesktopListExportPage>
readExportPage(std::shared_ptr<const DesktopPersonalPerformanceRepository> repository,
               DesktopPersonalPerformanceQuery query, QString userId)
{
    DesktopPersonalPerformanceListResult page =
        co_await repository->loadPage(std::move(query), std::move(userId));
    co_return co_await desktopListExportPage(std::move(page), &DesktopPersonalPerformanceRow::bonusItemId,
                                             &DesktopPersonalPerformanceExport::cellsOf);
}

} // namespace

DesktopPersonalPerformanceExport::DesktopPersonalPerformanceExport(
    std::shared_ptr<const DesktopPersonalPerformanceRepository> repository)
    : m_repository(std::move(repository))
{}

namespace {

const DesktopListColumns<DesktopPersonalPerformanceRow> &exportColumns()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const DesktopListColumns<DesktopPersonalPerformanceRow> columns =
        DesktopPersonalPerformanceColumns::columnTable().columns();
    return columns;
}

} // namespace

QStringList DesktopPersonalPerformanceExport::headers()
{
    return exportColumns().exportHeaders();
}

QStringList DesktopPersonalPerformanceExport::cellsOf(const DesktopPersonalPerformanceRow &row)
{
    return exportColumns().exportCellsOf(row);
}

DesktopListExportDefinition
DesktopPersonalPerformanceExport::definition(DesktopPersonalPerformanceQuery query, QString userId) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName;
    definition.headers = headers();
    // One page after the other, each checked before the next is asked for.
    definition.pagesInFlight = 1;
    // Captures the repository pointer and not `this`, so the definition may outlive the export
    // object that made it.
    definition.loadPage = [repository = m_repository, query = std::move(query),
                           userId = std::move(userId)](int pageNum) {
        // The captured query is copied and not moved, since the loader runs once per page: page 3
        // is the same filter and page size with pageNum 3.
        return readExportPage(repository, query.copyWith(pageNum), userId);
    };
    return definition;
}

QCoro::Task<std::optional<QByteArray>>
DesktopPersonalPerformanceExport::build(DesktopPersonalPerformanceQuery query, QString userId,
                                        DesktopListExport::CancelQuery isCancelled,
                                        DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query), std::move(userId)), std::move(isCancelled),
                                    std::move(onProgress));
}
