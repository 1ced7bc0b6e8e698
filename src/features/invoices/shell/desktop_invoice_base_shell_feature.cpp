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
    : m_state(&state)
{
    const ApiOperations operations = operationsOf(state);
    m_profiles = new DesktopInvoiceProfileController(DesktopInvoiceProfileRepository(operations), this);
    connect(m_profiles, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_profileContext = new DesktopWorkspaceContextController(this);
    m_issuers = new DesktopInvoiceIssuerController(DesktopInvoiceIssuerRepository(operations), this);
    connect(m_issuers, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_issuerContext = new DesktopWorkspaceContextController(this);
    m_items = new DesktopInvoiceItemController(DesktopInvoiceItemRepository(operations), this);
    connect(m_items, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_itemContext = new DesktopWorkspaceContextController(this);
}

DesktopInvoiceBaseShellFeature::~DesktopInvoiceBaseShellFeature()
{
    dispose();
}

void DesktopInvoiceBaseShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopInvoiceBaseShellFeature>(
        QStringLiteral("invoice_base"), DesktopFeatureRanks::invoiceBase.creation,
        DesktopFeatureRanks::invoiceBase.release);
    using Feature = DesktopInvoiceBaseShellFeature;
    registerDesktopBaseDataPage<Feature, DesktopInvoiceProfilePage, &Feature::profilePageInputs>(
        DesktopDestination::invoiceProfile);
    registerDesktopBaseDataPage<Feature, DesktopInvoiceIssuerPage, &Feature::issuerPageInputs>(
        DesktopDestination::invoiceIssuer);
    registerDesktopBaseDataPage<Feature, DesktopInvoiceItemPage, &Feature::itemPageInputs>(
        DesktopDestination::invoiceItem);
}

void DesktopInvoiceBaseShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    // Issuers, items, then profiles, each controller before its context.
    for (auto [controller, context] :
         {std::pair<ChangeNotifier *, DesktopWorkspaceContextController *>{m_issuers, m_issuerContext},
          {m_items, m_itemContext},
          {m_profiles, m_profileContext}}) {
        disconnect(controller, nullptr, m_state, nullptr);
        controller->dispose();
        context->dispose();
    }
}

DesktopInvoiceProfilePageInputs DesktopInvoiceBaseShellFeature::profilePageInputs() const
{
    DesktopInvoiceProfilePageInputs inputs;
    inputs.controller = m_profiles;
    inputs.context = m_profileContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.access = accessOf(profileCode, true);
    const ApiOperations operations = operationsOf(*m_state);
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
    if (m_state && !m_disposed) {
        inputs.access = accessOf(issuerCode, false);
    }
    return inputs;
}

DesktopInvoiceItemPageInputs DesktopInvoiceBaseShellFeature::itemPageInputs() const
{
    DesktopInvoiceItemPageInputs inputs;
    inputs.controller = m_items;
    inputs.context = m_itemContext;
    if (!m_state || m_disposed) {
        return inputs;
    }
    inputs.access = accessOf(itemCode, true);
    const ApiOperations operations = operationsOf(*m_state);
    inputs.newExport = [operations] {
        return DesktopInvoiceItemExport(DesktopInvoiceItemRepository(operations));
    };
    return inputs;
}

DesktopBaseDataAccess DesktopInvoiceBaseShellFeature::accessOf(const QString &code, bool exports) const
{
    QPointer<const DesktopInvoiceBaseShellFeature> self(this);
    return desktopBaseDataAccess(m_state, code, exports, [self] { return self && !self->m_disposed; });
}
