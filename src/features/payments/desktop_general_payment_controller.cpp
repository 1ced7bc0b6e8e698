#include "features/payments/desktop_general_payment_controller.h"

#include "features/payments/general_payment_repository.h"

template class DesktopPaymentFormControllerOf<GeneralPaymentController, DesktopGeneralPaymentDraft,
                                              DesktopGeneralPaymentControllerOptions>;

namespace {

// A stored code as an option the page matches against its list.
DesktopPaymentOption storedOption(const QString &code)
{
    return {code, code, std::nullopt};
}

// A stored code: its listed option, else (not blank) an option of its own shown by the code.
std::optional<DesktopPaymentOption> listedOrStored(const QList<DesktopPaymentOption> &options,
                                                   const DesktopPaymentOption &stored)
{
    if (std::optional<DesktopPaymentOption> listed = desktopPaymentOptionOf(options, stored.value)) {
        return listed;
    }
    const QString code = stored.value.trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return storedOption(code);
}

} // namespace

DesktopGeneralPaymentController::DesktopGeneralPaymentController(
    GeneralPaymentController *delegate, DesktopGeneralPaymentControllerOptions options, QObject *parent)
    : DesktopPaymentFormControllerOf(
          delegate, std::move(options),
          {submitFailedMessage, true, &DesktopPaymentForm::uploadWithRepository<GeneralPaymentRepository>},
          parent)
{}

DesktopGeneralPaymentController::~DesktopGeneralPaymentController() = default;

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
    if (body.invoiceStatus == DesktopPaymentFormTexts::invoiceNotRequired) {
        body.invoiceType = DesktopPaymentFormTexts::invoiceNotRequired;
        body.taxRate = DesktopPaymentFormTexts::noTaxRate;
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

FieldErrors<DesktopGeneralPaymentField>
DesktopGeneralPaymentController::validation(const DesktopGeneralPaymentFormValues &values,
                                            const QList<DesktopPaymentAttachment> &attachments) const
{
    using Field = DesktopGeneralPaymentField;
    const bool needsInvoice = !DesktopPaymentForm::needsNoInvoice(values);
    const QString amountRefusal = desktopPaymentAmountRefusal(values.amount);
    const std::optional<QString> filesRefusal =
        DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
    return firstFailingField<Field>({
        {Field::feeType, !values.feeType, QStringLiteral("请选择费用类型")},
        {Field::amount, !amountRefusal.isEmpty(), amountRefusal},
        {Field::paymentMethod, !values.paymentMethod, QStringLiteral("请选择付款方式")},
        {Field::supplier, paymentMethodPolicy(values.paymentMethod).requiresSupplier && !values.supplier,
         QStringLiteral("请选择供应商")},
        {Field::payee, values.payeeName.trimmed().isEmpty(), QStringLiteral("请填写收款人")},
        {Field::invoiceStatus, !values.invoiceStatus, QStringLiteral("请选择发票情况")},
        {Field::invoiceType, needsInvoice && !values.invoiceType, QStringLiteral("请选择发票类型")},
        {Field::taxRate, needsInvoice && !values.taxRate, QStringLiteral("请选择税点")},
        {Field::attachments, filesRefusal.has_value(), filesRefusal.value_or(QString())},
    });
}

DesktopGeneralPaymentFormValues DesktopGeneralPaymentController::presetValues() const
{
    DesktopGeneralPaymentFormValues values;
    values.feeType = desktopPaymentOptionOf(costTypes(), QStringLiteral("office"));
    values.amount = QStringLiteral("0");
    values.paymentMethod = desktopPaymentOptionOf(paymentMethods(), QStringLiteral("bank_transfer"));
    values.invoiceStatus = desktopPaymentInvoiceStatuses().front();
    values.invoiceType = desktopPaymentOptionOf(invoiceTypes(), DesktopPaymentFormTexts::normalInvoice);
    values.taxRate = desktopPaymentOptionOf(taxRates(), DesktopPaymentFormTexts::noTaxRate);
    return values;
}

DesktopGeneralPaymentFormValues
DesktopGeneralPaymentController::editValues(const DesktopGeneralPaymentEditData &data) const
{
    DesktopGeneralPaymentFormValues values;
    values.editing = data.draft;
    values.feeType = listedOrStored(costTypes(), data.feeType);
    values.amount = data.paymentAmount;
    values.paymentMethod = listedOrStored(paymentMethods(), data.paymentMethod);
    values.supplier = data.supplier;
    values.payeeName = data.payeeName;
    values.bankName = data.bankName;
    values.bankAccount = data.bankAccount;
    values.invoiceStatus = listedOrStored(desktopPaymentInvoiceStatuses(), data.invoiceStatus);
    values.invoiceType = listedOrStored(invoiceTypes(), data.invoiceType);
    values.taxRate = listedOrStored(taxRates(), data.taxRate);
    values.remark = data.remark.value_or(QString());
    return values;
}

void DesktopGeneralPaymentController::takeMethod(DesktopGeneralPaymentFormValues &values,
                                                 const DesktopPaymentOption &method) const
{
    values.paymentMethod = method;
    values.supplier.reset();
}

QCoro::Task<DesktopGeneralPaymentEditData> DesktopGeneralPaymentController::loadForEdit(QString paymentId)
{
    const GeneralPaymentGateway::EditData loaded = co_await m_delegate->loadForEdit(std::move(paymentId));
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
    data.attachments = attachmentRowsOf(loaded.attachments);
    co_return data;
}

std::optional<QString>
DesktopGeneralPaymentController::refusalOf(const DesktopGeneralPaymentDraft &,
                                           const QList<DesktopPaymentAttachment> &attachments) const
{
    return DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
}
