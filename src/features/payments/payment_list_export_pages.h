#pragma once

#include "core/export/desktop_list_export.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

// How both payment exports read their list: the repository's page of the query at the asked page
// number (page size, filters, range and sort kept), each row under its payment id, one page after
// the other so that the next is asked for only once the previous passed the checks.
template <typename Repository, typename Query, typename Row>
QCoro::Task<DesktopListExportPage>
loadPaymentExportPage(std::shared_ptr<const Repository> repository, Query query,
                      std::function<QStringList(const Row &)> cellsOf, int pageNum)
{
    query.pageNum = pageNum;
    auto load = repository->loadPage(std::move(query));
    auto result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), &Row::paymentId, std::move(cellsOf));
    co_return co_await std::move(page);
}

template <typename Repository, typename Query, typename Row>
DesktopListExportDefinition paymentListExportDefinition(QString listName, QStringList headers,
                                                        std::shared_ptr<const Repository> repository,
                                                        Query query,
                                                        std::function<QStringList(const Row &)> cellsOf)
{
    DesktopListExportDefinition definition;
    definition.listName = std::move(listName);
    definition.headers = std::move(headers);
    definition.loadPage = [repository = std::move(repository), query = std::move(query),
                           cellsOf = std::move(cellsOf)](int pageNum) {
        return loadPaymentExportPage<Repository, Query, Row>(repository, query, cellsOf, pageNum);
    };
    definition.pagesInFlight = 1;
    return definition;
}
