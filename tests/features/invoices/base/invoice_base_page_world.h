#pragma once

#include "core/async/shared_result.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"

#include "service/invoice_base_routes.h"
#include "support/api_fixture.h"
#include "support/base_data_page_world.h"
#include "support/test_support.h"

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
struct InvoiceBasePageWorld : BaseDataPageWorld<InvoiceBasePageWorld<Kind>>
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
    std::unique_ptr<Page> page;

    explicit InvoiceBasePageWorld(InvoiceBaseRoutesSeed seed = sampleInvoiceBaseSeed())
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

    // Opens the page and waits for its first load (which may fail).
    bool open() { return open(Rights()); }
    bool open(Rights flags)
    {
        live = flags;
        typename Kind::Inputs inputs;
        inputs.controller = controller.get();
        inputs.context = &context;
        inputs.access = this->access(flags);
        if constexpr (requires { inputs.busy; }) {
            inputs.busy = [this](bool busy) { busyReports.append(busy); };
        }
        if constexpr (requires { inputs.newExport; }) {
            const typename Kind::Repository exportRepository = repository();
            inputs.newExport = [exportRepository] { return typename Kind::Export(exportRepository); };
        }
        page = std::make_unique<Page>(std::move(inputs));
        this->answerSavesHere();
        page->resize(1400, 860);
        page->show();
        return waitUntil([this] { return page->isRestored() && !controller->isLoading(); });
    }

    bool idle()
    {
        return waitUntil([this] {
            return !controller->isLoading() && !controller->isMutating() && !controller->isDetailLoading() &&
                   !page->isEditOpening();
        });
    }

    std::size_t listRequests() const { return fixture.service.requestCount("GET", Kind::listPath); }

    // The body the service last received for that method and path.
    nlohmann::ordered_json lastBody(const char *method, const char *path) const
    {
        const auto requests = fixture.service.requests(method, path);
        return requests.empty() ? nlohmann::ordered_json() : requests.back().json();
    }
};

using InvoiceIssuerPageWorld = InvoiceBasePageWorld<InvoiceIssuerPageKind>;
using InvoiceItemPageWorld = InvoiceBasePageWorld<InvoiceItemPageKind>;
using InvoiceProfilePageWorld = InvoiceBasePageWorld<InvoiceProfilePageKind>;
