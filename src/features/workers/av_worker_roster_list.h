#pragma once

#include "core/list/desktop_query_list_of.h"
#include "features/workers/av_worker_roster.h"

#include <QtCore/QPointer>

class AvWorkerRosterController;

// The roster's list as the shared list page reads and drives it: a query list over the roster
// controller, whose busy write counts as the list's change in progress, with the applied query under
// the names the page context keeps. The roster opens and removes its records in its own form and
// actions, so the list's detail and delete are not used.
class AvWorkerRosterList final : public DesktopQueryListOf<AvWorkerRoster>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AvWorkerRosterList)

public:
    static inline const QString nameKey = QStringLiteral("workerNameSnapshot");
    static inline const QString phoneKey = QStringLiteral("phoneSnapshot");
    static inline const QString statusKey = QStringLiteral("auditStatus");

    // The controller outlives the list.
    explicit AvWorkerRosterList(AvWorkerRosterController *roster, QObject *parent = nullptr);
    ~AvWorkerRosterList() override;

    AvWorkerRosterController *roster() const { return m_roster; }

private:
    QPointer<AvWorkerRosterController> m_roster;
};
