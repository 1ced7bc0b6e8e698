#pragma once

#include "features/payments/payment_detail_vo.h"

// A general (company) payment as the approval detail shows it.
struct GeneralPaymentDetailVo : PaymentDetailVo
{
    // Code of "erp_admin_fee_type".
    QString feeType;
    QString createTime;

    static GeneralPaymentDetailVo fromJson(const Json &map);

    friend bool operator==(const GeneralPaymentDetailVo &, const GeneralPaymentDetailVo &) = default;
};
