#pragma once

#include "core/async/shared_result.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/cost_entries/types/desktop_cost_entry_type_controller.h"
#include "features/cost_entries/types/pages/desktop_cost_entry_type_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/table/desktop_data_table.h"

#include "service/cost_entry_type_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>

#include <memory>

// The cost entry types page over the local service's type routes, signed in to the factory domain.
struct CostEntryTypePageWorld
{
    struct Rights
    {
        bool read = true;
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<CostEntryTypeRoutesState> routes;
    std::unique_ptr<DesktopCostEntryTypeController> controller;
    DesktopWorkspaceContextController context;
    // What the live checks answer.
    Rights live;
    QList<bool> busyReports;
    // The save dialog's answer: a path, or none; while `savePending` is not done the dialog stays open.
    std::optional<QString> savePath;
    std::optional<SharedResult<void>> savePending;
    int saveDialogs = 0;
    std::unique_ptr<DesktopCostEntryTypePage> page;

    explicit CostEntryTypePageWorld(CostEntryTypeRoutesSeed seed = demoCostEntryTypes())
    {
        routes = installCostEntryTypeRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<DesktopCostEntryTypeController>(repository());
    }

    ~CostEntryTypePageWorld() { page.reset(); }

    DesktopCostEntryTypeRepository repository() const
    {
        return DesktopCostEntryTypeRepository(DesktopCostEntryTypeApi(ApiOperations::of(*fixture.client)));
    }

    DesktopBaseDataAccess access(Rights flags)
    {
        DesktopBaseDataAccess result;
        result.read = flags.read;
        result.create = flags.create;
        result.edit = flags.edit;
        result.remove = flags.remove;
        result.exportList = flags.exportList;
        result.canReadNow = [this] { return live.read; };
        result.canCreateNow = [this] { return live.create; };
        result.canEditNow = [this] { return live.edit; };
        result.canDeleteNow = [this] { return live.remove; };
        result.canExportNow = [this] { return live.exportList; };
        return result;
    }

    static QCoro::Task<std::optional<QString>> answerSave(CostEntryTypePageWorld *world)
    {
        ++world->saveDialogs;
        if (world->savePending) {
            const SharedResult<void> pending = *world->savePending;
            co_await pending;
        }
        // co_return of a member moves from it: hand out a copy.
        const std::optional<QString> path = world->savePath;
        co_return path;
    }

    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        DesktopCostEntryTypePageInputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        inputs.busy = [this](bool busy) { busyReports.append(busy); };
        const DesktopCostEntryTypeRepository exportRepository = repository();
        inputs.newExport = [exportRepository] { return DesktopCostEntryTypeExport(exportRepository); };
        page = std::make_unique<DesktopCostEntryTypePage>(std::move(inputs));
        page->setSaveLocationChooser([this](DesktopSaveDialogRequest) { return answerSave(this); });
        page->resize(1400, 900);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    void close() { page.reset(); }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isFormLoading();
        });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return page->window()->findChild<T *>(name);
    }
    template <typename T>
    T *part(const QString &part) const
    {
        return find<T>(DesktopCostEntryTypePage::objectStem + part);
    }

    // The dialog of the window's overlay with that object name, once it is shown.
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *dialog : page->window()->findChildren<DesktopModalDialog *>(name)) {
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }

    QStringList rowIds() const
    {
        QStringList ids;
        for (const DesktopTableRowData &row : page->table()->rows()) {
            ids.append(row.id);
        }
        return ids;
    }

    std::size_t listRequests() const
    {
        return fixture.service.requestCount("GET", "/erp/base/cost-entry-type/list");
    }

    // The tooltips of a row's operation buttons.
    QStringList operations(const QString &id) const
    {
        const DesktopTableColumn &column = page->table()->columns().back();
        for (const DesktopTableRowData &row : page->table()->rows()) {
            if (row.id == id && column.cellBuilder) {
                QStringList tips;
                const std::optional<DesktopTableCell> cell = column.cellBuilder(row, 0);
                for (const DesktopTableCellAction &action :
                     cell ? cell->actions : QList<DesktopTableCellAction>()) {
                    tips.append(action.tooltip);
                }
                return tips;
            }
        }
        return {};
    }

    // Whether a toast with this text stands in the window.
    bool toastShown(const QString &text) const
    {
        for (const QWidget *toast :
             page->window()->findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(text)) {
                return true;
            }
        }
        return false;
    }
};
