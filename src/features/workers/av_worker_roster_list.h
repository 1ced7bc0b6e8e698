#pragma once

#include "core/list/desktop_query_list.h"
#include "features/workers/av_worker_roster.h"

#include <QtCore/QPointer>

#include <optional>

class AvWorkerRosterController;

// The roster's list as the shared list page reads and drives it: a query list over the roster
// controller, whose busy write counts as the list's change in progress, with the applied query under
// the names the page context keeps. The roster opens and removes its records in its own form and
// actions, so the list's detail and delete are not used.
class AvWorkerRosterList final : public DesktopQueryList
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
    // The row of the current page with the id.
    std::optional<AvWorkerRoster> rowWithId(const QString &id) const;
    // The ticked rows in page order.
    QList<AvWorkerRoster> selectedRows() const;

private:
    QPointer<AvWorkerRosterController> m_roster;
};
