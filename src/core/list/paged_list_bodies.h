#pragma once

// The bodies of the paged-list templates. Only a list's own source includes this, to instantiate
// its API, repository and export once (`template class PagedListApi<…Traits>;`); every other file
// sees the declarations and the list header's `extern template`.

#include "core/async/on_thread_pool.h"
#include "core/export/desktop_list_export_run.h"
#include "core/list/paged_list.h"
#include "core/list/paged_list_export.h"

#include <memory>
#include <type_traits>
#include <utility>

template <typename ListTraits>
requires PagedListTraits<ListTraits> PagedListApi<ListTraits>::PagedListApi(ApiOperations operations)
    : m_routes(std::move(operations), Traits::routeTexts())
{}

// A page whose rows are read on the thread pool once there are `onPoolFrom` of them: the rows, and
// the release of the JSON tree the pool decoded, stay off the GUI thread.
template <typename Result, typename Row>
QCoro::Task<Result> pagedListPageReadOnPool(PagedListRoutes routes, QueryParameters parameters,
                                            qsizetype onPoolFrom)
{
    QCoro::Task<PagedListAnswer> load = routes.listAnswer(std::move(parameters));
    PagedListAnswer answer = co_await std::move(load);
    if (qsizetype(answer.rows().size()) < onPoolFrom) {
        co_return pagedListPageOf<Result, Row>(answer);
    }
    QCoro::Task<Result> read =
        onThreadPool([answer = std::move(answer)] { return pagedListPageOf<Result, Row>(answer); });
    co_return co_await std::move(read);
}

// A page whose rows are read as its answer is parsed (on the thread pool for a long one, beside the
// parse): no tree is built for them and none is left to free.
template <typename Result, typename Row>
QCoro::Task<Result> pagedListPageStreamed(PagedListRoutes routes, QueryParameters parameters)
{
    auto rows = std::make_shared<QList<Row>>();
    PagedListRowStream stream;
    stream.keys = Row::textKeys();
    stream.restart = [rows] { rows->clear(); };
    stream.read = [rows](const JsonRowTexts &row) { rows->append(Row::fromTexts(row)); };
    QCoro::Task<qint64> load = routes.listStreamed(std::move(parameters), std::move(stream));
    Result result;
    result.total = co_await std::move(load);
    result.rows = std::move(*rows);
    co_return result;
}

// A row that reads its fields from a streamed answer's texts.
template <typename Row>
concept PagedListStreamedRow = requires(const JsonRowTexts &texts)
{
    Row::fromTexts(texts);
    Row::textKeys();
};

template <typename ListTraits>
requires PagedListTraits<ListTraits>
bool PagedListApi<ListTraits>::readsRowsAsParsed() const
{
    if constexpr (PagedListStreamedRow<Row>) {
        return m_routes.streamsRows();
    } else {
        return false;
    }
}

template <typename ListTraits>
requires PagedListTraits<ListTraits> QCoro::Task<typename PagedListApi<ListTraits>::Page>
PagedListApi<ListTraits>::list(Query query)
const
{
    // A row that reads its fields from a streamed answer's texts is read so wherever the GET allows.
    if constexpr (PagedListStreamedRow<Row>) {
        if (m_routes.streamsRows()) {
            return pagedListPageStreamed<Page, Row>(m_routes, query.toQueryParameters());
        }
    }
    if constexpr (requires { Traits::readRowsOnPoolFrom; }) {
        return pagedListPageReadOnPool<Page, Row>(m_routes, query.toQueryParameters(),
                                                  Traits::readRowsOnPoolFrom);
    } else {
        return pagedListPage<Page, Row>(m_routes, query.toQueryParameters());
    }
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
    // One page after the other by default, each asked for only once the previous one passed the
    // checks, so a right withdrawn between two pages stops the export before the next request.
    if constexpr (requires { Export::readsOnePageAtATime; }) {
        if (Export::readsOnePageAtATime) {
            definition.pagesInFlight = 1;
        }
    } else {
        definition.pagesInFlight = 1;
    }
    return definition;
}

// Whether a cancel only stops the export, with no cancelling text shown.
template <typename Export>
constexpr bool pagedListExportKeepsTextOnCancel()
{
    if constexpr (requires { Export::keepsTextOnCancel; }) {
        return Export::keepsTextOnCancel;
    } else {
        return true;
    }
}

template <typename Export, typename Repository>
QCoro::Task<std::optional<DesktopListExportDefinition>>
pagedListPreparedDefinition(typename PagedListExport<Export, Repository>::Preparation prepare,
                            typename PagedListExport<Export, Repository>::Query query,
                            DesktopListExport::CancelQuery stopped)
{
    QCoro::Task<std::optional<Export>> made = prepare(std::move(stopped));
    const std::optional<Export> exporter = co_await std::move(made);
    if (!exporter) {
        co_return std::nullopt;
    }
    // The shared definition, also where an export declares a `definition` of its own.
    const PagedListExport<Export, Repository> &shared = *exporter;
    co_return shared.definition(std::move(query));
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
    if (run && pagedListExportKeepsTextOnCancel<Export>()) {
        run->setKeepsTextOnCancel(true);
    }
    return runDesktopListExport(std::move(run), std::move(mayExport), definition(std::move(query)),
                                std::move(chooser));
}

template <typename Export, typename Repository>
QCoro::Task<DesktopListExportOutcome> PagedListExport<Export, Repository>::runPrepared(
    Query query, Preparation prepare, QPointer<DesktopListExportRun> run, std::function<bool()> mayExport,
    DesktopSaveLocationChooser chooser)
{
    if (run && pagedListExportKeepsTextOnCancel<Export>()) {
        run->setKeepsTextOnCancel(true);
    }
    DesktopListExportPreparation ready = [prepare = std::move(prepare),
                                          query = std::move(query)](DesktopListExport::CancelQuery stopped) {
        return pagedListPreparedDefinition<Export, Repository>(prepare, query, std::move(stopped));
    };
    return runDesktopListExport(std::move(run), std::move(mayExport), std::move(ready), std::move(chooser));
}
