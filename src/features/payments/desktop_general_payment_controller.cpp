#include "features/payments/desktop_general_payment_controller.h"

#include "features/payments/general_payment_repository.h"

namespace {

const QString notRequired = QStringLiteral("not_required");

QCoro::Task<OssUploadResult> uploadWithRepository(UploadResult entry)
{
    GeneralPaymentRepository repository;
    co_return co_await repository.uploadAttachment(entry.localPath.trimmed(), entry.name);
}

// A stored code as an option the page matches against its list.
DesktopGeneralPaymentOption storedOption(const QString &code)
{
    return {code, code, std::nullopt};
}

} // namespace

DesktopGeneralPaymentMethodPolicy
DesktopGeneralPaymentMethodPolicy::fromRoot(const PaymentMethodFormPolicy &policy)
{
    return {policy.kind() == PaymentMethodKind::supplierCredit};
}

DesktopGeneralPaymentController::DesktopGeneralPaymentController(
    GeneralPaymentController *delegate, DesktopGeneralPaymentControllerOptions options, QObject *parent)
    : ChangeNotifier(parent)
    , m_delegate(delegate ? delegate : new GeneralPaymentController())
    , m_options(std::move(options))
{
    m_delegate->setParent(this);
    if (!m_options.attachmentUploader) {
        m_options.attachmentUploader = &uploadWithRepository;
    }
    connect(m_delegate, &ChangeNotifier::changed, this, &DesktopGeneralPaymentController::notifyListeners);
}

DesktopGeneralPaymentController::~DesktopGeneralPaymentController() = default;

void DesktopGeneralPaymentController::dispose()
{
    if (isDisposed()) {
        return;
    }
    DesktopPaymentForm::releaseDelegate(this, m_delegate);
    ChangeNotifier::dispose();
}

QCoro::Task<void> DesktopGeneralPaymentController::loadOptions(bool force)
{
    return m_delegate->loadOptions(force);
}

bool DesktopGeneralPaymentController::isLoadingOptions() const
{
    return m_delegate->isLoadingOptions();
}

std::optional<QString> DesktopGeneralPaymentController::optionsError() const
{
    return m_delegate->optionsError();
}

QList<DesktopGeneralPaymentOption> DesktopGeneralPaymentController::costTypes() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->feeTypeOptions());
}

QList<DesktopGeneralPaymentOption> DesktopGeneralPaymentController::paymentMethods() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->paymentMethodOptions());
}

QList<DesktopGeneralPaymentOption> DesktopGeneralPaymentController::invoiceTypes() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->invoiceTypeOptions());
}

QList<DesktopGeneralPaymentOption> DesktopGeneralPaymentController::taxRates() const
{
    return DesktopPaymentForm::optionsOf(m_delegate->taxRateOptions());
}

QList<DesktopGeneralPaymentSupplier> DesktopGeneralPaymentController::suppliers() const
{
    return DesktopPaymentForm::suppliersOf(m_delegate->supplierOptions());
}

bool DesktopGeneralPaymentController::isSubmitting() const
{
    return m_delegate->isFormSubmitting();
}

bool DesktopGeneralPaymentController::requiresAttachments() const
{
    return m_options.attachmentOptional && !DesktopPaymentForm::holds(m_options.attachmentOptional);
}

DesktopGeneralPaymentMethodPolicy DesktopGeneralPaymentController::paymentMethodPolicy(
    const std::optional<DesktopGeneralPaymentOption> &option) const
{
    return DesktopGeneralPaymentMethodPolicy::fromRoot(
        DesktopPaymentForm::methodPolicyOf(option, m_options.methodPolicyByValue));
}

DesktopGeneralPaymentDraft
DesktopGeneralPaymentController::buildDraft(const DesktopGeneralPaymentFormValues &values) const
{
    ErpGeneralPaymentBo body;
    if (values.editing) {
        body.paymentId = values.editing->body.paymentId;
        body.status = values.editing->body.status;
        body.approveStatus = values.editing->body.approveStatus;
    }
    body.feeType = values.feeType ? values.feeType->value : QString();
    body.paymentMethod = values.paymentMethod ? values.paymentMethod->value : QString();
    body.invoiceStatus = values.invoiceStatus ? values.invoiceStatus->value : QString();
    body.paymentAmount = values.amount.trimmed();
    if (paymentMethodPolicy(values.paymentMethod).requiresSupplier) {
        // The supplier is the payee, with its own bank details.
        if (values.supplier) {
            body.supplierId = values.supplier->supplierId;
            body.supplierName = values.supplier->supplierName;
            body.payeeName = values.supplier->supplierName;
            body.bankName = values.supplier->bankName.value_or(QString());
            body.bankAccount = values.supplier->bankAccount.value_or(QString());
        }
    } else {
        body.payeeName = values.payeeName.trimmed();
        body.bankName = values.bankName.trimmed();
        body.bankAccount = values.bankAccount.trimmed();
    }
    if (body.invoiceStatus == notRequired) {
        body.invoiceType = notRequired;
        body.taxRate = QStringLiteral("none");
    } else {
        body.invoiceType = values.invoiceType ? values.invoiceType->value : QString();
        body.taxRate = values.taxRate ? values.taxRate->value : QString();
    }
    const QString remark = values.remark.trimmed();
    if (!remark.isEmpty()) {
        body.remark = remark;
    }
    return {body};
}

QCoro::Task<QList<DesktopGeneralPaymentAttachment>>
DesktopGeneralPaymentController::prepareAttachments(QList<DesktopGeneralPaymentAttachment> attachments,
                                                    DesktopGeneralPaymentAttachmentsChanged onChanged)
{
    return DesktopPaymentForm::prepareAttachments(std::move(attachments), m_options.attachmentUploader,
                                                  std::move(onChanged));
}

QCoro::Task<DesktopGeneralPaymentEditData> DesktopGeneralPaymentController::loadForEdit(QString paymentId)
{
    const GeneralPaymentEditData loaded = co_await m_delegate->loadForEdit(std::move(paymentId));
    const ErpGeneralPaymentBo &payment = loaded.payment;
    DesktopGeneralPaymentEditData data;
    data.draft.body = payment;
    data.feeType = storedOption(payment.feeType);
    data.paymentAmount = payment.paymentAmount;
    data.paymentMethod = storedOption(payment.paymentMethod);
    data.supplier = DesktopPaymentForm::storedSupplierOf(payment);
    data.payeeName = payment.payeeName;
    data.bankName = payment.bankName;
    data.bankAccount = payment.bankAccount;
    data.invoiceStatus = storedOption(payment.invoiceStatus);
    data.invoiceType = storedOption(payment.invoiceType);
    data.taxRate = storedOption(payment.taxRate);
    data.remark = payment.remark;
    data.attachments = DesktopPaymentForm::attachmentsOf(loaded.attachments);
    co_return data;
}

std::optional<QString>
DesktopGeneralPaymentController::refusalOf(const QList<DesktopGeneralPaymentAttachment> &attachments) const
{
    return DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
}

QCoro::Task<DesktopGeneralPaymentSubmitResult>
DesktopGeneralPaymentController::submit(DesktopGeneralPaymentDraft draft,
                                        QList<DesktopGeneralPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(attachments);
    return DesktopPaymentForm::submitUnlessRefused(m_delegate, std::move(draft.body), std::move(attachments),
                                                   refusal, submitFailedMessage);
}

QCoro::Task<void>
DesktopGeneralPaymentController::updateForResubmit(DesktopGeneralPaymentDraft draft,
                                                   QList<DesktopGeneralPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(attachments);
    return DesktopPaymentForm::resubmitUnlessRefused(m_delegate, std::move(draft.body),
                                                     std::move(attachments), refusal);
}

QCoro::Task<DesktopGeneralPaymentSubmitResult>
DesktopGeneralPaymentController::update(DesktopGeneralPaymentDraft draft,
                                        QList<DesktopGeneralPaymentAttachment> attachments)
{
    const std::optional<QString> refusal = refusalOf(attachments);
    return DesktopPaymentForm::updateUnlessRefused(m_delegate, std::move(draft.body), std::move(attachments),
                                                   refusal);
}
