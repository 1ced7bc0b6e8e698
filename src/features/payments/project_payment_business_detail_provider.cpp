/*
 * Builds the detail view of a project payment from its record, dictionary lists and files. present
 * lays out the project, the transfer, the invoice and the status in that order, and the
 * attachments are set last. The payee rows and the last two sections come from helpers that take
 * the common payment type and write into what the caller passes, so call order fixes display
 * order. A registration object made during static initialisation ties the view to the project
 * payment business type.
 */
#include "features/payments/project_payment_business_detail_provider.h"

#include "core/dict/invoice_status_options.h"
#include "features/approvals/todo/business_details/business_detail_fetch.h"
#include "features/approvals/todo/business_details/todo_business_detail_directory.h"
#include "features/payments/general_payment_business_detail_provider.h"

namespace Rules = BusinessDetailRules;

namespace PaymentBusinessDetailRules {

void appendPayee(QList<BusinessDetailFieldPresentation> &fields, const PaymentDetailVo &payment)
{
    // A supplier of blanks adds no row, so the payee part has three rows, or four with a supplier.
    const QString supplier = payment.supplierName.trimmed();
    if (!supplier.isEmpty()) {
        fields.append(Rules::plain(QStringLiteral("供应商"), supplier));
    }
    fields.append(Rules::plain(QStringLiteral("收款人"), payment.payeeName));
    fields.append(Rules::plain(QStringLiteral("开户行"), payment.bankName));
    fields.append(Rules::plain(QStringLiteral("银行账号"), payment.bankAccount));
}

// Adds its two sections at the end of the presentation, so it runs after the caller's own sections
// are in place.
void appendInvoiceAndStatus(BusinessDetailPresentation &presentation, const PaymentDetailVo &payment,
                            const QList<DictItem> &billStatusItems, const QList<DictItem> &approveStatusItems,
                            const QList<OssFileVo> &attachments)
{
    presentation.sections.append(
        {QStringLiteral("票据信息"),
         {Rules::plain(QStringLiteral("发票情况"), invoiceStatusOptionLabel(payment.invoiceStatus)),
          Rules::plain(QStringLiteral("发票类型"), Rules::invoiceTypeName(payment.invoiceType)),
          Rules::plain(QStringLiteral("税点"), Rules::taxRateLabel(payment.taxRate))}});
    BusinessDetailSectionPresentation status{
        QStringLiteral("状态信息"),
        {Rules::status(QStringLiteral("单据状态"), Rules::label(billStatusItems, payment.status)),
         Rules::status(QStringLiteral("审批状态"),
                       Rules::approvalStatusText(payment.approveStatus, approveStatusItems)),
         Rules::status(QStringLiteral("付款状态"), Rules::paymentStatusLabel(payment.paymentStatus)),
         Rules::plain(QStringLiteral("付款时间"), Rules::dateTime(payment.paymentTime))}};
    // Four rows without a remark, five with one.
    if (!payment.remark.isEmpty()) {
        status.fields.append(Rules::plain(QStringLiteral("备注"), payment.remark));
    }
    // Appended by copy, so the remark must be in place first; a later change to status would not
    // reach the presentation.
    presentation.sections.append(status);
    // Replaces the attachment list, whereas the sections are added to.
    presentation.attachments = Rules::attachments(attachments);
}

} // namespace PaymentBusinessDetailRules

namespace PaymentRules = PaymentBusinessDetailRules;

// Both instantiations have the same parameters, so the return type alone tells the compiler which
// data type each one is for.
template QCoro::Task<ProjectPaymentBusinessDetailData>
    Rules::fetchRecordDetail(TodoApi, BusinessDetailDictionaryReader, QString);
template QCoro::Task<GeneralPaymentBusinessDetailData>
    Rules::fetchRecordDetail(TodoApi, BusinessDetailDictionaryReader, QString);

BusinessDetailPresentation ProjectPaymentBusinessDetail::present(const Data &data)
{
    const ProjectPaymentDetailVo &payment = data.payment;

    BusinessDetailPresentation presentation;
    presentation.title = QStringLiteral("项目付款详情");
    presentation.subtitle = payment.projectNameSnapshot;
    presentation.sections.append(
        {QStringLiteral("项目基础信息"),
         {Rules::plain(QStringLiteral("项目名称"), payment.projectNameSnapshot),
          Rules::plain(QStringLiteral("客户名称"), payment.clientNameSnapshot),
          Rules::plain(QStringLiteral("客户负责人"), payment.clientPrincipalSnapshot),
          Rules::plain(QStringLiteral("项目经理"), payment.projectManagerNameSnapshot),
          Rules::plain(QStringLiteral("申请人"), payment.createByName),
          Rules::plain(QStringLiteral("申请时间"), Rules::date(payment.submitDate)),
          Rules::plain(QStringLiteral("部门名称"), payment.deptName)}});

    BusinessDetailSectionPresentation transfer{
        QStringLiteral("付款与收款信息"),
        {Rules::amount(QStringLiteral("付款金额"), payment.paymentAmount),
         Rules::plain(QStringLiteral("付款方式"),
                      Rules::label(data.paymentMethodItems, payment.paymentMethod)),
         Rules::plain(QStringLiteral("付款类型"),
                      Rules::label(data.paymentStageItems, payment.paymentStage))}};
    // Has to run before transfer is copied into the sections, or the payee rows would be lost;
    // they follow the three rows above, giving six or seven in all.
    PaymentRules::appendPayee(transfer.fields, payment);
    presentation.sections.append(transfer);
    PaymentRules::appendInvoiceAndStatus(presentation, payment, data.billStatusItems, data.approveStatusItems,
                                         data.attachments);
    return presentation;
}

namespace {

// Attached to the approvals' business directory when the library loads.
const auto projectPaymentDetailRegistration =
    TodoBusinessDetailRegistration::of<ProjectPaymentBusinessDetail>({AppBusinessType::projectPayment});

} // namespace
