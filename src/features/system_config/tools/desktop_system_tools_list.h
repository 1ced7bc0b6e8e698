#pragma once

#include "features/system_config/tools/desktop_system_tools_controller.h"
#include "features/system_records/system_admin_list.h"

#include <functional>

// One system tools kind's list as the shared list page reads and drives it: the administration list
// over the kind's controller. Its filters are the kind's text and select filters and, for a kind with
// sort fields, "orderByColumn" and "isAsc"; the date range travels under the kind's keys
// ("params[beginTime]", "params[beginCreateTime]", …). The detail it shows is the controller's prepared
// record.
class DesktopSystemToolsList final : public SystemAdminList<DesktopSystemToolsController>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopSystemToolsList)

public:
    DesktopSystemToolsList(DesktopSystemToolsController *controller, std::function<bool()> mayRead,
                           std::function<void(const QString &id)> showDetail, QObject *parent = nullptr);
    ~DesktopSystemToolsList() override;

    // The filters the list drives, in their order (the date range apart).
    static QStringList listKeys(SystemToolsKind kind);

    SystemToolsKind kind() const { return m_kind; }
    DesktopSystemToolsController *tools() const { return controller(); }
    // The loaded record with the id; none when the page has no such row.
    SystemToolsRecordPtr recordOf(const QString &id) const;

private:
    static Keys keysOf(DesktopSystemToolsController *controller);
    static void amend(Source &source, QPointer<DesktopSystemToolsController> controller,
                      std::function<void(const QString &id)> showDetail);

    SystemToolsKind m_kind;
};
