/*
 * Turns the values of the general payment form into a draft to save, and a stored payment back
 * into form values. presetValues fills a new form and editValues an existing one; validation
 * checks the fields, buildDraft assembles the body, and refusalOf checks the attachments once more
 * beside the finished draft. Presets and edits pick their options from the lists held at that
 * moment, so a list not yet loaded leaves a preset empty. The methods here are const and pass
 * everything through the form values and drafts.
 */
#include "features/payments/desktop_general_payment_controller.h"

#include "features/payments/general_payment_repository.h"

template class DesktopPaymentFormControllerOf<GeneralPaymentController, DesktopGeneralPaymentDraft,
                                              DesktopGeneralPaymentControllerOptions>;

namespace {

// A stored code: its listed option, else (not blank) an option of its own shown by the code.
std::optional<DesktopPaymentOption> listedOrStored(const QList<DesktopPaymentOption> &options,
                                                   const QString &stored)
{
    if (std::optional<DesktopPaymentOption> listed = desktopPaymentOptionOf(options, stored)) {
        return listed;
    }
    // A code of blanks counts as no selection, which validation can then report, instead of
    // becoming an option without a visible text.
    const QString code = stored.trimmed();
    if (code.isEmpty()) {
        return std::nullopt;
    }
    return DesktopPaymentOption{code, code, std::nullopt};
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
    // The id and both states come from the draft the form was opened with, not from a control. A
    // new payment leaves them at their defaults.
    if (values.editing) {
        body.paymentId = values.editing->body.paymentId;
        body.status = values.editing->body.status;
        body.approveStatus = values.editing->body.approveStatus;
    }
    // An option not chosen becomes an empty text here and in the fields below; refusing it is left
    // to validation.
    body.feeType = values.feeType ? values.feeType->value : QString();
    body.paymentMethod = values.paymentMethod ? values.paymentMethod->value : QString();
    body.invoiceStatus = values.invoiceStatus ? values.invoiceStatus->value : QString();
    body.paymentAmount = values.amount.trimmed();
    // For a method that requires a supplier, the typed payee and bank texts are not used. Without
    // a chosen supplier these fields keep their defaults, and validation reports the missing
    // supplier.
    if (paymentMethodPolicy(values.paymentMethod).requiresSupplier()) {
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
    // Replaces a type or rate still selected from before the status changed, so the body can't
    // combine "no invoice" with, say, a chosen tax rate.
    if (body.invoiceStatus == DesktopPaymentFormTexts::invoiceNotRequired) {
        body.invoiceType = DesktopPaymentFormTexts::invoiceNotRequired;
        body.taxRate = DesktopPaymentFormTexts::noTaxRate;
    } else {
        body.invoiceType = values.invoiceType ? values.invoiceType->value : QString();
        body.taxRate = values.taxRate ? values.taxRate->value : QString();
    }
    const QString remark = values.remark.trimmed();
    // A blank remark leaves the optional unset, so it stays distinct from an empty text.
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
    // Without an invoice the type and rate may stay unselected, because buildDraft fills in both
    // itself.
    const bool needsInvoice = !DesktopPaymentForm::needsNoInvoice(values);
    // An empty refusal text means the amount is accepted; the row below relies on that.
    const QString amountRefusal = desktopPaymentAmountRefusal(values.amount);
    const std::optional<QString> filesRefusal =
        DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
    // The rows follow a fixed order, which decides what is reported first: a missing fee type
    // comes before a bad amount, and attachments come last.
    return firstFailingField<Field>({
        {Field::feeType, !values.feeType, QStringLiteral("请选择费用类型")},
        {Field::amount, !amountRefusal.isEmpty(), amountRefusal},
        {Field::paymentMethod, !values.paymentMethod, QStringLiteral("请选择付款方式")},
        {Field::supplier, paymentMethodPolicy(values.paymentMethod).requiresSupplier() && !values.supplier,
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
    // Looked up in the loaded list: if "office" isn't in it, the field starts without a selection.
    // The other looked-up presets behave the same way.
    values.feeType = desktopPaymentOptionOf(costTypes(), QStringLiteral("office"));
    values.amount = QStringLiteral("0");
    values.paymentMethod = desktopPaymentOptionOf(paymentMethods(), QStringLiteral("bank_transfer"));
    // front() has no check of its own, so the status list must have at least one entry.
    values.invoiceStatus = desktopPaymentInvoiceStatuses().front();
    values.invoiceType = desktopPaymentOptionOf(invoiceTypes(), DesktopPaymentFormTexts::normalInvoice);
    values.taxRate = desktopPaymentOptionOf(taxRates(), DesktopPaymentFormTexts::noTaxRate);
    return values;
}

DesktopGeneralPaymentFormValues
DesktopGeneralPaymentController::editValues(const DesktopGeneralPaymentEditData &data) const
{
    const ErpGeneralPaymentBo &payment = data.draft.body;
    DesktopGeneralPaymentFormValues values;
    // Keeping the draft marks the form as an edit and lets buildDraft take the id and states from
    // it again.
    values.editing = data.draft;
    // Unlike the presets, an edit keeps a code that is no longer listed, here and for the other
    // options, so saving without a change sends the same code back.
    values.feeType = listedOrStored(costTypes(), payment.feeType);
    values.amount = payment.paymentAmount;
    values.paymentMethod = listedOrStored(paymentMethods(), payment.paymentMethod);
    values.supplier = DesktopPaymentForm::storedSupplierOf(payment);
    values.payeeName = payment.payeeName;
    values.bankName = payment.bankName;
    values.bankAccount = payment.bankAccount;
    values.invoiceStatus = listedOrStored(desktopPaymentInvoiceStatuses(), payment.invoiceStatus);
    values.invoiceType = listedOrStored(invoiceTypes(), payment.invoiceType);
    values.taxRate = listedOrStored(taxRates(), payment.taxRate);
    values.remark = payment.remark.value_or(QString());
    return values;
}

void DesktopGeneralPaymentController::takeMethod(DesktopGeneralPaymentFormValues &values,
                                                 const DesktopPaymentOption &method) const
{
    values.paymentMethod = method;
    // Cleared on each change of method, even between two that both require a supplier, so the
    // supplier has to be chosen again. The payee and bank texts are left as they are.
    values.supplier.reset();
}

std::optional<QString>
DesktopGeneralPaymentController::refusalOf(const DesktopGeneralPaymentDraft &,
                                           const QList<DesktopPaymentAttachment> &attachments) const
{
    // The same rule as in validation, asked again with the setting and attachments of this moment;
    // the draft itself plays no part.
    return DesktopPaymentForm::attachmentRefusal(requiresAttachments(), attachments);
}
