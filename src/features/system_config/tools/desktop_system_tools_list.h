#pragma once

#include "core/list/desktop_query_list.h"
#include "features/system_config/tools/desktop_system_tools_controller.h"

#include <QtCore/QPointer>

#include <functional>

// One system tools kind's list as the shared list page reads and drives it: a query list over the
// kind's controller, whose writes count as the list's change in progress. Its filters are the kind's
// text and select filters and, for a kind with sort fields, "orderByColumn" and "isAsc"; the date range
// travels under the kind's keys ("params[beginTime]", "params[beginCreateTime]", …). Nothing loads
// without the read right. The detail it shows is the controller's prepared record.
class DesktopSystemToolsList final : public DesktopQueryList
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
    DesktopSystemToolsController *tools() const { return m_tools; }
    QList<SystemToolsRecordPtr> records() const;
    // The loaded record with the id; none when the page has no such row.
    SystemToolsRecordPtr recordOf(const QString &id) const;
    // The ticked records, in page order.
    QList<SystemToolsRecordPtr> selectedRecords() const;

private:
    static Source sourceOf(DesktopSystemToolsController *controller, std::function<bool()> mayRead,
                           std::function<void(const QString &id)> showDetail);

    QPointer<DesktopSystemToolsController> m_tools;
    SystemToolsKind m_kind;
};
