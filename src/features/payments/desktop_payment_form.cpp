/*
 * Carries out the form steps that do not depend on the kind of payment: choosing a method's rules,
 * checking attachments, applying an invoice status and turning a running save into a result. The
 * controller template in the header passes in its delegate and option lists, so the only thing
 * kept here is the constant list of invoice statuses. A save passes the controller's refusal check
 * first; only then is the delegate's task started and handed to submitOutcome or updateOutcome to
 * be awaited.
 */
#include "features/payments/desktop_payment_form.h"

#include "core/dict/invoice_status_options.h"
#include "core/errors.h"
#include "core/number_rule.h"
#include "core/text_values.h"

#include <algorithm>

DesktopPaymentOption DesktopPaymentOption::fromRoot(const DictOptionVo &option)
{
    return {option.value, option.label, option.pathLabel};
}

DesktopPaymentSupplier DesktopPaymentSupplier::fromRoot(const SupplierVo &supplier)
{
    // Filled by position: the bank name and account have the same type, as do the id and name, so
    // a swap here or in the struct's field order would still compile.
    return {supplier.supplierId, supplier.supplierName, supplier.bankName, supplier.bankAccount};
}

namespace DesktopPaymentForm {

const PaymentMethodFormPolicy &methodPolicyOf(const std::optional<DesktopPaymentOption> &option, bool byValue)
{
    if (!option) {
        return PaymentMethodFormPolicy::of(PaymentMethodKind::unset);
    }
    return PaymentMethodFormPolicy::fromValue(option->value,
                                              byValue ? std::nullopt : std::optional<QString>(option->label));
}

std::optional<QString> attachmentRefusal(bool attachmentsRequired,
                                         const QList<DesktopPaymentAttachment> &attachments)
{
    // Only the missing-file case is decided here; an empty list that is allowed goes on to the
    // upload check like any other.
    if (attachmentsRequired && attachments.isEmpty()) {
        return attachmentsRequiredMessage;
    }
    return attachmentsNotUploadedReason(uploadsOf(attachments));
}

// The arguments are taken by value because they must outlive the suspension, and the QPointer
// turns null if the delegate is destroyed meanwhile. Only a false result is turned into a message;
// an exception from the submit passes to the awaiter.
QCoro::Task<DesktopPaymentSubmitResult> submitOutcome(QPointer<PaymentFormController> delegate,
                                                      QCoro::Task<bool> submit, QString fallback)
{
    const bool sent = co_await std::move(submit);
    if (sent) {
        co_return DesktopPaymentSubmitResult{true, QString()};
    }
    const std::optional<QString> message = delegate ? delegate->errorMessage() : std::nullopt;
    // Reading *message relies on isBlankText being true for an absent message.
    co_return DesktopPaymentSubmitResult{false, isBlankText(message) ? fallback : *message};
}

QCoro::Task<DesktopPaymentSubmitResult> updateOutcome(QPointer<PaymentFormController> delegate,
                                                      QCoro::Task<void> update)
{
    // The exception is kept so that its own text is still at hand after the handler, when the
    // delegate turns out to have no message. A failed update thus comes back as a result and is
    // not thrown.
    std::exception_ptr failure;
    try {
        co_await std::move(update);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return DesktopPaymentSubmitResult{true, QString()};
    }
    const std::optional<QString> message = delegate ? delegate->errorMessage() : std::nullopt;
    co_return DesktopPaymentSubmitResult{false,
                                         isBlankText(message) ? AppError::messageOf(failure) : *message};
}

bool needsNoInvoice(const DesktopPaymentFormValues &values)
{
    return values.invoiceStatus && values.invoiceStatus->value == DesktopPaymentFormTexts::invoiceNotRequired;
}

void takeInvoiceStatus(DesktopPaymentFormValues &values, const DesktopPaymentOption &status,
                       const QList<DesktopPaymentOption> &types, const QList<DesktopPaymentOption> &rates,
                       bool standIns)
{
    namespace Texts = DesktopPaymentFormTexts;
    values.invoiceStatus = status;
    if (status.value == Texts::invoiceNotRequired) {
        values.invoiceType = standIns ? std::optional(DesktopPaymentOption{
                                            Texts::invoiceNotRequired, QStringLiteral("无需"), std::nullopt})
                                      : desktopPaymentOptionOf(types, Texts::invoiceNotRequired);
        values.taxRate = desktopPaymentOptionOf(rates, Texts::noTaxRate);
        if (standIns && !values.taxRate) {
            values.taxRate = DesktopPaymentOption{Texts::noTaxRate, QStringLiteral("无"), std::nullopt};
        }
        // Going on would replace the "not_required" type just set with a normal invoice.
        return;
    }
    // A type left over from "not_required" no longer fits, but any other chosen type is kept.
    // Switching from "not_required" to an invoiced status thus turns the type into "normal", or
    // into none if the list lacks it, while the rate stays "none".
    if (!values.invoiceType || values.invoiceType->value == Texts::invoiceNotRequired) {
        values.invoiceType = desktopPaymentOptionOf(types, Texts::normalInvoice);
    }
    if (!values.taxRate) {
        values.taxRate = desktopPaymentOptionOf(rates, Texts::noTaxRate);
    }
}

void ignoreAttachments(const QList<UploadResult> &) {}

} // namespace DesktopPaymentForm

const QList<DesktopPaymentOption> &desktopPaymentInvoiceStatuses()
{
    static const QList<DesktopPaymentOption> statuses =
        mirrorsOf<DesktopPaymentOption>(invoiceStatusOptions());
    return statuses;
}

std::optional<DesktopPaymentOption> desktopPaymentOptionOf(const QList<DesktopPaymentOption> &options,
                                                           const std::optional<QString> &value)
{
    if (!value) {
        return std::nullopt;
    }
    const QString trimmed = value->trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    for (const DesktopPaymentOption &option : options) {
        // Only the value asked for is trimmed, and case counts: " normal " finds "normal",
        // "Normal" does not.
        if (option.value == trimmed) {
            return option;
        }
    }
    return std::nullopt;
}

QString desktopPaymentAmountRefusal(const QString &text)
{
    using NumberRule::Fault;
    NumberRule::Rule rule = NumberRule::money(QStringLiteral("付款金额"));
    // These four faults share one text, so "", "0" and "-5" all read as not positive; other
    // faults, such as too many decimals in "1.234", keep the rule's own text.
    for (const Fault fault : {Fault::Empty, Fault::Format, Fault::Negative, Fault::Zero}) {
        rule.texts[fault] = DesktopPaymentFormTexts::amountNotPositive;
    }
    return NumberRule::read(text, rule).message;
}
