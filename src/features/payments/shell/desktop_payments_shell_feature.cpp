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
#include "shell/forms/desktop_create_dialog_run.h"
#include "shell/forms/desktop_form_feature_access.h"
#include "shell/forms/desktop_form_resubmission.h"
#include "shell/forms/desktop_form_submission_completion.h"
#include "shell/forms/desktop_form_tab_rights.h"
#include "shell/main/desktop_destination_pages.h"
#include "shell/main/desktop_shell_access_callbacks.h"
#include "shell/main/desktop_shell_state.h"
#include "shell/navigation/desktop_navigation_catalog.h"
#include "shell/navigation/desktop_shell_access_gates.h"

namespace {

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

    static const QString &code() { return DesktopPaymentsShellFeature::projectPaymentCode; }
    static DesktopDestination listDestination() { return DesktopDestination::projectPaymentList; }
    static DesktopDestination formDestination() { return DesktopDestination::projectPayment; }
    static DesktopProjectPaymentListController *list(const DesktopPaymentsShellFeature &f)
    {
        return f.projectPaymentList();
    }
    static DesktopWorkspaceContextController *context(const DesktopPaymentsShellFeature &f)
    {
        return f.projectPaymentListContext();
    }
    static FormController *shared(const DesktopPaymentsShellFeature &f) { return f.projectPayment(); }
    static void openForm(DesktopPaymentsShellFeature &f, QWidget *context)
    {
        f.openProjectPaymentForm(context);
    }
    static void openEdit(DesktopPaymentsShellFeature &f, const QString &id) { f.openProjectPaymentEdit(id); }
    static void complete(DesktopPaymentsShellFeature &f, const QString &tabId)
    {
        f.completeProjectPaymentSubmission(tabId);
    }
    static FormController *createAv(const DesktopPaymentsShellFeature &f, std::function<bool()> check,
                                    bool editing)
    {
        return f.createAvProjectPaymentController(std::move(check), editing);
    }
    static QCoro::Task<bool> show(std::function<bool()> canSubmit, QWidget *context,
                                  FormController *controller)
    {
        return showDesktopProjectPaymentDialog(std::move(canSubmit), context, controller);
    }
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

    static const QString &code() { return DesktopPaymentsShellFeature::generalPaymentCode; }
    static DesktopDestination listDestination() { return DesktopDestination::generalPaymentList; }
    static DesktopDestination formDestination() { return DesktopDestination::generalPayment; }
    static DesktopGeneralPaymentListController *list(const DesktopPaymentsShellFeature &f)
    {
        return f.generalPaymentList();
    }
    static DesktopWorkspaceContextController *context(const DesktopPaymentsShellFeature &f)
    {
        return f.generalPaymentListContext();
    }
    static FormController *shared(const DesktopPaymentsShellFeature &f) { return f.generalPayment(); }
    static void openForm(DesktopPaymentsShellFeature &f, QWidget *context)
    {
        f.openGeneralPaymentForm(context);
    }
    static void openEdit(DesktopPaymentsShellFeature &f, const QString &id) { f.openGeneralPaymentEdit(id); }
    static void complete(DesktopPaymentsShellFeature &f, const QString &tabId)
    {
        f.completeGeneralPaymentSubmission(tabId);
    }
    static FormController *createAv(const DesktopPaymentsShellFeature &f, std::function<bool()> check,
                                    bool editing)
    {
        return f.createAvGeneralPaymentController(std::move(check), editing);
    }
    static QCoro::Task<bool> show(std::function<bool()> canSubmit, QWidget *context,
                                  FormController *controller)
    {
        return showDesktopGeneralPaymentDialog(std::move(canSubmit), context, controller);
    }
};

DesktopPaymentsShellFeature *featureOf(const DesktopDestinationPageRequest &request)
{
    return request.state ? request.state->feature<DesktopPaymentsShellFeature>() : nullptr;
}

template <typename Kind>
typename Kind::ListInputs listInputsOf(DesktopPaymentsShellFeature &feature, QWidget *anchor)
{
    if constexpr (std::is_same_v<Kind, ProjectKind>) {
        return feature.projectPaymentListInputs(anchor);
    } else {
        return feature.generalPaymentListInputs(anchor);
    }
}

template <typename Kind>
QWidget *createListPage(const DesktopDestinationPageRequest &request)
{
    DesktopPaymentsShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    // The page is the widget its dialogs open over, so its openers are bound once it exists.
    auto *page = new typename Kind::ListPage(listInputsOf<Kind>(*feature, nullptr));
    page->setInputs(listInputsOf<Kind>(*feature, page));
    return page;
}

template <typename Kind>
void refreshListPage(QWidget *widget, const DesktopDestinationPageRequest &request)
{
    DesktopPaymentsShellFeature *feature = featureOf(request);
    if (auto *page = qobject_cast<typename Kind::ListPage *>(widget); page && feature) {
        page->setInputs(listInputsOf<Kind>(*feature, page));
    }
}

template <typename Kind>
QWidget *createFormPage(const DesktopDestinationPageRequest &request)
{
    DesktopPaymentsShellFeature *feature = featureOf(request);
    if (!feature) {
        return nullptr;
    }
    if constexpr (std::is_same_v<Kind, ProjectKind>) {
        return new DesktopProjectPaymentPage(feature->projectPaymentPageOptions(request));
    } else {
        return new DesktopGeneralPaymentPage(feature->generalPaymentPageOptions(request));
    }
}

template <typename Kind>
void registerPages(const QString &avCounterpart)
{
    DesktopDestinationPageFactory list;
    list.create = &createListPage<Kind>;
    list.refresh = &refreshListPage<Kind>;
    list.padded = false;
    list.avCounterparts = {avCounterpart};
    DesktopDestinationPages::registerPage(Kind::listDestination(), std::move(list));

    DesktopDestinationPageFactory form;
    form.create = &createFormPage<Kind>;
    // Each tab (an edit of one payment, a resubmission) is a page of its own.
    form.identity = &desktopFormTabId;
    form.padded = false;
    DesktopDestinationPages::registerPage(Kind::formDestination(), std::move(form));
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
    : m_state(&state)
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
        m_generalPayment = new DesktopGeneralPaymentController(
            new GeneralPaymentController(std::make_shared<GeneralPaymentRepository>(state.client())), {},
            this);
        connect(m_generalPayment, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
        m_projectPayment = new DesktopProjectPaymentController(
            new ProjectPaymentController(std::make_shared<ProjectPaymentRepository>(state.client())), {},
            this);
        connect(m_projectPayment, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    }
    m_projectPaymentList =
        new DesktopProjectPaymentListController(projectRepository, &QDateTime::currentDateTime, this);
    connect(m_projectPaymentList, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
    m_projectPaymentListContext = new DesktopWorkspaceContextController(this);
    m_generalPaymentList =
        new DesktopGeneralPaymentListController(generalRepository, &QDateTime::currentDateTime, this);
    connect(m_generalPaymentList, &ChangeNotifier::changed, &state, &DesktopShellState::featureChanged);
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
    if (m_disposed) {
        return;
    }
    m_disposed = true;
    for (ChangeNotifier *form :
         {static_cast<ChangeNotifier *>(m_generalPayment), static_cast<ChangeNotifier *>(m_projectPayment)}) {
        if (form) {
            disconnect(form, nullptr, m_state, nullptr);
        }
    }
    if (m_generalPayment) {
        m_generalPayment->dispose();
    }
    if (m_projectPayment) {
        m_projectPayment->dispose();
    }
    disconnect(m_projectPaymentList, nullptr, m_state, nullptr);
    m_projectPaymentList->dispose();
    m_projectPaymentListContext->dispose();
    disconnect(m_generalPaymentList, nullptr, m_state, nullptr);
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

DesktopFormFeatureAccess DesktopPaymentsShellFeature::access(const QString &code) const
{
    QPointer<const DesktopPaymentsShellFeature> self(this);
    return DesktopFormFeatureAccess(m_state, code, [self] { return !self || self->m_disposed; });
}

QString DesktopPaymentsShellFeature::domainCode(const QString &code) const
{
    return access(code).feature();
}

bool DesktopPaymentsShellFeature::currentAndAllowedOn(const QString &code, int action) const
{
    return access(code).allowsOn(code, DesktopFeatureAction(action));
}

bool DesktopPaymentsShellFeature::canEnter(const QString &code) const
{
    return access(code).enters(code);
}

bool DesktopPaymentsShellFeature::tasksEnterable() const
{
    return canEnter(QStringLiteral("todo_wait")) || canEnter(QStringLiteral("todo_apply"));
}

bool DesktopPaymentsShellFeature::avCapability(const QString &name) const
{
    return m_state && m_state->gates().avCapabilitySet().has(name);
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
    inputs.controller = Kind::list(*this);
    inputs.context = Kind::context(*this);
    if (!m_state || m_disposed) {
        return inputs;
    }
    if (auto *approvals = m_state->feature<DesktopApprovalsShellFeature>()) {
        inputs.approvalDetail = approvals->approvalDetail();
    }
    const QString code = domainCode(Kind::code());
    inputs.canDelete = currentAndAllowedOn(code, int(DesktopFeatureAction::delete_));
    inputs.canExport = currentAndAllowedOn(code, int(DesktopFeatureAction::export_));
    QPointer<const DesktopPaymentsShellFeature> self(this);
    if (m_state->isAv()) {
        inputs.policy = DesktopPaymentListPolicy::avReadOnly(tasksEnterable());
        if (inputs.canExport) {
            // The export reads under the export right, with no delete right at all.
            typename Kind::AvApi::Check canExport = [self, code] {
                return self && self->canEnter(code) &&
                       self->currentAndAllowedOn(code, int(DesktopFeatureAction::export_));
            };
            inputs.exporter = typename Kind::Export(std::make_shared<typename Kind::AvListRepository>(
                typename Kind::AvApi(std::move(canExport), m_state->scope(),
                                     SessionRegistryHolder::instance(), {}, &m_state->client())));
        }
    }
    QPointer<DesktopPaymentsShellFeature> writable(const_cast<DesktopPaymentsShellFeature *>(this));
    QPointer<QWidget> over(anchor);
    if (currentAndAllowedOn(code, int(DesktopFeatureAction::create))) {
        inputs.onCreate = [writable, over] {
            if (writable) {
                Kind::openForm(*writable, over);
            }
        };
    }
    if (currentAndAllowedOn(code, int(DesktopFeatureAction::edit))) {
        inputs.onEdit = [writable](const typename Kind::ListRow &row) {
            if (writable) {
                Kind::openEdit(*writable, row.paymentId);
            }
        };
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

DesktopFormTabRights DesktopPaymentsShellFeature::formTabRights(const QString &code) const
{
    return access(code).formTabRights();
}

template <typename Kind>
typename Kind::PageOptions
DesktopPaymentsShellFeature::pageOptions(const DesktopDestinationPageRequest &request) const
{
    typename Kind::PageOptions options;
    QPointer<DesktopPaymentsShellFeature> self(const_cast<DesktopPaymentsShellFeature *>(this));
    const auto complete = [self](const QString &tabId) {
        if (self) {
            Kind::complete(*self, tabId);
        }
    };
    if (!bindDesktopFormTab(options, request, formTabRights(Kind::code()), complete)) {
        return options;
    }
    const bool editing = options.resubmit || options.editBusinessId;
    if (m_state->isAv()) {
        std::function<bool()> canSubmit = options.canSubmit;
        options.createController = [self, canSubmit, editing]() -> typename Kind::FormController * {
            return self ? Kind::createAv(*self, canSubmit, editing) : nullptr;
        };
    } else if (!editing) {
        options.controller = Kind::shared(*this);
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
    if (m_state && !m_disposed && m_state->isCurrent()) {
        ignoringFailure(runProjectPaymentDialog(context));
    }
}

void DesktopPaymentsShellFeature::openGeneralPaymentForm(QWidget *context)
{
    if (m_state && !m_disposed && m_state->isCurrent()) {
        ignoringFailure(runGeneralPaymentDialog(context));
    }
}

void DesktopPaymentsShellFeature::openEditTab(const QString &code, const QString &title, int destination,
                                              const QString &recordId)
{
    if (!m_state || m_disposed || !m_state->isCurrent() ||
        !currentAndAllowedOn(domainCode(code), int(DesktopFeatureAction::edit))) {
        return;
    }
    const QString tabId = domainCode(code) + QStringLiteral("_edit:") + recordId;
    m_state->openEditTab(DesktopNavigationEntry(tabId, title, DesktopDestination(destination)), recordId);
}

void DesktopPaymentsShellFeature::openProjectPaymentEdit(const QString &paymentId)
{
    openEditTab(projectPaymentCode, QStringLiteral("编辑项目付款"), int(DesktopDestination::projectPayment),
                paymentId);
}

void DesktopPaymentsShellFeature::openGeneralPaymentEdit(const QString &paymentId)
{
    openEditTab(generalPaymentCode, QStringLiteral("编辑综合付款"), int(DesktopDestination::generalPayment),
                paymentId);
}

void DesktopPaymentsShellFeature::completeSubmission(const QString &code, const QString &formTabId,
                                                     std::function<void()> reload)
{
    if (!m_state || m_disposed) {
        return;
    }
    QPointer<DesktopPaymentsShellFeature> self(this);
    const QString listCode = domainCode(code);
    DesktopFormCompletionRow row{listCode, [self, listCode, reload] {
                                     if (self && self->canEnter(listCode)) {
                                         reload();
                                     }
                                 }};
    row.reloadsForResubmission = true;
    completeDesktopFormSubmission(m_state->formCompletion(), formTabId, row);
}

void DesktopPaymentsShellFeature::completeProjectPaymentSubmission(const QString &formTabId)
{
    QPointer<DesktopProjectPaymentListController> list(m_projectPaymentList);
    completeSubmission(projectPaymentCode, formTabId, [list] {
        if (list) {
            ignoringFailure(list->load());
        }
    });
}

void DesktopPaymentsShellFeature::completeGeneralPaymentSubmission(const QString &formTabId)
{
    QPointer<DesktopGeneralPaymentListController> list(m_generalPaymentList);
    completeSubmission(generalPaymentCode, formTabId, [list] {
        if (list) {
            ignoringFailure(list->load());
        }
    });
}

DesktopProjectPaymentController *
DesktopPaymentsShellFeature::createAvProjectPaymentController(std::function<bool()> check, bool editing) const
{
    if (!m_state || m_disposed || !m_state->isAv()) {
        return nullptr;
    }
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*m_state, std::move(check), editing);
    auto repository = std::make_shared<AvProjectPaymentFormRepository>(
        transport, avCapabilityCheck(QStringLiteral("attachment_optional")),
        avCapabilityCheck(QStringLiteral("remark_optional")));
    DesktopProjectPaymentControllerOptions options;
    options.attachmentOptional = avCapabilityCheck(QStringLiteral("attachment_optional"));
    options.remarkOptional = avCapabilityCheck(QStringLiteral("remark_optional"));
    options.methodPolicyByValue = true;
    QPointer<DesktopShellState> shell(m_state.data());
    options.loadProfile = [transport, shell] { return avPaymentProfile(transport, shell); };
    options.attachmentUploader = [transport](UploadResult entry) -> QCoro::Task<OssUploadResult> {
        return transport->upload(entry.localPath, entry.name);
    };
    return new DesktopProjectPaymentController(new ProjectPaymentController(repository), std::move(options));
}

DesktopGeneralPaymentController *
DesktopPaymentsShellFeature::createAvGeneralPaymentController(std::function<bool()> check, bool editing) const
{
    if (!m_state || m_disposed || !m_state->isAv()) {
        return nullptr;
    }
    std::shared_ptr<AvProjectFormTransport> transport =
        desktopAvProjectFormTransport(*m_state, std::move(check), editing);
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
    QPointer<DesktopPaymentsShellFeature> self(this);
    const QString code = domainCode(Kind::code());
    std::function<bool()> live = [self, code] {
        return self && self->currentAndAllowedOn(code, int(DesktopFeatureAction::create));
    };
    DesktopCreateDialogRun<typename Kind::FormController> run;
    run.isCurrent = [self] { return self && self->m_state && self->m_state->isCurrent(); };
    run.canCreate = live;
    // A factory dialog makes its own controller.
    if (m_state->isAv()) {
        run.createController = [self, live]() ->
            typename Kind::FormController * { return self ? Kind::createAv(*self, live, false) : nullptr; };
    }
    run.show = &Kind::show;
    run.context = context;
    QPointer list(Kind::list(*this));
    run.onSaved = [list] {
        if (list) {
            ignoringFailure(list->load());
        }
    };
    return runDesktopCreateDialog(std::move(flag), std::move(run));
}

QCoro::Task<bool> DesktopPaymentsShellFeature::runProjectPaymentDialog(QWidget *context)
{
    return runDialog<ProjectKind>(context, m_projectPaymentDialog);
}

QCoro::Task<bool> DesktopPaymentsShellFeature::runGeneralPaymentDialog(QWidget *context)
{
    return runDialog<GeneralKind>(context, m_generalPaymentDialog);
}
