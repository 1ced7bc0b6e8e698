#pragma once

#include "core/net/api_client.h"
#include "core/session/portal_controller.h"
#include "core/storage/preference_store.h"
#include "core/tenant/desktop_menu_coordinator.h"
#include "core/tenant/management_capability_coordinator.h"
#include "core/tenant/management_permission_coordinator.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_catalog.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"
#include "support/demo_tenant_world.h"
#include "support/shown_texts.h"
#include "support/test_support.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

// Whether a destination of the catalog belongs to the domain's menu.
inline bool destinationServesDomain(const DesktopFeatureSpec &spec, bool av)
{
    switch (spec.domainPolicy) {
    case DesktopFeatureDomainPolicy::shared:
        return true;
    case DesktopFeatureDomainPolicy::factoryOnly:
        return !av;
    case DesktopFeatureDomainPolicy::avOnly:
        return av;
    }
    return false;
}

inline QCoro::Task<void> destinationSignOut()
{
    co_return;
}

// The texts a failed read or parse leaves on a page: the list and form failure forms and the
// reader's own parse notice; and the neutral view of a page the user may not read, since the demo
// accounts hold every right their menu offers.
inline const QStringList &destinationFailureMarks()
{
    static const QStringList marks{
        QStringLiteral("ApiException"),    QStringLiteral("Bad state"),    QStringLiteral("Invalid argument"),
        QStringLiteral("FormatException"), QStringLiteral("数据解析失败"), QStringLiteral("加载失败"),
        QStringLiteral("not found"),       QStringLiteral("请求失败"),     QStringLiteral("当前不可读取")};
    return marks;
}

// A demo tenant signed in with the access its own service grants (menu, permissions and
// capabilities loaded by the client's coordinators), and the real main screen over it.
struct DemoShellWorld : DemoTenantWorld
{
    explicit DemoShellWorld(bool av)
        : DemoTenantWorld(av)
        , access(fixture.registry)
        , preferences(folder.filePath(QStringLiteral("preferences.ini")))
        , portal(PortalStorage(&preferences), QList<AppPortal>{AppPortal::management})
    {
        ApiClient *client = fixture.client.get();
        // Screens that read through the process's client reach the demo as well, as in the demo build.
        ApiClient::setManagementClientForTesting(client);
        const ApiGetOperation get = [client](QString path) { return client->get(std::move(path)); };
        awaitOutcome(portal.restore());
        auto *menu = new DesktopMenuCoordinator(access.menu, &portal, fixture.registry, get);
        auto *capabilities =
            new ManagementCapabilityCoordinator(access.capabilities, &portal, fixture.registry, get);
        auto *permissions =
            new ManagementPermissionCoordinator(access.permissions, &portal, fixture.registry, get);
        DesktopMenuCoordinatorHolder::registerInstance(menu);
        ManagementCapabilityCoordinatorHolder::registerInstance(capabilities);
        ManagementPermissionCoordinatorHolder::registerInstance(permissions);
        menu->start();
        capabilities->start();
        permissions->start();
        accessRead = waitUntil([this] {
            return access.menu->status() == ScopeLoadStatus::ready &&
                   access.capabilities->status() == ScopeLoadStatus::ready &&
                   access.permissions->status() == ScopeLoadStatus::ready;
        });
        if (!accessRead) {
            return;
        }
        DesktopShellServices services;
        services.client = client;
        services.companyGet = get;
        services.startLoads = false;
        page = std::make_unique<DesktopShellPage>(
            DesktopMainScreenArguments{&router, &destinationSignOut, nullptr, *fixture.scope()}, services);
        page->resize(1600, 1000);
        page->show();
        page->state()->startFirstLoads();
    }

    ~DemoShellWorld()
    {
        page.reset();
        ManagementPermissionCoordinatorHolder::release();
        ManagementCapabilityCoordinatorHolder::release();
        DesktopMenuCoordinatorHolder::release();
        ApiClient::setManagementClientForTesting(nullptr);
    }

    std::optional<DesktopNavigationEntry> entry(const QString &code) const
    {
        for (const DesktopNavigationSection &section : page->state()->navigation()->sections()) {
            for (const DesktopNavigationEntry &candidate : section.entries) {
                if (candidate.id() == code) {
                    return candidate;
                }
            }
        }
        return std::nullopt;
    }

    // Waits until the page has sent nothing for a while: its reads answered and shown. It looks every
    // 20 ms and settles once every request has been answered and none has come for 250 ms.
    void settle()
    {
        QDeadlineTimer deadline(std::chrono::seconds(10));
        QElapsedTimer quiet;
        quiet.start();
        std::size_t sent = fixture.service.requestCount();
        while (!deadline.hasExpired()) {
            QTest::qWait(20);
            const std::size_t now = fixture.service.requestCount();
            if (now != sent || fixture.service.requestsInProgress() > 0) {
                sent = now;
                quiet.restart();
            } else if (quiet.elapsed() >= 250) {
                return;
            }
        }
    }

    // The requests since the mark that no demo route answers.
    QStringList unrouted(std::size_t from) const
    {
        QStringList paths;
        const std::vector<ServiceRequest> requests = fixture.service.requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            if (!fixture.service.routes(requests[i].method, requests[i].path)) {
                paths.append(QString::fromStdString(requests[i].method + " " + requests[i].path));
            }
        }
        return paths;
    }

    // The failure texts the screen shows, in labels or toasts.
    QStringList shownFailures() const
    {
        QStringList texts = shownTexts(page.get());
        for (const QWidget *toast :
             page->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->isVisibleTo(page.get())) {
                texts.append(toast->accessibleName());
            }
        }
        QStringList failures;
        for (const QString &text : texts) {
            for (const QString &mark : destinationFailureMarks()) {
                if (text.contains(mark)) {
                    failures.append(text);
                    break;
                }
            }
        }
        return failures;
    }

    AccessWorld access;
    QTemporaryDir folder;
    PreferenceStore preferences;
    PortalController portal;
    DesktopRouter router;
    std::unique_ptr<DesktopShellPage> page;
    bool accessRead = false;
};

// The main screen of the domain kept in `kept`, made anew (and settled) when it is of the other domain:
// one signed-in screen per domain serves every row of a test.
inline DemoShellWorld &keptDemoShellWorld(std::unique_ptr<DemoShellWorld> &kept, bool av)
{
    if (!kept || kept->av != av) {
        // The process's client and the access holders belong to one world at a time.
        kept.reset();
        kept = std::make_unique<DemoShellWorld>(av);
        if (kept->signedIn && kept->accessRead) {
            kept->settle();
        }
    }
    return *kept;
}
