#pragma once

#include "features/workers/desktop_worker_clock_site.h"
#include "kit/list_page/desktop_list_page.h"

#include <QtCore/QPointer>

#include <memory>
#include <optional>

class DesktopWorkerClockSiteController;
class DesktopWorkerClockSiteListState;
class DesktopWorkerClockSiteSettingsSection;

// The clock-in site page: the title and the worker-app opening settings above the site list, whose
// filters (project, name, status), "新增打卡点", table and paging are the shared list page over the
// controller's list. The page owns no data beyond its filters; after its first frame the settings
// load beside the list.
class DesktopWorkerClockSitePage final : public DesktopListPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSitePage)

public:
    // The controller and the context outlive the page.
    DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                               DesktopWorkspaceContextController *context, QWidget *parent = nullptr);
    ~DesktopWorkerClockSitePage() override;

    DesktopWorkerClockSiteSettingsSection *settings() const { return m_settings; }
    // Opens the site dialog for a new site (none) or a row's site; nothing while a save runs, without
    // the capability or without the right.
    void openSite(std::optional<DesktopWorkerClockSite> site);

private:
    // What the definition's parts reach once the page exists.
    struct Shared
    {
        QPointer<DesktopWorkerClockSitePage> page;
        QPointer<DesktopWorkerClockSiteSettingsSection> settings;
        DesktopWorkerClockSiteListState *list = nullptr;
    };
    static DesktopWorkerClockSiteListState *listOf(DesktopWorkerClockSiteController *controller,
                                                   const std::shared_ptr<Shared> &shared);
    DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                               DesktopWorkspaceContextController *context, std::shared_ptr<Shared> shared,
                               QWidget *parent);
    static DesktopListPageDefinition definitionOf(QPointer<DesktopWorkerClockSiteController> controller,
                                                  std::shared_ptr<Shared> shared);
    static QCoro::Task<void> openRow(std::shared_ptr<Shared> shared, QString id);
    void followAccess();
    static QCoro::Task<void> runOpen(QPointer<DesktopWorkerClockSitePage> self,
                                     std::optional<DesktopWorkerClockSite> site);

    QPointer<DesktopWorkerClockSiteController> m_sites;
    DesktopWorkerClockSiteListState *m_list = nullptr;
    DesktopWorkerClockSiteSettingsSection *m_settings = nullptr;
    std::optional<bool> m_mayAdd;
    bool m_dialogOpen = false;
};
