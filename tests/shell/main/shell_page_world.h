#pragma once

#include "core/net/api_client.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_page.h"
#include "shell/navigation/desktop_router.h"

#include "shell/navigation/access_world.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <memory>

// A signed-in registry with its access contexts, the router of the root, and main screens made for
// its scopes without any request leaving the process.
class ShellPageWorld final
{
public:
    // Features granted by default: two plain pages and one protected page.
    static QStringList defaultFeatures()
    {
        return {QStringLiteral("base_ratio"), QStringLiteral("base_supplier"),
                QStringLiteral("warning_configuration")};
    }

    ShellPageWorld() = default;
    // Signed in to the given business domain.
    explicit ShellPageWorld(ManagementBusinessDomain domain)
        : scope(world.signIn(domain))
    {}

    static QStringList capabilities()
    {
        return {QStringLiteral("project_payment"), QStringLiteral("admin_payment"),
                QStringLiteral("project_cost_entry"), QStringLiteral("material_issue"),
                QStringLiteral("inventory_ledger")};
    }

    // The reads a feature starts by itself fail at once on a port where nothing listens, instead of
    // waiting on the production host's name, which on a busy machine outlasted the tests' waits.
    ApiClient offlineClient{SessionRealm::management, QStringLiteral("https://127.0.0.1:9/prod-api"),
                            QStringLiteral("0123456789abcdef0123456789abcdef")};

    ~ShellPageWorld()
    {
        page.reset();
        router.reset();
    }

    void grant(const QStringList &codes)
    {
        world.loadAll(scope, {QStringLiteral("*:*:*")}, capabilities(), AccessWorld::menuGranting(codes));
    }

    DesktopMainScreenArguments arguments()
    {
        return DesktopMainScreenArguments{router.get(), [this] { return countSignOut(this); }, nullptr,
                                          scope};
    }

    DesktopShellPage *open(bool show = true)
    {
        DesktopShellServices services;
        services.startLoads = false;
        services.client = &offlineClient;
        page = std::make_unique<DesktopShellPage>(arguments(), services);
        page->resize(1440, 900);
        if (show) {
            page->show();
            QTest::qWait(1);
        }
        settle();
        return page.get();
    }

    DesktopShellState *state() const { return page->state(); }

    // Lets the pending rebuild and deferred deletions run.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    DesktopNavigationEntry entry(const QString &code) const
    {
        for (const DesktopNavigationSection &section : state()->navigation()->sections()) {
            for (const DesktopNavigationEntry &candidate : section.entries) {
                if (candidate.id() == code) {
                    return candidate;
                }
            }
        }
        return DesktopNavigationEntry(code, code, DesktopDestination::workbench);
    }

    QStringList tabIds() const
    {
        QStringList ids;
        for (const DesktopNavigationEntry &tab : state()->workspace()->tabs()) {
            ids.append(tab.id());
        }
        return ids;
    }

    static QCoro::Task<void> countSignOut(ShellPageWorld *self)
    {
        ++self->signOuts;
        co_return;
    }

    AccessWorld world;
    ManagementDomainScope scope = world.signIn();
    std::unique_ptr<DesktopRouter> router = std::make_unique<DesktopRouter>();
    std::unique_ptr<DesktopShellPage> page;
    int signOuts = 0;
};

// Every visible label text under the widget.
inline QStringList visibleTexts(const QWidget *root)
{
    QStringList texts;
    for (const QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root->window())) {
            texts.append(label->text());
        }
    }
    return texts;
}

// The modal dialogs shown over the window.
inline int openDialogs(QWidget *window)
{
    int count = 0;
    for (auto *dialog : window->findChildren<DesktopModalDialog *>()) {
        count += dialog->isVisible() ? 1 : 0;
    }
    return count;
}

// The page a tab keeps, whether or not the shell framed it.
template <typename T>
T *pageOf(QWidget *kept)
{
    if (auto *page = qobject_cast<T *>(kept)) {
        return page;
    }
    return kept ? kept->findChild<T *>() : nullptr;
}
