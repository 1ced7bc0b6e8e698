/*
 * Runs the page of one system tools kind over a local service that also holds object storage and
 * dictionaries. The constructor installs the routes, starts the service, signs in and builds the
 * repository and controller; open() then shows the page and idle() waits for it to settle. File
 * dialogs are replaced by coroutines that answer from savePath and picked, so a test sets these
 * before it triggers a save or an upload. Rights live in one shared set that both the API and the
 * page consult, and deny() changes the set and refreshes the page.
 */
#pragma once

#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/system_config/tools/desktop_system_tools_api.h"
#include "features/system_config/tools/desktop_system_tools_controller.h"
#include "features/system_config/tools/pages/desktop_system_tools_page.h"
#include "kit/detail/desktop_detail_dialog.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/forms/desktop_text_input.h"
#include "service/file_routes.h"
#include "service/system_tools_routes.h"
#include "service/tenant_routes.h"

#include "support/api_fixture.h"
#include "support/screen_artifact.h"
#include "support/test_support.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

#include <memory>
#include <set>

// Makes the kind usable inside a QVariant, which is how Qt Test stores the values of its data
// columns.
Q_DECLARE_METATYPE(SystemToolsKind)

// The system tools of one kind over the local service (the tools routes, the object storage and the
// dictionaries), through the real client, with rights the test takes away as it goes.
struct SystemToolsWorld
{
    ApiFixture f;
    std::shared_ptr<TenantRoutesState> tenant;
    std::shared_ptr<FileRoutesState> files;
    std::shared_ptr<SystemToolsRouteState> routes;
    // Shared by pointer with the closures given to the API and the page, so both see a change to
    // its contents. Replace the contents, not the pointer, or those closures keep reading the old
    // set.
    std::shared_ptr<std::set<SystemToolsAction>> denied = std::make_shared<std::set<SystemToolsAction>>();
    // Optional because it can be built only after the sign-in in the constructor body has produced
    // a scope.
    std::optional<DesktopSystemToolsRepository> repository;
    std::unique_ptr<DesktopSystemToolsController> controller;
    std::unique_ptr<DesktopWorkspaceContextController> context =
        std::make_unique<DesktopWorkspaceContextController>();
    std::unique_ptr<DesktopSystemToolsPage> page;
    QTemporaryDir saves;
    // The path the save dialog answers with; nullopt answers without a path. It starts as
    // saved.bin in the temporary directory, which is removed with this world.
    std::optional<QString> savePath;
    QList<DesktopSystemFile> picked;
    QList<bool> busyReports;

    explicit SystemToolsWorld(SystemToolsKind kind, SystemToolsRoutesSeed seed = sampleSystemToolsSeed())
    {
        TenantSeed tenantSeed;
        addSystemToolsDictionaries(tenantSeed.dictionaries);
        tenant = installTenantRoutes(f.service, std::move(tenantSeed));
        FileSeed fileSeed;
        // The ids 9001 and 9002 are the keys of the details set below, so a stored file and its
        // detail record belong together.
        fileSeed.files = {StoredFile{"9001", "合同.pdf", "application/pdf", "%PDF-1.4 合同"},
                          StoredFile{"9002", "现场.png", "image/png", "PNG bytes"}};
        files = installFileRoutes(f.service, std::move(fileSeed));
        // Assignment through the key replaces whatever the given seed holds for these two ids; its
        // other entries stay.
        seed.fileDetails["9001"] = {{"fileName", "9001.pdf"},   {"originalName", "合同.pdf"},
                                    {"fileSuffix", ".pdf"},     {"createTime", "2026-12-18 10:00:00"},
                                    {"createByName", "管理员"}, {"service", "minio"}};
        seed.fileDetails["9002"] = {{"fileName", "9002.png"}, {"originalName", "现场.png"},
                                    {"fileSuffix", ".png"},   {"createTime", "2026-12-17 10:00:00"},
                                    {"createByName", "张三"}, {"service", "aliyun"}};
        // The tools routes take the file routes' state, so the file routes have to be installed
        // before them.
        routes = installSystemToolsRoutes(f.service, files, std::move(seed));
        f.service.start();
        f.signIn();
        auto blocked = denied;
        // The kind is ignored: a denied action is denied for whatever kind the API is asked about.
        repository.emplace(DesktopSystemToolsApi::scoped(
            [blocked](SystemToolsKind, SystemToolsAction action) { return !blocked->contains(action); },
            *f.scope(), *f.client));
        controller = std::make_unique<DesktopSystemToolsController>(kind, *repository);
        savePath = saves.filePath(QStringLiteral("saved.bin"));
    }

    // The busy list, the picked files and the save path are declared after the page and would be
    // destroyed before it. Resetting the page here keeps them alive for its callbacks until it is
    // gone.
    ~SystemToolsWorld() { page.reset(); }

    const DesktopSystemToolsApi &api() const { return repository->api(); }

    DesktopSystemToolsPageInputs inputs()
    {
        DesktopSystemToolsPageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = context.get();
        auto blocked = denied;
        inputs.allowed = [blocked](SystemToolsAction action) { return !blocked->contains(action); };
        // Computed from the rights as they stand now, which is why deny() builds the inputs anew.
        inputs.signature = systemActionSignature<SystemToolsAction>(inputs.allowed);
        inputs.onBusyChanged = [this](bool busy) { busyReports.append(busy); };
        // Reads savePath when the dialog is asked for, so a test can change it after the page is
        // open.
        inputs.saveLocation = [this](DesktopSaveDialogRequest) { return chosen(savePath); };
        inputs.fileChooser = [this](DesktopFileChooserRequest) { return pickedFiles(picked); };
        return inputs;
    }
    // Takes the list by value so that the coroutine frame owns it and later changes to `picked` do
    // not touch an answer under way.
    static QCoro::Task<std::optional<QList<DesktopSystemFile>>> pickedFiles(QList<DesktopSystemFile> files)
    {
        co_return files;
    }
    static QCoro::Task<std::optional<QString>> chosen(std::optional<QString> path) { co_return path; }

    bool open()
    {
        page = std::make_unique<DesktopSystemToolsPage>(inputs());
        page->resize(1500, 860);
        page->show();
        return idle();
    }
    bool idle()
    {
        return waitUntil([this] {
            // Not loading is also true before the first load begins, so at least one load must
            // have been counted. A page without the read right is let through, since waiting for a
            // load could then run to the timeout.
            return !controller->isLoading() && !controller->isBusy() && !page->isTransferring() &&
                   (controller->loadGeneration() > 0 || !page->can(SystemToolsAction::read));
        });
    }
    void deny(std::set<SystemToolsAction> actions)
    {
        *denied = std::move(actions);
        // The given set replaces the earlier one, so an empty set gives every right back. The page
        // must be open; the short wait after this lets the event loop deliver what the new inputs
        // set off.
        page->setInputs(inputs());
        QTest::qWait(20);
    }

    QWidget *root() const { return page->window(); }
    template <typename T>
    T *find(const QString &name) const
    {
        // Walks the children backwards, so of several widgets with one name the last in child
        // order wins, and hidden ones are passed over. Visibility is judged relative to the
        // window, so an ancestor hidden inside it rules a widget out.
        const QList<T *> all = root()->findChildren<T *>(name);
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if ((*it)->isVisibleTo(root())) {
                return *it;
            }
        }
        return nullptr;
    }
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            found = find<DesktopModalDialog>(name);
            return found != nullptr;
        });
        return found;
    }
    // The dialog shown last, whatever its name.
    DesktopModalDialog *anyDialog() const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            // No break here: the last visible dialog in child order is kept.
            for (DesktopModalDialog *each : root()->findChildren<DesktopModalDialog *>()) {
                if (each->isVisible()) {
                    found = each;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    // The text input of the page's filter with the key.
    DesktopTextInput *filterInput(const QString &key) const
    {
        // The filter's widget is named after the page and the key: page "tools" and key "name"
        // would give "tools-name". Null when no such widget is visible or it holds no text input.
        QWidget *filter = find<QWidget>(page->objectName() + QLatin1Char('-') + key);
        return filter ? filter->findChild<DesktopTextInput *>() : nullptr;
    }
    // The page's detail dialog once shown, waiting up to `timeout` ms.
    DesktopDetailDialog *detail(int timeout = 5000) const
    {
        DesktopDetailDialog *found = nullptr;
        const QString name = page->objectName() + QStringLiteral("-detail");
        // A shorter timeout suits a test that expects no dialog, as the whole time is spent before
        // null is returned.
        waitUntil(
            [&] {
                found = find<DesktopDetailDialog>(name);
                return found != nullptr;
            },
            std::chrono::milliseconds(timeout));
        return found;
    }
    SystemToolsRecordPtr record(const QString &id) const
    {
        // Searches only the records the controller holds now; an id outside them gives null.
        for (const SystemToolsRecordPtr &row : controller->records()) {
            if (row->id() == id) {
                return row;
            }
        }
        return nullptr;
    }
    std::size_t requests(const std::string &method, const std::string &path) const
    {
        return f.service.requestCount(method, path);
    }
    bool screenshot(const QString &name) const
    {
        // Gives pending layout and painting time to finish before the picture is taken.
        QTest::qWait(150);
        return saveScreenArtifact(root(), name + QStringLiteral(".png"));
    }
};
