/*
 * Declares what a general payment's detail is made of and how it is fetched. The data struct
 * describes itself through compile-time member pointers, naming the API read, the member for the
 * record and the list for each dictionary, and the shared fetch is instantiated with that struct.
 * The result then goes to present.
 */
#pragma once

#include "features/payments/general_payment_detail_vo.h"
#include "features/payments/project_payment_business_detail_provider.h"

// What a general payment's detail is presented from.
struct GeneralPaymentBusinessDetailData
{
    GeneralPaymentDetailVo payment;
    QList<DictItem> feeTypeItems;
    QList<DictItem> paymentMethodItems;
    QList<DictItem> billStatusItems;
    QList<DictItem> approveStatusItems;
    QList<OssFileVo> attachments;

    static constexpr auto read = &TodoApi::getAdminPaymentDetail;
    static constexpr auto record = &GeneralPaymentBusinessDetailData::payment;
    // Pairs each dictionary's name with the list it belongs to. The array size is written out, so
    // a fifth dictionary needs a new member, a new pair and a size of 5.
    static constexpr std::array<std::pair<const char *, QList<DictItem> GeneralPaymentBusinessDetailData::*>,
                                4>
        dictionaries{{{"erp_admin_fee_type", &GeneralPaymentBusinessDetailData::feeTypeItems},
                      {"erp_payment_method", &GeneralPaymentBusinessDetailData::paymentMethodItems},
                      {"erp_bill_status", &GeneralPaymentBusinessDetailData::billStatusItems},
                      {"erp_approve_status", &GeneralPaymentBusinessDetailData::approveStatusItems}}};
};

// The general payment's detail.
struct GeneralPaymentBusinessDetail
{
    using Data = GeneralPaymentBusinessDetailData;
    static constexpr auto fetch = &BusinessDetailRules::fetchRecordDetail<Data>;
    static BusinessDetailPresentation present(const Data &data);
};
