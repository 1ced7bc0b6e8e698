#pragma once

#include "core/list/desktop_query_list_of.h"
#include "features/workers/desktop_worker_clock_site.h"

#include <QtCore/QPointer>

class DesktopWorkerClockSiteController;

// The site list of the clock-in site controller as the shared list page reads and drives it: the
// page's query, rows, loading and failure are the controller's, and every search, reset and page
// change is one of its list loads (which moves to the last page of a smaller total). Nothing is
// sorted, opened in a detail or deleted here, and nothing is searched while a save runs.
class DesktopWorkerClockSiteListState final : public DesktopQueryListOf<DesktopWorkerClockSite>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopWorkerClockSiteListState)

public:
    static inline const QString projectKey = QStringLiteral("projectId");
    static inline const QString nameKey = QStringLiteral("siteName");
    static inline const QString statusKey = QStringLiteral("status");

    explicit DesktopWorkerClockSiteListState(DesktopWorkerClockSiteController *sites,
                                             QObject *parent = nullptr);
    ~DesktopWorkerClockSiteListState() override;

    DesktopWorkerClockSiteController *sites() const { return m_sites; }

private:
    QPointer<DesktopWorkerClockSiteController> m_sites;
};
