/*
 * Hosts the outbound and inbound form pages, and controllers for dialogs, over seeded routes of
 * the local service. The constructor installs the routes, signs in and shows a window whose host
 * carries the edit scope; openOutbound() and openInbound() then put a page into that host, with
 * options whose factory builds its controller. Edit marks, submits and cancels end in plain
 * counters. Tests reach widgets by object name through find() and picker(). Teardown runs from
 * widgets to controllers to the fixture.
 */
#pragma once

#include "features/material_issues/desktop_warehouse_in_controller.h"
#include "features/material_issues/desktop_warehouse_out_controller.h"
#include "features/material_issues/material_issue_api.h"
#include "features/material_issues/material_issue_repository.h"
#include "features/material_issues/pages/desktop_outbound_material_picker.h"
#include "features/material_issues/pages/desktop_warehouse_dialogs.h"
#include "features/material_issues/pages/desktop_warehouse_pages.h"
#include "features/material_issues/warehouse_in_controller.h"
#include "features/material_issues/warehouse_profile_loader.h"
#include "features/projects/project_selector.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/dialogs/desktop_picker_dialog.h"
#include "kit/workspace/desktop_workspace_edit_scope.h"
#include "material_issue_seed.h"
#include "support/api_fixture.h"
#include "support/form_page_actions.h"
#include "support/test_support.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <memory>
#include <type_traits>
#include <vector>

// The material issue form pages over the factory routes of a signed-in client of the local service,
// inside a host with an edit scope that counts its marks.
struct MaterialIssuePageWorld
{
    // First member, so destroyed last: the controllers made by factory() keep a plain pointer to
    // its client.
    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<MaterialIssueRouteState> routes;
    std::unique_ptr<QWidget> window;
    // Owned by the window as its child widget; it dangles once the window is reset.
    QWidget *host = nullptr;
    int changes = 0;
    int saves = 0;
    int submitted = 0;
    int cancelled = 0;
    std::vector<QCoro::Task<void>> dialogs;

    explicit MaterialIssuePageWorld(MaterialIssueRoutesSeed seed = materialIssueSeed(),
                                    QSize size = QSize(1280, 900))
    {
        routes = installMaterialIssueRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        host = new QWidget(window.get());
        host->setObjectName(QStringLiteral("material-issue-test-host"));
        auto *hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(host);
        // The callbacks write into this world's counters, so the world must not be moved or copied
        // while its window exists.
        new DesktopWorkspaceEditScope(
            host, [this] { ++changes; }, [this] { ++saves; }, [](bool) {});
        window->show();
    }

    ~MaterialIssuePageWorld()
    {
        // The widgets go first, since dialogs may still use the controllers disposed below.
        // Deletions posted with deleteLater() are then carried out at once, because the event loop
        // may not run again before the fixture is gone.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<DesktopWarehouseFormController> &made : std::as_const(given)) {
            // A controller that was already deleted, for example along with its parent, reads as
            // null here and is skipped, so none is deleted twice.
            if (made) {
                made->dispose();
                delete made.data();
            }
        }
    }

    // A form controller over the fixture's client: the factory routes of the local service and its
    // profile; what it is made of goes with it.
    template <typename Controller>
    static std::function<Controller *()> factory(ApiClient *client)
    {
        // Only the client pointer is captured, so the function may outlive the options it was put
        // in but not the client. Each call builds a fresh set of repository, project source,
        // delegate and profile loader, and two forms share none of them.
        return [client]() -> Controller * {
            const ApiOperations operations = ApiOperations::of(*client);
            auto *delegate = new WarehouseInController(
                std::make_shared<MaterialIssueRepository>(MaterialIssueApi(operations)),
                std::make_shared<ProjectOptionSource>(operations));
            // Made without a parent because the controller that will own it needs it as a
            // constructor argument. The setParent() calls below close that gap, so deleting the
            // controller deletes both helpers.
            auto *user = new UserWarehouseProfileLoader(nullptr, client);
            auto *made = new Controller(delegate, user);
            delegate->setParent(made);
            user->setParent(made);
            return made;
        };
    }

    // A controller the world disposes at its end, for a dialog.
    template <typename Controller>
    Controller *controller()
    {
        // The factory is called on the spot and the result is recorded for the destructor.
        // Controllers built through options() are not recorded here, since the page calls that
        // factory itself.
        Controller *made = factory<Controller>(fixture.client.get())();
        given.append(made);
        return made;
    }

    QList<QPointer<DesktopWarehouseFormController>> given;

    template <typename Options>
    Options options(std::function<bool()> canSubmit = {})
    {
        Options made;
        using Controller = std::remove_pointer_t<decltype(made.controller)>;
        made.createController = factory<Controller>(fixture.client.get());
        made.canSubmit = std::move(canSubmit);
        made.onSubmitted = [this] { ++submitted; };
        made.onCancel = [this] { ++cancelled; };
        return made;
    }

    // A tab page in the host, once its first load has ended.
    template <typename Page, typename Options>
    Page *openTab(Options options) const
    {
        // The host is the parent, so the page is deleted with the window. A second page opened in
        // the same world is laid out below the first one.
        auto *page = new Page(std::move(options), host);
        host->layout()->addWidget(page);
        page->show();
        // Being loaded is not enough, as the page may still show something other than its form.
        // The result of the wait is not passed on: the page is returned either way.
        waitUntil([page] { return page->isLoaded() && page->isShowingForm(); });
        return page;
    }

    DesktopWarehouseOutPage *openOutbound(std::optional<QString> editId = std::nullopt,
                                          std::function<bool()> canSubmit = {})
    {
        // An absent editId opens a new application, while an id such as "5" opens that stored one
        // for editing. An empty canSubmit is handed on as an empty function.
        auto made = options<DesktopWarehouseOutPageOptions>(std::move(canSubmit));
        made.editBusinessId = std::move(editId);
        return openTab<DesktopWarehouseOutPage>(std::move(made));
    }

    DesktopWarehouseInPage *openInbound(std::optional<QString> editId = std::nullopt,
                                        std::function<bool()> canSubmit = {})
    {
        auto made = options<DesktopWarehouseInPageOptions>(std::move(canSubmit));
        made.editBusinessId = std::move(editId);
        return openTab<DesktopWarehouseInPage>(std::move(made));
    }

    template <typename T>
    T *find(const QString &name) const
    {
        // A closed dialog waiting for deleteLater() is still a child of the window and would be
        // found by its name. Carrying out those deletions first leaves just the live ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window->findChild<T *>(name);
    }

    // The picker of the given name once it shows.
    DesktopPickerDialog *picker(const QString &name) const
    {
        DesktopPickerDialog *found = nullptr;
        // The assignment inside the condition keeps the dialog from the successful try. If it does
        // not show in time, found stays null and the caller gets null.
        waitUntil([&] { return (found = find<DesktopPickerDialog>(name)) != nullptr; });
        return found;
    }

    DesktopPickerDialog *materialPicker() const { return picker(QStringLiteral("outbound-material-picker")); }

    void type(const QString &inputName, const QString &text) const
    {
        typeIntoInput(*window, inputName, text);
    }

    DesktopModalDialog *discardQuestion() const { return formDiscardQuestion(*window); }

    // Project 12 as the picker offers it.
    static DesktopWarehouseProject project12(const DesktopWarehouseFormPage &page)
    {
        (void)page;
        // The ids are strings, as in the routes, so "12" is the same key the returnable rows are
        // asked with.
        DesktopWarehouseProject project;
        project.projectId = QStringLiteral("12");
        project.projectNo = QStringLiteral("XM-012");
        project.projectName = QStringLiteral("华东展厅");
        project.clientName = QStringLiteral("华东建设");
        project.clientPrincipal = QStringLiteral("李总");
        project.projectManagerId = QStringLiteral("31");
        project.projectManagerName = QStringLiteral("王经理");
        return project;
    }
};
