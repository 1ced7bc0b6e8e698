#include "features/payments/shell/desktop_payments_shell_feature.h"

#include "core/async/ignoring_failure.h"
#include "core/net/api_operations.h"
#include "core/profile/desktop_user_profile_controller.h"
#include "core/session/session_registry.h"
#include "core/workspace/desktop_workspace_context_controller.h"
#include "features/approvals/shell/desktop_approvals_shell_feature.h"
#include "features/desktop_feature_ranks.h"
#include "features/payments/av_admin_payment_api.h"
#include "features/payments/av_admin_payment_repository.h"
#include "features/payments/av_general_payment_form_repository.h"
#include "features/payments/av_project_payment_api.h"
#include "features/payments/av_project_payment_form_repository.h"
#include "features/payments/av_project_payment_list_repository.h"
#include "features/payments/desktop_general_payment_controller.h"
#include "features/payments/desktop_general_payment_export.h"
#include "features/payments/desktop_general_payment_list_api.h"
#include "features/payments/desktop_general_payment_list_controller.h"
#include "features/payments/desktop_general_payment_list_repository.h"
#include "features/payments/desktop_project_payment_controller.h"
#include "features/payments/desktop_project_payment_export.h"
#include "features/payments/desktop_project_payment_list_api.h"
#include "features/payments/desktop_project_payment_list_controller.h"
#include "features/payments/desktop_project_payment_list_repository.h"
#include "features/payments/general_payment_controller.h"
#include "features/payments/general_payment_repository.h"
#include "features/payments/pages/desktop_general_payment_dialog.h"
#include "features/payments/pages/desktop_general_payment_list_page.h"
#include "features/payments/pages/desktop_general_payment_page.h"
#include "features/payments/pages/desktop_project_payment_dialog.h"
#include "features/payments/pages/desktop_project_payment_list_page.h"
#include "features/payments/pages/desktop_project_payment_page.h"
#include "features/payments/project_payment_controller.h"
#include "features/payments/project_payment_repository.h"
#include "features/project_management/av_project_form_transport.h"
#include "features/projects/shell/desktop_av_project_form_transport.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

using Feature = DesktopPaymentsShellFeature;

// What tells the two payment kinds apart in the shell; the rest is one flow.
struct ProjectKind
{
    using ListPage = DesktopProjectPaymentListPage;
    using ListInputs = DesktopProjectPaymentListPageInputs;
    using ListRow = DesktopProjectPaymentListRow;
    using Page = DesktopProjectPaymentPage;
    using PageOptions = DesktopProjectPaymentPageOptions;
    using FormController = DesktopProjectPaymentController;
    using Export = DesktopProjectPaymentExport;
    using AvApi = AvProjectPaymentApi;
    using AvListRepository = AvProjectPaymentListRepository;

    static inline const QString &code = Feature::projectPaymentCode;
    static constexpr DesktopDestination listDestination = DesktopDestination::projectPaymentList;
    static constexpr DesktopDestination formDestination = DesktopDestination::projectPayment;
    static constexpr auto list = &Feature::projectPaymentList;
    static constexpr auto context = &Feature::projectPaymentListContext;
    static constexpr auto shared = &Feature::projectPayment;
    static constexpr auto listInputs = &Feature::projectPaymentListInputs;
    static constexpr auto pageOptions = &Feature::projectPaymentPageOptions;
    static constexpr auto openForm = &Feature::openProjectPaymentForm;
    static constexpr auto openEdit = &Feature::openProjectPaymentEdit;
    static constexpr auto complete = &Feature::completeProjectPaymentSubmission;
    static constexpr auto createAv = &Feature::createAvProjectPaymentController;
    static constexpr auto show = &showDesktopProjectPaymentDialog;
};

struct GeneralKind
{
    using ListPage = DesktopGeneralPaymentListPage;
    using ListInputs = DesktopGeneralPaymentListPageInputs;
    using ListRow = DesktopGeneralPaymentListRow;
    using Page = DesktopGeneralPaymentPage;
    using PageOptions = DesktopGeneralPaymentPageOptions;
    using FormController = DesktopGeneralPaymentController;
    using Export = DesktopGeneralPaymentExport;
    using AvApi = AvAdminPaymentApi;
    using AvListRepository = AvAdminPaymentRepository;

    static inline const QString &code = Feature::generalPaymentCode;
    static constexpr DesktopDestination listDestination = DesktopDestination::generalPaymentList;
    static constexpr DesktopDestination formDestination = DesktopDestination::generalPayment;
    static constexpr auto list = &Feature::generalPaymentList;
    static constexpr auto context = &Feature::generalPaymentListContext;
    static constexpr auto shared = &Feature::generalPayment;
    static constexpr auto listInputs = &Feature::generalPaymentListInputs;
    static constexpr auto pageOptions = &Feature::generalPaymentPageOptions;
    static constexpr auto openForm = &Feature::openGeneralPaymentForm;
    static constexpr auto openEdit = &Feature::openGeneralPaymentEdit;
    static constexpr auto complete = &Feature::completeGeneralPaymentSubmission;
    static constexpr auto createAv = &Feature::createAvGeneralPaymentController;
    static constexpr auto show = &showDesktopGeneralPaymentDialog;
};

template <typename Kind>
void registerPages(const QString &avCounterpart)
{
    registerDesktopListPage<Feature, typename Kind::ListPage, Kind::listInputs>(Kind::listDestination,
                                                                                {avCounterpart});
    // Each tab (an edit of one payment, a resubmission) is a page of its own.
    registerDesktopFormPage<Feature, typename Kind::Page, Kind::pageOptions>(Kind::formDestination);
}

// The av form's applicant: the form's right first, then the shell's own profile (no department id,
// so the default department is found by its name).
QCoro::Task<ProfileVo> avPaymentProfile(std::shared_ptr<AvProjectFormTransport> transport,
                                        QPointer<DesktopShellState> shell)
{
    transport->authorize();
    ProfileVo profile;
    const std::optional<DesktopUserProfile> own =
        shell && shell->userProfile() ? shell->userProfile()->profile() : std::nullopt;
    if (own) {
        ProfileUserVo user;
        user.userId = own->userId;
        user.userName = own->userName;
        user.nickName = own->displayName;
        user.deptName = own->deptName;
        profile.user = user;
    }
    co_return profile;
}

} // namespace

DesktopPaymentsShellFeature::DesktopPaymentsShellFeature(DesktopShellState &state)
    : DesktopListFormFeature(state, projectPaymentCode)
    , m_projectPaymentDialog(std::make_shared<DesktopFormDialogFlag>())
    , m_generalPaymentDialog(std::make_shared<DesktopFormDialogFlag>())
{
    const DesktopShellAccessCallbacks &callbacks = state.callbacks();
    std::shared_ptr<DesktopProjectPaymentListRepository> projectRepository;
    std::shared_ptr<DesktopGeneralPaymentListRepository> generalRepository;
    if (state.isAv()) {
        // The av reads check their session scope themselves; the rights answer from the catalog.
        const QString project = callbacks.domainFeature(projectPaymentCode);
        projectRepository = std::make_shared<AvProjectPaymentListRepository>(AvProjectPaymentApi(
            callbacks.readCheck(project, false), state.scope(), SessionRegistryHolder::instance(),
            callbacks.actionCheck(project, DesktopFeatureAction::delete_, false), &state.client()));
        const QString general = callbacks.domainFeature(generalPaymentCode);
        generalRepository = std::make_shared<AvAdminPaymentRepository>(AvAdminPaymentApi(
            callbacks.readCheck(general, false), state.scope(), SessionRegistryHolder::instance(),
            callbacks.actionCheck(general, DesktopFeatureAction::delete_, false), &state.client()));
    } else {
        // The factory reads go through the shell's client, bound to its scope: a reply for an earlier
        // sign-in is refused.
        const ApiOperations operations = ApiOperations::of(state.client(), state.scope());
        projectRepository =
            std::make_shared<DesktopProjectPaymentListRepository>(DesktopProjectPaymentListApi(operations));
        generalRepository =
            std::make_shared<DesktopGeneralPaymentListRepository>(DesktopGeneralPaymentListApi(operations));
        // A plain new-payment tab of the factory domain shares one controller per kind; edits and
        // resubmissions own theirs, and the av forms are built per dialog or tab.
        m_generalPayment = watched(new DesktopGeneralPaymentController(
            new GeneralPaymentController(std::make_shared<GeneralPaymentRepository>(state.client())), {},
            this));
        m_projectPayment = watched(new DesktopProjectPaymentController(
            new ProjectPaymentController(std::make_shared<ProjectPaymentRepository>(state.client())), {},
            this));
    }
    m_projectPaymentList = watched(
        new DesktopProjectPaymentListController(projectRepository, &QDateTime::currentDateTime, this));
    m_projectPaymentListContext = new DesktopWorkspaceContextController(this);
    m_generalPaymentList = watched(
        new DesktopGeneralPaymentListController(generalRepository, &QDateTime::currentDateTime, this));
    m_generalPaymentListContext = new DesktopWorkspaceContextController(this);
}

DesktopPaymentsShellFeature::~DesktopPaymentsShellFeature()
{
    dispose();
}

void DesktopPaymentsShellFeature::registerModule()
{
    DesktopShellFeatureModules::registerFeature<DesktopPaymentsShellFeature>(
        QStringLiteral("payments"), DesktopFeatureRanks::payments.creation,
        DesktopFeatureRanks::payments.release);
    registerPages<ProjectKind>(QStringLiteral("av_payment_project"));
    registerPages<GeneralKind>(QStringLiteral("av_payment_general"));
}

void DesktopPaymentsShellFeature::dispose()
{
    if (!release()) {
        return;
    }
    if (m_generalPayment) {
        m_generalPayment->dispose();
    }
    if (m_projectPayment) {
        m_projectPayment->dispose();
    }
    m_projectPaymentList->dispose();
    m_projectPaymentListContext->dispose();
    m_generalPaymentList->dispose();
    m_generalPaymentListContext->dispose();
}

bool DesktopPaymentsShellFeature::isProjectPaymentDialogOpen() const
{
    return m_projectPaymentDialog->isOpen();
}

bool DesktopPaymentsShellFeature::isGeneralPaymentDialogOpen() const
{
    return m_generalPaymentDialog->isOpen();
}

bool DesktopPaymentsShellFeature::avCapability(const QString &name) const
{
    return shell() && shell()->gates().avCapabilitySet().has(name);
}

std::function<bool()> DesktopPaymentsShellFeature::avCapabilityCheck(const QString &name) const
{
    QPointer<const DesktopPaymentsShellFeature> self(this);
    return [self, name] { return self && self->avCapability(name); };
}

template <typename Kind>
typename Kind::ListInputs DesktopPaymentsShellFeature::listInputs(QWidget *anchor) const
{
    typename Kind::ListInputs inputs;
    if (!fillListInputs<Feature>(
            inputs, (this->*Kind::list)(), (this->*Kind::context)(), anchor,
            [](Feature &self, QWidget *over) { (self.*Kind::openForm)(over); },
            [](Feature &self, const typename Kind::ListRow &row, QWidget *) {
                (self.*Kind::openEdit)(row.paymentId);
            },
            Kind::code)) {
        return inputs;
    }
    DesktopShellState &state = *shell();
    DesktopApprovalsShellFeature::fillListInputs(inputs, state);
    if (state.isAv()) {
        inputs.policy =
            DesktopPaymentListPolicy::avReadOnly(DesktopApprovalsShellFeature::tasksEnterable(state));
        if (inputs.mayExport) {
            // The export reads under the export right, with no delete right at all.
            const DesktopFormFeatureAccess rights = access(Kind::code);
            typename Kind::AvApi::Check canExport = [rights] {
                return rights.enters(rights.feature()) && rights.allows(DesktopFeatureAction::export_);
            };
            inputs.exporter = typename Kind::Export(std::make_shared<typename Kind::AvListRepository>(
                typename Kind::AvApi(std::move(canExport), state.scope(), SessionRegistryHolder::instance(),
                                     {}, &state.client())));
        }
    }
    return inputs;
}

DesktopProjectPaymentListPageInputs
DesktopPaymentsShellFeature::projectPaymentListInputs(QWidget *anchor) const
{
    return listInputs<ProjectKind>(anchor);
}

DesktopGeneralPaymentListPageInputs
DesktopPaymentsShellFeature::generalPaymentListInputs(QWidget *anchor) const
{
    return listInputs<GeneralKind>(anchor);
}

template <typename Kind>
typename Kind::PageOptions
DesktopPaymentsShellFeature::pageOptions(const DesktopDestinationPageRequest &request) const
{
    typename Kind::PageOptions options;
    if (!bindFormTab<Feature>(
            options, request, [](Feature &self, const QString &tabId) { (self.*Kind::complete)(tabId); },
            Kind::code)) {
        return options;
    }
    const bool editing = options.resubmit || options.editBusinessId;
    if (shell()->isAv()) {
        QPointer<const Feature> self(this);
        std::function<bool()> canSubmit = options.canSubmit;
        options.createController = [self, canSubmit, editing]() -> typename Kind::FormController * {
            return self ? ((*self).*Kind::createAv)(canSubmit, editing) : nullptr;
        };
    } else if (!editing) {
        options.controller = (this->*Kind::shared)();
    }
    return options;
}

DesktopProjectPaymentPageOptions
DesktopPaymentsShellFeature::projectPaymentPageOptions(const DesktopDestinationPageRequest &request) const
{
    return pageOptions<ProjectKind>(request);
}

DesktopGeneralPaymentPageOptions
DesktopPaymentsShellFeature::generalPaymentPageOptions(const DesktopDestinationPageRequest &request) const
{
    return pageOptions<GeneralKind>(request);
}

void DesktopPaymentsShellFeature::openProjectPaymentForm(QWidget *context)
{
    if (isLive()) {
        ignoringFailure(runProjectPaymentDialog(context));
    }
}

void DesktopPaymentsShellFeature::openGeneralPaymentForm(QWidget *context)
{
    if (isLive()) {
        ignoringFailure(runGeneralPaymentDialog(context));
    }
}

void DesktopPaymentsShellFeature::openProjectPaymentEdit(const QString &paymentId)
{
    openEditTab(domainCode(projectPaymentCode) + QStringLiteral("_edit:") + paymentId,
                QStringLiteral("编辑项目付款"), DesktopDestination::projectPayment, paymentId,
                projectPaymentCode);
}

void DesktopPaymentsShellFeature::openGeneralPaymentEdit(const QString &paymentId)
{
    openEditTab(domainCode(generalPaymentCode) + QStringLiteral("_edit:") + paymentId,
                QStringLiteral("编辑综合付款"), DesktopDestination::generalPayment, paymentId,
                generalPaymentCode);
}

void DesktopPaymentsShellFeature::completeProjectPaymentSubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_projectPaymentList, true, projectPaymentCode);
}

void DesktopPaymentsShellFeature::completeGeneralPaymentSubmission(const QString &formTabId)
{
    completeFormTab(formTabId, m_generalPaymentList, true, generalPaymentCode);
}

DesktopProjectPaymentController *
DesktopPaymentsShellFeature::createAvProjectPaymentController(std::function<bool()> check, bool editing) const
{
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    auto repository = std::make_shared<AvProjectPaymentFormRepository>(
        transport, avCapabilityCheck(QStringLiteral("attachment_optional")),
        avCapabilityCheck(QStringLiteral("remark_optional")));
    DesktopProjectPaymentControllerOptions options;
    options.attachmentOptional = avCapabilityCheck(QStringLiteral("attachment_optional"));
    options.remarkOptional = avCapabilityCheck(QStringLiteral("remark_optional"));
    options.methodPolicyByValue = true;
    QPointer<DesktopShellState> state(shell());
    options.loadProfile = [transport, state] { return avPaymentProfile(transport, state); };
    options.attachmentUploader = [transport](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        return transport->upload(entry.localPath, entry.name);
    };
    return new DesktopProjectPaymentController(new ProjectPaymentController(repository), std::move(options));
}

DesktopGeneralPaymentController *
DesktopPaymentsShellFeature::createAvGeneralPaymentController(std::function<bool()> check, bool editing) const
{
    if (!shell() || isDisposed() || !shell()->isAv()) {
        return nullptr;
    }
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*shell(), std::move(check), editing);
    auto repository = std::make_shared<AvGeneralPaymentFormRepository>(
        transport, avCapabilityCheck(QStringLiteral("attachment_optional")));
    DesktopGeneralPaymentControllerOptions options;
    options.attachmentOptional = avCapabilityCheck(QStringLiteral("attachment_optional"));
    options.methodPolicyByValue = true;
    options.attachmentUploader = [transport](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        return transport->upload(entry.localPath, entry.name);
    };
    // The av fee types and methods keep their reserve-fund labels: the dictionary filter drops the code.
    return new DesktopGeneralPaymentController(new GeneralPaymentController(repository, false),
                                               std::move(options));
}

template <typename Kind>
QCoro::Task<bool> DesktopPaymentsShellFeature::runDialog(QWidget *context,
                                                         std::shared_ptr<DesktopFormDialogFlag> flag)
{
    QPointer<const Feature> self(this);
    const DesktopFormFeatureAccess rights = access(Kind::code);
    std::function<bool()> live = [rights] { return rights.allows(DesktopFeatureAction::create); };
    DesktopCreateDialogRun<typename Kind::FormController> run;
    run.canCreate = live;
    // A factory dialog makes its own controller.
    if (shell()->isAv()) {
        run.createController = [self, live]() -> typename Kind::FormController * {
            return self ? ((*self).*Kind::createAv)(live, false) : nullptr;
        };
    }
    run.show = Kind::show;
    run.context = context;
    return runCreateDialog(std::move(flag), std::move(run), reloadOf((this->*Kind::list)()));
}

QCoro::Task<bool> DesktopPaymentsShellFeature::runProjectPaymentDialog(QWidget *context)
{
    return runDialog<ProjectKind>(context, m_projectPaymentDialog);
}

QCoro::Task<bool> DesktopPaymentsShellFeature::runGeneralPaymentDialog(QWidget *context)
{
    return runDialog<GeneralKind>(context, m_generalPaymentDialog);
}
