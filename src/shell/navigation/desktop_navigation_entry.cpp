/*
 * Builds the fixed tab entries and the ids of tabs that belong to one record; equal inputs give
 * equal ids, which lets the workspace controller find an open tab again instead of adding a
 * second.
 */
#include "shell/navigation/desktop_navigation_entry.h"

DesktopNavigationEntry::DesktopNavigationEntry(QString id, QString title, DesktopDestination destination)
    : m_id(std::move(id))
    , m_title(std::move(title))
    , m_destination(destination)
{}

DesktopNavigationEntry DesktopNavigationEntry::messages()
{
    return {QString::fromUtf16(DesktopTabIds::messages), QStringLiteral("消息"),
            DesktopDestination::messages};
}

DesktopNavigationEntry DesktopNavigationEntry::profile()
{
    return {QString::fromUtf16(DesktopTabIds::profile), QStringLiteral("个人中心"),
            DesktopDestination::profile};
}

namespace DesktopTabIds {

QString workbenchId()
{
    return QString::fromUtf16(workbench);
}

// Feature "orders" with record "17" gives "orders_edit:17"; an empty record id is not refused and
// gives "orders_edit:".
QString edit(const QString &featureCode, const QString &recordId)
{
    return featureCode + QStringLiteral("_edit:") + recordId;
}

QString resubmit(const QString &featureCode, const QString &businessId)
{
    return featureCode + QStringLiteral(":resubmit:") + businessId;
}

QString workerNotice(const QString &memberId)
{
    return QStringLiteral("worker_member_audit:notice:") + memberId;
}

} // namespace DesktopTabIds
