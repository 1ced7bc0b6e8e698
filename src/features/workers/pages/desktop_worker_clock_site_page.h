#pragma once

#include "features/workers/desktop_worker_clock_site.h"
#include "kit/list_page/desktop_query_list_page_of.h"

#include <QtCore/QPointer>

#include <optional>

class DesktopWorkerClockSiteController;
class DesktopWorkerClockSiteSettingsSection;

struct DesktopWorkerClockSitePageInputs
{
    // The shell's; outlive the page.
    QPointer<DesktopWorkerClockSiteController> sites;
    DesktopWorkspaceContextController *context = nullptr;
};

// What the page holds beside its list: the settings section above it, whether "新增打卡点" was last
// offered and whether a site dialog is open.
struct DesktopWorkerClockSitePageState
{
    QPointer<DesktopWorkerClockSiteSettingsSection> settings;
    std::optional<bool> mayAdd;
    bool dialogOpen = false;
};

// The clock-in site page: the title and the worker-app opening settings above the site list, whose
// filters (project, name, status), "新增打卡点", table and paging are the shared list page over the
// controller's list. The page owns no data beyond its filters; after its first frame the settings
// load beside the list.
class DesktopWorkerClockSitePage final
    : public DesktopQueryListPageOf<DesktopWorkerClockSitePageInputs, DesktopWorkerClockSite,
                                    DesktopWorkerClockSitePageState>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSitePage)

public:
    // The controller and the context outlive the page.
    DesktopWorkerClockSitePage(DesktopWorkerClockSiteController *controller,
                               DesktopWorkspaceContextController *context, QWidget *parent = nullptr);
    ~DesktopWorkerClockSitePage() override;

    DesktopWorkerClockSiteSettingsSection *settings() const;
    // Opens the site dialog for a new site (none) or a row's site; nothing while a save runs, without
    // the capability or without the right.
    void openSite(std::optional<DesktopWorkerClockSite> site);

    static Unit unit();
};
