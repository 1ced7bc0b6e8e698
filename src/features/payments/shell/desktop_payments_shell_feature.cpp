/*
 * Runs both payment kinds in the desktop shell: it registers their list and form pages, hands the
 * pages their controllers and rights, and opens create dialogs and edit tabs. Each flow is written
 * once as a template over a kind. The constructor builds the list controllers in both domains, but
 * shared form controllers only for the factory; av forms get theirs from createAvController when a
 * dialog or tab needs one. The way back from a form leads to the list of the same kind, through
 * complete for a tab and through the reload callback for a dialog.
 */
#include "features/payments/shell/desktop_payment_shell_kinds.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/session/session_registry.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/payments/desktop_general_payment_list_api.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/desktop_general_payment_list_repository.h"
#include "features/payments/desktop_project_payment_list_api.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "features/payments/desktop_project_payment_list_repository.h"
#include "features/payments/general_payment_controller.h"
#include "features/payments/general_payment_repository.h"
#include "features/payments/project_payment_controller.h"
#include "features/payments/project_payment_repository.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

using Feature = DesktopPaymentsShellFeature;

// A kind's list reads: in av its av repository (the reads check their session scope themselves, the
// rights answer from the catalog), else the factory routes through the shell's client, bound to its
// scope, so that a reply for an earlier sign-in is refused.
template <typename Kind>
std::shared_ptr<typename Kind::ListRepository> listRepositoryOf(DesktopShellState &state)
{
    if (state.isAv()) {
        const DesktopShellAccessCallbacks &callbacks = state.callbacks();
        // Rights in av are asked under the code that the domain maps this kind to, not under
        // Kind::code itself.
        const QString code = callbacks.domainFeature(Kind::code);
        // Reading and deleting get separate checks, so the right to see the list does not bring
        // the right to delete from it.
        return std::make_shared<typename Kind::AvListRepository>(typename Kind::AvApi(
            callbacks.readCheck(code, false), state.scope(), SessionRegistryHolder::instance(),
            callbacks.actionCheck(code, DesktopFeatureAction::delete_, false), &state.client()));
    }
    return std::make_shared<typename Kind::ListRepository>(
        typename Kind::ListApi(ApiOperations::of(state.client(), state.scope())));
}

} // namespace

// The base is given the project code although the feature serves both kinds, which is why the
// flows below pass Kind::code explicitly. The dialog flags are created in either domain, so
// isDialogOpenOf can use them without a null check.
DesktopPaymentsShellFeature::DesktopPaymentsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, projectPaymentCode)
    , m_projectPaymentDialog(std::make_shared<DesktopFormDialogFlag>())
    , m_generalPaymentDialog(std::make_shared<DesktopFormDialogFlag>())
{
    if (!state.isAv()) {
        // A plain new-payment tab of the factory domain shares one controller per kind; edits and
        // resubmissions own theirs, and the av forms are built per dialog or tab.
        m_generalPayment = held(new DesktopGeneralPaymentController(
            new GeneralPaymentController(std::make_shared<GeneralPaymentRepository>(state.client())), {},
            this));
        m_projectPayment = held(new DesktopProjectPaymentController(
            new ProjectPaymentController(std::make_shared<ProjectPaymentRepository>(state.client())), {},
            this));
    }
    // The clock is passed as a function, not as a time, so the controller can ask for the current
    // moment whenever it needs it.
    m_projectPaymentList = held(new DesktopProjectPaymentListController(listRepositoryOf<ProjectKind>(state),
                                                                        &QDateTime::currentDateTime, this));
    // Kept as a pair with the list above: listInputs passes the two on together.
    m_projectPaymentListContext = heldContext();
    m_generalPaymentList = held(new DesktopGeneralPaymentListController(listRepositoryOf<GeneralKind>(state),
                                                                        &QDateTime::currentDateTime, this));
    m_generalPaymentListContext = heldContext();
}

void DesktopPaymentsShellFeature::registerModule()
{
    // One module covers both kinds; only the pages are registered per kind.
    registerDesktopFeatureModule<Feature>(QStringLiteral("payments"), DesktopFeatureRanks::payments);
    registerPages<ProjectKind>();
    registerPages<GeneralKind>();
}

template <typename Kind>
void DesktopPaymentsShellFeature::registerPages()
{
    registerDesktopListPage<Feature, typename Kind::ListPage, &Feature::listInputs<Kind>>(
        Kind::listDestination, {Kind::avCounterpart});
    // Each tab (an edit of one payment, a resubmission) is a page of its own.
    registerDesktopFormPage<Feature, typename Kind::Page, &Feature::pageOptions<Kind>>(Kind::formDestination);
}

template <typename Kind>
bool DesktopPaymentsShellFeature::isDialogOpenOf() const
{
    return (this->*Kind::dialog)->isOpen();
}

template <typename Kind>
typename Kind::ListInputs DesktopPaymentsShellFeature::listInputs(QWidget *anchor) const
{
    typename Kind::ListInputs inputs;
    // On false the page gets the inputs as they stand, and the shell is not dereferenced below.
    // The callbacks receive the feature as an argument instead of capturing it. The row is taken
    // generically, because the kinds have different row types and only its paymentId is needed.
    if (!fillListInputs<Feature>(
            inputs, this->*Kind::list, this->*Kind::context, anchor,
            [](Feature &self, QWidget *over) { self.openForm<Kind>(over); },
            [](Feature &self, const auto &row, QWidget *) { self.openEdit<Kind>(row.paymentId); },
            Kind::code)) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    if (state.isAv()) {
        // Whether approval tasks may be entered is asked once here, as the inputs are filled.
        inputs.policy =
            DesktopPaymentListPolicy::avReadOnly(DesktopApprovalsShellFeature::tasksEnterable(state));
        if (inputs.mayExport) {
            // The export reads under the export right, with no delete right at all.
            const DesktopFormFeatureAccess rights = access(Kind::code);
            // Needs both rights: a user who may enter the feature but not export gets false. The
            // rights are captured by value, so the check does not depend on this call's locals.
            typename Kind::AvApi::Check canExport = [rights] {
                return rights.enters(rights.feature()) && rights.allows(DesktopFeatureAction::export_);
            };
            // A repository apart from the list's own, since that one checks the read right
            // instead.
            inputs.exporter = typename Kind::Export(std::make_shared<typename Kind::AvListRepository>(
                typename Kind::AvApi(std::move(canExport), state.scope(), SessionRegistryHolder::instance(),
                                     {}, &state.client())));
        }
    }
    return inputs;
}

template <typename Kind>
typename Kind::PageOptions
DesktopPaymentsShellFeature::pageOptions(const DesktopDestinationPageRequest &request) const
{
    typename Kind::PageOptions options;
    // On false the options are returned with no controller bound.
    if (bindFormTab<Feature>(
            options, request, [](Feature &self, const QString &tabId) { self.complete<Kind>(tabId); },
            Kind::code)) {
        // Offers both sources of a controller: the shared one, which exists in the factory domain,
        // and a callback that builds one for av.
        bindFormController<Feature>(options, this->*Kind::shared,
                                    [](Feature &self, std::function<bool()> canSubmit, auto recordId) {
                                        // A record id means editing. A new-payment tab has none,
                                        // so has_value() is false and canSubmit is handed on as
                                        // the create right.
                                        return self.createAvController<Kind>(canSubmit, recordId.has_value());
                                    });
    }
    return options;
}

template <typename Kind>
void DesktopPaymentsShellFeature::openForm(QWidget *context)
{
    if (!isLive()) {
        return;
    }
    // A factory dialog makes its own controller.
    auto run = createDialogRun<Feature, typename Kind::FormController>(
        context, Kind::show,
        [](const Feature &self, std::function<bool()> canCreate) {
            // This path only creates, so editing is fixed to false and the check is the create
            // right.
            return self.createAvController<Kind>(std::move(canCreate), false);
        },
        Kind::code);
    // Nobody awaits the dialog run, so its failure is dropped here. The flag and the list are of
    // the same kind, so the reload leaves the other kind's list alone.
    ignoringFailure(runCreateDialog(this->*Kind::dialog, std::move(run), reloadOf(this->*Kind::list)));
}

template <typename Kind>
void DesktopPaymentsShellFeature::openEdit(const QString &paymentId)
{
    // The tab id is built from the domain's code and the payment: with the code "x" and the
    // payment "17" it is "x_edit:17". The same payment gives the same id again, and two payments
    // of a kind get different ones.
    openEditTab(domainCode(Kind::code) + QStringLiteral("_edit:") + paymentId, Kind::editTitle,
                Kind::formDestination, paymentId, Kind::code);
}

// Reached through the callback that pageOptions binds to a form tab, with that tab's id.
template <typename Kind>
void DesktopPaymentsShellFeature::complete(const QString &formTabId)
{
    completeFormTab(formTabId, this->*Kind::list, true, Kind::code);
}

template <typename Kind>
typename Kind::FormController *DesktopPaymentsShellFeature::createAvController(std::function<bool()> check,
                                                                               bool editing) const
{
    // Null means that no av controller can be built: the shell is gone, the feature is disposed,
    // or this is the factory domain. The shell is tested first because isAv is asked on it.
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    // Whether the av tenant holds the capability; throws while the capabilities of this shell's scope
    // are not loaded.
    QPointer<const Feature> self(this);
    // The form may ask after this feature is gone, hence the weak pointer. The answer is then
    // false, which keeps the attachments and the remark mandatory.
    DesktopAvPaymentCapability capability = [self](const QString &name) {
        return self && self->shell() && self->shell()->gates().avCapabilitySet().has(name);
    };
    return Kind::createAv(*shell(), std::move(check), editing, std::move(capability));
}

// The kinds' actions the list pages and the tabs reach from elsewhere.
template DesktopProjectPaymentPageOptions
Feature::pageOptions<Feature::ProjectKind>(const DesktopDestinationPageRequest &) const;
// The template bodies stand in this source file alone, so another unit that calls one of these for
// a kind links against the instantiation listed here. Without its line such a call would fail to
// link.
template DesktopGeneralPaymentPageOptions
Feature::pageOptions<Feature::GeneralKind>(const DesktopDestinationPageRequest &) const;
// Templates without a line here, such as registerPages, are instantiated by their use in this
// file.
template bool Feature::isDialogOpenOf<Feature::ProjectKind>() const;
template bool Feature::isDialogOpenOf<Feature::GeneralKind>() const;
template void Feature::openForm<Feature::ProjectKind>(QWidget *);
template void Feature::openForm<Feature::GeneralKind>(QWidget *);
template void Feature::openEdit<Feature::ProjectKind>(const QString &);
template void Feature::openEdit<Feature::GeneralKind>(const QString &);
template void Feature::complete<Feature::ProjectKind>(const QString &);
template void Feature::complete<Feature::GeneralKind>(const QString &);
