#pragma once

#include "core/list/desktop_query_list_of.h"
#include "features/workers/av_worker_roster.h"

#include <QtCore/QPointer>

class AvWorkerRosterController;

// The roster's list as the shared list page reads and drives it: a query list over the roster
// controller's page, whose busy write counts as the list's change in progress, with the applied
// query under the names its filter table keeps. A search, a reset or another page is one load of the
// controller's query, which keeps the detail of an open form. The roster opens and removes its records
// in its own form and actions, so the list's detail and delete are not used.
class AvWorkerRosterList final : public DesktopQueryListOf<AvWorkerRoster>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvWorkerRosterList)

public:
    // The controller outlives the list.
    explicit AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent = nullptr);
    ~AvWorkerRosterList() override;

    AvWorkerRosterController *roster() const { return m_roster; }

private:
    QPointer<AvWorkerRosterController> m_roster;
};
