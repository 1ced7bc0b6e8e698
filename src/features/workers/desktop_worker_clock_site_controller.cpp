/*
 * Holds the state behind the clock-in site page: the settings, one page of sites, the project
 * names and the running saves, with listeners notified as these change. Loads take a stamp, wait
 * for the repository and store the reply only while the read right holds. Saves go through a chain
 * of refusals, then runSave, which sends the request and reloads what was saved. Since the
 * controller can be destroyed during any wait, code after a co_await first makes sure it still
 * exists before using a member.
 */
#include "features/workers/desktop_worker_clock_site_controller.h"

#include "core/errors.h"
#include "core/list/desktop_list_paging.h"
#include "features/workers/worker_management_repository.h"

#include <QtCore/QPointer>

#include <algorithm>
#include <exception>

namespace {

const QString noCapabilityText = QStringLiteral("请先在租户套餐管理开启工人端打卡能力");
const QString noProjectReadText = QStringLiteral("当前无权读取项目");

// What the settings section, the list and the dialog show of a failure.
QString clockSiteFailureText(const std::exception_ptr &failure)
{
    // Rethrowing is how a std::exception_ptr is sorted by type. Only an ApiException has its own
    // message shown; anything else gets the general text.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException &exception) {
        return exception.message();
    } catch (...) {
        return QStringLiteral("加载或保存失败，请重试");
    }
}

// As a coroutine it keeps the local repository alive in its frame until the look-up ends.
QCoro::Task<QList<WorkerManagementProjectOption>> factoryProjectOptions(QString keyword, int pageNum)
{
    const WorkerManagementRepository repository;
    QList<WorkerManagementProjectOption> options = co_await repository.getProjectOptions(keyword, pageNum);
    co_return options;
}

} // namespace

DesktopWorkerClockSiteController::DesktopWorkerClockSiteController(
    Check attendanceEnabled, Check canCreate, Check canEditSites, Check canReadSites,
    ProjectLoader projectLoader, std::shared_ptr<const DesktopWorkerClockSiteRepository> repository,
    QObject *parent)
    : ChangeNotifier(parent)
    , m_attendanceEnabled(std::move(attendanceEnabled))
    , m_canCreate(std::move(canCreate))
    , m_canEdit(std::move(canEditSites))
    , m_canRead(std::move(canReadSites))
    , m_projectLoader(projectLoader ? std::move(projectLoader) : ProjectLoader(&factoryProjectOptions))
    , m_repository(repository ? std::move(repository)
                              : std::make_shared<const DesktopWorkerClockSiteRepository>())
    , m_configLoad(clockSiteFailureText)
    , m_listLoad(clockSiteFailureText)
{}

DesktopWorkerClockSiteController::~DesktopWorkerClockSiteController() = default;

// Calling an empty std::function would throw std::bad_function_call, hence the test first.
bool DesktopWorkerClockSiteController::holds(const Check &check)
{
    return check && check();
}

bool DesktopWorkerClockSiteController::canRead() const
{
    return !isDisposed() && holds(m_canRead);
}

// The create right alone is not enough: without the read right the answer is false, and canEdit
// follows the same rule.
bool DesktopWorkerClockSiteController::canAdd() const
{
    return canRead() && holds(m_canCreate);
}

bool DesktopWorkerClockSiteController::canEdit() const
{
    return canRead() && holds(m_canEdit);
}

bool DesktopWorkerClockSiteController::attendanceEnabled() const
{
    return !isDisposed() && holds(m_attendanceEnabled);
}

void DesktopWorkerClockSiteController::notify()
{
    notifyListeners();
}

QCoro::Task<void> DesktopWorkerClockSiteController::load()
{
    // QCoro tasks start when called, so both requests are under way before the first wait. Nothing
    // after the waits touches a member.
    QCoro::Task<void> config = loadConfig();
    QCoro::Task<void> list = loadList();
    co_await std::move(config);
    co_await std::move(list);
}

QCoro::Task<void> DesktopWorkerClockSiteController::loadConfig()
{
    if (!canRead()) {
        co_return;
    }
    const quint64 stamp = m_configLoad.start();
    notify();
    // The lambda shares ownership of the repository, so the request can finish even if the
    // controller goes first.
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = m_repository;
    QCoro::Task<bool> read = m_configLoad.await(this, stamp, [repository] { return repository->config(); });
    // On false the reply no longer counts, so return without touching a member.
    if (!co_await std::move(read)) {
        co_return;
    }
    std::optional<DesktopWorkerFactoryConfig> loaded = m_configLoad.take();
    // The right is asked again because it may have been lost during the wait. Without a new value
    // the previous settings and revision stay; the revision rises only when settings are stored.
    if (loaded && holds(m_canRead)) {
        m_config = std::move(loaded);
        ++m_configRevision;
    }
    notify();
}

QCoro::Task<bool> DesktopWorkerClockSiteController::saveConfig(DesktopWorkerFactoryConfig config)
{
    // The running save's action error is left alone. No suspension lies between this test and the
    // flag being set in runSave, so two calls cannot both get through.
    if (isSaving()) {
        co_return false;
    }
    std::optional<QString> refusal;
    if (!canEdit()) {
        refusal = QStringLiteral("当前无权保存设置");
    } else if (!attendanceEnabled()) {
        // Settings can be saved only over a copy that loaded without error and is not being
        // reloaded.
        refusal = noCapabilityText;
    } else if (!m_config || m_configLoad.isLoading() || m_configLoad.error()) {
        refusal = QStringLiteral("请先重新加载开放设置");
    } else {
        refusal = config.validate();
    }
    // Also clears the error of an earlier attempt when nothing is refused.
    m_actionError = refusal;
    if (refusal) {
        notify();
        co_return false;
    }
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = m_repository;
    // Named, not temporaries: GCC 12 mishandles temporaries that live across a co_await.
    std::function<QCoro::Task<void>()> save = [repository, config] { return repository->saveConfig(config); };
    std::function<QCoro::Task<void>()> reload = [this] { return loadConfig(); };
    const bool saved = co_await runSave(&DesktopWorkerClockSiteController::m_savingConfig, std::move(save),
                                        std::move(reload));
    co_return saved;
}

QCoro::Task<bool> DesktopWorkerClockSiteController::runSave(bool DesktopWorkerClockSiteController::*saving,
                                                            std::function<QCoro::Task<void>()> save,
                                                            std::function<QCoro::Task<void>()> reload)
{
    // A QPointer turns null when the controller is destroyed; it is tested after each wait, before
    // any member is used.
    QPointer<DesktopWorkerClockSiteController> self(this);
    this->*saving = true;
    notify();
    std::exception_ptr failure;
    try {
        co_await save();
    } catch (...) {
        failure = std::current_exception();
    }
    // The save's outcome is still known and reported, though there is no state left to update.
    if (!self) {
        co_return !failure;
    }
    if (failure) {
        m_actionError = clockSiteFailureText(failure);
        this->*saving = false;
        notify();
        co_return false;
    }
    // The saving flag stays set during the reload, so no second save can start from outdated data.
    // A failed reload shows in the load's own error and does not turn the result into false.
    co_await reload();
    if (!self) {
        co_return true;
    }
    this->*saving = false;
    notify();
    co_return true;
}

QCoro::Task<void> DesktopWorkerClockSiteController::loadList(std::optional<DesktopWorkerClockSiteQuery> query)
{
    return loadListAt(query ? std::move(*query) : m_query, true);
}

QCoro::Task<void> DesktopWorkerClockSiteController::loadListAt(DesktopWorkerClockSiteQuery query,
                                                               bool movesToLastPage)
{
    if (!canRead()) {
        co_return;
    }
    QPointer<DesktopWorkerClockSiteController> self(this);
    const quint64 stamp = m_listLoad.start();
    // The new query and the empty rows show at once, while the old total stays until the reply.
    // With no rows listed, saveSite refuses updates in the meantime.
    m_query = query;
    m_page.rows.clear();
    notify();
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = m_repository;
    QCoro::Task<bool> read =
        m_listLoad.await(this, stamp, [repository, query] { return repository->list(query); });
    if (!co_await std::move(read)) {
        co_return;
    }
    std::optional<DesktopWorkerClockSiteResult> result = m_listLoad.take();
    if (result && holds(m_canRead)) {
        // With 10 per page, asking for page 5 of 32 sites finds page 4 as the last and loads that.
        // The inner call passes false, so it stores whatever it gets, even if the total has shrunk
        // again.
        const std::optional<int> last =
            movesToLastPage ? DesktopListPaging::lastPageBeyond(query.pageNum, query.pageSize, result->total)
                            : std::nullopt;
        if (last) {
            // The total shrank below the page: the last page instead, once.
            co_await loadListAt(query.atPage(*last), false);
            // The inner load takes its own stamp and notifies by itself; this one goes on only if
            // its stamp is still the current one.
            if (!self || !m_listLoad.isCurrent(stamp)) {
                co_return;
            }
        } else {
            m_page = {std::move(result->rows), result->total};
        }
    }
    notify();
}

QCoro::Task<bool> DesktopWorkerClockSiteController::saveSite(DesktopWorkerClockSite site)
{
    if (isSaving()) {
        co_return false;
    }
    // Decides both which right is needed and whether the site is created or updated.
    const bool isNew = site.siteId.isEmpty();
    // An existing site must be among the rows now shown; one that has left the page is refused as
    // stale.
    const auto listed = [this, &site] {
        return std::any_of(m_page.rows.cbegin(), m_page.rows.cend(),
                           [&site](const DesktopWorkerClockSite &row) { return row.siteId == site.siteId; });
    };
    std::optional<QString> refusal;
    if (!(isNew ? canAdd() : canEdit())) {
        refusal = QStringLiteral("当前无权保存打卡点");
    } else if (!attendanceEnabled()) {
        refusal = noCapabilityText;
    } else if (!isNew && (m_listLoad.isLoading() || m_listLoad.error() || !listed())) {
        refusal = QStringLiteral("记录已失效，请刷新列表后重试");
    } else {
        refusal = site.validate();
    }
    m_actionError = refusal;
    if (refusal) {
        notify();
        co_return false;
    }
    const std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = m_repository;
    std::function<QCoro::Task<void>()> save = [repository, isNew, site] {
        return isNew ? repository->create(site) : repository->update(site);
    };
    // Reads m_query when the save is done, so a filter or page chosen meanwhile is the one
    // reloaded.
    std::function<QCoro::Task<void>()> reload = [this] { return loadList(); };
    const bool saved =
        co_await runSave(&DesktopWorkerClockSiteController::m_savingSite, std::move(save), std::move(reload));
    co_return saved;
}

QCoro::Task<QList<WorkerManagementProjectOption>>
DesktopWorkerClockSiteController::loadProjects(QString keyword, int pageNum)
{
    if (!canRead()) {
        throw StateError(noProjectReadText);
    }
    QPointer<DesktopWorkerClockSiteController> self(this);
    // A local copy keeps the loader alive through the wait even if the controller is destroyed.
    const ProjectLoader loader = m_projectLoader;
    QList<WorkerManagementProjectOption> options = co_await loader(std::move(keyword), pageNum);
    // Options that arrive after the read right is lost are withheld from the caller and not
    // remembered.
    if (!self || !canRead()) {
        throw StateError(noProjectReadText);
    }
    // Names add up over pages and searches; a known id takes the newer name.
    for (const WorkerManagementProjectOption &option : options) {
        m_projectNames.insert(option.projectId, option.projectName);
    }
    notify();
    co_return options;
}

void DesktopWorkerClockSiteController::clearActionError()
{
    m_actionError.reset();
    notify();
}

void DesktopWorkerClockSiteController::refreshAccess()
{
    if (!canRead()) {
        // Dropped before the data is cleared, so a reply in flight cannot fill it again. The query
        // is kept, and a later loadList without arguments repeats it.
        m_configLoad.drop();
        m_listLoad.drop();
        m_config.reset();
        m_page = {};
        m_projectNames.clear();
    }
    notify();
}

void DesktopWorkerClockSiteController::dispose()
{
    // A second call does nothing. Once disposed, every right and the capability answer false.
    if (isDisposed()) {
        return;
    }
    ChangeNotifier::dispose();
}
