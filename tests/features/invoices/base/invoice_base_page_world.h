#pragma once

#include "core/async/shared_result.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"
#include "kit/dialogs/desktop_modal_dialog.h"
#include "kit/table/desktop_data_table.h"

#include "service/invoice_base_routes.h"
#include "support/api_fixture.h"
#include "support/test_support.h"

#include <QtWidgets/QLabel>

#include <memory>

// What differs between the invoice base-data pages of the world below.
struct InvoiceIssuerPageKind
{
    using Page = DesktopInvoiceIssuerPage;
    using Controller = DesktopInvoiceIssuerController;
    using Repository = DesktopInvoiceIssuerRepository;
    using Inputs = DesktopInvoiceIssuerPageInputs;
    static constexpr const char *listPath = "/erp/invoiceIssuer/list";
};

struct InvoiceItemPageKind
{
    using Page = DesktopInvoiceItemPage;
    using Controller = DesktopInvoiceItemController;
    using Repository = DesktopInvoiceItemRepository;
    using Inputs = DesktopInvoiceItemPageInputs;
    using Export = DesktopInvoiceItemExport;
    static constexpr const char *listPath = "/erp/base/invoice-item/list";
};

struct InvoiceProfilePageKind
{
    using Page = DesktopInvoiceProfilePage;
    using Controller = DesktopInvoiceProfileController;
    using Repository = DesktopInvoiceProfileRepository;
    using Inputs = DesktopInvoiceProfilePageInputs;
    using Export = DesktopInvoiceProfileExport;
    static constexpr const char *listPath = "/erp/base/invoice-profile/list";
};

// An invoice base-data page over the local service's invoice base routes through the real client,
// signed in to the factory domain, with rights the test changes as it goes.
template <typename Kind>
struct InvoiceBasePageWorld
{
    using Page = typename Kind::Page;
    using Controller = typename Kind::Controller;

    struct Rights
    {
        bool create = true;
        bool edit = true;
        bool remove = true;
        bool exportList = true;
    };

    ApiFixture fixture{LocalService::Protocol::Http};
    std::shared_ptr<InvoiceBaseRouteState> routes;
    std::unique_ptr<Controller> controller;
    DesktopWorkspaceContextController context;
    // What the live checks answer.
    Rights live;
    QList<bool> busyReports;
    // The export's save dialog answer.
    std::optional<QString> savePath;
    int saveDialogs = 0;
    std::unique_ptr<Page> page;

    explicit InvoiceBasePageWorld(InvoiceBaseRoutesSeed seed = demoInvoiceBaseSeed())
    {
        routes = installInvoiceBaseRoutes(fixture.service, std::move(seed));
        fixture.signIn();
        controller = std::make_unique<Controller>(repository());
    }

    ~InvoiceBasePageWorld() { page.reset(); }

    typename Kind::Repository repository() const
    {
        return typename Kind::Repository(ApiOperations::of(*fixture.client));
    }

    DesktopBaseDataAccess access(Rights flags)
    {
        DesktopBaseDataAccess result;
        result.read = true;
        result.create = flags.create;
        result.edit = flags.edit;
        result.remove = flags.remove;
        result.exportList = flags.exportList;
        result.canReadNow = [] { return true; };
        result.canCreateNow = [this] { return live.create; };
        result.canEditNow = [this] { return live.edit; };
        result.canDeleteNow = [this] { return live.remove; };
        result.canExportNow = [this] { return live.exportList; };
        return result;
    }

    // The shell rebuilds the page with fewer (or more) rights.
    void grant(Rights flags)
    {
        live = flags;
        page->setAccess(access(flags));
    }

    static QCoro::Task<std::optional<QString>> answerSave(InvoiceBasePageWorld *world)
    {
        ++world->saveDialogs;
        // co_return of a member moves from it: hand out a copy.
        const std::optional<QString> path = world->savePath;
        co_return path;
    }

    // Opens the page and waits for its first load (which may fail).
    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        live = flags;
        typename Kind::Inputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = access(flags);
        if constexpr (requires { inputs.busy; }) {
            inputs.busy = [this](bool busy) { busyReports.append(busy); };
        }
        if constexpr (requires { inputs.newExport; }) {
            const typename Kind::Repository exportRepository = repository();
            inputs.newExport = [exportRepository] { return typename Kind::Export(exportRepository); };
        }
        page = std::make_unique<Page>(std::move(inputs));
        page->setSaveLocationChooser([this](DesktopSaveDialogRequest) { return answerSave(this); });
        page->resize(1400, 860);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    void close() { page.reset(); }

    // The window the page and its overlay dialogs stand in.
    QWidget *root() const { return static_cast<QWidget *>(page.get())->window(); }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isDetailLoading() &&
                   !page->isEditOpening();
        });
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return root()->template findChild<T *>(name);
    }
    template <typename T>
    T *part(const QString &part) const
    {
        return find<T>(Page::objectStem + part);
    }

    // The shown dialog of the window's overlay with that object name, once it is there.
    DesktopModalDialog *dialog(const QString &name) const
    {
        DesktopModalDialog *found = nullptr;
        waitUntil([&] {
            for (DesktopModalDialog *dialog : root()->template findChildren<DesktopModalDialog *>(name)) {
                if (dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        });
        return found;
    }
    DesktopModalDialog *formDialog() const
    {
        return dialog(Page::objectStem + QStringLiteral("-form-dialog"));
    }
    DesktopModalDialog *deleteDialog() const
    {
        return dialog(Page::objectStem + QStringLiteral("-delete-dialog"));
    }

    // Whether a dialog of that name is shown now (a closed one may linger until it is deleted).
    bool dialogShown(const QString &name) const
    {
        const QList<DesktopModalDialog *> dialogs = root()->template findChildren<DesktopModalDialog *>(name);
        return std::any_of(dialogs.cbegin(), dialogs.cend(), [](const DesktopModalDialog *dialog) {
            return dialog->isVisibleTo(dialog->window());
        });
    }

    // The editor of the open form dialog.
    template <typename Fields>
    Fields *fields() const
    {
        Fields *found = nullptr;
        waitUntil([&] {
            for (Fields *fields : root()->template findChildren<Fields *>()) {
                if (fields->isVisible() && fields->isFilled()) {
                    found = fields;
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
    QStringList cellsOf(const QString &id) const
    {
        for (const DesktopTableRowData &row : page->table()->rows()) {
            if (row.id == id) {
                return row.cells;
            }
        }
        return {};
    }

    std::size_t listRequests() const { return fixture.service.requestCount("GET", Kind::listPath); }

    // The labels of a row's operations.
    QStringList operations(const QString &id) const
    {
        const DesktopTableColumn &column = page->table()->columns().back();
        for (const DesktopTableRowData &row : page->table()->rows()) {
            if (row.id == id && column.cellBuilder) {
                QStringList labels;
                const std::optional<DesktopTableCell> cell = column.cellBuilder(row, 0);
                for (const DesktopTableCellAction &action :
                     cell ? cell->actions : QList<DesktopTableCellAction>()) {
                    labels.append(action.tooltip);
                }
                return labels;
            }
        }
        return {};
    }

    // Runs the operation of a row with that label, as a click does.
    bool runOperation(const QString &id, const QString &label) const
    {
        const DesktopTableColumn &column = page->table()->columns().back();
        for (const DesktopTableRowData &row : page->table()->rows()) {
            if (row.id != id || !column.cellBuilder) {
                continue;
            }
            const std::optional<DesktopTableCell> cell = column.cellBuilder(row, 0);
            for (const DesktopTableCellAction &action :
                 cell ? cell->actions : QList<DesktopTableCellAction>()) {
                if (action.tooltip == label && action.onPressed) {
                    action.onPressed();
                    return true;
                }
            }
        }
        return false;
    }

    // The shown text of the label with that name.
    QString lineText(const QString &name) const
    {
        for (const QLabel *label : root()->template findChildren<QLabel *>(name)) {
            if (label->isVisibleTo(label->window())) {
                return label->text();
            }
        }
        return QString();
    }

    // The question or notice a confirmation dialog shows now.
    static QString dialogMessage(const DesktopModalDialog *dialog)
    {
        for (const QLabel *label : dialog->findChildren<QLabel *>(QStringLiteral("desktop-modal-message"))) {
            if (label->isVisibleTo(dialog)) {
                return label->text();
            }
        }
        return QString();
    }

    // Whether a toast with this text stands in the window.
    bool toastShown(const QString &text) const
    {
        for (const QWidget *toast :
             root()->template findChildren<QWidget *>(QStringLiteral("desktop-toast-semantics"))) {
            if (toast->accessibleName().endsWith(text)) {
                return true;
            }
        }
        return false;
    }
};

using InvoiceIssuerPageWorld = InvoiceBasePageWorld<InvoiceIssuerPageKind>;
using InvoiceItemPageWorld = InvoiceBasePageWorld<InvoiceItemPageKind>;
using InvoiceProfilePageWorld = InvoiceBasePageWorld<InvoiceProfilePageKind>;
