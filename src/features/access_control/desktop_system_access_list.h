#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/access_control/desktop_system_access_controller.h"
#include "features/system_records/system_admin_list.h"

#include <functional>
#include <memory>

// The users or roles list as the shared list page reads and drives it: the administration list over
// the controller of its kind. Its filters are the query's, by their request names ("userName", …,
// "status", "deptId"), and the creation time's range travels as "params[beginTime]" and
// "params[endTime]". The ticked rows are the records an edit or a delete acts on: a new query forgets them, a
// reload of the same page keeps those still loaded (never the super administrator's). Beside the users list
// it keeps the department tree whose choice filters it.
class DesktopSystemAccessList final : public SystemAdminList<DesktopSystemAccessController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemAccessList)

public:
    static inline const QString departmentKey = QStringLiteral("deptId");
    static inline const QString statusKey = QStringLiteral("status");

    // The controller is given; once it is gone the list reads empty. `mayRead` is the live read right;
    // `refreshing` runs on every refresh before the reload (what the page shows beside the list is asked
    // again).
    DesktopSystemAccessList(DesktopSystemAccessController *controller, std::function<bool()> mayRead,
                            std::function<void()> refreshing, QObject *parent = nullptr);
    ~DesktopSystemAccessList() override;

    // The text filters of a kind, in their order.
    static QStringList textKeys(SystemAccessKind kind);

    SystemAccessKind kind() const { return m_kind; }
    // The loaded record with the id; none when the page has no such row.
    SystemAccessRecordPtr recordOf(const QString &id) const;

    // The department tree: kept over a failed reload, whose failure's text is `departmentsError`.
    const QList<SystemTreeNode> &departments() const;
    const std::optional<QString> &departmentsError() const { return m_departments.error(); }
    // A reply after a suspension of the controller or the loss of the read right is dropped.
    void loadDepartments();
    void forgetDepartments() { m_departments.clear(); }

    void setSelectedIds(const QSet<QString> &ids) override;
    void clearSelection() override;
    QCoro::Task<void> refresh() override;

private:
    using Ticks = std::shared_ptr<QSet<QString>>;

    DesktopSystemAccessList(DesktopSystemAccessController *controller, std::function<bool()> mayRead,
                            std::function<void()> refreshing, Ticks ticks, QObject *parent);
    static Keys keysOf(DesktopSystemAccessController *controller);
    static void amend(Source &source, QPointer<DesktopSystemAccessController> controller, Ticks ticks);
    static QCoro::Task<void> runDepartments(QPointer<DesktopSystemAccessList> self);

    SystemAccessKind m_kind;
    std::function<bool()> m_mayRead;
    std::function<void()> m_refreshing;
    DesktopLatestLoad<QList<SystemTreeNode>> m_departments;
    Ticks m_ticks;
};
