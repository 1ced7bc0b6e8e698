/*
 * Registers how the clock-in site destination builds its page: at creation the factory looks up
 * the shell's worker feature and hands its site controller and page context to a new page.
 */
#include "features/workers/shell/desktop_worker_clock_site_shell_page.h"

#include "features/desktop_av_counterparts.h"
#include "features/workers/pages/desktop_worker_clock_site_page.h"
#include "features/workers/shell/desktop_workers_shell_feature.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"

void registerDesktopWorkerClockSitePage()
{
    DesktopDestinationPageFactory factory;
    factory.create = [](const DesktopDestinationPageRequest &request) -> QWidget * {
        auto *feature = request.state ? request.state->feature<DesktopWorkersShellFeature>() : nullptr;
        if (!feature || !feature->clockSites()) {
            // Without a shell state, a worker feature or its site controller there is nothing to
            // build the page over, so the factory yields none.
            return nullptr;
        }
        return new DesktopWorkerClockSitePage(feature->clockSites(), feature->clockSiteContext());
    };
    factory.padded = false;
    factory.avCounterparts = DesktopAvCounterparts::workers();
    DesktopDestinationPages::registerPage(DesktopDestination::workerClockSites, std::move(factory));
}
