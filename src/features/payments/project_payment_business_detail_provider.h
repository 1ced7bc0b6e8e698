#pragma once

#include "core/dict/dict_item.h"
#include "features/approvals/todo/apis/todo_api.h"
#include "features/approvals/todo/business_details/business_detail_rules.h"
#include "features/approvals/todo/models/oss_file_vo.h"
#include "features/payments/project_payment_detail_vo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <utility>

// The parts both payment details show alike.
namespace PaymentBusinessDetailRules {

// After a transfer section's own fields: "供应商" (only when the name is not blank, then trimmed), the
// payee and the bank.
void appendPayee(QList<BusinessDetailFieldPresentation> &fields, const PaymentDetailVo &payment);
// The presentation's last parts: "票据信息" (the invoice status and type, and the tax rate, "0%" when
// none is given), "状态信息" (bill, approval and payment status, the payment time and, when there is
// one, the remark) and the files.
void appendInvoiceAndStatus(BusinessDetailPresentation &presentation, const PaymentDetailVo &payment,
                            const QList<DictItem> &billStatusItems, const QList<DictItem> &approveStatusItems,
                            const QList<OssFileVo> &attachments);

} // namespace PaymentBusinessDetailRules

// What a project payment's detail is presented from.
struct ProjectPaymentBusinessDetailData
{
    ProjectPaymentDetailVo payment;
    QList<DictItem> paymentMethodItems;
    QList<DictItem> paymentStageItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;

    static constexpr auto read = &TodoApi::getProjectPaymentDetail;
    static constexpr auto record = &ProjectPaymentBusinessDetailData::payment;
    static constexpr std::array<std::pair<const char *, QList<DictItem> ProjectPaymentBusinessDetailData::*>,
                                4>
        dictionaries{{{"erp_payment_method", &ProjectPaymentBusinessDetailData::paymentMethodItems},
                      {"erp_project_payment_stage", &ProjectPaymentBusinessDetailData::paymentStageItems},
                      {"erp_bill_status", &ProjectPaymentBusinessDetailData::billStatusItems},
                      {"erp_approve_status", &ProjectPaymentBusinessDetailData::approveStatusItems}}};
};

// The project payment's detail.
struct ProjectPaymentBusinessDetail
{
    using Data = ProjectPaymentBusinessDetailData;
    static constexpr auto fetch = &BusinessDetailRules::fetchRecordDetail<Data>;
    static BusinessDetailPresentation present(const Data &data);
};
