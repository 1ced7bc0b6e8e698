#include "features/invoices/shell/desktop_invoice_base_shell_feature.h"

#include "core/net/api_operations.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/desktop_features.h"
#include "features/invoices/base/desktop_invoice_issuer_controller.h"
#include "features/invoices/base/desktop_invoice_item_controller.h"
#include "features/invoices/base/desktop_invoice_item_export.h"
#include "features/invoices/base/desktop_invoice_profile_controller.h"
#include "features/invoices/base/desktop_invoice_profile_export.h"
#include "features/invoices/base/pages/desktop_invoice_issuer_page.h"
#include "features/invoices/base/pages/desktop_invoice_item_page.h"
#include "features/invoices/base/pages/desktop_invoice_profile_page.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_feature_action.h"

#include <utility>

namespace {

DesktopInvoiceBaseShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopInvoiceBaseShellFeature>() : nullptr;
}

// The shell's client, bound to its scope: a reply for an earlier sign-in is refused. The base data
// lives on the factory routes in either domain.
ApiOperations operationsOf(DesktopShellState &state)
{
    return ApiOperations::of(state.client(), state.scope());
}

template <typename Page, typename Inputs>
void refreshAccess(QWidget *widget, const Inputs &inputs)
{
    if (auto *page = qobject_cast<Page *>(widget)) {
        page->setAccess(inputs.access);
    }
}

QWidget *createProfilePage(const DesktopDestinationPageRequest &request)
{
    DesktopInvoiceBaseShellFeature *feature = featureOf(request);
    return feature ? new DesktopInvoiceProfilePage(feature->profilePageInputs()) : nullptr;
}

QWidget *createIssuerPage(const DesktopDestinationPageRequest &request)
{
    DesktopInvoiceBaseShellFeature *feature = featureOf(request);
    return feature ? new DesktopInvoiceIssuerPage(feature->issuerPageInputs()) : nullptr;
}

QWidget *createItemPage(const DesktopDestinationPageRequest &request)
{
    DesktopInvoiceBaseShellFeature *feature = featureOf(request);
    return feature ? new DesktopInvoiceItemPage(feature->itemPageInputs()) : nullptr;
}

// The rights shown are those of the latest update; a lost right closes the page's open dialog and the
// actions check again when they run.
void refreshProfilePage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    if (DesktopInvoiceBaseShellFeature *feature = featureOf(request)) {
        refreshAccess<DesktopInvoiceProfilePage>(widget, feature->profilePageInputs());
    }
}

void refreshIssuerPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    if (DesktopInvoiceBaseShellFeature *feature = featureOf(request)) {
        refreshAccess<DesktopInvoiceIssuerPage>(widget, feature->issuerPageInputs());
    }
}

void refreshItemPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    if (DesktopInvoiceBaseShellFeature *feature = featureOf(request)) {
        refreshAccess<DesktopInvoiceItemPage>(widget, feature->itemPageInputs());
    }
}

void registerPage(DesktopDestination destination,
                  QWidget *(*create)(const DesktopDestinationPageRequest &request),
                  void (*refresh)(QWidget *page, const DesktopDestinationPageRequest &request))
{
    DesktopDestinationPageFactory factory;
    factory.create = create;
    factory.refresh = refresh;
    // The base-data pages fill their tab edge to edge.
    factory.padded = false;
    DesktopDestinationPages::registerPage(destination, std::move(factory));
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
    registerPage(DesktopDestination::invoiceProfile, &createProfilePage, &refreshProfilePage);
    registerPage(DesktopDestination::invoiceIssuer, &createIssuerPage, &refreshIssuerPage);
    registerPage(DesktopDestination::invoiceItem, &createItemPage, &refreshItemPage);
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
    const auto live = [self, code](DesktopFeatureAction action) {
        return [self, code, action] { return self && self->allows(code, int(action)); };
    };
    DesktopBaseDataAccess access;
    access.read = canEnter(code);
    access.canReadNow = [self, code] { return self && self->canEnter(code); };
    access.create = allows(code, int(DesktopFeatureAction::create));
    access.canCreateNow = live(DesktopFeatureAction::create);
    access.edit = allows(code, int(DesktopFeatureAction::edit));
    access.canEditNow = live(DesktopFeatureAction::edit);
    access.remove = allows(code, int(DesktopFeatureAction::delete_));
    access.canDeleteNow = live(DesktopFeatureAction::delete_);
    if (exports) {
        access.exportList = allows(code, int(DesktopFeatureAction::export_));
        access.canExportNow = live(DesktopFeatureAction::export_);
    } else {
        access.canExportNow = [] { return false; };
    }
    return access;
}

bool DesktopInvoiceBaseShellFeature::allows(const QString &code, int action) const
{
    return !m_disposed && desktopShellAllows(m_state, code, DesktopFeatureAction(action));
}

bool DesktopInvoiceBaseShellFeature::canEnter(const QString &code) const
{
    return !m_disposed && desktopShellEnters(m_state, code);
}
