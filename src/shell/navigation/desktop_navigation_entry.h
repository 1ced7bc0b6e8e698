#pragma once

#include "shell/navigation/desktop_destination.h"

#include <QtCore/QString>

// The identity of one workspace tab. Tabs are told apart by id alone; entries have no equality of
// their own.
class DesktopNavigationEntry final
{
public:
    DesktopNavigationEntry(QString id, QString title, DesktopDestination destination);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    DesktopDestination destination() const { return m_destination; }

    // The fixed tabs of the sidebar's Messages item and bell, and of the account menu.
    static DesktopNavigationEntry messages();
    static DesktopNavigationEntry profile();

private:
    QString m_id;
    QString m_title;
    DesktopDestination m_destination;
};

namespace DesktopTabIds {
// The workbench is always present and never an entry of the tab list.
inline constexpr char16_t workbench[] = u"__desktop_workbench__";
inline constexpr char16_t messages[] = u"desktop_messages";
inline constexpr char16_t profile[] = u"desktop_profile";

QString workbenchId();
// "<feature>_edit:<record id>".
QString edit(const QString &featureCode, const QString &recordId);
// "<feature>:resubmit:<business id>".
QString resubmit(const QString &featureCode, const QString &businessId);
// "worker_member_audit:notice:<member id>".
QString workerNotice(const QString &memberId);
} // namespace DesktopTabIds
