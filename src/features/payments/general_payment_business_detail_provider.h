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
    static constexpr std::array<std::pair<const char *, QList<DictItem> GeneralPaymentBusinessDetailData::*>,
                                4>
        dictionaries{{{"erp_admin_fee_type", &GeneralPaymentBusinessDetailData::feeTypeItems},
                      {"erp_payment_method", &GeneralPaymentBusinessDetailData::paymentMethodItems},
                      {"erp_bill_status", &GeneralPaymentBusinessDetailData::billStatusItems},
                      {"erp_approve_status", &GeneralPaymentBusinessDetailData::approveStatusItems}}};
};

extern template class PaymentBusinessDetailDataSourceOf<GeneralPaymentBusinessDetailData>;

// The general payment, then its four dictionaries and its attachment files together.
class GeneralPaymentBusinessDetailDataSource final
    : public PaymentBusinessDetailDataSourceOf<GeneralPaymentBusinessDetailData>
{
public:
    using PaymentBusinessDetailDataSourceOf::PaymentBusinessDetailDataSourceOf;
};

class GeneralPaymentBusinessDetailPresenter final
    : public BusinessDetailPresenter<GeneralPaymentBusinessDetailData>
{
public:
    using Data = GeneralPaymentBusinessDetailData;

    // The one instance every provider shares.
    static std::shared_ptr<const GeneralPaymentBusinessDetailPresenter> shared();

    BusinessDetailPresentation present(const GeneralPaymentBusinessDetailData &data) const override;
};

class GeneralPaymentBusinessDetailProvider final
    : public PaymentBusinessDetailProviderOf<GeneralPaymentBusinessDetailDataSource,
                                             GeneralPaymentBusinessDetailPresenter>
{
public:
    using PaymentBusinessDetailProviderOf::PaymentBusinessDetailProviderOf;
};
