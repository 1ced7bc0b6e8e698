#include "features/labor/shell/desktop_labor_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "features/desktop_feature_ranks.h"
#include "features/labor/desktop_labor_accounting_controller.h"
#include "features/labor/labor_accounting_controller.h"
#include "features/labor/labor_api.h"
#include "features/labor/labor_repository.h"
#include "features/labor/pages/desktop_labor_accounting_dialog.h"
#include "features/labor/pages/desktop_labor_accounting_page.h"
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_entry.h"

namespace {

DesktopLaborShellFeature *laborOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopLaborShellFeature>() : nullptr;
}

QWidget *createLaborAccountingPage(const DesktopDestinationPageRequest &request)
{
    DesktopLaborShellFeature *feature = laborOf(request);
    // The av form comes with the av labour adapters; until then an av shell shows the placeholder.
    if (!feature || !request.state || request.state->isAv()) {
        return nullptr;
    }
    return new DesktopLaborAccountingPage(feature->formPageOptions(request));
}

// A factory form controller over the shell's client, bound to its scope: a reply for an earlier
// sign-in is refused.
DesktopLaborAccountingController *newFactoryLaborController(DesktopShellState &state)
{
    auto repository =
        std::make_shared<LaborRepository>(LaborApi(ApiOperations::of(state.client(), state.scope())));
    return new DesktopLaborAccountingController(new LaborAccountingController(std::move(repository)));
}

} // namespace

DesktopLaborShellFeature::DesktopLaborShellFeature(DesktopShellState &state)
    : m_state(&state)
    , m_dialog(std::make_shared<DesktopFormDialogFlag>())
{
    m_laborAccounting = newFactoryLaborController(state);
    m_laborAccounting->setParent(this);
    connect(m_laborAccounting, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
}

DesktopLaborShellFeature::~DesktopLaborShellFeature()
{
    dispose();
}

void DesktopLaborShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopLaborShellFeature>(
        QStringLiteral("labor"), DesktopFeatureRanks::labor.creation, DesktopFeatureRanks::labor.release);

    DesktopDestinationPageFactory form;
    form.create = &createLaborAccountingPage;
    // Each tab (new, edit of one report, resubmission) is a page of its own.
    form.identity = &desktopFormTabId;
    form.padded = false;
    DesktopDestinationPages::registerPage(DesktopDestination::laborAccounting, std::move(form));
}

void DesktopLaborShellFeature::dispose()
{
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    disconnect(m_laborAccounting, nullptr, m_state, nullptr);
    m_laborAccounting->dispose();
}

bool DesktopLaborShellFeature::isDialogOpen() const
{
    return m_dialog->isOpen();
}

DesktopFormFeatureAccess DesktopLaborShellFeature::access() const
{
    QPointer<const DesktopLaborShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, laborAccountingCode,
                                    [self] { return !self || self->m_disposed; });
}

bool DesktopLaborShellFeature::allows(int action) const
{
    return access().allows(DesktopFeatureAction(action));
}

DesktopFormTabRights DesktopLaborShellFeature::formTabRights() const
{
    return access().formTabRights();
}

DesktopLaborAccountingPageOptions
DesktopLaborShellFeature::formPageOptions(const DesktopDestinationPageRequest &request) const
{
    DesktopLaborAccountingPageOptions options;
    QPointer<DesktopLaborShellFeature> self(const_cast<DesktopLaborShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            self->completeLaborAccountingSubmission(tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(), complete)) {
        return options;
    }
    // Every tab, new, edited or resubmitted, works through a controller of its own, which the page
    // disposes; the shell's controller serves the list only.
    QPointer<DesktopShellState> state = m_state;
    options.createController = [state]() -> DesktopLaborAccountingController * {
        return state ? newFactoryLaborController(*state) : nullptr;
    };
    return options;
}

QCoro::Task<bool> DesktopLaborShellFeature::openLaborAccountingForm(QWidget *context)
{
    if (!m_state || m_disposed || !m_state->isCurrent() || m_state->isAv()) {
        co_return false;
    }
    QPointer<DesktopLaborShellFeature> self(this);
    QPointer<DesktopShellState> state = m_state;
    DesktopCreateDialogRun<DesktopLaborAccountingController> run;
    run.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    run.canCreate = [self] { return self && self->allows(int(DesktopFeatureAction::create)); };
    run.createController = [state]() -> DesktopLaborAccountingController * {
        return state ? newFactoryLaborController(*state) : nullptr;
    };
    run.show = &showDesktopLaborAccountingDialog;
    run.context = context;
    run.onSaved = [self] {
        if (self) {
            self->reloadReports();
        }
    };
    co_return co_await runDesktopCreateDialog(m_dialog, std::move(run));
}

void DesktopLaborShellFeature::openLaborAccountingEdit(const QString &reportId)
{
    if (!m_state || m_disposed || !m_state->isCurrent() || !allows(int(DesktopFeatureAction::edit))) {
        return;
    }
    const QString tabId = m_state->callbacks().domainFeature(QStringLiteral("labor_accounting_edit")) +
                          QLatin1Char(':') + reportId;
    m_state->openEditTab(DesktopNavigationEntry(tabId, editTabTitle, DesktopDestination::laborAccounting),
                         reportId);
}

void DesktopLaborShellFeature::completeLaborAccountingSubmission(const QString &formTabId)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopLaborShellFeature> self(this);
    DesktopFormCompletionRow row{access().feature(), [self] {
                                     if (self) {
                                         self->reloadReports();
                                     }
                                 }};
    row.reloadsForResubmission = true;
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

void DesktopLaborShellFeature::reloadReports()
{
    // The labour list reloads here once it is served by this feature.
}
