#pragma once

#include "core/export/desktop_list_export.h"

#include <QCoro/QCoroTask>

#include <utility>

// One page of the query from the repository, as the export reads it.
template <typename Repository, typename Query, typename Record, typename CellsOf>
QCoro::Task<DesktopListExportPage> desktopBaseDataExportPage(Repository repository, Query query, int pageNum,
                                                             QString Record::*id, CellsOf cellsOf)
{
    auto list = repository.list(query.withPage(pageNum));
    auto result = co_await std::move(list);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), id, std::move(cellsOf));
    co_return co_await std::move(page);
}

// The export of a base-data list read through its own repository, one page after the other with the
// query's page size, filters and sort: each answer is checked before the next is asked for.
template <typename Repository, typename Query, typename Record, typename CellsOf>
DesktopListExportDefinition desktopBaseDataExportDefinition(QString listName, QStringList headers,
                                                            Repository repository, Query query,
                                                            QString Record::*id, CellsOf cellsOf)
{
    DesktopListExportDefinition definition;
    definition.listName = std::move(listName);
    definition.headers = std::move(headers);
    definition.loadPage = [repository = std::move(repository), query = std::move(query), id,
                           cellsOf](int pageNum) {
        return desktopBaseDataExportPage(repository, query, pageNum, id, cellsOf);
    };
    definition.pagesInFlight = 1;
    return definition;
}
