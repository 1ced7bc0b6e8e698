#pragma once

#include "core/change_notifier.h"
#include "core/session/management_domain_scope.h"
#include "shell/navigation/desktop_access_snapshot.h"
#include "shell/navigation/desktop_feature_action.h"
#include "shell/navigation/desktop_navigation_entry.h"

#include <QtCore/QList>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class CapabilityContext;
class DesktopMenuContext;
class DesktopWorkerConsoleAccess;
class ManagementPermissionContext;

// One sidebar section with its entries in catalog order.
struct DesktopNavigationSection
{
    QString title;
    QList<DesktopNavigationEntry> entries;
};

// The one place that answers access for a signed-in workspace: the visible sidebar sections and
// whether a feature may be entered or acted on. Answers are never cached: each question reads the
// menu, permission and capability contexts as they are at that moment.
class DesktopNavigationCatalog final : public ChangeNotifier
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNavigationCatalog)

public:
    // Reloads the three access sources; the default forces the menu, permission and capability
    // coordinators of the process.
    using AccessReload = std::function<QCoro::Task<void>()>;

    // Reads the three context holders (StateError "<type> has not been initialized." when one is
    // empty), subscribes to them and to the worker console, and builds the sections at once.
    DesktopNavigationCatalog(ManagementDomainScope scope, DesktopWorkerConsoleAccess *workerManagement,
                             AccessReload reload = {}, QObject *parent = nullptr);
    ~DesktopNavigationCatalog() override;

    const ManagementDomainScope &scope() const { return m_scope; }
    // The sections of the last rebuild.
    const QList<DesktopNavigationSection> &sections() const { return m_sections; }
    DesktopAccessSnapshot snapshot() const;

    bool canEnterFeature(const QString &code) const;
    bool canPerformFeatureAction(const QString &code, DesktopFeatureAction action) const;
    // From the sections of the last rebuild, not from the contexts now.
    bool hasVisibleFeature(const QString &code) const;
    // The fixed work-notice entry followed by the visible entries of the "消息" section.
    QList<DesktopNavigationEntry> messageEntries() const;
    bool isLoading() const;
    bool hasAccessError() const;
    bool canLoadWorkerMenu() const;

    // Reloads the access sources, then the worker console menu when a worker page could open.
    // Never fails: the contexts keep the failure, which hasAccessError reports.
    QCoro::Task<void> refresh();

    void dispose() override;

    // The forced reload of the three coordinators of the process, started in order without waiting
    // in between; an empty coordinator holder fails after the reloads before it were started.
    static QCoro::Task<void> reloadProcessAccessSources();

private:
    void rebuild();
    bool workerRuleAllows(const QString &code) const;
    static QCoro::Task<void> runRefresh(QPointer<DesktopNavigationCatalog> self, AccessReload reload);

    QPointer<DesktopWorkerConsoleAccess> m_workerManagement;
    ManagementDomainScope m_scope;
    QPointer<ManagementPermissionContext> m_permissions;
    QPointer<CapabilityContext> m_capabilities;
    QPointer<DesktopMenuContext> m_menu;
    AccessReload m_reload;
    QList<DesktopNavigationSection> m_sections;
};
