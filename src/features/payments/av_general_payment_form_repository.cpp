/*
 * Saves general payments through the av management route. The kind above the class code gives the
 * shared save rules the route, dictionaries, snapshot keys and messages, and the constructor
 * passes it with the save function to the base repository. A save checks the input and resolves
 * the supplier first, then builds the payload and sends it through finishSave; a failed check
 * throws before that last step is reached.
 */
#include "features/payments/av_general_payment_form_repository.h"

#include "core/errors.h"
#include "core/setting_holds.h"
#include "features/av/av_amount.h"

template class AvPaymentFormRepositoryOf<GeneralPaymentGateway>;

namespace {

// The edit snapshot keeps the keys a save sends, in the order it sends them.
const AvPaymentSaveRules::Kind generalKind{
    QStringLiteral("/av/admin/payment"),
    {QStringLiteral("erp_admin_fee_type"), QStringLiteral("erp_payment_method"),
     QStringLiteral("erp_invoice_type"), QStringLiteral("erp_tax_rate")},
    QStringLiteral("未登记的综合付款字典"),
    QStringLiteral("reserve_fund"),
    {QStringLiteral("feeType"), QStringLiteral("paymentAmount"), QStringLiteral("paymentMethod"),
     QStringLiteral("supplierId"), QStringLiteral("supplierName"), QStringLiteral("payeeName"),
     QStringLiteral("bankName"), QStringLiteral("bankAccount"), QStringLiteral("invoiceStatus"),
     QStringLiteral("invoiceType"), QStringLiteral("taxRate"), QStringLiteral("attachmentUrl"),
     QStringLiteral("remark")},
    QStringLiteral("请选择有效的综合付款选项"),
    false};

} // namespace

AvGeneralPaymentFormRepository::AvGeneralPaymentFormRepository(
    std::shared_ptr<AvProjectFormTransport> transport, Setting attachmentOptional)
    : AvPaymentFormRepositoryOf(std::move(transport), generalKind, &save)
{
    // The base creates m_state, so the rule is attached here, after the base constructor. The
    // lambda owns its copy of the setting and evaluates it on each call, so a later change of the
    // setting counts without rebuilding the repository.
    m_state->attachmentsOptional = [setting = std::move(attachmentOptional)] {
        return settingHolds(setting);
    };
}

// The state is held by shared pointer in the coroutine's frame, so it outlives the repository if
// that goes away during a save. Failed checks reach the caller when the task is awaited.
QCoro::Task<void> AvGeneralPaymentFormRepository::save(std::shared_ptr<State> state,
                                                       ErpGeneralPaymentBo payment, bool updating)
{
    // Comes before the field checks, so a save that cannot begin is refused first. The snapshot is
    // optional and is passed on to both the supplier lookup and the final step.
    const std::optional<AvPaymentEditSnapshot> snapshot = AvPaymentSaveRules::beginSave(*state, updating);
    const std::optional<Json> amount = avAmountNumber(payment.paymentAmount);
    const QString payee = payment.payeeName.trimmed();
    // An unreadable amount and a blank payee share one message. A payee of blanks only counts as
    // missing, because it was trimmed above.
    if (!amount || payee.isEmpty()) {
        throw StateError(QStringLiteral("请填写有效付款金额和收款人"));
    }
    const QString feeType = payment.feeType.trimmed();
    const QString method = payment.paymentMethod.trimmed();
    // The trimmed codes are checked and later sent, so the value that passed the check is the
    // value in the payload.
    AvPaymentSaveRules::requireOption(*state, QStringLiteral("erp_admin_fee_type"), feeType);
    AvPaymentSaveRules::requireOption(*state, QStringLiteral("erp_payment_method"), method);
    const AvPaymentSaveRules::InvoiceFields invoice = AvPaymentSaveRules::invoiceFields(
        *state, payment.invoiceStatus, payment.invoiceType, payment.taxRate);
    const QString attachmentUrl =
        AvPaymentSaveRules::checkedAttachments(*state, payment.attachmentUrl, payment.remark);
    // Depends on the payment method as well as the supplier id; a missing id is passed as the
    // empty text.
    const AvPaymentSaveRules::PaymentSupplier resolved = AvPaymentSaveRules::resolveSupplier(
        *state, snapshot, method, payment.supplierId.value_or(QString()).trimmed());

    Json payload = Json::object();
    payload["feeType"] = JsonText::toStd(feeType);
    // Sends the JSON value that avAmountNumber made from the text, not the text as typed.
    payload["paymentAmount"] = *amount;
    payload["paymentMethod"] = JsonText::toStd(method);
    AvPaymentSaveRules::putPayee(payload, resolved, method, payee, payment.bankName.trimmed(),
                                 payment.bankAccount.trimmed());
    AvPaymentSaveRules::putInvoiceAndFiles(payload, invoice, attachmentUrl, payment.remark);
    // The only await of the save. A missing payment id is passed as the empty text.
    co_await AvPaymentSaveRules::finishSave(state, snapshot, payment.paymentId.value_or(QString()),
                                            std::move(payload));
}
