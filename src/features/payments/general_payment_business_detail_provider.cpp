/*
 * Turns a fetched general payment into the titled sections of the approval detail. The codes in
 * the record are shown as labels looked up in the dictionaries fetched beside it. A registration
 * object built at load time ties this presenter to its business type, so nothing here calls it
 * directly.
 */
#include "features/payments/general_payment_business_detail_provider.h"

#include "features/approvals/todo/business_details/todo_business_detail_directory.h"

namespace Rules = BusinessDetailRules;
namespace PaymentRules = PaymentBusinessDetailRules;

BusinessDetailPresentation GeneralPaymentBusinessDetail::present(const Data &data)
{
    const GeneralPaymentDetailVo &payment = data.payment;

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("综合付款详情");
    presentation.subtitle = payment.payeeName;

    BusinessDetailSectionPresentation transfer{
        QStringLiteral("付款信息"),
        {Rules::plain(QStringLiteral("申请人"), payment.createByName),
         Rules::plain(QStringLiteral("费用类型"), Rules::label(data.feeTypeItems, payment.feeType)),
         Rules::amount(QStringLiteral("付款金额"), payment.paymentAmount),
         Rules::plain(QStringLiteral("付款方式"),
                      Rules::label(data.paymentMethodItems, payment.paymentMethod))}};
    // The payee fields go between the payment method and the creation time, since fields keep the
    // order in which they are appended.
    PaymentRules::appendPayee(transfer.fields, payment);
    transfer.fields.append(Rules::plain(QStringLiteral("创建时间"), Rules::dateTime(payment.createTime)));
    // append copies the section, so its fields must be complete by now.
    presentation.sections.append(transfer);
    PaymentRules::appendInvoiceAndStatus(presentation, payment, data.billStatusItems, data.approveStatusItems,
                                         data.attachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto generalPaymentDetailRegistration =
    TodoBusinessDetailRegistration::of<GeneralPaymentBusinessDetail>({AppBusinessType::generalPayment});

} // namespace
