#pragma once

#include "core/async/desktop_latest_load.h"
#include "core/change_notifier.h"
#include "core/list/desktop_list_paging.h"
#include "features/workers/desktop_worker_clock_site_repository.h"
#include "features/workers/worker_management_member_options.h"

#include <QCoro/QCoroTask>

#include <QtCore/QHash>
#include <QtCore/QList>

#include <functional>
#include <memory>
#include <optional>

// The clock-in sites of the signed-in workspace and the tenant's worker-app settings, shared by the
// site page and its dialog. Rights and the tenant capability are asked at every use, so a change of
// menus, rights or capabilities shows at once; `refreshAccess` empties what a lost read right may no
// longer show. Each load is stamped and drops a reply that a newer load, disposal or the loss of the
// read right made stale; only one save runs at a time.
class DesktopWorkerClockSiteController final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSiteController)

public:
    using Check = std::function<bool()>;
    using ProjectLoader =
        std::function<QCoro::Task<QList<WorkerManagementProjectOption>>(QString keyword, int pageNum)>;

    // A missing check answers false; without a loader the factory project options are read, without a
    // repository the factory routes.
    DesktopWorkerClockSiteController(
        Check attendanceEnabled, Check canCreate, Check canEditSites, Check canReadSites,
        ProjectLoader projectLoader = {},
        std::shared_ptr<const DesktopWorkerClockSiteRepository> repository = nullptr,
        QObject *parent = nullptr);
    ~DesktopWorkerClockSiteController() override;

    bool canRead() const;
    bool canAdd() const;
    bool canEdit() const;
    bool attendanceEnabled() const;

    const std::optional<DesktopWorkerFactoryConfig> &config() const { return m_config; }
    int configRevision() const { return m_configRevision; }
    bool isConfigLoading() const { return m_configLoad.isLoading(); }
    const std::optional<QString> &configError() const { return m_configLoad.error(); }

    // The page of sites and their total as the last list load that counted left them.
    const DesktopListPaging::Page<DesktopWorkerClockSite> &page() const { return m_page; }
    const QList<DesktopWorkerClockSite> &sites() const { return m_page.rows; }
    const DesktopWorkerClockSiteQuery &query() const { return m_query; }
    qint64 total() const { return m_page.total; }
    bool isListLoading() const { return m_listLoad.isLoading(); }
    const std::optional<QString> &listError() const { return m_listLoad.error(); }

    // Project id to name, as the project look-ups found them.
    const QHash<QString, QString> &projectNames() const { return m_projectNames; }

    bool isSavingConfig() const { return m_savingConfig; }
    bool isSavingSite() const { return m_savingSite; }
    bool isSaving() const { return m_savingConfig || m_savingSite; }
    const std::optional<QString> &actionError() const { return m_actionError; }

    // The settings and the list together.
    QCoro::Task<void> load();
    // Never throws; does nothing without the read right.
    QCoro::Task<void> loadConfig();
    // False while a save runs or when refused (the action error says why); a reload that fails after
    // the save still answers true and leaves its text in the settings error.
    QCoro::Task<bool> saveConfig(DesktopWorkerFactoryConfig config);
    // Never throws; without a query the current one again. A page beyond the last of the total is
    // read once more at the last page.
    QCoro::Task<void> loadList(std::optional<DesktopWorkerClockSiteQuery> query = std::nullopt);
    // A site without id is created, any other updated; false while a save runs or when refused.
    QCoro::Task<bool> saveSite(DesktopWorkerClockSite site);
    // One page of project options, their names remembered; StateError "当前无权读取项目" without the
    // read right, before or after the look-up.
    QCoro::Task<QList<WorkerManagementProjectOption>> loadProjects(QString keyword, int pageNum);
    void clearActionError();
    // Without the read right: drops loads in flight and forgets the settings, the sites, the total and
    // the project names. Notifies in every case.
    void refreshAccess();

    void dispose() override;

private:
    QCoro::Task<void> loadListAt(DesktopWorkerClockSiteQuery query, bool movesToLastPage);
    // Sets the saving flag, saves, keeps a failure as the action error or reloads; false on failure.
    QCoro::Task<bool> runSave(bool DesktopWorkerClockSiteController::*saving,
                              std::function<QCoro::Task<void>()> save,
                              std::function<QCoro::Task<void>()> reload);
    void notify();
    static bool holds(const Check &check);

    Check m_attendanceEnabled;
    Check m_canCreate;
    Check m_canEdit;
    Check m_canRead;
    ProjectLoader m_projectLoader;
    std::shared_ptr<const DesktopWorkerClockSiteRepository> m_repository;

    // The loads; their replies go on to the settings and the sites while the read right holds.
    DesktopLatestLoad<DesktopWorkerFactoryConfig> m_configLoad;
    DesktopLatestLoad<DesktopWorkerClockSiteResult> m_listLoad;
    std::optional<DesktopWorkerFactoryConfig> m_config;
    int m_configRevision = 0;
    DesktopListPaging::Page<DesktopWorkerClockSite> m_page;
    DesktopWorkerClockSiteQuery m_query;
    QHash<QString, QString> m_projectNames;
    bool m_savingConfig = false;
    bool m_savingSite = false;
    std::optional<QString> m_actionError;
};
