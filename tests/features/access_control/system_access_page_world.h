/*
 * Runs a real access page against a local service, so a test can drive it and look at what it
 * shows. The constructor installs the routes, starts the service, signs in and builds the
 * controller; open() then creates the page from inputs(), and has to run before the helpers that
 * use the page. Rights, user, save path and picked files are held here and read by callbacks when
 * they run, so a test can change them midway. Most lookups search the page's window, and those for
 * dialogs and toasts poll until a condition holds.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/access_control/pages/desktop_system_access_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "service/department_scope_routes.h"
#include "service/system_access_routes.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <set>

// A users or roles page over the local service, with rights the test changes while it runs.
struct SystemAccessPageWorld
{
    // Declared first and so destroyed last, after the controller and page that work through its
    // client.
    ApiFixture f;
    std::shared_ptr<SystemAccessRouteState> routes;
    // The repository and the page callbacks share this one set, so a changed right reaches both.
    // An empty set allows every action.
    std::shared_ptr<std::set<SystemAccessAction>> denied = std::make_shared<std::set<SystemAccessAction>>();
    std::shared_ptr<QString> currentUser = std::make_shared<QString>(QStringLiteral("1"));
    std::unique_ptr<DesktopSystemAccessController> controller;
    std::unique_ptr<DesktopWorkspaceContextController> context =
        std::make_unique<DesktopWorkspaceContextController>();
    // Declared after controller and context because it gets raw pointers to both and must be
    // destroyed before them.
    std::unique_ptr<DesktopSystemAccessPage> page;
    QTemporaryDir saves;
    std::optional<QString> savePath;
    QList<DesktopPickedLocalFile> picked;
    QList<bool> busyReports;
    QStringList proposedNames;
    // The department business isolation, only where the test asks for it.
    std::shared_ptr<TenantRoutesState> tenant;
    std::shared_ptr<DepartmentScopeRouteState> scopeRoutes;
    std::shared_ptr<const DesktopDepartmentScopeRepository> scopeRepository;

    explicit SystemAccessPageWorld(SystemAccessKind kind,
                                   SystemAccessRoutesSeed seed = sampleSystemAccessSeed(),
                                   std::optional<DepartmentScopeRoutesSeed> scopeSeed = std::nullopt)
    {
        // Routes are installed before the service starts, and sign-in comes before the scope is
        // dereferenced for the API.
        routes = installSystemAccessRoutes(f.service, std::move(seed));
        if (scopeSeed) {
            tenant = installTenantRoutes(f.service);
            scopeRoutes = installDepartmentScopeRoutes(f.service, std::move(*scopeSeed));
        }
        f.service.start();
        f.signIn();
        // The callbacks capture the shared pointers rather than this, so they keep the set and the
        // user id alive themselves.
        auto blocked = denied;
        auto user = currentUser;
        DesktopSystemAccessRepository repository(
            DesktopSystemAccessApi::scoped(*f.client, *f.scope(),
                                           [blocked](SystemAccessKind, SystemAccessAction action) {
                                               return !blocked->contains(action);
                                           }),
            kind, [user] { return *user; });
        // Must happen before the repository is moved into the controller, since it takes its API
        // from it. Without a scope seed the pointer stays null and is handed to the page as null.
        if (scopeRoutes) {
            scopeRepository = std::make_shared<const DesktopDepartmentScopeRepository>(
                DesktopDepartmentScopeApi(repository.api()));
        }
        controller = std::make_unique<DesktopSystemAccessController>(std::move(repository));
        savePath = saves.filePath(QStringLiteral("saved.xlsx"));
    }

    DesktopSystemAccessPageInputs inputs()
    {
        DesktopSystemAccessPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = context.get();
        auto blocked = denied;
        inputs.allowed = [blocked](SystemAccessAction action) { return !blocked->contains(action); };
        // Computed from the rights at this moment, so inputs() has to be called again after the
        // denied set changes.
        inputs.signature = systemActionSignature<SystemAccessAction>(inputs.allowed);
        inputs.onBusyChanged = [this](bool busy) { busyReports.append(busy); };
        inputs.pickImportFiles = [this] { return pickedFiles(picked); };
        inputs.departmentScopeRepository = scopeRepository;
        inputs.saveLocation = [this](DesktopSaveDialogRequest request) {
            // The proposed name is recorded even when savePath is empty, which is how a test plays
            // a cancelled save.
            proposedNames << request.proposedName;
            return chosen(savePath);
        };
        return inputs;
    }

    // The list is taken by value because a coroutine keeps such parameters in its own frame, so
    // later changes to picked don't affect a running pick.
    static QCoro::Task<QList<DesktopPickedLocalFile>> pickedFiles(QList<DesktopPickedLocalFile> files)
    {
        co_return files;
    }
    static QCoro::Task<std::optional<QString>> chosen(std::optional<QString> path) { co_return path; }

    // Opens the page and waits for its first list.
    bool open()
    {
        page = std::make_unique<DesktopSystemAccessPage>(inputs());
        page->resize(1500, 860);
        page->show();
        return idle();
    }
    // No loading alone isn't enough, as that also holds before the first request; a ticket above 0
    // shows a list was asked for. Without the read right that is waived. A users page that may
    // read also waits for departments, so a seed with none never becomes idle.
    bool idle()
    {
        return waitUntil([this] {
            const bool readable = page->can(SystemAccessAction::read);
            return !controller->isLoading() && !controller->isBusy() && !page->dialogs()->isExporting() &&
                   (controller->listTicket() > 0 || !readable) &&
                   (!page->isUsers() || !page->list()->departments().isEmpty() ||
                    !page->can(SystemAccessAction::read));
        });
    }
    // The shell rebuilds the page with the rights as they are now.
    void deny(std::set<SystemAccessAction> actions)
    {
        *denied = std::move(actions);
        // The set is replaced, not extended, so deny({}) restores all rights. It is filled first
        // because inputs() derives the signature from it.
        page->setInputs(inputs());
        QTest::qWait(20);
    }

    QWidget *root() const { return page->window(); }
    // The shown widget of that name (a closed dialog's may linger until it is deleted), else any.
    template <typename T>
    T *find(const QString &name) const
    {
        // Searched from the back, so with a hidden old match followed by a visible new one, the
        // new one is returned. With none visible, the first hidden match is returned.
        const QList<T *> all = root()->findChildren<T *>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(root())) {
                return *it;
            }
        }
        return all.isEmpty() ? nullptr : all.first();
    }
    // Only a shown widget of that name.
    template <typename T>
    T *shown(const QString &name) const
    {
        T *found = find<T>(name);
        return found && found->isVisibleTo(root()) ? found : nullptr;
    }
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *each : root()->findChildren<DesktopModalDialog *>(name)) {
                if (each->isVisible()) {
                    // The loop goes on after a match, so the last visible dialog wins; null means
                    // none appeared in time.
                    found = each;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    bool dialogGone(const QString &name) const
    {
        // Stays false while the page has any dialog open, even one of another name.
        return waitUntil([&] {
            for (DesktopModalDialog *each : root()->findChildren<DesktopModalDialog *>(name)) {
                if (each->isVisible()) {
                    return false;
                }
            }
            // The page forgets its dialog once the closing has run through.
            return page->dialogs()->openDialog() == nullptr;
        });
    }
    SystemAccessRecordPtr record(const QString &id) const
    {
        for (const SystemAccessRecordPtr &row : controller->rows()) {
            if (row->id() == id) {
                return row;
            }
        }
        return nullptr;
    }
    bool toastContaining(const QString &text) const
    {
        return waitUntil([&] {
            for (QWidget *toast :
                 root()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
                // A case-sensitive part of the text is enough, and visibility isn't checked.
                if (toast->accessibleName().contains(text)) {
                    return true;
                }
            }
            return false;
        });
    }
    bool screenshot(const QString &name) const
    {
        // Keeps events running briefly so pending layout and painting can finish before the
        // capture.
        QTest::qWait(150);
        return saveScreenArtifact(root(), name + QStringLiteral(".png"));
    }
};
