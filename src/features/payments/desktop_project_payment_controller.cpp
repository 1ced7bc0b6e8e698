#include "features/payments/desktop_project_payment_controller.h"

#include "core/net/api_client.h"
#include "core/profile/user_api.h"
#include "core/text_values.h"
#include "features/payments/payment_method_form_policy.h"
#include "features/payments/project_payment_repository.h"

#include <algorithm>

namespace {

QCoro::Task<ProfileVo> loadProfileFromService()
{
    const UserRepository users(ApiClient::forRealm());
    co_return co_await users.getUserProfile();
}

QCoro::Task<OssUploadResult> uploadWithRepository(UploadResult entry)
{
    ProjectPaymentRepository repository;
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

} // namespace

DesktopProjectPaymentProject DesktopProjectPaymentProject::fromRoot(const ProjectVo &project)
{
    return {project.projectId,       project.projectNo,        project.projectName,       project.clientName,
            project.clientPrincipal, project.projectManagerId, project.projectManagerName};
}

QList<DesktopProjectPaymentAttachment> desktopProjectPaymentAttachmentsOf(const QList<UploadResult> &entries)
{
    return DesktopPaymentForm::attachmentsOf(entries);
}

DesktopProjectPaymentController::DesktopProjectPaymentController(
    ProjectPaymentController *delegate, DesktopProjectPaymentControllerOptions options, QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new ProjectPaymentController())
    , m_options(std::move(options))
{
    m_delegate->setParent(this);
    if (!m_options.loadProfile) {
        m_options.loadProfile = &loadProfileFromService;
    }
    if (!m_options.attachmentUploader) {
        m_options.attachmentUploader = &uploadWithRepository;
    }
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopProjectPaymentController::notifyListeners);
}

DesktopProjectPaymentController::~DesktopProjectPaymentController() = default;

void DesktopProjectPaymentController::dispose()
{
    if (isDisposed()) {
        return;
    }
    DesktopPaymentForm::releaseDelegate(this, m_delegate);
    ChangeNotifier::dispose();
}

bool DesktopProjectPaymentController::isSubmitting() const
{
    return m_delegate->isFormSubmitting();
}

bool DesktopProjectPaymentController::requiresAttachments() const
{
    return !DesktopPaymentForm::holds(m_options.attachmentOptional);
}

bool DesktopProjectPaymentController::requiresRemark() const
{
    return !DesktopPaymentForm::holds(m_options.remarkOptional);
}

QList<DesktopProjectPaymentOption> DesktopProjectPaymentController::paymentMethods() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->paymentMethodOptions());
}

QList<DesktopProjectPaymentOption> DesktopProjectPaymentController::paymentTypes() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->paymentTypeOptions());
}

QList<DesktopProjectPaymentOption> DesktopProjectPaymentController::invoiceTypes() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->invoiceTypeOptions());
}

QList<DesktopProjectPaymentOption> DesktopProjectPaymentController::taxRates() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->taxRateOptions());
}

QList<DesktopProjectPaymentOption> DesktopProjectPaymentController::departments() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->deptOptions());
}

QList<DesktopProjectPaymentSupplier> DesktopProjectPaymentController::suppliers() const
{
    return DesktopPaymentForm::suppliersOf(m_delegate->supplierOptions());
}

QCoro::Task<void> DesktopProjectPaymentController::loadPaymentMethods()
{
    return m_delegate->loadPaymentMethodOptions();
}

QCoro::Task<void> DesktopProjectPaymentController::loadPaymentTypes()
{
    return m_delegate->loadPaymentTypeOptions();
}

QCoro::Task<void> DesktopProjectPaymentController::loadInvoiceTypes()
{
    return m_delegate->loadInvoiceTypeOptions();
}

QCoro::Task<void> DesktopProjectPaymentController::loadTaxRates()
{
    return m_delegate->loadTaxRateOptions();
}

QCoro::Task<void> DesktopProjectPaymentController::loadDepartments()
{
    return m_delegate->loadDeptOptions();
}

QCoro::Task<void> DesktopProjectPaymentController::loadSuppliers()
{
    return m_delegate->loadSupplierOptions();
}

QCoro::Task<QList<DesktopProjectPaymentProject>>
DesktopProjectPaymentController::searchProjects(QString keyword)
{
    const QList<ProjectVo> projects = co_await m_delegate->loadProjectPage(std::move(keyword));
    QList<DesktopProjectPaymentProject> result;
    result.reserve(projects.size());
    for (const ProjectVo &project : projects) {
        result.append(DesktopProjectPaymentProject::fromRoot(project));
    }
    co_return result;
}

DesktopProjectPaymentMethodPolicy DesktopProjectPaymentController::paymentMethodPolicy(
    const std::optional<DesktopProjectPaymentOption> &option) const
{
    const PaymentMethodFormPolicy &policy =
        DesktopPaymentForm::methodPolicyOf(option, m_options.methodPolicyByValue);
    return {policy.kind() == PaymentMethodKind::supplierCredit, policy.showsDerivedFullPayment()};
}

QCoro::Task<std::optional<DesktopProjectPaymentOption>>
DesktopProjectPaymentController::loadDefaultDepartment()
{
    const QPointer<DesktopProjectPaymentController> self(this);
    const DesktopProjectPaymentProfileLoader loadProfile = m_options.loadProfile;
    std::optional<ProfileVo> profile;
    try {
        co_await m_delegate->loadDeptOptions();
        profile = co_await loadProfile();
    } catch (...) {
        // Without a profile the form simply has no default.
    }
    if (!self || !m_delegate || !profile || !profile->user) {
        co_return std::nullopt;
    }
    const QList<DictOptionVo> &options = m_delegate->deptOptions();
    const ProfileUserVo &user = *profile->user;
    if (!isBlankText(user.deptId)) {
        const QString deptId = user.deptId->trimmed();
        const auto byId =
            std::find_if(options.cbegin(), options.cend(),
                         [&deptId](const DictOptionVo &option) { return option.value.trimmed() == deptId; });
        if (byId != options.cend()) {
            co_return DesktopProjectPaymentOption::fromRoot(*byId);
        }
    }
    const QString name = user.deptName.value_or(QString()).trimmed();
    if (name.isEmpty()) {
        co_return std::nullopt;
    }
    std::optional<DictOptionVo> match;
    for (const DictOptionVo &option : options) {
        if (option.label == name || option.pathLabel == name) {
            if (match) {
                co_return std::nullopt;
            }
            match = option;
        }
    }
    if (!match) {
        co_return std::nullopt;
    }
    co_return DesktopProjectPaymentOption::fromRoot(*match);
}

QCoro::Task<DesktopProjectPaymentEditData> DesktopProjectPaymentController::loadForEdit(QString paymentId)
{
    const ProjectPaymentEditData loaded = co_await m_delegate->loadForEdit(std::move(paymentId));
    const ErpProjectPaymentBo &payment = loaded.payment;
    DesktopProjectPaymentEditData data;
    data.draft.body = payment;
    data.project = {payment.projectId,
                    payment.projectNo.value_or(QString()),
                    payment.projectNameSnapshot.value_or(QString()),
                    payment.clientNameSnapshot.value_or(QString()),
                    payment.clientPrincipalSnapshot.value_or(QString()),
                    payment.projectManagerId.value_or(QString()),
                    payment.projectManagerNameSnapshot.value_or(QString())};
    data.paymentAmount = payment.paymentAmount;
    data.paymentMethod = payment.paymentMethod;
    data.paymentStage = payment.paymentStage;
    data.deptName = payment.deptName;
    data.supplier = DesktopPaymentForm::storedSupplierOf(payment);
    data.payeeName = payment.payeeName;
    data.bankName = payment.bankName;
    data.bankAccount = payment.bankAccount;
    if (!payment.submitDateMissing) {
        data.submitDate = payment.submitDate;
    }
    data.invoiceStatus = payment.invoiceStatus;
    data.invoiceType = payment.invoiceType;
    data.taxRate = payment.taxRate;
    data.remark = payment.remark;
    data.attachments = DesktopPaymentForm::attachmentsOf(loaded.attachments);
    co_return data;
}

DesktopProjectPaymentDraft
DesktopProjectPaymentController::buildDraft(const DesktopProjectPaymentFormValues &values) const
{
    const DesktopProjectPaymentMethodPolicy policy = paymentMethodPolicy(values.paymentMethod);
    ErpProjectPaymentBo body;
    if (values.editing) {
        body.paymentId = values.editing->body.paymentId;
        body.status = values.editing->body.status;
        body.approveStatus = values.editing->body.approveStatus;
    }
    if (values.project) {
        const DesktopProjectPaymentProject &project = *values.project;
        body.projectId = project.projectId;
        body.projectNo = project.projectNo;
        body.projectNameSnapshot = project.projectName;
        body.clientNameSnapshot = project.clientName;
        body.clientPrincipalSnapshot = project.clientPrincipal;
        body.projectManagerId = project.projectManagerId;
        body.projectManagerNameSnapshot = project.projectManagerName;
    }
    body.paymentAmount = values.amount;
    body.payeeName = values.payeeName;
    body.remark = values.remark;
    // An invalid date stands for "none chosen"; the save refuses it before sending anything.
    body.submitDate = values.submitDate.value_or(QDateTime());
    body.paymentMethod = values.paymentMethod ? values.paymentMethod->value : QString();
    body.centralSupplierFlag = policy.requiresSupplier ? QStringLiteral("Y") : QStringLiteral("N");
    if (policy.showsDerivedFullPayment) {
        body.paymentStage = QStringLiteral("all_issued");
    } else if (values.paymentStage) {
        body.paymentStage = values.paymentStage->value;
    }
    if (values.department) {
        body.deptName = isBlankText(values.department->pathLabel) ? values.department->label
                                                                  : *values.department->pathLabel;
    }
    if (policy.requiresSupplier) {
        if (values.supplier) {
            body.supplierId = values.supplier->supplierId;
            body.supplierName = values.supplier->supplierName;
            body.bankName = values.supplier->bankName;
            body.bankAccount = values.supplier->bankAccount;
        }
    } else {
        body.bankName = values.bankName;
        body.bankAccount = values.bankAccount;
    }
    if (values.invoiceStatus) {
        body.invoiceStatus = values.invoiceStatus->value;
    }
    if (values.invoiceStatus && values.invoiceStatus->value == QStringLiteral("not_required")) {
        body.invoiceType = QStringLiteral("not_required");
        body.taxRate = QStringLiteral("none");
    } else {
        if (values.invoiceType) {
            body.invoiceType = values.invoiceType->value;
        }
        if (values.taxRate) {
            body.taxRate = values.taxRate->value;
        }
    }
    return {body};
}

QCoro::Task<QList<DesktopProjectPaymentAttachment>>
DesktopProjectPaymentController::prepareAttachments(QList<DesktopProjectPaymentAttachment> attachments,
                                                    DesktopProjectPaymentAttachmentsChanged onChanged)
{
    return DesktopPaymentForm::prepareAttachments(std::move(attachments), m_options.attachmentUploader,
                                                  std::move(onChanged));
}

std::optional<QString>
DesktopProjectPaymentController::refusalOf(const DesktopProjectPaymentDraft &draft,
                                           const QList<DesktopProjectPaymentAttachment> &attachments) const
{
    if (!draft.body.submitDate.isValid()) {
        return submitDateRequiredMessage;
    }
    return DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
}

QCoro::Task<DesktopProjectPaymentSubmitResult>
DesktopProjectPaymentController::submit(DesktopProjectPaymentDraft draft,
                                        QList<DesktopProjectPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(draft, attachments);
    return DesktopPaymentForm::submitUnlessRefused(m_delegate, std::move(draft.body), std::move(attachments),
                                                   refusal, submitFailedMessage);
}

QCoro::Task<void>
DesktopProjectPaymentController::updateForResubmit(DesktopProjectPaymentDraft draft,
                                                   QList<DesktopProjectPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(draft, attachments);
    return DesktopPaymentForm::resubmitUnlessRefused(m_delegate, std::move(draft.body),
                                                     std::move(attachments), refusal);
}

QCoro::Task<DesktopProjectPaymentSubmitResult>
DesktopProjectPaymentController::update(DesktopProjectPaymentDraft draft,
                                        QList<DesktopProjectPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(draft, attachments);
    return DesktopPaymentForm::updateUnlessRefused(m_delegate, std::move(draft.body), std::move(attachments),
                                                   refusal);
}
