/*
 * Connects the invoice profile, issuer and item pages to the shell. The constructor creates one
 * controller per page on the shell's API operations and keeps a context beside each. Registration
 * pairs each page type with the method here that builds its inputs. Those methods hand out the
 * shared controller and context, and add access rights and, for profiles and items, an export
 * factory only while the shell is there and the feature is not disposed.
 */
#include "features/invoices/shell/desktop_invoice_base_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_feature_ranks.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_item_export.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/desktop_invoice_profile_export.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"
#include "shell/main/desktop_base_data_shell_pages.h"
#include "shell/main/desktop_shell_state.h"

#include <utility>

namespace {

// The shell's client, bound to its scope: a reply for an earlier sign-in is refused. The base data
// lives on the factory routes in either domain.
ApiOperations operationsOf(DesktopShellState &state)
{
    return ApiOperations::of(state.client(), state.scope());
}

} // namespace

DesktopInvoiceBaseShellFeature::DesktopInvoiceBaseShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, profileCode)
{
    const ApiOperations operations = operationsOf(state);
    // Created first but passed to held() last, which puts it at the end of the release order;
    // moving that call up would change the order.
    m_profiles = new DesktopInvoiceProfileController(DesktopInvoiceProfileRepository(operations), this);
    m_profileContext = heldContext();
    // Held in their release order: issuers, items, then profiles.
    m_issuers = held(new DesktopInvoiceIssuerController(DesktopInvoiceIssuerRepository(operations), this));
    m_issuerContext = heldContext();
    m_items = held(new DesktopInvoiceItemController(DesktopInvoiceItemRepository(operations), this));
    m_itemContext = heldContext();
    held(m_profiles);
}

void DesktopInvoiceBaseShellFeature::registerModule()
{
    using Feature = DesktopInvoiceBaseShellFeature;
    // The member pointers below are template arguments, so a page's inputs type and the method
    // building it must change together.
    registerDesktopFeatureModule<Feature>(QStringLiteral("invoice_base"), DesktopFeatureRanks::invoiceBase);
    registerDesktopBaseDataPage<Feature, DesktopInvoiceProfilePage, &Feature::profilePageInputs>(
        DesktopDestination::invoiceProfile);
    registerDesktopBaseDataPage<Feature, DesktopInvoiceIssuerPage, &Feature::issuerPageInputs>(
        DesktopDestination::invoiceIssuer);
    registerDesktopBaseDataPage<Feature, DesktopInvoiceItemPage, &Feature::itemPageInputs>(
        DesktopDestination::invoiceItem);
}

DesktopInvoiceProfilePageInputs DesktopInvoiceBaseShellFeature::profilePageInputs() const
{
    DesktopInvoiceProfilePageInputs inputs;
    inputs.controller = m_profiles;
    inputs.context = m_profileContext;
    // Controller and context are already set here, so the page still gets both, with access and
    // newExport left at their defaults. The check must also come before operationsOf, which
    // dereferences the shell.
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(profileCode, true);
    const ApiOperations operations = operationsOf(*shell());
    // Captured by value, so the factory uses neither this feature nor the shell pointer when it
    // runs later. Each call builds a new export on its own repository.
    inputs.newExport = [operations] {
        return DesktopInvoiceProfileExport(DesktopInvoiceProfileRepository(operations));
    };
    return inputs;
}

DesktopInvoiceIssuerPageInputs DesktopInvoiceBaseShellFeature::issuerPageInputs() const
{
    DesktopInvoiceIssuerPageInputs inputs;
    inputs.controller = m_issuers;
    inputs.context = m_issuerContext;
    if (shell() && !isDisposed()) {
        // Issuers get no export factory, and their flag is false where the two pages with an
        // export pass true.
        inputs.access = baseDataAccess(issuerCode, false);
    }
    return inputs;
}

DesktopInvoiceItemPageInputs DesktopInvoiceBaseShellFeature::itemPageInputs() const
{
    DesktopInvoiceItemPageInputs inputs;
    inputs.controller = m_items;
    inputs.context = m_itemContext;
    if (!shell() || isDisposed()) {
        return inputs;
    }
    inputs.access = baseDataAccess(itemCode, true);
    // Built from the shell anew on each call rather than kept from the constructor, so the export
    // uses the client and scope current when the inputs were made.
    const ApiOperations operations = operationsOf(*shell());
    inputs.newExport = [operations] {
        return DesktopInvoiceItemExport(DesktopInvoiceItemRepository(operations));
    };
    return inputs;
}
