#include "features/workers/pages/desktop_worker_clock_site_list_state.h"

#include "features/workers/desktop_worker_clock_site_controller.h"

DesktopWorkerClockSiteListState::DesktopWorkerClockSiteListState(DesktopWorkerClockSiteController *sites,
                                                                 QObject *parent)
    : DesktopQueryList(QStringLiteral("打卡点不可删除"), parent)
    , m_sites(sites)
{
    if (m_sites) {
        connect(m_sites, &ChangeNotifier::changed, this, &DesktopWorkerClockSiteListState::followSites);
    }
    followSites();
}

DesktopWorkerClockSiteListState::~DesktopWorkerClockSiteListState() = default;

void DesktopWorkerClockSiteListState::followSites()
{
    follow(m_sites ? m_sites->total() : 0, m_sites && m_sites->isListLoading(),
           m_sites ? m_sites->listError() : std::nullopt);
}

std::optional<DesktopWorkerClockSite> DesktopWorkerClockSiteListState::rowWithId(const QString &id) const
{
    if (m_sites) {
        for (const DesktopWorkerClockSite &site : m_sites->sites()) {
            if (site.siteId == id) {
                return site;
            }
        }
    }
    return std::nullopt;
}

QStringList DesktopWorkerClockSiteListState::rowIds() const
{
    QStringList ids;
    if (m_sites) {
        for (const DesktopWorkerClockSite &site : m_sites->sites()) {
            ids.append(site.siteId);
        }
    }
    return ids;
}

int DesktopWorkerClockSiteListState::pageNum() const
{
    return m_sites ? m_sites->query().pageNum : 1;
}

int DesktopWorkerClockSiteListState::pageSize() const
{
    return m_sites ? m_sites->query().pageSize : 10;
}

QStringList DesktopWorkerClockSiteListState::filterKeys() const
{
    return {projectKey, nameKey, statusKey};
}

QString DesktopWorkerClockSiteListState::filterValue(const QString &key) const
{
    if (!m_sites) {
        return {};
    }
    const DesktopWorkerClockSiteQuery &query = m_sites->query();
    if (key == projectKey) {
        return query.projectId;
    }
    if (key == nameKey) {
        return query.siteName;
    }
    if (key == statusKey) {
        return query.status;
    }
    return {};
}

QCoro::Task<void> DesktopWorkerClockSiteListState::loadQuery(StoredFilters filters, int page, int pageSize)
{
    QPointer<DesktopWorkerClockSiteController> sites = m_sites;
    // A search or a page change waits until no save runs: the save reloads the list itself.
    if (!sites || sites->isSaving()) {
        co_return;
    }
    DesktopWorkerClockSiteQuery query = sites->query().atPage(page, pageSize);
    if (filters.contains(projectKey)) {
        query.projectId = filters.value(projectKey);
    }
    if (filters.contains(nameKey)) {
        query.siteName = filters.value(nameKey).trimmed();
    }
    if (filters.contains(statusKey)) {
        query.status = filters.value(statusKey);
    }
    co_await sites->loadList(std::move(query));
}

QCoro::Task<void> DesktopWorkerClockSiteListState::load()
{
    QPointer<DesktopWorkerClockSiteController> sites = m_sites;
    if (!sites || isDisposed()) {
        co_return;
    }
    co_await sites->loadList();
}
