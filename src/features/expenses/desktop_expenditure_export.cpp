/*
 * Turns a board query into a list export, one page of rows at a time. `build` makes a definition
 * and hands it to the shared exporter, whose page loader calls `readExportPage` with the query
 * moved to the wanted page. One sheet, made from the policy and the labels, gives both the header
 * row and the cells of each row, so titles and values stay in the same columns.
 */
#include "features/expenses/desktop_expenditure_export.h"

#include "features/expenses/desktop_expenditure_api.h"
#include "features/expenses/desktop_expenditure_list_columns.h"

namespace {

// The parameters are taken by value because the coroutine suspends at the read: its frame then
// holds its own query and its own shares of the repository and the sheet.
QCoro::Task<DesktopListExportPage> readExportPage(std::shared_ptr<DesktopExpenditureRepository> repository,
                                                  DesktopExpenditureQuery query,
                                                  std::shared_ptr<const DesktopExpenditureSheet> sheet)
{
    DesktopExpenditureListResult result = co_await repository->api().list(std::move(query));
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &DesktopExpenditureRow::rowKey,
                              [sheet](const DesktopExpenditureRow &row) { return sheet->cellsOf(row); });
    co_return co_await std::move(page);
}

} // namespace

// Labels are filled by position, methods first and cost types second. Both have the same type, so
// a swap would compile and put the wrong dictionary behind each column.
DesktopExpenditureSheet::DesktopExpenditureSheet(const DesktopExpenditurePolicy &policy,
                                                 DesktopExpenditureOptions methodLabels,
                                                 DesktopExpenditureOptions costTypeLabels)
    : m_columns(DesktopExpenditureListColumns::columnTable(
                    policy, {std::move(methodLabels), std::move(costTypeLabels)})
                    .columns())
{}

QStringList DesktopExpenditureSheet::headers() const
{
    return m_columns.exportHeaders();
}

QStringList DesktopExpenditureSheet::cellsOf(const DesktopExpenditureRow &row) const
{
    return m_columns.exportCellsOf(row);
}

// A null repository is replaced by a default one.
DesktopExpenditureExport::DesktopExpenditureExport(std::shared_ptr<DesktopExpenditureRepository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<DesktopExpenditureRepository>())
{}

QString DesktopExpenditureExport::listName()
{
    return QStringLiteral("支出看板");
}

// Here the cost-type labels come before the method labels, the reverse of the sheet's constructor;
// callers have to keep the two apart themselves.
DesktopListExportDefinition DesktopExpenditureExport::definition(DesktopExpenditureQuery query,
                                                                 DesktopExpenditureOptions costTypeLabels,
                                                                 DesktopExpenditureOptions methodLabels,
                                                                 DesktopExpenditurePolicy policy) const
{
    DesktopListExportDefinition definition;
    definition.listName = listName();
    // Shared because the page loader below still needs the sheet after this function has returned.
    auto sheet = std::make_shared<const DesktopExpenditureSheet>(policy, std::move(methodLabels),
                                                                 std::move(costTypeLabels));
    definition.headers = sheet->headers();
    // `withPage` copies the captured query, so filters, sort and page size are the same for each
    // page; a query standing on page 3 is still read from page 1 when page 1 is asked for.
    definition.loadPage = [repository = m_repository, query = std::move(query), sheet](int pageNum) {
        return readExportPage(repository, query.withPage(pageNum), sheet);
    };
    // One page after the other, with the board's own page size.
    definition.pagesInFlight = 1;
    return definition;
}

// Not a coroutine itself: the definition is complete before the exporter's task is returned, and
// it holds the repository rather than this object.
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
