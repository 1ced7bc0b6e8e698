#pragma once

#include "core/async/desktop_latest_load.h"
#include "features/system_config/directory/desktop_system_directory_controller.h"
#include "features/system_records/system_admin_list.h"

#include <functional>

// One directory kind's list as the shared list page reads and drives it: the administration list over
// the kind's controller. Its filters are the kind's query keys; the dictionary types' creation time
// travels as "params[beginTime]" and "params[endTime]", and dictionary data keep their type whatever the
// page searches. Beside the list it keeps what the posts' sidebar and the
// notices' columns read: the department tree and the two notice dictionaries.
class DesktopSystemDirectoryList final : public SystemAdminList<DesktopSystemDirectoryController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemDirectoryList)

public:
    using Choices = DesktopSystemDirectoryApi::Choices;

    DesktopSystemDirectoryList(DesktopSystemDirectoryController *controller, std::function<bool()> mayRead,
                               QObject *parent = nullptr);
    ~DesktopSystemDirectoryList() override;

    SystemDirectoryKind kind() const { return m_kind; }
    DesktopSystemDirectoryController *directory() const { return controller(); }
    const SystemDirectoryRecord *recordOf(const QString &id) const { return rowOf(id); }

    // The posts' department tree, kept over a failed reload.
    const DesktopLatestLoad<QList<SystemTreeNode>> &departments() const { return m_departments; }
    void loadDepartments();
    // The notices' "sys_notice_type" and "sys_notice_status".
    const DesktopLatestLoad<Choices> &choices() const { return m_choices; }
    void loadChoices();
    // A lost read right: what was read beside the list goes, a reply still coming is dropped.
    void forgetBeside();

private:
    static Keys keysOf(DesktopSystemDirectoryController *controller);
    static QCoro::Task<void> runDepartments(QPointer<DesktopSystemDirectoryList> self);
    static QCoro::Task<void> runChoices(QPointer<DesktopSystemDirectoryList> self);

    SystemDirectoryKind m_kind;
    std::function<bool()> m_mayRead;
    DesktopLatestLoad<QList<SystemTreeNode>> m_departments;
    DesktopLatestLoad<Choices> m_choices;
};
