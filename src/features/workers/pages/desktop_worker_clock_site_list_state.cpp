/*
 * Adapts the clock-in site controller to the shared query list by filling a source with small
 * lambdas. Filters, paging, loading and error are read from the controller at each call, so the
 * source keeps no copy of the query. A search starts from the controller's current query, overlays
 * the given filters, sets the page and passes the result through loadSites to the controller's
 * load.
 */
#include "features/workers/pages/desktop_worker_clock_site_list_state.h"

#include "features/workers/desktop_worker_clock_site_controller.h"

namespace {

using Sites = QPointer<DesktopWorkerClockSiteController>;

QString filterOf(const DesktopWorkerClockSiteQuery &query, const QString &key)
{
    if (key == DesktopWorkerClockSiteListState::projectKey) {
        return query.projectId;
    }
    if (key == DesktopWorkerClockSiteListState::nameKey) {
        return query.siteName;
    }
    if (key == DesktopWorkerClockSiteListState::statusKey) {
        return query.status;
    }
    return {};
}

// Overlays the given filters on the current query. A key missing from the map keeps its present
// value, while a key present with an empty value overwrites it with empty. Only the name is
// trimmed, so " Gate " is searched as "Gate".
DesktopWorkerClockSiteQuery withFilters(DesktopWorkerClockSiteQuery query,
                                        const DesktopListControllerBase::StoredFilters &values)
{
    if (values.contains(DesktopWorkerClockSiteListState::projectKey)) {
        query.projectId = values.value(DesktopWorkerClockSiteListState::projectKey);
    }
    if (values.contains(DesktopWorkerClockSiteListState::nameKey)) {
        query.siteName = values.value(DesktopWorkerClockSiteListState::nameKey).trimmed();
    }
    if (values.contains(DesktopWorkerClockSiteListState::statusKey)) {
        query.status = values.value(DesktopWorkerClockSiteListState::statusKey);
    }
    return query;
}

// Without a query this is a plain reload, which goes ahead even during a save. The arguments are
// taken by value so that the coroutine frame owns them across the await.
QCoro::Task<void> loadSites(Sites sites, std::optional<DesktopWorkerClockSiteQuery> query)
{
    // A search or a page change waits until no save runs: the save reloads the list itself.
    if (!sites || (query && sites->isSaving())) {
        co_return;
    }
    co_await sites->loadList(std::move(query));
}

DesktopQueryList::Source sitesSource(DesktopWorkerClockSiteController *controller)
{
    Sites sites(controller);
    DesktopQueryList::Source source;
    source.controller = controller;
    source.filterKeys = {DesktopWorkerClockSiteListState::projectKey,
                         DesktopWorkerClockSiteListState::nameKey,
                         DesktopWorkerClockSiteListState::statusKey};
    source.filterValue = [sites](const QString &key) { return filterOf(sites->query(), key); };
    source.pageNum = [sites] { return sites->query().pageNum; };
    source.pageSize = [sites] { return sites->query().pageSize; };
    source.state = [sites] {
        return DesktopQueryList::State{0, sites->isListLoading(), sites->listError(), false};
    };
    source.load = [sites] { return loadSites(sites, std::nullopt); };
    source.loadQuery = [sites](DesktopListControllerBase::StoredFilters filters, int page, int pageSize) {
        return loadSites(sites, withFilters(sites->query(), filters).atPage(page, pageSize));
    };
    source.refusal = QStringLiteral("打卡点不可删除");
    return source;
}

} // namespace

// The page reader holds a QPointer and yields an empty page once the controller is gone.
DesktopWorkerClockSiteListState::DesktopWorkerClockSiteListState(DesktopWorkerClockSiteController *sites,
                                                                 QObject *parent)
    : DesktopQueryListOf(sitesSource(sites),
                         {[held = Sites(sites)] { return held ? held->page() : Page(); },
                          [](const DesktopWorkerClockSite &site) { return site.siteId; }},
                         parent)
    , m_sites(sites)
{}

DesktopWorkerClockSiteListState::~DesktopWorkerClockSiteListState() = default;
