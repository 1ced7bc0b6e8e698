#pragma once

// The bodies of the paged-list templates. Only a list's own source includes this, to instantiate
// its API, repository and export once (`template class PagedListApi<…Traits>;`); every other file
// sees the declarations and the list header's `extern template`.

#include "core/export/desktop_list_export_run.h"
#include "core/list/paged_list.h"
#include "core/list/paged_list_export.h"

#include <type_traits>
#include <utility>

template <typename ListTraits>
requires PagedListTraits<ListTraits> PagedListApi<ListTraits>::PagedListApi(ApiOperations operations)
    : m_routes(std::move(operations), Traits::routeTexts())
{}

template <typename ListTraits>
requires PagedListTraits<ListTraits> QCoro::Task<typename PagedListApi<ListTraits>::Page>
PagedListApi<ListTraits>::list(Query query)
const
{
    return pagedListPage<Page, Row>(m_routes, query.toQueryParameters());
}

template <typename Detail>
QCoro::Task<Detail> pagedListDetail(PagedListRoutes routes, QString id)
{
    Json data = co_await routes.detail(std::move(id));
    if constexpr (std::is_same_v<Detail, Json>) {
        co_return data;
    } else {
        co_return Detail::fromJson(data);
    }
}

template <typename ListTraits>
requires PagedListTraits<ListTraits> QCoro::Task<typename PagedListApi<ListTraits>::Detail>
PagedListApi<ListTraits>::detail(QString id)
const
{
    return pagedListDetail<Detail>(m_routes, std::move(id));
}

template <typename ListTraits>
requires PagedListTraits<ListTraits> QCoro::Task<void> PagedListApi<ListTraits>::remove(QString id)
const
{
    return m_routes.remove(std::move(id));
}

template <typename ListTraits>
requires PagedListTraits<ListTraits> QCoro::Task<void> PagedListApi<ListTraits>::removeMany(QStringList ids)
const
{
    return m_routes.removeMany(std::move(ids));
}

template <typename Api>
PagedListRepository<Api>::PagedListRepository(std::optional<Api> api)
    : m_api(api ? std::move(*api) : Api())
{}

template <typename Api>
PagedListRepository<Api>::~PagedListRepository() = default;

template <typename Api>
QCoro::Task<typename PagedListRepository<Api>::Page> PagedListRepository<Api>::loadPage(Query query) const
{
    return m_api.list(std::move(query));
}

template <typename Api>
QCoro::Task<typename PagedListRepository<Api>::Detail> PagedListRepository<Api>::loadDetail(QString id) const
{
    return m_api.detail(std::move(id));
}

template <typename Api>
QCoro::Task<void> PagedListRepository<Api>::remove(QString id) const
{
    return m_api.remove(std::move(id));
}

template <typename Api>
QCoro::Task<void> PagedListRepository<Api>::removeMany(QStringList ids) const
{
    return m_api.removeMany(std::move(ids));
}

template <typename Export, typename Repository, typename Query>
QCoro::Task<DesktopListExportPage> pagedListExportPage(Export exporter, Query query, int pageNum)
{
    using Traits = typename Repository::Traits;
    const std::shared_ptr<Repository> repository = exporter.repository();
    auto load = repository->loadPage(query.withPage(pageNum));
    auto result = co_await std::move(load);
    QCoro::Task<DesktopListExportPage> page =
        desktopListExportPage(std::move(result), Traits::rowId,
                              [exporter](const typename Traits::Row &row) { return exporter.cellsOf(row); });
    co_return co_await std::move(page);
}

template <typename Export, typename Repository>
PagedListExport<Export, Repository>::PagedListExport(std::shared_ptr<Repository> repository)
    : m_repository(repository ? std::move(repository) : std::make_shared<Repository>())
{}

template <typename Export, typename Repository>
DesktopListExportDefinition PagedListExport<Export, Repository>::definition(Query query) const
{
    const Export &exporter = static_cast<const Export &>(*this);
    // An export may read a query of its own (one without a filter its sheet does not show).
    if constexpr (requires { exporter.exportedQuery(std::move(query)); }) {
        query = exporter.exportedQuery(std::move(query));
    }
    DesktopListExportDefinition definition;
    definition.listName = Export::listName();
    definition.headers = exporter.headers();
    definition.loadPage = [exporter, query = std::move(query)](int pageNum) {
        return pagedListExportPage<Export, Repository>(exporter, query, pageNum);
    };
    // One page after the other, each asked for only once the previous one passed the checks, so a
    // right withdrawn between two pages stops the export before the next request.
    definition.pagesInFlight = 1;
    return definition;
}

template <typename Export, typename Repository>
QCoro::Task<std::optional<QByteArray>>
PagedListExport<Export, Repository>::build(Query query, DesktopListExport::CancelQuery isCancelled,
                                           DesktopListExport::Progress onProgress) const
{
    return DesktopListExport::build(definition(std::move(query)), std::move(isCancelled),
                                    std::move(onProgress));
}

template <typename Export, typename Repository>
QCoro::Task<DesktopListExportOutcome>
PagedListExport<Export, Repository>::run(Query query, QPointer<DesktopListExportRun> run,
                                         std::function<bool()> mayExport,
                                         DesktopSaveLocationChooser chooser) const
{
    // A cancel only stops the export; no cancelling text is shown.
    if (run) {
        run->setKeepsTextOnCancel(true);
    }
    return runDesktopListExport(std::move(run), std::move(mayExport), definition(std::move(query)),
                                std::move(chooser));
}
