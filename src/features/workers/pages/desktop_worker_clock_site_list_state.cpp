#include "features/workers/pages/desktop_worker_clock_site_list_state.h"

#include "core/errors.h"
#include "features/workers/desktop_worker_clock_site_controller.h"

DesktopWorkerClockSiteListState::DesktopWorkerClockSiteListState(DesktopWorkerClockSiteController *sites,
                                                                 QObject *parent)
    : DesktopListControllerBase(parent)
    , m_sites(sites)
{
    if (m_sites) {
        connect(m_sites, &ChangeNotifier::changed, this, &DesktopWorkerClockSiteListState::follow);
    }
    follow();
}

DesktopWorkerClockSiteListState::~DesktopWorkerClockSiteListState() = default;

void DesktopWorkerClockSiteListState::follow()
{
    if (isDisposed()) {
        return;
    }
    m_total = m_sites ? m_sites->total() : 0;
    m_isLoading = m_sites && m_sites->isListLoading();
    m_error = m_sites ? m_sites->listError() : std::nullopt;
    pruneSelection();
    notifyListeners();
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

DesktopWorkerClockSiteQuery DesktopWorkerClockSiteListState::withFilters(DesktopWorkerClockSiteQuery query,
                                                                         const StoredFilters &values)
{
    if (values.contains(projectKey)) {
        query.projectId = values.value(projectKey);
    }
    if (values.contains(nameKey)) {
        query.siteName = values.value(nameKey).trimmed();
    }
    if (values.contains(statusKey)) {
        query.status = values.value(statusKey);
    }
    return query;
}

QCoro::Task<void> DesktopWorkerClockSiteListState::loadQuery(DesktopWorkerClockSiteQuery query)
{
    QPointer<DesktopWorkerClockSiteController> sites = m_sites;
    // A search or a page change waits until no save runs: the save reloads the list itself.
    if (!sites || isDisposed() || sites->isSaving()) {
        co_return;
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

QCoro::Task<void> DesktopWorkerClockSiteListState::setOrderBy(QString)
{
    co_return;
}

QCoro::Task<void> DesktopWorkerClockSiteListState::changePage(int page, int pageSize)
{
    if (!m_sites) {
        return load();
    }
    return loadQuery(m_sites->query().atPage(page, pageSize));
}

QCoro::Task<void> DesktopWorkerClockSiteListState::applyFilters(StoredFilters values)
{
    if (!m_sites) {
        return load();
    }
    return loadQuery(withFilters(m_sites->query().atPage(1), values));
}

QCoro::Task<void> DesktopWorkerClockSiteListState::applyDateRange(std::optional<QString>,
                                                                  std::optional<QString>)
{
    return applyFilters({});
}

QCoro::Task<void> DesktopWorkerClockSiteListState::applyStored(StoredFilters filters, int page, QString,
                                                               QString)
{
    if (!m_sites) {
        return load();
    }
    bool ok = false;
    const int size = filters.value(QStringLiteral("pageSize")).toInt(&ok);
    const DesktopWorkerClockSiteQuery query =
        withFilters(m_sites->query(), filters)
            .atPage(qMax(1, page), ok && size > 0 ? std::optional<int>(size) : std::nullopt);
    return loadQuery(query);
}

QCoro::Task<void> DesktopWorkerClockSiteListState::resetQuery()
{
    return applyFilters({{projectKey, QString()}, {nameKey, QString()}, {statusKey, QString()}});
}

QCoro::Task<void> DesktopWorkerClockSiteListState::applySearch(StoredFilters values, std::optional<QString>,
                                                               std::optional<QString>)
{
    return applyFilters(std::move(values));
}

QCoro::Task<void> DesktopWorkerClockSiteListState::resetQueryToRange(std::optional<QString>,
                                                                     std::optional<QString>,
                                                                     std::optional<int> pageSize)
{
    if (!m_sites) {
        return load();
    }
    DesktopWorkerClockSiteQuery query = m_sites->query().atPage(1, pageSize);
    query.projectId.clear();
    query.siteName.clear();
    query.status.clear();
    return loadQuery(query);
}

QCoro::Task<void> DesktopWorkerClockSiteListState::loadDetail(QString)
{
    co_return;
}

QCoro::Task<void> DesktopWorkerClockSiteListState::remove(QString)
{
    throw StateError(QStringLiteral("打卡点不可删除"));
    co_return;
}

QCoro::Task<void> DesktopWorkerClockSiteListState::removeMany(QStringList)
{
    throw StateError(QStringLiteral("打卡点不可删除"));
    co_return;
}
